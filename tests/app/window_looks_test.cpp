// How the window looks and behaves around the commands: Qt's own texts in Chinese,
// boxes that show their whole title over the window, a log that grows with the
// window, balanced button captions, and a second copy that brings the first forward.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include "command_button.h"
#include "dialog_driver.h"
#include "instance_beacon.h"
#include "log_view.h"
#include "main_window.h"
#include "message_box.h"
#include "test_environment.h"
#include "translations.h"

#ifdef _WIN32
#include <windows.h> // NOMINMAX: libstdc++ defines it
#endif

namespace {

// Wine's named pipes carry no local socket's bytes between two ends in one thread,
// which the beacon's tests use; on Windows itself they run.
bool underWine() {
#ifdef _WIN32
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace

using cheheng::CommandButton;
using cheheng::InstanceBeacon;
using cheheng::MainWindow;
using cheheng::test::DialogDriver;

namespace {

// What a title bar holds at the least: the title in the bold face that title bars
// use, the window's icon and three buttons (as the window manager of the X desktop
// draws even for a dialog), each as wide as a line of that face, and half a line's
// margin on either side.
int leastTitleBarWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Icon and three buttons take four line heights and the two half-line margins a fifth, so a
    // title 150 pixels wide in a face 20 high needs 150 + 5 * 20 = 250.
    return metrics.horizontalAdvance(title) + 5 * metrics.height();
}

// The process id and the millisecond clock keep the name apart from those of other runs on the
// same machine. Two calls in one millisecond differ only by what, so names meant to differ within
// a test need different words.
QString uniqueName(const char* what) {
    return QStringLiteral("cheheng-test-%1-%2-%3")
        .arg(QString::fromLatin1(what))
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

class WindowLooksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<cheheng::test::TestEnvironment> env;
    // Declared after env so that it is also destroyed before it if cleanup() has not run: members
    // go in reverse order, and the window works in the directories that env deletes.
    std::unique_ptr<MainWindow> window;

    // Starts a copy that has loaded its record, which init() does not do for its window. The
    // result is null when the record is refused or the window does not appear, so callers check it
    // first.
    std::unique_ptr<MainWindow> started() {
        auto w = std::make_unique<MainWindow>(env->environment());
        if (!w->loadRecord()) return nullptr;
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }
    // The lookup goes by object name, so renaming an action in the main window makes this return
    // null.
    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromUtf8(name)); }
    QLabel* credit() { return window->findChild<QLabel*>(QStringLiteral("Label2")); }

    // The frame of a box as it stands when shown, checked against the window's.
    static void checkBoxOver(QWidget* box, const QRect& over) {
        // The frame includes the title bar and borders, so it is the whole box that must be
        // centred. A failed check returns from this helper only; the calling step goes on and can
        // still close its box.
        const QRect frame = box->frameGeometry();
        // Within two pixels: halves of odd sizes round.
        QVERIFY2(qAbs(frame.center().x() - over.center().x()) <= 2 &&
                     qAbs(frame.center().y() - over.center().y()) <= 2,
                 qPrintable(QStringLiteral("box %1,%2 %3x%4 over %5,%6 %7x%8")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(over.x())
                                .arg(over.y())
                                .arg(over.width())
                                .arg(over.height())));
        QVERIFY(box->screen()->availableGeometry().contains(frame));
    }

  private slots:
    void initTestCase() {
        // A directory without the catalogue leaves Qt in English and the program running.
        QTemporaryDir empty;
        // This has to come before the successful install below: the English text can be seen only
        // while no catalogue is installed, since translate() returns its source text when it finds
        // no translation.
        QVERIFY(!cheheng::installQtChinese({empty.path(), QString()}));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        // The program's own search finds Qt's catalogue (scripts/setup.sh installs it).
        QVERIFY(cheheng::qtTranslationDirs().contains(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QVERIFY(cheheng::qtTranslationDirs().contains(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))));
        // The catalogue stays installed from here on, and the Chinese captions compared in the
        // later tests depend on it.
        QVERIFY(cheheng::installQtChinese());
    }
    void init() {
        env = std::make_unique<cheheng::test::TestEnvironment>();
        window = std::make_unique<MainWindow>(env->environment());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window goes first, because destroying env removes the temporary directory the window was
    // built on.
    void cleanup() {
        window.reset();
        env.reset();
    }

    void qtsOwnTextsAreChinese() {
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("打开"));
        QCOMPARE(QLocale().language(), QLocale::Chinese);

        // The log's context menu.
        std::unique_ptr<QMenu> menu(window->log()->createStandardContextMenu());
        QStringList items;
        // Qt keeps the shortcut in the action's text after a tab, so "复制(&C)\tCtrl+C" is compared
        // as "复制(&C)". Shortcuts can differ between platforms; the captions may not.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) items << a->text().section(QChar('\t'), 0, 0); // without the shortcut
        QCOMPARE(items,
                 (QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选"}));
    }

    void theOpenDialogIsChinese() {
        DialogDriver driver({[](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
#ifndef _WIN32
            // The labels below are found by the object names Qt gives the parts of its own file
            // dialog. A native dialog has no such child widgets.
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
#endif
            // A missing label gives an empty text, so the comparison fails with a readable message
            // instead of following a null pointer.
            auto label = [&](const char* name) {
                auto* l = dialog->findChild<QLabel*>(QString::fromUtf8(name));
                return l ? l->text() : QString();
            };
            QCOMPARE(label("lookInLabel"), QStringLiteral("查找范围："));
            QCOMPARE(label("fileNameLabel"), QStringLiteral("文件名称(&N)："));
            QCOMPARE(label("fileTypeLabel"), QStringLiteral("文件类型："));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QVERIFY(buttons);
            // The file dialog sets its own caption on this button, a different source text from
            // that of a plain button box. That is why the mnemonic is expected here and not in
            // qtsOwnTextsAreChinese().
            QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("打开(&O)"));
            QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
            // Closes the dialog without a choice, so the command ends with no file opened.
            dialog->reject();
        }});
        action("mnuFileOpen")->trigger();
        QVERIFY(driver.done());
    }

    void messageBoxesShowTheirWholeTitleCentredOverTheWindow() {
        window->move(140, 90);
        // A window manager may carry out a move later than it is asked, and the boxes are measured
        // against the window's place, so the test waits until the move has arrived.
        QTRY_COMPARE(window->pos(), QPoint(140, 90));
        const QString texts[] = {
            QStringLiteral("版本 1.1.1"), // the narrowest box there is
            QStringLiteral("a"),
            QStringLiteral("记录表无法读取--/一个/很长的/路径/date.xlsx\n不是xlsx文件（不是zip压缩包）\n"
                           "原文件已改名保留为--/一个/很长的/路径/date-无法读取-20240101-120000.xlsx"),
        };
        for (const QString& text : texts) {
            QRect shown;
            int textWidth = 0;
            DialogDriver driver({[&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                QCOMPARE(box->windowTitle(), cheheng::kAppTitle);
                // Kept in a variable outside the step because the widths are compared after the
                // box has closed and can no longer be asked.
                shown = box->frameGeometry();
                checkBoxOver(box, window->frameGeometry());
                // This is the object name Qt itself gives the text label of a QMessageBox.
                auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                QVERIFY(label);
                textWidth = label->width();
                // The height of a wrapped text depends on the width the label really got, so it is
                // worked out for that width. An unwrapped label has one natural height, its size
                // hint.
                const int needed =
                    label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                QVERIFY(needed <= label->height()); // the text is not cut
                box->button(QMessageBox::Ok)->click();
            }});
            cheheng::showMessage(window.get(), text, QMessageBox::Warning);
            QVERIFY(driver.done());
            QVERIFY2(shown.width() >= leastTitleBarWidth(cheheng::kAppTitle), qPrintable(text));
            QVERIFY(shown.width() > textWidth);
        }
    }

    void thePromptIsWideEnoughAndCentredOverTheWindow() {
        window->move(60, 40);
        QTRY_COMPARE(window->pos(), QPoint(60, 40));
        DialogDriver driver({[&](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QStringLiteral("请输入"));
            // This is the width without the frame's borders, a slightly stricter measure than the
            // frame width used for the message boxes.
            QVERIFY(modal->width() >= leastTitleBarWidth(modal->windowTitle()));
            checkBoxOver(modal, window->frameGeometry());
            // prompt() returns a step, called at once on this dialog. The measuring and the answer
            // thus share the driver's single step, and no other step stands ready for a further
            // dialog.
            DialogDriver::prompt("起点x0？", "0", "", true)(modal);
        }});
        QTest::mouseClick(window->button(QStringLiteral("zxfwj")), Qt::LeftButton);
        QVERIFY(driver.done());
    }

    void aBoxBeforeTheWindowIsShownStandsInTheMiddleOfTheScreen() {
        // The refused second copy shows its box without ever showing its window.
        auto hidden = std::make_unique<MainWindow>(env->environment());
        DialogDriver driver({[&](QWidget* modal) {
            // The hidden parent has no place on the screen to be centred over, so the screen's
            // available area, without panels and docks, serves as the rectangle.
            checkBoxOver(modal, modal->screen()->availableGeometry());
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        }});
        cheheng::showMessage(hidden.get(), QStringLiteral("澈衡测量综合程序已经在运行"),
                             QMessageBox::Warning);
        QVERIFY(driver.done());
    }

    void theLogTakesTheRoomTheWindowGives() {
        // The log's right edge is at 8 + 609 = 617 and its lower edge at 80 + 385 = 465; the label
        // at 496 stands 31 pixels below it. checkFills uses the same numbers.
        const QRect first(8, 80, 609, 385);
        QCOMPARE(window->log()->geometry(), first);
        QCOMPARE(credit()->pos(), QPoint(8, 496));
        QMap<QString, QRect> buttons;
        for (CommandButton* b : window->findChildren<CommandButton*>())
            buttons[b->objectName()] = b->geometry();
        auto checkButtonsStayed = [&] {
            for (CommandButton* b : window->findChildren<CommandButton*>())
                QCOMPARE(b->geometry(), buttons.value(b->objectName()));
        };
        // The log's edges keep their distances to the window's right edge and to the
        // status bar; the label keeps its distance below the log.
        auto checkFills = [&] {
            const QWidget* client = window->centralWidget();
            const QRect log = window->log()->geometry();
            QCOMPARE(log.topLeft(), QPoint(8, 80));
            // QRect::right() is the last pixel inside, x + width - 1, hence the further - 1. At
            // the first size the log's right() is 616, and 682 - 616 - 1 = 65 = 682 - 617.
            QCOMPARE(client->width() - log.right() - 1, 682 - 617);
            // The central widget ends where the status bar of 18 pixels begins: 542 - 18 = 524
            // high at first. The log's bottom() is then 464, and 524 - 464 - 1 = 59 pixels stay
            // below it for the label.
            QCOMPARE(client->height() - log.bottom() - 1, 542 - 18 - 465);
            QCOMPARE(credit()->pos(), QPoint(8, log.bottom() + 1 + 31));
            QVERIFY(client->rect().contains(credit()->geometry()));
            QCOMPARE(window->statusBar()->geometry().bottom(), window->height() - 1);
        };

        const QSize firstWindow = window->size();
        window->resize(900, 700);
        QTRY_COMPARE(window->width(), 900);
        // The log takes the whole difference in both directions. From a window 682 wide the growth
        // to 900 is 218, and the log becomes 609 + 218 = 827 wide.
        QCOMPARE(window->log()->size(), QSize(609, 385) + QSize(900, 700) - firstWindow);
        checkFills();
        checkButtonsStayed();

        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        // The maximized state can be reported before the new size has arrived, so the size is
        // waited for separately.
        QTRY_COMPARE(window->frameGeometry().size(), window->screen()->availableGeometry().size());
        QVERIFY(window->log()->width() > 609 && window->log()->height() > 385);
        checkFills();
        checkButtonsStayed();

        // Hiding the status bar gives its room to the log too.
        const int height = window->log()->height();
        action("mnuViewStatusBar")->trigger();
        // 18 is the height of the status bar, as in checkFills. The second trigger shows the bar
        // again, which the comparison with the first geometry below relies on.
        QTRY_COMPARE(window->log()->height(), height + 18);
        action("mnuViewStatusBar")->trigger();
        QTRY_COMPARE(window->log()->height(), height);

        window->showNormal();
        QTRY_VERIFY(!window->isMaximized());
        // Leaving the maximized state restores the size from before it, 900 by 700, so the first
        // size has to be set explicitly.
        window->resize(firstWindow);
        QTRY_COMPARE(window->log()->geometry(), first);
        QCOMPARE(credit()->pos(), QPoint(8, 496));
        // The first size is the least: the buttons and the log stay whole.
        window->resize(400, 300);
        // The log is expected to stay as it is, so there is no change to wait for; a short fixed
        // wait gives a wrong layout time to show itself.
        QTest::qWait(20);
        QCOMPARE(window->log()->geometry(), first);
        QVERIFY(window->width() >= 682);
        checkButtonsStayed();
    }

    void captionsWrapIntoBalancedLines() {
        const struct {
            const char* name;
            QStringList lines;
        } expected[] = {
            {"zxfwj", {"直线", "方位角"}},
            {"zx", {"直线"}},
            {"zxbx", {"直线边线"}},
            {"yqx", {"圆曲线"}},
            {"yqxbx", {"圆曲线", "边线"}},
            {"hhqx", {"缓和曲线"}},
            {"hhqxbx", {"缓和曲线", "边线"}},
            {"szx", {"竖直线"}},
            {"szxbx", {"竖直线", "边线"}},
            {"syqx", {"竖圆曲线"}},
            {"syqxbx", {"竖圆曲线", "边线"}},
            {"zxbpfy1", {"直线边坡", "放样1"}},
            {"zxbpfy2", {"直线边坡", "放样2"}},
            {"yqxbpfy", {"圆曲线", "边坡放样"}},
            {"zxbxzbfs", {"直线边线", "坐标反算"}},
            {"yqxzbfs", {"圆曲线", "坐标反算"}},
            {"hhqxzbfs1", {"缓曲坐标", "反算1"}},
            {"zscx1", {"正算", "程序1"}},
            {"fscx1", {"反算", "程序1"}},
        };
        for (const auto& e : expected) {
            CommandButton* b = window->button(QString::fromUtf8(e.name));
            QVERIFY2(b, e.name);
            QCOMPARE(b->captionLines(), e.lines);
            // Joined without a separator, the lines must give the caption back: wrapping may
            // neither drop nor add a character, not even a hyphen.
            QCOMPARE(b->captionLines().join(QString()), b->text());
            // Every line fits the button, and two lines fit its height.
            const QFontMetrics metrics(b->font());
            // Six pixels of the width must stay free of text: on a button 64 wide, a line may take
            // 58.
            for (const QString& line : b->captionLines())
                QVERIFY2(metrics.horizontalAdvance(line) <= b->width() - 6, e.name);
        }
    }

    void balancedLinesBreakEvenlyAndNeverLeaveACharacterAlone() {
        // The button is made only to read the font that captions are drawn in.
        QFont font = cheheng::CommandButton(QStringLiteral("t"), QStringLiteral("t"),
                                            CommandButton::Look::Standard, nullptr)
                         .font();
        const QFontMetrics metrics(font);
        const int han = metrics.horizontalAdvance(QStringLiteral("测"));
        // The cases give their widths in characters, which works only if two characters are
        // exactly twice as wide as one. With a font where this fails, the expected lines below
        // would mean nothing.
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("测量")), 2 * han); // a fixed width for Han
        // words holds the positions where a word ends, counted in characters: {2} divides 直线方位角
        // into 直线 and 方位角. Eight characters in three words' marks {2, 4, 6} at width 3 need at
        // least three lines; breaking only at the marks would take four, as two words make 4 > 3,
        // so the result is 2 + 3 + 3. At width 4 two lines suffice, and the break after 4 falls on
        // a mark.
        const struct {
            const char* text;
            QList<int> words;
            int widthInHan;
            QStringList lines;
        } cases[] = {
            // Filling lines greedily would leave "角" alone.
            {"直线方位角", {}, 4, {"直线", "方位角"}},
            {"直线方位角", {2}, 4, {"直线", "方位角"}},
            // Between words where they fit; evenly between characters where no word break does.
            {"缓和曲线边线", {4}, 4, {"缓和曲线", "边线"}},
            {"缓和曲线边线", {}, 4, {"缓和曲", "线边线"}},
            {"缓和曲线边线", {2}, 3, {"缓和曲", "线边线"}},
            // The fewest lines come first, word breaks second.
            {"直线边线坐标反算", {2, 4, 6}, 3, {"直线", "边线坐", "标反算"}},
            {"直线边线坐标反算", {2, 4, 6}, 4, {"直线边线", "坐标反算"}},
            // A short caption stays whole; marks outside the text change nothing.
            {"直线", {0, 2, 7}, 4, {"直线"}},
            // Where one character alone cannot be avoided.
            {"圆曲线", {}, 2, {"圆", "曲线"}},
            {"圆曲线", {}, 1, {"圆", "曲", "线"}},
        };
        for (const auto& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            QCOMPARE(CommandButton::balancedLines(text, c.words, metrics, c.widthInHan * han), c.lines);
        }
        // Nothing fits: one character a line.
        QCOMPARE(CommandButton::balancedLines(QStringLiteral("测量"), {}, metrics, han / 2),
                 (QStringList{"测", "量"}));
    }

    void theBeaconCarriesOnlyTheRaiseRequest() {
        if (underWine()) QSKIP("Wine: no local socket within one thread");
        const QString name = uniqueName("beacon");
        InstanceBeacon beacon;
        QSignalSpy raised(&beacon, &InstanceBeacon::raiseRequested);
        QVERIFY(beacon.listen(name));
        QVERIFY(InstanceBeacon::callRunningCopy(name));
        QTRY_COMPARE(raised.count(), 1);

        // Anything else that connects is dropped.
        for (const QByteArray& said :
             {QByteArray("hello\n"), QByteArray("raise"), QByteArray("raise now\n"), QByteArray(4096, 'x')}) {
            QLocalSocket socket;
            socket.connectToServer(name);
            QVERIFY(socket.waitForConnected(1000));
            socket.write(said);
            QVERIFY(socket.waitForBytesWritten(1000));
            socket.disconnectFromServer();
        }
        QTest::qWait(200);
        QCOMPARE(raised.count(), 1);

        // No copy listening: the call says so when its time is up.
        QVERIFY(!InstanceBeacon::callRunningCopy(uniqueName("nobody"), 300));
    }

    void aCopyStartedBeforeTheFirstListensReachesItOnceItDoes() {
        if (underWine()) QSKIP("Wine: no local socket within one thread");
        // The running copy listens only once its window has painted: a second copy
        // that calls in that instant keeps trying until it listens.
        const QString name = uniqueName("late");
        std::atomic<bool> reached{false};
        std::thread caller([&] { reached = InstanceBeacon::callRunningCopy(name, 5000); });
        const auto joined = qScopeGuard([&] { caller.join(); });
        QTest::qWait(300);
        QWidget shown;
        InstanceBeacon beacon;
        QSignalSpy raised(&beacon, &InstanceBeacon::raiseRequested);
        QSignalSpy listening(&beacon, &InstanceBeacon::listening);
        beacon.listenAfterFirstFrame(&shown, name);
        QTest::qWait(100);
        QVERIFY(!beacon.isListening()); // no frame yet
        shown.show();
        QTRY_COMPARE(listening.count(), 1);
        QVERIFY(listening.front().front().toBool());
        QTRY_COMPARE(raised.count(), 1);
        QTRY_VERIFY(reached);
    }

    void theBeaconNameFollowsTheDirectoryAndTakesOverALeftSocket() {
        QTemporaryDir a, b;
        // Two spellings of one directory must give one name, or two copies started through
        // different paths would not find each other.
        QCOMPARE(InstanceBeacon::nameFor(a.path()),
                 InstanceBeacon::nameFor(a.path() + QStringLiteral("/./")));
        QVERIFY(InstanceBeacon::nameFor(a.path()) != InstanceBeacon::nameFor(b.path()));
        QVERIFY(InstanceBeacon::nameFor(a.path()).startsWith(QStringLiteral("cheheng-")));
#ifndef _WIN32
        // A copy that died leaves its socket file behind.
        const QString name = uniqueName("left");
        // On Unix, Qt puts the socket of a bare name into the temporary directory. A plain file at
        // that path occupies the name just as a leftover socket does, and listen() has to get past
        // it.
        QFile left(QDir(QDir::tempPath()).filePath(name));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        InstanceBeacon beacon;
        QSignalSpy raised(&beacon, &InstanceBeacon::raiseRequested);
        QVERIFY(beacon.listen(name));
        // A true result from listen() is not enough: the call shows that the name taken over
        // really reaches this beacon.
        QVERIFY(InstanceBeacon::callRunningCopy(name));
        QTRY_COMPARE(raised.count(), 1);
#endif
    }

    void aRefusedSecondCopyBringsTheFirstToTheFront() {
        if (underWine()) QSKIP("Wine: no local socket within one thread");
        window.reset();
        // The first copy listens once its window has shown its first frame, and not
        // before: nothing of the socket is loaded before that.
        auto first = std::make_unique<MainWindow>(env->environment());
        QVERIFY(first->loadRecord());
        auto* beacon = first->findChild<InstanceBeacon*>();
        QVERIFY(beacon);
        QVERIFY(!beacon->isListening());
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QTRY_VERIFY(beacon->isListening());
        first->showMinimized();
        QTRY_VERIFY(first->isMinimized());

        auto second = std::make_unique<MainWindow>(env->environment());
        bool backWhileTheBoxWasUp = false;
        DialogDriver driver({[&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QVERIFY(box->text().contains(QStringLiteral("已经在运行")));
            QTRY_VERIFY(!first->isMinimized());
            backWhileTheBoxWasUp = true;
            box->button(QMessageBox::Ok)->click();
        }});
        QVERIFY(!second->loadRecord());
        QVERIFY(driver.done());
        QVERIFY(backWhileTheBoxWasUp);
        QVERIFY(first->isVisible());
        second.reset();
        first->close();
    }

    void thePromptSelectsItsOfferAgainWhenItComesBackUntouched() {
        DialogDriver driver({[&](QWidget* modal) {
            auto* prompt = qobject_cast<cheheng::PromptDialog*>(modal);
            QVERIFY(prompt);
            QWidget other; // another program's window takes the input for a while
            auto away = [&] {
                other.show();
                other.activateWindow();
                QTRY_VERIFY(other.isActiveWindow());
                prompt->activateWindow();
                QTRY_VERIFY(prompt->isActiveWindow());
            };
            // Without this, a selection left from the opening of the prompt would pass for one
            // made on coming back.
            prompt->field()->deselect();
            away();
            QCOMPARE(prompt->field()->selectedText(), QStringLiteral("0")); // typing replaces it
            // The keys replace the selected "0", so the field holds "12" and not "012". From now
            // on the text is no longer the offer, and coming back must leave it unselected.
            QTest::keyClicks(prompt->field(), QStringLiteral("12"));
            away();
            QCOMPARE(prompt->field()->text(), QStringLiteral("12")); // what was typed stays as it is
            QCOMPARE(prompt->field()->selectedText(), QString());
            // Escape ends the prompt, so the click below returns to the test.
            QTest::keyClick(prompt->field(), Qt::Key_Escape);
        }});
        QTest::mouseClick(window->button(QStringLiteral("zxfwj")), Qt::LeftButton);
        QVERIFY(driver.done());
    }

    void bringingToFrontActivatesTheWindowOrTheDialogOverIt() {
        QWidget other; // another program's window has the focus
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        window->bringToFront();
        QTRY_VERIFY(window->isActiveWindow());

        // With a prompt open over the window, the prompt keeps the input.
        DialogDriver driver({[&](QWidget* modal) {
            // Activation is taken away again while the prompt is open, so that only bringToFront()
            // can account for the prompt becoming active. It is called on the window, yet the
            // dialog over it must get the input.
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
            window->bringToFront();
            QTRY_VERIFY(modal->isActiveWindow());
            DialogDriver::prompt("起点x0？", "0", "", true)(modal);
        }});
        QTest::mouseClick(window->button(QStringLiteral("zxfwj")), Qt::LeftButton);
        QVERIFY(driver.done());
    }
};

// Supplies main() with the QApplication that widgets need and runs the private slots. The class is
// defined in this source file, so the moc output included below has to come after it.
QTEST_MAIN(WindowLooksTest)
#include "window_looks_test.moc"
