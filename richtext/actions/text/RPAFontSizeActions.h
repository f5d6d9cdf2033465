// The font size steps: shrink and grow by Percent (at least one point,
// within MinSize and MaxSize) and by exactly one point.
#pragma once

#include "richtext/actions/framework/RPATextStyles.h"

namespace richtext {

// Holds just the step shared by the two percentage actions; the direction and the limit come from
// the derived classes, which supply ApplyConversion.
class TrvActionFontShrinkGrow : public TrvActionTextStyles {
public:
    RTL_DECLARE_CLASS;
    // Relative to the size of the style being converted, so larger text moves by more points than
    // smaller text.
    int32_t Percent = 10;
};

class TrvActionFontShrink : public TrvActionFontShrinkGrow {
public:
    TrvActionFontShrink();
    RTL_DECLARE_CLASS;
    // Belongs to this action object alone: changing it does not move the limit of the one-point
    // action, which has its own MinSize.
    int32_t MinSize = 1;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;
};

class TrvActionFontGrow : public TrvActionFontShrinkGrow {
public:
    TrvActionFontGrow();
    RTL_DECLARE_CLASS;
    int32_t MaxSize = 100;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;
};

class TrvActionFontShrinkOnePoint : public TrvActionTextStyles {
public:
    TrvActionFontShrinkOnePoint();
    RTL_DECLARE_CLASS;
    int32_t MinSize = 1;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;
};

class TrvActionFontGrowOnePoint : public TrvActionTextStyles {
public:
    TrvActionFontGrowOnePoint();
    RTL_DECLARE_CLASS;
    // Separate from the MaxSize of the percentage action, so both must be set for a common upper
    // limit.
    int32_t MaxSize = 100;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;
};

} // namespace richtext
