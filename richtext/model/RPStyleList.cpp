// List styles and their levels: properties, comparison, similarity,
// lookup and find-or-add, the levels' HTML list tags and stored form.
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyleProps.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdlib>

namespace richtext {

namespace {

// Implements list styles and their levels: what is stored and in which form, when two of them are
// equal or how alike they are, and the HTML list tags a level writes. A level climbs through its
// collection and list style to the collection of list styles, where it learns whether a document
// is being streamed; that decides how its image list is written. The level property table drives
// copying as well as streaming. The collection of list styles looks lists up by content and
// appends a new one on request.
const props::TNames kListTypeNames = {
    "rplstBullet",           "rplstPicture",      "rplstImageList",  "rplstDecimal",
    "rplstLowerAlpha",       "rplstUpperAlpha",   "rplstLowerRoman", "rplstUpperRoman",
    "rplstImageListCounter", "rplstUnicodeBullet"};
// GetDisplayName indexes this directly with ListType, so the entries must follow the order of the
// enumeration.
const char* const kListTypeDisplayNames[] = {
    "bullet",   "pic",      "image-list",         "1,2,3",         "a,b,c", "A,B,C",
    "i,ii,iii", "I,II,III", "image-list counter", "unicode bullet"};
const props::TNames kMarkerAlignmentNames = {"rpmaLeft", "rpmaRight", "rpmaCenter"};
// The codecs in the property tables are given the lengths of these two lists, 3 for the level
// options and 4 for the font styles, so a new name means changing the count as well.
const props::TNames kLevelOptionNames = {"rploContinuous", "rploLevelReset",
                                         "rploLegalStyleNumbering"};
const props::TNames kFontStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Relies on the text counters standing next to each other in the enumeration; a kind inserted
// between decimal and upper Roman would count as one.
bool IsTextCounter(TRPListType t) {
    return t >= rplstDecimal && t <= rplstUpperRoman;
}

// A missing picture and an empty one count as the same. Class and dimensions are compared first,
// so the bytes are produced only for pictures that could still match.
bool SamePictures(const gui::TGraphic* a, const gui::TGraphic* b) {
    bool hasA = a && !a->Empty(), hasB = b && !b->Empty();
    if (!hasA || !hasB) return hasA == hasB;
    return a->ClassType() == b->ClassType() && a->GetWidth() == b->GetWidth() &&
           a->GetHeight() == b->GetHeight() && RPGraphicBytes(*a) == RPGraphicBytes(*b);
}

// No font and a font with default values are the same thing here. GetFont creates a font on mere
// access, and without this rule looking at a level's font would make it differ from its twin.
bool SameFonts(const TRPMarkerFont* a, const TRPMarkerFont* b) {
    bool customA = a && !a->IsDefault(), customB = b && !b->IsDefault();
    if (!customA && !customB) return true;
    return a && b && a->IsEqual(*b);
}

// ---- stored properties ----

const TRPPropertyTable& MarkerFontProperties() {
    using namespace props;
    using F = TRPMarkerFont;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        // A value left out when writing is regained from the TRPMarkerFont constructor, so its
        // Arial at size 8 and the tests in this table must change together.
        t.Add(Accessor<F, gui::TFontCharset>(
            "Charset", [](const F& f) { return f.GetCharset(); },
            [](F& f, gui::TFontCharset v) { f.SetCharset(v); }, IntCodec<gui::TFontCharset>{},
            [](const F& f) { return f.GetCharset() != gui::DEFAULT_CHARSET; }));
        t.Add(Accessor<F, TColor>(
            "Color", [](const F& f) { return f.GetColor(); }, [](F& f, TColor v) { f.SetColor(v); },
            IntCodec<TColor>{}, [](const F& f) { return f.GetColor() != gui::clWindowText; }));
        // The value is written as a height, but whether it is the default is judged by the size,
        // which is what the constructor sets.
        t.Add(Accessor<F, int32_t>(
            "Height", [](const F& f) { return f.GetHeight(); },
            [](F& f, int32_t v) { f.SetHeight(v); }, IntCodec<int32_t>{},
            [](const F& f) { return f.GetSize() != 8; }));
        t.Add(Accessor<F, std::string>(
            "Name", [](const F& f) { return f.GetName(); },
            [](F& f, std::string v) { f.SetName(v); }, StringCodec{},
            [](const F& f) { return f.GetName() != "Arial"; }));
        t.Add(Accessor<F, gui::TFontStyles>(
            "Style", [](const F& f) { return f.GetStyle(); },
            [](F& f, gui::TFontStyles v) { f.SetStyle(v); },
            SetCodec<gui::TFontStyle, 4>{&kFontStyleNames},
            [](const F& f) { return !f.GetStyle().Empty(); }));
        return t;
    }();
    return table;
}

// The picture as its class name (one length byte) and its stream form.
TRPProperty PictureProperty() {
    TRPProperty p;
    p.Name = "Picture";
    // Write dereferences the picture, so it depends on this test having passed.
    p.IsStored = [](const rtl::TPersistent& o) { return props::As<TRPListLevel>(o).HasPicture(); };
    p.Write = [](rtl::TWriter& w, const rtl::TPersistent& o) {
        w.WriteBinary(RPGraphicToPropertyData(*props::As<TRPListLevel>(o).GetPicture()));
    };
    p.Read = [](rtl::TReader& r, rtl::TPersistent& o, TRPPropReadContext&) {
        // The graphic that was read is a temporary; SetPicture keeps a clone, so it may go at the
        // end of the statement.
        props::As<TRPListLevel>(o).SetPicture(RPGraphicFromPropertyData(r.ReadBinary()).get());
    };
    p.Copy = [](rtl::TPersistent& d, const rtl::TPersistent& s) {
        // A source without a picture hands over null, which clears the picture of the destination.
        props::As<TRPListLevel>(d).SetPicture(props::As<TRPListLevel>(s).GetPicture());
    };
    return p;
}

// The image list: a reference by name outside documents, the list's tag
// inside them (the document finds the list again by its tag).
void AddImageListProperties(TRPPropertyTable& t) {
    using props::As;
    TRPProperty byName;
    byName.Name = "ImageList";
    // This test and the one of ILTag exclude each other, so a level with an image list stores
    // exactly one of the two forms.
    byName.IsStored = [](const rtl::TPersistent& o) {
        auto& level = As<TRPListLevel>(o);
        return level.GetImageList() && !level.StreamingDocument();
    };
    byName.Write = [](rtl::TWriter& w, const rtl::TPersistent& o) {
        w.WriteIdent(As<TRPListLevel>(o).GetImageList()->Name);
    };
    // There is no form to look the name up in: the reference stays empty.
    byName.Read = [](rtl::TReader& r, rtl::TPersistent&, TRPPropReadContext&) { r.ReadIdent(); };
    // Copies the pointer itself, so both levels refer to the same image list. ILTag has no Copy of
    // its own because this one already covers the list.
    byName.Copy = [](rtl::TPersistent& d, const rtl::TPersistent& s) {
        As<TRPListLevel>(d).SetImageList(As<TRPListLevel>(s).GetImageList());
    };
    t.Add(std::move(byName));
    TRPProperty byTag;
    byTag.Name = "ILTag";
    byTag.IsStored = [](const rtl::TPersistent& o) {
        auto& level = As<TRPListLevel>(o);
        return level.GetImageList() && level.StreamingDocument();
    };
    byTag.Write = [](rtl::TWriter& w, const rtl::TPersistent& o) {
        w.WriteInteger(As<TRPListLevel>(o).GetImageList()->Tag);
    };
    byTag.Read = [](rtl::TReader& r, rtl::TPersistent& o, TRPPropReadContext&) {
        // The tag is read before the document is looked for, so the reader moves past the value
        // even when there is no document; the level is then left without an image list.
        int64_t tag = r.ReadInt64();
        auto& level = As<TRPListLevel>(o);
        IRPListStylesDocument* document = level.StreamingDocument();
        level.SetImageList(document ? document->DoRPFImageListNeeded(tag) : nullptr);
    };
    t.Add(std::move(byTag));
}

const TRPPropertyTable& LevelProperties() {
    using namespace props;
    using L = TRPListLevel;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Enum("ListType", &L::ListType, kListTypeNames, rplstBullet));
        t.Add(PictureProperty());
        AddImageListProperties(t);
        t.Add(Int("ImageIndex", &L::ImageIndex, 0));
        // The default is the single character B7, not an empty string, so an empty FormatString is
        // stored. For FormatStringW below, empty is the default and is left out.
        t.Add(Accessor<L, std::string>(
            "FormatStringCode", [](const L& l) { return RPFStringToHex(l.FormatString); },
            [](L& l, std::string v) { l.FormatString = RPFHexToString(v); }, StringCodec{},
            [](const L& l) { return l.FormatString != "\xB7"; }));
        t.Add(Accessor<L, std::string>(
            "FormatStringWCode", [](const L& l) { return RPFWideToHex(l.FormatStringW); },
            [](L& l, std::string v) { l.FormatStringW = RPFHexToWide(v); }, StringCodec{},
            [](const L& l) { return !l.FormatStringW.empty(); }));
        t.Add(Int("LeftIndent", &L::LeftIndent, 0));
        t.Add(Int("FirstIndent", &L::FirstIndent, 10));
        t.Add(Int("MarkerIndent", &L::MarkerIndent, 0));
        t.Add(Enum("MarkerAlignment", &L::MarkerAlignment, kMarkerAlignmentNames, rpmaLeft));
        // Writing looks the font up with FindFont, which leaves a level without one as it is,
        // while reading goes through GetFont, which creates the font to be filled.
        t.AddNested(
            "Font",
            [](const rtl::TPersistent& o) -> const rtl::TPersistent* {
                return As<L>(o).FindFont();
            },
            [](rtl::TPersistent& o) -> rtl::TPersistent& { return As<L>(o).GetFont(); },
            MarkerFontProperties());
        // A nameless entry that only takes part in copying. It hands the font over as a whole, so
        // a source level without a font removes the one of the destination.
        TRPProperty font;
        font.Copy = [](rtl::TPersistent& d, const rtl::TPersistent& s) {
            As<L>(d).SetFont(As<L>(s).FindFont());
        };
        t.Add(std::move(font));
        t.Add(Field<L, TRPListLevelOptions>("Options", &L::Options,
                                            SetCodec<TRPListLevelOption, 3>{&kLevelOptionNames},
                                            TRPListLevelOptions{rploContinuous, rploLevelReset}));
        t.Add(Int("StartFrom", &L::StartFrom, 1));
        return t;
    }();
    return table;
}

} // namespace

// ---- marker fonts ----

RTL_DEFINE_CLASS(TRPMarkerFont, gui::TFont);

TRPMarkerFont::TRPMarkerFont() {
    SetName("Arial");
    SetSize(8);
}

bool TRPMarkerFont::IsDefault() const {
    return GetSize() == 8 && GetColor() == gui::clWindowText &&
           GetCharset() == gui::DEFAULT_CHARSET && GetStyle().Empty() &&
           rtl::AnsiSameText(GetName(), "Arial");
}

// The name is compared without regard to case, so "arial" equals "Arial". Unlike IsDefault, this
// goes by height rather than size.
bool TRPMarkerFont::IsEqual(const TRPMarkerFont& Value) const {
    return GetHeight() == Value.GetHeight() && GetStyle() == Value.GetStyle() &&
           GetColor() == Value.GetColor() && GetCharset() == Value.GetCharset() &&
           rtl::AnsiSameText(GetName(), Value.GetName());
}

// ---- levels ----

RTL_DEFINE_CLASS(TRPListLevel, rtl::TCollectionItem);

TRPListLevel::TRPListLevel() = default;
TRPListLevel::~TRPListLevel() = default;

const TRPPropertyTable& TRPListLevel::GetPropertyTable() const {
    return LevelProperties();
}

// The level keeps its own clone, and the caller keeps Value. Null or an empty graphic removes the
// picture, and setting the level's own picture again does nothing.
void TRPListLevel::SetPicture(const gui::TGraphic* Value) {
    if (!Value || Value->Empty()) {
        picture_.reset();
        return;
    }
    if (Value == picture_.get()) return;
    picture_ = RPCloneGraphic(*Value);
    // Set after cloning, so the caller's graphic keeps its own transparency.
    picture_->SetTransparent(true);
}

TRPMarkerFont& TRPListLevel::GetFont() {
    if (!font_) font_ = std::make_unique<TRPMarkerFont>();
    return *font_;
}

// Null drops the level's font, which brings back the defaults. Otherwise the values are copied
// into the existing font object, so a reference obtained from GetFont stays valid.
void TRPListLevel::SetFont(const gui::TFont* Value) {
    if (!Value) {
        font_.reset();
        return;
    }
    if (Value != font_.get()) GetFont().Assign(*Value);
}

bool TRPListLevel::UsesFont() const {
    return ListType == rplstBullet || IsTextCounter(ListType) || ListType == rplstUnicodeBullet;
}

// An image-list counter counts as numbering but shows images instead of text; it is the one kind
// that HasTextNumbering leaves out.
bool TRPListLevel::HasNumbering() const {
    return IsTextCounter(ListType) || ListType == rplstImageListCounter;
}

bool TRPListLevel::HasTextNumbering() const {
    return IsTextCounter(ListType);
}

bool TRPListLevel::HasPicture() const {
    return picture_ && !picture_->Empty();
}

// Copies through the property table, so a new field is carried over only once it has an entry
// there with a copy step.
void TRPListLevel::Assign(const rtl::TPersistent& Source) {
    if (dynamic_cast<const TRPListLevel*>(&Source))
        LevelProperties().Copy(*this, Source);
    else
        TCollectionItem::Assign(Source);
}

// A decimal level with LeftIndent 24, MarkerIndent 0 and FirstIndent 10 reads "1,2,3 24/0/10".
std::string TRPListLevel::GetDisplayName() const {
    return std::string(kListTypeDisplayNames[ListType]) + " " + rtl::IntToStr(LeftIndent) + "/" +
           rtl::IntToStr(MarkerIndent) + "/" + rtl::IntToStr(FirstIndent);
}

// Image lists are equal only when they are the same object. The fonts and pictures come last, so
// the costlier comparisons run only when all the plain fields agree.
bool TRPListLevel::IsEqual(const TRPListLevel& Value) const {
    return ListType == Value.ListType && StartFrom == Value.StartFrom &&
           imageList_ == Value.imageList_ && ImageIndex == Value.ImageIndex &&
           FormatString == Value.FormatString && FormatStringW == Value.FormatStringW &&
           LeftIndent == Value.LeftIndent && FirstIndent == Value.FirstIndent &&
           MarkerIndent == Value.MarkerIndent && MarkerAlignment == Value.MarkerAlignment &&
           Options == Value.Options && SameFonts(font_.get(), Value.font_.get()) &&
           SamePictures(picture_.get(), Value.picture_.get());
}

// Identical levels score 5000 + 11 * 100 + 200 = 6300. Everything but the type adds up to 1300 at
// most, so a level of the same type always beats one of another type.
int32_t TRPListLevel::GetSimilarity(const TRPListLevel& Value) const {
    int32_t r = ListType == Value.ListType ? 5000 : 0;
    for (bool same : {StartFrom == Value.StartFrom, imageList_ == Value.imageList_,
                      ImageIndex == Value.ImageIndex, FormatString == Value.FormatString,
                      FormatStringW == Value.FormatStringW, LeftIndent == Value.LeftIndent,
                      MarkerIndent == Value.MarkerIndent, MarkerAlignment == Value.MarkerAlignment,
                      Options == Value.Options, SameFonts(font_.get(), Value.font_.get()),
                      SamePictures(picture_.get(), Value.picture_.get())})
        if (same) r += 100;
    if (FirstIndent == Value.FirstIndent) r += 200;
    return r;
}

// With MarkerIndent 10 and LeftIndent 30 this gives text-indent -20px, padding-left 20px and
// margin-left 10px: the marker starts at 10 and the text lines at 30. With the two values swapped,
// the first line is pushed in by 20px from a margin of 10px.
std::string TRPListLevel::GetHTMLIndentCSS() const {
    auto px = [](int32_t n) { return rtl::IntToStr(n) + "px"; };
    if (MarkerIndent < LeftIndent)
        return "text-indent: " + px(MarkerIndent - LeftIndent) +
               "; padding-left: " + px(LeftIndent - MarkerIndent) +
               "; margin-left: " + px(MarkerIndent) + ";";
    return "text-indent: " + px(MarkerIndent - LeftIndent) + "; margin-left: " + px(LeftIndent) +
           ";";
}

void TRPListLevel::HTMLOpenTag(rtl::TStream& Stream, bool UseCSS) const {
    auto px = [](int32_t n) { return rtl::IntToStr(n) + "px"; };
    std::string style;
    if (UseCSS) {
        // LeftIndent counts from the edge of the text, whereas the margins of nested HTML lists
        // add up, so each level writes only the difference to the level before it. Left indents of
        // 24 and 60 give margins of 24px and 36px; the first level is measured from 0.
        int32_t previous = 0;
        int32_t index = GetIndex();
        if (index > 0)
            previous = static_cast<TRPListLevel*>(Collection()->GetItem(index - 1))->LeftIndent;
        // A marker left of the text hangs outside the item, so the text indent is just
        // FirstIndent. Otherwise the marker is part of the first line, and the text indent has to
        // move it to its place.
        if (MarkerIndent < LeftIndent)
            style = "text-indent: " + px(FirstIndent) +
                    "; margin-left: " + px(LeftIndent - previous) +
                    "; list-style-position: outside;";
        else
            style = "text-indent: " + px(MarkerIndent - LeftIndent) +
                    "; margin-left: " + px(LeftIndent - previous) +
                    "; list-style-position: inside;";
        style = " style=\"" + style + "\"";
    }
    if (!HasNumbering()) {
        RPStreamWrite(Stream, "<ul" + style + ">");
        return;
    }
    std::string type;
    switch (ListType) {
    case rplstLowerAlpha:
        type = " type=\"a\"";
        break;
    case rplstUpperAlpha:
        type = " type=\"A\"";
        break;
    case rplstLowerRoman:
        type = " type=\"i\"";
        break;
    case rplstUpperRoman:
        type = " type=\"I\"";
        break;
    // Decimal levels need no type, since an ordered list counts in decimal by default. Image-list
    // counters fall back to the same numbers.
    default:
        break;
    }
    RPStreamWrite(Stream, "<ol" + type + style + ">");
}

// Makes the same HasNumbering test as HTMLOpenTag, so the tags pair up as long as ListType does
// not change in between.
void TRPListLevel::HTMLCloseTag(rtl::TStream& Stream) const {
    RPStreamWrite(Stream, HasNumbering() ? "</ol>" : "</ul>");
}

// Climbs from the level to its collection, the list style and the collection of list styles. Null
// comes back as soon as one step is missing, as for a level that stands alone, so callers must
// test the result.
TRPListInfos* TRPListLevel::ListStyles() const {
    auto* levels = dynamic_cast<TRPListLevelCollection*>(Collection());
    auto* list = levels ? dynamic_cast<TRPListInfo*>(levels->GetOwner()) : nullptr;
    return list ? list->ListCollection() : nullptr;
}

// Non-null when the collection of list styles has its DocumentData set. Image lists are then
// stored by tag instead of by name.
IRPListStylesDocument* TRPListLevel::StreamingDocument() const {
    TRPListInfos* lists = ListStyles();
    return lists ? lists->DocumentData : nullptr;
}

// The level refers to the image list without owning it. FreeNotification makes the image list tell
// the style sheet when it is destroyed, which is when RemoveImageList is needed to drop the
// pointers to it.
void TRPListLevel::SetImageList(gui::TCustomImageList* Value) {
    imageList_ = Value;
    TRPListInfos* lists = ListStyles();
    if (auto* sheet = lists ? dynamic_cast<rtl::TComponent*>(lists->GetOwner()) : nullptr;
        sheet && Value)
        Value->FreeNotification(sheet);
}

// ---- the level collection ----

RTL_DEFINE_CLASS(TRPListLevelCollection, rtl::TCollection);

TRPListLevelCollection::TRPListLevelCollection(rtl::TPersistent* Owner)
    : rtl::TCollection(TRPListLevel::StaticClass()), owner_(Owner) {}

// Levels are compared position by position, so the same levels in another order are not equal. The
// count check comes first to keep every index valid in both collections.
bool TRPListLevelCollection::IsEqual(const TRPListLevelCollection& Value) const {
    if (Count() != Value.Count()) return false;
    for (int32_t i = 0; i < Count(); ++i)
        if (!GetItem(i)->IsEqual(*Value.GetItem(i))) return false;
    return true;
}

// ---- list styles ----

RTL_DEFINE_CLASS(TRPListInfo, TCustomRPInfo);

namespace {
// Kept apart from the base properties because two tables share it: list styles put it after the
// common style properties, and the list part of style templates after the template base
// properties.
const TRPPropertyTable& ListOwnProperties() {
    using namespace props;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Collection("Levels", &TRPListInfo::Levels));
        t.Add(Bool("OneLevelPreview", &TRPListInfo::OneLevelPreview, false));
        TRPProperty id;
        id.Name = "LstID";
        // There is no default to leave out: the id is written unless RPDontStoreListIDs is set,
        // and writing it creates one for a list that has none yet.
        id.IsStored = [](const rtl::TPersistent&) { return !RPDontStoreListIDs; };
        id.Write = [](rtl::TWriter& w, const rtl::TPersistent& o) {
            w.WriteInteger(As<TRPListInfo>(o).GetListID());
        };
        id.Read = [](rtl::TReader& r, rtl::TPersistent& o, TRPPropReadContext&) {
            As<TRPListInfo>(o).SetListID(r.ReadInteger());
        };
        t.Add(std::move(id));
        return t;
    }();
    return table;
}
} // namespace

const TRPPropertyTable& TRPListInfo::GetPropertyTable() const {
    static const TRPPropertyTable table{&TCustomRPInfo::GetPropertyTable(), &ListOwnProperties()};
    return table;
}

template <> RTL_DEFINE_CLASS(TRPSTListInfo, TRPListInfo);

template <> const TRPPropertyTable& TRPSTListInfo::GetPropertyTable() const {
    static const TRPPropertyTable table{&RPTemplatePartBaseProperties(), &ListOwnProperties()};
    return table;
}

// Zero stands for "no id yet". The first call draws an id and keeps it, so even this const method
// changes the style, and so does comparing or saving a list.
int32_t TRPListInfo::GetListID() const {
    while (listID_ == 0)
        listID_ = RPNewStyleId();
    return listID_;
}

TRPListInfos* TRPListInfo::ListCollection() const {
    return dynamic_cast<TRPListInfos*>(Collection());
}

void TRPListInfo::Assign(const rtl::TPersistent& Source) {
    if (auto* source = dynamic_cast<const TRPListInfo*>(&Source)) {
        Levels.Assign(source->Levels);
        OneLevelPreview = source->OneLevelPreview;
        TRPListInfos* lists = ListCollection();
        // Without KeepListIDs the destination keeps its own id, so a copy counts as a different
        // list from its source even though the levels are the same.
        if (lists && lists->KeepListIDs) listID_ = source->GetListID();
    }
    TCustomRPInfo::Assign(Source);
}

bool TRPListInfo::HasNumbering() const {
    for (int32_t i = 0; i < Levels.Count(); ++i)
        if (Levels.GetItem(i)->HasNumbering()) return true;
    return false;
}

// True for a list without levels, where HasNumbering answers False.
bool TRPListInfo::AllNumbered() const {
    for (int32_t i = 0; i < Levels.Count(); ++i)
        if (!Levels.GetItem(i)->HasNumbering()) return false;
    return true;
}

bool TRPListInfo::HasTextNumbering() const {
    for (int32_t i = 0; i < Levels.Count(); ++i)
        if (Levels.GetItem(i)->HasTextNumbering()) return true;
    return false;
}

// The unnamed parameter has no effect, since nothing compared here is a reference to another
// style. Names count only when RPCompareStyleNames is set.
bool TRPListInfo::IsEqualStyle(const TCustomRPInfo& Value, bool, bool IgnoreID) const {
    auto* v = dynamic_cast<const TRPListInfo*>(&Value);
    return v && OneLevelPreview == v->OneLevelPreview && Levels.Count() == v->Levels.Count() &&
           (IgnoreID || GetListID() == v->GetListID()) && Levels.IsEqual(v->Levels) &&
           (!RPCompareStyleNames || StyleName == v->StyleName);
}

// Ids are not ignored here, so lists that look the same but have different ids stay separate when
// collections are merged in mode 0.
bool TRPListInfo::IsEqualMapped(const TCustomRPInfo& Value, const TRPIntegerList&) const {
    return IsEqualStyle(Value, true, false);
}

// A list with two levels against one with the same two and a third, with different ids and equal
// preview flags, scores 100 + 2 * 6300 - 100 = 12600. The score can fall below zero when the level
// counts lie far apart.
int32_t TRPListInfo::GetSimilarity(const TCustomRPInfo& Value) const {
    auto* v = dynamic_cast<const TRPListInfo*>(&Value);
    if (!v) return 0;
    // Summed in 64 bits, so that many levels cannot overflow before the result is clamped.
    int64_t r = (GetListID() == v->GetListID() ? 50 : 0) +
                (OneLevelPreview == v->OneLevelPreview ? 100 : 0);
    int32_t n = std::min(Levels.Count(), v->Levels.Count());
    for (int32_t i = 0; i < n; ++i)
        r += Levels.GetItem(i)->GetSimilarity(*v->Levels.GetItem(i));
    r -= 100 * int64_t(std::abs(Levels.Count() - v->Levels.Count()));
    return rtl::Clamp32(r);
}

// Takes the id over whatever KeepListIDs says, which Assign alone would not do. Merging the same
// source again can then recognise the copy, because IsEqualMapped compares ids.
void TRPListInfo::TakeIdentityFrom(const TCustomRPInfo& source) {
    if (auto* s = dynamic_cast<const TRPListInfo*>(&source)) listID_ = s->GetListID();
}

// ---- the collection ----

RTL_DEFINE_CLASS(TRPListInfos, TCustomRPInfos);

TRPListInfos::TRPListInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner)
    : TCustomRPInfos(ItemClass, Owner) {}

// Ids are ignored in the search, so a list of equal content is reused whatever its id. An added
// list gets the id of Style only when KeepListIDs is set.
int32_t TRPListInfos::FindEqualStyle(const TRPListInfo& Style, bool AddIfNeeded) {
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->IsEqualStyle(Style, false, true)) return i;
    if (!AddIfNeeded) return -1;
    TRPListInfo* added = Add();
    added->Assign(Style);
    // Has to follow Assign, which copies the Standard flag of the source.
    if (RPResetStandardFlag) added->Standard = false;
    return Count() - 1;
}

// Only the levels decide: a list with another name or preview flag is still reused. StyleName
// matters only for a list that is added.
int32_t TRPListInfos::FindListStyleByLevels(const TRPListLevelCollection& Levels,
                                            const std::string& StyleName, bool AddIfNeeded) {
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->Levels.IsEqual(Levels)) return i;
    if (!AddIfNeeded) return -1;
    TRPListInfo* added = Add();
    if (RPResetStandardFlag) added->Standard = false;
    added->StyleName = StyleName;
    added->OneLevelPreview = true;
    added->Levels.Assign(Levels);
    return Count() - 1;
}

void TRPListInfos::RemoveImageList(const rtl::TComponent* ImageList) {
    for (int32_t i = 0; i < Count(); ++i) {
        TRPListLevelCollection& levels = GetItem(i)->Levels;
        for (int32_t j = 0; j < levels.Count(); ++j) {
            TRPListLevel& level = *levels.GetItem(j);
            const rtl::TComponent* held = level.GetImageList();
            // Compares addresses without looking into ImageList. The test of held keeps a null
            // argument from matching the levels that have no image list.
            if (held && held == ImageList) level.SetImageList(nullptr);
        }
    }
}

} // namespace richtext
