#include "platform/gui/ScreenFonts.h"

#include "platform/gui/Controls.h"
#include "platform/gui/QtFont.h"

#include <QApplication>
#include <QToolTip>
#include <functional>

namespace gui {

namespace {

// A font made from the desktop's, which Apply takes over on every change.
TFont& DesktopFont(const QFont& desktop, std::function<void(const QFont&)> apply) {
    // Never destroyed, like the application: at exit Qt's font caches may
    // already be gone.
    auto* font = new TFont;
    font->SetName(desktop.family().toStdString());
    if (desktop.pointSize() > 0)
        font->SetSize(desktop.pointSize());
    else
        font->SetHeight(-desktop.pixelSize());
    TFontStyles style;
    if (desktop.bold()) style.Include(fsBold);
    if (desktop.italic()) style.Include(fsItalic);
    font->SetStyle(style);
    font->OnChange = [font, apply = std::move(apply)] { apply(QtFontOf(*font)); };
    return *font;
}

} // namespace

TFont& HintFont() {
    EnsureWidgetApplication();
    static TFont& font =
        DesktopFont(QToolTip::font(), [](const QFont& f) { QToolTip::setFont(f); });
    return font;
}

TFont& MenuFont() {
    EnsureWidgetApplication();
    static TFont& font = DesktopFont(QApplication::font("QMenu"),
                                     [](const QFont& f) { QApplication::setFont(f, "QMenu"); });
    return font;
}

} // namespace gui
