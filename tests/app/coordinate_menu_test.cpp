// The menu 坐标(&C): its items, a computation run through its dialog into the log,
// the values and the project's coordinate system kept for the next start, the
// 7-parameter refused without its convention, and a point file converted.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include "coordinate_menu.h"
#include "coordinate_system_tab.h"
#include "dialog_driver.h"
#include "exchange/point_files.h"
#include "exchange/route_workbook.h"
#include "geodesy/projection.h"
#include "log_view.h"
#include "main_window.h"
#include "route_document.h"
#include "route_menu.h"
#include "route_window.h"
#include "test_environment.h"

using cheheng::CoordinateDialog;
using cheheng::MainWindow;
using cheheng::test::DialogDriver;

class CoordinateMenuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<cheheng::test::TestEnvironment> env;
    std::unique_ptr<MainWindow> window;

    void start() {
        window = std::make_unique<MainWindow>(env->environment());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    CoordinateDialog* dialog(const char* name) {
        return window->coordinates()->dialog(QString::fromUtf8(name));
    }
    std::string log() const { return window->log()->logText(); }
    // With CHEHENG_SCREENSHOT_DIR set, a picture of `w` saved there to look at.
    static void shoot(QWidget* w, const char* name) {
        const QByteArray dir = qgetenv("CHEHENG_SCREENSHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name));
    }

    // The Krassovsky 6° zone of 111°E without the 500 km, where the textbook example lies.
    void setTextbookSystem() {
        CoordinateDialog* d = dialog("mnuCoordSystem");
        d->setValue(0, QStringLiteral("2")); // 北京54
        d->setValue(3, QStringLiteral("111"));
        d->setValue(4, QStringLiteral("1")); // 6°
        d->setValue(6, QStringLiteral("0"));
        QVERIFY(d->compute());
    }

    // A straight of 100 m from `start` on a 任意带 of 114.5° at a height of 420 m.
    static cheheng::route::RouteTables straightOnAnArbitraryZone(cheheng::route::Point start) {
        cheheng::route::RouteTables tables;
        cheheng::route::ElementTable plan;
        plan.rows.push_back({cheheng::route::StationValue{0, 0}, start, 45, 100,
                             cheheng::route::kStraightRadius, cheheng::route::kStraightRadius, 0, 2});
        tables.plan = plan;
        cheheng::geodesy::CoordinateSystem system;
        system.centralMeridian = 114.5;
        system.zoneWidth = 0;
        system.projectionHeight = 420;
        tables.coordinateSystem = system;
        return tables;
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

    void theMenuAndItsItems() {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("mnuCoord"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("坐标(&C)"));
        QStringList items;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) items << a->objectName();
        QCOMPARE(items, (QStringList{"mnuCoordSystem", "mnuCoordForward", "mnuCoordInverse", "mnuCoordRezone",
                                     "mnuCoordGround", "mnuCoordFour", "mnuCoordSeven", "mnuCoordSevenSolve",
                                     "mnuCoordGeocentric", "mnuCoordPointFile"}));
        // Between 线路 and 帮助.
        QStringList titles;
        for (QAction* a : window->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles.indexOf(QStringLiteral("坐标(&C)")) + 1, titles.indexOf(QStringLiteral("帮助(&H)")));
    }

    // The textbook example (孔祥元等《大地测量学基础》): B = 21°58′47.0845″,
    // L = 113°25′31.4880″ on Krassovsky, 6° zone of 111°E: x = 2 433 586.692,
    // y = 250 547.403.
    void forwardIntoTheLogAndOfferedAgain() {
        setTextbookSystem();
        QCOMPARE(
            log(),
            std::string("\r\n坐标系：Krassovsky（北京54） 6°带 第 19 带 中央子午线 111° k0=1 东偏 0 北偏 0 "
                        "投影面高 0 m"));
        CoordinateDialog* d = dialog("mnuCoordForward");
        d->setValue(0, QStringLiteral("21°58′47.0845″"));
        d->setValue(1, QStringLiteral("113 25 31.4880"));
        QVERIFY(d->compute());
        const std::string text = log();
        QVERIFY(text.find("\r\n高斯投影正算（Krassovsky（北京54） 6°带") != std::string::npos);
        QVERIFY2(
            text.find("\r\nB=21°58′47.08450″, L=113°25′31.48800″\r\nx=2433586.692, y=250547.403\r\nγ=") !=
                std::string::npos,
            text.c_str());

        // The next start offers the values last used and keeps the system.
        window.reset();
        start();
        const QStringList offered = dialog("mnuCoordForward")->values();
        QCOMPARE(offered.at(0), QStringLiteral("21°58′47.0845″"));
        QCOMPARE(offered.at(1), QStringLiteral("113 25 31.4880"));
        QCOMPARE(window->coordinates()->projectSystem().centralMeridian, 111.0);
        QCOMPARE(window->coordinates()->projectSystem().ellipsoid.a, 6378245.0);
    }

    void sevenParameterWaitsForItsConvention() {
        CoordinateDialog* d = dialog("mnuCoordSeven");
        QCOMPARE(d->values().at(0), QStringLiteral("0")); // （请选择）
        const std::string before = log();
        {
            DialogDriver driver({[](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                QVERIFY(box->text().startsWith(QStringLiteral("请选择旋转约定")));
                box->button(QMessageBox::Ok)->click();
            }});
            QVERIFY(!d->compute());
            QVERIFY(driver.done());
        }
        QCOMPARE(log(), before);
        // Chosen, the published example (EPSG Guidance Note 7-2: Y′ = 255 778.43,
        // Z′ = 5 201 387.75) is logged with it. To the millimetre, by hand:
        // rz·X = 0.554″·3 657 660.66 = 9.82401, Y′ = (1 + 0.219e-6)(Y + 9.82401) =
        // 255 778.430; Z′ = 4.5 + (1 + 0.219e-6)·Z = 5 201 387.749.
        const char* values[] = {"1",     "0",     "0",          "4.5",       "0",         "0",
                                "0.554", "0.219", "3657660.66", "255768.55", "5201382.11"};
        for (int i = 0; i < 11; ++i)
            d->setValue(i, QString::fromUtf8(values[i]));
        QVERIFY(d->compute());
        QVERIFY(log().find("七参数（旋转约定 位置矢量（Position Vector））") != std::string::npos);
        QVERIFY2(log().find("Y=255778.430, Z=5201387.749 (位置矢量（Position Vector）)") != std::string::npos,
                 log().c_str());
    }

    // Common points made by hand with the published example's transformation (tz =
    // 4.5 m, rz = 0.554″, s = 0.219 ppm, position vector: X′ = m(X − rz·Y),
    // Y′ = m(rz·X + Y), Z′ = tz + m·Z): solved in each convention, rz comes back with
    // the sign of that convention.
    void sevenParameterSolvedInEitherConvention() {
        const double rz = 0.554 / 3600 * 3.14159265358979323846 / 180, m = 1 + 0.219e-6;
        const double from[][3] = {{3657660.66, 255768.55, 5201382.11},
                                  {3667660.12, 265768.99, 5191382.37},
                                  {3647660.77, 275768.13, 5211382.56},
                                  {3657660.31, 245768.82, 5196382.92}};
        QString rows;
        int i = 0;
        for (const auto& p : from)
            rows += QStringLiteral("P%1,%2,%3,%4,%5,%6,%7\n")
                        .arg(++i)
                        .arg(p[0], 0, 'f', 4)
                        .arg(p[1], 0, 'f', 4)
                        .arg(p[2], 0, 'f', 4)
                        .arg(m * (p[0] - rz * p[1]), 0, 'f', 6)
                        .arg(m * (rz * p[0] + p[1]), 0, 'f', 6)
                        .arg(4.5 + m * p[2], 0, 'f', 6);
        CoordinateDialog* d = dialog("mnuCoordSevenSolve");
        d->setValue(1, rows);
        for (const auto& [choice, said] : {std::pair{"1", "rz=0.554000″"}, std::pair{"2", "rz=-0.554000″"}}) {
            d->setValue(0, QString::fromUtf8(choice));
            QVERIFY(d->compute());
            QVERIFY2(log().find(said) != std::string::npos, log().c_str());
            QVERIFY(log().find("P4: vX=0.000, vY=0.000, vZ=0.000") != std::string::npos);
        }
        QVERIFY(log().find("七参数求解（旋转约定 坐标框架（Coordinate Frame））") != std::string::npos);
    }

    // On the equator at L = 0 the point is (a, 0, 0); at the pole Z is the semi-minor
    // axis b = a(1 − f) = 6378137·(1 − 1/298.257222101) = 6 356 752.314 (CGCS2000).
    void geocentricBothWays() {
        CoordinateDialog* d = dialog("mnuCoordGeocentric");
        for (int i = 1; i <= 3; ++i)
            d->setValue(i, QStringLiteral("0"));
        QVERIFY(d->compute());
        QVERIFY2(log().find("\r\nX=6378137.000, Y=0.000, Z=0.000") != std::string::npos, log().c_str());
        d->setValue(0, QStringLiteral("1"));
        d->setValue(3, QStringLiteral("6356752.314"));
        QVERIFY(d->compute());
        QVERIFY2(log().find("\r\nB=90°00′00.00000″, L=0°00′00.00000″, H=0.000") != std::string::npos,
                 log().c_str());
    }

    // Zone 39 → zone 40 of a CASS file: each point as the inverse in zone 39 and
    // the forward in zone 40 give it; the input and output the same file refused.
    void aPointFileConverted() {
        const QString in = env->root.filePath(QStringLiteral("控制点.dat"));
        const QString out = env->root.filePath(QStringLiteral("换带.dat"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("K1,,640123.4568,3381234.5679,12.345\r\nK2,,600000,3400000.000001,\r\nbad,,x,y\r\n");
        f.close();
        CoordinateDialog* d = dialog("mnuCoordPointFile");
        d->setValue(0, in);
        d->setValue(3, QStringLiteral("120"));
        d->setValue(6, out);
        QVERIFY(d->compute());
        QVERIFY(log().find("2 个点") != std::string::npos);
        QVERIFY(log().find("未读：") != std::string::npos);
        const auto read =
            cheheng::exchange::readPointFile(out.toStdString(), cheheng::exchange::PointFormat::CassDat);
        QCOMPARE(read.points.size(), std::size_t(2));
        cheheng::geodesy::CoordinateSystem z39, z40;
        z40.centralMeridian = 120;
        const cheheng::geodesy::Projection p39(z39), p40(z40);
        const double given[2][2] = {{3381234.5679, 640123.4568}, {3400000.000001, 600000}};
        for (int i = 0; i < 2; ++i) {
            const auto expected = p40.forward(p39.inverse(given[i][0], given[i][1]).position);
            QVERIFY(std::abs(read.points[std::size_t(i)].x - expected.x) < 0.00005 + 1e-9);
            QVERIFY(std::abs(read.points[std::size_t(i)].y - expected.y) < 0.00005 + 1e-9);
        }
        QCOMPARE(read.points[0].h.value_or(0), 12.345);

        // The input as the output, by its own name and by a link to it.
        const QString link = env->root.filePath(QStringLiteral("链接.dat"));
        QVERIFY(QFile::link(in, link));
        for (const QString& same : {in, link}) {
            d->setValue(6, same);
            DialogDriver driver(
                {DialogDriver::message(QStringLiteral("输出点文件不能就是输入点文件（原有的点会丢失）"))});
            QVERIFY(!d->compute());
            QVERIFY(driver.done());
        }

        // A four-parameter shift of 10⁹ m puts K1 at x = 10⁹ + 3381234.5679: refused as
        // the command line refuses it, the output as it was.
        const QByteArray before = [&] {
            QFile o(out);
            return o.open(QIODevice::ReadOnly) ? o.readAll() : QByteArray();
        }();
        d->setValue(2, QStringLiteral("1"));
        d->setValue(5, QStringLiteral("1e9,0,0,1"));
        d->setValue(6, out);
        DialogDriver driver({DialogDriver::message(
            in + QStringLiteral(" 第1行（点 K1）：换算得的坐标 x=1003381234.5679 y=640123.4568 "
                                "大得不合理（绝对值须小于 10 亿米），请检查参数\n输出点文件没有改动"))});
        QVERIFY(!d->compute());
        QVERIFY(driver.done());
        QFile o(out);
        QVERIFY(o.open(QIODevice::ReadOnly));
        QCOMPARE(o.readAll(), before);
    }

    // A route workbook's 坐标系 is no table of the route window: it is carried
    // through the window's editing into the workbook it saves.
    void theRouteWindowKeepsTheWorkbooksCoordinateSystem() {
        const cheheng::route::RouteTables tables = straightOnAnArbitraryZone({3400000, 500000});
        cheheng::RouteDocument doc;
        doc.load(
            cheheng::exchange::readRouteWorkbookBytes(cheheng::exchange::routeWorkbook(tables), "路线.xlsx")
                .tables);
        QVERIFY(doc.readTables());
        const cheheng::exchange::RouteRead saved = cheheng::exchange::readRouteWorkbookBytes(
            cheheng::exchange::routeWorkbook(*doc.readTables()), "路线.xlsx");
        QVERIFY(saved.ok());
        QVERIFY(saved.tables.coordinateSystem);
        QCOMPARE(saved.tables.coordinateSystem->centralMeridian, 114.5);
        QCOMPARE(saved.tables.coordinateSystem->projectionHeight, 420.0);
    }

    // The route window's 坐标系 tab shows the route's system item by item, takes an
    // edit that reads (undoably, into the saved workbook), refuses one that does not
    // on its cell; while the route is open the 坐标 menu computes on its system and
    // says so, and on the default again once the window is closed.
    void theRouteWindowsSystemSeenSetAndUsed() {
        cheheng::route::RouteTables tables = straightOnAnArbitraryZone({2433000, 250000});
        tables.name = "试验路";
        cheheng::RouteWindow* routes = window->routes()->routeWindow();
        routes->show();
        QVERIFY(QTest::qWaitForWindowExposed(routes));
        cheheng::RouteDocument* doc = routes->document();
        doc->load(tables);
        cheheng::CoordinateSystemTab* tab = routes->coordinateSystemTab();
        QStandardItemModel* model = tab->model();
        const auto cell = [&](const char* item) -> QStandardItem* {
            for (int row = 0; row < model->rowCount(); ++row)
                if (model->item(row, 0)->text() == QString::fromUtf8(item)) return model->item(row, 1);
            return nullptr;
        };
        QVERIFY(cell("中央子午线") && cell("局部网尺度"));
        QCOMPARE(cell("中央子午线")->text(), QStringLiteral("114.5"));
        QCOMPARE(cell("投影面高")->text(), QStringLiteral("420"));
        QCOMPARE(cell("局部网x0")->text(), QString()); // no local grid
        QVERIFY(tab->status()->text().startsWith(QStringLiteral("线路坐标系：")));
        auto* tabs = routes->findChild<QTabWidget*>(QStringLiteral("routeTabs"));
        tabs->setCurrentWidget(tab);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("坐标系"));

        // Refused: marked, the route keeps its system.
        cell("中央子午线")->setText(QStringLiteral("东经一百一十一度"));
        QCOMPARE(doc->coordinateSystem()->centralMeridian, 114.5);
        QVERIFY(!cell("中央子午线")->toolTip().isEmpty());
        QVERIFY(tab->status()->text().contains(QStringLiteral("中央子午线")));
        shoot(routes, "route_coordinate_system_refused.png");

        // The textbook example's system (see forwardIntoTheLogAndOfferedAgain),
        // typed item by item.
        cell("椭球")->setText(QStringLiteral("北京54"));
        cell("中央子午线")->setText(QStringLiteral("111"));
        cell("带宽")->setText(QStringLiteral("6"));
        cell("东偏")->setText(QStringLiteral("0"));
        cell("投影面高")->setText(QStringLiteral("0"));
        QVERIFY(doc->coordinateSystem());
        QCOMPARE(doc->coordinateSystem()->centralMeridian, 111.0);
        QCOMPARE(doc->coordinateSystem()->falseEasting, 0.0);
        QVERIFY(doc->isModified());
        QVERIFY(cell("中央子午线")->toolTip().isEmpty());
        doc->undoStack()->undo(); // the height back
        QCOMPARE(doc->coordinateSystem()->projectionHeight, 420.0);
        QCOMPARE(cell("投影面高")->text(), QStringLiteral("420"));
        doc->undoStack()->redo();
        QCOMPARE(doc->coordinateSystem()->projectionHeight, 0.0);
        shoot(routes, "route_coordinate_system.png");

        // Saved with the route.
        QVERIFY(doc->readTables());
        const cheheng::exchange::RouteRead saved = cheheng::exchange::readRouteWorkbookBytes(
            cheheng::exchange::routeWorkbook(*doc->readTables()), "路线.xlsx");
        QVERIFY(saved.ok());
        QVERIFY(saved.tables.coordinateSystem);
        QCOMPARE(saved.tables.coordinateSystem->centralMeridian, 111.0);
        QCOMPARE(saved.tables.coordinateSystem->zoneWidth, 6);
        QCOMPARE(saved.tables.coordinateSystem->falseEasting, 0.0);
        QCOMPARE(saved.tables.coordinateSystem->ellipsoid.name, doc->coordinateSystem()->ellipsoid.name);

        // The 坐标 menu on the route's system: the textbook's x, y (the default,
        // CGCS2000 3° of 117° with 500 km, gives others).
        CoordinateDialog* d = dialog("mnuCoordForward");
        d->setValue(0, QStringLiteral("21°58′47.0845″"));
        d->setValue(1, QStringLiteral("113 25 31.4880"));
        QVERIFY(d->compute());
        std::string text = log();
        QVERIFY2(text.find("\r\n所用坐标系：线路“试验路”的坐标系\r\n高斯投影正算（Krassovsky") !=
                     std::string::npos,
                 text.c_str());
        QVERIFY(text.find("x=2433586.692, y=250547.403") != std::string::npos);
        shoot(d, "coordinate_forward_on_route.png");
        shoot(window.get(), "coordinate_forward_log.png");
        routes->document()->markSaved();
        routes->close();
        QVERIFY(d->compute());
        text = log().substr(text.size());
        QVERIFY2(text.find("\r\n所用坐标系：程序的默认坐标系（坐标系设置）\r\n高斯投影正算（CGCS2000") !=
                     std::string::npos,
                 text.c_str());
        QVERIFY(text.find("x=2433586.692") == std::string::npos);

        // Every value cleared: the route names no system.
        routes->show();
        for (int row = 0; row < model->rowCount(); ++row)
            model->item(row, 1)->setText(QString());
        QVERIFY(!doc->coordinateSystem());
        doc->markSaved();
    }
};

QTEST_MAIN(CoordinateMenuTest)
#include "coordinate_menu_test.moc"
