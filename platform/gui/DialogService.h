// The one way dialogs and message boxes are shown: by default modally on
// the screen; tests put handlers in their place, which fill in the dialog
// and answer for the user, so that nothing blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace gui {

class TForm;

// How a dialog was ended.
using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

using TModalHandler = std::function<TModalResult(TForm& Form)>;
using TMessageHandler = std::function<TModalResult(const std::string& Text, TMsgDlgType Type)>;

// Replace the way forms and message boxes are shown; an empty handler goes
// back to the screen. Each answers the handler it replaced.
TModalHandler SetModalHandler(TModalHandler Handler);
TMessageHandler SetMessageHandler(TMessageHandler Handler);

// Shows the form until it is ended; answers its modal result.
TModalResult RunModal(TForm& Form);
// A message box with an OK button (text in the ANSI code page).
TModalResult ShowMessageBox(const std::string& Text, TMsgDlgType Type);

} // namespace gui
