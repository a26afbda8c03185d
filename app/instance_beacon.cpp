/*
 * Lets a starting copy reach one already running for the same user and record directory, which
 * then emits raiseRequested. A module fetched through programModule() does the listening and
 * calling, and both sides must use the name from nameFor(). Listening can wait for the window's
 * first paint or a one-second timer, whichever comes first.
 */
#include "instance_beacon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include "beacon_module.h"
#include "program_module.h"

namespace cheheng {
namespace {

QString userName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty()) user = QDir::homePath();
    return user;
}

const BeaconEntry* beaconModule() {
    return programModule<BeaconEntry>(QStringLiteral(CHEHENG_BEACON_MODULE), CHEHENG_BEACON_ENTRY);
}

// A window that never paints (started minimized, say) still listens after this.
constexpr int kFirstFrameWaitMs = 1000;

} // namespace

InstanceBeacon::InstanceBeacon(QObject* parent) : QObject(parent) {}

InstanceBeacon::~InstanceBeacon() = default;

QString InstanceBeacon::nameFor(const QString& recordDir) {
    QString dir = QFileInfo(recordDir).canonicalFilePath();
    // canonicalFilePath() is empty for a directory that does not exist, so the absolute path
    // stands in.
    if (dir.isEmpty()) dir = QDir::cleanPath(QDir(recordDir).absolutePath());
#ifdef _WIN32
    dir = dir.toLower(); // one directory, however its name is spelt
#endif
    const QByteArray key = (userName() + QChar('\n') + dir).toUtf8();
    // A fixed 24 hex digits keep the name short and plain, however long the path.
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("cheheng-") + QString::fromLatin1(digest);
}

bool InstanceBeacon::listen(const QString& name) {
    pending_ = false;
    const BeaconEntry* module = beaconModule();
    if (!module) return false;
    // The old server goes first, so that it no longer holds the name when the new one asks for it.
    delete server_;
    server_ = module->listen(name, this, [this] { emit raiseRequested(); });
    return server_ != nullptr;
}

void InstanceBeacon::listenAfterFirstFrame(QWidget* window, const QString& name) {
    window_ = window;
    pendingName_ = name;
    pending_ = true;
    window->installEventFilter(this);
    QTimer::singleShot(kFirstFrameWaitMs, this, &InstanceBeacon::listenLater);
}

bool InstanceBeacon::eventFilter(QObject* watched, QEvent* event) {
    // The frame is on the screen once the paint has been flushed, after this event.
    if (pending_ && watched == window_ && event->type() == QEvent::Paint)
        QTimer::singleShot(0, this, &InstanceBeacon::listenLater);
    return QObject::eventFilter(watched, event);
}

void InstanceBeacon::listenLater() {
    // The timer and several paints can each lead here; listen() clears pending_, so only the first
    // goes on.
    if (!pending_) return;
    if (window_) window_->removeEventFilter(this);
    emit listening(listen(pendingName_));
}

// False also when the module cannot be had, not only when the call fails.
bool InstanceBeacon::callRunningCopy(const QString& name, int timeoutMs) {
    const BeaconEntry* module = beaconModule();
    return module && module->call(name, timeoutMs);
}

} // namespace cheheng
