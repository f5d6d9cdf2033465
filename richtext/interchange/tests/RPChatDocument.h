// A message as the chat's editor holds one, for the round trips of the
// editor's RTF through LibreOffice and back into our reader: Czech text in
// the sheet's first (8-bit) style, Greek, Cyrillic and CJK text and an
// emoji in a Unicode style, a list of Unicode bullets and a table as wide
// as the editor's window; and the lines LibreOffice's text of it shows.
#pragma once

#include "platform/rtl/CodePage.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"
#include "richtext/table/RPTableItem.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace richtext::testing {

// Builds the message into Into, adding a Unicode text style and a bullet
// list style to Sheet. The table's columns share Window pixels, as the
// insert-table command shares the editor's width.
inline void BuildChatMessage(TCustomRPData& Into, TRPStyle& Sheet, int32_t Window) {
    TFontInfo& unicode = *Sheet.GetTextStyles().Add();
    unicode.Assign(*Sheet.GetTextStyles().GetItem(0));
    unicode.Unicode = true;
    unicode.Standard = false;
    const int32_t wide = Sheet.GetTextStyles().Count() - 1;
    TRPListInfo& list = *Sheet.GetListStyles().Add();
    TRPListLevel& level = *list.Levels.Add();
    level.ListType = rplstUnicodeBullet;
    level.FormatStringW = u"\u2022";
    level.LeftIndent = 24;
    const int32_t bullets = Sheet.GetListStyles().Count() - 1;

    Into.AddText(rtl::Utf8ToAnsi("Příliš žluťoučký kůň úpěl ďábelské ódy", 1250), 0, 0);
    for (std::u16string_view text :
         {std::u16string_view(u"Ελληνικά: καλημέρα κόσμε"),
          std::u16string_view(u"Русский: добрый день"), std::u16string_view(u"中文：你好，世界"),
          std::u16string_view(u"Emoji \U0001F600 smile")})
        Into.AppendUnicodeTextWithTag(text, wide, 0, {});
    for (const char* text : {"first bullet", "second bullet"}) {
        Into.AddItem({}, TRPMarkerItemInfo::CreateWith(&Into, bullets, 0, 1, false));
        Into.AddMarkerToList(Into.GetItemCount() - 1);
        Into.AddText(text, 0, -1);
    }
    auto table = TRPTableItemInfo::CreateWith(2, 2, &Into);
    const char* cells[2][2] = {{"cell A1", "cell B1"}, {"cell A2", "cell B2"}};
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            TRPTableCellData& cell = *table->GetCell(r, c);
            cell.Clear();
            cell.AddText(cells[r][c], 0, 0);
            cell.BestWidth = Window / 2 - 8;
        }
    Into.AddItem({}, std::move(table));
    Into.AddText("after the table", 0, 0);
}

// The message's lines in LibreOffice's text form.
inline std::vector<std::string> ChatMessageLines() {
    return {"Příliš žluťoučký kůň úpěl ďábelské ódy",
            "Ελληνικά: καλημέρα κόσμε",
            "Русский: добрый день",
            "中文：你好，世界",
            "Emoji \U0001F600 smile",
            "    • first bullet",
            "    • second bullet",
            "cell A1",
            "cell B1",
            "cell A2",
            "cell B2",
            "after the table"};
}

// A message as a reader of its RTF must find it again: a line per
// paragraph with its place, its paragraph style, or for a list paragraph
// the kind and text of its list level, and its text in runs of one style,
// in UTF-8; tables cell by cell. A reader makes items of runs and chooses
// whether a run is Unicode, so styles that differ only in that count as
// the first of them.
inline void AddMessageLines(const TCustomRPData& Data, const std::string& Indent,
                            std::vector<std::string>& Out) {
    const TRPStyle& sheet = *Data.GetRPStyle();
    auto textStyle = [&](int32_t no) {
        const TFontInfos& texts = sheet.GetTextStyles();
        for (int32_t i = 0; i < no; ++i)
            if (texts.GetItem(i)->IsEqualExcept(*texts.GetItem(no), {rpfiUnicode})) return i;
        return no;
    };
    int32_t runStyle = -1;
    for (int32_t i = 0; i < Data.GetItemCount(); ++i) {
        const TCustomRPItemInfo& item = *Data.GetItem(i);
        if (!item.GetContinuesPrevItem()) {
            Out.push_back(Indent + (item.GetBR() ? "L" : "P") + " p" + std::to_string(item.ParaNo));
            runStyle = -1;
        }
        if (auto* table = dynamic_cast<const TRPTableItemInfo*>(&item)) {
            Out.back() += " table";
            table->Rows->ForEachCell([&](TRPTableCellData& Cell, int32_t r, int32_t c) {
                Out.push_back(Indent + "  cell " + std::to_string(r) + "," + std::to_string(c));
                AddMessageLines(Cell, Indent + "    ", Out);
            });
        } else if (auto* marker = dynamic_cast<const TRPMarkerItemInfo*>(&item)) {
            const TRPListLevel* level = marker->GetLevelInfo(sheet);
            Out.back() = Indent + "P list level" + std::to_string(marker->Level);
            if (level)
                Out.back() +=
                    " kind" + std::to_string(level->ListType) + " " +
                    (level->ListType == rplstUnicodeBullet ? rtl::Utf16ToUtf8(level->FormatStringW)
                                                           : level->FormatString);
        } else if (item.StyleNo >= 0) {
            const std::string& raw = Data.GetRawItemText(i);
            const int32_t style = textStyle(item.StyleNo);
            if (style != runStyle) Out.back() += " t" + std::to_string(style) + ":";
            runStyle = style;
            Out.back() += RPIsUnicodeText(item.ItemOptions)
                              ? rtl::Utf16ToUtf8(RPRawToWideString(raw))
                              : rtl::AnsiToUtf8(raw, Data.GetStyleCodePage(item.StyleNo));
        } else {
            Out.back() += " item" + std::to_string(item.StyleNo);
            runStyle = -1;
        }
    }
}

inline std::vector<std::string> MessageLines(const TCustomRPData& Data) {
    std::vector<std::string> lines;
    AddMessageLines(Data, "", lines);
    return lines;
}

// The lines of a text file LibreOffice wrote: without its byte-order mark,
// ends of lines of either kind, nothing after the last one.
inline std::vector<std::string> TextFileLines(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

} // namespace richtext::testing
