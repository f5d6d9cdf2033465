/*
 * Passes an address to the installed handler, or to Qt's desktop services while none is set.
 */
#include "platform/gui/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

namespace gui {

namespace {
TUrlOpener& Replacement() {
    static TUrlOpener opener;
    return opener;
}
} // namespace

bool OpenUrl(const std::string& Url) {
    if (Replacement()) return Replacement()(Url);
    // Strict parsing makes a malformed address an invalid QUrl instead of a guessed correction.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(Url), QUrl::StrictMode));
}

TUrlOpener SetUrlOpener(TUrlOpener Opener) {
    return std::exchange(Replacement(), std::move(Opener));
}

} // namespace gui
