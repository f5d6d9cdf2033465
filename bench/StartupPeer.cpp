// The start-up benchmark's peer: the same work done the plain Qt way, a
// main window with a menu bar, a status bar, a list of 10,000 stored
// messages read newest first from SQLite and two text views, that answers
// on a local socket once its event loop runs.
// Usage: startup_peer SOCKET_NAME DATABASE
#include <QApplication>
#include <QHBoxLayout>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <sqlite3.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Chat");
    window.resize(807, 504);
    window.menuBar()->addMenu("Chat")->addAction("Connect");
    window.statusBar()->showMessage("Messages");
    auto* splitter = new QSplitter(&window);
    auto* list = new QTreeWidget(splitter);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    auto* views = new QSplitter(Qt::Vertical, splitter);
    new QTextEdit(views);
    new QTextEdit(views);
    window.setCentralWidget(splitter);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT nickName, messageKey FROM message ORDER BY deliver DESC", -1,
                       &query, nullptr);
    QList<QTreeWidgetItem*> items;
    while (sqlite3_step(query) == SQLITE_ROW) {
        auto* item = new QTreeWidgetItem;
        item->setText(
            0, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))));
        item->setData(
            0, Qt::UserRole,
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 1))));
        items.append(item);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    list->addTopLevelItems(items);

    QLocalServer server;
    QLocalServer::removeServer(argv[1]);
    server.listen(argv[1]);
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                if (!socket->canReadLine()) return;
                socket->readLine();
                socket->write("ok\n");
                socket->disconnectFromServer();
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    window.show();
    return app.exec();
}
