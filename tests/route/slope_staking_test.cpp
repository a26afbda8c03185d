#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "route/slope_staking.h"

namespace cheheng::route {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// The published circular curve: 右角 136°24′ (α = 43°36′ right), R 300, JD K5+119.99;
// BP 1000 m south of the JD heading north. ZY = 5119.99 − 300·tan 21°48′.
const double kAlpha = 43.6 * kDeg;
constexpr double kR = 300;
const double kT = kR * std::tan(kAlpha / 2);
const double kZy = 5119.99 - kT;

// On the arc: the centre lies R east of ZY; a point at station s, offset d to the
// right (towards the centre), lies at centre + (R − d)·(sin φ, −cos φ), φ = (s − ZY)/R.
Point onCircle(double station, double offset) {
    const Point centre{1000 - kT, kR};
    const double phi = (station - kZy) / kR;
    return {centre.x + (kR - offset) * std::sin(phi), centre.y - (kR - offset) * std::cos(phi)};
}

// The curve with a crest at K5+100 (+1 % into −1 %, R 10000: 105.5 on the centre
// line at K5+100) and 7.5 m a side, superelevated from K5+050 (left rising 3 %,
// right falling 3 %): at K5+100 the left hinge lies at 105.5 + 0.225 = 105.725, the
// right one at 105.275. Side slopes 1:1.5 (left fill), 1:1 (left cut), 1:2 (right
// fill), 1:0.75 (right cut), unless `slopes` is false.
Route curve(bool slopes = true, bool profile = true) {
    JdTable jd;
    jd.rows.push_back({"BP", {0, 0}, StationValue{4119.99, 0}, 0, 0, 0, 2});
    jd.rows.push_back({"JD1", {1000, 0}, StationValue{5119.99, 0}, kR, 0, 0, 3});
    jd.rows.push_back(
        {"EP", {1000 + 1000 * std::cos(kAlpha), 1000 * std::sin(kAlpha)}, std::nullopt, 0, 0, 0, 4});
    RouteTables t;
    t.plan = jd;
    if (profile)
        t.profile.rows = {{{4500, 0}, 100, 0, VerticalCurveKind::Parabola, 2},
                          {{5100, 0}, 106, 10000, VerticalCurveKind::Parabola, 3},
                          {{5600, 0}, 101, 0, VerticalCurveKind::Parabola, 4}};
    for (auto [station, lc, rc] : {std::tuple{4500.0, 2.0, 2.0}, {5000.0, 2.0, 2.0}, {5050.0, -3.0, 3.0}}) {
        SectionRow row;
        row.station = {station, 0};
        row.leftWidth = row.rightWidth = 7.5;
        row.leftCrossfall = lc;
        row.rightCrossfall = rc;
        if (slopes) {
            row.leftFill = 1.5;
            row.leftCut = 1.0;
            row.rightFill = 2.0;
            row.rightCut = 0.75;
        }
        t.sections.rows.push_back(row);
    }
    Built<Route> b = Route::build(t);
    EXPECT_TRUE(b.ok()) << (b.errors.empty() ? "" : b.errors.front().text);
    return std::move(*b.value);
}

TEST(SlopeStaking, CatchPointsInFillAndCutOnBothSidesOfACurve) {
    const Route r = curve();
    struct Case {
        double offset, measured;
        Side side;
        double hingeOffset, hinge, fillCut;
        SlopeKind kind;
        double ratio, catchOffset, move, designAtRod;
        const char* message;
    };
    // By hand: catch = hinge ± m·|H − z|, move = |catch| − |offset|; the design at
    // the rod: H ∓ (|offset| − 7.5)/m beyond the hinge.
    const Case cases[] = {
        {12, 103.275, Side::Right, 7.5, 105.275, 2.0, SlopeKind::Fill, 2.0, 11.5, -0.5, 105.275 - 4.5 / 2,
         "已过坡脚：向内移 0.500 m 再测"},
        {10, 107.275, Side::Right, 7.5, 105.275, -2.0, SlopeKind::Cut, 0.75, 9.0, -1.0, 105.275 + 2.5 / 0.75,
         "已过坡口：向内移 1.000 m 再测"},
        {-9, 104.725, Side::Left, -7.5, 105.725, 1.0, SlopeKind::Fill, 1.5, -9.0, 0.0, 105.725 - 1.5 / 1.5,
         "已到坡脚：离坡脚 0.000 m，在限差 0.050 m 之内"},
        {-8, 108.725, Side::Left, -7.5, 105.725, -3.0, SlopeKind::Cut, 1.0, -10.5, 2.5, 105.725 + 0.5,
         "未到坡口：向外移 2.500 m 再测"},
        // On the formation, inside the hinge: the design there is the formation's.
        {5, 104.275, Side::Right, 7.5, 105.275, 1.0, SlopeKind::Fill, 2.0, 9.5, 4.5, 105.5 - 0.15,
         "未到坡脚：向外移 4.500 m 再测"},
    };
    for (const Case& c : cases) {
        const Point rod = onCircle(5100, c.offset);
        const SlopeStake s = slopeStake(r, rod, c.measured);
        EXPECT_NEAR(s.station.value, 5100, 1e-6) << c.offset;
        EXPECT_NEAR(s.offset, c.offset, 1e-6);
        EXPECT_EQ(s.side, c.side);
        EXPECT_NEAR(s.hingeOffset, c.hingeOffset, 1e-12);
        const Point hinge = onCircle(5100, c.hingeOffset);
        EXPECT_NEAR(s.hinge.x, hinge.x, 1e-6);
        EXPECT_NEAR(s.hinge.y, hinge.y, 1e-6);
        EXPECT_NEAR(s.hingeElevation, c.hinge, 1e-6);
        EXPECT_NEAR(s.fillCut, c.fillCut, 1e-6);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.ratio, c.ratio);
        EXPECT_NEAR(s.catchOffset, c.catchOffset, 1e-5);
        const Point catchPoint = onCircle(5100, c.catchOffset);
        EXPECT_NEAR(s.catchPoint.x, catchPoint.x, 1e-5);
        EXPECT_NEAR(s.catchPoint.y, catchPoint.y, 1e-5);
        EXPECT_NEAR(s.move, c.move, 1e-5);
        EXPECT_NEAR(s.designAtRod, c.designAtRod, 1e-5);
        EXPECT_EQ(s.message, c.message) << c.offset;
    }
}

TEST(SlopeStaking, SaysWhenTheRodIsWithinTheTolerance) {
    const Route r = curve();
    // Right fill: the catch point at 11.5; the rod 4 cm short of it.
    const Point rod = onCircle(5100, 11.46);
    const SlopeStake near = slopeStake(r, rod, 103.275);
    EXPECT_TRUE(near.withinTolerance);
    EXPECT_EQ(near.message, "已到坡脚：离坡脚 0.040 m，在限差 0.050 m 之内");
    const SlopeStake strict = slopeStake(r, rod, 103.275, 0.03);
    EXPECT_FALSE(strict.withinTolerance);
    EXPECT_EQ(strict.message, "未到坡脚：向外移 0.040 m 再测");
}

TEST(SlopeStaking, TheRodMovedWhereItIsToldComesToTheCatchPointOnSlopingGround) {
    // Ground falling 10 % outward from 104.0 at the right hinge; the fill slope 1:2
    // from 105.275 meets it where 105.275 − (w − 7.5)/2 = 104.0 − 0.1·(w − 7.5):
    // w = 7.5 + 1.275/0.4 = 10.6875.
    const Route r = curve();
    const auto ground = [](double w) { return 104.0 - 0.1 * (w - 7.5); };
    double w = 8;
    int readings = 0;
    SlopeStake s;
    do {
        s = slopeStake(r, onCircle(5100, w), ground(w));
        w += s.move;
        ++readings;
    } while (!s.withinTolerance && readings < 10);
    EXPECT_TRUE(s.withinTolerance);
    EXPECT_LE(readings, 4);
    EXPECT_NEAR(s.catchOffset, 10.6875, 0.02);
}

TEST(SlopeStaking, RefusesWhatTheRouteCannotAnswer) {
    const Route r = curve();
    const Route noSlopes = curve(false);
    const Route noProfile = curve(true, false);
    struct Case {
        const Route* route;
        Point rod;
        double measured;
        std::string message;
    };
    const Case cases[] = {
        {&r, {-50, 3}, 100, "测点的垂足在线路起点 K4+119.990 之前 50.000 m（偏距 3.000 m），不在线路上"},
        {&noSlopes, onCircle(5100, 12), 103.275,
         "桩号 K5+100.000 的横断面没有右填方坡率（测点比路基边缘低 2.000 m）"},
        {&noSlopes, onCircle(5100, -12), 107.725,
         "桩号 K5+100.000 的横断面没有左挖方坡率（测点比路基边缘高 2.000 m）"},
        {&noProfile, onCircle(5100, 12), 103.275, "线路没有纵断面，求不出边坡的高程"},
        {&r, {300, 4}, 100, "桩号 K4+419.990 在纵断面范围之外，求不出边坡的高程"},
        {&r, onCircle(5100, 12), std::nan(""), "测点高程不是数"},
    };
    for (const Case& c : cases) {
        try {
            slopeStake(*c.route, c.rod, c.measured);
            ADD_FAILURE() << "not refused: " << c.message;
        } catch (const OutOfRoute& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace cheheng::route
