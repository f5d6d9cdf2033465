// The base of items that fill a line of their own.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPNonTextItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>

namespace richtext {

// An item that fills a line of its own.
class TRPFullLineItemInfo : public TRPNonTextItemInfo {
public:
    RTL_DECLARE_CLASS;
    bool GetBoolProperty(TRPItemQuery Query) const override;
};

} // namespace richtext
