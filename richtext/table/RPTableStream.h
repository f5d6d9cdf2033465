// A table as a component stream, the form in which an RPF document stores
// it: the helper component TRPTableSW carries the table's published
// properties ("T.<name>"), its background picture ("T.BackgroundImg"), the
// rows and cells ("C", each cell a component of its own with its
// properties, its document and its picture) and the rows' alignment and
// page breaks ("RowVAlign", "RowPageBreakBefore"). What is written (the
// whole table, a rectangle, heading rows, only the selected cells' content)
// is the save info's; reading bounds every count and span by the grid's
// limits and by the cell entries actually present.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/PropStreams.h"

#include <cstdint>

namespace richtext {

class TRPTableItemInfo;
class TRPTablePrintedPart;

struct TRPTableStreamSaveInfo {
    int32_t StartRow = 0;
    int32_t StartCol = 0;
    int32_t RowCount = 0;
    int32_t ColCount = 0;
    // The heading rows are written first, before the saved rows.
    bool SaveHeadingRows = false;
    // Cells outside the selection are written without their content.
    bool SelectedCellsOnly = false;
    // What a printed page shows (the page saved alone); none otherwise.
    const TRPTablePrintedPart* PrintPart = nullptr;
};

class TRPTableSW : public rtl::TComponent {
public:
    // Saves (or reads into) the whole table.
    explicit TRPTableSW(TRPTableItemInfo& Table);
    TRPTableSW(TRPTableItemInfo& Table, const TRPTableStreamSaveInfo& Info);
    RTL_DECLARE_CLASS;

    void WriteState(rtl::TStream& Stream) const override;
    // Raises EReadError ("Wrong end of cells list" for a cell list that does
    // not fill the grid) or ERichPaneError for data it cannot use.
    void ReadState(rtl::TStream& Stream) override;

    TRPTableItemInfo& T;
    TRPTableStreamSaveInfo SaveInfo;

private:
    void WriteCells(rtl::TWriter& Writer) const;
    void ReadCells(rtl::TReader& Reader);
    bool RowVAlignStored() const;
    bool RowPageBreakStored() const;
    void WriteRowVAlign(rtl::TWriter& Writer) const;
    void ReadRowVAlign(rtl::TReader& Reader);
    void WriteRowPageBreak(rtl::TWriter& Writer) const;
    void ReadRowPageBreak(rtl::TReader& Reader);
    int32_t HeadingRowsToWrite() const;
    // The saved rows in writing order, the heading rows, then the range:
    // f(row, end of its block).
    template <class F> void ForEachSavedRow(F f) const;
};

} // namespace richtext
