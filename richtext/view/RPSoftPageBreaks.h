// Where printed pages begin, taken over from a print layout so that a view
// can show its soft page breaks, and what the view asks of that layout.
#pragma once

#include "richtext/model/RPClasses.h"

#include <cstdint>

namespace richtext {

class TCustomRPFormattedData;

struct TRPSoftPageBreakInfo {
    // The item position where the page begins (offset 1 for text, 0 for
    // other items).
    int32_t ItemNo = -1;
    int32_t Offset = 0;
    // Where the page begins inside a split item (a table row); -1 when it
    // begins at the item.
    int32_t ExtraData = -1;
};

using TRPSoftPageBreakList = TRPList<TRPSoftPageBreakInfo>;

// The pages of a document laid out for printing, as printing provides
// them: pages are numbered from 1.
class IRPPrintedPages {
public:
    virtual int32_t GetPageCount() const = 0;
    // Whether the page begins inside table cells cut by a page break.
    virtual bool PageStartsInSplitCells(int32_t PageNo) = 0;
    // Lets the page's first part record its break inside the cut cells of
    // the document.
    virtual void AssignSplitCellsPageBreak(int32_t PageNo, TCustomRPFormattedData& RPData) = 0;
    // The item and offset where the page begins and the start inside a
    // split item (-1 none).
    virtual void GetSoftPageBreakInfo(int32_t PageNo, int32_t& ItemNo, int32_t& Offset,
                                      int32_t& ExtraData) = 0;

protected:
    ~IRPPrintedPages() = default;
};

} // namespace richtext
