#include "platform/gui/FontDialog.h"

#include <QFontDialog>
#include <utility>

namespace gui {

namespace {
TFontDialogHandler& Handler() {
    static TFontDialogHandler handler;
    return handler;
}
} // namespace

TFontDialogHandler SetFontDialogHandler(TFontDialogHandler Handler_) {
    return std::exchange(Handler(), std::move(Handler_));
}

bool TFontDialog::Execute() {
    if (Handler()) return Handler()(Font);
    QFont start(QString::fromStdString(Font.GetName()));
    start.setPointSize(Font.GetSize() > 0 ? Font.GetSize() : 10);
    const TFontStyles style = Font.GetStyle();
    start.setBold(style.Contains(fsBold));
    start.setItalic(style.Contains(fsItalic));
    start.setUnderline(style.Contains(fsUnderline));
    start.setStrikeOut(style.Contains(fsStrikeOut));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start);
    if (!ok) return false;
    Font.SetName(chosen.family().toStdString());
    Font.SetSize(chosen.pointSize());
    TFontStyles chosenStyle;
    if (chosen.bold()) chosenStyle.Include(fsBold);
    if (chosen.italic()) chosenStyle.Include(fsItalic);
    if (chosen.underline()) chosenStyle.Include(fsUnderline);
    if (chosen.strikeOut()) chosenStyle.Include(fsStrikeOut);
    Font.SetStyle(chosenStyle);
    return true;
}

} // namespace gui
