// The hot picture item: a picture that is a hyperlink.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <memory>

namespace richtext {

// Adds a hyperlink to the picture item: size, image and storage are inherited from
// TRPGraphicItemInfo, and only the style query and the jump are overridden here.
class TRPHotGraphicItemInfo : public TRPGraphicItemInfo {
public:
    // Runs after the base constructor has stored rpsPicture, so the hot number is the one that
    // stays.
    TRPHotGraphicItemInfo() { StyleNo = rpsHotPicture; }
    RTL_DECLARE_CLASS;
    static std::unique_ptr<TRPHotGraphicItemInfo>
    CreateWith(TCustomRPData* RPData, std::unique_ptr<gui::TGraphic> Graphic, TRPVAlign VAlign);

    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void ActivateJump(TCustomRPData& RPData) override;
};

} // namespace richtext
