#include "record_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "message_box.h"
#include "record_questions.h"

namespace cheheng {

namespace {

#ifdef Q_OS_LINUX
// What QLockFile writes into a lock file this process takes: the process id, the
// file name of the running program (as /proc gives it), the computer's name, the
// machine's identifier and that of its boot, a line each.
QByteArray lockFileContent() {
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid()));
    QByteArray program(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", program.data(), static_cast<size_t>(program.size()));
    program.resize(length > 0 ? length : 0);
    program = program.mid(program.lastIndexOf('/') + 1);
    return pid + '\n' + program + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' +
           QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

bool writeAll(int handle, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(handle, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}
#endif

// The lines of a lock file that name its computer: the computer's name (the host
// name on Linux, %COMPUTERNAME% on Windows: upper case, at most 15 characters) and
// the machine's own identifier, as two computers may bear the same name.
struct LockOwner {
    QByteArray host, machine;
};

LockOwner lockOwner(const QString& lockPath) {
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    return {lines.value(2), lines.value(3)};
}

// What a lock taken on this computer names, read from one taken for the purpose:
// whatever Qt writes on this system, compared with what it wrote there.
const LockOwner& thisComputer() {
    static const LockOwner owner = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("probe.lock"));
        QLockFile probe(path);
        if (!dir.isValid() || !probe.tryLock(0)) return LockOwner{QSysInfo::machineHostName().toUtf8(), {}};
        return lockOwner(path);
    }();
    return owner;
}

} // namespace

RecordLock::RecordLock(const QString& path) : path_(path), qtLock_(path) {
    qtLock_.setStaleLockTime(0);
}

RecordLock::~RecordLock() {
#ifdef Q_OS_LINUX
    if (handle_ < 0) return;
    ::unlink(QFile::encodeName(path_).constData());
    ::close(handle_);
#endif
}

bool RecordLock::tryLock() {
    if (isLocked()) return true;
    error_ = QLockFile::NoError;
#ifdef Q_OS_LINUX
    // Made as QLockFile makes it: created only where there is none, locked against
    // every other open of it (a copy that checks whether it is stale tries that
    // lock before it removes the file), then its content.
    const QByteArray name = QFile::encodeName(path_);
    const int handle = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0) {
        if (errno == EEXIST) return qtLock_.tryLock(0); // held, stale or another computer's
        error_ = errno == EACCES || errno == EROFS ? QLockFile::PermissionError : QLockFile::UnknownError;
        return false;
    }
    ::flock(handle, LOCK_EX | LOCK_NB);         // a file system without it still has the file
    if (!writeAll(handle, lockFileContent())) { // the disk is full
        ::close(handle);
        ::unlink(name.constData());
        error_ = QLockFile::UnknownError;
        return false;
    }
    handle_ = handle;
    error_ = QLockFile::NoError;
    return true;
#else
    return qtLock_.tryLock(0);
#endif
}

bool RecordLock::isLocked() const {
    return handle_ >= 0 || qtLock_.isLocked();
}

QLockFile::LockError RecordLock::error() const {
    return handle_ >= 0 || error_ != QLockFile::NoError ? error_ : qtLock_.error();
}

void RecordLock::sync() {
    if (synced_ || handle_ < 0) return;
    synced_ = true;
#ifdef Q_OS_LINUX
    ::fdatasync(handle_);
#endif
}

ForeignLock askAboutForeignLock(QLockFile& lock, const QString& lockPath, const QString& recordPath,
                                RecordQuestions& questions, QWidget* parent) {
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application) || host.isEmpty()) return ForeignLock::None;
    const LockOwner owner = lockOwner(lockPath);
    const LockOwner& here = thisComputer();
    const bool elsewhere =
        host.toUtf8() != here.host ||
        (!owner.machine.isEmpty() && !here.machine.isEmpty() && owner.machine != here.machine);
    if (!elsewhere) return ForeignLock::None;
    const QString since = QFileInfo(lockPath).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString about =
        QStringLiteral(
            "记录表 %1 被另一台计算机“%2”上的澈衡测量综合程序锁定，自 %3 起（锁定文件 %4）。\n"
            "如果那台计算机上的程序已不再使用这个记录表（例如U盘从正在运行本程序的计算机上拔下，"
            "或者文件夹在程序运行时被复制过来），可以接管记录表；否则请退出，以免两边互相覆盖数据。")
            .arg(QDir::toNativeSeparators(recordPath), host, since, QDir::toNativeSeparators(lockPath));
    if (!questions.takeOverLock(parent, about)) return ForeignLock::Quit;
    if (lock.removeStaleLockFile() && lock.tryLock(0)) return ForeignLock::TakenOver;
    showMessage(parent,
                QStringLiteral("无法接管记录表：锁定文件 %1 无法删除。请检查它所在的目录能否写入。")
                    .arg(QDir::toNativeSeparators(lockPath)),
                QMessageBox::Warning);
    return ForeignLock::Quit;
}

} // namespace cheheng
