/*
 * Shows captions as a Qt menu and turns the chosen action back into its index, behind a pointer to
 * the service in use.
 */
#include "platform/gui/PopupMenu.h"

#include "platform/gui/Controls.h"
#include "platform/rtl/CodePage.h"

#include <QMenu>
#include <QWidget>

namespace gui {

int TPopupMenuService::Popup(TWinControl& Control, TPoint ClientPos,
                             const std::vector<std::string>& Captions) {
    QMenu menu;
    for (const std::string& caption : Captions)
        menu.addAction(QString::fromStdU16String(rtl::AnsiToUnicode(caption)));
    QWidget* client = Control.ClientWidget();
    const QAction* chosen = menu.exec(client->mapToGlobal(QPoint(ClientPos.X, ClientPos.Y)));
    // Each caption added one action, in order, so the action's position is the caption's index.
    return chosen ? static_cast<int>(menu.actions().indexOf(chosen)) : -1;
}

namespace {
TPopupMenuService platformService;
TPopupMenuService* current = &platformService;
} // namespace

TPopupMenuService& PopupMenuService() {
    return *current;
}

// Just the pointer is kept, so a service must stay alive until another one is installed.
void SetPopupMenuService(TPopupMenuService* Service) {
    current = Service ? Service : &platformService;
}

} // namespace gui
