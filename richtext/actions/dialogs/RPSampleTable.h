// The sample of a formatting dialog as a table of one cell that fills its
// view: the cell keeps the sample's paragraphs, borders and backgrounds
// inside the view, its content at the top or in the middle.
#pragma once

#include "richtext/table/RPTableCell.h"

#include <cstdint>

namespace richtext {

class TRichPane;
class TRPTableItemInfo;

class TRPSampleTable {
public:
    // Replaces View's document by the table, in paragraph style ParaNo,
    // its cell CellHeight pixels high with its content placed by VAlign,
    // without padding or spacing.
    TRPSampleTable(TRichPane& View, int32_t CellHeight, int32_t ParaNo, TRPCellVAlign VAlign);

    // The sample's content; a new cell holds one empty line, which Clear
    // removes before the content is added.
    TRPTableCellData& Cell() const;
    void Clear() const;
    // Lays the table out again after its content or the styles changed.
    void Update() const;

private:
    TRichPane& view_;
    TRPTableItemInfo* table_;
};

} // namespace richtext
