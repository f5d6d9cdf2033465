// The fill-colour command: one dialog colours the selected text's
// background, the selected paragraphs' background (with padding), the
// selected table cells or the whole table at the caret. The dialog opens
// on the colour the chosen target already has when it is one colour.
#pragma once

#include "richtext/actions/framework/RPAAction.h"
#include "richtext/model/RPStyleRects.h"

namespace gui {
class TColorDialog;
}

namespace richtext {

enum TRPAFillColorApplyTo { rpafcaText, rpafcaParagraph, rpafcaCell, rpafcaTable };
using TRPAFillColorApplyToSet = rtl::TSet<TRPAFillColorApplyTo, 4>;

class TrvActionFillColor : public TrvAction {
public:
    TrvActionFillColor();
    RTL_DECLARE_CLASS;

    TRPAFillColorApplyToSet AllowApplyingTo{rpafcaText, rpafcaParagraph, rpafcaCell, rpafcaTable};
    // The colour dialog the fill-colour dialog uses (none: the control
    // panel's, else its own).
    gui::TColorDialog* ColorDialog = nullptr;

    void ExecuteTarget(gui::TWinControl* Target) override;
    void VisitItem(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit& View,
                   TRPAWalkData& UserData) override;
};

} // namespace richtext
