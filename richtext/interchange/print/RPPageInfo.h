// The pages of a printable document: where each page begins (a document y,
// a draw item and, inside a split item, a part of it), the y that maps to
// the page top after a continued part, the height of the page's content,
// and the footnote documents printed at its bottom (not owned).
#pragma once

#include <cstdint>
#include <vector>

namespace richtext {

class TRPPrintedFootnote;

using TRPFootnoteRefList = std::vector<TRPPrintedFootnote*>;

struct TRPPageInfo {
    int32_t StartY = 0;
    int32_t StartDrawItemNo = 0;
    // 0: the page begins at the start of a draw item; k: with part k
    // (from 1) of a split draw item.
    int32_t StartPart = 0;
    int32_t StartY2 = 0;
    int32_t DocumentHeight = 0;
    TRPFootnoteRefList FootnoteList;
};

using TRPPageCollection = std::vector<TRPPageInfo>;

} // namespace richtext
