#include "platform/gui/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace gui {

namespace {
// Counted here rather than asked of Qt: a program without an application
// object (a tool that only converts files) has no cursor to set.
int busyDepth = 0;

bool HaveApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

TBusyCursor::TBusyCursor() {
    if (busyDepth++ == 0 && HaveApplication()) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor() {
    if (--busyDepth == 0 && HaveApplication()) QGuiApplication::restoreOverrideCursor();
}

bool TBusyCursor::Showing() {
    return busyDepth > 0;
}

} // namespace gui
