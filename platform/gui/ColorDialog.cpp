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
    const TColor rgb = ColorToRGB(Color);
    const QColor chosen =
        QColorDialog::getColor(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    if (!chosen.isValid()) return false;
    Color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

} // namespace gui
