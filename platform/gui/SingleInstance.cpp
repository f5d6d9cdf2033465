/*
 * Uses a lock file to settle whether this process is the first one for a folder, and a local
 * socket to carry a one-line request and its answer between a later start and the first. A start
 * calls Acquire first: on true it goes on to Listen, on false it can call ActivateRunning. The two
 * processes meet through a socket name that the constructor builds from Name, the user id and a
 * hash of Folder, so both must pass the same strings.
 */
#include "platform/gui/SingleInstance.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <unistd.h>

namespace gui {

namespace {

// The request and its answer, one line each.
constexpr char ActivateRequest[] = "activate\n";
constexpr char ActivateAnswer[] = "ok\n";

} // namespace

struct TSingleInstance::Impl {
    explicit Impl(const std::string& lockPath) : lock(QString::fromStdString(lockPath)) {
        lock.setStaleLockTime(0); // only a dead owner makes a lock stale
    }
    // Declared first and so destroyed last: the socket is gone before another process can get the
    // lock and open its own.
    QLockFile lock;
    std::unique_ptr<QLocalServer> server;
    std::function<void()> onActivate;
};

TSingleInstance::TSingleInstance(const std::string& Name, const std::string& Folder)
    : impl_(std::make_unique<Impl>(Folder + "/" + Name + ".lock")) {
    // Socket paths are short: the folder enters as a hash, the user by id.
    const size_t folderHash = std::hash<std::string>{}(Folder);
    serverName_ = Name + "-" + std::to_string(::getuid()) + "-" + std::to_string(folderHash);
}

TSingleInstance::~TSingleInstance() {
    if (impl_->server) impl_->server->close();
}

bool TSingleInstance::Acquire() {
    if (impl_->lock.tryLock(0)) return true;
    return impl_->lock.error() != QLockFile::LockFailedError;
}

void TSingleInstance::Listen(std::function<void()> OnActivate) {
    impl_->onActivate = std::move(OnActivate);
    const QString name = QString::fromStdString(serverName_);
    // The lock is ours, so a socket left behind is a dead instance's.
    QLocalServer::removeServer(name);
    impl_->server = std::make_unique<QLocalServer>();
    impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer* server = impl_->server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // The line may come in pieces; what has arrived stays buffered until a later
                // readyRead completes it.
                if (!socket->canReadLine()) return;
                const bool activate = socket->readLine() == ActivateRequest;
                // OnActivate runs before the answer is sent, so the time it takes counts against
                // the caller's time-out.
                if (activate && impl_->onActivate) impl_->onActivate();
                socket->write(ActivateAnswer);
                socket->disconnectFromServer();
            });
        }
    });
    server->listen(name);
}

bool TSingleInstance::ActivateRunning(int TimeoutMs) const {
    QDeadlineTimer deadline(TimeoutMs);
    // The running instance may still be starting: try until it listens.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(serverName_));
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            // A refused connection fails at once, so the pause keeps the loop from spinning. Once
            // connected, a failure is final: it returns false without another try.
            QThread::msleep(5);
            continue;
        }
        socket.write(ActivateRequest);
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
        while (!socket.canReadLine())
            if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        return socket.readLine() == ActivateAnswer;
    }
    return false;
}

} // namespace gui
