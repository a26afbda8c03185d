// The route window: its tables (edit, undo, redo, paste, marks), the computed
// tables against published values, the plan's orientation and its cursor, the
// queries' log lines, the unsaved-route question and files that cannot be opened.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <cmath>

#include "core/number_text.h"
#include "dialog_driver.h"
#include "exchange/landxml.h"
#include "exchange/route_csv.h"
#include "exchange/route_workbook.h"
#include "log_view.h"
#include "main_window.h"
#include "plan_view.h"
#include "platform.h"
#include "route_menu.h"
#include "route_test_data.h"
#include "route_window.h"
#include "route_window_fixture.h"
#include "stake_list_dialog.h"
#include "table_copy.h"
#include "test_environment.h"

using cheheng::MainWindow;
using cheheng::RouteTableKind;
using cheheng::RouteTableModel;
using cheheng::RouteWindow;
using cheheng::test::DialogDriver;

namespace {

constexpr double kPi = 3.14159265358979323846;

using cheheng::test::kProfile;
using cheheng::test::kPublishedElements;
using cheheng::test::kSections;

// The circular curve of the published example: deflection 43°36′ right, R 300,
// JD at K5+119.99; BP 319.99 m before it heading north, EP 500 m after it.
QString circleJdTable() {
    const double a = 43.6 * kPi / 180;
    const double ex = 319.99 + 500 * std::cos(a), ey = 500 * std::sin(a);
    return QStringLiteral("BP\t0\t0\tK4+800\t\t\t\nJD1\t319.99\t0\t\t300\t0\t0\nEP\t%1\t%2\t\t\t\t\n")
        .arg(QString::number(ex, 'f', 9), QString::number(ey, 'f', 9));
}

double number(const QString& text) {
    return cheheng::parseNumber(text.toStdString()).value_or(NAN);
}

double stationValue(const QString& text) {
    const cheheng::StationParse p = cheheng::parseStation(text.toStdString());
    return p.station ? p.station->value : NAN;
}

QString f3(double v) {
    return QString::fromStdString(cheheng::formatFixed(v, 3));
}

// Clicks a button of the message box open, found by its name, after checking its text.
DialogDriver::Step answerBox(QString name, QString text, QString button) {
    return [=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box, "expected a message box");
        QCOMPARE(box->objectName(), name);
        QCOMPARE(box->windowTitle(), QStringLiteral("澈衡测量综合程序"));
        QCOMPARE(box->text(), text);
        auto* b = box->findChild<QPushButton*>(button);
        QVERIFY2(b, qPrintable(button));
        b->click();
    };
}

// A message box whose text begins with `start` and holds every one of `parts`.
DialogDriver::Step messageHolding(QString start, QStringList parts) {
    return [=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box, "expected a message box");
        QVERIFY2(box->text().startsWith(start), qPrintable(box->text()));
        for (const QString& p : parts)
            QVERIFY2(box->text().contains(p), qPrintable(box->text() + QStringLiteral(" lacks ") + p));
        box->button(QMessageBox::Ok)->click();
    };
}

} // namespace

class RouteWindowTest : public QObject, public cheheng::test::RouteWindowFixture {
    Q_OBJECT

    RouteTableModel* model(RouteTableKind kind) { return routes->document()->table(kind); }
    QUndoStack* undo() { return routes->document()->undoStack(); }
    void paste(RouteTableKind kind, const QString& text) {
        // Over the blank rows a new route starts with.
        RouteTableModel* m = model(kind);
        QVERIFY(m->isBlank());
        QVERIFY(m->paste(m->index(0, 0), text).isEmpty());
    }
    void typeElementRoute() {
        routes->document()->setPlanKind(RouteTableKind::Elements);
        paste(RouteTableKind::Elements, kPublishedElements);
        paste(RouteTableKind::Profile, kProfile);
        paste(RouteTableKind::Sections, kSections);
        QVERIFY(routes->document()->route());
    }
    void typeCircleRoute() { paste(RouteTableKind::Jd, circleJdTable()); }
    QString cell(RouteTableKind kind, int row, int column) {
        return model(kind)->data(model(kind)->index(row, column)).toString();
    }
    template <class T> T* child(const char* name) {
        T* w = routes->findChild<T*>(QString::fromUtf8(name));
        if (!w) qWarning("no child %s", name);
        return w;
    }
    // The computed table's text at a row and column.
    QString computed(const char* table, int row, int column) {
        auto* view = child<QTableView>(table);
        return view->model()->data(view->model()->index(row, column)).toString();
    }
    int computedRow(const char* table, const QString& first) {
        auto* view = child<QTableView>(table);
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->data(view->model()->index(r, 0)).toString() == first) return r;
        return -1;
    }

  private slots:
    void init() { openWindows(true); }
    void cleanup() { closeWindows(); }

    void menuStandsBetweenViewAndHelp() {
        QStringList titles;
        for (QAction* top : window->menuBar()->actions())
            titles << top->text();
        QCOMPARE(titles, (QStringList{"文件(&F)", "视图(&V)", "线路(&R)", "坐标(&C)", "帮助(&H)"}));
        auto* menu = window->findChild<QMenu*>(QStringLiteral("mnuRoute"));
        QVERIFY(menu);
        QStringList items;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) items << a->text();
        QCOMPARE(items, (QStringList{"新建线路(&N)", "打开线路(&O)...", "最近打开的线路", "保存线路(&S)",
                                     "另存为(&A)...", "导出 LandXML(&E)...", "显示线路窗口(&W)"}));
        for (const char* name : {"mnuRouteSave", "mnuRouteSaveAs"}) {
            auto* a = window->findChild<QAction*>(QString::fromUtf8(name));
            QVERIFY(a && a->isEnabled());
        }
    }

    void editsAreCheckedUndoneAndRedone() {
        typeCircleRoute();
        RouteTableModel* jd = model(RouteTableKind::Jd);
        QVERIFY(routes->document()->route());
        const QString t1 = computed("curvesTable", 0, 8);
        // The published curve: T 119.99, L 228.29, E 23.11, J 11.69.
        QVERIFY2(std::abs(number(t1) - 119.99) < 0.01, qPrintable(t1));
        QVERIFY(std::abs(number(computed("curvesTable", 0, 10)) - 228.29) < 0.01);
        QVERIFY(std::abs(number(computed("curvesTable", 0, 11)) - 23.11) < 0.01);
        QVERIFY(std::abs(number(computed("curvesTable", 0, 12)) - 11.69) < 0.01);
        const int zy = computedRow("keyPointsTable", QStringLiteral("ZY"));
        const int qz = computedRow("keyPointsTable", QStringLiteral("QZ"));
        const int yz = computedRow("keyPointsTable", QStringLiteral("YZ"));
        QVERIFY(zy >= 0 && qz > zy && yz > qz);
        QVERIFY(std::abs(stationValue(computed("keyPointsTable", zy, 2)) - 5000.00) < 0.01);
        QVERIFY(std::abs(stationValue(computed("keyPointsTable", qz, 2)) - 5114.14) < 0.01);
        QVERIFY(std::abs(stationValue(computed("keyPointsTable", yz, 2)) - 5228.29) < 0.01);

        // An edit as the table's editor makes it: R 300 → 500 lengthens the tangent.
        const int r = jd->columnOf(QStringLiteral("R"));
        QVERIFY(jd->setData(jd->index(1, r), QStringLiteral("500")));
        QVERIFY(routes->document()->isModified());
        const double t500 = 500 * std::tan(43.6 / 2 * kPi / 180);
        QVERIFY(std::abs(number(computed("curvesTable", 0, 8)) - t500) < 1e-3);
        // Ctrl+Z in the table undoes it, Ctrl+Y redoes it.
        auto* view = child<QTableView>("planTable");
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(RouteTableKind::Jd, 1, r), QStringLiteral("300"));
        QCOMPARE(computed("curvesTable", 0, 8), t1);
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(cell(RouteTableKind::Jd, 1, r), QStringLiteral("500"));
        QVERIFY(std::abs(number(computed("curvesTable", 0, 8)) - t500) < 1e-3);

        // Delete clears the chosen cells, one step back; while a cell is being
        // edited the key is the editor's.
        view->setCurrentIndex(jd->index(1, r));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(cell(RouteTableKind::Jd, 1, r), QString());
        undo()->undo();
        QCOMPARE(cell(RouteTableKind::Jd, 1, r), QStringLiteral("500"));
        view->edit(jd->index(1, r));
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(editor->text(), QStringLiteral("00"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(cell(RouteTableKind::Jd, 1, r), QStringLiteral("500"));

        // Rows inserted and deleted, each one step back.
        QCOMPARE(jd->rowCount(), 8); // the three typed over the blank rows of a new route
        jd->insertBlankRows(1, 2);
        QCOMPARE(jd->rowCount(), 10);
        QVERIFY(routes->document()->route()); // blank rows are no rows
        jd->removeRowList({0, 2});
        QCOMPARE(jd->rowCount(), 8);
        QCOMPARE(cell(RouteTableKind::Jd, 0, 0), QString());
        QCOMPARE(cell(RouteTableKind::Jd, 1, 0), QStringLiteral("JD1"));
        undo()->undo();
        QCOMPARE(jd->rowCount(), 10);
        QCOMPARE(cell(RouteTableKind::Jd, 0, 0), QStringLiteral("BP"));
        undo()->undo();
        QCOMPARE(jd->rowCount(), 8);
        QCOMPARE(cell(RouteTableKind::Jd, 1, 0), QStringLiteral("JD1"));
    }

    void pasteTakesASpreadsheetBlock() {
        typeElementRoute();
        RouteTableModel* el = model(RouteTableKind::Elements);
        // The header row left out; every row of the block in; K-notation as typed.
        QCOMPARE(cell(RouteTableKind::Elements, 0, 0), QStringLiteral("K7+000"));
        QCOMPARE(cell(RouteTableKind::Elements, 4, 0), QString());
        QCOMPARE(cell(RouteTableKind::Elements, 3, 0), QStringLiteral("K9+900.413"));
        QCOMPARE(cell(RouteTableKind::Elements, 2, 7), QStringLiteral("右"));
        // The published key points, to the table's rounding (0.4 mm).
        struct Key {
            const char* name;
            double station, x, y;
        } keys[] = {{"ZH", 8552.052, 39025.584, 70901.283},
                    {"HY", 8752.052, 38987.2071, 70705.0275},
                    {"YH", 9900.413, 39170.3263, 69590.9925},
                    {"EP", 10100.413, 39269.5055, 69417.3477}};
        for (const Key& k : keys) {
            const int row = computedRow("keyPointsTable", QString::fromUtf8(k.name));
            QVERIFY2(row >= 0, k.name);
            QVERIFY(std::abs(stationValue(computed("keyPointsTable", row, 2)) - k.station) < 1e-6);
            QVERIFY2(std::abs(number(computed("keyPointsTable", row, 3)) - k.x) < 0.0015, k.name);
            QVERIFY2(std::abs(number(computed("keyPointsTable", row, 4)) - k.y) < 0.0015, k.name);
        }
        const int ep = computedRow("keyPointsTable", QStringLiteral("EP"));
        QCOMPARE(computed("keyPointsTable", ep, 5), QStringLiteral("300.794336"));
        routes->setAnglesDms(true);
        QCOMPARE(computed("keyPointsTable", ep, 5), QStringLiteral("300°47′39.6″"));
        routes->setAnglesDms(false);

        // A block from a spreadsheet with quoted cells and a column too many, over
        // the second row: the cells taken as they stand, the extra column left out
        // and said so; one step undoes it all.
        const int before = undo()->index();
        const QString note = el->paste(el->index(1, 5), QStringLiteral("\"∞\"\t\"1,800\"\t右\t多余\r\n"));
        QVERIFY2(note.contains(QStringLiteral("1 列")), qPrintable(note));
        QCOMPARE(cell(RouteTableKind::Elements, 1, 6), QStringLiteral("1,800"));
        QCOMPARE(undo()->index(), before + 1);
        QVERIFY(!routes->document()->route()); // "1,800" is no number
        undo()->undo();
        QCOMPARE(cell(RouteTableKind::Elements, 1, 6), QStringLiteral("1800"));
        QVERIFY(routes->document()->route());

        // Rows pasted below the last are added, and taken back with the paste.
        // A copy of a row's first and last cells: the rectangle with its headers, the
        // cells between left empty; pasted back, the headers are no row.
        const QString copied = cheheng::selectionText(*el, {el->index(3, 0), el->index(3, 7)});
        QCOMPARE(copied, QStringLiteral("起点桩号\tX\tY\t方位角\t长度\t起点半径\t终点半径\t转向\r\n"
                                        "K9+900.413\t\t\t\t\t\t\t右\r\n"));
        QCOMPARE(el->rowCount(), 8);
        el->paste(el->index(7, 4), QStringLiteral("10\r\n20\r\n"));
        QCOMPARE(el->rowCount(), 9);
        QCOMPARE(cell(RouteTableKind::Elements, 8, 4), QStringLiteral("20"));
        undo()->undo();
        QCOMPARE(el->rowCount(), 8);
        QCOMPARE(cell(RouteTableKind::Elements, 7, 4), QString());

        // Through the clipboard and the table's own key, as a user pastes.
        QApplication::clipboard()->setText(QStringLiteral("∞\t1800"));
        auto* view = child<QTableView>("planTable");
        view->setFocus();
        view->setCurrentIndex(el->index(3, 5));
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cell(RouteTableKind::Elements, 3, 5), QStringLiteral("∞"));
        QCOMPARE(cell(RouteTableKind::Elements, 3, 6), QStringLiteral("1800"));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(RouteTableKind::Elements, 3, 5), QStringLiteral("1800"));
    }

    void everyTableCopiesItsSelection() {
        typeElementRoute();
        auto* tabs = child<QTabWidget>("routeTabs");
        auto* copy = child<QAction>("routeCopy");
        auto* paste = child<QAction>("routePaste");
        auto select = [](QTableView* view, std::initializer_list<std::pair<int, int>> cells) {
            view->selectionModel()->clearSelection();
            for (auto [r, c] : cells)
                view->selectionModel()->select(view->model()->index(r, c), QItemSelectionModel::Select);
        };
        auto shown = [](QTableView* view, int r, int c) {
            return view->model()->data(view->model()->index(r, c)).toString();
        };

        // The element table through 编辑 > 复制: the block of rows 1 and 2, columns 0 to 4,
        // as the published table gives them.
        auto* plan = child<QTableView>("planTable");
        tabs->setCurrentWidget(plan);
        select(plan, {{1, 0}, {1, 1}, {2, 4}});
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral(
                     "起点桩号\tX\tY\t方位角\t长度\r\nK8+552.052\t39025.584\t\t\t\r\n\t\t\t\t1148.361\r\n"));

        // 主点: nothing selected, nothing to copy; then its own cells, not the plan's.
        auto* keys = child<QTableView>("keyPointsTable");
        tabs->setCurrentWidget(keys);
        keys->selectionModel()->clearSelection();
        QVERIFY(!copy->isEnabled());
        QVERIFY(!paste->isEnabled()); // a computed table takes no paste
        const int zh = computedRow("keyPointsTable", QStringLiteral("ZH"));
        QVERIFY(zh >= 0);
        select(keys, {{zh, 0}, {zh, 2}});
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("主点\t所属\t桩号\r\nZH\t\tK8+552.052\r\n"));

        // 竖曲线要素 by the key Ctrl+C: the header and the cells as shown.
        {
            auto* view = child<QTableView>("verticalCurvesTable");
            tabs->setCurrentWidget(view);
            select(view, {{0, 0}, {0, 1}});
            view->setFocus();
            QApplication::clipboard()->clear();
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
            const QString header = view->model()->headerData(0, Qt::Horizontal).toString() + '\t' +
                                   view->model()->headerData(1, Qt::Horizontal).toString();
            QCOMPARE(QApplication::clipboard()->text(),
                     header + "\r\n" + shown(view, 0, 0) + '\t' + shown(view, 0, 1) + "\r\n");
        }
        // The crest (115 m at K8+500), its station read back from a copy of its cell.
        auto* vertical = child<QTableView>("verticalCurvesTable");
        int crest = -1;
        for (int r = 0; r < vertical->model()->rowCount(); ++r)
            if (std::abs(number(shown(vertical, r, 2)) - 115) < 1e-9) crest = r;
        QVERIFY(crest >= 0);
        select(vertical, {{crest, 1}});
        const QStringList crestLines =
            cheheng::selectionText(*vertical->model(), vertical->selectionModel()->selectedIndexes())
                .split(QStringLiteral("\r\n"));
        QCOMPARE(crestLines.value(0), QStringLiteral("桩号"));
        QCOMPARE(stationValue(crestLines.value(1)), 8500.0);

        // The stake list's preview.
        cheheng::StakeListDialog* stakes = routes->showStakeList();
        QApplication::setActiveWindow(stakes); // the offscreen platform leaves the route window active
        QVERIFY(QTest::qWaitForWindowActive(stakes));
        QTableView* preview = stakes->preview();
        QVERIFY(preview->model()->rowCount() > 2);
        select(preview, {{2, 0}, {2, 1}});
        preview->setFocus();
        QTest::keyClick(preview, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 preview->model()->headerData(0, Qt::Horizontal).toString() + '\t' +
                     preview->model()->headerData(1, Qt::Horizontal).toString() + "\r\n" +
                     shown(preview, 2, 0) + '\t' + shown(preview, 2, 1) + "\r\n");
        stakes->reject();

        // 曲线要素 of a JD route: JD1 at K5+119.99 with its header.
        routes->document()->setPlanKind(RouteTableKind::Jd);
        typeCircleRoute();
        QVERIFY(routes->document()->route());
        auto* curves = child<QTableView>("curvesTable");
        tabs->setCurrentWidget(curves);
        const int jd1 = computedRow("curvesTable", QStringLiteral("JD1"));
        QVERIFY(jd1 >= 0);
        select(curves, {{jd1, 0}, {jd1, 1}});
        copy->trigger();
        const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("交点号\t交点桩号"));
        QCOMPARE(lines.value(1).section('\t', 0, 0), QStringLiteral("JD1"));
        QVERIFY(std::abs(stationValue(lines.value(1).section('\t', 1, 1)) - 5119.99) < 0.001);
    }

    void elementAzimuthsAreShownRoundedOrInDms() {
        routes->document()->setPlanKind(RouteTableKind::Elements);
        RouteTableModel* el = model(RouteTableKind::Elements);
        // An azimuth as a LandXML file's points give it, to the last bit of a double.
        QString published = kPublishedElements;
        published.replace(QStringLiteral("\t257.8746719\t1552.052"),
                          QStringLiteral("\t257.87467189999998\t1552.052"));
        paste(RouteTableKind::Elements, published);
        const int az = el->columnOf(QStringLiteral("方位角"));
        const QModelIndex first = el->index(0, az);
        routes->setAnglesDms(false);
        QCOMPARE(el->data(first, Qt::EditRole).toString(), QStringLiteral("257.87467189999998"));
        QCOMPARE(el->data(first, Qt::DisplayRole).toString(), QStringLiteral("257.8746719"));
        // 0.8746719° = 52.480314′, 0.480314′ = 28.81884″.
        routes->setAnglesDms(true);
        QCOMPARE(el->data(first, Qt::DisplayRole).toString(), QStringLiteral("257°52′28.8″"));
        QCOMPARE(el->data(first, Qt::EditRole).toString(), QStringLiteral("257.87467189999998"));
        // A copy takes the cell as typed, not as shown.
        QCOMPARE(cheheng::selectionText(*el, {first}).split(QStringLiteral("\r\n")).value(1),
                 QStringLiteral("257.87467189999998"));
        routes->setAnglesDms(false);
    }

    void aStationTypedOutOfOrderIsMarkedWhereItWasTyped() {
        typeElementRoute();
        // The profile K7+000, K8+500, K10+100.413: K8+500 typed as K10+500 goes past
        // the next PVI. The library finds it on the next row; the row typed is marked too.
        RouteTableModel* profile = model(RouteTableKind::Profile);
        const int station = profile->columnOf(QStringLiteral("桩号"));
        QVERIFY(profile->setData(profile->index(1, station), QStringLiteral("K10+500")));
        QVERIFY(!routes->document()->route());
        for (int row : {1, 2})
            QCOMPARE(profile->data(profile->index(row, station), Qt::BackgroundRole).value<QColor>(),
                     cheheng::kErrorBackground);
        QVERIFY(!profile->data(profile->index(0, station), Qt::BackgroundRole).isValid());
    }

    void fileDialogsStartInTheRoutesFolderAndNameKindsInChinese() {
        const QString dir = env->root.filePath(QStringLiteral("线路文件夹"));
        QDir().mkpath(QDir(dir).filePath(QStringLiteral("子文件夹")));
        QFile plan(QDir(dir).filePath(QStringLiteral("交点.csv")));
        QVERIFY(plan.open(QIODevice::WriteOnly));
        plan.write(
            "交点号,X,Y,桩号,R,Ls1,Ls2\r\nBP,0,0,4800,,,\r\nJD1,319.99,0,,300,0,0\r\nEP,681.6,345.0,,,,\r\n");
        plan.close();
        QFile book(QDir(dir).filePath(QStringLiteral("旧线路.xlsx")));
        QVERIFY(book.open(QIODevice::WriteOnly));
        book.close();
        cheheng::RouteSource source;
        source.plan = plan.fileName();
        QVERIFY(routes->files()->openSource(source));
        QCOMPARE(QDir(routes->files()->folder()), QDir(dir));
        // 另存为 opens in the route's folder, its 类型 column in Chinese.
        DialogDriver driver({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY2(dialog, "expected a file dialog");
            QCOMPARE(QDir(dialog->directory()), QDir(dir));
            auto* files = dialog->findChild<QFileSystemModel*>();
            QVERIFY(files);
            const QModelIndex sub = files->index(QDir(dir).filePath(QStringLiteral("子文件夹")));
            QTRY_COMPARE(files->type(sub), QStringLiteral("文件夹"));
            QTRY_COMPARE(files->type(files->index(book.fileName())), QStringLiteral("Excel 工作簿"));
            dialog->reject();
        }});
        QVERIFY(!routes->files()->saveRouteAs());
        QVERIFY(driver.done());
    }

    void copiedCellsAreQuotedAsASpreadsheetDoes() {
        // A cell with a tab, one with a quote, one with a line break, and a hole.
        QStandardItemModel m(2, 3);
        m.setHorizontalHeaderLabels({QStringLiteral("点名"), QStringLiteral("说\"明"), QStringLiteral("X")});
        m.setItem(0, 0, new QStandardItem(QStringLiteral("a\tb")));
        m.setItem(0, 1, new QStandardItem(QStringLiteral("6\"")));
        m.setItem(1, 0, new QStandardItem(QStringLiteral("两\n行")));
        m.setItem(1, 2, new QStandardItem(QStringLiteral("1.000")));
        const QString text =
            cheheng::selectionText(m, {m.index(0, 0), m.index(0, 1), m.index(1, 0), m.index(1, 2)});
        QCOMPARE(text,
                 QStringLiteral("点名\t\"说\"\"明\"\tX\r\n\"a\tb\"\t\"6\"\"\"\t\r\n\"两\n行\"\t\t1.000\r\n"));
        // Nothing selected: nothing.
        QCOMPARE(cheheng::selectionText(m, {}), QString());
    }

    void faultsAreMarkedWithTheLibrarysText() {
        typeCircleRoute();
        RouteTableModel* jd = model(RouteTableKind::Jd);
        const int r = jd->columnOf(QStringLiteral("R"));
        // A cell that does not read: the reader's message on it.
        jd->setData(jd->index(1, r), QStringLiteral("3O0"));
        QVERIFY(!routes->document()->route());
        QCOMPARE(jd->data(jd->index(1, r), Qt::BackgroundRole).value<QColor>(), cheheng::kErrorBackground);
        QCOMPARE(jd->data(jd->index(1, r), Qt::ToolTipRole).toString(), QStringLiteral("半径不是数字“3O0”"));
        QVERIFY(!jd->data(jd->index(1, 0), Qt::BackgroundRole).isValid());
        // The views keep the last route, marked as stale.
        QVERIFY(routes->planView()->route());
        undo()->undo();
        QVERIFY(routes->document()->route());
        QVERIFY(!jd->data(jd->index(1, r), Qt::BackgroundRole).isValid());

        // A fault only the whole route shows: a transition too long for the
        // deflection. The route library's own messages, on the cells it names.
        const int ls1 = jd->columnOf(QStringLiteral("Ls1"));
        jd->setData(jd->index(1, ls1), QStringLiteral("400"));
        jd->setData(jd->index(1, ls1 + 1), QStringLiteral("400"));
        QVERIFY(!routes->document()->route());
        const cheheng::exchange::Read<cheheng::route::JdTable> read =
            cheheng::exchange::jdTableFromCells(jd->sheet());
        QVERIFY(read.ok());
        cheheng::route::RouteTables tables;
        tables.plan = *read.value;
        const cheheng::route::Built<cheheng::route::Route> built = cheheng::route::Route::build(tables);
        QVERIFY(!built.ok() && !built.errors.empty());
        for (const cheheng::route::Diagnostic& d : built.errors) {
            QVERIFY(d.line >= 1);
            const QModelIndex at =
                jd->index(d.line - 1, d.column.empty() ? 0 : jd->columnOf(QString::fromStdString(d.column)));
            QVERIFY(jd->data(at, Qt::ToolTipRole).toString().contains(QString::fromStdString(d.text)));
            QCOMPARE(jd->data(at, Qt::BackgroundRole).value<QColor>(), cheheng::kErrorBackground);
        }
        // And in the list of findings, placed as a file's message is.
        QVERIFY(!routes->document()->problems().empty());
        QCOMPARE(routes->document()->problems().front().place,
                 QString::fromStdString(
                     cheheng::exchange::describe(cheheng::exchange::inFile(built.errors.front(), "交点表"))));

        // A JD station that differs from the chained one warns: yellow, and the route builds.
        undo()->undo();
        undo()->undo();
        const int station = jd->columnOf(QStringLiteral("桩号"));
        jd->setData(jd->index(1, station), QStringLiteral("K5+120.500"));
        QVERIFY(routes->document()->route());
        QCOMPARE(jd->data(jd->index(1, station), Qt::BackgroundRole).value<QColor>(),
                 cheheng::kWarningBackground);
        QVERIFY(!jd->data(jd->index(1, station), Qt::ToolTipRole).toString().isEmpty());
    }

    void queriesGoIntoTheLog() {
        typeElementRoute();
        // K8+000 left 7.5 lies on the first element, a straight: independently,
        // 1000 m along the start azimuth and 7.5 m square to the left.
        const double az = 257.8746719 * kPi / 180, left = az - kPi / 2;
        const double x = 39351.594 + 1000 * std::cos(az) + 7.5 * std::cos(left);
        const double y = 72418.7097 + 1000 * std::sin(az) + 7.5 * std::sin(left);
        // On the +1% grade (the crest begins at K8+337.5): 110.000 on the centre
        // line, 109.850 at 7.5 m falling 2%.
        child<QLineEdit>("queryStation")->setText(QStringLiteral("K8+000"));
        child<QLineEdit>("queryOffset")->setText(QStringLiteral("左7.5"));
        child<QPushButton>("queryStationRun")->click();
        const QString forward =
            QStringLiteral("K8+000.000 左7.500: x=%1, y=%2, H=109.850, 方位角=257.874672").arg(f3(x), f3(y));
        QCOMPARE(QString::fromStdString(window->log()->logText()), QStringLiteral("\r\n") + forward);
        QVERIFY(child<QLabel>("queryStationAnswer")->text().contains(QStringLiteral("X = ") + f3(x)));

        // Skewed, and with the offset as a signed number: the same line with its angle.
        child<QLineEdit>("queryOffset")->setText(QStringLiteral("-7.5"));
        child<QLineEdit>("querySkew")->setText(QStringLiteral("60°00′00″"));
        child<QPushButton>("queryStationRun")->click();
        const double skew = az + 60 * kPi / 180; // the offset line, clockwise from the tangent
        const double sx = 39351.594 + 1000 * std::cos(az) - 7.5 * std::cos(skew);
        const double sy = 72418.7097 + 1000 * std::sin(az) - 7.5 * std::sin(skew);
        // Its elevation is that of its own foot: 1000 − 7.5·cos 60° along, 7.5·sin 60° left.
        const double sh = 100 + 0.01 * (1000 - 7.5 * 0.5) - 0.02 * 7.5 * std::sin(60 * kPi / 180);
        QVERIFY(
            QString::fromStdString(window->log()->logText())
                .endsWith(QStringLiteral(
                              "\r\nK8+000.000 左7.500 斜交角=60.000000: x=%1, y=%2, H=%3, 方位角=257.874672")
                              .arg(f3(sx), f3(sy), f3(sh))));
        child<QLineEdit>("querySkew")->clear();

        // The point back: station, offset, design elevation and the difference.
        window->log()->setLogText("");
        child<QLineEdit>("queryX")->setText(QString::number(x, 'f', 6));
        child<QLineEdit>("queryY")->setText(QString::number(y, 'f', 6));
        child<QLineEdit>("queryH")->setText(QStringLiteral("110"));
        child<QPushButton>("queryPointRun")->click();
        QCOMPARE(QString::fromStdString(window->log()->logText()),
                 QStringLiteral("\r\nx=%1, y=%2, H=110.000: K8+000.000 左7.500, 设计H=109.850, 高差=0.150")
                     .arg(f3(x), f3(y)));

        // A point before the start: said so, with the start and how far.
        window->log()->setLogText("");
        const double bx = 39351.594 - 12.345 * std::cos(az), by = 72418.7097 - 12.345 * std::sin(az);
        child<QLineEdit>("queryX")->setText(QString::number(bx, 'f', 6));
        child<QLineEdit>("queryY")->setText(QString::number(by, 'f', 6));
        child<QLineEdit>("queryH")->clear();
        child<QPushButton>("queryPointRun")->click();
        QCOMPARE(QString::fromStdString(window->log()->logText()),
                 QStringLiteral("\r\nx=%1, y=%2: 不在线路上, 起点K7+000.000之前12.345").arg(f3(bx), f3(by)));

        // What cannot be answered is shown in the panel and not logged.
        window->log()->setLogText("");
        child<QLineEdit>("queryStation")->setText(QStringLiteral("K11+000"));
        child<QPushButton>("queryStationRun")->click();
        QVERIFY(window->log()->logText().empty());
        QVERIFY(child<QLabel>("queryStationAnswer")->text().contains(QStringLiteral("K11+000.000")));
        child<QLineEdit>("queryStation")->setText(QStringLiteral("K1+34.5"));
        child<QPushButton>("queryStationRun")->click();
        QVERIFY(window->log()->logText().empty());
    }

    void stationEquationsShowTheirZones() {
        typeElementRoute();
        // A 长链 of 100 m at K8+000: K7+900 to K8+000 come twice.
        paste(RouteTableKind::Equations, QStringLiteral("K8+000\tK7+900\n"));
        const auto route = routes->document()->route();
        QVERIFY(route);
        // The round stations: both readings of K7+900 … K8+000, each at its distance.
        const auto rounds = cheheng::roundStations(*route, 100, 7000, route->plan().endDistance());
        const auto has = [&](double d, double v) {
            return std::any_of(rounds.begin(), rounds.end(),
                               [&](const auto& r) { return std::abs(r.first - d) < 1e-6 && r.second == v; });
        };
        QVERIFY(has(7900, 7900) && has(8000, 8000) && has(8000, 7900) && has(8100, 8000) && has(8200, 8100));
        // K7+000 … K8+000 before the chain, K7+900 … K10+000 after it (the end is
        // K10+000.413 now): 11 + 22, both names of the chain's point among them.
        QCOMPARE(static_cast<int>(rounds.size()), 33);

        // Typed without its zone, a repeated station is refused with both readings;
        // with it, answered and logged with it.
        child<QLineEdit>("queryStation")->setText(QStringLiteral("K7+950"));
        child<QPushButton>("queryStationRun")->click();
        QVERIFY(window->log()->logText().empty());
        QVERIFY2(child<QLabel>("queryStationAnswer")->text().contains(QStringLiteral("K7+950.000#2")),
                 qPrintable(child<QLabel>("queryStationAnswer")->text()));
        child<QLineEdit>("queryStation")->setText(QStringLiteral("K7+950#2"));
        child<QPushButton>("queryStationRun")->click();
        QVERIFY2(QString::fromStdString(window->log()->logText())
                     .startsWith(QStringLiteral("\r\nK7+950.000#2: x=")),
                 window->log()->logText().c_str());
    }

    void everySolutionHasItsLine() {
        // A U: north 1000 m, east 300 m, south 1000 m, two right curves of R 100.
        paste(RouteTableKind::Jd, QStringLiteral("BP\t0\t0\t0\t\t\t\nJD1\t1000\t0\t\t100\t0\t0\n"
                                                 "JD2\t1000\t300\t\t100\t0\t0\nEP\t0\t300\t\t\t\t\n"));
        QVERIFY(routes->document()->route());
        child<QLineEdit>("queryX")->setText(QStringLiteral("500"));
        child<QLineEdit>("queryY")->setText(QStringLiteral("140"));
        child<QPushButton>("queryPointRun")->click();
        const QStringList lines =
            QString::fromStdString(window->log()->logText()).split(QStringLiteral("\r\n"));
        QVERIFY(lines.size() >= 3 && lines.front().isEmpty());
        const int n = static_cast<int>(lines.size()) - 1;
        // Nearest first: the first leg 140 m to the right, then the last leg 160 m
        // to the right at 500 m before the end (2300 − 4·100 + 2·(π/2)·100 in all).
        const double end = 2300 - 400 + kPi * 100;
        QCOMPARE(lines[1], QStringLiteral("x=500.000, y=140.000: 解1/%1 K0+500.000 右140.000").arg(n));
        QCOMPARE(lines[2], QStringLiteral("x=500.000, y=140.000: 解2/%1 ").arg(n) +
                               QString::fromStdString(cheheng::formatStation(end - 500)) +
                               QStringLiteral(" 右160.000"));
        for (int k = 3; k <= n; ++k)
            QVERIFY(lines[k].startsWith(QStringLiteral("x=500.000, y=140.000: 解%1/%2 K").arg(k).arg(n)));
    }

    void planIsNorthUpAndFollowsTheCursor() {
        typeCircleRoute();
        cheheng::PlanView* plan = routes->planView();
        plan->fit();
        const auto at = [&](double x, double y) { return plan->mapFromScene(plan->toScene({x, y})); };
        const QPoint bp = at(0, 0), jd = at(319.99, 0), east = at(319.99, 300);
        QVERIFY(plan->viewport()->rect().contains(bp) && plan->viewport()->rect().contains(jd));
        QVERIFY(jd.y() < bp.y() - 50); // north is up
        QVERIFY(std::abs(jd.x() - bp.x()) <= 1);
        QVERIFY(east.x() > jd.x() + 50); // east is right
        // Key points and the round stations are labelled.
        const QStringList labels = plan->shownLabels();
        QVERIFY(labels.contains(QStringLiteral("JD1")));
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](const QString& l) { return l.startsWith(QStringLiteral("QZ K5+114.1")); }));
        QVERIFY(labels.contains(QStringLiteral("K4+900")));

        // The station and offset under the cursor: on the first tangent, which runs
        // north from BP at K4+800, the station is 4800 + x and the point lies y to
        // the east (right). A click gives the point query its point.
        const QPoint over = at(100, -5);
        const cheheng::route::Point pointed = plan->fromScene(plan->mapToScene(over));
        QVERIFY(std::abs(pointed.x - 100) < 2 / plan->pixelsPerMetre() &&
                std::abs(pointed.y + 5) < 2 / plan->pixelsPerMetre());
        QTest::mouseMove(plan->viewport(), over);
        QCOMPARE(child<QLabel>("routeCursor")->text(),
                 QString::fromStdString(cheheng::formatStation(4800 + pointed.x)) + QStringLiteral(" 左") +
                     f3(-pointed.y) + QStringLiteral("    X=") + f3(pointed.x) + QStringLiteral("  Y=") +
                     f3(pointed.y));
        QTest::mouseClick(plan->viewport(), Qt::LeftButton, Qt::NoModifier, over);
        QCOMPARE(child<QLineEdit>("queryX")->text(), f3(pointed.x));
        QCOMPARE(child<QLineEdit>("queryY")->text(), f3(pointed.y));

        // The wheel zooms about the cursor: the point under it stays under it.
        const double ppm = plan->pixelsPerMetre();
        plan->zoomAbout(4, over);
        QVERIFY(std::abs(plan->pixelsPerMetre() / ppm - 4) < 1e-9);
        QVERIFY((at(100, -5) - over).manhattanLength() <= 2);
    }

    void theLegendLeavesTheLabelsAlone() {
        // A road from the north-west corner of the plan to the south-east: its start
        // and BP label under the top left corner, where the legend would stand.
        paste(
            RouteTableKind::Jd,
            QStringLiteral("BP\t1000\t0\tK0+000\t\t\t\nJD1\t500\t200\t\t400\t80\t80\nEP\t0\t1000\t\t\t\t\n"));
        QVERIFY(routes->document()->route());
        cheheng::PlanView* plan = routes->planView();
        plan->fit();
        // BP moved to 30 pixels from the top left corner.
        const QPointF bp = plan->toScene({1000, 0});
        const QPointF shift =
            QPointF(plan->viewport()->rect().center() - QPoint(30, 30)) / plan->pixelsPerMetre();
        plan->centerOn(bp + shift);
        QTRY_VERIFY((plan->mapFromScene(bp) - QPoint(30, 30)).manhattanLength() <= 3 &&
                    plan->legend().top() > plan->viewport()->height() / 2);
        // The legend went to the bottom right; the BP label is shown, no label under the legend.
        const QStringList labels = plan->shownLabels();
        QVERIFY(
            std::any_of(labels.begin(), labels.end(), [](const QString& l) { return l.startsWith("BP"); }));
        for (const QRect& r : plan->shownLabelRects())
            QVERIFY(!r.intersects(plan->legend()));
    }

    void theQueryAnswerIsWholeOnASmallScreen() {
        routes->resize(1366, 738); // a 768-pixel screen less its task bar
        typeElementRoute();
        child<QLineEdit>("queryStation")->setText(QStringLiteral("K8+800"));
        child<QLineEdit>("queryOffset")->setText(QStringLiteral("左7.5"));
        routes->runStationQuery();
        auto* answer = child<QLabel>("queryStationAnswer");
        QVERIFY(answer->text().count('\n') >= 4); // five lines or more
        QApplication::processEvents();
        // Laid out whole, and within reach: scrolled where the pane is lower than it.
        QVERIFY2(answer->height() >= answer->heightForWidth(answer->width()),
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(answer->height())
                                .arg(answer->heightForWidth(answer->width()))));
        auto* scroll = child<QScrollArea>("queryScroll");
        QVERIFY(scroll);
        if (scroll->widget()->height() > scroll->viewport()->height())
            QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    void unsavedRouteAsksBeforeTheWindowOrTheProgramCloses() {
        typeCircleRoute();
        QVERIFY(routes->document()->isModified());
        const QString question = QStringLiteral("线路“未命名线路”已修改，尚未保存。");
        {
            DialogDriver driver(
                {answerBox(QStringLiteral("UnsavedRouteQuestion"), question, QStringLiteral("cancel"))});
            routes->close();
            QVERIFY(driver.done());
        }
        QVERIFY(routes->isVisible());
        QVERIFY(routes->document()->route());
        {
            // The program's close box: kept, the program stays open.
            DialogDriver driver(
                {answerBox(QStringLiteral("UnsavedRouteQuestion"), question, QStringLiteral("cancel"))});
            window->close();
            QVERIFY(driver.done());
        }
        QVERIFY(window->isVisible());
        QVERIFY(routes->document()->isModified());
        {
            DialogDriver driver(
                {answerBox(QStringLiteral("UnsavedRouteQuestion"), question, QStringLiteral("discard"))});
            routes->close();
            QVERIFY(driver.done());
        }
        QVERIFY(!routes->isVisible());
        QVERIFY(!routes->document()->route());
        QVERIFY(!routes->document()->isModified());
        // Nothing changed: nothing asked.
        routes->show();
        routes->close();
        QVERIFY(!routes->isVisible());

        // Ended by a signal (the record saved, no one to answer): the program's
        // windows close without the question, which would keep it from ending. The
        // changed route is kept in a workbook in the data directory, and the log
        // that the record keeps says where.
        routes->show();
        typeCircleRoute();
        QVERIFY(routes->document()->isModified());
        window->log()->setLogText("");
        window->endSession(true);
        {
            DialogDriver driver({});
            QVERIFY(routes->close());
            QVERIFY(driver.done());
        }
        QVERIFY(!routes->isVisible());
        const QStringList kept =
            QDir(env->dataDir()).entryList({QStringLiteral("未保存的线路-*.xlsx")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString keptFile = QDir(env->dataDir()).filePath(kept.front());
        QCOMPARE(QString::fromStdString(window->log()->logText()),
                 QStringLiteral("\r\n未保存的线路已存为--") + QDir::toNativeSeparators(keptFile));
        const cheheng::exchange::RouteRead back =
            cheheng::exchange::readRouteWorkbook(cheheng::platform::toPath(keptFile));
        QVERIFY(back.ok());
        const auto* jd = std::get_if<cheheng::route::JdTable>(&back.tables.plan);
        QVERIFY(jd);
        QCOMPARE(jd->rows.size(), std::size_t{3});
        QCOMPARE(jd->rows[1].radius, 300.0);
    }

    void filesThatCannotBeReadLeaveTheRouteAsItWas() {
        const QString dir = env->root.filePath(QStringLiteral("线路"));
        QDir().mkpath(dir);
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(QDir(dir).filePath(name));
            if (!f.open(QIODevice::WriteOnly)) return QString();
            f.write(bytes);
            return f.fileName();
        };
        const QString good = write(QStringLiteral("交点.csv"),
                                   "交点号,X,Y,桩号,R,Ls1,Ls2\r\nBP,0,0,4800,,,\r\nJD1,319.99,0,,300,0,0\r\n"
                                   "EP,681.6,345.0,,,,\r\n");
        cheheng::RouteSource source;
        source.plan = good;
        QVERIFY(routes->files()->openSource(source));
        QVERIFY(routes->document()->route());
        QVERIFY(!routes->document()->isModified());
        const auto rows = model(RouteTableKind::Jd)->rows();
        const auto* route = routes->document()->route().get();
        // Opened and remembered, newest first.
        QCOMPARE(cheheng::RouteFileController::recentRoutes(env->environment()).size(), 1);

        const QString damaged =
            write(QStringLiteral("坏交点.csv"), "交点号,X,Y,桩号,R,Ls1,Ls2\r\nBP,0,0,4800,,,\r\n"
                                                "JD1,319.99,0,,3O0,0,0\r\nEP,681.6,345.0,,,,\r\n");
        const auto read = cheheng::exchange::readJdCsv(cheheng::platform::toPath(damaged));
        QVERIFY(!read.ok());
        const QString why = QString::fromStdString(cheheng::exchange::describe(read.errors.front()));
        QVERIFY(why.contains(QStringLiteral("第3行")));
        source.plan = damaged;
        {
            DialogDriver driver(
                {messageHolding(QStringLiteral("不能打开线路“坏交点.csv”，当前线路未改动。"), {why})});
            QVERIFY(!routes->files()->openSource(source));
            QVERIFY(driver.done());
        }
        QCOMPARE(model(RouteTableKind::Jd)->rows(), rows);
        QCOMPARE(routes->document()->route().get(), route);

        // A file that is not LandXML, and one cut short.
        for (const QByteArray& bytes :
             {QByteArray("交点号,X,Y\r\n"),
              QByteArray("<?xml version=\"1.0\"?><LandXML><Alignments><Alignment name=\"A\"")}) {
            const QString xml = write(QStringLiteral("坏.xml"), bytes);
            cheheng::RouteSource x;
            x.kind = cheheng::RouteSource::Kind::LandXml;
            x.file = xml;
            const auto r = cheheng::exchange::readLandXmlAlignment(cheheng::platform::toPath(xml), "");
            QVERIFY(!r.ok());
            DialogDriver driver(
                {messageHolding(QStringLiteral("不能打开线路“坏.xml”，当前线路未改动。"),
                                {QString::fromStdString(cheheng::exchange::describe(r.errors.front()))})});
            QVERIFY(!routes->files()->openSource(x));
            QVERIFY(driver.done());
            QCOMPARE(routes->document()->route().get(), route);
        }
        QCOMPARE(cheheng::RouteFileController::recentRoutes(env->environment()).size(), 1);

        // A fault the road model finds is placed by the file's own header, as the
        // command line places it: the profile's station column headed 里程 here, a
        // station that goes back in the file's line 3.
        cheheng::RouteSource withProfile;
        withProfile.plan = good;
        withProfile.profile = write(QStringLiteral("纵断面.csv"),
                                    "里程,高程,R\r\nK4+800,100,\r\nK4+750,101,\r\nK5+400,102,\r\n");
        {
            DialogDriver driver({messageHolding(QStringLiteral("线路已读入，但有 1 处错误"),
                                                {withProfile.profile + QStringLiteral(" 第3行 里程 列：")})});
            QVERIFY(routes->files()->openSource(withProfile));
            QVERIFY(driver.done());
        }
        QVERIFY(!routes->document()->route());
        routes->document()->markSaved();
    }

    void landXmlGoesOutAndComesBack() {
        typeElementRoute();
        const QString file = env->root.filePath(QStringLiteral("导出.xml"));
        QVERIFY(routes->files()->exportLandXmlTo(file));
        std::vector<cheheng::route::KeyPoint> keys(routes->document()->route()->plan().keyPoints().begin(),
                                                   routes->document()->route()->plan().keyPoints().end());
        routes->document()->markSaved();
        cheheng::RouteSource source;
        source.kind = cheheng::RouteSource::Kind::LandXml;
        source.file = file;
        // The file's notes come in a box of their own: the published table's rows,
        // each on its own printed start, meet with gaps of up to 0.4 mm.
        DialogDriver driver({messageHolding(QStringLiteral("线路已读入。请留意："),
                                            {QStringLiteral("相邻线元最大间隙 0.0004 m")})});
        QVERIFY(routes->files()->openSource(source));
        QVERIFY(driver.done());
        QCOMPARE(routes->document()->planKind(), RouteTableKind::Elements);
        const auto back = routes->document()->route();
        QVERIFY(back);
        QCOMPARE(back->plan().keyPoints().size(), keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const auto& b = back->plan().keyPoints()[k];
            QCOMPARE(QString::fromStdString(b.name), QString::fromStdString(keys[k].name));
            QVERIFY(std::abs(b.point.x - keys[k].point.x) < 1e-4 &&
                    std::abs(b.point.y - keys[k].point.y) < 1e-4);
        }
        QVERIFY(back->profile());
        // The recent list offers it.
        const QList<cheheng::RouteSource> recent =
            cheheng::RouteFileController::recentRoutes(env->environment());
        QVERIFY(!recent.isEmpty() && recent.front() == source);
    }

    void aDesignFilesJointsAreSaidOnceNotMarkedRowByRow() {
        // Two lines meeting with an angle break of 17″, as design programs leave
        // them: the file's note says it once; the element table, rebuilt from its
        // cells, marks no row for it.
        const QString file = env->root.filePath(QStringLiteral("折角.xml"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "<?xml version=\"1.0\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\">\n"
            "<Units><Metric linearUnit=\"meter\"/></Units>\n<Alignments><Alignment name=\"A\" staStart=\"0\">"
            "<CoordGeom>\n<Line><Start>0 0</Start><End>100 0</End></Line>\n"
            "<Line><Start>100 0</Start><End>200 0.0082</End></Line>\n"
            "</CoordGeom></Alignment></Alignments></LandXML>\n");
        f.close();
        cheheng::RouteSource source;
        source.kind = cheheng::RouteSource::Kind::LandXml;
        source.file = file;
        DialogDriver driver({messageHolding(QStringLiteral("线路已读入。请留意："),
                                            {QStringLiteral("最大折角 0°00′16.9″")})});
        QVERIFY(routes->files()->openSource(source));
        QVERIFY(driver.done());
        QVERIFY(routes->document()->route());
        QVERIFY(routes->document()->problems().empty());
        // Kept through an edit of the table.
        RouteTableModel* el = model(RouteTableKind::Elements);
        QVERIFY(el->setData(el->index(1, el->columnOf(QStringLiteral("长度"))), QStringLiteral("100.5")));
        QVERIFY(routes->document()->route());
        QVERIFY(routes->document()->problems().empty());
    }

    void theRouteWorkbookIsSavedAndOpened() {
        typeElementRoute();
        routes->document()->setName(QStringLiteral("示例"));
        const QString file = env->root.filePath(QStringLiteral("线路.xlsx"));
        QVERIFY(routes->files()->saveRouteTo(file));
        QVERIFY(!routes->document()->isModified());
        QVERIFY(routes->files()->source() &&
                routes->files()->source()->kind == cheheng::RouteSource::Kind::Workbook);
        // Read back by the workbook's own reader: the tables as typed.
        const cheheng::exchange::RouteRead read =
            cheheng::exchange::readRouteWorkbook(cheheng::platform::toPath(file));
        QVERIFY(read.ok());
        const auto& elements = std::get<cheheng::route::ElementTable>(read.tables.plan);
        QCOMPARE(elements.rows.size(), std::size_t{4});
        QCOMPARE(elements.rows[2].length, 1148.361);
        QCOMPARE(read.tables.profile.rows.size(), std::size_t{3});
        QCOMPARE(read.tables.sections.rows.size(), std::size_t{1});
        QCOMPARE(read.tables.name, std::string("示例")); // the route's name kept in the workbook

        // An edit, then 保存线路 writes it back to the same workbook.
        RouteTableModel* el = model(RouteTableKind::Elements);
        QVERIFY(el->setData(el->index(2, el->columnOf(QStringLiteral("长度"))), QStringLiteral("1148.5")));
        QVERIFY(routes->document()->isModified());
        QVERIFY(routes->files()->saveRoute());
        QVERIFY(!routes->document()->isModified());
        // Opened again, through the menu's way in: the edit is there, the route the same.
        routes->document()->clear();
        cheheng::RouteSource source;
        source.kind = cheheng::RouteSource::Kind::Workbook;
        source.file = file;
        {
            // The published table's own start points and azimuths differ from the
            // chained ones by their rounding: told as warnings, as when typed.
            DialogDriver driver({messageHolding(QStringLiteral("线路已读入。请留意："), {})});
            QVERIFY(routes->files()->openSource(source));
            QVERIFY(driver.done());
        }
        QCOMPARE(routes->document()->planKind(), RouteTableKind::Elements);
        // The route's own name, not the file's.
        QCOMPARE(routes->document()->name(), QStringLiteral("示例"));
        QCOMPARE(routes->windowTitle(), QStringLiteral("线路 - 示例[*] - 澈衡测量综合程序"));
        QCOMPARE(number(cell(RouteTableKind::Elements, 2, el->columnOf(QStringLiteral("长度")))), 1148.5);
        QVERIFY(routes->document()->route());
        QCOMPARE(cheheng::RouteFileController::recentRoutes(env->environment()).front(), source);

        // The unsaved-route question saves when asked to.
        QVERIFY(el->setData(el->index(2, el->columnOf(QStringLiteral("长度"))), QStringLiteral("1148.361")));
        {
            DialogDriver driver(
                {answerBox(QStringLiteral("UnsavedRouteQuestion"),
                           QStringLiteral("线路“示例”已修改，尚未保存。"), QStringLiteral("save"))});
            QVERIFY(routes->files()->confirmDiscard());
            QVERIFY(driver.done());
        }
        const cheheng::exchange::RouteRead again =
            cheheng::exchange::readRouteWorkbook(cheheng::platform::toPath(file));
        QCOMPARE(std::get<cheheng::route::ElementTable>(again.tables.plan).rows[2].length, 1148.361);

        // Tables that do not read cannot be saved: said so, the file as it was.
        QVERIFY(el->setData(el->index(2, el->columnOf(QStringLiteral("长度"))), QStringLiteral("11x8")));
        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        {
            DialogDriver driver({messageHolding(QStringLiteral("表中有 1 处错误"), {})});
            QVERIFY(!routes->files()->saveRoute());
            QVERIFY(driver.done());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void anglesSwitchIsStored() {
        typeCircleRoute();
        routes->setAnglesDms(true);
        QCOMPARE(computed("curvesTable", 0, 4), QStringLiteral("右 43°36′00.0″"));
        routes->setAnglesDms(false);
        QCOMPARE(computed("curvesTable", 0, 4), QStringLiteral("右 43.600000"));
        routes->setAnglesDms(true);
        std::unique_ptr<QSettings> settings = env->settings();
        QCOMPARE(settings->value(QStringLiteral("Settings/RouteAnglesDms")).toBool(), true);
    }
};

QTEST_MAIN(RouteWindowTest)
#include "route_window_test.moc"
