// The text-style actions that show whether the selection already has
// their formatting (bold, all capitals, a text direction ...): Checked
// when the caret's style qualifies, or, over a block of selected table
// cells, when every text item in those cells does. Any failure while
// deciding disables the action.
#pragma once

#include "richtext/actions/framework/RPATextStyles.h"

namespace richtext {

class TrvActionCheckedTextStyles : public TrvActionTextStyles {
public:
    RTL_DECLARE_CLASS;

    void UpdateTarget(gui::TWinControl* Target) override;
    void VisitItem(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit& View,
                   TRPAWalkData& UserData) override;
    bool ContinueWalk(TRPAWalkData& UserData) override;

protected:
    virtual bool StyleQualifies(const TFontInfo& Info) const = 0;
};

} // namespace richtext
