// The platform's message box on Qt Widgets.
#include "platform/gui/MessageService.h"

#include "platform/gui/Controls.h"
#include "platform/rtl/CodePage.h"

#include <QMessageBox>

namespace gui {

namespace {
TMessageService* installed = nullptr;
}

TModalResult TMessageService::MessageDlg(const std::string& Text, const std::string& Caption,
                                         TMsgDlgType Type, uint32_t Buttons) {
    EnsureWidgetApplication();
    QMessageBox box;
    box.setText(QString::fromStdU16String(rtl::AnsiToUnicode(Text)));
    box.setWindowTitle(QString::fromStdU16String(rtl::AnsiToUnicode(Caption)));
    switch (Type) {
    case mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case mtCustom:
        break;
    }
    QMessageBox::StandardButtons buttons;
    if (Buttons & mbYes) buttons |= QMessageBox::Yes;
    if (Buttons & mbNo) buttons |= QMessageBox::No;
    if (Buttons & mbOK) buttons |= QMessageBox::Ok;
    if (Buttons & mbCancel) buttons |= QMessageBox::Cancel;
    box.setStandardButtons(buttons ? buttons : QMessageBox::Ok);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Cancel:
        return mrCancel;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    default:
        return mrNone;
    }
}

TMessageService& MessageService() {
    static TMessageService platform;
    return installed ? *installed : platform;
}

void SetMessageService(TMessageService* Service) {
    installed = Service;
}

} // namespace gui
