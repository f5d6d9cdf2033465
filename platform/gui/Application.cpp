#include "platform/gui/Application.h"

#include "platform/gui/Controls.h"
#include "platform/gui/MessageService.h"
#include "platform/rtl/FlagGuard.h"
#include "platform/rtl/Threads.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace gui {

namespace {
bool terminated = false;
} // namespace

void PostToMainThread(std::function<void()> Call) {
    // A queued call on the application object runs on the thread it lives
    // on, the GUI thread, whichever thread queues it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(Call), Qt::QueuedConnection);
}

int RunMessageLoop() {
    EnsureWidgetApplication();
    rtl::SetSynchronizeShutdown(false);
    int code = 0;
    if (!terminated) {
        // Closing a window is no reason to end: the program ends only when
        // it says so (its main window may sit hidden in the tray).
        QApplication::setQuitOnLastWindowClosed(false);
        code = QApplication::exec();
    }
    terminated = false;
    rtl::SetSynchronizeShutdown(true);
    return code;
}

void TerminateApplication() {
    terminated = true;
    QCoreApplication::exit(0);
}

void ProcessMessages() {
    QCoreApplication::processEvents();
}

void ReportHandlerException(const std::exception_ptr& Error) {
    std::string text = "Unknown exception";
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    static bool reporting = false;
    if (reporting) {
        qWarning("A handler failed: %s", text.c_str());
        return;
    }
    rtl::TFlagGuard guard(reporting);
    try {
        MessageService().MessageDlg(text, "", mtError, mbOK);
    } catch (...) {
        qWarning("A handler failed: %s", text.c_str());
    }
}

bool ForceForegroundWindow(TWinControl& Control) {
    QWidget* window = Control.Widget()->window();
    // The active window is in front already: raising it again only asks the
    // window system for nothing, which some answer with a warning each time.
    if (window->isVisible() && !window->isMinimized() && QApplication::activeWindow() == window)
        return true;
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    return QApplication::activeWindow() == window;
}

void RequestAttention(TWinControl& Control) {
    if (QApplication::activeWindow() != nullptr) return;
    QApplication::alert(Control.Widget()->window());
}

} // namespace gui
