// Paragraph styles: properties, comparison, similarity, lookup, the
// substitute for a missing style, and the CSS of one style.
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPMapWht.h"
#include "richtext/model/RPStyleProps.h"

#include <algorithm>

namespace richtext {

namespace {

// SaveCSS keeps its own CSS keywords in this same order, left, right, center, justify, so a new
// alignment has to be added to both lists.
const props::TNames kAlignmentNames = {"rpaLeft", "rpaRight", "rpaCenter", "rpaJustify"};
const props::TNames kLineSpacingTypeNames = {"rplsPercent", "rplsSpaceBetween"};
const props::TNames kParaOptionNames = {"rppaoNoWrap",
                                        "rppaoReadOnly",
                                        "rppaoStyleProtect",
                                        "rppaoDoNotWantReturns",
                                        "rppaoKeepLinesTogether",
                                        "rppaoKeepWithNext",
                                        "rppaoWidowOrphanControl"};
} // namespace
// Both halves of the modified-property set in ParaInfoOwnProperties take their names from this one
// list, each through its own mask.
const props::TNames RPParaInfoPropertyNames = {

    "rppiFirstIndent",
    "rppiLeftIndent",
    "rppiRightIndent",
    "rppiSpaceBefore",
    "rppiSpaceAfter",
    "rppiAlignment",
    "rppiNextParaNo",
    "rppiDefStyleNo",
    "rppiLineSpacing",
    "rppiLineSpacingType",
    "rppiBackground_Color",
    "rppiBackground_BO_Left",
    "rppiBackground_BO_Top",
    "rppiBackground_BO_Right",
    "rppiBackground_BO_Bottom",
    "rppiBorder_Color",
    "rppiBorder_Style",
    "rppiBorder_Width",
    "rppiBorder_InternalWidth",
    "rppiBorder_BO_Left",
    "rppiBorder_BO_Top",
    "rppiBorder_BO_Right",
    "rppiBorder_BO_Bottom",
    "rppiBorder_Vis_Left",
    "rppiBorder_Vis_Top",
    "rppiBorder_Vis_Right",
    "rppiBorder_Vis_Bottom",
    "rppiNoWrap",
    "rppiReadOnly",
    "rppiStyleProtect",
    "rppiDoNotWantReturns",
    "rppiKeepLinesTogether",
    "rppiKeepWithNext",
    "rppiTabs",
    "rppiBiDiMode",
    "rppiCustom"};
namespace {

// The options that have a property flag, with their similarity weights.
struct OptionFlag {
    // Only options listed in this table can be copied, ignored or weighed one by one. IsEqualStyle
    // compares the whole Options set instead and does not use the table.
    TRPParaOption option;
    TRPParaInfoProperty property;
    int32_t weight;
};
// GetSimilarity adds a weight when both styles agree on the option, whether both have it or both
// lack it, so a differing rppaoReadOnly loses 100000 and a differing rppaoKeepWithNext only 500.
constexpr OptionFlag kOptionFlags[] = {{rppaoNoWrap, rppiNoWrap, 1000},
                                       {rppaoReadOnly, rppiReadOnly, 100000},
                                       {rppaoStyleProtect, rppiStyleProtect, 1000},
                                       {rppaoDoNotWantReturns, rppiDoNotWantReturns, 10000},
                                       {rppaoKeepLinesTogether, rppiKeepLinesTogether, 500},
                                       {rppaoKeepWithNext, rppiKeepWithNext, 500}};

// Feeds both the property tables and Assign, so a new field needs an entry here to be copied. The
// defaults repeat the field initialisers in the class, such as 100 for LineSpacing, and the two
// must stay in step. Comparison, similarity and AssignSelectedProperties name their fields by hand
// and must be extended separately.
TRPPropertyTable ParaOwnProperties() {
    using namespace props;
    using C = TCustomRPParaInfo;
    TRPPropertyTable t;
    t.Add(Int("FirstIndent", &C::FirstIndent, 0));
    t.Add(Int("LeftIndent", &C::LeftIndent, 0));
    t.Add(Int("RightIndent", &C::RightIndent, 0));
    t.Add(Int("SpaceBefore", &C::SpaceBefore, 0));
    t.Add(Int("SpaceAfter", &C::SpaceAfter, 0));
    t.Add(Int("LineSpacing", &C::LineSpacing, 100));
    t.Add(Enum("LineSpacingType", &C::LineSpacingType, kLineSpacingTypeNames, rplsPercent));
    t.Add(Enum("Alignment", &C::Alignment, kAlignmentNames, rpaLeft));
    Nested(t, "Border", &C::Border, RPBorderProperties());
    Nested(t, "Background", &C::Background, RPBackgroundRectProperties());
    t.Add(Set("Options", &C::Options, kParaOptionNames));
    t.Add(Enum("BiDiMode", &C::BiDiMode, RPBiDiModeNames, rpbdUnspecified));
    t.Add(Collection("Tabs", &C::Tabs));
    return t;
}

// Kept apart from the paragraph entries because TParaInfo::Assign may copy these only from another
// TParaInfo.
const TRPPropertyTable& ParaInfoOwnProperties() {
    using namespace props;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Int("NextParaNo", &TParaInfo::NextParaNo, -1));
        t.Add(Int("DefStyleNo", &TParaInfo::DefStyleNo, -1));
        t.Add(ParaHalf("ModifiedProperties1", &TParaInfo::ModifiedProperties1,
                       RPParaInfoProperties1Mask, RPParaInfoPropertyNames));
        t.Add(ParaHalf("ModifiedProperties2", &TParaInfo::ModifiedProperties2,
                       RPParaInfoProperties2Mask, RPParaInfoPropertyNames));
        return t;
    }();
    return table;
}

// The class tables below hold the address of this table, so it is a static that is built once and
// stays in place.
const TRPPropertyTable& ParaCopyProperties() {
    static const TRPPropertyTable table = ParaOwnProperties();
    return table;
}

} // namespace

RTL_DEFINE_CLASS(TCustomRPParaInfo, TCustomRPInfo);

RTL_DEFINE_CLASS(TParaInfo, TCustomRPParaInfo);

const TRPPropertyTable& TCustomRPParaInfo::GetPropertyTable() const {
    // The qualified call picks the base class's table. An unqualified one would be virtual and
    // come back into this function while its static is still being initialised. The table is built
    // once and serves all objects, so it must not depend on the state of one of them.
    static const TRPPropertyTable table{&TCustomRPInfo::GetPropertyTable(), &ParaCopyProperties()};
    return table;
}

const TRPPropertyTable& TParaInfo::GetPropertyTable() const {
    static const TRPPropertyTable table{&TCustomRPParaInfo::GetPropertyTable(),
                                        &ParaInfoOwnProperties()};
    return table;
}

template <> RTL_DEFINE_CLASS(TRPSTParaInfo, TCustomRPParaInfo);

// Shares the paragraph entries with TCustomRPParaInfo but takes its base entries from
// RPTemplatePartBaseProperties rather than from TCustomRPInfo.
template <> const TRPPropertyTable& TRPSTParaInfo::GetPropertyTable() const {
    static const TRPPropertyTable table{&RPTemplatePartBaseProperties(), &ParaCopyProperties()};
    return table;
}

void TCustomRPParaInfo::Assign(const rtl::TPersistent& Source) {
    // A source of another class skips the paragraph entries and goes straight to the base Assign,
    // which decides what to do with it.
    if (dynamic_cast<const TCustomRPParaInfo*>(&Source)) ParaCopyProperties().Copy(*this, Source);
    TCustomRPInfo::Assign(Source);
}

void TParaInfo::Assign(const rtl::TPersistent& Source) {
    // Copying from a paragraph style that is not a TParaInfo leaves NextParaNo, DefStyleNo and
    // both modified sets as they were, while the paragraph and base properties are still taken
    // over.
    if (dynamic_cast<const TParaInfo*>(&Source)) ParaInfoOwnProperties().Copy(*this, Source);
    TCustomRPParaInfo::Assign(Source);
}

// Copies only the flagged properties and leaves the rest alone. With rppiLeftIndent and
// rppiNoWrap, for example, LeftIndent and the one option rppaoNoWrap are taken over and the other
// options keep their state. The flags for NextParaNo and DefStyleNo have no effect, as those
// fields belong to TParaInfo.
void TCustomRPParaInfo::AssignSelectedProperties(const TCustomRPParaInfo& Source,
                                                 TRPParaInfoProperties Properties) {
    auto has = [&](TRPParaInfoProperty p) { return Properties.Contains(p); };
    if (has(rppiFirstIndent)) FirstIndent = Source.FirstIndent;
    if (has(rppiLeftIndent)) LeftIndent = Source.LeftIndent;
    if (has(rppiRightIndent)) RightIndent = Source.RightIndent;
    if (has(rppiSpaceBefore)) SpaceBefore = Source.SpaceBefore;
    if (has(rppiSpaceAfter)) SpaceAfter = Source.SpaceAfter;
    if (has(rppiAlignment)) Alignment = Source.Alignment;
    if (has(rppiLineSpacing)) LineSpacing = Source.LineSpacing;
    if (has(rppiLineSpacingType)) LineSpacingType = Source.LineSpacingType;
    // Background and Border get the full flag set and pick out their own flags.
    Background.AssignSelectedProperties(Source.Background, Properties);
    Border.AssignSelectedProperties(Source.Border, Properties);
    for (const OptionFlag& f : kOptionFlags)
        if (has(f.property)) {
            // An option missing in Source is cleared here, so the copy works in both directions.
            if (Source.Options.Contains(f.option))
                Options.Include(f.option);
            else
                Options.Exclude(f.option);
        }
    if (has(rppiTabs)) Tabs.Assign(Source.Tabs);
    if (has(rppiBiDiMode)) BiDiMode = Source.BiDiMode;
}

bool TCustomRPParaInfo::HasExtraLineSpacing() const {
    // For percent spacing any value but 100 counts, so 90 does as well as 150. For the other type
    // only a value above zero counts.
    return LineSpacingType == rplsPercent ? LineSpacing != 100 : LineSpacing > 0;
}

// ---- comparison ----

bool TCustomRPParaInfo::IsEqualStyle(const TCustomRPInfo& Value, bool, bool) const {
    // A value of another class gives null here and so compares unequal. The two unnamed flags have
    // no effect at this level, since the references they concern are declared in TParaInfo. Style
    // names count only while RPCompareStyleNames is set.
    auto* v = dynamic_cast<const TCustomRPParaInfo*>(&Value);
    return v && Alignment == v->Alignment && FirstIndent == v->FirstIndent &&
           LeftIndent == v->LeftIndent && RightIndent == v->RightIndent &&
           SpaceBefore == v->SpaceBefore && SpaceAfter == v->SpaceAfter &&
           LineSpacing == v->LineSpacing && LineSpacingType == v->LineSpacingType &&
           Options == v->Options && BiDiMode == v->BiDiMode && Background.IsEqual(v->Background) &&
           Tabs.IsEqual(v->Tabs) && Border.IsEqual(v->Border) &&
           (!RPCompareStyleNames || StyleName == v->StyleName);
}

bool TParaInfo::IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                             bool IgnoreID) const {
    if (!TCustomRPParaInfo::IsEqualStyle(Value, IgnoreReferences, IgnoreID)) return false;
    auto* v = dynamic_cast<const TParaInfo*>(&Value);
    // When Value is a paragraph style but not a TParaInfo, the comparison already made decides
    // alone.
    return !v ||
           (ModifiedProperties1 == v->ModifiedProperties1 &&
            ModifiedProperties2 == v->ModifiedProperties2 &&
            StyleTemplateId == v->StyleTemplateId &&
            (IgnoreReferences || (NextParaNo == v->NextParaNo && DefStyleNo == v->DefStyleNo)));
}

bool TParaInfo::IsEqualMapped(const TCustomRPInfo& Value, const TRPIntegerList& Mapping) const {
    auto* v = dynamic_cast<const TParaInfo*>(&Value);
    // References are left out here because the two styles may number them differently. NextParaNo
    // is then compared through Mapping.
    if (!v || !IsEqualStyle(Value, true, false)) return false;
    // Mapping turns an index of this style into the matching index on the side of Value: with
    // NextParaNo 2 and a mapping of 0, 3, 5, Value must have 5. A negative index, or one past the
    // end of Mapping, is accepted whatever Value holds.
    return NextParaNo < 0 || NextParaNo >= Mapping.Count() ||
           Mapping.GetItem(NextParaNo) == v->NextParaNo;
}

bool TCustomRPParaInfo::IsEqualExcept(const TCustomRPParaInfo& Value,
                                      TRPParaInfoProperties Ignored) const {
    // An ignored property counts as equal whatever its values are.
    auto same = [&](TRPParaInfoProperty p, bool equal) { return Ignored.Contains(p) || equal; };
    bool equal = same(rppiAlignment, Alignment == Value.Alignment) &&
                 same(rppiFirstIndent, FirstIndent == Value.FirstIndent) &&
                 same(rppiLeftIndent, LeftIndent == Value.LeftIndent) &&
                 same(rppiRightIndent, RightIndent == Value.RightIndent) &&
                 same(rppiSpaceBefore, SpaceBefore == Value.SpaceBefore) &&
                 same(rppiSpaceAfter, SpaceAfter == Value.SpaceAfter) &&
                 same(rppiLineSpacing, LineSpacing == Value.LineSpacing) &&
                 same(rppiLineSpacingType, LineSpacingType == Value.LineSpacingType);
    // Options are compared one at a time so that each can be ignored on its own.
    for (const OptionFlag& f : kOptionFlags)
        equal = equal &&
                same(f.property, Options.Contains(f.option) == Value.Options.Contains(f.option));
    return equal && same(rppiBiDiMode, BiDiMode == Value.BiDiMode) &&
           same(rppiTabs, Tabs.IsEqual(Value.Tabs)) &&
           Background.IsEqualExcept(Value.Background, Ignored) &&
           Border.IsEqualExcept(Value.Border, Ignored) &&
           (!RPCompareStyleNames || StyleName == Value.StyleName);
}

bool TParaInfo::IsEqualExcept(const TCustomRPParaInfo& Value, TRPParaInfoProperties Ignored) const {
    if (!TCustomRPParaInfo::IsEqualExcept(Value, Ignored)) return false;
    auto* v = dynamic_cast<const TParaInfo*>(&Value);
    // A plain paragraph style has none of the fields below, so the inherited result stands.
    if (!v) return true;
    // Only the two references can be ignored. The template id and the modified sets have no flag
    // in this test and must always match.
    return (Ignored.Contains(rppiNextParaNo) || NextParaNo == v->NextParaNo) &&
           (Ignored.Contains(rppiDefStyleNo) || DefStyleNo == v->DefStyleNo) &&
           StyleTemplateId == v->StyleTemplateId && ModifiedProperties1 == v->ModifiedProperties1 &&
           ModifiedProperties2 == v->ModifiedProperties2;
}

// The higher the result, the closer the styles. Differences in numbers are graded by
// RPWeightedSimilarity, matching choices earn fixed amounts, and a value of another class gives 0.
int32_t TCustomRPParaInfo::GetSimilarity(const TCustomRPInfo& Value) const {
    auto* v = dynamic_cast<const TCustomRPParaInfo*>(&Value);
    if (!v) return 0;
    // The sum is kept in 64 bits so that adding the parts cannot overflow, and is cut to the
    // 32-bit range only at the end.
    int64_t r = int64_t(RPWeightedSimilarity(FirstIndent, v->FirstIndent, 1000)) +
                RPWeightedSimilarity(LeftIndent, v->LeftIndent, 1000) +
                RPWeightedSimilarity(RightIndent, v->RightIndent, 1000) +
                RPWeightedSimilarity(SpaceBefore, v->SpaceBefore, 1000) +
                RPWeightedSimilarity(SpaceAfter, v->SpaceAfter, 1000);
    r += Background.GetSimilarity(v->Background) + int64_t(Tabs.GetSimilarity(v->Tabs)) +
         Border.GetSimilarity(v->Border);
    if (Alignment == v->Alignment) r += 50000;
    if (BiDiMode == v->BiDiMode) r += 10000;
    for (const OptionFlag& f : kOptionFlags)
        if (Options.Contains(f.option) == v->Options.Contains(f.option)) r += f.weight;
    // Values of different spacing types cannot be compared as numbers, so only the presence of
    // extra spacing matters then. 100 percent against a space of 0 costs nothing, as neither adds
    // spacing, while 150 percent against a space of 0 costs 20000.
    if (LineSpacingType == v->LineSpacingType)
        r += RPWeightedSimilarity(LineSpacing, v->LineSpacing, 5000);
    else if (HasExtraLineSpacing() != v->HasExtraLineSpacing())
        r -= 20000;
    return rtl::Clamp32(r);
}

void TParaInfo::RenumberReferences(const TRPIntegerList& mapping,
                                   const TRPIntegerList* textMapping) {
    NextParaNo = MapReference(NextParaNo, mapping);
    // Without a text mapping the text styles keep their numbers, so DefStyleNo stays.
    if (textMapping) DefStyleNo = MapReference(DefStyleNo, *textMapping);
}

// ---- CSS ----

namespace {

std::string Px(int32_t n) {
    return rtl::IntToStr(n) + "px";
}

// Gives the total thickness for one CSS border, lines and gaps together. The thick styles use
// integer division: Width 3 and InternalWidth 1 give 9 / 2 + 1 = 5.
int32_t CSSBorderWidth(const TRPBorder& b) {
    switch (b.Style) {
    case rpbDouble:
        return b.Width + b.InternalWidth;
    case rpbTriple:
        return b.Width + 2 * b.InternalWidth;
    case rpbThickInside:
    case rpbThickOutside:
        return 3 * b.Width / 2 + b.InternalWidth;
    default:
        return b.Width;
    }
}

// The padding of a style in CSS: its border offsets when the border shows.
gui::TRect BorderPadding(const TCustomRPParaInfo& s) {
    return s.Border.IsVisible() ? s.Border.BorderOffsets.AssignToRect() : gui::TRect{};
}

// CSS adds padding to margin, while the indents and spacings here already include it, so it is
// taken off: LeftIndent 10 with a padding of 4 leaves a margin of 6. The result is negative when
// the padding is larger than the indent, which CSS permits for margins.
gui::TRect Margins(const TCustomRPParaInfo& s, const gui::TRect& padding) {
    return {s.LeftIndent - padding.Left, s.SpaceBefore - padding.Top, s.RightIndent - padding.Right,
            s.SpaceAfter - padding.Bottom};
}

} // namespace

// Without BaseStyle the style is written to stand alone. With it, most declarations are left out
// where the base already gives the same result, and resets are written for some things the base
// has and this style lacks. A visible border is written in full in both cases.
void TCustomRPParaInfo::SaveCSS(rtl::TStream& Stream, const TCustomRPParaInfo* BaseStyle,
                                bool IgnoreLeftIndents, bool OmitLeftAlignment,
                                bool Multiline) const {
    // Indexed directly by the Alignment value, so the order must follow the enum.
    static const char* const kAlignments[] = {"left", "right", "center", "justify"};
    const TCustomRPParaInfo* b = BaseStyle;
    auto part = [&](const std::string& declaration) {
        RPWriteCSSPart(Stream, declaration, Multiline);
    };
    // OmitLeftAlignment matters only without a base. Against a centred base, left must be written
    // or the text would stay centred.
    if (b ? b->Alignment != Alignment : !(OmitLeftAlignment && Alignment == rpaLeft))
        part(std::string(" text-align: ") + kAlignments[Alignment] + ";");
    if (b ? b->BiDiMode != BiDiMode : BiDiMode != rpbdUnspecified)
        part(std::string(" direction: ") +
             (BiDiMode == rpbdLeftToRight   ? "ltr"
              : BiDiMode == rpbdRightToLeft ? "rtl"
                                            : "inherit") +
             ";");
    if (!IgnoreLeftIndents && (!b || b->FirstIndent != FirstIndent))
        part(" text-indent: " + Px(FirstIndent) + ";");
    const bool percent = LineSpacingType == rplsPercent;
    // Percent becomes a factor with two decimals: 150 gives 1.50 and 90 gives 0.90. The extra zero
    // is needed for remainders below 10, as 105 would otherwise come out as 1.5 instead of 1.05.
    if ((!b && percent && LineSpacing != 100) ||
        (b && percent && b->LineSpacingType == rplsPercent && b->LineSpacing != LineSpacing)) {
        // A negative spacing has no line height in CSS.
        if (LineSpacing >= 0)
            part(" line-height: " + rtl::IntToStr(LineSpacing / 100) + "." +
                 (LineSpacing % 100 < 10 ? "0" : "") + rtl::IntToStr(LineSpacing % 100) + ";");
    } else if (b && b->LineSpacingType == rplsPercent && b->LineSpacing != 100 && !percent) {
        // Undoes the factor of a base whose percentage differs from 100 when this style does not
        // use percent.
        part(" line-height: normal;");
    }
    // The off form is written only when the base has the option and this style does not. In other
    // cases the absence of the option needs no text.
    auto option = [&](TRPParaOption o, const char* on, const char* off) {
        if (Options.Contains(o))
            part(on);
        else if (b && b->Options.Contains(o))
            part(off);
    };
    option(rppaoNoWrap, " white-space: nowrap;", " white-space: normal;");
    option(rppaoKeepLinesTogether, " page-break-inside: avoid;", " page-break-inside: auto;");
    option(rppaoKeepWithNext, " page-break-after: avoid;", " page-break-after: auto;");
    gui::TRect padding = BorderPadding(*this);
    if (Border.IsVisible()) {
        part(" border-color: " + RPColorToHTML(Border.Color, false) + ";");
        // Single becomes solid and every other visible style double, with CSSBorderWidth supplying
        // the full thickness.
        part(std::string(" border-style: ") + (Border.Style == rpbSingle ? "solid" : "double") +
             ";");
        part(" border-width: " + Px(CSSBorderWidth(Border)) + ";");
        // The declarations above set all four sides, so hidden sides are switched off afterwards.
        // In CSS the later declaration wins, so this order must stay.
        const TRPBooleanRect& v = Border.VisibleBorders;
        if (!v.Top) part(" border-top: none;");
        if (!v.Right) part(" border-right: none;");
        if (!v.Bottom) part(" border-bottom: none;");
        if (!v.Left) part(" border-left: none;");
    } else if (b && b->Border.IsVisible()) {
        part(" border: none;");
    }
    if (b ? b->Background.Color != Background.Color : Background.Color != gui::clNone)
        part(" background: " + RPColorToCSS(Background.Color) + ";");
    // The padding starts from the border offsets and is widened for a filled background. This has
    // to happen before the padding is written and before the margins are worked out from it.
    if (Background.Color != gui::clNone) Background.BorderOffsets.ExtendRect(padding);
    const gui::TRect basePadding = b ? BorderPadding(*b) : gui::TRect{};
    // CSS reads the four values as top, right, bottom, left.
    if (!b || basePadding != padding)
        part(" padding: " + Px(padding.Top) + " " + Px(padding.Right) + " " + Px(padding.Bottom) +
             " " + Px(padding.Left) + ";");
    const gui::TRect margins = Margins(*this, padding);
    // This leaves the method, so any new declaration must be written before this point.
    if (b && Margins(*b, basePadding) == margins) return;
    // The short margin form would set the left side too, so the other three are written
    // separately.
    if (IgnoreLeftIndents) {
        part(" margin-top: " + Px(margins.Top) + ";");
        part(" margin-right: " + Px(margins.Right) + ";");
        part(" margin-bottom: " + Px(margins.Bottom) + ";");
    } else {
        part(" margin: " + Px(margins.Top) + " " + Px(margins.Right) + " " + Px(margins.Bottom) +
             " " + Px(margins.Left) + ";");
    }
}

// ---- the collection ----

RTL_DEFINE_CLASS(TParaInfos, TCustomRPInfos);

TParaInfos::TParaInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner)
    : TCustomRPInfos(ItemClass, Owner) {}

TParaInfos::~TParaInfos() = default;

TParaInfo* TParaInfos::GetItem(int32_t Index) const {
    // A bad index never raises an error here, so callers with a stale style number still get a
    // usable style. The substitute is not an item of the collection and is shared by all such
    // calls.
    if (Index < 0 || Index >= Count()) return GetInvalidItem();
    return static_cast<TParaInfo*>(TCollection::GetItem(Index));
}

TParaInfo* TParaInfos::GetInvalidItem() const {
    // Made on the first request and then kept, so later changes to style 0 do not reach it.
    if (!substituteStyle_) {
        auto object = rtl::CreateObject(OwnerSheet().GetParaStyleClass());
        auto* style = dynamic_cast<TParaInfo*>(object.get());
        // The check comes before release, so on a wrong class the object is still owned and gets
        // freed when the exception leaves. Only afterwards does ownership pass to
        // substituteStyle_.
        if (!style) throw rtl::EConvertError("Invalid class typecast");
        object.release();
        substituteStyle_.reset(style);
        // Assign overwrites the paragraph properties, so it must come before the red frame and the
        // spacing are set. An empty collection has no style 0, and the substitute then starts from
        // the class defaults.
        if (Count() > 0) style->Assign(*TCollection::GetItem(0));
        style->SpaceBefore = style->SpaceAfter = style->LeftIndent = style->RightIndent = 1;
        style->Border.Color = gui::clRed;
        style->Border.Style = rpbSingle;
        style->Border.Width = 2;
        style->Border.BorderOffsets.SetAll(1);
    }
    return substituteStyle_.get();
}

int32_t TParaInfos::FindEqualStyle(int32_t PreferredIndex, const TCustomRPParaInfo& Style,
                                   TRPParaInfoProperties Mask) const {
    // Mask names the properties that must match, while IsEqualExcept wants those that may differ,
    // hence the complement.
    TRPParaInfoProperties ignored = RPAllParaInfoProperties - Mask;
    auto equal = [&](int32_t i) {
        // The call is virtual on Style, so a TParaInfo also has its template id and modified sets
        // compared.
        return Style.IsEqualExcept(*static_cast<TCustomRPParaInfo*>(GetInfo(i)), ignored);
    };
    bool preferred = PreferredIndex >= 0 && PreferredIndex < Count();
    // The preferred style is tried first so that it wins when several match. An index out of range
    // is simply passed over, and the result is -1 when nothing matches.
    if (preferred && equal(PreferredIndex)) return PreferredIndex;
    for (int32_t i = 0; i < Count(); ++i)
        if (!(preferred && i == PreferredIndex) && equal(i)) return i;
    return -1;
}

} // namespace richtext
