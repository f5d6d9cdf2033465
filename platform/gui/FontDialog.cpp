#include "platform/gui/FontDialog.h"

#include "platform/gui/Controls.h"
#include "platform/rtl/CodePage.h"

#include <QFontDialog>
#include <utility>

namespace gui {

namespace {
TFontDialogHandler& Handler() {
    static TFontDialogHandler handler;
    return handler;
}

TFontStyles StylesOf(const QFont& Font) {
    TFontStyles styles;
    if (Font.bold()) styles.Include(fsBold);
    if (Font.italic()) styles.Include(fsItalic);
    if (Font.underline()) styles.Include(fsUnderline);
    if (Font.strikeOut()) styles.Include(fsStrikeOut);
    return styles;
}
} // namespace

TFontDialogHandler SetFontDialogHandler(TFontDialogHandler Handler_) {
    return std::exchange(Handler(), std::move(Handler_));
}

bool TFontDialog::Execute() {
    if (Handler()) return Handler()(Font);
    EnsureWidgetApplication();
    QFont start(QString::fromStdU16String(rtl::AnsiToUnicode(Font.GetName())));
    start.setPointSize(Font.GetSize() > 0 ? Font.GetSize() : 10);
    const TFontStyles style = Font.GetStyle();
    start.setBold(style.Contains(fsBold));
    start.setItalic(style.Contains(fsItalic));
    start.setUnderline(style.Contains(fsUnderline));
    start.setStrikeOut(style.Contains(fsStrikeOut));
    QFontDialog dialog;
    dialog.setCurrentFont(start);
    // The dialog lists only installed families and their own styles: a
    // font it lacks (Arial, say) shows as another family, and bold italic
    // as a style that family has. What the user left as shown stays as
    // the font had it.
    const QFont shown = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted) return false;
    const QFont chosen = dialog.selectedFont();
    if (chosen.family() != shown.family())
        Font.SetName(rtl::UnicodeToAnsi(chosen.family().toStdU16String()));
    if (chosen.pointSize() != shown.pointSize()) Font.SetSize(chosen.pointSize());
    const TFontStyles before = StylesOf(shown), after = StylesOf(chosen);
    TFontStyles result = style;
    for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (before.Contains(s) != after.Contains(s)) result.Set(s, after.Contains(s));
    Font.SetStyle(result);
    return true;
}

} // namespace gui
