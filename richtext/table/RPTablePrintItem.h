// The printing draw item of a table: it lays the table out for the
// printer with printable copies of the cells, cuts it into parts over pages
// and draws them. The printing library makes it (the cells' printable
// documents are its own); the table only hands its draw item to it.
#pragma once

#include "richtext/model/RPPrintServices.h"

#include <functional>
#include <memory>

namespace gui {
class TCanvas;
}

namespace richtext {

class TRPTableItemInfo;

class TRPTablePrintDrawItem : public TRPMultiDrawItemInfo {
public:
    // Lays the table out at Width device pixels; the draw item takes the
    // table's printed size.
    virtual void LayOut(int32_t Width, const TRPScreenDeviceInfo& Sad, gui::TCanvas* Canvas) = 0;
    // The formatting's size in screen pixels does not apply.
    void SetSize(int32_t, int32_t) override {}
};

// What one printed page shows of a table, as the table writes it when the
// page is saved alone: the heading rows and rows FirstRow..LastRow, each
// cell with the content the page shows of it.
class TRPTablePrintedPart : public TRPMultiDrawItemPart {
public:
    virtual int32_t FirstRow() const = 0;
    virtual int32_t LastRow() const = 0;
    // Writes the content the page shows of the cell (Row, Col), as its
    // document with its length (nothing for a cell printed on other pages);
    // False when the page shows all of it, which the cell then writes.
    virtual bool WriteCellContent(int32_t Row, int32_t Col, rtl::TStream& Stream) const = 0;
};

// Set by the printing library; without it a table prints as a plain draw
// item (nothing).
extern std::function<std::unique_ptr<TRPTablePrintDrawItem>(TRPTableItemInfo& Table,
                                                            TCustomRPData& RPData)>
    RPTableCreatePrintingDrawItem;

} // namespace richtext
