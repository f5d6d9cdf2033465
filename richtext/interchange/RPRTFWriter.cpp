/*
 * Writes a document, or its selected part, to a stream as RTF. WriteRTF picks the item range,
 * makes or borrows the color, font and list tables, writes the header for an outer call and hands
 * the range to TRPRTFBodyWriter. That class goes item by item: line or paragraph start,
 * checkpoint, hyperlink field, then content. The format writer holds the current paragraph style,
 * list level and text style, so properties go out again when they change; a text style of -1
 * forces that. A flag in the document's State tells that a table row has already ended its
 * paragraph.
 */
#include "richtext/interchange/RPRTFWriter.h"

#include "richtext/interchange/RPLinkTargets.h"
#include "richtext/interchange/RPRTFFormat.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPUni.h"

#include <memory>
#include <optional>

namespace richtext {

namespace {

// The tables the items of one call write with (the export's).
struct TRPRTFTableRefs {
    // These are references and own nothing, so the tables must outlive the format and body writers
    // that use them.
    const TRPColorList& ColorList;
    TRPRTFFontTable& FontTable;
    TRPIntegerList& ListOverrideOffsets1;
    TRPIntegerList& ListOverrideOffsets2;
};

// The item range written by one call.
struct ItemRange {
    // Both item numbers are inclusive. In a text, offsets count from 1 and LastOffs is the first
    // one left out.
    int32_t First = -1;
    int32_t FirstOffs = 0;
    int32_t Last = -1;
    int32_t LastOffs = 0;
    // The range's only item when only a selected part of it is written
    // (cells selected in a table).
    TCustomRPItemInfo* SelectedPartOf = nullptr;
    bool Valid() const { return First >= 0 && Last >= First; }
};

// The body of one call: the items of the range with paragraph breaks,
// properties, bookmarks and hyperlink fields.
class TRPRTFBodyWriter {
public:
    // The arguments and the table references are kept by reference and must live as long as the
    // writer.
    TRPRTFBodyWriter(TCustomRPData& data, rtl::TStream& stream, const TRPRTFSaveArgs& args,
                     TRPRTFFormatWriter& format, const TRPRTFTableRefs& tables)
        : data_(data), stream_(stream), args_(args), format_(format), tables_(tables),
          style_(format.GetStyle()), options_(format.GetOptions()) {}

    void WriteSelectionMarker(const ItemRange& range);
    void WriteItems(const ItemRange& range);
    void WriteCheckpoint(const TRPCPInfo* checkpoint);

private:
    bool SkippedAtEdge(int32_t itemNo, const ItemRange& range) const;
    void StartLine(int32_t itemNo);
    void OpenParagraph(int32_t itemNo);
    bool OpenHyperlink(int32_t itemNo);
    // The style an item is written in as text; none for other items.
    std::optional<int32_t> TextStyleOf(int32_t itemNo) const;
    void WriteText(int32_t itemNo, int32_t styleNo, const ItemRange& range);
    void WriteOther(int32_t itemNo, const ItemRange& range);
    void WriteItemRTF(int32_t itemNo, bool selectedPart = false);
    void Write(std::string_view s) { RPStreamWrite(stream_, s); }

    TCustomRPData& data_;
    rtl::TStream& stream_;
    const TRPRTFSaveArgs& args_;
    TRPRTFFormatWriter& format_;
    const TRPRTFTableRefs& tables_;
    const TRPStyle& style_;
    const TRPRTFOptions options_;
    // No paragraph end comes before the first paragraph of the call.
    bool firstParagraph_ = true;
    // Counts named checkpoints too, so a number used in a made-up name does not come twice in one
    // call.
    int32_t checkpointCount_ = 0;
};

// A style marked as HTML code alone is kept out of RTF; one marked as both kinds of code, or as
// neither, is written.
bool AllowedInRTF(const TCustomRPFontInfo& style) {
    return style.Options.Contains(rpteoRTFCode) || !style.Options.Contains(rpteoHTMLCode);
}

ItemRange StoreRange(TCustomRPData& data, bool selectionOnly) {
    TRPStoreRange store;
    data.GetStoreRange(data.GetStoreScope(selectionOnly), store);
    ItemRange range{store.StartItemNo, store.StartOffs, store.EndItemNo, store.EndOffs};
    // An end beyond the last item becomes -1, which makes Valid false, so no loop asks for an item
    // that does not exist.
    if (range.Last >= data.GetItemCount()) range.Last = -1;
    if (range.First == range.Last) range.SelectedPartOf = store.SelectedPartOf;
    return range;
}

// ---- the body ----

void TRPRTFBodyWriter::WriteSelectionMarker(const ItemRange& range) {
    // A selection that begins inside a list paragraph keeps its numbering.
    const int32_t paraStart = data_.GetFirstParaItem(range.First);
    // Nothing is added when the range starts at the paragraph's first item, which WriteItems
    // handles itself, or when the paragraph has no marker.
    if (paraStart == range.First || data_.GetItemStyle(paraStart) != rpsListMarker) return;
    WriteItemRTF(paraStart);
    // The marker has begun a paragraph in the output, so the next paragraph must first end it with
    // \par.
    firstParagraph_ = false;
}

// Tells whether an item at an edge of the range has nothing inside it. A first item with end
// offset 4 is skipped when the range starts at offset 4, and a last item when the range stops at
// its start offset.
bool TRPRTFBodyWriter::SkippedAtEdge(int32_t itemNo, const ItemRange& range) const {
    // A single text item is never skipped; WriteText cuts it by the offsets, even down to nothing.
    if (range.First == range.Last && data_.GetItemStyle(itemNo) >= 0) return false;
    // An empty paragraph has nothing outside the range; keep it.
    const bool emptyText = data_.GetItemStyle(itemNo) >= 0 && data_.GetRawItemText(itemNo).empty();
    if (emptyText) return false;
    if (itemNo == range.First && data_.GetItemEndOffset(itemNo) <= range.FirstOffs) return true;
    return itemNo == range.Last && data_.GetItemStartOffset(itemNo) >= range.LastOffs;
}

// Begins the line of an item that does not continue the one before: either a line break within the
// paragraph, or a new paragraph, whose properties are written if they differ from the last ones.
void TRPRTFBodyWriter::StartLine(int32_t itemNo) {
    const TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    Write("\r\n");
    const bool occupiesLine = item.GetBoolProperty(iqOccupiesLine);
    // For an item that fills its line the page break comes before the \par of the previous
    // paragraph; for others it comes after, inside the new paragraph.
    if (occupiesLine && data_.GetPageBreakBefore(itemNo)) Write("\\page ");
    if (item.GetBR()) {
        Write("\\line ");
        return;
    }
    OpenParagraph(itemNo);
    if (!occupiesLine && data_.GetPageBreakBefore(itemNo)) Write("\\page ");
    const auto* marker = dynamic_cast<const TRPMarkerItemInfo*>(&item);
    const TRPListLevel* level = marker ? marker->GetLevelInfo(style_) : nullptr;
    // Levels are compared by address, and a paragraph without a marker counts as null, so leaving
    // a list is a change even if the paragraph style stays the same.
    const bool levelChanges =
        marker ? level != format_.CurrentListLevel : format_.CurrentListLevel != nullptr;
    // RTF carries paragraph properties across \par, so an unchanged style and level need no
    // output.
    if (item.ParaNo == format_.CurrentParaNo && !levelChanges) return;
    // \pard resets the paragraph properties to their defaults, so nothing of the previous
    // paragraph stays on under the new ones.
    Write("\\pard");
    if (options_.Contains(rprtfSaveStyleSheet) &&
        style_.GetParaStyles().GetItem(item.ParaNo)->Standard)
        Write("\\s" + rtl::IntToStr(item.ParaNo));
    format_.WriteParaProperties(item.ParaNo, false, marker);
}

void TRPRTFBodyWriter::OpenParagraph(int32_t itemNo) {
    if (!firstParagraph_) {
        // A table's last row ended its paragraph already.
        if (data_.State & rpstRTFTableRowEnded)
            data_.State &= ~rpstRTFTableRowEnded;
        else
            Write("\\par ");
    }
    // After a list paragraph the character properties are reset, and as -1 matches no style, the
    // next text writes its style in full.
    if (itemNo > 0 && data_.GetItemStyle(data_.GetFirstParaItem(itemNo - 1)) == rpsListMarker) {
        Write("\\plain");
        format_.CurrentTextNo = -1;
    }
}

// The bookmark's start and end stand side by side because a checkpoint marks a point, not a
// stretch of text. With two checkpoints written before it, one without a usable name becomes
// RichPaneCheckpoint2.
void TRPRTFBodyWriter::WriteCheckpoint(const TRPCPInfo* checkpoint) {
    if (!checkpoint) return;
    std::string name = RPMakeRTFBookmarkName(checkpoint->Name);
    if (name.empty()) name = "RichPaneCheckpoint" + rtl::IntToStr(checkpointCount_);
    Write("{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}");
    ++checkpointCount_;
}

// On true the field's result group is left open, and the caller must close it with two braces
// after the item. On false nothing has been written.
bool TRPRTFBodyWriter::OpenHyperlink(int32_t itemNo) {
    TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    if (!item.GetStyleBoolProperty(isqJump, const_cast<TRPStyle&>(style_))) return false;
    std::string target, extras;
    data_.DoWriteHyperlink(item.JumpIndex + data_.FirstJumpNo, data_, itemNo, rpsfRTF, target,
                           extras);
    // A rejected target is emptied, but extras alone are still enough to make a field.
    if (!RPIsSafeLinkTarget(target)) target.clear();
    if (target.empty() && extras.empty()) return false;
    const size_t nul = extras.find('\0');
    if (!target.empty() && target[0] == '#') {
        target = RPMakeRTFBookmarkName(target.substr(1));
        // The \l switch makes the target a bookmark of the document, and the null character marks
        // the target's place among the extras. For #top without extras, the part before is \l and
        // the part after is empty, which reads as HYPERLINK \l "top".
        extras = nul != std::string::npos ? "\\l " + extras : std::string("\\l") + '\0' + extras;
    } else {
        // A quote would end the quoted argument early and make the rest of
        // the target field switches; %22 is the same address.
        target = RPEscapeRTFFieldArg(RPReplaceOccurrences(target, "\"", "%22"));
    }
    // The extra text may hold switches for before the target and after it.
    std::string before, after = extras;
    if (const size_t split = extras.find('\0'); split != std::string::npos) {
        before = extras.substr(0, split);
        after = extras.substr(split + 1);
    }
    if (!before.empty() && before.back() != ' ') before += ' ';
    if (!after.empty() && after.front() != ' ') after.insert(after.begin(), ' ');
    Write("{\\field{\\*\\fldinst HYPERLINK " + RPEscapeRTF(before, false, false) + "\"" + target +
          "\"" + RPEscapeRTF(after, false, false) + "}{\\fldrslt ");
    // Properties set inside the result group end with it, so the item must write its style again
    // here, and the text after the field once more.
    format_.CurrentTextNo = -1;
    return true;
}

std::optional<int32_t> TRPRTFBodyWriter::TextStyleOf(int32_t itemNo) const {
    const TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    // An item that is not text can still have a text style; it then goes through WriteText, which
    // puts the style in front of it.
    const int32_t styleNo =
        item.StyleNo >= 0 ? data_.GetEffectiveStyle(item) : item.GetAssociatedTextStyleNo();
    if (styleNo < 0 || !AllowedInRTF(*style_.GetTextStyles().GetItem(styleNo))) return std::nullopt;
    return styleNo;
}

void TRPRTFBodyWriter::WriteItemRTF(int32_t itemNo, bool selectedPart) {
    TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    std::string output;
    // When this returns true, its output replaces the item's own RTF, even if that output is
    // empty.
    if (data_.DoSaveItemToFile(args_.Path, data_, itemNo, rpsfRTF, false, output)) {
        Write(output);
        return;
    }
    if (selectedPart)
        item.SaveRTFSelection(stream_, data_, itemNo, args_.Level, tables_.ColorList,
                              tables_.FontTable, tables_.ListOverrideOffsets1,
                              tables_.ListOverrideOffsets2, format_.GetTwipsPerPixel());
    else
        item.SaveRTF(stream_, data_, itemNo, args_.Level, tables_.ColorList, tables_.FontTable,
                     tables_.ListOverrideOffsets1, tables_.ListOverrideOffsets2,
                     format_.GetTwipsPerPixel());
}

void TRPRTFBodyWriter::WriteText(int32_t itemNo, int32_t styleNo, const ItemRange& range) {
    // \plain comes first because properties the new style does not mention would otherwise stay on
    // from the old one.
    if (styleNo != format_.CurrentTextNo) {
        Write("\\plain ");
        // Character styles are numbered after the paragraph styles: with 5 paragraph styles, text
        // style 2 is \cs7.
        if (options_.Contains(rprtfSaveStyleSheet) &&
            style_.GetTextStyles().GetItem(styleNo)->Standard)
            Write("\\cs" + rtl::IntToStr(styleNo + style_.GetParaStyles().Count()));
        format_.WriteTextStyleProperties(styleNo, false);
    }
    TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    if (item.StyleNo < 0) {
        WriteItemRTF(itemNo);
        return;
    }
    std::string output;
    if (data_.DoSaveItemToFile(args_.Path, data_, itemNo, rpsfRTF, false, output)) {
        Write(output);
        return;
    }
    // The part of the item inside the range.
    const std::string& raw = data_.GetRawItemText(itemNo);
    // With offsets 3 and 6 in one item, the three characters from the third on are written. An
    // item wholly inside the range is used without a copy.
    const int32_t start = itemNo == range.First ? range.FirstOffs : 1;
    const int32_t end = itemNo == range.Last ? range.LastOffs : data_.GetItemEndOffset(itemNo);
    const bool whole = start <= 1 && end >= data_.GetItemEndOffset(itemNo);
    const std::string part =
        whole ? std::string() : RPCopyChars(raw, start, end - start, item.ItemOptions);
    const std::string& text = whole ? raw : part;
    const bool rtfCode = style_.GetTextStyles().GetItem(styleNo)->Options.Contains(rpteoRTFCode);
    if (RPIsUnicodeText(item.ItemOptions))
        RPWriteRTFUnicodeText(stream_, text, data_.GetStyleCodePage(styleNo), rtfCode,
                              options_.Contains(rprtfDuplicateUnicode));
    else
        Write(RPEscapeRTF(text, rtfCode, true));
}

void TRPRTFBodyWriter::WriteOther(int32_t itemNo, const ItemRange& range) {
    // The item itself runs left to right inside a right-to-left paragraph:
    // a character direction, as a paragraph direction here would turn the
    // whole paragraph for a reader that takes it from its start.
    const bool rightToLeft =
        style_.GetParaStyles().GetItem(format_.CurrentParaNo)->BiDiMode == rpbdRightToLeft;
    if (rightToLeft) Write("\\ltrch");
    // SelectedPartOf is null unless part of a single item is selected, and null matches no item,
    // so other items are written whole.
    WriteItemRTF(itemNo, range.SelectedPartOf == data_.GetItem(itemNo));
    if (rightToLeft) Write("\\rtlch");
    // The item's RTF may have changed the character properties, so the next text cannot rely on
    // the style before it.
    format_.CurrentTextNo = -1;
}

void TRPRTFBodyWriter::WriteItems(const ItemRange& range) {
    for (int32_t i = range.First; i <= range.Last; ++i) {
        // A skipped item leaves firstParagraph_ as it is, so a selection starting at the very end
        // of a paragraph does not open with a paragraph end.
        if (SkippedAtEdge(i, range)) continue;
        TCustomRPItemInfo& item = *data_.GetItem(i);
        if (!item.GetContinuesPrevItem()) StartLine(i);
        firstParagraph_ = false;
        WriteCheckpoint(item.Checkpoint);
        const bool hyperlink = OpenHyperlink(i);
        // Text whose style is kept out of RTF takes neither branch: its paragraph start,
        // checkpoint and link are written, its characters are not.
        if (const std::optional<int32_t> styleNo = TextStyleOf(i))
            WriteText(i, *styleNo, range);
        else if (item.StyleNo < 0)
            WriteOther(i, range);
        if (hyperlink) {
            Write("}}");
            format_.CurrentTextNo = -1;
        }
    }
}

// ---- one call ----

bool ReachesEnd(TCustomRPData& data, const ItemRange& range) {
    // Needs a valid range, which guarantees that there is a last item.
    const int32_t last = data.GetItemCount() - 1;
    return range.Last == last && range.LastOffs >= data.GetItemEndOffset(last);
}

bool WriteRTF(TCustomRPData& data, rtl::TStream& stream, const TRPRTFSaveArgs& args) {
    const bool outer = args.Level == 0 && args.CompleteDocument;
    const ItemRange range = StoreRange(data, args.SelectionOnly);
    if (!outer && !range.Valid()) return true;
    if (!data.GetRPStyle()) return false;
    // The outer call makes the export's tables; so does a nested one that
    // was given none.
    std::unique_ptr<TRPRTFExportTables> own;
    // If one table is missing, all four are replaced together; an outer call ignores any it was
    // given.
    if (outer || !args.ColorList || !args.FontTable || !args.ListOverrideOffsets1 ||
        !args.ListOverrideOffsets2) {
        own = std::make_unique<TRPRTFExportTables>();
        own->Fill(data, outer ? args.Color : gui::clWindow);
    }
    // These refer into own, which therefore has to stay alive until the writing is done.
    const TRPRTFTableRefs tables =
        own ? TRPRTFTableRefs{own->ColorList, own->FontTable, own->ListOverrideOffsets1,
                              own->ListOverrideOffsets2}
            : TRPRTFTableRefs{*args.ColorList, *args.FontTable, *args.ListOverrideOffsets1,
                              *args.ListOverrideOffsets2};
    const double twips = outer || args.TwipsPerPixel <= 0
                             ? TRPRTFFormatWriter::ScreenTwipsPerPixel()
                             : args.TwipsPerPixel;
    TRPRTFFormatWriter format(data, stream, tables.ColorList, tables.FontTable, twips, args.Level);
    if (outer) {
        format.WriteHeader(*own);
        RPStreamWrite(stream,
                      format.GetOptions().Contains(rprtfDuplicateUnicode) ? "\\uc1" : "\\uc0");
    }
    // Only when the end of the document is included do the checkpoint behind the last item and the
    // final paragraph end belong to the output.
    const bool reachesEnd = range.Valid() && (!args.SelectionOnly || ReachesEnd(data, range));
    if (range.Valid()) {
        TRPRTFBodyWriter body(data, stream, args, format, tables);
        if (args.SelectionOnly) body.WriteSelectionMarker(range);
        body.WriteItems(range);
        if (reachesEnd) body.WriteCheckpoint(data.NotAddedCP);
    }
    // Read before it is cleared: a closing table row has ended its paragraph, so no \par follows.
    // Left set, the flag would swallow a paragraph end in the next export.
    const bool rowEnded = (data.State & rpstRTFTableRowEnded) != 0;
    data.State &= ~rpstRTFTableRowEnded;
    if (outer) RPStreamWrite(stream, reachesEnd && !rowEnded ? "\\par}" : "}");
    return true;
}

} // namespace

bool RPWriteRTF(TCustomRPData& RPData, rtl::TStream& Stream, const TRPRTFSaveArgs& Args) {
    if (Args.SelectionOnly) {
        // While a nested part is being edited, the selection to save is the one inside it, so the
        // call passes to that part and asks for a complete document.
        if (TCustomRPData* edited = RPData.GetEditedSubData()) {
            TRPRTFSaveArgs args = Args;
            args.CompleteDocument = true;
            return edited->SaveRTFToStream(Stream, args);
        }
    }
    try {
        return WriteRTF(RPData, Stream, Args);
    } catch (...) {
        return false;
    }
}

} // namespace richtext
