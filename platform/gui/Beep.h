// The platform's message beep, injectable: the widget library makes it the
// application's beep once widgets exist; tests put a handler of their own
// in its place (to count beeps) without sounding anything.
#pragma once

#include <cstdint>
#include <functional>

namespace gui {

// Type is the message-beep type (0 the default sound).
using TBeepHandler = std::function<void(uint32_t Type)>;

// Sounds the beep through the handler, else through the default; silent
// while neither is set.
void MessageBeep(uint32_t Type = 0);

// Replaces the beep (tests); an empty handler goes back to the default.
// Answers the handler it replaced.
TBeepHandler SetBeepHandler(TBeepHandler Handler);

// The beep when no handler is set: the widget library installs the
// application's own.
void SetDefaultBeepHandler(TBeepHandler Handler);

} // namespace gui
