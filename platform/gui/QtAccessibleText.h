// The Qt side of IAccessibleText: the accessible interface of a control's
// widget, a text field over what the control offers (asked on every call,
// so that a control may stop offering it).
#pragma once

#include "platform/gui/AccessibleText.h"

#include <functional>

class QAccessibleInterface;
class QWidget;

namespace gui {

QAccessibleInterface* NewAccessibleText(QWidget* Widget, std::function<IAccessibleText*()> Source);

} // namespace gui
