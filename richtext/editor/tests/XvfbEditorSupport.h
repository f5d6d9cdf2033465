// For editor tests on a private X server: an editor's window shown with
// the keyboard in it, a document's text as a reader sees it, and a small
// table whose cells tell where they stand.
#pragma once

#include "platform/gui/tests/XvfbServer.h"
#include "platform/rtl/CodePage.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPUni.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

namespace richtext::testing {

// Shows the editor's window and gives the editor the focus, so that keys
// typed on the display reach it; false when the focus did not come.
inline bool ShowFocused(TRichPaneEdit& Editor) {
    QWidget* window = Editor.Widget();
    window->show();
    window->activateWindow();
    Editor.SetFocus();
    return QTest::qWaitFor([&] { return Editor.Focused(); }, 5000);
}

// The text items in UTF-8, paragraphs on lines of their own, any other
// item as "[picture]".
inline std::string DocumentText(TRPEditRPData& d) {
    std::string out;
    for (int32_t i = 0; i < d.GetItemCount(); ++i) {
        if (i > 0 && d.GetItem(i)->IsParaStart()) out += "\n";
        if (d.GetItemStyle(i) < 0) {
            out += "[picture]";
            continue;
        }
        const std::string& raw = d.GetRawItemText(i);
        out += RPIsUnicodeText(d.GetItemOptions(i)) ? rtl::Utf16ToUtf8(RPRawToWideString(raw))
                                                    : rtl::AnsiToUtf8(raw);
    }
    return out;
}

// A 3 x 3 table for data whose cells hold "a" to "i", row by row.
inline std::unique_ptr<TRPTableItemInfo> LetteredTable(TCustomRPData& data) {
    auto table = TRPTableItemInfo::CreateWith(3, 3, &data);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) {
            TRPTableCellData& cell = *table->GetCell(r, c);
            cell.Clear();
            cell.AddText(std::string(1, static_cast<char>('a' + 3 * r + c)), 0, 0);
        }
    return table;
}

} // namespace richtext::testing
