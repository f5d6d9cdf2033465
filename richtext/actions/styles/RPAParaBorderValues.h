// What the paragraph border command applies to the selected paragraph
// styles: the border's colour, style, widths, offsets and visible sides
// and the background's colour and padding, each only when its member is
// in ValidProperties. Gathering keeps the members all styles share.
#pragma once

#include "richtext/model/RPStylePara.h"

namespace richtext {

enum TRPAParaBorderProperty {
    rpabBackgroundColor,
    rpabPaddingLeft,
    rpabPaddingTop,
    rpabPaddingRight,
    rpabPaddingBottom,
    rpabBorderColor,
    rpabBorderStyle,
    rpabBorderWidth,
    rpabInternalWidth,
    rpabOffsetLeft,
    rpabOffsetTop,
    rpabOffsetRight,
    rpabOffsetBottom,
    rpabVisibleLeft,
    rpabVisibleTop,
    rpabVisibleRight,
    rpabVisibleBottom
};
using TRPAParaBorderProperties = rtl::TSet<TRPAParaBorderProperty, 17>;
inline const TRPAParaBorderProperties RPAllParaBorderProperties =
    TRPAParaBorderProperties::FromMask(0x1FFFF);

struct TRPAParaBorderValues {
    TRPAParaBorderProperties ValidProperties;
    TRPBorder Border;
    TRPBackgroundRect Background;

    void TakeFirst(const TCustomRPParaInfo& Para);
    void Intersect(const TCustomRPParaInfo& Para);
    // The valid members into Para's border and background, then its
    // indents and spaces kept clear of the border and of the padding.
    void ApplyTo(TCustomRPParaInfo& Para) const;
};

} // namespace richtext
