// The document background command: the background dialog on the editor's
// colour, background picture with its placement and margins, applied
// back after OK; then the command's own and the control panel's
// background-change notices.
#pragma once

#include "richtext/actions/framework/RPAAction.h"

#include <functional>
#include <string>

namespace gui {
class TColorDialog;
}

namespace richtext {

class TrvActionBackground : public TrvAction {
public:
    TrvActionBackground();
    RTL_DECLARE_CLASS;

    // The colour dialog the background dialog's colour box uses (none: the
    // control panel's).
    gui::TColorDialog* ColorDialog = nullptr;
    // The file of the picture last taken over as it was.
    std::string ImageFileName;
    std::function<void(TrvActionBackground& Sender, TCustomRichPaneEdit& Edit)> OnBackgroundApplied;

    void ExecuteTarget(gui::TWinControl* Target) override;
};

} // namespace richtext
