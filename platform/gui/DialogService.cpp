/*
 * Sends each form and message box to the handler held in a function-local static, or to the screen
 * when that handler is empty. Setting a handler hands back the one it replaces, so a caller can
 * restore it later. The handler is looked up at each call, so a change takes effect with the next
 * dialog.
 */
#include "DialogService.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"
#include "platform/rtl/CodePage.h"

#include <QMessageBox>
#include <utility>

namespace gui {

namespace {
TModalHandler& ModalHandler() {
    static TModalHandler handler;
    return handler;
}
TMessageHandler& MessageHandler() {
    static TMessageHandler handler;
    return handler;
}
} // namespace

TModalHandler SetModalHandler(TModalHandler Handler) {
    return std::exchange(ModalHandler(), std::move(Handler));
}

TMessageHandler SetMessageHandler(TMessageHandler Handler) {
    return std::exchange(MessageHandler(), std::move(Handler));
}

TModalResult RunModal(TForm& Form) {
    return ModalHandler() ? ModalHandler()(Form) : Form.ExecuteOnScreen();
}

TModalResult ShowMessageBox(const std::string& Text, TMsgDlgType Type) {
    if (MessageHandler()) return MessageHandler()(Text, Type);
    EnsureWidgetApplication();
    // Indexed by the TMsgDlgType value, so the order must follow the enum: mtError is 1 and picks
    // Critical.
    static const QMessageBox::Icon kIcons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                               QMessageBox::Information, QMessageBox::Question};
    QMessageBox box(kIcons[Type], QString(), QString::fromStdU16String(rtl::AnsiToUnicode(Text)),
                    QMessageBox::Ok);
    box.exec();
    return mrOk;
}

} // namespace gui
