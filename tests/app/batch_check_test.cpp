// The batch check's rows for points on the pavement, on the slopes, where a table
// does not reach and far from the route, on a straight road whose design is worked
// out here by hand.
#include <QTest>
#include <cmath>

#include "batch_check.h"
#include "shown_text.h"

using cheheng::BatchCheckModel;
using cheheng::BatchCheckRow;
using cheheng::f3;
using cheheng::qs;

namespace {

namespace route = cheheng::route;

// A straight of 1000 m due east from X 1000, Y 5000 at K0+000: a point at distance
// d and offset o (right positive, right is south here) is X = 1000 − o, Y = 5000 + d.
constexpr double kX0 = 1000, kY0 = 5000;
// Grade 1% from 100.000 at K0+100 to 108.000 at K0+900: the profile covers 100..900.
double centreAt(double d) {
    return 100 + (d - 100) * 0.01;
}
// From K0+200 on: left 10 m at 2% without slopes, right 12 m at 2% with fill 1:1.5
// and cut 1:1.
constexpr double kLeftWidth = 10, kRightWidth = 12, kFall = 0.02, kFill = 1.5, kCut = 1;

route::Route straightRoad() {
    route::RouteTables t;
    route::ElementTable plan;
    route::ElementRow row;
    row.station = route::StationValue{0};
    row.start = route::Point{kX0, kY0};
    row.azimuth = 90;
    row.length = 1000;
    plan.rows.push_back(row);
    t.plan = plan;
    t.profile.rows = {{route::StationValue{100}, 100, 0}, {route::StationValue{900}, 108, 0}};
    route::SectionRow s;
    s.station = route::StationValue{200};
    s.leftWidth = kLeftWidth;
    s.leftCrossfall = 2;
    s.rightWidth = kRightWidth;
    s.rightCrossfall = 2;
    s.rightFill = kFill;
    s.rightCut = kCut;
    t.sections.rows = {s};
    route::Built<route::Route> built = route::Route::build(t);
    if (!built.value) qFatal("the test road does not build");
    return std::move(*built.value);
}

cheheng::exchange::PointRecord pointAt(const char* name, double d, double o, std::optional<double> h) {
    cheheng::exchange::PointRecord p;
    p.name = name;
    p.x = kX0 - o;
    p.y = kY0 + d;
    p.h = h;
    return p;
}

} // namespace

class BatchCheckTest : public QObject {
    Q_OBJECT
  private slots:
    void pavementSlopesTablesAndReach() {
        const route::Route road = straightRoad();
        // The right hinge at K0+400 and at K0+600.
        const double hinge400 = centreAt(400) - kFall * kRightWidth;
        const double hinge600 = centreAt(600) - kFall * kRightWidth;
        struct Case {
            const char* name;
            double d, o;
            std::optional<double> h;
            // Expected: design and difference ("" where none), the slope's fill or cut,
            // catch offset and move ("" where no slope order), and the note.
            QString design, difference, fillCut, catchOffset, move, note;
        };
        const Case cases[] = {
            // On the centre line, 12 mm above: a difference, no slope order.
            {"中", 500, 0, centreAt(500) + 0.012, f3(centreAt(500)), f3(0.012), "", "", "", ""},
            // On the pavement 9.5 m left: 2% of 9.5 below the centre.
            {"左路面", 500, -9.5, centreAt(500) - 0.19 - 0.01, f3(centreAt(500) - 0.19), f3(-0.01), "", "",
             "", ""},
            // On the right edge itself: still the formation.
            {"右边缘", 300, 12, centreAt(300) - 0.24, f3(centreAt(300) - 0.24), f3(0), "", "", "", ""},
            // 20 m right, 2.5 m below the hinge: a fill, the toe 1.5 · 2.5 beyond the
            // edge; the slope's surface at the rod lies (20 − 12) / 1.5 below the hinge.
            {"右填", 400, 20, hinge400 - 2.5, f3(hinge400 - 8 / 1.5), f3(-2.5 + 8 / 1.5), "填 2.500",
             QStringLiteral("右") + f3(12 + 1.5 * 2.5), f3(12 + 1.5 * 2.5 - 20),
             QStringLiteral("已过坡脚：向内移 4.250 m 再测")},
            // 14 m right, 2 m above the hinge: a cut whose top is at 12 + 1 · 2 = 14, the rod.
            {"右挖", 600, 14, hinge600 + 2, f3(hinge600 + 2), f3(0), "挖 2.000",
             QStringLiteral("右") + f3(14), f3(0),
             QStringLiteral("已到坡口：离坡口 0.000 m，在限差 0.050 m 之内")},
            // Beyond the right edge without an elevation: no slope order can be had.
            {"右无高", 400, 20, std::nullopt, "", "", "", "", "",
             QStringLiteral("在路基右边缘之外，没有实测高程，不能放坡")},
            // Beyond the left edge, where no slopes are given.
            {"左外", 500, -15, 103, "", "", "", "", "",
             QStringLiteral("在路基左边缘（宽 10.000 m）之外，横断面未给左侧边坡，无设计高程")},
            // Before the profile's first PVI.
            {"纵外", 50, 0, 99, "", "", "", "", "",
             QStringLiteral("桩号 K0+050.000 在纵断面范围之外，无设计高程")},
            // On the centre line before the first section row: the profile alone.
            {"横外中", 150, 0, centreAt(150), f3(centreAt(150)), f3(0), "", "", "", ""},
            // Off the centre line there.
            {"横外", 150, 5, 100, "", "", "", "", "",
             QStringLiteral("桩号 K0+150.000 在横断面表第一行之前，中线以外的点无设计高程")},
            // 7.2 km to the left: flagged, its nearest station kept, nothing checked.
            {"远", 500, -7200, 104, "", "", "", "", "", QStringLiteral("离线路 7200.0 m，超出检核范围")},
        };
        std::vector<cheheng::exchange::PointRecord> points;
        for (const Case& c : cases)
            points.push_back(pointAt(c.name, c.d, c.o, c.h));
        // Before the start: 30 m is within the reach, 150 m is beyond it.
        points.push_back(pointAt("前近", -30, 2, 100));
        points.push_back(pointAt("前远", -150, 0, 100));

        BatchCheckModel m;
        m.setRows(cheheng::batchCheck(road, points, 0.05), true, 0.05);
        const QStringList headers = m.headers();
        auto col = [&](const char* h) { return static_cast<int>(headers.indexOf(QString::fromUtf8(h))); };
        for (int k = 0; k < static_cast<int>(std::size(cases)); ++k) {
            const Case& c = cases[k];
            const QByteArray what = QByteArray(c.name) + ": " + m.text(k, col("说明")).toUtf8();
            QVERIFY2(m.text(k, col("桩号")) == qs(road.format(c.d)), what.constData());
            QVERIFY2(m.text(k, col("设计高程")) == c.design, what.constData());
            QVERIFY2(m.text(k, col("高差")) == c.difference, what.constData());
            QVERIFY2(m.text(k, col("填挖")) == c.fillCut, what.constData());
            QVERIFY2(m.text(k, col("坡脚坡口偏距")) == c.catchOffset, what.constData());
            QVERIFY2(m.text(k, col("应移")) == c.move, what.constData());
            QVERIFY2(m.text(k, col("说明")) == c.note, what.constData());
        }
        const int near = static_cast<int>(std::size(cases)), far = near + 1;
        QVERIFY(
            m.text(near, col("说明")).startsWith(QStringLiteral("不在线路上：起点K0+000.000之前30.000 米")));
        QVERIFY2(
            m.text(far, col("说明")).startsWith(QStringLiteral("离线路 150.0 m，超出检核范围；不在线路上")),
            qPrintable(m.text(far, col("说明"))));
        QCOMPARE(m.beyondReach(), 2);
        // The far point's station is marked as the points off the route are.
        QCOMPARE(m.data(m.index(10, col("桩号")), Qt::BackgroundRole).value<QColor>(),
                 cheheng::kBeyondTolerance);

        // Beyond a tolerance of 11 mm: the centre point's 12 mm alone; the fill still to
        // come at 右填 is the slope order's, not a fault of the formation.
        m.setTolerance(0.011);
        QCOMPARE(m.beyondTolerance(), 1);

        // A reach of 8 km takes the far point in: on the left, beyond the edge that has no slopes.
        m.setRows(cheheng::batchCheck(road, points, 0.05, 8000), true, 0.05);
        QCOMPARE(m.text(10, col("说明")),
                 QStringLiteral("在路基左边缘（宽 10.000 m）之外，横断面未给左侧边坡，无设计高程"));
        QCOMPARE(m.beyondReach(), 0);
    }
};

QTEST_MAIN(BatchCheckTest)
#include "batch_check_test.moc"
