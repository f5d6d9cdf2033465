// The text item.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPItemBase.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <string_view>

namespace richtext {

// Overrides only the hooks where a text item departs from TCustomRPItemInfo; everything else keeps
// the base behaviour.
class TRPTextItemInfo : public TCustomRPItemInfo {
public:
    RTL_DECLARE_CLASS;

    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    // A quoted hint after the common fields.
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    void ActivateJump(TCustomRPData& RPData) override;
    // Takes Data writable while UpdateStyles gets it const, so marking has to finish first: the
    // update can only read what was recorded.
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;
};

} // namespace richtext
