// For editor tests on a private X server: a document's text as a reader
// sees it.
#pragma once

#include "platform/gui/tests/XvfbServer.h"
#include "platform/rtl/CodePage.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/model/RPUni.h"

#include <string>

namespace richtext::testing {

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

} // namespace richtext::testing
