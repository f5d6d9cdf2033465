// The base of rectangular inline items with a vertical alignment and spacing.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPNonTextItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace richtext {

// An inline rectangle with a vertical alignment, a vertical shift and a
// gap around it.
class TRPRectItemInfo : public TRPNonTextItemInfo {
public:
    RTL_DECLARE_CLASS;

    int32_t MinHeightOnPage = 0;
    TRPVAlign VAlign = rpvaBaseline;
    int32_t VShift = 0;
    bool VShiftAbs = false;
    int32_t Spacing = 1;

    int32_t GetBorderWidth() const override { return Spacing; }
    int32_t GetBorderHeight() const override { return Spacing; }
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
    // "vertical-align : Npx" for a shifted item on the baseline; empty
    // otherwise.
    std::string GetVShiftCSS(const TRPStyle& RPStyle) const;

protected:
    // The frames around an item's Box (its gap included): the selection's
    // colour on it when selected, the current item's a pixel outside it.
    static void PaintStateFrames(gui::TCanvas& Canvas, TRPItemDrawStates State,
                                 const TRPStyle& RPStyle, const gui::TRect& Box);
    // An item printed through a bitmap with a minimum height on a page is
    // split across pages, when Splittable; any other gets one draw item.
    std::unique_ptr<TRPDrawLineInfo> CreatePagedPrintingDrawItem(TCustomRPData* RPData,
                                                                 const TRPScreenDeviceInfo& Sad,
                                                                 bool Splittable);
};

} // namespace richtext
