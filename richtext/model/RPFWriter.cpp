// The RPF writer: a whole document, the selection or a printed page, with
// the blocks the options ask for (styles, document properties and
// parameters, layout, background), checkpoints, and the items: text items
// in groups of lines that share a header, every other item through its own
// record. Every text is written in a form that keeps the record structure:
// a text line that holds a line break, a NUL or (in binary mode) the UTF-16
// line end goes in hexadecimal.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

namespace {

constexpr int32_t kScopeSelection = 1;
constexpr int32_t kScopePage = 2;

// Body modes of a record header.
constexpr int32_t kBodyLines = 0;
constexpr int32_t kBodyBinary = 2;
constexpr int32_t kBodyHex = 3;

// Subtypes of the document-level blocks (-9).
constexpr int32_t kBlockTextStyles = 1;
constexpr int32_t kBlockParaStyles = 2;
constexpr int32_t kBlockLayout = 3;
constexpr int32_t kBlockListStyles = 4;
constexpr int32_t kBlockDocProperties = 5;
constexpr int32_t kBlockMarkers = 6;
constexpr int32_t kBlockDocParameters = 7;

std::string Fields(std::initializer_list<int64_t> values) {
    std::string line;
    for (int64_t v : values) {
        if (!line.empty()) line += ' ';
        line += rtl::IntToStr(v);
    }
    return line;
}

bool IsTextItem(const TCustomRPItemInfo& item) {
    return item.StyleNo >= 0;
}

// Whether a text cannot go on a line of its own kind: one-byte text with a
// line end or NUL, or (binary mode) UTF-16 text holding U+2029, which ends
// a Unicode line.
bool NeedsHex(std::string_view text, bool unicode, bool binary) {
    if (!unicode)
        return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    if (!binary) return true;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        if (text[i] == '\x29' && text[i + 1] == '\x20') return true;
    return false;
}

// One record of text lines: its header fields and its texts.
struct TextRecord {
    int32_t StyleNo = 0;
    int32_t ParaNo = 0;
    uint8_t Options = 0;
    TRPTag Tag;
    std::string Hint;
    std::vector<std::string> Texts;
};

class TRPFWriter {
public:
    TRPFWriter(TCustomRPData& data, rtl::TStream& stream, int32_t scope)
        : data_(data), stream_(stream), scope_(scope), options_(data.GetRPFOptions()),
          style_(data.GetRPStyle()), binary_(options_.Contains(rpfoSaveBinary)),
          useNames_(options_.Contains(rpfoUseStyleNames)), tagsAreTexts_(data.TagsArePChars()),
          ownRoot_(data.GetRootData() == &data) {}

    bool Write(gui::TColor color, TRPBackground* background, TRPLayoutInfo* layout);

private:
    void WriteBackground(gui::TColor color, const TRPBackground& background);
    void WriteBlockHeader(int32_t lineCount, int32_t bodyMode, int32_t subtype);
    void WriteBlockData(std::string_view bytes);
    void WriteStyleBlock(int32_t subtype, const rtl::TCollection& styles);
    void WriteDocumentBlocks();
    void FillPageLayout(const TRPStoreRange& range, TRPLayoutInfo& layout);
    void WriteItems(const TRPStoreRange& range);

    // Text records.
    std::string StyleRef(int32_t styleNo) const;
    std::string ParaRef(int32_t paraNo) const;
    void WriteTextRecord(const TextRecord& record);
    void FlushGroup();
    bool JoinsGroup(int32_t itemNo) const;
    void StartGroup(int32_t itemNo, int32_t paraNo);
    void WriteCutText(int32_t itemNo, int32_t from, int32_t to, bool first, bool forceContinuation);
    void WriteStandIn(const TCustomRPItemInfo& item, int32_t paraNo, bool continuation);
    // Part: what a printed page shows of the item (none: all of it).
    void WriteNonText(int32_t itemNo, bool first, bool forceContinuation,
                      const TRPMultiDrawItemPart* part = nullptr);
    int32_t WrittenParaNo(int32_t itemNo, bool first) const;
    bool EndsLine(int32_t itemNo) const;
    bool FollowsTextStyle(const TCustomRPItemInfo& item) const;

    TCustomRPData& data_;
    rtl::TStream& stream_;
    int32_t scope_;
    TRPFOptions options_;
    TRPStyle* style_;
    bool binary_;
    bool useNames_;
    bool tagsAreTexts_;
    bool ownRoot_;

    bool groupOpen_ = false;
    TextRecord group_;
};

bool TRPFWriter::Write(gui::TColor color, TRPBackground* background, TRPLayoutInfo* layout) {
    if (data_.GetItemCount() == 0) return true;
    RPFWriteLine(stream_, Fields({rpsVersionInfo, 1, 3}));
    if (scope_ != kScopeSelection && options_.Contains(rpfoSaveBack) && background)
        WriteBackground(color, *background);
    if ((data_.GetFlags() & rpdfViewRoot) || scope_ == kScopeSelection) WriteDocumentBlocks();

    TRPStoreRange range;
    const bool page = scope_ == kScopePage && layout;
    if (page) {
        data_.GetStoreRange(scope_, range);
        FillPageLayout(range, *layout);
    }
    if (scope_ != kScopeSelection && options_.Contains(rpfoSaveLayout) && layout) {
        WriteBlockHeader(2, binary_ ? kBodyBinary : kBodyLines, kBlockLayout);
        RPFWriteLine(stream_, "");
        if (binary_)
            layout->SaveToStream(stream_, true, !ownRoot_);
        else
            layout->SaveToHexLine(stream_, !ownRoot_);
    }
    if (scope_ == kScopeSelection)
        if (TCustomRPData* edited = data_.GetEditedSubData())
            return edited->WriteRPFRange(stream_, kScopeSelection, gui::clNone, nullptr, nullptr);
    if (!page) data_.GetStoreRange(scope_, range);
    WriteItems(range);
    return true;
}

// ---- blocks ----

void TRPFWriter::WriteBackground(gui::TColor color, const TRPBackground& background) {
    const gui::TGraphic* picture = background.GetImage();
    if (!picture || picture->Empty() || background.Style == bsNoBitmap) {
        RPFWriteLine(stream_, Fields({rpsBack, 0, -1, 0, 0, 0, background.Style, color}));
        return;
    }
    const int32_t bodyMode = binary_ ? kBodyBinary : kBodyLines;
    RPFWriteLine(stream_, Fields({rpsBack, 2, 0, 0, bodyMode, 0, background.Style, color}));
    RPFWriteLine(stream_, picture->ClassName());
    if (binary_)
        RPFWriteGraphicBytes(stream_, *picture);
    else
        RPFWriteLine(stream_, RPFGraphicToHex(*picture));
}

void TRPFWriter::WriteBlockHeader(int32_t lineCount, int32_t bodyMode, int32_t subtype) {
    RPFWriteLine(stream_, Fields({rpsDocProperty, lineCount, 0, 0, bodyMode, 0, subtype}));
}

void TRPFWriter::WriteBlockData(std::string_view bytes) {
    if (binary_) {
        RPFWriteInt32(stream_, static_cast<int32_t>(bytes.size()));
        RPFWrite(stream_, bytes);
    } else {
        RPFWriteLine(stream_, RPFStringToHex(bytes));
    }
}

void TRPFWriter::WriteStyleBlock(int32_t subtype, const rtl::TCollection& styles) {
    TRPMemoryStream bytes;
    RPWriteStyleCollection(bytes, styles);
    WriteBlockHeader(2, binary_ ? kBodyBinary : kBodyLines, subtype);
    RPFWriteLine(stream_, RPFEncodeLineBreaks(style_->Name));
    WriteBlockData(bytes.DataString());
}

void TRPFWriter::WriteDocumentBlocks() {
    if (style_ && options_.Contains(rpfoSaveTextStyles))
        WriteStyleBlock(kBlockTextStyles, style_->GetTextStyles());
    if (style_ && options_.Contains(rpfoSaveParaStyles) && ownRoot_) {
        WriteStyleBlock(kBlockParaStyles, style_->GetParaStyles());
        // The list levels name their image lists through the document.
        TRPListInfos& lists = style_->GetListStyles();
        TRPFinally restore(
            [&lists, previous = lists.DocumentData] { lists.DocumentData = previous; });
        lists.DocumentData = &data_;
        WriteStyleBlock(kBlockListStyles, lists);
    }
    if (!options_.Contains(rpfoSaveDocProperties) || scope_ == kScopePage) return;
    if (rtl::TStringList* properties = data_.GetRealRootData()->GetDocProperties();
        properties && properties->Count() > 0) {
        WriteBlockHeader(properties->Count(), kBodyLines, kBlockDocProperties);
        for (int32_t i = 0; i < properties->Count(); ++i)
            RPFWriteLine(stream_, RPFEncodeLineBreaks(properties->Get(i)));
    }
    const TRPDocParameters* parameters = data_.GetDocParameters(false);
    WriteBlockHeader(parameters ? parameters->GetLineCount() : 0, kBodyLines, kBlockDocParameters);
    if (parameters) parameters->SaveToDocStream(stream_);
}

void TRPFWriter::FillPageLayout(const TRPStoreRange& range, TRPLayoutInfo& layout) {
    layout.FirstParaAborted = layout.LastParaAborted = false;
    layout.FirstMarkerListNo = -1;
    layout.FirstMarkerLevel = 0;
    const int32_t count = data_.GetItemCount();
    if (range.StartItemNo < 0 || range.StartItemNo >= count) return;
    const int32_t first = range.StartItemNo;
    const int32_t last = std::clamp(range.EndItemNo, first, count - 1);
    layout.FirstParaAborted =
        range.StartOffs > data_.GetItemStartOffset(first) || !data_.IsParaStart(first);
    if (layout.FirstParaAborted)
        if (auto* marker =
                dynamic_cast<TRPMarkerItemInfo*>(data_.GetItem(data_.GetFirstParaItem(first)))) {
            layout.FirstMarkerListNo = marker->ListNo;
            layout.FirstMarkerLevel = marker->Level;
        }
    layout.LastParaAborted = range.EndOffs < data_.GetItemEndOffset(last) ||
                             (last + 1 < count && !data_.IsParaStart(last + 1));
    if (!ownRoot_) return;
    // The numbering of the page continues that of the markers before it.
    TRPMarkerItemInfo* before = data_.FindPrevMarker(first);
    const TRPMarkerList* markers = data_.GetMarkerList(false);
    const int32_t index = before ? before->GetIndexInList(markers) : -1;
    if (index < 0) return;
    TRPMemoryStream bytes;
    RPSaveMarkerList(bytes, *markers, index + 1, false);
    WriteBlockHeader(2, binary_ ? kBodyBinary : kBodyLines, kBlockMarkers);
    RPFWriteLine(stream_, "");
    WriteBlockData(bytes.DataString());
}

// ---- text records ----

std::string TRPFWriter::StyleRef(int32_t styleNo) const {
    return style_ ? RPFTextStyleToText(*style_, useNames_, styleNo) : rtl::IntToStr(styleNo);
}

std::string TRPFWriter::ParaRef(int32_t paraNo) const {
    return style_ ? RPFParaStyleToText(*style_, useNames_, paraNo) : rtl::IntToStr(paraNo);
}

void TRPFWriter::WriteTextRecord(const TextRecord& record) {
    const bool unicode = RPIsUnicodeText(record.Options);
    const bool hex =
        std::any_of(record.Texts.begin(), record.Texts.end(),
                    [&](const std::string& t) { return NeedsHex(t, unicode, binary_); });
    std::string header =
        StyleRef(record.StyleNo) + " " + rtl::IntToStr(static_cast<int64_t>(record.Texts.size())) +
        " " + ParaRef(record.ParaNo) + " " + rtl::IntToStr(record.Options) + " " +
        rtl::IntToStr(hex ? kBodyHex : kBodyLines) + " " + RPFTagToText(tagsAreTexts_, record.Tag);
    if (!record.Hint.empty()) header += " " + RPFQuote(record.Hint);
    RPFWriteLine(stream_, header);
    for (const std::string& text : record.Texts)
        if (hex)
            RPFWriteLine(stream_, RPFStringToHex(text));
        else
            RPFWriteText(stream_, text, unicode, false);
}

void TRPFWriter::FlushGroup() {
    if (!groupOpen_) return;
    WriteTextRecord(group_);
    groupOpen_ = false;
}

bool TRPFWriter::JoinsGroup(int32_t itemNo) const {
    const TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    return groupOpen_ && !item.GetContinuesPrevItem() && item.StyleNo == group_.StyleNo &&
           item.ParaNo == group_.ParaNo && (item.ItemOptions & rpioStored) == group_.Options &&
           item.Tag == group_.Tag && item.Hint == group_.Hint && !item.Checkpoint;
}

void TRPFWriter::StartGroup(int32_t itemNo, int32_t paraNo) {
    const TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    TCustomRPData::WriteCheckpointRecord(stream_, tagsAreTexts_, item.Checkpoint);
    group_ =
        TextRecord{item.StyleNo, paraNo,    static_cast<uint8_t>(item.ItemOptions & rpioStored),
                   item.Tag,     item.Hint, {data_.GetRawItemText(itemNo)}};
    groupOpen_ = true;
}

void TRPFWriter::WriteCutText(int32_t itemNo, int32_t from, int32_t to, bool first,
                              bool forceContinuation) {
    const TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    if (from <= data_.GetItemStartOffset(itemNo))
        TCustomRPData::WriteCheckpointRecord(stream_, tagsAreTexts_, item.Checkpoint);
    TextRecord record{
        item.StyleNo, item.ParaNo, static_cast<uint8_t>(item.ItemOptions & rpioStored),
        item.Tag,     item.Hint,   {}};
    // -1 continues what is written before it. A page's first item keeps its
    // paragraph, as nothing of its paragraph comes before it; a later one
    // cut at the page's end is written as it is when written whole, so a
    // page loaded and saved again gives the same bytes.
    const bool startsInside = from > data_.GetItemStartOffset(itemNo);
    const bool keepsParagraph = scope_ == kScopePage && first;
    if (!keepsParagraph && (startsInside || item.GetContinuesPrevItem())) record.ParaNo = -1;
    if (forceContinuation) {
        record.ParaNo = -1;
        record.Options = (record.Options & ~(rpioPageBreakBefore | rpioBR)) | rpioSameAsPrev;
    }
    record.Texts.push_back(
        RPCopyChars(data_.GetRawItemText(itemNo), from, to - from, item.ItemOptions));
    WriteTextRecord(record);
}

// An empty text record in the text style of a non-text item at an edge of
// the selection, so that the style survives a paste there.
void TRPFWriter::WriteStandIn(const TCustomRPItemInfo& item, int32_t paraNo, bool continuation) {
    TextRecord record{item.GetAssociatedTextStyleNo(),
                      paraNo,
                      static_cast<uint8_t>(continuation ? rpioSameAsPrev : 0),
                      item.Tag,
                      item.Hint,
                      {std::string()}};
    if (style_ && record.StyleNo < style_->GetTextStyles().Count() &&
        style_->GetTextStyles().GetItem(record.StyleNo)->Unicode)
        record.Options |= rpioUnicode;
    WriteTextRecord(record);
}

// -1 for an item that continues the item before it. A page's first item
// keeps its paragraph, and so does a document's first item, which can
// continue nothing of its own document.
int32_t TRPFWriter::WrittenParaNo(int32_t itemNo, bool first) const {
    const TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    if ((first && scope_ == kScopePage) || itemNo == 0) return item.ParaNo;
    return item.GetContinuesPrevItem() ? -1 : item.ParaNo;
}

bool TRPFWriter::EndsLine(int32_t itemNo) const {
    return itemNo + 1 >= data_.GetItemCount() || data_.StartsNewLine(itemNo + 1);
}

bool TRPFWriter::FollowsTextStyle(const TCustomRPItemInfo& item) const {
    return !IsTextItem(item) && item.GetAssociatedTextStyleNo() >= 0 &&
           item.GetBoolProperty(iqFollowsTextStyle);
}

void TRPFWriter::WriteNonText(int32_t itemNo, bool first, bool forceContinuation,
                              const TRPMultiDrawItemPart* part) {
    TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    TCustomRPData::WriteCheckpointRecord(stream_, tagsAreTexts_, item.Checkpoint);
    // A page's marker starts its own numbering where the page begins.
    auto* marker = scope_ == kScopePage ? dynamic_cast<TRPMarkerItemInfo*>(&item) : nullptr;
    TRPFinally restore(
        [marker, startFrom = marker ? marker->StartFrom : 0, reset = marker && marker->Reset] {
            if (!marker) return;
            marker->StartFrom = startFrom;
            marker->Reset = reset;
        });
    if (marker) {
        marker->StartFrom = marker->Counter;
        marker->Reset = true;
    }
    const int32_t paraNo = WrittenParaNo(itemNo, first);
    if (part)
        item.SaveRPFPart(stream_, data_, itemNo, paraNo, data_.GetRawItemText(itemNo),
                         forceContinuation, *part);
    else
        item.SaveRPF(stream_, data_, itemNo, paraNo, data_.GetRawItemText(itemNo),
                     forceContinuation);
}

void TRPFWriter::WriteItems(const TRPStoreRange& range) {
    const int32_t count = data_.GetItemCount();
    const int32_t first = range.StartItemNo;
    if (first < 0 || first >= count) return;
    const int32_t last = std::min(range.EndItemNo, count - 1);
    if (last < first) return;
    TCustomRPItemInfo& firstItem = *data_.GetItem(first);
    // A selection inside one item with sub-documents: the item writes it.
    if (first == last && range.SelectedPartOf) {
        firstItem.SaveRPFSelection(stream_, data_, first, firstItem.ParaNo);
        return;
    }
    // One text item cut at either end.
    if (first == last && IsTextItem(firstItem) &&
        (range.StartOffs > data_.GetItemStartOffset(first) ||
         range.EndOffs < data_.GetItemEndOffset(first))) {
        WriteCutText(first, range.StartOffs, range.EndOffs, true, false);
        return;
    }

    const bool selection = scope_ == kScopeSelection;
    // A selection that starts inside a list paragraph takes the marker with
    // it, and its first item continues the marker's paragraph.
    bool forceFirst = false;
    if (selection) {
        const int32_t paraStart = data_.GetFirstParaItem(first);
        if (paraStart < first && data_.GetItem(paraStart)->StyleNo == rpsListMarker) {
            WriteNonText(paraStart, false, false);
            forceFirst = true;
        }
    }
    if (selection && !IsTextItem(firstItem) && range.StartOffs >= 1 &&
        FollowsTextStyle(firstItem) && EndsLine(first))
        WriteStandIn(firstItem, -1, true);

    for (int32_t i = first; i <= last; ++i) {
        const TCustomRPItemInfo& item = *data_.GetItem(i);
        const bool isFirst = i == first, isLast = i == last;
        if (IsTextItem(item)) {
            const int32_t from = isFirst ? range.StartOffs : data_.GetItemStartOffset(i);
            const int32_t to = isLast ? range.EndOffs : data_.GetItemEndOffset(i);
            const bool cut = (isFirst && (from > data_.GetItemStartOffset(i) ||
                                          scope_ == kScopePage || forceFirst)) ||
                             (isLast && to < data_.GetItemEndOffset(i));
            if (cut) {
                FlushGroup();
                WriteCutText(i, from, to, isFirst, isFirst && forceFirst);
            } else if (!isFirst && JoinsGroup(i)) {
                group_.Texts.push_back(data_.GetRawItemText(i));
            } else {
                FlushGroup();
                StartGroup(i, WrittenParaNo(i, isFirst));
            }
            continue;
        }
        if (isFirst && range.StartOffs >= 1) continue; // the range starts after it
        if (isLast && range.EndOffs < 1) break;        // the range ends before it
        FlushGroup();
        // A page that starts or ends inside an item split over pages holds
        // that item's part on the page.
        WriteNonText(i, isFirst, isFirst && forceFirst,
                     isFirst && range.StartPart ? range.StartPart
                     : isLast                   ? range.EndPart
                                                : nullptr);
    }
    FlushGroup();

    const TCustomRPItemInfo& lastItem = *data_.GetItem(last);
    if (selection && !IsTextItem(lastItem) && range.EndOffs < 1 && FollowsTextStyle(lastItem) &&
        data_.StartsNewLine(last))
        WriteStandIn(lastItem, lastItem.ParaNo, false);
    if (last == count - 1 && range.EndOffs >= data_.GetItemEndOffset(last))
        TCustomRPData::WriteCheckpointRecord(stream_, tagsAreTexts_, data_.NotAddedCP);
}

} // namespace

// ---- the document's operations ----

void TCustomRPData::WriteCheckpointRecord(rtl::TStream& Stream, bool TagsAreTexts,
                                          const TRPCPInfo* CP) {
    if (!CP) return;
    RPFWriteLine(Stream, Fields({rpsCheckpoint, 1, 0, 0, 0}) + " " +
                             RPFTagToText(TagsAreTexts, CP->Tag) + " " +
                             (CP->RaiseEvent ? "1" : "0") + " " + (CP->Persistent ? "1" : "0"));
    RPFWriteLine(Stream, RPFEncodeLineBreaks(CP->Name));
}

bool TCustomRPData::WriteRPFRange(rtl::TStream& Stream, int32_t Scope, gui::TColor Color,
                                  TRPBackground* Background, TRPLayoutInfo* Layout) {
    try {
        return TRPFWriter(*this, Stream, Scope).Write(Color, Background, Layout);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRPData::SaveRPFToStream(rtl::TStream& Stream, bool SelectionOnly, gui::TColor Color,
                                    TRPBackground* Background, TRPLayoutInfo* Layout) {
    return WriteRPFRange(Stream, GetStoreScope(SelectionOnly), Color, Background, Layout);
}

bool TCustomRPData::SaveRPF(const std::string& FileName, bool SelectionOnly, gui::TColor Color,
                            TRPBackground* Background, TRPLayoutInfo* Layout) {
    try {
        rtl::TFileStream file(FileName, rtl::fmCreate);
        return SaveRPFToStream(file, SelectionOnly, Color, Background, Layout);
    } catch (const std::exception&) {
        return false;
    }
}

void TCustomRPData::SaveRPFWithSize(rtl::TStream& Stream) {
    // A sub-document has no background of its own. It is written in binary
    // form: it lies inside its item's binary data, which a text document
    // turns into hexadecimal once, and hexadecimal within hexadecimal would
    // double the bytes at every level of tables nested in cells.
    const TRPFOptions options = GetRPFOptions();
    TRPFinally restore([this, options] { SetRPFOptions(options); });
    TRPFOptions nested = options;
    nested.Exclude(rpfoSaveBack);
    nested.Include(rpfoSaveBinary);
    SetRPFOptions(nested);
    RPFWriteWithLength(Stream, [&] {
        // A sub-document that cannot be written fails the document around it.
        if (!GetRPData()->SaveRPFToStream(Stream, false, gui::clNone, nullptr, nullptr))
            throw rtl::EWriteError("Stream write error");
    });
}

} // namespace richtext
