// What the table tests share: the layout tests' offscreen document and
// style sheet (96 pixels per inch, fixed fonts) with helpers that add a
// table to it, fill cells with text and merge cells.
#pragma once

#include "richtext/table/RPTableItem.h"
#include "richtext/view/tests/LayoutTestSupport.h"

#include <initializer_list>
#include <string>

namespace richtext::testing {

class TableTest : public LayoutTest {
public:
    void SetUp() override {
        LayoutTest::SetUp();
        SetUpMargins();
    }
    void SetUpMargins() {
        doc->LeftMargin = doc->RightMargin = doc->TopMargin = doc->BottomMargin = 0;
    }

    // A table of the given size added to the document (in paragraph
    // ParaNo), with Setup run on it before it is inserted.
    template <class F = void (*)(TRPTableItemInfo&)>
    TRPTableItemInfo* AddTable(
        int32_t rows, int32_t cols, F setup = [](TRPTableItemInfo&) {}, int32_t paraNo = 0) {
        auto table = TRPTableItemInfo::CreateWith(rows, cols, doc.get());
        setup(*table);
        TRPTableItemInfo* result = table.get();
        Item(std::move(table), paraNo);
        return result;
    }
    // A table whose cells hold Texts, row by row.
    TRPTableItemInfo* AddTableOfTexts(int32_t rows, int32_t cols,
                                      std::initializer_list<const char*> texts) {
        return AddTable(rows, cols, [&](TRPTableItemInfo& t) {
            int32_t at = 0;
            for (const char* text : texts) {
                SetCellText(t, at / cols, at % cols, text);
                ++at;
            }
        });
    }
    // The cell's document holds Text only (style 0, paragraph 0).
    static void SetCellText(TRPTableItemInfo& table, int32_t row, int32_t col,
                            const std::string& text, int32_t styleNo = 0) {
        TRPTableCellData& cell = *table.GetCell(row, col);
        cell.Clear();
        cell.AddText(text, styleNo, 0);
    }
    // Merges the rectangle into its top-left cell (the grid operation the
    // editing operations build on).
    static void Merge(TRPTableItemInfo& table, int32_t row, int32_t col, int32_t rowSpan,
                      int32_t colSpan) {
        for (int32_t r = row; r < row + rowSpan; ++r)
            for (int32_t c = col; c < col + colSpan; ++c)
                if (r != row || c != col) (void)table.Rows->GetRow(r)->SetItem(c, nullptr);
        table.GetCell(row, col)->RowSpan = rowSpan;
        table.GetCell(row, col)->ColSpan = colSpan;
    }
    std::vector<int32_t> Values(const TRPIntegerList& list) const { return list.Items(); }
};

} // namespace richtext::testing
