// The desktop's full colour dialog: Execute shows it on Color and, when
// the user confirms, stores the choice in Color. Runs go through one
// replaceable handler, so tests answer for the user.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/rtl/Classes.h"

#include <functional>
#include <vector>

namespace gui {

class TColorDialog : public rtl::TComponent {
public:
    TColor Color = clBlack;
    // The dialog's row of custom colours, in order (at most sixteen).
    std::vector<TColor> CustomColors;
    // True when the user confirmed a colour.
    bool Execute();
};

// Answers whether the user confirmed, with the colour in Color.
using TColorDialogHandler = std::function<bool(TColor& Color)>;
// Installs a handler (an empty one goes back to the screen); answers the
// handler it replaced.
TColorDialogHandler SetColorDialogHandler(TColorDialogHandler Handler);

} // namespace gui
