// The route window's 构造物 tab: a route workbook that carries its structure table
// opened, the structures listed, set out and drawn on the plan, one structure's
// points queried, the set-out exported, a table refused.
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "main_window.h"
#include "plan_view.h"
#include "route_menu.h"
#include "route_window.h"
#include "route_window_fixture.h"
#include "structures_panel.h"
#include "test_environment.h"

using cheheng::MainWindow;
using cheheng::RouteWindow;
using cheheng::StructuresPanel;

class StructuresWindowTest : public QObject, public cheheng::test::RouteWindowFixture {
    Q_OBJECT

    StructuresPanel* panel() { return routes->structuresPanel(); }
    QString text(QTableWidget* t, int row, int column) {
        const QTableWidgetItem* item = t->item(row, column);
        return item ? item->text() : QString();
    }
    // The fixture's route workbook: a straight due east from (1000, 2000) at K0+000,
    // and a 构造物 sheet of P1 (piles 2 × 3 and a cap, 斜交斜做 at 60°), P2 (a cap,
    // 斜交正做 at 60°) and HD1 (a culvert with wing walls at both ends).
    void openFixture() {
        cheheng::RouteSource source;
        source.kind = cheheng::RouteSource::Kind::Workbook;
        source.file = QStringLiteral(CHEHENG_EXCHANGE_FIXTURES "/openpyxl-structures.xlsx");
        QVERIFY(routes->files()->openSource(source));
        QVERIFY(routes->document()->route());
    }

  private slots:
    void init() { openWindows(false); }
    void cleanup() { closeWindows(); }

    void theWorkbooksTableIsListedSetOutAndDrawn() {
        auto* tabs = routes->findChild<QTabWidget*>(QStringLiteral("routeTabs"));
        QVERIFY(tabs);
        QCOMPARE(tabs->tabText(tabs->indexOf(panel())), QStringLiteral("构造物"));
        QVERIFY(!routes->planView()->overlay());
        openFixture();
        QTableWidget* list = panel()->structureList();
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(text(list, 0, 0), QStringLiteral("P1"));
        QCOMPARE(text(list, 0, 1), QStringLiteral("K0+200.000"));
        QCOMPARE(text(list, 0, 4), QStringLiteral("斜交斜做"));
        QCOMPARE(text(list, 0, 5), QStringLiteral("桩基 2×3、承台"));
        QCOMPARE(text(list, 1, 4), QStringLiteral("斜交正做"));
        QVERIFY(panel()->status()->text().contains(QStringLiteral("3 个构造物")));
        // On the plan: the three names.
        QGraphicsItem* overlay = routes->planView()->overlay();
        QVERIFY(overlay);
        QStringList names;
        for (QGraphicsItem* item : overlay->childItems())
            if (auto* label = dynamic_cast<QGraphicsSimpleTextItem*>(item)) names << label->text();
        QCOMPARE(names, (QStringList{"P1", "P2", "HD1"}));
    }

    void oneStructuresPointsAndChecks() {
        openFixture();
        panel()->structureList()->setCurrentCell(0, 0);
        QTableWidget* points = panel()->pointTable();
        // P1's reference point, 6 piles, 4 corners.
        QCOMPARE(points->rowCount(), 11);
        // P1-1-1 (d1 −3, d2 −2), 斜交斜做 at 60° on the straight due east, from
        // (1000, 2200): X = 1000 − d1·√3/2 = 1002.5981, Y = 2200 + 2·d2/√3 + d1/2 =
        // 2196.1906; station 196.1906, offset −2.5981; its top 101.5.
        QCOMPARE(text(points, 1, 0), QStringLiteral("P1-1-1"));
        QCOMPARE(text(points, 1, 2), QStringLiteral("K0+196.1906"));
        QCOMPARE(text(points, 1, 3), QStringLiteral("-2.5981"));
        QCOMPARE(text(points, 1, 4), QStringLiteral("1002.5981"));
        QCOMPARE(text(points, 1, 5), QStringLiteral("2196.1906"));
        QCOMPARE(text(points, 1, 6), QStringLiteral("101.5000"));
        QCOMPARE(text(points, 1, 7), QStringLiteral("顶面"));
        QCOMPARE(text(points, 1, 8), QStringLiteral("0.0000"));
        auto* checks = panel()->findChild<QLabel*>(QStringLiteral("structureChecks"));
        QVERIFY(checks->text().contains(QStringLiteral("P1 承台：自角点 1 绕行一周闭合差 0.0000 m")));
        QVERIFY(checks->text().contains(QStringLiteral("行间地面距 4.6188 m")));
        // The culvert: its point, the ends, four corners and four wing walls.
        panel()->structureList()->setCurrentCell(2, 0);
        QCOMPARE(points->rowCount(), 11);
        QCOMPARE(text(points, 10, 0), QStringLiteral("HD1-出口八字墙-2"));
    }

    void aRouteSavedKeepsItsStructureTable() {
        openFixture();
        QDir dir(env->dataDir());
        QVERIFY(dir.mkpath(QStringLiteral(".")));
        const QString saved = dir.filePath(QStringLiteral("另存.xlsx"));
        QVERIFY(routes->files()->saveRouteTo(saved));
        cheheng::RouteSource source;
        source.kind = cheheng::RouteSource::Kind::Workbook;
        source.file = saved;
        QVERIFY(panel()->loadTable(QStringLiteral(CHEHENG_EXCHANGE_FIXTURES "/openpyxl-structures.xlsx")));
        QVERIFY(routes->files()->openSource(source));
        QCOMPARE(panel()->tableFile(), saved);
        QCOMPARE(panel()->structureList()->rowCount(), 3);
        QCOMPARE(text(panel()->structureList(), 2, 0), QStringLiteral("HD1"));
        // Another route (saved without a table) drops them; so does a new one.
        panel()->clear();
        QVERIFY(routes->files()->saveRouteTo(dir.filePath(QStringLiteral("没有构造物.xlsx"))));
        QVERIFY(panel()->loadTable(saved));
        source.file = dir.filePath(QStringLiteral("没有构造物.xlsx"));
        QVERIFY(routes->files()->openSource(source));
        QCOMPARE(panel()->structureList()->rowCount(), 0);
        QVERIFY(!routes->planView()->overlay());
        QVERIFY(panel()->loadTable(saved));
        routes->document()->markSaved();
        routes->newRoute();
        QCOMPARE(panel()->structureList()->rowCount(), 0);
    }

    void exportsAndRefusals() {
        openFixture();
        QDir dir(env->dataDir());
        QVERIFY(dir.mkpath(QStringLiteral(".")));
        const QString csv = dir.filePath(QStringLiteral("放样.csv"));
        QVERIFY(panel()->exportTo(csv));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(f.readAll());
        QVERIFY(written.contains(QStringLiteral("P1,桩基,P1-1-1,196.1906,-2.5981,1002.5981,2196.1906,101."
                                                "5000,顶面,101.5000,,-3.0000,-2.0000,0.0000,,\r\n")));
        for (const char* name : {"放样.xlsx", "放样.dat"}) {
            const QString file = dir.filePath(QString::fromUtf8(name));
            QVERIFY(panel()->exportTo(file));
            QVERIFY(QFileInfo(file).size() > 100);
        }
        // A table refused keeps the one before, and says where and why.
        const QString bad = dir.filePath(QStringLiteral("坏.csv"));
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("构造物,桩号,右夹角,部件,长,宽\r\nP9,K0+100,60,承台,4,4\r\n");
        b.close();
        QVERIFY(!panel()->loadTable(bad));
        QVERIFY2(panel()->status()->text().contains(QStringLiteral("第2行：右夹角不是 90°")),
                 qPrintable(panel()->status()->text()));
        QCOMPARE(panel()->structureList()->rowCount(), 3);
    }
};

QTEST_MAIN(StructuresWindowTest)
#include "structures_window_test.moc"
