// For tests that meet the desktop's own dialogs: answering a modal dialog
// from inside its event loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs Act once on the modal dialog of class Dialog when it shows; Act runs
// inside the dialog's own event loop.
template <class Dialog> void WhenModalShows(std::function<void(Dialog&)> Act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, Act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        Act(*dialog);
    });
    timer->start(20);
}
