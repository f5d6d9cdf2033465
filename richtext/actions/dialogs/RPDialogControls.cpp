#include "richtext/actions/dialogs/RPDialogControls.h"

#include "richtext/actions/controls/RPColorGrid.h"

namespace richtext {

std::string RPAGridColorCaption(const TRPColorGrid& Grid, gui::TColor Color) {
    if (!Grid.GetIndeterminate()) return Grid.GetChosenColorName();
    return "RGB(" + std::to_string(gui::GetRValue(Color)) + "," +
           std::to_string(gui::GetGValue(Color)) + "," + std::to_string(gui::GetBValue(Color)) +
           ")";
}

void RPAMakeGreyBoxToggle(gui::TCheckBox& Box) {
    auto previous = Box.OnClick;
    Box.OnClick = [&Box, previous](gui::TButtonControl& Sender) {
        // The platform's three-state cycle would come back to grey.
        if (Box.GetState() == gui::cbGrayed) Box.SetState(gui::cbChecked);
        Box.SetAllowGrayed(false);
        if (previous) previous(Sender);
    };
}

} // namespace richtext
