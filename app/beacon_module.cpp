// The module cheheng-beacon: the instance beacon's local socket (Qt Network).
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include "beacon_module.h"

namespace cheheng {
namespace {

constexpr qint64 kRequestSize = sizeof(kBeaconRaiseRequest) - 1;

void accept(QLocalServer* server, const std::function<void()>& raised) {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, raised] {
            // One short line is all a caller says; anything else is dropped.
            if (!socket->canReadLine() && socket->bytesAvailable() <= kRequestSize) return;
            const QByteArray line = socket->read(kRequestSize);
            socket->disconnectFromServer();
            if (line == QByteArray(kBeaconRaiseRequest)) raised();
        });
    }
}

QObject* listen(const QString& name, QObject* parent, std::function<void()> raised) {
    auto* server = new QLocalServer(parent);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server, &QLocalServer::newConnection, server,
                     [server, raised = std::move(raised)] { accept(server, raised); });
    if (server->listen(name)) return server;
    // Only the copy that holds the record's lock listens, so a socket already there
    // was left by a copy that has gone.
    if (server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (server->listen(name)) return server;
    }
    delete server;
    return nullptr;
}

bool call(const QString& name, int timeoutMs) {
    // The running copy listens once its window is shown: a copy started in that
    // instant tries again until it does.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(kBeaconRaiseRequest);
            const bool sent = socket.waitForBytesWritten(int(deadline.remainingTime()));
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(int(deadline.remainingTime()));
            return sent;
        }
        const auto error = socket.error();
        if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError)
            return false;
        if (deadline.remainingTime() < 20) return false;
        QThread::msleep(20);
    }
}

const BeaconEntry kEntry{&listen, &call};

} // namespace
} // namespace cheheng

extern "C" Q_DECL_EXPORT const cheheng::BeaconEntry* chehengBeaconEntry() {
    return &cheheng::kEntry;
}
