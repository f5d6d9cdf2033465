/*
 * Runs the open and the save picture dialog through one Execute, with save_ telling them apart. An
 * installed handler takes over the whole run and writes FileName directly; otherwise a Qt dialog
 * starts on FileName and the first selected file is stored there. On cancel the Qt path leaves
 * FileName as it was.
 */
#include "platform/gui/PictureDialogs.h"

#include <QFileDialog>
#include <QStringList>
#include <utility>

namespace gui {

namespace {
TPictureDialogHandler& Handler() {
    static TPictureDialogHandler handler;
    return handler;
}

// "Text|*.a;*.b|..." as the desktop dialog's "Text (*.a *.b);;...".
QString DesktopFilter(const std::string& Filter) {
    const QStringList parts = QString::fromUtf8(Filter.c_str()).split('|');
    QStringList lines;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        lines << parts[i] + " (" + patterns + ")";
    }
    return lines.join(";;");
}
} // namespace

TPictureDialogHandler SetPictureDialogHandler(TPictureDialogHandler Handler_) {
    return std::exchange(Handler(), std::move(Handler_));
}

bool TPictureFileDialog::Execute() {
    if (Handler()) return Handler()(save_, FileName);
    QFileDialog dialog(nullptr, QString(), QString::fromStdString(FileName), DesktopFilter(Filter));
    dialog.setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save may name a file that does not exist yet, which ExistingFile would refuse.
    dialog.setFileMode(save_ ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = dialog.selectedFiles().first().toStdString();
    return true;
}

} // namespace gui
