// The record's lock against a second copy of the program: another process that
// locks the same file the way earlier versions do (QLockFile), and a second lock
// in this process, both while the lock is fresh (not yet forced onto the disk) and
// after the first frame. The test program is its own second copy: started with
// --lock, it takes the lock on the file named, says how that went, and waits.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "dialog_driver.h"
#include "main_window.h"
#include "record_lock.h"
#include "test_environment.h"

using cheheng::MainWindow;
using cheheng::RecordLock;
using cheheng::test::DialogDriver;

namespace {

// The second copy: "--lock qt|record PATH". Prints "locked" or "refused ERROR",
// then waits for a line: "quit" unlocks and ends, "die" ends without unlocking, as
// a copy killed or crashed does.
int secondCopy(const QString& kind, const QString& path) {
    QLockFile qtLock(path);
    qtLock.setStaleLockTime(0);
    RecordLock recordLock(path);
    const bool locked = kind == QLatin1String("qt") ? qtLock.tryLock(0) : recordLock.tryLock();
    const int error = kind == QLatin1String("qt") ? qtLock.error() : recordLock.error();
    std::cout << (locked ? std::string("locked") : "refused " + std::to_string(error)) << std::endl;
    std::string line;
    std::getline(std::cin, line);
    if (line == "die") {
        std::fflush(stdout);
        std::_Exit(0); // the lock file stays, its process gone
    }
    return 0;
}

class SecondCopy {
  public:
    SecondCopy(const char* kind, const QString& path) {
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--lock"), QString::fromLatin1(kind), path});
        if (process_.waitForStarted() && process_.waitForReadyRead(20000))
            answer_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~SecondCopy() { end("quit"); }
    QString answer() const { return answer_; }
    void end(const char* how) {
        if (process_.state() == QProcess::NotRunning) return;
        process_.write(QByteArray(how) + '\n');
        process_.closeWriteChannel();
        process_.waitForFinished(20000);
    }

  private:
    QProcess process_;
    QString answer_;
};

const QString kRefused = QStringLiteral("refused %1").arg(int(QLockFile::LockFailedError));

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class RecordLockTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        dir_.emplace();
        path_ = dir_->filePath(QStringLiteral("date.xlsx.lock"));
    }

    // The file says what QLockFile's says for this process, line for line: a copy
    // of an earlier version checks its owner (process, program, computer) from it.
    void theLockFileIsQLockFilesOwn() {
        RecordLock ours(path_);
        QVERIFY(ours.tryLock());
        QVERIFY(ours.isLocked());
        QCOMPARE(ours.error(), QLockFile::NoError);
        QLockFile theirs(dir_->filePath(QStringLiteral("qt.lock")));
        QVERIFY(theirs.tryLock(0));
        QCOMPARE(contentOf(path_), contentOf(dir_->filePath(QStringLiteral("qt.lock"))));
        QVERIFY(contentOf(path_).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        qint64 pid = 0;
        QString host, application;
        QVERIFY(ours.file().getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
    }

    // Fresh and after it was forced onto the disk, the lock refuses another
    // process's QLockFile and this process's second lock; once it is given up,
    // both may take the record.
    void aSecondCopyIsRefusedFreshAndForced() {
        {
            RecordLock ours(path_);
            QVERIFY(ours.tryLock());
            for (bool forced : {false, true}) {
                if (forced) ours.sync();
                SecondCopy earlierVersion("qt", path_);
                QCOMPARE(earlierVersion.answer(), kRefused);
                SecondCopy thisVersion("record", path_);
                QCOMPARE(thisVersion.answer(), kRefused);
                RecordLock again(path_);
                QVERIFY(!again.tryLock());
                QCOMPARE(again.error(), QLockFile::LockFailedError);
            }
        }
        QVERIFY(!QFile::exists(path_));
        SecondCopy earlierVersion("qt", path_);
        QCOMPARE(earlierVersion.answer(), QStringLiteral("locked"));
    }

    // An earlier version's lock refuses this one while its copy runs.
    void anEarlierVersionsLockRefusesThisOne() {
        SecondCopy earlierVersion("qt", path_);
        QCOMPARE(earlierVersion.answer(), QStringLiteral("locked"));
        RecordLock ours(path_);
        QVERIFY(!ours.tryLock());
        QCOMPARE(ours.error(), QLockFile::LockFailedError);
        QVERIFY(!ours.isLocked());
    }

    // A lock left by a copy that died is taken over, whichever version left it
    // and whichever takes it.
    void aLockLeftByADeadCopyIsTakenOver() {
        for (const char* left : {"qt", "record"}) {
            SecondCopy dead(left, path_);
            QCOMPARE(dead.answer(), QStringLiteral("locked"));
            dead.end("die");
            QVERIFY(QFile::exists(path_));
            {
                RecordLock ours(path_);
                QVERIFY2(ours.tryLock(), left);
                QVERIFY(contentOf(path_).startsWith(QByteArray::number(QCoreApplication::applicationPid()) +
                                                    '\n'));
                ours.sync();
                QVERIFY(ours.isLocked());
            }
            QVERIFY(!QFile::exists(path_));
        }
        SecondCopy dead("record", path_);
        QCOMPARE(dead.answer(), QStringLiteral("locked"));
        dead.end("die");
        QLockFile earlierVersion(path_);
        earlierVersion.setStaleLockTime(0);
        QVERIFY(earlierVersion.tryLock(0));
    }

    // A directory that takes no file: no lock, and a permission error, as QLockFile's.
    void aLockThatCannotBeMadeSaysWhy() {
        RecordLock nowhere(dir_->filePath(QStringLiteral("no such directory/date.xlsx.lock")));
        QVERIFY(!nowhere.tryLock());
        QVERIFY(!nowhere.isLocked());
        QLockFile theirs(dir_->filePath(QStringLiteral("no such directory/date.xlsx.lock")));
        QVERIFY(!theirs.tryLock(0));
        QCOMPARE(nowhere.error(), theirs.error());
    }

    // The program's own way: the window's lock refuses a second copy as the window
    // starts and after its first frame, when the lock has gone onto the disk.
    void theWindowRefusesASecondCopyAtStartAndAfterItsFirstFrame() {
        cheheng::test::TestEnvironment env;
        const QString lockPath = QDir(env.programDir()).filePath(QStringLiteral("date.xlsx.lock"));
        MainWindow first(env.environment());
        QVERIFY(first.loadRecord());
        for (bool shown : {false, true}) {
            if (shown) {
                first.show();
                QVERIFY(QTest::qWaitForWindowExposed(&first));
                QTest::qWait(50); // the first frame, and the lock forced after it
            }
            SecondCopy earlierVersion("qt", lockPath);
            QCOMPARE(earlierVersion.answer(), kRefused);
            MainWindow second(env.environment());
            DialogDriver driver({[](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                QVERIFY2(box->text().contains(QStringLiteral("已经在运行")), qPrintable(box->text()));
                box->button(QMessageBox::Ok)->click();
            }});
            QVERIFY(!second.loadRecord());
            QVERIFY(driver.done());
        }
    }

  private:
    std::optional<QTemporaryDir> dir_;
    QString path_;
};

int main(int argc, char* argv[]) {
    if (argc == 4 && std::strcmp(argv[1], "--lock") == 0) {
        QCoreApplication app(argc, argv);
        const QStringList arguments = QCoreApplication::arguments(); // a path in any script
        return secondCopy(arguments[2], arguments[3]);
    }
    QApplication app(argc, argv);
    RecordLockTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "record_lock_test.moc"
