/*
 * Lets the user pick a colour through the installed handler or else Qt's modal dialog, converting
 * Color to Qt's form and back.
 */
#include "platform/gui/ColorDialog.h"

#include <QColorDialog>
#include <utility>

namespace gui {

namespace {
TColorDialogHandler& Handler() {
    static TColorDialogHandler handler;
    return handler;
}
} // namespace

TColorDialogHandler SetColorDialogHandler(TColorDialogHandler Handler_) {
    return std::exchange(Handler(), std::move(Handler_));
}

bool TColorDialog::Execute() {
    if (Handler()) return Handler()(Color);
    // Qt keeps these slots for the whole application, so slots beyond the list's end retain their
    // earlier colours.
    for (size_t i = 0; i < CustomColors.size() && i < 16; ++i) {
        const TColor custom = ColorToRGB(CustomColors[i]);
        QColorDialog::setCustomColor(
            static_cast<int>(i), QColor(GetRValue(custom), GetGValue(custom), GetBValue(custom)));
    }
    const TColor rgb = ColorToRGB(Color);
    const QColor chosen =
        QColorDialog::getColor(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    // Cancelling yields an invalid colour; Color then stays untouched.
    if (!chosen.isValid()) return false;
    Color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

} // namespace gui
