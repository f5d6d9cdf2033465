/*
 * Gathers border and background settings from a run of paragraph styles and writes the shared ones
 * back to a style. TakeFirst copies the first style as the reference, Intersect strikes out
 * members that differ from it, and ApplyTo copies what is left. ValidProperties carries the result
 * between these steps; it is only ever narrowed here, so the caller has to fill it before
 * gathering starts.
 */
#include "richtext/actions/styles/RPAParaBorderValues.h"

#include "richtext/actions/styles/RPAIndentSteps.h"

namespace richtext {

namespace {

// The four sides of a rectangle of values, with their members.
template <class Rect, class Value> struct Side {
    TRPAParaBorderProperty Property;
    Value Rect::*Member;
};
// Padding and offsets have the same rectangle type but live in different places: these members are
// applied to Background.BorderOffsets, those of OffsetSides to Border.BorderOffsets. Each entry
// must pair a property with the matching side, since gathering and applying both run over these
// tables.
constexpr Side<TRPRect, int32_t> PaddingSides[] = {{rpabPaddingLeft, &TRPRect::Left},
                                                   {rpabPaddingTop, &TRPRect::Top},
                                                   {rpabPaddingRight, &TRPRect::Right},
                                                   {rpabPaddingBottom, &TRPRect::Bottom}};
constexpr Side<TRPRect, int32_t> OffsetSides[] = {{rpabOffsetLeft, &TRPRect::Left},
                                                  {rpabOffsetTop, &TRPRect::Top},
                                                  {rpabOffsetRight, &TRPRect::Right},
                                                  {rpabOffsetBottom, &TRPRect::Bottom}};
constexpr Side<TRPBooleanRect, bool> VisibleSides[] = {
    {rpabVisibleLeft, &TRPBooleanRect::Left},
    {rpabVisibleTop, &TRPBooleanRect::Top},
    {rpabVisibleRight, &TRPBooleanRect::Right},
    {rpabVisibleBottom, &TRPBooleanRect::Bottom}};

} // namespace

void TRPAParaBorderValues::TakeFirst(const TCustomRPParaInfo& Para) {
    Border.Assign(Para.Border);
    Background.Assign(Para.Background);
}

// The stored values stay those of the first style, so a member that survives every call is equal
// in all styles. A member once excluded does not come back, even if later styles agree again.
void TRPAParaBorderValues::Intersect(const TCustomRPParaInfo& Para) {
    auto keepIf = [&](TRPAParaBorderProperty p, bool same) {
        if (!same) ValidProperties.Exclude(p);
    };
    keepIf(rpabBorderWidth, Border.Width == Para.Border.Width);
    keepIf(rpabBorderColor, Border.Color == Para.Border.Color);
    keepIf(rpabBackgroundColor, Background.Color == Para.Background.Color);
    keepIf(rpabBorderStyle, Border.Style == Para.Border.Style);
    keepIf(rpabInternalWidth, Border.InternalWidth == Para.Border.InternalWidth);
    for (const auto& s : OffsetSides)
        keepIf(s.Property, Border.BorderOffsets.*s.Member == Para.Border.BorderOffsets.*s.Member);
    for (const auto& s : PaddingSides)
        keepIf(s.Property,
               Background.BorderOffsets.*s.Member == Para.Background.BorderOffsets.*s.Member);
    for (const auto& s : VisibleSides)
        keepIf(s.Property, Border.VisibleBorders.*s.Member == Para.Border.VisibleBorders.*s.Member);
}

void TRPAParaBorderValues::ApplyTo(TCustomRPParaInfo& Para) const {
    const TRPAParaBorderProperties& v = ValidProperties;
    if (v.Contains(rpabBackgroundColor)) Para.Background.Color = Background.Color;
    if (v.Contains(rpabBorderColor)) Para.Border.Color = Border.Color;
    if (v.Contains(rpabBorderStyle)) Para.Border.Style = Border.Style;
    if (v.Contains(rpabBorderWidth)) Para.Border.Width = Border.Width;
    if (v.Contains(rpabInternalWidth)) Para.Border.InternalWidth = Border.InternalWidth;
    for (const auto& s : PaddingSides)
        if (v.Contains(s.Property))
            Para.Background.BorderOffsets.*s.Member = Background.BorderOffsets.*s.Member;
    for (const auto& s : OffsetSides)
        if (v.Contains(s.Property))
            Para.Border.BorderOffsets.*s.Member = Border.BorderOffsets.*s.Member;
    for (const auto& s : VisibleSides)
        if (v.Contains(s.Property))
            Para.Border.VisibleBorders.*s.Member = Border.VisibleBorders.*s.Member;
    // Has to follow the copying, because the clearances are computed from the paragraph's final
    // border and padding, including members that were not valid and kept their old values. Both
    // calls only raise: with an offset of 10, a total width of 2 and a padding of 15, a left
    // indent of 5 becomes 11 and then 15.
    RPAKeepClearOfBorder(Para);
    RPAKeepClearOfPadding(Para);
}

} // namespace richtext
