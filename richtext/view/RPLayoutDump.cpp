/*
 * Turns a finished layout into plain text that can be compared character by character.
 * RPDumpLayout walks the draw items in order, numbering lines as it meets line starts, and relies
 * on KindName for items that are not text and on ShownText for the characters of those that are.
 * It only reads the document, which must already be formatted; RPDumpLayoutAtWidths does that
 * formatting itself before each dump.
 */
#include "richtext/view/RPLayoutDump.h"

#include "platform/rtl/CodePage.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/CRPFData.h"
#include "richtext/view/RPLayoutRPData.h"

#include <cstdio>

namespace richtext {

namespace {

// Takes the negative style numbers of non-text items; one not listed here still gets a distinct
// name, such as "item-50" for -50.
std::string KindName(int32_t StyleNo) {
    switch (StyleNo) {
    case rpsBreak:
        return "break";
    case rpsPicture:
        return "picture";
    case rpsHotspot:
        return "hotspot";
    case rpsComponent:
        return "control";
    case rpsBullet:
        return "bullet";
    case rpsHotPicture:
        return "hotpicture";
    case rpsListMarker:
        return "marker";
    case rpsTab:
        return "tab";
    case rpsTable:
        return "table";
    case rpsLabel:
        return "label";
    case rpsSequence:
        return "sequence";
    case rpsFootnote:
        return "footnote";
    case rpsEndnote:
        return "endnote";
    case rpsNoteReference:
        return "noteref";
    default:
        return "item" + std::to_string(StyleNo);
    }
}

// The draw item's characters as UTF-8, control characters as "\xNN".
std::string ShownText(const TCustomRPFormattedData& Data, int32_t DrawItemNo) {
    const TRPDrawLineInfo& d = *Data.DrawLines.GetItem(DrawItemNo);
    const std::string raw = Data.DrawLines.GetDrawItemText(DrawItemNo, Data);
    // One-byte text is decoded with the code page of its own style, so the dump is UTF-8 whichever
    // way the item is stored.
    const std::u16string wide =
        RPIsUnicodeText(Data.GetItemOptions(d.ItemNo))
            ? RPRawToWideString(raw)
            : rtl::AnsiToUnicode(
                  raw, RPResolveCodePage(Data.GetStyleCodePage(Data.GetItemStyle(d.ItemNo))));
    std::u16string shown;
    for (char16_t c : wide) {
        // Besides control characters, the quote and the backslash, this escapes the soft hyphen
        // and the range from the zero-width space to U+2060, which would be hard to see in a dump.
        // The longest escape, such as \x200B, takes 6 characters and a terminator, within the 8 of
        // the buffer.
        if (c < 0x20 || c == '"' || c == '\\' || c == 0xAD || (c >= 0x200B && c <= 0x2060)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c) & 0xFFFFu);
            for (const char* p = escape; *p; ++p)
                shown.push_back(static_cast<char16_t>(*p));
        } else {
            shown.push_back(c);
        }
    }
    return rtl::Utf16ToUtf8(shown);
}

} // namespace

std::string RPDumpLayout(const TCustomRPFormattedData& Data) {
    std::string out = "width " + std::to_string(Data.LayoutWidth) + " wrap " +
                      std::to_string(Data.WrapWidth) + " height " +
                      std::to_string(Data.LayoutHeight) + "\n";
    int32_t line = 0;
    for (int32_t i = 0; i < Data.DrawLines.Count(); ++i) {
        const TRPDrawLineInfo& d = *Data.DrawLines.GetItem(i);
        if (d.LineStart || i == 0) out += "line " + std::to_string(++line) + "\n";
        const int32_t styleNo = Data.GetItemStyle(d.ItemNo);
        out += "  #" + std::to_string(i) + " item " + std::to_string(d.ItemNo) + " ";
        // Text shows its 1-based offset and length, so "text 4+2" is the item's characters 4 and
        // 5.
        out += styleNo >= 0
                   ? "text " + std::to_string(d.TextOffset) + "+" + std::to_string(d.CharCount)
                   : KindName(styleNo);
        out += " at " + std::to_string(d.Left) + "," + std::to_string(d.Top) + " size " +
               std::to_string(d.Width) + "x" + std::to_string(d.Height);
        // Zero extras are left out, which keeps ordinary lines short.
        if (d.JustifyExtra) out += " justify " + std::to_string(d.JustifyExtra);
        if (d.ExtraSpaceBelow) out += " below " + std::to_string(d.ExtraSpaceBelow);
        if (styleNo >= 0) out += " \"" + ShownText(Data, i) + "\"";
        out += "\n";
    }
    return out;
}

std::string RPDumpLayoutAtWidths(TRPLayoutRPData& Data, const std::vector<int32_t>& Widths) {
    std::string out;
    for (int32_t width : Widths) {
        // Data stays formatted at the last width of the list.
        Data.FormatAt(width);
        out += "== width " + std::to_string(width) + "\n" + RPDumpLayout(Data);
    }
    return out;
}

} // namespace richtext
