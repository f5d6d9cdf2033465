/*
 * Runs the open-file dialog, or hands the whole run to an installed handler that writes the path
 * straight into FileName. Without a handler the filter is rewritten for Qt, and FileName changes
 * only once a file was chosen.
 */
#include "platform/gui/OpenDialog.h"

#include <QFileDialog>
#include <QStringList>
#include <utility>

namespace gui {

namespace {
TOpenDialogHandler& Handler() {
    static TOpenDialogHandler handler;
    return handler;
}

// "Name|*.a;*.b|..." as the desktop writes it: "Name (*.a *.b);;...".
QString DesktopFilter(const std::string& Filter) {
    const QStringList parts = QString::fromStdString(Filter).split('|');
    QStringList entries;
    // A name with no pattern after it is dropped: "Text|*.a;*.b|Rest" splits into three parts and
    // gives just "Text (*.a *.b)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        entries << parts[i] + " (" + patterns + ")";
    }
    return entries.join(";;");
}
} // namespace

TOpenDialogHandler SetOpenDialogHandler(TOpenDialogHandler Handler_) {
    return std::exchange(Handler(), std::move(Handler_));
}

bool TOpenDialog::Execute() {
    if (Handler()) return Handler()(*this, FileName);
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QString::fromStdString(Title),
                                                        QString(), DesktopFilter(Filter));
    if (chosen.isEmpty()) return false;
    FileName = chosen.toStdString();
    return true;
}

} // namespace gui
