/*
 * Decides what to do about a held lock by reading who holds it, comparing that with this computer
 * and, if it differs, asking the user. The lock file is touched only after the user agrees to take
 * over.
 */
#include "record_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "message_box.h"
#include "record_questions.h"

namespace cheheng {

ForeignLock askAboutForeignLock(QLockFile& lock, const QString& lockPath, const QString& recordPath,
                                RecordQuestions& questions, QWidget* parent) {
    qint64 pid = 0;
    QString host, application;
    // An unreadable lock, or one without a host name, gives no ground to call it foreign.
    if (!lock.getLockInfo(&pid, &host, &application) || host.isEmpty()) return ForeignLock::None;
    // The lock names its computer by its host name and, after them, the machine's
    // own identifier: two computers may bear the same name.
    QByteArray machine;
    if (QFile file(lockPath); file.open(QIODevice::ReadOnly)) machine = file.readAll().split('\n').value(3);
    // If the file cannot be opened or has no fourth line, the identifier is empty and the host
    // name alone decides.
    const bool elsewhere =
        host != QSysInfo::machineHostName() || (!machine.isEmpty() && machine != QSysInfo::machineUniqueId());
    if (!elsewhere) return ForeignLock::None;
    const QString since = QFileInfo(lockPath).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString about =
        QStringLiteral(
            "记录表 %1 被另一台计算机“%2”上的澈衡测量综合程序锁定，自 %3 起（锁定文件 %4）。\n"
            "如果那台计算机上的程序已不再使用这个记录表（例如U盘从正在运行本程序的计算机上拔下，"
            "或者文件夹在程序运行时被复制过来），可以接管记录表；否则请退出，以免两边互相覆盖数据。")
            .arg(QDir::toNativeSeparators(recordPath), host, since, QDir::toNativeSeparators(lockPath));
    if (!questions.takeOverLock(parent, about)) return ForeignLock::Quit;
    // The old file must go before the lock can be taken; 0 means no waiting. If either step fails,
    // the record is not ours and the answer is Quit.
    if (lock.removeStaleLockFile() && lock.tryLock(0)) return ForeignLock::TakenOver;
    showMessage(parent,
                QStringLiteral("无法接管记录表：锁定文件 %1 无法删除。请检查它所在的目录能否写入。")
                    .arg(QDir::toNativeSeparators(lockPath)),
                QMessageBox::Warning);
    return ForeignLock::Quit;
}

} // namespace cheheng
