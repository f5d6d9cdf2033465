// Text styles: properties, comparison, similarity, lookup, the substitute
// for a missing style, and the CSS and RTF forms of one style.
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPMapWht.h"
#include "richtext/model/RPStyleProps.h"
#include "richtext/model/RPUni.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

using props::As;

// Defines how text styles are stored, copied, compared, ranked by likeness and written as CSS or
// RTF. One property table is shared by the styles of a sheet and the text part of a template;
// sheet styles add a second one for what they alone have. Storing and full copies run through
// these tables, while partial assignment, comparison and export name the fields in code, so a new
// property has to be added in those places too. The collection at the end uses the comparisons to
// look up styles and answers an index out of range with a substitute.
const props::TNames RPBiDiModeNames = {"rpbdUnspecified", "rpbdLeftToRight", "rpbdRightToLeft"};

namespace {

const props::TNames kUnderlineTypeNames = {"rputNormal",
                                           "rputThick",
                                           "rputDouble",
                                           "rputDotted",
                                           "rputThickDotted",
                                           "rputDashed",
                                           "rputThickDashed",
                                           "rputLongDashed",
                                           "rputThickLongDashed",
                                           "rputDashDotted",
                                           "rputThickDashDotted",
                                           "rputDashDotDotted",
                                           "rputThickDashDotDotted"};
const props::TNames kHoverEffectNames = {"rpheUnderline"};
const props::TNames kFontStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const props::TNames kFontStyleExNames = {"rpfsOverline", "rpfsAllCaps"};
const props::TNames kProtectNames = {
    "rpprStyleProtect",   "rpprStyleSplitProtect", "rpprModifyProtect",   "rpprDeleteProtect",
    "rpprConcateProtect", "rpprRPFInsertProtect",  "rpprDoNotAutoSwitch", "rpprParaStartProtect",
    "rpprSticking",       "rpprSticking2",         "rpprSticking3",       "rpprStickToTop",
    "rpprStickToBottom"};
const props::TNames kTextOptionNames = {"rpteoHTMLCode", "rpteoRTFCode"};
const props::TNames kScriptNames = {"rpsssNormal", "rpsssSubscript", "rpsssSuperScript"};
} // namespace
// These names serve both the modified set of a text style and the valid set of a template, so a
// change here affects the stored form of both.
const props::TNames RPFontInfoPropertyNames = {

    "rpfiFontName",
    "rpfiSize",
    "rpfiCharset",
    "rpfiUnicode",
    "rpfiBold",
    "rpfiItalic",
    "rpfiUnderline",
    "rpfiStrikeout",
    "rpfiOverline",
    "rpfiAllCaps",
    "rpfiSubSuperScriptType",
    "rpfiVShift",
    "rpfiColor",
    "rpfiBackColor",
    "rpfiJump",
    "rpfiHoverBackColor",
    "rpfiHoverColor",
    "rpfiHoverUnderline",
    "rpfiJumpCursor",
    "rpfiNextStyleNo",
    "rpfiProtection",
    "rpfiCharScale",
    "rpfiBaseStyleNo",
    "rpfiBiDiMode",
    "rpfiCharSpacing",
    "rpfiHTMLCode",
    "rpfiRTFCode",
    "rpfiUnderlineType",
    "rpfiUnderlineColor",
    "rpfiHoverUnderlineColor",
    "rpfiCustom"};
namespace {

// Pairs each flag of Style with the property that stands for it, so that assignment and comparison
// can treat bold, italic, underline and strikeout separately although they share one field.
constexpr std::pair<gui::TFontStyle, TRPFontInfoProperty> kStyleFlags[] = {
    {gui::fsBold, rpfiBold},
    {gui::fsItalic, rpfiItalic},
    {gui::fsUnderline, rpfiUnderline},
    {gui::fsStrikeOut, rpfiStrikeout}};
constexpr std::pair<TRPFontStyleEx, TRPFontInfoProperty> kStyleExFlags[] = {
    {rpfsOverline, rpfiOverline}, {rpfsAllCaps, rpfiAllCaps}};
// Does the same for the two flags kept in Options.
constexpr std::pair<TRPTextOption, TRPFontInfoProperty> kOptionFlags[] = {
    {rpteoHTMLCode, rpfiHTMLCode}, {rpteoRTFCode, rpfiRTFCode}};

// Copies the state of one flag, its absence included, and leaves the others alone. With a source
// that is not bold, a bold italic target becomes italic.
template <class Set, class E> void CopyFlag(Set& target, const Set& source, E flag) {
    if (source.Contains(flag))
        target.Include(flag);
    else
        target.Exclude(flag);
}

// Unicode is a field of TFontInfo, so a style of another class, such as a template part, counts as
// not Unicode.
bool IsUnicodeStyle(const TCustomRPInfo& style) {
    auto* f = dynamic_cast<const TFontInfo*>(&style);
    return f && f->Unicode;
}

} // namespace

// ---- classes and properties ----

RTL_DEFINE_CLASS(TCustomRPFontInfo, TCustomRPInfo);

RTL_DEFINE_CLASS(TFontInfo, TCustomRPFontInfo);

namespace {
// The properties TCustomRPFontInfo adds to the base.
const TRPPropertyTable& FontOwnProperties() {
    using namespace props;
    using C = TCustomRPFontInfo;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Enum("BiDiMode", &C::BiDiMode, RPBiDiModeNames, rpbdUnspecified));
        t.Add(Bool("Jump", &C::Jump, false));
        t.Add(Int("JumpCursor", &C::JumpCursor, crJump));
        t.Add(String("FontName", &C::FontName, std::nullopt));
        t.Add(Int("Size", &C::Size, 10));
        t.Add(Int("Color", &C::Color, gui::clWindowText));
        t.Add(Int("BackColor", &C::BackColor, gui::clNone));
        t.Add(Int("HoverColor", &C::HoverColor, gui::clNone));
        t.Add(Int("HoverBackColor", &C::HoverBackColor, gui::clNone));
        t.Add(Int("UnderlineColor", &C::UnderlineColor, gui::clNone));
        t.Add(Int("HoverUnderlineColor", &C::HoverUnderlineColor, gui::clNone));
        t.Add(Enum("UnderlineType", &C::UnderlineType, kUnderlineTypeNames, rputNormal));
        t.Add(Set("HoverEffects", &C::HoverEffects, kHoverEffectNames));
        t.Add(Set("Style", &C::Style, kFontStyleNames));
        t.Add(Set("StyleEx", &C::StyleEx, kFontStyleExNames));
        t.Add(Int("VShift", &C::VShift, 0));
        t.Add(Int("Charset", &C::Charset, gui::DEFAULT_CHARSET));
        t.Add(Set("Protection", &C::Protection, kProtectNames));
        t.Add(Set("Options", &C::Options, kTextOptionNames));
        t.Add(Int("CharScale", &C::CharScale, 100));
        t.Add(Int("CharSpacing", &C::CharSpacing, 0));
        t.Add(Enum("SubSuperScriptType", &C::SubSuperScriptType, kScriptNames, rpsssNormal));
        // Older documents: protected single symbols.
        t.Add(ReadOnly<C>("SingleSymbols", [](rtl::TReader& r, C& o, TRPPropReadContext&) {
            // A true value turns into two protection flags; a false one leaves Protection as it
            // is.
            if (r.ReadBoolean()) {
                o.Protection.Include(rpprStyleProtect);
                o.Protection.Include(rpprDoNotAutoSwitch);
            }
        }));
        return t;
    }();
    return table;
}

// Kept apart from the shared table so that TFontInfo::Assign can copy these fields just when the
// source has them too.
const TRPPropertyTable& FontInfoOwnProperties() {
    using namespace props;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Bool("Unicode", &TFontInfo::Unicode, false));
        t.Add(Int("NextStyleNo", &TFontInfo::NextStyleNo, -1));
        t.Add(Set("ModifiedProperties", &TFontInfo::ModifiedProperties, RPFontInfoPropertyNames));
        return t;
    }();
    return table;
}
} // namespace

const TRPPropertyTable& TCustomRPFontInfo::GetPropertyTable() const {
    // The class name in front of GetPropertyTable is essential. An unqualified call would be
    // virtual and could come back into this function while its static table is still being built.
    static const TRPPropertyTable table{&TCustomRPInfo::GetPropertyTable(), &FontOwnProperties()};
    return table;
}

const TRPPropertyTable& TFontInfo::GetPropertyTable() const {
    // Extends the table of the parent class, which already includes the base properties, by the
    // three fields of a sheet style.
    static const TRPPropertyTable table{&TCustomRPFontInfo::GetPropertyTable(),
                                        &FontInfoOwnProperties()};
    return table;
}

template <> RTL_DEFINE_CLASS(TRPSTFontInfo, TCustomRPFontInfo);

template <> const TRPPropertyTable& TRPSTFontInfo::GetPropertyTable() const {
    // The base part is replaced by entries that refuse to be read, so a template cannot take in a
    // base style number or template id, while the font properties are the same as in a sheet
    // style.
    static const TRPPropertyTable table{&RPTemplatePartBaseProperties(), &FontOwnProperties()};
    return table;
}

// Accepts another text style or a plain font. A font supplies five values, and the remaining
// properties of the style keep what they had.
void TCustomRPFontInfo::Assign(const rtl::TPersistent& Source) {
    if (dynamic_cast<const TCustomRPFontInfo*>(&Source)) {
        FontOwnProperties().Copy(*this, Source);
        // The font table leaves out the properties of the base class, so the base has to copy its
        // own.
        TCustomRPInfo::Assign(Source);
    } else if (auto* font = dynamic_cast<const gui::TFont*>(&Source)) {
        FontName = font->GetName();
        Size = font->GetSize();
        Color = font->GetColor();
        Style = font->GetStyle();
        Charset = font->GetCharset();
    } else {
        TCustomRPInfo::Assign(Source);
    }
}

// The counterpart of assigning from a font: the same five values go out, and properties a font
// cannot hold are dropped.
void TCustomRPFontInfo::AssignTo(rtl::TPersistent& Dest) const {
    if (auto* font = dynamic_cast<gui::TFont*>(&Dest)) {
        font->SetName(FontName);
        font->SetSize(Size);
        font->SetColor(Color);
        font->SetStyle(Style);
        font->SetCharset(Charset);
    } else {
        TCustomRPInfo::AssignTo(Dest);
    }
}

// When the source is not a TFontInfo, for instance a template's text part, Unicode, NextStyleNo
// and the modified set keep their values and just the shared properties are copied.
void TFontInfo::Assign(const rtl::TPersistent& Source) {
    if (dynamic_cast<const TFontInfo*>(&Source)) FontInfoOwnProperties().Copy(*this, Source);
    TCustomRPFontInfo::Assign(Source);
}

// Copies the named properties and nothing else; templates use it to hand down their valid ones.
// Members of the set without a line here, such as rpfiNextStyleNo and rpfiBaseStyleNo, have no
// effect.
void TCustomRPFontInfo::AssignSelectedProperties(const TCustomRPFontInfo& Source,
                                                 TRPFontInfoProperties Properties) {
    auto has = [&](TRPFontInfoProperty p) { return Properties.Contains(p); };
    if (has(rpfiFontName)) FontName = Source.FontName;
    if (has(rpfiSize)) Size = Source.Size;
    if (has(rpfiCharset)) Charset = Source.Charset;
    // The flags are copied one at a time, so that asking for bold does not also overwrite italic.
    for (auto [flag, property] : kStyleFlags)
        if (has(property)) CopyFlag(Style, Source.Style, flag);
    for (auto [flag, property] : kStyleExFlags)
        if (has(property)) CopyFlag(StyleEx, Source.StyleEx, flag);
    if (has(rpfiVShift)) VShift = Source.VShift;
    if (has(rpfiColor)) Color = Source.Color;
    if (has(rpfiBackColor)) BackColor = Source.BackColor;
    if (has(rpfiJump)) Jump = Source.Jump;
    if (has(rpfiHoverBackColor)) HoverBackColor = Source.HoverBackColor;
    if (has(rpfiHoverColor)) HoverColor = Source.HoverColor;
    if (has(rpfiHoverUnderline)) CopyFlag(HoverEffects, Source.HoverEffects, rpheUnderline);
    if (has(rpfiJumpCursor)) JumpCursor = Source.JumpCursor;
    if (has(rpfiProtection)) Protection = Source.Protection;
    if (has(rpfiCharScale)) CharScale = Source.CharScale;
    if (has(rpfiBiDiMode)) BiDiMode = Source.BiDiMode;
    if (has(rpfiCharSpacing)) CharSpacing = Source.CharSpacing;
    if (has(rpfiSubSuperScriptType)) SubSuperScriptType = Source.SubSuperScriptType;
    if (has(rpfiUnderlineType)) UnderlineType = Source.UnderlineType;
    if (has(rpfiUnderlineColor)) UnderlineColor = Source.UnderlineColor;
    if (has(rpfiHoverUnderlineColor)) HoverUnderlineColor = Source.HoverUnderlineColor;
    for (auto [flag, property] : kOptionFlags)
        if (has(property)) CopyFlag(Options, Source.Options, flag);
}

// ---- comparison ----

bool TCustomRPFontInfo::IsEqualStyle(const TCustomRPInfo& Value, bool, bool) const {
    auto* v = dynamic_cast<const TCustomRPFontInfo*>(&Value);
    if (!v) return false;
    // Font names are compared without regard to case, so Arial and ARIAL count as the same font.
    bool equal = Size == v->Size && Charset == v->Charset && Style == v->Style &&
                 StyleEx == v->StyleEx && rtl::AnsiSameText(FontName, v->FontName) &&
                 VShift == v->VShift && Color == v->Color && BackColor == v->BackColor &&
                 Jump == v->Jump;
    // Hover properties count only for jumps, and one test of Jump is enough because both sides are
    // known to agree on it by now. Two ordinary styles that differ just in HoverColor are
    // therefore equal.
    if (equal && Jump)
        equal = HoverColor == v->HoverColor && HoverEffects == v->HoverEffects &&
                HoverBackColor == v->HoverBackColor &&
                HoverUnderlineColor == v->HoverUnderlineColor && JumpCursor == v->JumpCursor;
    return equal && Protection == v->Protection && Options == v->Options &&
           CharScale == v->CharScale && CharSpacing == v->CharSpacing && BiDiMode == v->BiDiMode &&
           SubSuperScriptType == v->SubSuperScriptType && UnderlineType == v->UnderlineType &&
           UnderlineColor == v->UnderlineColor &&
           (!RPCompareStyleNames || StyleName == v->StyleName);
}

bool TFontInfo::IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                             bool IgnoreID) const {
    if (!TCustomRPFontInfo::IsEqualStyle(Value, IgnoreReferences, IgnoreID)) return false;
    auto* v = dynamic_cast<const TFontInfo*>(&Value);
    // When the other style is not a TFontInfo, the shared properties alone decide. NextStyleNo is
    // an index into a style list, so a caller comparing styles from different lists can leave it
    // out with IgnoreReferences.
    return !v || (Unicode == v->Unicode && ModifiedProperties == v->ModifiedProperties &&
                  StyleTemplateId == v->StyleTemplateId &&
                  (IgnoreReferences || NextStyleNo == v->NextStyleNo));
}

// Compares with a style from a list that is numbered differently; Mapping gives, for each number
// used here, the number over there.
bool TFontInfo::IsEqualMapped(const TCustomRPInfo& Value, const TRPIntegerList& Mapping) const {
    auto* v = dynamic_cast<const TFontInfo*>(&Value);
    // References are ignored in this first comparison because their raw numbers belong to
    // different lists; the translated one is checked below.
    if (!v || !IsEqualStyle(Value, true, false)) return false;
    // With NextStyleNo 1 and a mapping of 0, 4, 5, the other style must have 4. A number outside
    // the mapping, such as -1 for no next style, counts as a match whatever the other side holds.
    return NextStyleNo < 0 || NextStyleNo >= Mapping.Count() ||
           Mapping.GetItem(NextStyleNo) == v->NextStyleNo;
}

bool TCustomRPFontInfo::IsEqualExcept(const TCustomRPFontInfo& Value,
                                      TRPFontInfoProperties Ignored) const {
    // An ignored property passes whatever its values are, so each comparison below needs just the
    // property and the result of its test.
    auto same = [&](TRPFontInfoProperty p, bool equal) { return Ignored.Contains(p) || equal; };
    bool equal = same(rpfiSize, Size == Value.Size) && same(rpfiCharset, Charset == Value.Charset);
    for (auto [flag, property] : kStyleFlags)
        equal = equal && same(property, Style.Contains(flag) == Value.Style.Contains(flag));
    for (auto [flag, property] : kStyleExFlags)
        equal = equal && same(property, StyleEx.Contains(flag) == Value.StyleEx.Contains(flag));
    equal = equal && same(rpfiFontName, rtl::AnsiSameText(FontName, Value.FontName)) &&
            same(rpfiVShift, VShift == Value.VShift) && same(rpfiColor, Color == Value.Color) &&
            same(rpfiBackColor, BackColor == Value.BackColor) && same(rpfiJump, Jump == Value.Jump);
    // This style's own Jump decides whether the hover properties are compared, which matters when
    // rpfiJump is ignored and the two sides differ in it.
    if (equal && Jump)
        equal = same(rpfiHoverColor, HoverColor == Value.HoverColor) &&
                same(rpfiHoverBackColor, HoverBackColor == Value.HoverBackColor) &&
                same(rpfiHoverUnderline, HoverEffects.Contains(rpheUnderline) ==
                                             Value.HoverEffects.Contains(rpheUnderline)) &&
                same(rpfiJumpCursor, JumpCursor == Value.JumpCursor);
    equal = equal && same(rpfiProtection, Protection == Value.Protection);
    for (auto [flag, property] : kOptionFlags)
        equal = equal && same(property, Options.Contains(flag) == Value.Options.Contains(flag));
    return equal && same(rpfiCharScale, CharScale == Value.CharScale) &&
           same(rpfiCharSpacing, CharSpacing == Value.CharSpacing) &&
           same(rpfiBiDiMode, BiDiMode == Value.BiDiMode) &&
           same(rpfiSubSuperScriptType, SubSuperScriptType == Value.SubSuperScriptType) &&
           same(rpfiUnderlineType, UnderlineType == Value.UnderlineType) &&
           same(rpfiUnderlineColor, UnderlineColor == Value.UnderlineColor) &&
           same(rpfiHoverUnderlineColor, HoverUnderlineColor == Value.HoverUnderlineColor) &&
           same(rpfiBaseStyleNo, BaseStyleNo == Value.BaseStyleNo) &&
           (!RPCompareStyleNames || StyleName == Value.StyleName);
}

// The template id and the modified set have no member in the ignored set, so between two sheet
// styles they must agree in any case.
bool TFontInfo::IsEqualExcept(const TCustomRPFontInfo& Value, TRPFontInfoProperties Ignored) const {
    if (!TCustomRPFontInfo::IsEqualExcept(Value, Ignored)) return false;
    auto* v = dynamic_cast<const TFontInfo*>(&Value);
    if (!v) return true;
    return (Ignored.Contains(rpfiUnicode) || Unicode == v->Unicode) &&
           (Ignored.Contains(rpfiNextStyleNo) || NextStyleNo == v->NextStyleNo) &&
           StyleTemplateId == v->StyleTemplateId && ModifiedProperties == v->ModifiedProperties;
}

// Scores how alike two styles are; a larger result means a closer match. The weights set the order
// of importance, so changing one can change which style wins. A style of another kind scores 0.
int32_t TCustomRPFontInfo::GetSimilarity(const TCustomRPInfo& Value) const {
    auto* v = dynamic_cast<const TCustomRPFontInfo*>(&Value);
    if (!v) return 0;
    // The sum is built in 64 bits and clamped at the end, so that many large terms cannot overflow
    // the 32-bit result.
    int64_t r = int64_t(RPWeightedSimilarity(v->Size, Size, 10000)) +
                RPWeightedSimilarity(v->VShift, VShift, 1000) +
                RPWeightedSimilarity(v->CharScale, CharScale, 300) +
                RPWeightedSimilarity(v->CharSpacing, CharSpacing, 1000) +
                RPColorSimilarity(v->Color, Color, 3333, 3000) +
                RPColorSimilarity(v->BackColor, BackColor, 10000, 50000);
    if (BiDiMode == v->BiDiMode) r += 10000;
    if (SubSuperScriptType == v->SubSuperScriptType) r += 50000;
    if (rtl::AnsiSameText(FontName, v->FontName)) r += 10000;
    for (auto [flag, property] : kStyleFlags)
        if (Style.Contains(flag) == v->Style.Contains(flag)) r += 50000;
    for (auto [flag, property] : kStyleExFlags)
        if (StyleEx.Contains(flag) == v->StyleEx.Contains(flag)) r += 50000;
    // Rewards two styles that both have some emphasis, or both have none. Bold against italic
    // matches four of the six flags and gets this bonus, 250000 in all; bold against plain matches
    // five without the bonus and reaches 250000 too.
    bool anyOwn = !Style.Empty() || !StyleEx.Empty();
    bool anyOther = !v->Style.Empty() || !v->StyleEx.Empty();
    if (anyOwn == anyOther) r += 50000;
    // Hover properties show on jumps alone, so they add to the score when both styles are jumps.
    if (Jump && v->Jump) {
        if (HoverEffects.Contains(rpheUnderline) == v->HoverEffects.Contains(rpheUnderline))
            r += 10000;
        if (JumpCursor == v->JumpCursor) r += 5000;
        r += RPColorSimilarity(v->HoverColor, HoverColor, 3333, 3000) / 2;
        r += RPColorSimilarity(v->HoverBackColor, HoverBackColor, 10000, 50000) / 2;
    }
    // Differing protection is punished instead of merely not rewarded, and the deduction equals
    // two matching flags.
    if (Protection != v->Protection) r -= 100000;
    for (auto [flag, property] : kOptionFlags)
        if (Options.Contains(flag) == v->Options.Contains(flag)) r += 50000;
    // Equal charsets earn the full amount. If one side has the default charset the match is half
    // open and earns a quarter of it, and two different specific charsets earn nothing.
    if (Charset == v->Charset)
        r += 50000;
    else if (Charset == gui::DEFAULT_CHARSET || v->Charset == gui::DEFAULT_CHARSET)
        r += 12500;
    return rtl::Clamp32(r);
}

// Sorts a candidate by how well it fits: 0 when both Jump and Unicode agree, 1 when just Jump
// does, 2 when just Unicode does, and 3 when neither does or the target is not a text style.
int32_t TCustomRPFontInfo::MergeSearchGroup(const TCustomRPInfo& target) const {
    auto* t = dynamic_cast<const TCustomRPFontInfo*>(&target);
    if (!t) return 3;
    bool sameJump = Jump == t->Jump;
    bool sameUnicode = IsUnicodeStyle(*this) == IsUnicodeStyle(*t);
    if (sameJump && sameUnicode) return 0;
    if (sameJump) return 1;
    if (sameUnicode) return 2;
    return 3;
}

// NextStyleNo is an index into the text styles, so it has to follow when they are renumbered. The
// second list is not needed here.
void TFontInfo::RenumberReferences(const TRPIntegerList& mapping, const TRPIntegerList*) {
    NextStyleNo = MapReference(NextStyleNo, mapping);
}

// ---- CSS ----

namespace {

// Subscripts and superscripts are written with their reduced size. SaveCSS compares these
// effective sizes, so a change of script type alone can also produce a font-size.
int32_t CSSFontSize(const TCustomRPFontInfo& s) {
    return s.SubSuperScriptType == rpsssNormal ? s.Size : RPSubSuperScriptSize(s.Size);
}

// An unspecified direction gives inherit, which SaveCSS needs to undo the direction of a base
// style.
std::string CSSDirection(TRPBiDiMode mode) {
    return mode == rpbdLeftToRight ? "ltr" : mode == rpbdRightToLeft ? "rtl" : "inherit";
}

// The script type takes precedence over a vertical shift. CSS gets only the direction of a shift,
// not its amount, and an empty result means the normal baseline.
std::string CSSVerticalAlign(const TCustomRPFontInfo& s) {
    if (s.SubSuperScriptType == rpsssSubscript) return "sub";
    if (s.SubSuperScriptType == rpsssSuperScript) return "super";
    if (s.VShift > 0) return "super";
    if (s.VShift < 0) return "sub";
    return {};
}

// Decides which of two ways an underline takes: a plain one becomes a text decoration, any other a
// bottom border. CSSTextDecoration and CSSUnderlineBorder test it in opposite senses, so an
// underline is not drawn twice.
bool IsPlainUnderline(const TCustomRPFontInfo& s) {
    return s.UnderlineType == rputNormal && s.UnderlineColor == gui::clNone &&
           s.HoverUnderlineColor == gui::clNone;
}

// Line width in pixels, growing with the font size: 1 up to size 22, 2 from 23 to 37, 3 from 38 to
// 52, and so on in steps of 15.
int32_t UnderlineUnit(int32_t size) {
    return size <= 22 ? 1 : (size - 23) / 15 + 2;
}

// CSS borders have no long dashes or dash-dot patterns, so those kinds all become dashed. The
// thick kinds get twice the unit width: rputThickDashed at size 24 gives dashed 4px.
std::string BorderKind(TRPUnderlineType type, int32_t size) {
    int32_t w = UnderlineUnit(size);
    auto px = [](int32_t n) { return rtl::IntToStr(n) + "px"; };
    switch (type) {
    case rputThick:
        return "solid " + px(2 * w);
    case rputDouble:
        // No width is given here, so the CSS default for border width applies.
        return "double";
    case rputDotted:
        return "dotted " + px(w);
    case rputThickDotted:
        return "dotted " + px(2 * w);
    case rputDashed:
    case rputLongDashed:
    case rputDashDotted:
    case rputDashDotDotted:
        return "dashed " + px(w);
    case rputThickDashed:
    case rputThickLongDashed:
    case rputThickDashDotted:
    case rputThickDashDotDotted:
        return "dashed " + px(2 * w);
    default:
        return "solid " + px(w);
    }
}

} // namespace

// With Hover the underline that appears under the mouse is included. The result may be empty, and
// callers that need a value have to supply none themselves.
std::string TCustomRPFontInfo::CSSTextDecoration(bool Hover) const {
    bool underlined =
        Style.Contains(gui::fsUnderline) || (Hover && HoverEffects.Contains(rpheUnderline));
    std::string list;
    if (underlined && IsPlainUnderline(*this)) list = "underline";
    if (Style.Contains(gui::fsStrikeOut)) list = RPAppendWithSpace(list, "line-through");
    if (StyleEx.Contains(rpfsOverline)) list = RPAppendWithSpace(list, "overline");
    return list;
}

// Returns a declaration without its closing semicolon, or an empty string when there is no
// underline or a plain one.
std::string TCustomRPFontInfo::CSSUnderlineBorder(bool Hover) const {
    bool underlined =
        Style.Contains(gui::fsUnderline) || (Hover && HoverEffects.Contains(rpheUnderline));
    if (!underlined || IsPlainUnderline(*this)) return {};
    std::string value = "border-bottom: " + BorderKind(UnderlineType, Size);
    // The hover colour falls back to the ordinary underline colour. If that is unset too, no
    // colour is written and CSS draws the border in the text colour.
    TColor color =
        Hover && HoverUnderlineColor != gui::clNone ? HoverUnderlineColor : UnderlineColor;
    if (color != gui::clNone) value += " " + RPColorToHTML(color, false);
    return value;
}

// With a base style just the differences are written, for a rule that is applied on top of the
// base. Without one the main properties are written in full, and some others when they differ from
// their defaults.
void TCustomRPFontInfo::SaveCSS(rtl::TStream& Stream, const TCustomRPFontInfo* BaseStyle, bool UTF8,
                                bool Multiline) const {
    const TCustomRPFontInfo* b = BaseStyle;
    auto part = [&](const std::string& declaration) {
        RPWriteCSSPart(Stream, declaration, Multiline);
    };
    if (!b || CSSFontSize(*b) != CSSFontSize(*this))
        part(" font-size: " + rtl::IntToStr(CSSFontSize(*this)) + "pt;");
    // Tests of this form compare with the base if there is one and otherwise with the default, so
    // an unspecified direction is left out of a rule that stands alone.
    if (b ? b->BiDiMode != BiDiMode : BiDiMode != rpbdUnspecified)
        part(" direction: " + CSSDirection(BiDiMode) + ";");
    if (!b || !rtl::AnsiSameText(b->FontName, FontName)) {
        std::string family;
        // Symbol is replaced by fonts with a wide Unicode range, since its characters are not at
        // their usual codes there.
        if (rtl::AnsiSameText(FontName, "Symbol"))
            family = "'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial'";
        else
            family = RPCSSString(UTF8 ? RPAnsiToUTF8(0, FontName) : FontName);
        part(" font-family: " + family + ";");
    }
    bool italic = Style.Contains(gui::fsItalic), bold = Style.Contains(gui::fsBold);
    if (!b || b->Style.Contains(gui::fsItalic) != italic)
        part(std::string(" font-style: ") + (italic ? "italic" : "normal") + ";");
    if (!b || b->Style.Contains(gui::fsBold) != bold)
        part(std::string(" font-weight: ") + (bold ? "bold" : "normal") + ";");
    if (!b || b->Color != Color) part(" color: " + RPColorToHTML(Color, false) + ";");
    if (b ? b->CharSpacing != CharSpacing : CharSpacing != 0)
        part(" letter-spacing: " + rtl::IntToStr(CharSpacing) + "px;");
    bool caps = StyleEx.Contains(rpfsAllCaps);
    bool baseCaps = b && b->StyleEx.Contains(rpfsAllCaps);
    // Without caps on either side nothing is written. If the base has them and this style does
    // not, they must be switched off explicitly, or they would carry over.
    if (caps && !baseCaps) part(" text-transform: uppercase;");
    if (!caps && baseCaps) part(" text-transform: none;");
    // The last test belongs to the case without a base: a single-line rule then states its
    // background even when the style has none.
    if (b ? b->BackColor != BackColor : BackColor != gui::clNone || !Multiline)
        part(" background-color: " + RPColorToCSS(BackColor) + ";");
    std::string valign = CSSVerticalAlign(*this);
    if (b ? CSSVerticalAlign(*b) != valign : !valign.empty())
        // A base that is raised or lowered is undone explicitly.
        part(" vertical-align: " + (valign.empty() ? std::string("baseline") : valign) + ";");
    auto decorationOf = [](const TCustomRPFontInfo& s) {
        std::string list = s.CSSTextDecoration(false);
        return list.empty() ? std::string("none") : list;
    };
    std::string decoration = decorationOf(*this);
    // A jump without decoration says so even when the base agrees, because browsers underline
    // links by default.
    if (!b || decorationOf(*b) != decoration || (Jump && decoration == "none"))
        part(" text-decoration: " + decoration + ";");
    std::string border = CSSUnderlineBorder(false);
    if (!border.empty() && (!b || b->CSSUnderlineBorder(false) != border)) part(" " + border + ";");
}

// ---- RTF ----

void TCustomRPFontInfo::SaveRTF(rtl::TStream& Stream, int32_t StyleNo,
                                const TRPColorList& ColorTable, const TRPIntegerList& FontMap,
                                double TwipsPerPixel) const {
    // Indexed by UnderlineType, so the order has to follow that enumeration: rputNormal is ul,
    // rputThick is ulth, and so on to the last of the thirteen.
    static const char* const kUnderlines[] = {
        "ul",      "ulth",      "uldb",    "uld",       "ulthd",    "uldash",    "ulthdash",
        "ulldash", "ulthldash", "uldashd", "ulthdashd", "uldashdd", "ulthdashdd"};
    auto put = [&](const std::string& s) { RPFWrite(Stream, s); };
    // FontMap is indexed by style number and holds the number to write after \f. A style number
    // outside it, such as -1, leaves the font out.
    if (StyleNo >= 0 && StyleNo < FontMap.Count())
        put("\\f" + rtl::IntToStr(FontMap.GetItem(StyleNo)));
    if (Style.Contains(gui::fsBold)) put("\\b");
    if (Style.Contains(gui::fsItalic)) put("\\i");
    if (Style.Contains(gui::fsUnderline)) {
        put(std::string("\\") + kUnderlines[UnderlineType]);
        // Colours are written as positions in ColorTable, so the table has to contain the colours
        // of this style before it is saved.
        if (UnderlineColor != gui::clNone)
            put("\\ulc" + rtl::IntToStr(ColorTable.IndexOf(UnderlineColor)));
    }
    if (Style.Contains(gui::fsStrikeOut)) put("\\strike");
    if (SubSuperScriptType == rpsssSubscript) put("\\sub");
    if (SubSuperScriptType == rpsssSuperScript) put("\\super");
    if (VShift > 0) put("\\up" + rtl::IntToStr(rtl::Round(VShift * double(Size) / 50)));
    // RTF expects a positive amount after \dn, so the sign is reversed.
    if (VShift < 0) put("\\dn" + rtl::IntToStr(rtl::Round(-VShift * double(Size) / 50)));
    if (CharScale != 100) put("\\charscalex" + rtl::IntToStr(CharScale));
    // The spacing is held in pixels and written in twips: 2 pixels at 15 twips each give
    // \expndtw30.
    if (CharSpacing != 0) put("\\expndtw" + rtl::IntToStr(rtl::Round(CharSpacing * TwipsPerPixel)));
    if (StyleEx.Contains(rpfsAllCaps)) put("\\caps");
    if (BiDiMode == rpbdLeftToRight) put("\\ltrch");
    if (BiDiMode == rpbdRightToLeft) put("\\rtlch");
    if (Charset != gui::DEFAULT_CHARSET) {
        auto* styles = dynamic_cast<const TCustomRPInfos*>(Collection());
        // The language is written just where the charset departs from that of style 0, or where
        // there is no style list to compare with. A language of 0 means that the charset has none
        // to write.
        bool differsFromStyle0 =
            !styles || styles->Count() == 0 ||
            static_cast<const TCustomRPFontInfo*>(styles->GetInfo(0))->Charset != Charset;
        uint16_t language = RPCharsetToLanguage(Charset);
        if (differsFromStyle0 && language != 0) put("\\lang" + rtl::IntToStr(language));
    }
    // RTF gives font sizes in half points, so size 10 becomes \fs20.
    put("\\fs" + rtl::IntToStr(Size * 2));
    if (BackColor != gui::clNone) put("\\chcbpat" + rtl::IntToStr(ColorTable.IndexOf(BackColor)));
    if (Color != gui::clWindowText) put("\\cf" + rtl::IntToStr(ColorTable.IndexOf(Color)));
}

// ---- the collection ----

RTL_DEFINE_CLASS(TFontInfos, TCustomRPInfos);

TFontInfos::TFontInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner)
    : TCustomRPInfos(ItemClass, Owner) {}

TFontInfos::~TFontInfos() = default;

TFontInfo* TFontInfos::GetItem(int32_t Index) const {
    // An index out of range yields the shared substitute instead of an exception, so that a bad
    // style number can still be drawn. Callers must not take the result as proof that the index is
    // valid.
    if (Index < 0 || Index >= Count()) return GetInvalidItem();
    return static_cast<TFontInfo*>(TCollection::GetItem(Index));
}

// The substitute is made on first need and then kept. It starts as a copy of style 0 if there is
// one, and later changes to that style do not reach it.
TFontInfo* TFontInfos::GetInvalidItem() const {
    if (!substituteStyle_) {
        auto object = rtl::CreateObject(OwnerSheet().GetTextStyleClass());
        auto* style = dynamic_cast<TFontInfo*>(object.get());
        if (!style) throw rtl::EConvertError("Invalid class typecast");
        // Ownership moves only after the class check has passed; until then the object is still
        // freed if the exception is thrown.
        object.release();
        substituteStyle_.reset(style);
        if (Count() > 0) style->Assign(*TCollection::GetItem(0));
        // Set after the copy, which would otherwise overwrite both colours.
        style->Color = gui::clWhite;
        style->BackColor = gui::clRed;
    }
    return substituteStyle_.get();
}

// Looks for a style that agrees in the properties of Mask; the others are ignored. The preferred
// index is tried first, so it is kept even if an earlier style fits as well, and otherwise the
// lowest matching index is returned, or -1.
int32_t TFontInfos::FindEqualStyle(int32_t PreferredIndex, const TCustomRPFontInfo& Style,
                                   TRPFontInfoProperties Mask) const {
    TRPFontInfoProperties ignored = RPAllFontInfoProperties - Mask;
    auto equal = [&](int32_t i) {
        return Style.IsEqualExcept(*static_cast<TCustomRPFontInfo*>(GetInfo(i)), ignored);
    };
    bool preferred = PreferredIndex >= 0 && PreferredIndex < Count();
    if (preferred && equal(PreferredIndex)) return PreferredIndex;
    for (int32_t i = 0; i < Count(); ++i)
        if (!(preferred && i == PreferredIndex) && equal(i)) return i;
    return -1;
}

// Finds a non-Unicode style with the given charset that otherwise looks the same. The style itself
// is returned if it already qualifies, and -1 means that the caller has to do without one.
int32_t TFontInfos::FindStyleForCharset(int32_t StyleNo, gui::TFontCharset Charset) const {
    const TFontInfo& style = *GetItem(StyleNo);
    if (style.Charset == Charset && !style.Unicode) return StyleNo;
    // These two are exactly what may differ from the original style, so the comparison ignores
    // them and the loop tests them directly on each candidate.
    TRPFontInfoProperties ignored{rpfiCharset, rpfiUnicode};
    for (int32_t i = 0; i < Count(); ++i) {
        const TFontInfo& candidate = *GetItem(i);
        if (i != StyleNo && !candidate.Unicode && candidate.Charset == Charset &&
            candidate.IsEqualExcept(style, ignored))
            return i;
    }
    return -1;
}

} // namespace richtext
