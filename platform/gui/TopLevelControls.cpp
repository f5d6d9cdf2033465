/*
 * Collects the controls behind Qt's top-level widgets, in the order Qt lists them.
 */
#include "platform/gui/TopLevelControls.h"

#include "platform/gui/Controls.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace gui {

std::vector<TWinControl*> TopLevelControls() {
    EnsureWidgetApplication();
    std::vector<TWinControl*> controls;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        TWinControl* control = TWinControl::ControlOfWidget(widget);
        // Null results are skipped, and a control reached through two widgets is listed once.
        if (control && std::find(controls.begin(), controls.end(), control) == controls.end())
            controls.push_back(control);
    }
    return controls;
}

} // namespace gui
