// The platform's message box on Qt Widgets.
#include "platform/gui/MessageService.h"

#include "platform/gui/Controls.h"
#include "platform/rtl/CodePage.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace gui {

namespace {
// Not owned: MessageService dereferences it on each call, so an installed service must stay alive
// until SetMessageService replaces it or puts nullptr back.
TMessageService* installed = nullptr;

// A static inside a function is built at first use, so captions may be set even while other files'
// globals are still being initialised.
TMessageButtonCaptions& ButtonCaptions() {
    static TMessageButtonCaptions captions;
    return captions;
}
} // namespace

void SetMessageButtonCaptions(TMessageButtonCaptions Captions) {
    ButtonCaptions() = std::move(Captions);
}

TModalResult TMessageService::MessageDlg(const std::string& Text, const std::string& Caption,
                                         TMsgDlgType Type, uint32_t Buttons) {
    // Qt needs its application object before the first widget, so this must come ahead of the
    // QMessageBox.
    EnsureWidgetApplication();
    QMessageBox box;
    // A message may quote what another user sent; Qt would take markup in
    // it for rich text and fetch the pictures it names.
    box.setTextFormat(Qt::PlainText);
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
    const std::pair<uint32_t, QMessageBox::StandardButton> kinds[] = {
        {mbYes, QMessageBox::Yes},
        {mbNo, QMessageBox::No},
        {mbOK, QMessageBox::Ok},
        {mbCancel, QMessageBox::Cancel}};
    // A mask with none of the four known bits, such as 0 or 0x10, becomes a plain OK box.
    if ((Buttons & (mbYes | mbNo | mbOK | mbCancel)) == 0) Buttons = mbOK;
    for (const auto& [bit, standard] : kinds) {
        if (!(Buttons & bit)) continue;
        QPushButton* button = box.addButton(standard);
        // Calling an empty std::function throws, hence the test before asking. An empty caption
        // leaves the text Qt gave the button.
        const std::u16string caption = ButtonCaptions() ? ButtonCaptions()(bit) : std::u16string();
        if (!caption.empty()) button->setText(QString::fromStdU16String(caption));
    }
    // Blocks until the user answers; the value is the StandardButton added above, translated here
    // into the service's own results.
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
