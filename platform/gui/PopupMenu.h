// A popup menu of plain captions at a point of a control, through a
// replaceable service: the application shows a real menu and waits for the
// choice, tests install a service that answers at once, so nothing blocks.
#pragma once

#include "platform/gui/Types.h"

#include <string>
#include <vector>

namespace gui {

class TWinControl;

class TPopupMenuService {
public:
    virtual ~TPopupMenuService() = default;
    // Shows the captions (code-page texts) at a client point of the control;
    // answers the index chosen, or -1 when the menu was closed without one.
    virtual int Popup(TWinControl& Control, TPoint ClientPos,
                      const std::vector<std::string>& Captions);
};

// The service in use (the platform's own until another is set).
TPopupMenuService& PopupMenuService();
// Installs a service (not owned; nullptr goes back to the platform's).
void SetPopupMenuService(TPopupMenuService* Service);

} // namespace gui
