/*
 * Fills a view with a single-cell table that serves as a sample. The constructor replaces the
 * view's document, callers then fill Cell, and Update has to follow for the changes to be laid out
 * and painted.
 */
#include "richtext/actions/dialogs/RPSampleTable.h"

#include "richtext/table/RPTableItem.h"
#include "richtext/view/RichPane.h"

namespace richtext {

TRPSampleTable::TRPSampleTable(TRichPane& View, int32_t CellHeight, int32_t ParaNo,
                               TRPCellVAlign VAlign)
    : view_(View) {
    view_.ClearDocument();
    auto table = TRPTableItemInfo::CreateWith(1, 1, &view_.RPData());
    // Kept as a plain pointer because ownership moves to the view below; it is valid only while
    // the view's document holds the table.
    table_ = table.get();
    table_->ParaNo = ParaNo;
    Cell().SetBestHeight(CellHeight);
    Cell().VAlign = VAlign;
    table_->SetCellPadding(0);
    table_->BorderHSpacing = table_->BorderVSpacing = 0;
    table_->CellHSpacing = table_->CellVSpacing = 0;
    view_.AddItem({}, std::move(table));
}

TRPTableCellData& TRPSampleTable::Cell() const {
    return *table_->GetCell(0, 0);
}

void TRPSampleTable::Clear() const {
    Cell().Clear();
}

void TRPSampleTable::Update() const {
    table_->Changed();
    view_.FormatDocument();
    view_.Invalidate();
}

} // namespace richtext
