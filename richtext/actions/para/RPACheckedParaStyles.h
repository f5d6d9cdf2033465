// The paragraph actions that show whether the selection already has their
// formatting (an alignment, a direction, word wrap, a line spacing): the
// caret's paragraph decides, or, over a block of selected table cells,
// every paragraph in those cells. Any failure while deciding disables the
// action.
#pragma once

#include "richtext/actions/framework/RPAParaStyles.h"

namespace richtext {

class TrvActionCheckedParaStyles : public TrvActionParaStyles {
public:
    RTL_DECLARE_CLASS;

    void UpdateTarget(gui::TWinControl* Target) override;
    void VisitItem(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit& View,
                   TRPAWalkData& UserData) override;
    bool ContinueWalk(TRPAWalkData& UserData) override;

protected:
    // The test of one paragraph style.
    virtual bool ParaQualifies(const TParaInfo& Info) const = 0;
    // Checked when every tested paragraph passes; or, when False, when
    // some paragraph fails (word wrap tests for no-wrap).
    virtual bool CheckedWhenAllPass() const { return true; }
};

} // namespace richtext
