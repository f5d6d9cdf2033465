// The controls that stand as windows of their own on the screen (forms and
// controls without a parent), for work that must reach every window.
#pragma once

#include <vector>

namespace gui {

class TWinControl;

std::vector<TWinControl*> TopLevelControls();

} // namespace gui
