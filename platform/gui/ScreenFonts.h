// The fonts of the program's hints and pop-up menus, as fonts the program
// can change (a language's character set, say): they start as the
// desktop's own, and a change reaches every hint and menu shown afterwards.
#pragma once

#include "platform/gui/Font.h"

namespace gui {

TFont& HintFont();
TFont& MenuFont();

} // namespace gui
