// The language of the keyboard's current input, as a Windows language id
// (0x0405 Czech, 0x0409 English (US), ...); 0 for a language without one.
#pragma once

#include <cstdint>

namespace gui {

uint16_t KeyboardLanguageId();

} // namespace gui
