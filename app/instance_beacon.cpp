/*
 * Lets a second copy signal the first over a local socket. Both get the same name from nameFor();
 * the running copy opens it with listen(), callRunningCopy() sends one line, and accept() checks
 * that line before raiseRequested is emitted. The running copy needs its event loop for this,
 * while the caller blocks on waits instead.
 */
#include "instance_beacon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace cheheng {
namespace {

QString userName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    // The home directory still tells users apart when neither variable is set.
    if (user.isEmpty()) user = QDir::homePath();
    return user;
}

} // namespace

InstanceBeacon::InstanceBeacon(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceBeacon::accept);
}

InstanceBeacon::~InstanceBeacon() = default;

QString InstanceBeacon::nameFor(const QString& recordDir) {
    QString dir = QFileInfo(recordDir).canonicalFilePath();
    // The canonical path is empty for a directory that does not exist; the cleaned absolute path
    // then stands in.
    if (dir.isEmpty()) dir = QDir::cleanPath(QDir(recordDir).absolutePath());
#ifdef _WIN32
    dir = dir.toLower(); // one directory, however its name is spelt
#endif
    const QByteArray key = (userName() + QChar('\n') + dir).toUtf8();
    // Hashing keeps the name at 8 + 24 = 32 characters, however long the path is.
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("cheheng-") + QString::fromLatin1(digest);
}

bool InstanceBeacon::listen(const QString& name) {
    if (server_->listen(name)) return true;
    // Only the copy that holds the record's lock listens, so a socket already there
    // was left by a copy that has gone.
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return false;
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

bool InstanceBeacon::callRunningCopy(const QString& name, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kRaiseRequest);
    // write() only queues the bytes; with no event loop running here, this wait is what sends
    // them.
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return sent;
}

void InstanceBeacon::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One short line is all a caller says; anything else is dropped.
            if (!socket->canReadLine() && socket->bytesAvailable() < qint64(sizeof(kRaiseRequest))) return;
            // The request is 6 bytes and its sizeof 7, counting the closing NUL. A partial "rai"
            // therefore waits for more, while 7 bytes without a line break are read, fail the
            // comparison and are dropped.
            const QByteArray line = socket->read(sizeof(kRaiseRequest) - 1);
            socket->disconnectFromServer();
            if (line == QByteArray(kRaiseRequest)) emit raiseRequested();
        });
    }
}

} // namespace cheheng
