// A text form of a document for the RTF builder's tests: one line per
// item with its place in the paragraph structure ("P" a paragraph start,
// "L" a new line, "+" continuing), its kind, text, styles and marks;
// tables, cells and notes nested below their item, two blanks deeper.
#pragma once

#include "richtext/model/CRPData.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPNote.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPUni.h"
#include "richtext/table/RPTableItem.h"

#include <string>

namespace richtext::testing {

inline std::string ItemText(const TCustomRPData& Data, int32_t ItemNo) {
    const TCustomRPItemInfo& item = *Data.GetItem(ItemNo);
    if (item.ItemOptions & rpioUnicode) {
        std::u16string wide = RPRawToWideString(Data.GetRawItemText(ItemNo));
        std::string out;
        for (char16_t ch : wide)
            out += ch < 0x80 ? std::string(1, static_cast<char>(ch)) : "\\u" + std::to_string(ch);
        return out;
    }
    return Data.GetRawItemText(ItemNo);
}

// Declared ahead because DumpItem and DumpDocument call each other for cells and notes.
inline void DumpDocument(const TCustomRPData& Data, const std::string& Indent, std::string& Out);

// Appends the item's line to Out, followed by the lines of anything nested in it. The kinds are
// tried in turn, and the first that fits ends its line and returns, so the text at the bottom is
// reached only by items with a style number of 0 or more.
inline void DumpItem(const TCustomRPData& Data, int32_t i, const std::string& Indent,
                     std::string& Out) {
    const TCustomRPItemInfo& item = *Data.GetItem(i);
    // The paragraph start is tested first, so an item that also reports a line break still shows
    // as P.
    Out += Indent + (item.IsParaStart() ? "P" : (item.GetBR() ? "L" : "+"));
    if (item.GetPageBreakBefore()) Out += " pagebreak";
    if (item.Checkpoint) Out += " cp:" + item.Checkpoint->Name;
    if (auto* table = dynamic_cast<const TRPTableItemInfo*>(&item)) {
        Out += " table " + std::to_string(table->GetRowCount()) + "x" +
               std::to_string(table->GetColCount()) + "\n";
        table->Rows->ForEachCell([&](TRPTableCellData& Cell, int32_t r, int32_t c) {
            Out += Indent + "  cell " + std::to_string(r) + "," + std::to_string(c);
            // Only merged cells show a span, rows before columns: "span 2x1" is two rows high and
            // one column wide.
            if (Cell.RowSpan > 1 || Cell.ColSpan > 1)
                Out += " span " + std::to_string(Cell.RowSpan) + "x" + std::to_string(Cell.ColSpan);
            Out += "\n";
            // A cell is a document itself, so it is dumped by the same code, two blanks deeper
            // than its heading.
            DumpDocument(Cell, Indent + "    ", Out);
        });
        return;
    }
    if (auto* note = dynamic_cast<const TCustomRPNoteItemInfo*>(&item)) {
        // Any note that is not an endnote is shown as a footnote.
        Out += dynamic_cast<const TRPEndnoteItemInfo*>(note) ? " endnote\n" : " footnote\n";
        DumpDocument(*note->NoteData, Indent + "  ", Out);
        return;
    }
    if (dynamic_cast<const TRPNoteReferenceItemInfo*>(&item)) {
        Out += " noteref\n";
        return;
    }
    if (auto* seq = dynamic_cast<const TRPSeqItemInfo*>(&item)) {
        Out += " seq " + seq->SeqName + "\n";
        return;
    }
    if (auto* marker = dynamic_cast<const TRPMarkerItemInfo*>(&item)) {
        Out += " marker list" + std::to_string(marker->ListNo) + " level" +
               std::to_string(marker->Level) + "\n";
        return;
    }
    switch (item.StyleNo) {
    case rpsTab:
        Out += " tab\n";
        return;
    case rpsPicture:
        Out += " picture\n";
        return;
    case rpsHotPicture:
        Out += " hotpicture " + item.Tag.Text + "\n";
        return;
    default:
        break;
    }
    // The remaining negative style numbers have no text to show, so the number itself stands for
    // the kind.
    if (item.StyleNo < 0) {
        Out += " item" + std::to_string(item.StyleNo) + "\n";
        return;
    }
    Out += " '" + ItemText(Data, i) + "'";
    if (!item.Tag.Text.empty()) Out += " link:" + item.Tag.Text;
    if (!item.Hint.empty()) Out += " hint:" + item.Hint;
    Out += "\n";
}

inline void DumpDocument(const TCustomRPData& Data, const std::string& Indent, std::string& Out) {
    for (int32_t i = 0; i < Data.GetItemCount(); ++i)
        DumpItem(Data, i, Indent, Out);
}

// Starts without indent; an empty document gives an empty string.
inline std::string Dump(const TCustomRPData& Data) {
    std::string out;
    DumpDocument(Data, "", out);
    return out;
}

} // namespace richtext::testing
