// The small companions of a table item: the result of one layout (column
// widths and starts, row heights and starts, the table's size) and the
// position of one cell as a sub-document of the table.
#pragma once

#include "richtext/model/RPClasses.h"
#include "richtext/model/RPItem.h"

#include <cstdint>
#include <memory>

namespace richtext {

class TRPTableItemFormattingInfo {
public:
    // Content widths of the columns and heights of the rows (paddings
    // excluded), and where each column's and row's boxes start, from the
    // table's top-left corner.
    TRPIntegerList ColWidths;
    TRPIntegerList RowHeights;
    TRPIntegerList ColStarts;
    TRPIntegerList RowStarts;
    int32_t Width = 0;
    int32_t Height = 0;

    void Clear();
};

class TRPTableStoreSubRPData : public TRPStoreSubRPData {
public:
    TRPTableStoreSubRPData(int32_t ARow, int32_t ACol) : Row(ARow), Col(ACol) {}
    int32_t Row;
    int32_t Col;
    std::unique_ptr<TRPStoreSubRPData> Duplicate() const override {
        return std::make_unique<TRPTableStoreSubRPData>(Row, Col);
    }
    int32_t Compare(const TRPStoreSubRPData& Other) const override;
};

} // namespace richtext
