// The route window's 标准横断面 and 超高加宽 tables and its cross-section view, run
// headless: a curve typed in, its section at a station and stepping along it. With
// CHEHENG_SCREENSHOT_DIR set, the view is also saved there as pictures to look at.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cmath>

#include "cross_section_view.h"
#include "main_window.h"
#include "route_document.h"
#include "route_menu.h"
#include "route_window.h"
#include "test_environment.h"

using namespace cheheng;

namespace {

// One right-hand curve: BP at the origin heading north, JD1 1000 m north, EP on the
// azimuth 40°, R 500, Ls 60 both ends; the profile rising 1 % from 100.000 at K0+000.
QString curveJdTable() {
    const double a = 40 * 3.14159265358979323846 / 180;
    return QStringLiteral("BP\t0\t0\tK0+000\t0\t0\t0\nJD1\t1000\t0\t\t500\t60\t60\nEP\t%1\t%2\t\t0\t0\t0\n")
        .arg(1000 + 1000 * std::cos(a), 0, 'f', 6)
        .arg(1000 * std::sin(a), 0, 'f', 6);
}
const QString kProfile = QStringLiteral("K0+000\t100\t0\nK2+000\t120\t0\n");
// Two lanes of 3.5 m, earth shoulders 0.75 m at 3 %, crown 2 %, fill 1:1.5, cut 1:1;
// the design elevation at the subgrade edge; in the writers' column order.
const QString kFormation = QStringLiteral("左\t0\t0\t3.5\t0\t0.75\t2\t3\t1.5\t1\t路基内边缘\t0\t0\t1/150\t5\n"
                                          "右\t0\t0\t3.5\t0\t0.75\t2\t3\t1.5\t1\t\t\t\t\t\n");
// JD1 superelevated 6 % about the inner edge over its transitions, widened 1.0 m.
const QString kSuperelevation = QStringLiteral("JD1\t6\t\t\t绕内边线旋转\t线性\t1\t\t比例\n");

} // namespace

class CrossSectionWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> env;
    std::unique_ptr<MainWindow> window;
    RouteWindow* routes = nullptr;

    void paste(RouteTableKind kind, const QString& text) {
        RouteTableModel* m = routes->document()->table(kind);
        QVERIFY(m->isBlank());
        QVERIFY(m->paste(m->index(0, 0), text).isEmpty());
    }
    void shoot(QWidget* w, const char* name) {
        const QByteArray dir = qgetenv("CHEHENG_SCREENSHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name));
    }

  private slots:
    void init() {
        env = std::make_unique<test::TestEnvironment>();
        window = std::make_unique<MainWindow>(env->environment());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        routes = window->routes()->routeWindow();
        routes->show();
        QVERIFY(QTest::qWaitForWindowExposed(routes));
    }
    void cleanup() {
        routes->document()->markSaved();
        window.reset();
        env.reset();
    }

    // At K0+900, on the circular curve (profile 109.000): the full superelevation
    // against the subgrade edge's design elevation H, by the two-lane formulas:
    // outer (left) edge H + b_J·i_J + (b_J + B)·i_h = 109.4875, centre H + 0.0225 +
    // 3.5·0.06 = 109.2325, inner (right) edge after widening H + 0.0225 − (0.75 +
    // 1)·0.06 = 108.9175 at 5.25 m. The view draws the outer edge higher.
    void sectionOfACurveStepsStationByStation() {
        paste(RouteTableKind::Jd, curveJdTable());
        paste(RouteTableKind::Profile, kProfile);
        paste(RouteTableKind::Formation, kFormation);
        paste(RouteTableKind::Superelevation, kSuperelevation);
        QVERIFY2(routes->document()->route(), "the route builds");

        auto* panel = routes->findChild<CrossSectionPanel*>(QStringLiteral("crossSectionPanel"));
        QVERIFY(panel);
        auto* tabs = routes->findChild<QTabWidget*>(QStringLiteral("routeTabs"));
        tabs->setCurrentWidget(panel);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QVERIFY(titles.contains(QStringLiteral("标准横断面")));
        QVERIFY(titles.contains(QStringLiteral("超高加宽")));
        // The check of the run-off: B = 7 m, i_h = 6 % about the inner edge, p = 1/150:
        // 7·0.06·150 = 63 m needed, 65 m rounded; the given 60 m (Ls) is shorter.
        QVERIFY(titles.contains(QStringLiteral("超高核对")));
        auto* check = routes->findChild<QTableView*>(QStringLiteral("superelevationCheckTable"));
        QVERIFY(check);
        QAbstractItemModel* m = check->model();
        QCOMPARE(m->rowCount(), 1);
        auto column = [&](const QString& header) {
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == header)
                    return m->index(0, c).data().toString();
            return QStringLiteral("no column ") + header;
        };
        QCOMPARE(column(QStringLiteral("渐变率所需长度")), QStringLiteral("63.000"));
        QCOMPARE(column(QStringLiteral("取整")), QStringLiteral("65.000"));
        QCOMPARE(column(QStringLiteral("核对")), QStringLiteral("短于所需"));

        panel->stationField()->setText(QStringLiteral("K0+900"));
        QTest::keyClick(panel->stationField(), Qt::Key_Return);
        const std::optional<route::FormationSection>& s = panel->view()->section();
        QVERIFY(s);
        QCOMPARE(s->slopes.stage, std::string("全超高"));
        QVERIFY(std::abs(s->left.back().elevation - 109.4875) < 1e-9);
        QVERIFY(std::abs(s->centre.elevation - 109.2325) < 1e-9);
        QVERIFY(std::abs(s->right.back().elevation - 108.9175) < 1e-9);
        QVERIFY(std::abs(s->right.back().offset - 5.25) < 1e-12);
        const QPointF left = panel->view()->toWidget(s->left.back().offset, s->left.back().elevation);
        const QPointF right = panel->view()->toWidget(s->right.back().offset, s->right.back().elevation);
        QVERIFY(left.x() < right.x());
        QVERIFY(left.y() < right.y());
        panel->resize(900, 420);
        shoot(panel, "cross_section_full_super.png");
        routes->resize(1400, 860);
        shoot(routes, "route_window_cross_section.png");

        auto* ahead = panel->findChild<QPushButton*>(QStringLiteral("crossSectionAhead"));
        auto* back = panel->findChild<QPushButton*>(QStringLiteral("crossSectionBack"));
        ahead->click();
        QCOMPARE(panel->stationField()->text(), QStringLiteral("K0+920.000"));
        back->click();
        back->click();
        QCOMPARE(panel->stationField()->text(), QStringLiteral("K0+880.000"));
        // Back into the run-off: K0+840 lies some 52 m past ZH (K0+787.9, T = 212.09),
        // beyond the critical section (20 m in), where the one plane turns about the
        // inner edge.
        back->click();
        back->click();
        QCOMPARE(panel->stationField()->text(), QStringLiteral("K0+840.000"));
        QCOMPARE(panel->view()->section()->slopes.stage, std::string("单坡阶段"));
        shoot(panel, "cross_section_runoff.png");
        // On the straight, the normal crown.
        panel->stationField()->setText(QStringLiteral("K0+500"));
        QTest::keyClick(panel->stationField(), Qt::Key_Return);
        QCOMPARE(panel->view()->section()->slopes.stage, std::string("正常路拱"));
        QCOMPARE(panel->view()->section()->slopes.left.lanes, 2.0);
        shoot(panel, "cross_section_straight.png");
    }
};

QTEST_MAIN(CrossSectionWindowTest)
#include "cross_section_window_test.moc"
