/*
 * Builds labels and number boxes of fixed height on a parent, and wraps a check box's click
 * handler so that the first click ends its grey state.
 */
#include "richtext/actions/dialogs/RPDialogControls.h"

#include "platform/gui/MessageService.h"
#include "richtext/actions/controls/RPSpinEdit.h"

namespace richtext {

gui::TLabel* RPAPlaceLabel(gui::TWinControl& Parent, int32_t Left, int32_t Top, int32_t Width,
                           const char* Caption) {
    auto* label = gui::PlaceControl<gui::TLabel>(Parent, Left, Top, Width, 16);
    label->SetCaption(Caption);
    return label;
}

TRPSpinEdit* RPAPlaceSpinEdit(gui::TWinControl& Parent, int32_t Left, int32_t Top, double Min,
                              double Max, int32_t MaxLength) {
    auto* edit = gui::PlaceControl<TRPSpinEdit>(Parent, Left, Top, 64, 21);
    edit->MinValue = Min;
    edit->MaxValue = Max;
    edit->SetMaxLength(MaxLength);
    edit->SetIndeterminate(true);
    return edit;
}

void RPAMakeGreyBoxToggle(gui::TCheckBox& Box) {
    // Copied now, so a handler the box should keep has to be set before this call; one assigned
    // later replaces the wrapper.
    auto previous = Box.OnClick;
    Box.OnClick = [&Box, previous](gui::TButtonControl& Sender) {
        // The platform's three-state cycle would come back to grey.
        if (Box.GetState() == gui::cbGrayed) Box.SetState(gui::cbChecked);
        // The earlier handler runs last, so it reads the settled state.
        Box.SetAllowGrayed(false);
        if (previous) previous(Sender);
    };
}

} // namespace richtext
