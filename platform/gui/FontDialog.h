// The desktop's font dialog: Execute shows it on Font and, when the user
// confirms, stores the choice (name, size, style; the colour and character
// set are kept) in Font. Runs go through one replaceable handler, so tests
// answer for the user.
#pragma once

#include "platform/gui/Font.h"

#include <functional>

namespace gui {

class TFontDialog {
public:
    TFont Font;
    // True when the user confirmed a font.
    bool Execute();
};

// Answers whether the user confirmed, with the choice in Font.
using TFontDialogHandler = std::function<bool(TFont& Font)>;
// Installs a handler (an empty one goes back to the screen); answers the
// handler it replaced.
TFontDialogHandler SetFontDialogHandler(TFontDialogHandler Handler);

} // namespace gui
