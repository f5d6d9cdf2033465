// The document builder's part for tables: the reader's table events open
// and close tables (nested ones on the stack of sub-documents), move the
// current document from cell to cell of the row being read, and insert the
// finished table.
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPRTFBuilderTable.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

static_assert(kMaxRTFTableDepth == kMaxTableNesting,
              "the reader nests tables as deep as a document holds them");

namespace {
double ScreenPixelsPerTwip() {
    return RPGetScreenPixelsPerInch() / 1440.0;
}
} // namespace

TRPRTFTableBuild* TRPRTFDocumentBuilder::CurrentTable() const {
    return stack_.empty() ? nullptr : stack_.back().Table.get();
}

void TRPRTFDocumentBuilder::Table(TRPRTFTableEventKind WhatHappens, bool& Processed) {
    switch (WhatHappens) {
    case rpf_tbl_TableStart:
        StartTable();
        break;
    case rpf_tbl_CellEnd:
        EndCell();
        break;
    case rpf_tbl_RowEnd:
        EndRow();
        break;
    case rpf_tbl_TableEnd:
    case rpf_tbl_TableForcedEnd:
        Processed = EndTable(WhatHappens == rpf_tbl_TableForcedEnd);
        break;
    }
}

void TRPRTFDocumentBuilder::StartTable() {
    TSubDocument entry;
    entry.Saved = current_;
    entry.Table = std::make_unique<TRPRTFTableBuild>(*current_, ScreenPixelsPerTwip());
    current_ = &entry.Table->CurrentCell();
    stack_.push_back(std::move(entry));
}

void TRPRTFDocumentBuilder::EndCell() {
    TRPRTFTableBuild* table = CurrentTable();
    if (!table) return;
    if (table->LastRow) {
        // The row before was the table's last: this cell begins another
        // table, and takes what was read into it there.
        table->LastRow = false;
        TRPRTFTableBuild carried(table->Outer, ScreenPixelsPerTwip());
        table->SwapRowBeingRead(carried);
        if (EndTable(false)) StartTable();
        table = CurrentTable();
        if (!table) return;
        table->SwapRowBeingRead(carried);
        current_ = &table->CurrentCell();
    }
    if (table->CurrentCell().GetItemCount() == 0) {
        AddTextItem({}, false, rtf_ts_NewPara);
        UpdateMarker();
    }
    current_ = &table->NextCell();
}

void TRPRTFDocumentBuilder::EndRow() {
    TRPRTFTableBuild* table = CurrentTable();
    const TRPRTFRowProperties* row = reader_->GetState().GetRowProperties();
    if (!table) return;
    if (row)
        table->EndRow(*row);
    else
        table->EndRow(TRPRTFRowProperties());
    current_ = &table->CurrentCell();
}

bool TRPRTFDocumentBuilder::EndTable(bool Forced) {
    TRPRTFTableBuild* build = CurrentTable();
    if (!build) return true;
    if (!Forced && build->GetRowCount() == 0) return false;
    // A page break asked for inside the table goes to the item after it.
    const bool pageBreak = pendingBreak_ && pendingBreak_ != &build->Outer;
    TSubDocument entry = std::move(stack_.back());
    stack_.pop_back();
    current_ = entry.Saved;
    if (pageBreak) pendingBreak_ = nullptr;
    // The cells read so far go with the entry.
    ForgetPendingIn(current_);

    TRPRTFTableOptions options;
    options.UseSingleCellPadding = options_.UseSingleCellPadding;
    options.AutoHideGridLines = options_.AutoHideTableGridLines;
    options.EmptyCellTextStyle =
        options_.TextStyleMode == rprsUseSpecified ? options_.GetTextStyleNo() : 0;
    options.DefaultParaStyle = matcher_->DefaultParaStyle(rpaLeft);
    if (std::unique_ptr<TRPTableItemInfo> table = entry.Table->Finish(options)) {
        const std::optional<int32_t> align = reader_->GetRowAlignment();
        table->ParaNo = matcher_->DefaultParaStyle(
            !align ? rpaLeft : (*align == 1 ? rpaRight : (*align == 2 ? rpaCenter : rpaLeft)));
        table->Rows->MainRPData = current_;
        InsertItem({}, std::move(table), rtf_ts_NewPara, false);
    }
    // Text the table could not take (a row that never ended, cells beyond
    // a row's boundaries) stays, as paragraphs after it.
    for (const TCustomRPData* cell : entry.Table->UnplacedCells()) {
        const int32_t count = cell->GetItemCount();
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<TCustomRPItemInfo> item =
                RPCreateItemCopy(*cell->GetItem(i), current_, false);
            const TRPRTFPosition position =
                i == 0 || cell->GetItem(i)->IsParaStart()
                    ? rtf_ts_NewPara
                    : (cell->GetItem(i)->GetBR() ? rtf_ts_NewLine : rtf_ts_ContinuePara);
            InsertItem(cell->GetRawItemText(i), std::move(item), position, false);
        }
    }
    if (pageBreak) pendingBreak_ = current_;
    return true;
}

} // namespace richtext
