/*
 * Runs a form as a QDialog: ShowModal hands it to RunModal, while ExecuteOnScreen ties button
 * clicks to the results that end the dialog.
 */
#include "Form.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace gui {

rtl::TPersistentClass TForm::StaticClass() {
    return rtl::DefineClass<TForm, TWinControl>("TForm");
}

TForm::TForm() : TWinControl(NewWidget<QDialog>(), false) {
    SetBounds(0, 0, 320, 240);
}

void TForm::SetCaption(const std::string& Value) {
    caption_ = Value;
    Widget()->setWindowTitle(QString::fromStdU16String(ToUnicode(Value)));
}

TModalResult TForm::ShowModal() {
    // Cleared first, so a result left from an earlier run is not seen during this one.
    ModalResult = mrNone;
    ModalResult = RunModal(*this);
    return ModalResult;
}

TModalResult TForm::ExecuteOnScreen() {
    auto* dialog = static_cast<QDialog*>(Widget());
    for (TControl* child : Controls()) {
        auto* button = dynamic_cast<TButton*>(child);
        if (!button) continue;
        auto* push = static_cast<QPushButton*>(button->Widget());
        // A button's own result comes before its Cancel flag; a button with neither gets no
        // handler here.
        const TModalResult result = button->ModalResult ? button->ModalResult
                                    : button->Cancel    ? mrCancel
                                                        : mrNone;
        if (result != mrNone)
            QObject::connect(push, &QPushButton::clicked, dialog,
                             [dialog, result] { dialog->done(result); });
    }
    // A 320 by 240 form on a 1920 by 1040 work area at 0,0 moves to 959 - 159 = 800 and 519 - 119
    // = 400.
    if (Position == poScreenCenter)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    dialog->show();
    if (ActiveControl) ActiveControl->SetFocus();
    // Escape rejects the dialog: that is the cancel result.
    const int result = dialog->exec();
    return result == QDialog::Rejected ? mrCancel : result;
}

} // namespace gui
