// What the RPF and plain-text tests share: a view's document that keeps
// read modes, document properties, page parameters and a selection; a
// style sheet with one-byte, Unicode and named styles and two lists; save
// and load helpers; the texts of a document's items of one class; and a
// seeded builder of random documents with every item kind the model has.
#pragma once

#include "platform/gui/Bitmap.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPLabelItem.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/tests/RPViewStandIns.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace richtext::testing {

// A view's document with the settings of RPF reads and a selection.
class TRPFTestData : public TStandInRPData {
public:
    using TStandInRPData::TStandInRPData;
    ~TRPFTestData() override { Clear(); }

    TRPFReaderStyleMode TextReadMode = rpf_sInsertMerge;
    TRPFReaderStyleMode ParaReadMode = rpf_sInsertMerge;
    rtl::TStringList Properties;
    std::unique_ptr<TRPDocParameters> Parameters;
    std::unique_ptr<TRPMarkerList> PrevMarkers;
    // The range GetStoreRange answers for scopes 1 and 2; the whole
    // document while StartItemNo is -1.
    TRPStoreRange Selection;

    TRPFReaderStyleMode GetRPFTextStylesReadMode() const override { return TextReadMode; }
    TRPFReaderStyleMode GetRPFParaStylesReadMode() const override { return ParaReadMode; }
    rtl::TStringList* GetDocProperties() override { return &Properties; }
    TRPDocParameters* GetDocParameters(bool AllowCreate) override {
        if (!Parameters && AllowCreate) Parameters = std::make_unique<TRPDocParameters>();
        return Parameters.get();
    }
    TRPMarkerList* GetPrevMarkerList() override { return PrevMarkers.get(); }
    // Pictures kept outside the document, given for records without body.
    bool SuppliesPictures = false;
    std::unique_ptr<gui::TGraphic> DoRPFPictureNeeded(const std::string&, const TRPTag&) override {
        return SuppliesPictures ? std::make_unique<gui::TBitmap>(3, 2) : nullptr;
    }
    void GetStoreRange(int32_t Scope, TRPStoreRange& Range) override {
        if (Scope == 0 || Selection.StartItemNo < 0)
            return TCustomRPData::GetStoreRange(Scope, Range);
        Range.StartItemNo = Selection.StartItemNo;
        Range.StartOffs = Selection.StartOffs;
        Range.EndItemNo = Selection.EndItemNo;
        Range.EndOffs = Selection.EndOffs;
    }
    void Select(int32_t StartItemNo, int32_t StartOffs, int32_t EndItemNo, int32_t EndOffs) {
        Selection.StartItemNo = StartItemNo;
        Selection.StartOffs = StartOffs;
        Selection.EndItemNo = EndItemNo;
        Selection.EndOffs = EndOffs;
    }
};

// Text styles: 0 "Normal", 1 "Heading", 2 a Unicode style, 3 a jump named
// with a quote and a line break, 4 Central European. Paragraph styles:
// 0 "Body", 1 "Centered", 2 "Indented". Two list styles: bullets and
// decimal numbers.
inline void FillTestSheet(TRPStyle& sheet) {
    TFontInfos& texts = sheet.GetTextStyles();
    texts.Clear();
    auto addText = [&](const char* name) -> TFontInfo& {
        TFontInfo& style = *texts.Add();
        style.StyleName = name;
        return style;
    };
    addText("Normal");
    addText("Heading").Size = 16;
    addText("Unicode").Unicode = true;
    TFontInfo& jump = addText("Link \"x\"\r\nsecond");
    jump.Jump = true;
    jump.Color = gui::clBlue;
    addText("Czech").Charset = 238;
    TParaInfos& paras = sheet.GetParaStyles();
    paras.Clear();
    paras.Add()->StyleName = "Body";
    TParaInfo& centered = *paras.Add();
    centered.StyleName = "Centered";
    centered.Alignment = rpaCenter;
    TParaInfo& indented = *paras.Add();
    indented.StyleName = "Indented";
    indented.LeftIndent = 24;
    TRPListInfos& lists = sheet.GetListStyles();
    lists.Clear();
    TRPListInfo& bullets = *lists.Add();
    bullets.StyleName = "Bullets";
    bullets.Levels.Add();
    TRPListInfo& numbers = *lists.Add();
    numbers.StyleName = "Numbers";
    TRPListLevel& level = *numbers.Levels.Add();
    level.ListType = rplstDecimal;
    level.FormatString = "%0:s.";
}

inline std::string SaveToString(TCustomRPData& data, int32_t scope = 0,
                                TRPBackground* background = nullptr,
                                TRPLayoutInfo* layout = nullptr, gui::TColor color = gui::clNone) {
    rtl::TMemoryStream stream;
    if (!data.WriteRPFRange(stream, scope, color, background, layout)) return "<write failed>";
    return stream.DataString();
}

inline bool LoadFromString(TCustomRPData& data, const std::string& bytes,
                           TRPBackground* background = nullptr, TRPLayoutInfo* layout = nullptr) {
    rtl::TMemoryStream stream(bytes);
    gui::TColor color;
    return data.LoadRPFFromStream(stream, color, layout, background);
}

// Whether Data written as RPF, in binary and in text form, loads again
// over the same style sheet and options (tags texts or numbers alike), as
// a printout's copy and a pasted block do.
inline bool RPFReadsBack(TCustomRPData& data) {
    const TRPFOptions options = data.GetRPFOptions();
    bool readsBack = true;
    for (bool binary : {true, false}) {
        TRPFOptions form = options;
        if (binary)
            form.Include(rpfoSaveBinary);
        else
            form.Exclude(rpfoSaveBinary);
        data.SetRPFOptions(form);
        const std::string bytes = SaveToString(data);
        TRPFTestData copy(data.GetRPStyle());
        copy.SetOptions(data.GetOptions());
        readsBack = readsBack && bytes != "<write failed>" && LoadFromString(copy, bytes);
    }
    data.SetRPFOptions(options);
    return readsBack;
}

inline bool InsertFromString(TCustomRPData& data, const std::string& bytes, int32_t index) {
    rtl::TMemoryStream stream(bytes);
    gui::TColor color;
    return data.InsertRPFFromStream(stream, index, false, nullptr, nullptr, color);
}

// The record lines of an RPF text written without binary data.
inline std::vector<std::string> Lines(const std::string& rpf) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = rpf.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(rpf.substr(start, end - start));
    if (start < rpf.size()) lines.push_back(rpf.substr(start));
    return lines;
}

// The texts of a document's items of class Item (or derived from it), in
// order.
template <class Item> std::vector<std::string> ItemTexts(const TCustomRPData& data) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < data.GetItemCount(); ++i)
        if (auto* item = dynamic_cast<const Item*>(data.GetItem(i))) texts.push_back(item->Text);
    return texts;
}

// Builds random documents from a seed with every item kind of the model
// (image-list items when a list is given; embedded controls, which need
// the widget library, have their own tests), styles of the test sheet,
// checkpoints, tags, hints and line breaks.
class TRandomDocumentBuilder {
public:
    explicit TRandomDocumentBuilder(uint32_t Seed) : random_(Seed) {}

    void Build(TCustomRPData& data, int32_t Items, gui::TCustomImageList* Images = nullptr) {
        const bool textTags = data.TagsArePChars();
        for (int32_t i = 0; i < Items; ++i) {
            data.SetAppendParaMode(Chance(4) != 0);
            if (Chance(8) == 0)
                data.AddNamedCheckpoint(Text(6, true), Chance(2) == 0, Tag(textTags));
            const int32_t para = Chance(3) == 0 ? -1 : Pick(3);
            switch (Pick(11)) {
            case 9: {
                auto picture = Chance(2)
                                   ? TRPGraphicItemInfo::CreateWith(
                                         &data, std::make_unique<gui::TBitmap>(2 + Pick(4), 2),
                                         static_cast<TRPVAlign>(Pick(5)))
                                   : TRPHotGraphicItemInfo::CreateWith(
                                         &data, std::make_unique<gui::TBitmap>(4, 3), rpvaMiddle);
                picture->Alt = Text(6, true);
                picture->ParaNo = para;
                picture->Tag = Tag(textTags);
                data.AddItem(Text(5, false), std::move(picture));
                break;
            }
            case 10: {
                if (!Images) break;
                std::unique_ptr<TRPBulletItemInfo> bullet;
                if (Chance(2)) {
                    bullet = std::make_unique<TRPBulletItemInfo>();
                } else {
                    auto hotspot = std::make_unique<TRPHotspotItemInfo>();
                    hotspot->HotImageIndex = Pick(Images->Count());
                    bullet = std::move(hotspot);
                }
                bullet->ImageList = Images;
                bullet->ImageIndex = Pick(Images->Count());
                bullet->ParaNo = para;
                data.AddItem(Text(4, false), std::move(bullet));
                break;
            }
            case 0:
                data.AddItem({},
                             TRPBreakItemInfo::CreateWith(&data, static_cast<uint8_t>(1 + Pick(4)),
                                                          static_cast<TRPBreakLineStyle>(Pick(5)),
                                                          Chance(2) ? gui::clRed : gui::clNone));
                break;
            case 1: {
                auto tab = std::make_unique<TRPTabItemInfo>();
                tab->TextStyleNo = Chance(4) == 0 ? rpsDefStyleNo : OneByteStyle();
                tab->ParaNo = para;
                tab->Tag = Tag(textTags);
                data.AddItem({}, std::move(tab));
                break;
            }
            case 2: {
                data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, Pick(2), Pick(3), 1 + Pick(5),
                                                               Chance(3) == 0));
                data.AddMarkerToList(data.GetItemCount() - 1);
                data.AddText(Text(8, false), OneByteStyle(), -1);
                break;
            }
            case 3: {
                auto label = std::make_unique<TRPLabelItemInfo>();
                label->Created(&data);
                label->Text = Text(10, true);
                label->TextStyleNo = OneByteStyle();
                label->MinWidth = Pick(50);
                label->Alignment = static_cast<uint8_t>(Pick(3));
                label->ProtectTextStyleNo = Chance(2) == 0;
                label->Hint = Chance(3) == 0 ? Text(5, true) : std::string();
                label->VShift = Chance(3) == 0 ? Pick(10) - 5 : 0;
                label->ParaNo = para;
                data.AddItem(Chance(2) ? Text(4, false) : std::string(), std::move(label));
                break;
            }
            case 4: {
                auto seq = TRPSeqItemInfo::CreateWith(&data, Chance(2) ? "Figure" : "table",
                                                      static_cast<TRPSeqType>(Pick(5)),
                                                      OneByteStyle(), 1 + Pick(9), Chance(4) == 0);
                seq->FormatString = Chance(2) ? "(%s)" : "";
                seq->ParaNo = para;
                data.AddItem({}, std::move(seq));
                data.AddSeqToList(data.GetItemCount() - 1);
                break;
            }
            case 5:
            case 6:
                AddUnicodeText(data, para, textTags);
                break;
            default:
                AddOneByteText(data, para, textTags);
                break;
            }
            if (Chance(10) == 0 && data.GetItemCount() > 1)
                data.SetPageBreakBefore(data.GetItemCount() - 1, true);
        }
        // A marker never ends a document.
        if (data.GetItemCount() == 0 ||
            data.GetItem(data.GetItemCount() - 1)->StyleNo == rpsListMarker)
            data.AddText("end", 0, -1);
        if (Chance(3) == 0) data.AddNamedCheckpoint("last " + Text(4, true), true, Tag(textTags));
        // A paragraph has one paragraph style, as an editor keeps it.
        for (int32_t i = 1; i < data.GetItemCount(); ++i)
            if (!data.IsParaStart(i)) data.GetItem(i)->ParaNo = data.GetItem(i - 1)->ParaNo;
    }

    // A one-byte text; an awkward one has the characters RPF must keep on
    // their lines: quotes, line ends and (in item texts only) NUL.
    std::string Text(int32_t MaxLength, bool Awkward, bool WithNul = false) {
        static const std::string plain = "abc xyz ABC 019 .,;";
        static const std::string awkward("\"\r\n\x9A\xE8\t =\0", 9);
        const int32_t awkwardCount = static_cast<int32_t>(awkward.size()) - (WithNul ? 0 : 1);
        std::string text;
        for (int32_t n = Pick(MaxLength + 1); n > 0; --n)
            text += Awkward && Chance(4) == 0 ? awkward[Pick(awkwardCount)]
                                              : plain[Pick(static_cast<int32_t>(plain.size()))];
        return text;
    }

private:
    int32_t Pick(int32_t n) { return static_cast<int32_t>(random_() % static_cast<uint32_t>(n)); }
    int32_t Chance(int32_t n) { return Pick(n); }
    int32_t OneByteStyle() { return Chance(2) ? 0 : (Chance(2) ? 1 : (Chance(2) ? 3 : 4)); }
    TRPTag Tag(bool textTags) {
        TRPTag tag;
        if (Chance(3) != 0) return tag;
        if (textTags)
            tag.Text = Text(6, true);
        else
            tag.Number = Pick(1000) - 100;
        return tag;
    }

    void AddOneByteText(TCustomRPData& data, int32_t para, bool textTags) {
        // Line ends and NUL inside an item are legal item text.
        std::string text = Text(20, true, true);
        const int32_t style = Chance(6) == 0 ? rpsDefStyleNo : OneByteStyle();
        data.AppendRawText(text, style, para, Tag(textTags));
        if (Chance(4) == 0) data.GetItem(data.GetItemCount() - 1)->Hint = Text(8, true);
    }

    void AddUnicodeText(TCustomRPData& data, int32_t para, bool textTags) {
        std::u16string text;
        static const char16_t units[] = {u'a',  u'\u010D', u'\u2029', u'\u2028', u'\r',
                                         u'\n', 0xD83D,    0xDE00,    u'"',      u'\u2000'};
        for (int32_t n = Pick(12); n > 0; --n)
            text += units[Pick(static_cast<int32_t>(std::size(units)))];
        data.AppendRawText(RPWideStringToRaw(text), 2, para, Tag(textTags));
    }

    std::mt19937 random_;
};

} // namespace richtext::testing
