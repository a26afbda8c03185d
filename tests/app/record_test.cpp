/*
 * Runs the main window through the life of its record workbook in a scratch environment, and
 * checks what lands on disk and what the user is asked. Most tests start a window, change a
 * parameter, close it, and start another on the same folders to read the value back. The first
 * window must be destroyed before the next one starts, because it holds the record's lock. Dialogs
 * are modal and block the call that opens them, so a DialogDriver with the answers is set up
 * before that call and asked afterwards whether all of them were used.
 */
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <system_error>

#include "command_button.h"
#include "dialog_driver.h"
#include "log_view.h"
#include "main_window.h"
#include "platform.h"
#include "record/record_files.h"
#include "record/record_workbook.h"
#include "record_questions.h"
#include "support/temporary_directory.h"
#include "test_environment.h"

using cheheng::MainWindow;
using cheheng::test::DialogDriver;
namespace P = cheheng::P;

namespace {

// A disk full in the directories listed, everywhere else as usual.
class FullDisk : public cheheng::RecordFiles {
  public:
    // Empty at first, so a window can start normally. A test adds directories later through the
    // pointer it shares with the window, and the disk "fills" in mid-run.
    std::vector<std::filesystem::path> full;

    // The check comes before the disk is touched, so a refused write leaves no file and no partial
    // content behind.
    void write(const std::filesystem::path& path, std::string_view bytes) override {
        check(path);
        disk_.write(path, bytes);
    }
    void append(const std::filesystem::path& path, std::string_view bytes) override {
        check(path);
        disk_.append(path, bytes);
    }
    // Only the target's directory counts: a file can still be moved out of a full directory, but
    // not into one.
    void replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        check(to);
        disk_.replace(from, to);
    }

  private:
    // Compares the direct parent only, and as a path, not as a place on disk. With /a listed,
    // /a/date.xlsx throws while /a/b/date.xlsx passes. The error code is the standard one for a
    // full disk, from which the window's "磁盘空间不足" is expected to follow.
    void check(const std::filesystem::path& path) const {
        for (const auto& dir : full)
            if (path.parent_path() == dir)
                throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
    }
    // Does the real work for each path that passes the check, so a test can read the saved file
    // back from disk.
    cheheng::DiskFiles disk_;
};

// A message box of the record's questions: checks that its text holds each of
// `parts`, then clicks the button `answer`.
DialogDriver::Step question(QStringList parts, QString answer) {
    // Captures by value: the step runs when the dialog appears, long after the arguments of this
    // function are gone.
    return [=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box, "expected a message box");
        QCOMPARE(box->windowTitle(), QStringLiteral("澈衡测量综合程序"));
        for (const QString& part : parts)
            QVERIFY2(box->text().contains(part),
                     qPrintable(box->text() + QStringLiteral("\n lacks: ") + part));
        // The button is found by its exact shown text. The return after the click matters, since
        // falling out of the loop means no button matched and fails the test.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == answer) return button->click();
        QFAIL(qPrintable(QStringLiteral("no button ") + answer + QStringLiteral(" in: ") + box->text()));
    };
}

// The save dialog: chooses `file`.
DialogDriver::Step saveAs(QString file) {
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialog, "expected the save dialog");
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Selected again until it holds: the dialog's model of the folder loads in
        // another thread, and a selection made before it has listed the folder can be
        // put back to the name the dialog was opened with.
        QTRY_VERIFY2_WITH_TIMEOUT((dialog->selectFile(file), dialog->selectedFiles() == QStringList{file}),
                                  qPrintable(dialog->selectedFiles().join(QLatin1Char('|'))),
                                  30000);        // a loaded machine lists the folder slowly
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept(); // the file dialog checks the name it takes
    };
}

} // namespace

// The record workbook as the window keeps it: loaded at start, saved at exit,
// created on request, and one copy of the program at a time.
class RecordTest : public QObject {
    Q_OBJECT

    std::unique_ptr<cheheng::test::TestEnvironment> env;

    QString recordFile() const { return QDir(env->programDir()).filePath(QStringLiteral("date.xlsx")); }
    // Loads the record first and shows the window after, as a start does. Returns null if the
    // record was refused or the window never came up, so callers check the result before using it.
    // It does not show the start notices; tests about those call showStartNotices() themselves.
    std::unique_ptr<MainWindow> started() {
        auto window = std::make_unique<MainWindow>(env->environment());
        if (!window->loadRecord()) return nullptr;
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
        return window;
    }
    // `item` is the object name of a menu action. trigger() returns only once the action's dialogs
    // are closed, so the driver has to exist before it. A failed check here marks the test as
    // failed but returns only to the calling test, which goes on.
    static void trigger(MainWindow& window, const char* item, std::deque<DialogDriver::Step> steps) {
        DialogDriver driver(std::move(steps));
        window.findChild<QAction*>(QString::fromUtf8(item))->trigger();
        QVERIFY2(driver.done(), "not every expected dialog appeared");
    }

  private slots:
    // QtTest calls this before each test function, so no record, lock or marker carries over from
    // one test to the next.
    void init() { env = std::make_unique<cheheng::test::TestEnvironment>(); }
    void cleanup() {
        // One test takes the write permission off this directory; without it the files inside
        // could not be removed when the environment goes.
        QFile::setPermissions(env->programDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.reset();
    }

    void aFirstStartCreatesTheRecordAndAnExitKeepsTheRun() {
        auto window = started();
        QVERIFY(window);
        QVERIFY(QFileInfo(recordFile()).isFile());
        QCOMPARE(window->recordPath(), recordFile());
        QCOMPARE(window->params(), cheheng::ParameterSet());
        QCOMPARE(window->log()->logText(), std::string());
        // New right after start: the load step has created the file.
        trigger(
            *window, "mnuFileNew",
            {DialogDriver::message(QStringLiteral("已有记录表--") + QDir::toNativeSeparators(recordFile()))});

        DialogDriver driver({
            DialogDriver::prompt("起点x0？", "0", "3412345.678"),
            DialogDriver::prompt("起点y0？", "0", "512345.678"),
            DialogDriver::prompt("线段另一点x1？", "0", "3412845.123"),
            DialogDriver::prompt("线段另一点y1？", "0", "512789.456"),
        });
        QTest::mouseClick(window->button(QStringLiteral("zxfwj")), Qt::LeftButton);
        QVERIFY(driver.done());
        // Set as text, not as a number: the trailing zero must survive the save and the load, and
        // 1.5 would not equal it.
        window->params()[P::n] = std::string("1.50");
        // Closing saves the run, and destroying the window gives up the lock. The second start
        // needs both.
        window->close();
        window.reset();

        auto again = started();
        QVERIFY(again);
        QCOMPARE(again->params()[P::x0], 3412345.678);
        QCOMPARE(again->params()[P::y1], 512789.456);
        QCOMPARE(again->params()[P::n], cheheng::Loose{std::string("1.50")});
        // The angle of the line entered above, in decimal degrees: dx = 499.445 and dy = 443.778,
        // and atan(443.778 / 499.445) is 41.622444.
        QCOMPARE(again->log()->logText(), std::string("\r\n方位角q=41.622444"));
        QCOMPARE(again->log()->textCursor().position(), 0); // the log shows from its beginning
    }

    void newCreatesAnEmptyRecordWhenTheFileWasDeletedAndTheExitSaveStillWritesTheRun() {
        auto window = started();
        QVERIFY(window);
        // Set before the file is deleted, so the value lives only in the window. The empty record
        // made by the menu item cannot supply it, and finding it later proves that the exit save
        // wrote it.
        window->params()[P::p] = 1234.5;
        QVERIFY(QFile::remove(recordFile()));
        trigger(*window, "mnuFileNew",
                {DialogDriver::message(QStringLiteral("创建了一个记录表--") +
                                       QDir::toNativeSeparators(recordFile()))});
        QVERIFY(QFileInfo(recordFile()).isFile());
        window->close();
        window.reset();
        auto again = started();
        QVERIFY(again);
        QCOMPARE(again->params()[P::p], 1234.5);
    }

    // An installed copy (the marker beside the program) in a directory of mode 0555:
    // refused to a user, and left alone by a run as root, which could write there.
    void anInstalledCopyKeepsItsRecordInTheDataDirectoryFromTheFirstStartWithoutAWord() {
        QVERIFY(QDir().mkpath(env->programDir()));
        QFile marker(QDir(env->programDir()).filePath(cheheng::kInstalledMarkerName));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        // Comes after the marker is written, since a user can create no file here from now on.
        QVERIFY(QFile::setPermissions(env->programDir(), QFile::ReadOwner | QFile::ExeOwner |
                                                             QFile::ReadGroup | QFile::ExeGroup |
                                                             QFile::ReadOther | QFile::ExeOther));
        const QString inData = QDir(env->dataDir()).filePath(QStringLiteral("date.xlsx"));
        auto window = started();
        QVERIFY(window);
        {
            // A driver with no steps: it stands for the expectation that no dialog opens.
            DialogDriver nothingToTell({});
            window->showStartNotices();
            QVERIFY2(nothingToTell.done(), "a message at the first start");
        }
        QCOMPARE(window->recordPath(), inData);
        QVERIFY(QFileInfo(inData).isFile());
        QVERIFY(QFileInfo(QDir(env->dataDir()).filePath(QStringLiteral("date.xlsx.lock"))).isFile());
        // 新建 and 打开 go by the record's directory too.
        trigger(*window, "mnuFileNew",
                {DialogDriver::message(QStringLiteral("已有记录表--") + QDir::toNativeSeparators(inData))});
        // Only the starting directory is of interest, so the dialog is rejected and no file is
        // opened.
        trigger(*window, "mnuFileOpen", {[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->directory().absolutePath(), QDir(env->dataDir()).absolutePath());
            dialog->reject();
        }});
        window->params()[P::p] = 4321.5;
        window->close();
        window.reset();
        // Hidden and system entries are listed too, so a stray lock or temporary file would show
        // up beside the marker.
        const QDir::Filters everything =
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(env->programDir()).entryList(everything), QStringList{cheheng::kInstalledMarkerName});

        auto again = started();
        QVERIFY(again);
        QCOMPARE(again->recordPath(), inData);
        QCOMPARE(again->params()[P::p], 4321.5);
        DialogDriver nothingToTell({});
        again->showStartNotices();
        QVERIFY(nothingToTell.done());
    }

    // A copy run from its build (no marker) keeps today's places: its record, and
    // the open dialog, in its own directory.
    void aCopyRunFromItsBuildKeepsItsRecordBesideItself() {
        auto window = started();
        QVERIFY(window);
        QCOMPARE(window->recordPath(), recordFile());
        QVERIFY(QFileInfo(QDir(env->programDir()).filePath(QStringLiteral("date.xlsx.lock"))).isFile());
        // The data directory must not even have been created.
        QVERIFY(!QFileInfo::exists(env->dataDir()));
        trigger(*window, "mnuFileOpen", {[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->directory().absolutePath(), QDir(env->programDir()).absolutePath());
            dialog->reject();
        }});
    }

    void aSecondCopyOnTheSameRecordIsToldAndEnds() {
        auto first = started();
        QVERIFY(first);
        first->params()[P::p] = 7;
        // Built by hand because started() would load the record at once, before a driver is there
        // to answer the message.
        auto second = std::make_unique<MainWindow>(env->environment());
        DialogDriver driver({[](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QVERIFY2(box->text().contains(QStringLiteral("已经在运行")), qPrintable(box->text()));
            box->button(QMessageBox::Ok)->click();
        }});
        QVERIFY(!second->loadRecord());
        QVERIFY(driver.done());
        second.reset(); // ends without saving anything
        first->close();
        first.reset();
        auto third = started(); // the lock went with the first copy
        QVERIFY(third);
        // Still the first copy's value, so the refused copy wrote nothing over it.
        QCOMPARE(third->params()[P::p], 7.0);
    }

    void whenEveryUsualPlaceIsFullTheUserChoosesAnotherPlaceForTheRun() {
        QTemporaryDir temporary;
        // Held in an optional so that the redirection can be ended right after the window closes,
        // while `temporary` still exists.
        std::optional<cheheng::test::SystemTemporaryDirectory> inTemporary(
            std::in_place, cheheng::platform::toPath(temporary.path()));
        auto disk = std::make_shared<FullDisk>();
        cheheng::Environment e = env->environment();
        e.recordFiles = disk;
        // The window starts while the list of full directories is empty, so the load and the first
        // creation of the record succeed.
        auto window = std::make_unique<MainWindow>(e);
        QVERIFY(window->loadRecord());
        window->show();
        window->params()[P::p] = 77.25;
        for (const QString& dir : {env->programDir(), env->dataDir(), temporary.path()})
            disk->full.push_back(cheheng::platform::toPath(dir));
        // Under the environment's root but in none of the directories filled above, so a save here
        // goes through.
        const QString stick = env->root.filePath(QStringLiteral("U盘"));
        QVERIFY(QDir().mkpath(stick));
        // Lies in a full directory: the first choice fails, and the user must be asked again
        // rather than lose the run.
        const QString refused = QDir(env->dataDir()).filePath(QStringLiteral("也满了.xlsx"));
        const QString chosen = QDir(stick).filePath(QStringLiteral("date.xlsx"));
        DialogDriver driver({
            question({QStringLiteral("记录表无法保存--") + QDir::toNativeSeparators(recordFile()) +
                          QStringLiteral("（磁盘空间不足）"),
                      QStringLiteral("请另选一个位置（例如U盘）保存本次的数值和日志")},
                     cheheng::kSaveElsewhereButton),
            saveAs(refused),
            question({QStringLiteral("无法保存到--") + QDir::toNativeSeparators(refused) +
                      QStringLiteral("（磁盘空间不足）")},
                     cheheng::kSaveElsewhereButton),
            saveAs(chosen),
            DialogDriver::message(QStringLiteral("本次的数值和日志已保存到--") +
                                  QDir::toNativeSeparators(chosen)),
        });
        window->close();
        inTemporary.reset();
        QVERIFY(driver.done());
        QFile saved(chosen);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        const cheheng::RecordReading reading = cheheng::readRecordBytes(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        QCOMPARE(reading.refusal, std::string());
        QCOMPARE(reading.params[P::p], 77.25);
    }

    void aLockLeftByAnotherComputerNamesItAndTheRecordMayBeTakenOver() {
        QDir().mkpath(env->programDir());
        const QString lockPath = QDir(env->programDir()).filePath(QStringLiteral("date.xlsx.lock"));
        // Leaves a lock file with the given content and a fixed age. Truncating lets the second
        // use replace the first completely.
        const auto leaveLock = [&](const QByteArray& content) {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(content);
            lock.close();
            // Opened again because setFileTime() needs an open file, and the content is already
            // written by then, so no later write moves the time. The 08:15 set here is the "自
            // 2025-03-14 08:15 起" expected in the question.
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(lock.setFileTime(QDateTime(QDate(2025, 3, 14), QTime(8, 15)),
                                     QFileDevice::FileModificationTime));
        };
        const auto about = [&](const QString& host) {
            return QStringList{QStringLiteral("另一台计算机“") + host + QStringLiteral("”"),
                               QStringLiteral("自 2025-03-14 08:15 起"), QDir::toNativeSeparators(lockPath),
                               QStringLiteral("接管")};
        };
        // Another computer's name; this computer's name on another machine.
        const QByteArray elsewhere = "4242\ncheheng\n测量车上的电脑\n";
        // This computer's name as a lock taken here gives it (on Windows that is
        // %COMPUTERNAME%, not the host name).
        const QString here = [] {
            QTemporaryDir dir;
            QLockFile probe(dir.filePath(QStringLiteral("probe.lock")));
            qint64 pid = 0;
            QString host, application;
            if (!probe.tryLock(0) || !probe.getLockInfo(&pid, &host, &application)) return QString();
            return host;
        }();
        // The probe returns an empty name when it fails, which would make the texts expected below
        // meaningless.
        QVERIFY(!here.isEmpty());
        // In QLockFile's layout the fourth line is a machine id and the fifth a boot id. With the
        // same computer name, these are what mark the lock as another machine's.
        const QByteArray sameName =
            "4242\ncheheng\n" + here.toUtf8() + "\n0f3c2a9b1d8e4f6a9c7b5e3d1a2b4c6d\nboot\n";
        leaveLock(sameName);
        {
            auto window = std::make_unique<MainWindow>(env->environment());
            DialogDriver driver({question(about(here), cheheng::kQuitButton)});
            QVERIFY(!window->loadRecord());
            QVERIFY(driver.done());
        }
        // Quitting must leave the other computer's lock as it was, byte for byte.
        QFile untouched(lockPath);
        QVERIFY(untouched.open(QIODevice::ReadOnly));
        QCOMPARE(untouched.readAll(), sameName);
        untouched.close();

        leaveLock(elsewhere);
        auto window = std::make_unique<MainWindow>(env->environment());
        DialogDriver driver({question(about(QStringLiteral("测量车上的电脑")), cheheng::kTakeOverButton)});
        QVERIFY(window->loadRecord());
        QVERIFY(driver.done());
        QFile ours(lockPath);
        QVERIFY(ours.open(QIODevice::ReadOnly));
        // Taking over replaces the lock rather than ignoring it: its first line is now this
        // process's id.
        QVERIFY(ours.readAll().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        ours.close();
        window->show();
        window->params()[P::p] = 5;
        window->close();
        window.reset();
        auto again = started(); // asks nothing: the lock went with the window
        QVERIFY(again);
        QCOMPARE(again->params()[P::p], 5.0);
    }

    void anUnreadableRecordIsKeptAsideAndTheUserIsTold() {
        QDir().mkpath(env->programDir());
        QFile damaged(recordFile());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // Starts with the signature of a zip file, which a workbook is, but no archive follows.
        // The text holds no zero byte, so write() takes all of it.
        damaged.write("PK\x03\x04 this is no workbook");
        damaged.close();
        auto window = std::make_unique<MainWindow>(env->environment());
        // A damaged record does not stop the start. The user hears of it only with the start
        // notices, so no driver is needed yet.
        QVERIFY(window->loadRecord());
        window->show();
        QStringList shown;
        DialogDriver driver({[&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            shown << box->text();
            box->button(QMessageBox::Ok)->click();
        }});
        window->showStartNotices();
        QVERIFY(driver.done());
        // value(0) gives an empty string if no message was collected, where indexing would go out
        // of range.
        QVERIFY2(shown.value(0).contains(QStringLiteral("无法读取")), qPrintable(shown.value(0)));
        // The middle part of the name varies, hence the wildcard. Exactly one match is required
        // before first() is used.
        const QStringList kept = QDir(env->programDir()).entryList({QStringLiteral("date-无法读取-*.xlsx")});
        QCOMPARE(kept.size(), 1);
        QFile keptFile(QDir(env->programDir()).filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), QByteArray("PK\x03\x04 this is no workbook"));
    }
};

QTEST_MAIN(RecordTest)
#include "record_test.moc"
