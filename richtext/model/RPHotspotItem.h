// The hotspot item: an image-list image that is a hyperlink.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPBulletItem.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace richtext {

class TRPHotspotItemInfo : public TRPBulletItemInfo {
public:
    TRPHotspotItemInfo() { StyleNo = rpsHotspot; }
    RTL_DECLARE_CLASS;

    int32_t HotImageIndex = 0;

    int32_t GetImageIndex(bool Hot) const override { return Hot ? HotImageIndex : ImageIndex; }
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void ActivateJump(TCustomRPData& RPData) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    // The bullet's fields and the hot image index (the normal one when
    // missing).
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
};

} // namespace richtext
