// The base of every item that is not text.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPItemBase.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>

namespace richtext {

class TRPNonTextItemInfo : public TCustomRPItemInfo {
public:
    RTL_DECLARE_CLASS;

    bool DeleteProtect = false;

    // Height and width in screen pixels including the gaps.
    virtual int32_t GetHeight() const { return 0; }
    virtual int32_t GetWidth() const { return 0; }
    virtual int32_t GetLeftOverhang() const { return 0; }
    // Moves item-owned windows after formatting.
    virtual void PlaceAt(int32_t /*X*/, int32_t /*Y*/, bool /*Show*/) {}

    void AssignProperties(const TCustomRPItemInfo& Source) override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
};

} // namespace richtext
