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

// Set by the printing library; without it a table prints as a plain draw
// item (nothing).
extern std::function<std::unique_ptr<TRPTablePrintDrawItem>(TRPTableItemInfo& Table,
                                                            TCustomRPData& RPData)>
    RPTableCreatePrintingDrawItem;

} // namespace richtext
