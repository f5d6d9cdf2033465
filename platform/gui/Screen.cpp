/*
 * Keeps the resolution in an atomic, so threads can share it without a lock, and ignores settings
 * of zero or less.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <atomic>

namespace gui {
namespace {
std::atomic<int> screenPixelsPerInch{96};
} // namespace

int ScreenPixelsPerInch() {
    return screenPixelsPerInch;
}

void SetScreenPixelsPerInch(int pixelsPerInch) {
    if (pixelsPerInch > 0) screenPixelsPerInch = pixelsPerInch;
}

void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    // Static because QGuiApplication refers to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "qvchat";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

} // namespace gui
