#include "record_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include "message_box.h"
#include "record_questions.h"

namespace cheheng {

namespace {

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
