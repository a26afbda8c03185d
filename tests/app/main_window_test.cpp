/*
 * Drives the real main window through Qt Test and compares what it shows, draws and logs with
 * fixed expectations. A fresh environment and window are made before each test and torn down after
 * it, so values entered in one test are not offered in the next. The layout tests read widgets
 * found by object name and sample rendered pixels. The command tests click a button while a
 * DialogDriver answers the modal dialogs in a fixed order, then compare the log text, the caret
 * and the stored parameters.
 */
#include <QDate>
#include <QFontInfo>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include "command_button.h"
#include "dialog_driver.h"
#include "log_view.h"
#include "main_window.h"
#include "test_environment.h"

using cheheng::CommandButton;
using cheheng::MainWindow;
using cheheng::test::DialogDriver;
using Look = CommandButton::Look;

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<cheheng::test::TestEnvironment> env;
    // Declared after env so that it is also destroyed before it: the window is built from the
    // environment that env provides.
    std::unique_ptr<MainWindow> window;
    QDate dayStarted; // the date just before the window was made

    // Samples what is actually painted, not the palette, so a style that ignores the wanted colour
    // is noticed. The point is close to the top left corner, inside the border and away from the
    // middle of the face.
    QColor faceAt(CommandButton* button) {
        const QImage image = button->grab().toImage();
        return image.pixelColor(4, 4);
    }
    // Gives nullptr when no action has that object name, so check the result before using it where
    // the name may be absent.
    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromUtf8(name)); }

    // Clicks a button and answers its dialogs; fails if a dialog was not met.
    void clickThrough(const char* button, std::deque<DialogDriver::Step> steps) {
        // The driver must exist before the click. The command runs inside mouseClick, which
        // returns only when its dialogs are closed, and it is the driver's timer, firing in the
        // dialogs' own event loops, that answers them.
        DialogDriver driver(std::move(steps));
        QTest::mouseClick(window->button(QString::fromUtf8(button)), Qt::LeftButton);
        // This also fails when a dialog came up for which no step was left. A failed check here
        // leaves only this helper; the calling test runs on to its next line.
        QVERIFY2(driver.done(), "not every expected dialog appeared");
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

  private slots:
    void init() {
        env = std::make_unique<cheheng::test::TestEnvironment>();
        // Taken before the window is made, so that a midnight passing during construction still
        // leaves the shown date between this day and the current one.
        dayStarted = QDate::currentDate();
        window = std::make_unique<MainWindow>(env->environment());
        window->show();
        // The tests read geometry, visibility and grabbed pixels, which are settled only once the
        // window is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        // The window goes first, while the environment it was made from still exists.
        window.reset();
        env.reset();
    }

    void windowHasItsCaptionAndClientArea() {
        QCOMPARE(window->windowTitle(), QStringLiteral("澈衡测量综合程序"));
        QCOMPARE(window->width(), 682);
        // The menu bar is taken off because its height depends on the style; the 542 pixels are
        // the area below it, status bar included.
        QCOMPARE(window->height() - window->menuBar()->height(), 542);
        QStatusBar* bar = window->statusBar();
        QCOMPARE(bar->objectName(), QStringLiteral("sbStatusBar"));
        QCOMPARE(bar->height(), 18);
        // QRect::bottom() is top + height - 1, so a bar that touches the lower edge ends at the
        // window's height less one.
        QCOMPARE(bar->geometry().bottom(), window->height() - 1);
        QCOMPARE(bar->width(), 682);
    }

    void buttonsStandAtTheirPlacesWithCaptionAndLook() {
        struct Expected {
            const char* name;
            const char* caption;
            int left, top;
            Look look;
        };
        // The columns are 56 pixels apart and the rows 32, while a button is 57 by 33. Neighbours
        // therefore share one pixel line: the first covers x 8 to 64 and the second starts at 64.
        const Expected buttons[] = {
            {"zxfwj", "直线方位角", 8, 8, Look::Standard},
            {"zx", "直线", 64, 8, Look::Standard},
            {"zxbx", "直线边线", 120, 8, Look::Cyan},
            {"yqx", "圆曲线", 176, 8, Look::Standard},
            {"yqxbx", "圆曲线边线", 232, 8, Look::Cyan},
            {"hhqx", "缓和曲线", 288, 8, Look::Standard},
            {"hhqxbx", "缓和曲线边线", 344, 8, Look::Cyan},
            {"szx", "竖直线", 400, 8, Look::Standard},
            {"szxbx", "竖直线边线", 456, 8, Look::Cyan},
            {"syqx", "竖圆曲线", 512, 8, Look::Standard},
            {"syqxbx", "竖圆曲线边线", 568, 8, Look::Cyan},
            {"zxbpfy1", "直线边坡放样1", 8, 40, Look::Standard},
            {"zxbpfy2", "直线边坡放样2", 64, 40, Look::Pink},
            {"yqxbpfy", "圆曲线边坡放样", 120, 40, Look::Pink},
            {"zxbxzbfs", "直线边线坐标反算", 176, 40, Look::Standard},
            {"yqxzbfs", "圆曲线坐标反算", 232, 40, Look::Pink},
            {"hhqxzbfs1", "缓曲坐标反算1", 288, 40, Look::Pink},
            {"zscx1", "正算程序1", 344, 40, Look::Pink},
            {"fscx1", "反算程序1", 400, 40, Look::Pink},
        };
        // Counting the visible buttons catches one that is shown but not in the table, which the
        // loop below would never look at.
        int visible = 0;
        for (CommandButton* b : window->findChildren<CommandButton*>())
            visible += b->isVisible();
        QCOMPARE(visible, int(std::size(buttons)));
        for (const Expected& e : buttons) {
            CommandButton* b = window->button(QString::fromUtf8(e.name));
            QVERIFY2(b, e.name);
            QVERIFY(b->isVisible());
            QCOMPARE(b->text(), QString::fromUtf8(e.caption));
            QCOMPARE(b->geometry(), QRect(e.left, e.top, 57, 33));
            // The look is tested twice, as the property here and as the painted face below, since
            // either could be right without the other.
            QCOMPARE(b->look(), e.look);
            const QColor face = faceAt(b);
            if (e.look == Look::Cyan) QCOMPARE(face, QColor(0, 255, 255));
            if (e.look == Look::Pink) QCOMPARE(face, QColor(255, 192, 192));
            if (e.look == Look::Standard) {
                QVERIFY2(face != QColor(0, 255, 255) && face != QColor(255, 192, 192), e.name);
                // the system's button face, give or take the style's shading
                const QColor system = b->palette().color(QPalette::Button);
                // Lightness runs from 0 to 255, so a difference under 40 allows for gradients and
                // shading but not for a plainly different face.
                QVERIFY2(qAbs(face.lightness() - system.lightness()) < 40, e.name);
            }
        }
        // This button must exist with its caption although it is neither visible nor enabled;
        // being hidden, it is not part of the count above.
        CommandButton* hidden = window->button(QStringLiteral("zszcx1"));
        QVERIFY(hidden);
        QCOMPARE(hidden->text(), QStringLiteral("正算子程序1"));
        QVERIFY(!hidden->isVisible());
        QVERIFY(!hidden->isEnabled());
    }

    void logIsBlueOnLightBlueInSongWithoutWrapping() {
        auto* log = window->findChild<cheheng::LogView*>(QStringLiteral("Text1"));
        QVERIFY(log);
        QCOMPARE(log->geometry(), QRect(8, 80, 609, 385));
        QCOMPARE(log->palette().color(QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(log->palette().color(QPalette::Base), QColor(192, 192, 255));
        QCOMPARE(log->font().families().value(0), QStringLiteral("宋体"));
        QCOMPARE(log->font().pointSizeF(), 14.25);
        // font() only repeats what was asked for, while QFontInfo tells which family was really
        // matched. Where 宋体 is not installed, a substitute with CJK in its name is accepted.
        const QString shown = QFontInfo(log->font()).family();
        QVERIFY2(shown.contains(QStringLiteral("CJK")) || shown == QStringLiteral("宋体") ||
                     shown == QStringLiteral("SimSun"),
                 qPrintable(shown));
        QCOMPARE(log->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(log->horizontalScrollBar()->isVisible());
        QVERIFY(log->verticalScrollBar()->isVisible());
        QVERIFY(!log->isReadOnly());
        // The face of the log as drawn.
        const QImage image = log->viewport()->grab().toImage();
        // The lower right corner of the viewport lies clear of any text and, being inside the
        // viewport, clear of the scroll bars, so it shows the bare background.
        QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(192, 192, 255));
    }

    void logKeepsCrLfAndTheCaretRule() {
        cheheng::LogView* log = window->log();
        // The second break is a lone line feed on purpose: the log is read back with CR LF at both
        // breaks. Setting the text leaves the caret at the start.
        log->setLogText("a\r\nb\nc");
        QCOMPARE(log->textCursor().position(), 0);
        QCOMPARE(log->logText(), std::string("a\r\nb\r\nc"));
        // The second argument decides the caret: with false it stays where it was, here 0, and
        // with true it moves to the end of the log.
        log->append("\r\nx=1.000", false);
        QCOMPARE(log->textCursor().position(), 0);
        log->append("\r\n非断空格\u00a0保留", true);
        // The no-break space is tested because Qt's own plain text conversion turns it into an
        // ordinary space; the log must return it unchanged.
        QCOMPARE(log->logText(), std::string("a\r\nb\r\nc\r\nx=1.000\r\n非断空格\u00a0保留"));
        // characterCount() includes the closing paragraph mark, so the last place the caret can
        // take is one less.
        QCOMPARE(log->textCursor().position(), log->document()->characterCount() - 1);
    }

    // The record's log goes into the window before it is first shown (and the log
    // takes its size then, so that showing lays out only its first screen): it must
    // look and scroll as a log put into a window already shown.
    void aLogLoadedBeforeTheFirstShowLooksAndScrollsAsOneSetAfterIt() {
        std::string log;
        // Each line begins with its break, so the text starts with an empty line: 1500 results
        // make the 1501 blocks expected below, and result n stands in block n + 1.
        for (int n = 0; n < 1500; ++n) // a record's log: result lines, one of them long
            log += "\r\n测点桩号P=" + std::to_string(1000 + n) + ".250" +
                   (n == 700 ? std::string(300, '8') : std::string());
        MainWindow before(env->environment());
        before.log()->setLogText(log);
        before.show();
        QVERIFY(QTest::qWaitForWindowExposed(&before));
        window->log()->setLogText(log); // shown since init()

        for (cheheng::LogView* view : {before.log(), window->log()})
            QCOMPARE(view->document()->blockCount(), 1501);
        const QScrollBar* v[] = {before.log()->verticalScrollBar(), window->log()->verticalScrollBar()};
        const QScrollBar* h[] = {before.log()->horizontalScrollBar(), window->log()->horizontalScrollBar()};
        // One step a line: every line but those of the last screen lies above it at the end.
        QVERIFY(v[0]->maximum() > 1450);
        QCOMPARE(v[0]->maximum(), v[1]->maximum());
        QCOMPARE(v[0]->value(), 0);
        // Comparing the pictures pixel by pixel covers font, colours, margins and line positions
        // at once.
        QCOMPARE(before.log()->viewport()->grab().toImage(), window->log()->viewport()->grab().toImage());
        // The long line is found once it is laid out, by scrolling down to it.
        for (int k = 0; k < 2; ++k) {
            // Going to the end first and then back to 690 makes both views lay out lines beyond
            // the first screen. The long line, n = 700, is block 701 and so comes into view some
            // rows below the top.
            const_cast<QScrollBar*>(v[k])->setValue(v[k]->maximum());
            const_cast<QScrollBar*>(v[k])->setValue(690);
        }
        // The horizontal range may be updated only when events are processed, so this check is
        // repeated with the event loop running until it holds or times out.
        QTRY_VERIFY(h[0]->maximum() > 0);
        QCOMPARE(h[0]->maximum(), h[1]->maximum());
        QCOMPARE(before.log()->viewport()->grab().toImage(), window->log()->viewport()->grab().toImage());
    }

    void creditLabelIsBlueUnderlinedWithThePicturePointer() {
        auto* label = window->findChild<QLabel*>(QStringLiteral("Label2"));
        QVERIFY(label);
        QCOMPARE(label->pos(), QPoint(8, 496));
        // The label is exactly as large as its text needs, so its underline and pointer do not
        // reach into empty space beside it.
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->font().underline());
        QCOMPARE(label->font().pointSizeF(), 9.0);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // Qt reports this shape for a cursor made from a picture, so the picture itself has to be
        // checked by its size.
        QCOMPARE(label->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(label->cursor().pixmap().size(), QSize(17, 26));
        QVERIFY(!label->text().isEmpty());
    }

    void statusBarShowsTodayAndTheTime() {
        auto* date = window->findChild<QLabel*>(QStringLiteral("sbrDate"));
        auto* time = window->findChild<QLabel*>(QStringLiteral("sbrTime"));
        auto* text = window->findChild<QLabel*>(QStringLiteral("sbrText"));
        QVERIFY(date && time && text);
        // The panel shows the date of its last tick, which lies between the start of
        // the window and now: across midnight either day.
        const QString shown = date->text();
        const QDate today = QDate::currentDate();
        const auto written = [](QDate day) { return day.toString(QStringLiteral("yyyy/M/d")); };
        QVERIFY2(shown == written(today) || shown == written(dayStarted), qPrintable(shown));
        // Parsing gives an invalid time when the text does not fit the format, so this checks the
        // form without depending on the clock.
        QVERIFY(QTime::fromString(time->text(), QStringLiteral("H:mm")).isValid());
        QVERIFY(date->width() >= 96 && time->width() >= 96);
        QVERIFY(text->text().isEmpty());
        QVERIFY(text->width() > date->width());
        QVERIFY(date->x() < time->x());
    }

    void menusHaveTheirItemsAndStates() {
        struct Item {
            const char* name;
            const char* text;
            bool enabled, checkable, checked;
        };
        // The toolbar item is expected to be disabled and yet checked, so its two states have to
        // be compared separately.
        const Item items[] = {
            {"mnuFileNew", "新建(&N)", true, false, false},
            {"mnuFileOpen", "打开(&O)...", true, false, false},
            {"mnuFileExit", "退出(&X)", true, false, false},
            {"mnuViewToolbar", "工具栏(&T)", false, true, true},
            {"mnuViewStatusBar", "状态栏(&B)", true, true, true},
            {"mnuViewOptions", "选项(&O)...", false, false, false},
            {"mnuHelpSearchForHelpOn", "搜索帮助主题(&S)...", true, false, false},
            {"mnuHelpAbout", "关于(&A) ", true, false, false},
        };
        QStringList titles;
        for (QAction* top : window->menuBar()->actions())
            titles << top->text();
        QCOMPARE(titles, (QStringList{"文件(&F)", "视图(&V)", "线路(&R)", "坐标(&C)", "帮助(&H)"}));
        // Runs parallel to items: entry k names the menu that holds item k, so an item added above
        // needs its menu added here at the same place.
        const char* menus[] = {"mnuFile", "mnuFile", "mnuFile", "mnuView",
                               "mnuView", "mnuView", "mnuHelp", "mnuHelp"};
        for (std::size_t k = 0; k < std::size(items); ++k) {
            QAction* a = action(items[k].name);
            QVERIFY2(a, items[k].name);
            QCOMPARE(a->text(), QString::fromUtf8(items[k].text));
            QCOMPARE(a->isEnabled(), items[k].enabled);
            QCOMPARE(a->isCheckable(), items[k].checkable);
            QCOMPARE(a->isChecked(), items[k].checked);
            auto* menu = window->findChild<QMenu*>(QString::fromUtf8(menus[k]));
            QVERIFY(menu && menu->actions().contains(a));
        }
        auto* file = window->findChild<QMenu*>(QStringLiteral("mnuFile"));
        // Separators count as actions too, so this also says that the file menu has none.
        QCOMPARE(file->actions().size(), 3);
        QCOMPARE(action("mnuFileNew")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    }

    void lineAzimuthRunsThroughTheRealPrompts() {
        clickThrough("zxfwj", {
                                  DialogDriver::prompt("起点x0？", "0", "1000"),
                                  DialogDriver::prompt("起点y0？", "0", "2000"),
                                  DialogDriver::prompt("线段另一点x1？", "0", "1100"),
                                  DialogDriver::prompt("线段另一点y1？", "0", "2050"),
                              });
        // x points north and y east: from (1000, 2000) to (1100, 2050) the differences are 100 and
        // 50, and atan(50 / 100) is 26.565051 degrees.
        QCOMPARE(window->log()->logText(), std::string("\r\n方位角q=26.565051"));
        QCOMPARE(window->log()->textCursor().position(), window->log()->document()->characterCount() - 1);
        // The next run offers what was entered.
        clickThrough("zxfwj", {
                                  DialogDriver::prompt("起点x0？", "1000", "abc"),
                                  DialogDriver::message("输入有误,请输入数字!"),
                                  DialogDriver::prompt("起点x0？", "abc", "5"),
                                  DialogDriver::prompt("起点y0？", "2000", "5"),
                                  DialogDriver::prompt("线段另一点x1？", "1100", "5"),
                                  DialogDriver::prompt("线段另一点y1？", "2050", "5"),
                                  DialogDriver::message("输入有误,x0,y0,x1,y1相等,请重输!"),
                                  // Asked again, offering what was entered.
                                  DialogDriver::prompt("起点x0？", "5", "", true),
                              });
        // Still the one line of the first run: neither the refused entries nor the cancelled round
        // added anything.
        QCOMPARE(window->log()->logText(), std::string("\r\n方位角q=26.565051"));
        clickThrough("zxfwj", {DialogDriver::prompt("起点x0？", "5", "", true)});
        // A value is stored when its prompt is confirmed, so the 5 outlives the cancelled command
        // and is offered by the next one.
        QCOMPARE(window->params()[cheheng::P::x0], 5.0);
        QCOMPARE(window->log()->logText(), std::string("\r\n方位角q=26.565051"));
    }

    void theCancelButtonEndsTheCommandKeepingWhatWasConfirmed() {
        window->log()->setLogText("\r\n之前的日志");
        clickThrough("zxfwj", {
                                  DialogDriver::prompt("起点x0？", "0", "7"),
                                  DialogDriver::promptCancelledByButton("起点y0？", "0", "9"),
                              });
        QCOMPARE(window->params()[cheheng::P::x0], 7.0);
        // The 9 was typed but never confirmed, so the stored value is untouched.
        QCOMPARE(window->params()[cheheng::P::y0], 0.0);
        QCOMPARE(window->log()->logText(), std::string("\r\n之前的日志"));
        // The next click starts the command anew.
        clickThrough("zxfwj", {DialogDriver::promptCancelledByButton("起点x0？", "7", "")});
        QCOMPARE(window->params()[cheheng::P::x0], 7.0);
    }

    void aZeroRadiusIsAskedAgainThroughTheRealPrompts() {
        // The zero radius is refused only after the last prompt, and then the radius alone is
        // asked again; the other answers stand. With R = 100 and an arc of 150 - 100 = 50 the
        // angle is 0.5 rad, giving x = 100 sin 0.5 = 47.943 and y = 100 (1 - cos 0.5) = 12.242.
        clickThrough("yqx", {
                                DialogDriver::prompt("计算桩号？", "0", "150"),
                                DialogDriver::prompt("起点桩号？", "0", "100"),
                                DialogDriver::prompt("曲线半径？", "0", "0"),
                                DialogDriver::prompt("起点方位角？五位小数以上!", "0", "0"),
                                DialogDriver::prompt("起点x？", "0", "0"),
                                DialogDriver::prompt("起点Y？", "0", "0"),
                                DialogDriver::prompt("1顺,2逆？", "", "1"),
                                DialogDriver::message("输入有误,曲线半径不能为0,请重输!"),
                                DialogDriver::prompt("曲线半径？", "0", "100"),
                            });
        QCOMPARE(window->log()->logText(),
                 std::string("\r\nx(水平圆曲线中线北坐标)=47.943\r\ny(水平圆曲线中线东坐标)=12.242"));
    }

    // The straight logs the azimuth line of the line azimuth it runs, then finds its
    // point out of range: the log ends as it did before the click, the user's own
    // text and caret rule kept.
    void aWithdrawnCommandTakesItsLinesBackOutOfTheLog() {
        window->log()->setLogText("我的笔记\r\n");
        window->log()->append("\r\n上次", false);
        const std::string before = window->log()->logText();
        // Each station fits a double, but their difference, 3.4e308, exceeds the largest one,
        // about 1.8e308. The overflow thus appears only in the calculation, after the azimuth line
        // has been logged.
        clickThrough("zx", {
                               DialogDriver::prompt("计算桩号？", "0", "1.7e308"),
                               DialogDriver::prompt("起点桩号？", "0", "-1.7e308"),
                               DialogDriver::prompt("起点x0？", "0", "0"),
                               DialogDriver::prompt("起点y0？", "0", "0"),
                               DialogDriver::prompt("线段另一点x1？", "0", "100"),
                               DialogDriver::prompt("线段另一点y1？", "0", "0"),
                               DialogDriver::message("输入有误,计算结果超出数值范围,请检查输入的数据!"),
                           });
        QCOMPARE(window->log()->logText(), before);
        QCOMPARE(window->log()->textCursor().position(), window->log()->document()->characterCount() - 1);
        // The log goes on from there.
        clickThrough("zxfwj", {
                                  DialogDriver::prompt("起点x0？", "0", "0"),
                                  DialogDriver::prompt("起点y0？", "0", "0"),
                                  DialogDriver::prompt("线段另一点x1？", "100", "100"),
                                  DialogDriver::prompt("线段另一点y1？", "0", "0"),
                              });
        // Only the log lines were withdrawn: the prompts above offer the 100 entered before. The
        // line from (0, 0) to (100, 0) runs due north, hence the azimuth 0.
        QCOMPARE(window->log()->logText(), before + "\r\n方位角q=0.000000");
    }

    void exitClosesTheWindow() {
        // trigger() runs the connected slots before it returns, so the window must be hidden by
        // the next line without waiting for events.
        action("mnuFileExit")->trigger();
        QVERIFY(!window->isVisible());
    }
};

// Supplies main() with the application object and runs the private slots in the order of their
// declaration. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
