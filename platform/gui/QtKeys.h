// Qt's keys, modifiers and buttons in the platform's terms: virtual-key
// numbers and shift states. Internal to the GUI layer: every control that
// turns Qt input events into named handlers uses these.
#pragma once

#include "platform/gui/Input.h"

#include <Qt>

namespace gui {

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// The virtual-key number of a Qt key: VK_PACKET for any other key that
// types a character; 0 for keys without one.
uint16_t VirtualKey(int key);
// The Qt key of a virtual-key number; 0 for numbers without one.
int QtKey(uint16_t vk);

} // namespace gui
