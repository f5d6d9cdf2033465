// Plain-text export: the whole document or the selection as one-byte text
// or UTF-16 (with a byte-order mark when asked), lines ended by CR LF,
// non-text items as their text form or what the view's handler gives.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPUni.h"

#include <filesystem>

namespace richtext {

namespace {
constexpr std::string_view kUnicodeBOM = "\xFF\xFE";
constexpr std::string_view kUnicodeLineEnd = std::string_view("\r\0\n\0", 4);
} // namespace

bool TCustomRPData::SaveTextToStream(const std::string& Path, rtl::TStream& Stream,
                                     int32_t LineWidth, bool SelectionOnly, bool TextOnly,
                                     bool Unicode, bool WriteBOM) {
    try {
        TRPStoreRange range;
        GetStoreRange(GetStoreScope(SelectionOnly), range);
        const int32_t first = range.StartItemNo;
        const int32_t last = std::min(range.EndItemNo, GetItemCount() - 1);
        if (first < 0 || first > last) return true;
        const int32_t defaultCodePage = GetDefaultCodePage();

        // The text of a non-text item, from the view's handler or its own.
        auto itemText = [&](int32_t itemNo) -> std::string {
            TCustomRPItemInfo& item = *GetItem(itemNo);
            std::string text;
            if (DoSaveItemToFile(Path, *this, itemNo, rpsfText, Unicode, text)) return text;
            text = item.AsText(LineWidth, this, Unicode);
            // Items that can give UTF-16 give it only when asked; their
            // one-byte text is already in the form a one-byte export needs.
            if (Unicode && !item.GetBoolProperty(iqUnicodeText))
                return RPAnsiToUnicode(defaultCodePage, text);
            return text;
        };
        auto write = [&](std::string_view bytes) { RPStreamWrite(Stream, bytes); };

        if (Unicode && WriteBOM) write(kUnicodeBOM);
        if (range.SelectedPartOf) {
            write(range.SelectedPartOf->SelectedPartAsText(LineWidth, this, Unicode));
            return true;
        }
        if (SelectionOnly) {
            const int32_t lineStart = GetFirstLineItem(first);
            if (lineStart < first && GetItem(lineStart)->StyleNo == rpsListMarker)
                write(itemText(lineStart));
        }
        for (int32_t i = first; i <= last; ++i) {
            const TCustomRPItemInfo& item = *GetItem(i);
            if (i > first && StartsNewLine(i)) write(Unicode ? kUnicodeLineEnd : "\r\n");
            const int32_t from = i == first ? range.StartOffs : GetItemStartOffset(i);
            const int32_t to = i == last ? range.EndOffs : GetItemEndOffset(i);
            if (item.StyleNo >= 0) {
                std::string text =
                    RPCopyChars(GetRawItemText(i), from, std::max(to - from, 0), item.ItemOptions);
                const bool itemUnicode = RPIsUnicodeText(item.ItemOptions);
                if (itemUnicode && !Unicode)
                    text = RPUnicodeToAnsi(defaultCodePage, text);
                else if (!itemUnicode && Unicode)
                    text = RPAnsiToUnicode(GetStyleCodePage(GetItemStyle(i)), text);
                write(text);
            } else if (from < to && (!TextOnly || item.GetBoolProperty(iqTextExport))) {
                write(itemText(i));
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRPData::SaveText(const std::string& FileName, int32_t LineWidth, bool Unicode) {
    try {
        rtl::TFileStream file(FileName, rtl::fmCreate);
        const std::string folder = std::filesystem::path(FileName).parent_path().string();
        return SaveTextToStream(folder, file, LineWidth, false, false, Unicode, Unicode);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace richtext
