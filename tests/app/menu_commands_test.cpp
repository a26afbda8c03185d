/*
 * Triggers the main window's menu actions and clicks its credit label, then checks the dialogs,
 * shell requests and stored settings that follow. Each test starts with a fresh environment and a
 * shown window, and both are dropped after it. Where a dialog is expected, its answering steps are
 * handed to a DialogDriver before the trigger or click, and the driver is asked afterwards whether
 * it is done. What the program asked of the desktop is read from the lists in env->shell.
 */
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include "dialog_driver.h"
#include "log_view.h"
#include "main_window.h"
#include "test_environment.h"
#include "version.h"

using cheheng::MainWindow;
using cheheng::test::DialogDriver;

class MenuCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<cheheng::test::TestEnvironment> env;
    // Declared after env so that it is destroyed first: the window is built from env's
    // environment.
    std::unique_ptr<MainWindow> window;

    // The name must match an existing action, as findChild gives null otherwise and callers use
    // the result at once.
    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromUtf8(name)); }

    // Also called within a test, after a settings change, because the new window has to be built
    // with the changed value.
    void start() {
        window = std::make_unique<MainWindow>(env->environment());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // An empty list of steps stands for a command that should bring up no dialog. A failed check
    // here returns from this helper only, not from the calling test.
    void triggerThrough(const char* item, std::deque<DialogDriver::Step> steps) {
        DialogDriver driver(std::move(steps));
        action(item)->trigger();
        QVERIFY2(driver.done(), "not every expected dialog appeared");
    }
    // Captures by value because the step runs after box() has returned, when references to its
    // parameters would dangle.
    static DialogDriver::Step box(QString text, QMessageBox::Icon icon) {
        return [=](QWidget* modal) {
            auto* b = qobject_cast<QMessageBox*>(modal);
            QVERIFY(b);
            QCOMPARE(b->windowTitle(), QStringLiteral("澈衡测量综合程序"));
            QCOMPARE(b->text(), text);
            QCOMPARE(b->icon(), icon);
            QCOMPARE(b->buttons().size(), 1);
            b->button(QMessageBox::Ok)->click();
        };
    }

    // Returns an empty path if the file can't be opened, which callers check. The file is closed
    // on return, so its text is complete before help is asked for.
    QString writeHelpFile() {
        const QString path = QDir(env->programDir()).filePath(QStringLiteral("澈衡测量综合程序帮助文件.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        // A hex escape takes in every hex digit that follows, so the text right after \xBF must
        // not begin with 0-9 or a-f.
        file.write("\xEF\xBB\xBF澈衡测量综合程序  帮助文件\r\n一、程序简介\r\n");
        return path;
    }
    void checkHelpViewerShown() {
        // findChildren counts hidden viewers too, so a second one could not go unnoticed.
        const auto viewers = window->findChildren<QDialog*>(QStringLiteral("HelpViewer"));
        QCOMPARE(viewers.size(), 1);
        QDialog* viewer = viewers.first();
        QVERIFY(viewer->isVisible());
        QVERIFY(!viewer->isModal());
        auto* text = viewer->findChild<QPlainTextEdit*>(QStringLiteral("helpText"));
        QVERIFY(text && text->isReadOnly());
        QVERIFY(text->toPlainText().startsWith(
            QStringLiteral("澈衡测量综合程序  帮助文件"))); // no byte order mark
        QVERIFY(text->toPlainText().contains(QStringLiteral("一、程序简介")));
    }

  private slots:
    void init() {
        env = std::make_unique<cheheng::test::TestEnvironment>();
        start();
    }
    void cleanup() {
        window.reset();
        env.reset();
    }

    void statusBarItemAndBarAlwaysAgree() {
        QAction* item = action("mnuViewStatusBar");
        // Begins with false because the bar is showing at the start: the first trigger hides it,
        // and four triggers make two full rounds.
        for (bool shown : {false, true, false, true}) {
            item->trigger();
            QCOMPARE(item->isChecked(), shown);
            QCOMPARE(window->statusBar()->isVisible(), shown);
        }
    }

    void aboutShowsTheVersion() {
        triggerThrough("mnuHelpAbout", {box(QStringLiteral("版本 ") + QLatin1String(cheheng::kVersion),
                                            QMessageBox::NoIcon)});
    }

    void helpWithoutItsFileShowsTheInformationBox() {
        triggerThrough(
            "mnuHelpSearchForHelpOn",
            {box(QStringLiteral("无法显示帮助目录，该工程没有相关联的帮助。"), QMessageBox::Information)});
        QVERIFY(env->shell->textFiles.empty());
    }

#ifdef _WIN32
    void helpOpensItsFileInNotepadAsOneArgument() {
        const QString path = writeHelpFile();
        QVERIFY(!path.isEmpty());
        triggerThrough("mnuHelpSearchForHelpOn", {});
        QCOMPARE(env->shell->textFiles, std::vector<QString>{path}); // the blank in "程序 目录" stays inside
        QVERIFY(!window->findChild<QDialog*>(QStringLiteral("HelpViewer")));
    }

    void helpShowsItsTextItselfWhereNotepadCannotStart() {
        QVERIFY(!writeHelpFile().isEmpty());
        // Makes the shell report failure, so the text has to appear in the program's own viewer.
        env->shell->textFilesOpen = false;
        triggerThrough("mnuHelpSearchForHelpOn", {});
        checkHelpViewerShown();
    }
#else
    void helpOpensInTheProgramsOwnWindowAndOnlyThere() {
        QVERIFY(!writeHelpFile().isEmpty());
        // A desktop that would open text files (in a terminal editor, perhaps) is not asked.
        env->shell->textFilesOpen = true;
        triggerThrough("mnuHelpSearchForHelpOn", {});
        QVERIFY(env->shell->textFiles.empty());
        checkHelpViewerShown();
        // Asked again, the open help comes to the front: still one window.
        triggerThrough("mnuHelpSearchForHelpOn", {});
        checkHelpViewerShown();
        QVERIFY(env->shell->textFiles.empty());
    }
#endif

    void openDialogChangesNothingWhetherAFileIsChosenOrNot() {
        // Values set beforehand, so that a reset or a load by either dialog round would show in
        // the final comparisons.
        window->params()[cheheng::P::x0] = 12.5;
        window->log()->setLogText("记录\r\n");
        const QString other = QDir(env->programDir()).filePath(QStringLiteral("other.xlsx"));
        // Creates an empty file, closed at the end of the statement, so that the dialog has a real
        // one to select.
        QFile(other).open(QIODevice::WriteOnly);
        auto check = [](QFileDialog* dialog) {
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("打开"));
            QCOMPARE(dialog->nameFilters(),
                     (QStringList{QStringLiteral("xlsx文件 (*.xlsx)"), QStringLiteral("所有文件 (*)")}));
            QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("xlsx文件")); // shown without its pattern
            QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
        };
        triggerThrough("mnuFileOpen", {[&](QWidget* modal) {
                           auto* d = qobject_cast<QFileDialog*>(modal);
                           check(d);
                           // A failed check leaves only the lambda, so d may still be null here.
                           if (d) d->reject();
                       }});
        triggerThrough("mnuFileOpen", {[&](QWidget* modal) {
                           auto* d = qobject_cast<QFileDialog*>(modal);
                           check(d);
                           if (d) {
                               d->selectFile(other);
                               // done(), not accept(): the dialog's own accept checks the
                               // name against its file model, which a loaded machine may
                               // not have filled yet (it then asks, and the test would wait).
                               static_cast<QDialog*>(d)->done(QDialog::Accepted);
                           }
                       }});
        QCOMPARE(window->params()[cheheng::P::x0], 12.5);
        QCOMPARE(window->log()->logText(), std::string("记录\r\n"));
    }

    void creditLabelOpensItsAddressWithTheDefaultHandler() {
        auto* label = window->findChild<QLabel*>(QStringLiteral("Label2"));
        QCOMPARE(label->toolTip(), QStringLiteral("https://www.example.com/cheheng/"));
        QVERIFY(!label->text().isEmpty());
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(env->shell->addresses, std::vector<QUrl>{QUrl("https://www.example.com/cheheng/")});
    }

    void creditLabelOpensOnlyHttpAddresses() {
        for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "C:\\Windows\\notepad.exe",
                                    "http://", "ftp://example.com/"}) {
            // Dropped before start(), which would otherwise build the new window while the old one
            // still exists.
            window.reset();
            env->settings()->setValue("Settings/CreditAddress", QString::fromUtf8(address));
            start();
            auto* label = window->findChild<QLabel*>(QStringLiteral("Label2"));
            QCOMPARE(label->toolTip(), QString::fromUtf8(address));
            DialogDriver driver({[](QWidget* modal) {
                auto* b = qobject_cast<QMessageBox*>(modal);
                QVERIFY(b);
                b->button(QMessageBox::Ok)->click();
            }});
            QTest::mouseClick(label, Qt::LeftButton);
            QVERIFY(driver.done());
            // The list is not cleared between rounds, so the single entry expected at the end can
            // only come from the last address.
            QVERIFY2(env->shell->addresses.empty(), address);
        }
        window.reset();
        env->settings()->setValue("Settings/CreditAddress", QStringLiteral("http://survey.example.org/意见"));
        start();
        QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("Label2")), Qt::LeftButton);
        QCOMPARE(env->shell->addresses.size(), std::size_t(1));
    }

    void exitStoresTheOuterFrameInTwips() {
        window->move(100, 60);
        // Read back rather than assumed, as the window system may not place the frame exactly at
        // 100, 60. At 15 twips a pixel, a left edge of 100 is stored as "1500".
        const QRect frame = window->frameGeometry();
        action("mnuFileExit")->trigger();
        auto settings = env->settings();
        settings->beginGroup("Settings");
        QCOMPARE(settings->childKeys(), (QStringList{"MainHeight", "MainLeft", "MainTop", "MainWidth"}));
        QCOMPARE(settings->value("MainLeft").toString(), QString::number(frame.left() * 15));
        QCOMPARE(settings->value("MainTop").toString(), QString::number(frame.top() * 15));
        QCOMPARE(settings->value("MainWidth").toString(), QString::number(frame.width() * 15));
        QCOMPARE(settings->value("MainHeight").toString(), QString::number(frame.height() * 15));
        QVERIFY(settings->value("MainWidth").toInt() >= 682 * 15);
    }

    void aMinimizedWindowLeavesThePlacementAsItWas() {
        // 1234 is no multiple of 15, so no placement stored from whole pixels could happen to
        // equal it.
        env->settings()->setValue("Settings/MainLeft", "1234");
        window->showMinimized();
        // Minimizing may take effect later, so the state is awaited before closing.
        QTRY_VERIFY(window->isMinimized());
        window->close();
        auto settings = env->settings();
        QCOMPARE(settings->value("Settings/MainLeft").toString(), QStringLiteral("1234"));
        QVERIFY(!settings->contains("Settings/MainWidth"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(MenuCommandsTest)
#include "menu_commands_test.moc"
