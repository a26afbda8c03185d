// The route window's 标准横断面 and 超高加宽 tables and its cross-section view, run
// headless: a curve typed in, its section at a station and stepping along it. With
// CHEHENG_SCREENSHOT_DIR set, the view is also saved there as pictures to look at.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cmath>

#include "cross_section_view.h"
#include "main_window.h"
#include "route_document.h"
#include "route_files.h"
#include "route_menu.h"
#include "route_window.h"
#include "route_window_fixture.h"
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

class CrossSectionWindowTest : public QObject, public cheheng::test::RouteWindowFixture {
    Q_OBJECT

    void paste(RouteTableKind kind, const QString& text) {
        RouteTableModel* m = routes->document()->table(kind);
        QVERIFY(m->isBlank());
        QVERIFY(m->paste(m->index(0, 0), text).isEmpty());
    }
    void shoot(QWidget* w, const char* name) {
        const QByteArray dir = qgetenv("CHEHENG_SCREENSHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name));
    }

    // The section at K0+900, on the circular curve (profile 109.000): the full
    // superelevation against the subgrade edge's design elevation H, by the two-lane
    // formulas: outer (left) edge H + b_J·i_J + (b_J + B)·i_h = 109.4875, centre
    // H + 0.0225 + 3.5·0.06 = 109.2325, inner (right) edge after widening
    // H + 0.0225 − (0.75 + 1)·0.06 = 108.9175 at 5.25 m.
    void fullSuperelevationAt900(CrossSectionPanel* panel) {
        panel->stationField()->setText(QStringLiteral("K0+900"));
        QTest::keyClick(panel->stationField(), Qt::Key_Return);
        const std::optional<route::FormationSection>& s = panel->view()->section();
        QVERIFY(s);
        QCOMPARE(s->slopes.stage, std::string("全超高"));
        QVERIFY(std::abs(s->left.back().elevation - 109.4875) < 1e-9);
        QVERIFY(std::abs(s->centre.elevation - 109.2325) < 1e-9);
        QVERIFY(std::abs(s->right.back().elevation - 108.9175) < 1e-9);
        QVERIFY(std::abs(s->right.back().offset - 5.25) < 1e-12);
    }

  private slots:
    void init() { openWindows(false); }
    void cleanup() { closeWindows(); }

    // At K0+900 the full superelevation (fullSuperelevationAt900); the view draws
    // the outer edge higher.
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

        fullSuperelevationAt900(panel);
        const std::optional<route::FormationSection>& s = panel->view()->section();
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
        // The start of the run-off at ZH = 1000 − T, T = (R + p)·tan 20° + q with the
        // clothoid's p = Ls²/24R − Ls⁴/2688R³ and q = Ls/2 − Ls³/240R² (K0+787.906): the
        // outer (left) shoulder raised to the crown, the lanes still at it. The
        // critical section 20 m on (x₀ = i_G/i_h·L_c): the outer lanes at the inner
        // side's slope, rising 2 % (crossfall −2 within the millimetre of the station).
        const double R = 500, Ls = 60;
        const double zh = 1000 - ((R + Ls * Ls / (24 * R) - std::pow(Ls, 4) / (2688 * std::pow(R, 3))) *
                                      std::tan(20 * 3.14159265358979323846 / 180) +
                                  Ls / 2 - std::pow(Ls, 3) / (240 * R * R));
        struct Shot {
            double distance, leftLanes, leftShoulder;
            const char* file;
        };
        for (const Shot& shot : {Shot{zh + 0.0005, 2, 2, "cross_section_runoff_start.png"},
                                 Shot{zh + 20, -2, -2, "cross_section_critical.png"}}) {
            panel->stationField()->setText(QString::number(shot.distance, 'f', 3));
            QTest::keyClick(panel->stationField(), Qt::Key_Return);
            const route::SectionSlopes& slopes = panel->view()->section()->slopes;
            QVERIFY(std::abs(slopes.left.lanes - shot.leftLanes) < 1e-3);
            QVERIFY(std::abs(slopes.left.shoulder - shot.leftShoulder) < 1e-3);
            QCOMPARE(slopes.right.lanes, 2.0);
            shoot(panel, shot.file);
        }
        // On the straight, the normal crown.
        panel->stationField()->setText(QStringLiteral("K0+500"));
        QTest::keyClick(panel->stationField(), Qt::Key_Return);
        QCOMPARE(panel->view()->section()->slopes.stage, std::string("正常路拱"));
        QCOMPARE(panel->view()->section()->slopes.left.lanes, 2.0);
        shoot(panel, "cross_section_straight.png");
    }

    // A divided road on the same curve: half a median of 1 m, kerb strips 0.5, lanes
    // 7.5, hard shoulders 3.25, earth shoulders 0.75, the design elevation at the
    // median edges; 4 % about the median edges. At K0+900 (H = 109.000) each
    // carriageway turns about its own median edge: the outer (left) rises 4 % over
    // 0.5 + 7.5 + 3.25 = 11.25 m to 109 + 0.45 = 109.450, its shoulder following to
    // 109.480 at 13 m; the inner falls to 108.550, its shoulder (the lanes now
    // steeper than its 3 %) to 108.520. The centre stake on the median at 109.000.
    void dividedRoadTurnsAboutItsMedianEdges() {
        paste(RouteTableKind::Jd, curveJdTable());
        paste(RouteTableKind::Profile, kProfile);
        paste(RouteTableKind::Formation,
              QStringLiteral("左\t1\t0.5\t7.5\t3.25\t0.75\t2\t3\t1.5\t1\t中央分隔带边缘\t0\t0\t1/250\t5\n"
                             "右\t1\t0.5\t7.5\t3.25\t0.75\t2\t3\t1.5\t1\t\t\t\t\t\n"));
        paste(RouteTableKind::Superelevation,
              QStringLiteral("JD1\t4\t\t\t绕中央分隔带边缘旋转\t线性\t\t\t\n"));
        QVERIFY2(routes->document()->route(), "the route builds");
        auto* panel = routes->findChild<CrossSectionPanel*>(QStringLiteral("crossSectionPanel"));
        routes->findChild<QTabWidget*>(QStringLiteral("routeTabs"))->setCurrentWidget(panel);
        panel->resize(600, 420);
        panel->stationField()->setText(QStringLiteral("K0+900"));
        QTest::keyClick(panel->stationField(), Qt::Key_Return);
        const std::optional<route::FormationSection>& s = panel->view()->section();
        QVERIFY(s);
        QCOMPARE(s->slopes.stage, std::string("全超高"));
        QVERIFY(std::abs(s->centre.elevation - 109) < 1e-9);
        QVERIFY(std::abs(s->left.back().elevation - 109.48) < 1e-9);
        QVERIFY(std::abs(s->left[s->left.size() - 2].elevation - 109.45) < 1e-9);
        QVERIFY(std::abs(s->right[s->right.size() - 2].elevation - 108.55) < 1e-9);
        QVERIFY(std::abs(s->right.back().elevation - 108.52) < 1e-9);
        QVERIFY(std::abs(s->right.back().offset - 13) < 1e-12);
        // The median's edges, the centre stake and the kerb strips' edges lie within
        // 1.5 m of the centre, some 10 px apart at this width: their labels (a line high,
        // upright) are spread a line's height apart, in the points' order, and kept
        // near them.
        const std::vector<double> columns = panel->view()->labelColumns();
        QCOMPARE(columns.size(), s->left.size() + 1 + s->right.size());
        const int line = panel->view()->fontMetrics().height();
        for (std::size_t i = 1; i < columns.size(); ++i)
            QVERIFY2(columns[i] - columns[i - 1] >= line, qPrintable(QString::number(i)));
        const double centre = panel->view()->toWidget(0, 109).x();
        QVERIFY(std::abs(columns[s->left.size()] - centre) < 3 * line);
        shoot(panel, "cross_section_divided.png");
    }

    // The same route as CSV files (the command line's column names): 打开 CSV 线路表
    // puts 标准横断面.csv and 超高加宽.csv in their places by their names (标准横断面
    // not taken for the sections' 横断面), the route reads with both, and it comes
    // back from the workbook the window saves with the same tables and the same
    // section at K0+900.
    void csvTablesOpenedAndTheWorkbookKeepsThem() {
        const QDir dir(env->root.path());
        const auto write = [&](const char* name, const QString& text) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            if (!f.open(QIODevice::WriteOnly)) return QString();
            f.write(text.toUtf8());
            return f.fileName();
        };
        const double a = 40 * 3.14159265358979323846 / 180;
        QStringList files{
            write("交点.csv",
                  QStringLiteral("交点号,X,Y,桩号,R,Ls1,Ls2\nBP,0,0,0,0,0,0\nJD1,1000,0,,500,60,60\n"
                                 "EP,%1,%2,,0,0,0\n")
                      .arg(1000 + 1000 * std::cos(a), 0, 'f', 6)
                      .arg(1000 * std::sin(a), 0, 'f', 6)),
            write("竖曲线.csv", QStringLiteral("桩号,高程,R\n0,100,0\n2000,120,0\n")),
            write("标准横断面.csv",
                  QStringLiteral("侧别,行车道,土路肩,路拱横坡,土路肩横坡,填方坡率,挖方坡率,设计高程位置,"
                                 "超高渐变率\n左,3.5,0.75,2,3,1:1.5,1:1,路基内边缘,1/150\n"
                                 "右,3.5,0.75,2,3,1:1.5,1:1,,\n")),
            write("超高加宽.csv", QStringLiteral("交点号,超高横坡度,旋转轴,加宽值,加宽过渡方式\n"
                                                 "JD1,6,绕内边线旋转,1.0,比例\n"))};
        CsvTablesDialog dialog(files, dir.path(), routes);
        const RouteSource source = dialog.source();
        QCOMPARE(source.plan, files[0]);
        QCOMPARE(source.profile, files[1]);
        QCOMPARE(source.formation, files[2]);
        QCOMPARE(source.superelevation, files[3]);
        QVERIFY(source.sections.isEmpty());
        QCOMPARE(RouteSource::fromText(source.toText()), std::optional<RouteSource>(source));
        QCOMPARE(source.files().size(), 4);
        shoot(&dialog, "csv_tables_dialog.png");

        auto* panel = routes->findChild<CrossSectionPanel*>(QStringLiteral("crossSectionPanel"));
        QVERIFY(routes->files()->openSource(source));
        QVERIFY(routes->document()->route());
        QVERIFY(!routes->document()->table(RouteTableKind::Formation)->isBlank());
        QVERIFY(!routes->document()->table(RouteTableKind::Superelevation)->isBlank());
        fullSuperelevationAt900(panel);
        const auto formation = routes->document()->table(RouteTableKind::Formation)->rows();
        const auto superelevation = routes->document()->table(RouteTableKind::Superelevation)->rows();

        const QString book = dir.filePath(QStringLiteral("曲线.xlsx"));
        QVERIFY(routes->files()->saveRouteTo(book));
        routes->document()->clear();
        QVERIFY(routes->document()->table(RouteTableKind::Formation)->isBlank());
        RouteSource saved;
        saved.kind = RouteSource::Kind::Workbook;
        saved.file = book;
        QVERIFY(routes->files()->openSource(saved));
        QCOMPARE(routes->document()->table(RouteTableKind::Formation)->rows(), formation);
        QCOMPARE(routes->document()->table(RouteTableKind::Superelevation)->rows(), superelevation);
        fullSuperelevationAt900(panel);
        auto* tabs = routes->findChild<QTabWidget*>(QStringLiteral("routeTabs"));
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("超高加宽")) tabs->setCurrentIndex(i);
        routes->resize(1400, 860);
        shoot(routes, "route_window_formation_reopened.png");
    }
};

QTEST_MAIN(CrossSectionWindowTest)
#include "cross_section_window_test.moc"
