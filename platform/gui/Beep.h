// The platform's message beep and the desktop's event sounds, injectable:
// the widget library makes them the application's once widgets exist;
// tests put handlers of their own in their place (to count them) without
// sounding anything.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

// An event sound by the program's name for it ("MenuPopup"), played
// without waiting; nothing at all when the desktop has no such sound.
using TSystemSoundHandler = std::function<void(const std::string& Name)>;
void PlaySystemSound(const std::string& Name);
TSystemSoundHandler SetSystemSoundHandler(TSystemSoundHandler Handler);
void SetDefaultSystemSoundHandler(TSystemSoundHandler Handler);

} // namespace gui
