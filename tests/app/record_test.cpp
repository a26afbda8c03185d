#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include "command_button.h"
#include "dialog_driver.h"
#include "log_view.h"
#include "main_window.h"
#include "test_environment.h"

using cheheng::MainWindow;
using cheheng::test::DialogDriver;
namespace P = cheheng::P;

// The record workbook as the window keeps it: loaded at start, saved at exit,
// created on request, and one copy of the program at a time.
class RecordTest : public QObject {
    Q_OBJECT

    std::unique_ptr<cheheng::test::TestEnvironment> env;

    QString recordFile() const { return QDir(env->programDir()).filePath(QStringLiteral("date.xlsx")); }
    std::unique_ptr<MainWindow> started() {
        auto window = std::make_unique<MainWindow>(env->environment());
        if (!window->loadRecord()) return nullptr;
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
        return window;
    }
    static void trigger(MainWindow& window, const char* item, std::deque<DialogDriver::Step> steps) {
        DialogDriver driver(std::move(steps));
        window.findChild<QAction*>(QString::fromUtf8(item))->trigger();
        QVERIFY2(driver.done(), "not every expected dialog appeared");
    }

  private slots:
    void init() { env = std::make_unique<cheheng::test::TestEnvironment>(); }
    void cleanup() { env.reset(); }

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
        window->params()[P::n] = std::string("1.50");
        window->close();
        window.reset();

        auto again = started();
        QVERIFY(again);
        QCOMPARE(again->params()[P::x0], 3412345.678);
        QCOMPARE(again->params()[P::y1], 512789.456);
        QCOMPARE(again->params()[P::n], cheheng::Loose{std::string("1.50")});
        QCOMPARE(again->log()->logText(), std::string("\r\n方位角q=41.622444"));
        QCOMPARE(again->log()->textCursor().position(), 0); // the log shows from its beginning
    }

    void newCreatesAnEmptyRecordWhenTheFileWasDeletedAndTheExitSaveStillWritesTheRun() {
        auto window = started();
        QVERIFY(window);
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

    void aSecondCopyOnTheSameRecordIsToldAndEnds() {
        auto first = started();
        QVERIFY(first);
        first->params()[P::p] = 7;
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
        QCOMPARE(third->params()[P::p], 7.0);
    }

    void anUnreadableRecordIsKeptAsideAndTheUserIsTold() {
        QDir().mkpath(env->programDir());
        QFile damaged(recordFile());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("PK\x03\x04 this is no workbook");
        damaged.close();
        auto window = std::make_unique<MainWindow>(env->environment());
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
        QVERIFY2(shown.value(0).contains(QStringLiteral("无法读取")), qPrintable(shown.value(0)));
        const QStringList kept = QDir(env->programDir()).entryList({QStringLiteral("date-无法读取-*.xlsx")});
        QCOMPARE(kept.size(), 1);
        QFile keptFile(QDir(env->programDir()).filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), QByteArray("PK\x03\x04 this is no workbook"));
    }
};

QTEST_MAIN(RecordTest)
#include "record_test.moc"
