#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/station_text.h"
#include "route/stakes.h"

namespace cheheng::route {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

Route built(const RouteTables& tables) {
    Built<Route> b = Route::build(tables);
    EXPECT_TRUE(b.errors.empty()) << (b.errors.empty() ? "" : b.errors.front().text);
    return std::move(*b.value);
}

ElementRow element(double length, double r0, double r1, int turn) {
    return {std::nullopt, std::nullopt, std::nullopt, length, r0, r1, turn, 0};
}

// A road of three elements with a 长链 and a 短链, and a profile:
// - plan: straight 99.9997 m from K0+000 heading north, arc R 400 right 70 m,
//   straight 60 m; ZY at 99.9997 (shows K0+100.000), YZ at 169.9997, EP at 229.9997;
// - 断链 K0+130 = K0+120 (长链: 120 to 130 exist twice) and K0+180 = K0+190 (短链:
//   180 to 190 skipped). Zone 1 holds the values 0 to 130 at the distances 0 to
//   130, zone 2 the values 120 to 180 at 130 to 190, zone 3 the values from 190 at
//   the distances from 190: YZ shows K0+160.000 (159.9997), EP K0+230.000;
// - profile: PVIs K0+000 (100), K0+060 (100.6, R 1000), K0+220 (99.8): grades +1 %
//   and −0.5 %, T = 1000·0.015/2 = 7.5: the curve from K0+052.5 to K0+067.5.
RouteTables chainedTables() {
    ElementTable plan;
    plan.rows.push_back(element(99.9997, kStraightRadius, kStraightRadius, 0));
    plan.rows.push_back(element(70, 400, 400, 1));
    plan.rows.push_back(element(60, kStraightRadius, kStraightRadius, 0));
    plan.rows[0].station = StationValue{0, 0};
    plan.rows[0].start = Point{1000, 2000};
    plan.rows[0].azimuth = 0.0;
    RouteTables t;
    t.plan = plan;
    t.equations.rows = {{130, 120, 2}, {180, 190, 3}};
    t.profile.rows = {{{0, 0}, 100, 0, VerticalCurveKind::Parabola, 2},
                      {{60, 0}, 100.6, 1000, VerticalCurveKind::Parabola, 3},
                      {{220, 0}, 99.8, 0, VerticalCurveKind::Parabola, 4}};
    return t;
}

struct Listed {
    std::string label;
    std::string tag;
    bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& l, std::ostream* os) {
    *os << "{" << l.label << " " << l.tag << "}";
}

std::vector<Listed> listed(const Route& r, const StakeListOptions& options) {
    StationList list(r, options);
    std::vector<Listed> out;
    StakeStation s;
    while (list.next(s))
        out.push_back({formatStation(s.station, 3), s.tag});
    return out;
}

TEST(StakeStations, WholeStationsZoneByZoneAcrossALongAndAShortChainWithEveryKeyPointOnce) {
    const Route r = built(chainedTables());
    StakeListOptions o;
    o.keyPoints = true;
    const std::vector<Listed> expected = {
        {"K0+000.000", "BP/纵断面起点"},
        {"K0+020.000", ""},
        {"K0+040.000", ""},
        {"K0+052.500", "竖曲线起点"},
        {"K0+060.000", "变坡点"},
        {"K0+067.500", "竖曲线终点"},
        {"K0+080.000", ""},
        {"K0+100.000", "ZY"}, // 99.9997: on the interval station as shown, listed once
        {"K0+120.000", ""},
        {"K0+130.000", "断链"},   // the back station ends zone 1 ...
        {"K0+120.000#2", "断链"}, // ... the ahead station, the same ground point, starts zone 2
        {"K0+140.000", ""},       // held by zone 2 only: no zone written
        {"K0+160.000", "YZ"},     // 159.9997 in zone 2
        {"K0+180.000", "断链"},   // 短链: nothing between 180 and 190
        {"K0+190.000", "断链"},
        {"K0+200.000", ""},
        {"K0+220.000", "纵断面终点"},
        {"K0+230.000", "EP"}, // 229.9997, the range's end
    };
    EXPECT_EQ(listed(r, o), expected);

    // Every key point of plan and profile is there, once.
    StationList list(r, o);
    std::vector<StakeStation> stations;
    for (StakeStation s; list.next(s);)
        stations.push_back(s);
    for (const KeyPoint& k : r.plan().keyPoints()) {
        int found = 0;
        for (const StakeStation& s : stations)
            if (s.tag.find(k.name) != std::string::npos) {
                ++found;
                EXPECT_DOUBLE_EQ(s.distance, k.distance) << k.name; // where the key point lies
            }
        EXPECT_EQ(found, 1) << k.name;
    }
    EXPECT_EQ(r.profile()->keyPoints().size(), 5u);
    // The merged ZY is an interval station standing at the key point.
    EXPECT_TRUE(stations[7].interval);
    EXPECT_DOUBLE_EQ(stations[7].distance, 99.9997);
    // The equation's two labels: one ground point.
    EXPECT_DOUBLE_EQ(stations[9].distance, 130);
    EXPECT_DOUBLE_EQ(stations[10].distance, 130);
    EXPECT_EQ(stations[10].station, (StationValue{120, 2}));
    // Ordinals run from 0.
    for (std::size_t k = 0; k < stations.size(); ++k)
        EXPECT_EQ(stations[k].index, k);

    // Without the key points: the interval stations, the equations and the ends.
    o.keyPoints = false;
    const std::vector<Listed> plain = {
        {"K0+000.000", ""},       {"K0+020.000", ""}, {"K0+040.000", ""}, {"K0+060.000", ""},
        {"K0+080.000", ""},       {"K0+100.000", ""}, {"K0+120.000", ""}, {"K0+130.000", "断链"},
        {"K0+120.000#2", "断链"}, {"K0+140.000", ""}, {"K0+160.000", ""}, {"K0+180.000", "断链"},
        {"K0+190.000", "断链"},   {"K0+200.000", ""}, {"K0+220.000", ""}, {"K0+230.000", ""},
    };
    EXPECT_EQ(listed(r, o), plain);
    StationList again(r, o);
    StakeStation s;
    for (int k = 0; k < 6; ++k)
        again.next(s);
    EXPECT_DOUBLE_EQ(s.distance, 100); // the interval station itself, without the key point
}

TEST(StakeStations, FromTheRangeStartAcrossBothChainsWithExtraStations) {
    const Route r = built(chainedTables());
    StakeListOptions o;
    o.mode = IntervalMode::FromStart;
    o.interval = 30;
    o.from = StationValue{10, 0};
    o.to = StationValue{200, 0};
    o.extra = {{125, 2}, {40, 0}};
    // Every 30 m of road from K0+010: the distances 10, 40, ..., 190, then the end.
    const std::vector<Listed> expected = {
        {"K0+010.000", ""},       {"K0+040.000", ""}, // also asked as 加桩: an interval station already
        {"K0+070.000", ""},       {"K0+100.000", ""},
        {"K0+130.000", "断链"},   {"K0+120.000#2", "断链"}, // distance 130
        {"K0+125.000#2", "加桩"}, {"K0+150.000", ""},       // distance 160, zone 2
        {"K0+180.000", "断链"},                             // distance 190 ...
        {"K0+190.000", "断链"},                             // ... as the interval station there
        {"K0+200.000", ""},                                 // the range's end
    };
    EXPECT_EQ(listed(r, o), expected);
}

TEST(StakeStations, CountsEstimatesProgressesAndCopiesWithoutHoldingTheRows) {
    const Route r = built(chainedTables());
    StakeListOptions o;
    o.keyPoints = true;
    o.interval = 5;
    o.offsets = {-3.75, 3.75};
    StakeList list(r, o);
    EXPECT_EQ(list.stakesPerStation(), 3u);
    const std::size_t count = list.countRows();
    // 4 plan and 5 profile key points, 4 equation labels, 2 ends: each may fall on
    // an interval station.
    EXPECT_GE(list.estimatedRows() + 3, count);
    EXPECT_LE(list.estimatedRows(), count + 3 * (4 + 5 + 4 + 2 + 1));

    StakeRow row;
    double progress = list.progress();
    EXPECT_EQ(progress, 0);
    std::size_t rows = 0;
    std::optional<StakeList> copy;
    std::vector<double> copied, continued;
    while (list.next(row)) {
        ++rows;
        EXPECT_GE(list.progress(), progress);
        progress = list.progress();
        if (rows == 20) copy = list;
        if (rows > 20 && rows <= 30) continued.push_back(row.point.y);
    }
    EXPECT_EQ(rows, count);
    EXPECT_EQ(list.rowsGiven(), count);
    EXPECT_EQ(list.progress(), 1);
    // A copy goes on from where it was taken.
    for (int k = 0; k < 10 && copy->next(row); ++k)
        copied.push_back(row.point.y);
    EXPECT_EQ(copied, continued);
}

// ---- Side stakes ---------------------------------------------------------------------------

// The published element table (K7+000 to K10+100.413): each row's start point and
// azimuth, and the route's end, as published.
struct Published {
    double station, x, y, azimuth;
    const char* tag;
};
const Published kPublished[] = {
    {7000, 39351.594, 72418.7097, 257.8746719, "BP"},
    {8552.052, 39025.584, 70901.283, 257.8746719, "ZH"},
    {8752.052, 38987.2071, 70705.0275, 261.0577708, "HY"},
    {9900.413, 39170.3263, 69590.9925, 297.6112367, "YH"},
    {10100.413, 39269.5055, 69417.3477, 300.7943356, "EP"},
};

Route publishedElements() {
    ElementTable t;
    t.rows.push_back(element(1552.052, kStraightRadius, kStraightRadius, 0));
    t.rows.push_back(element(200, kStraightRadius, 1800, 1));
    t.rows.push_back(element(1148.361, 1800, 1800, 1));
    t.rows.push_back(element(200, 1800, kStraightRadius, 1));
    t.rows[0].station = StationValue{7000, 0};
    t.rows[0].start = Point{39351.594, 72418.7097};
    t.rows[0].azimuth = 257.8746719;
    RouteTables tables;
    tables.plan = t;
    return built(tables);
}

// The stake `offset` from a centre point along the line at `skew` from the tangent.
Point alongOffsetLine(Point centre, double azimuth, double offset, double skew) {
    return {centre.x + offset * std::cos((azimuth + skew) * kDeg),
            centre.y + offset * std::sin((azimuth + skew) * kDeg)};
}

std::vector<StakeRow> rowsOf(const Route& r, const StakeListOptions& o) {
    StakeList list(r, o);
    std::vector<StakeRow> out;
    for (StakeRow row; list.next(row);)
        out.push_back(row);
    return out;
}

TEST(SideStakes, OnThePublishedElementTableBothSidesSquareAndSkewed) {
    const Route r = publishedElements();
    for (double skew : {90.0, 72.5, 125.0}) {
        StakeListOptions o;
        o.interval = 50000; // no interval station in the range: the ends and the 加桩
        o.keyPoints = true;
        o.extra = {{8552.052, 0}, {8752.052, 0}, {9900.413, 0}};
        o.offsets = {-12, -3.75, 7.5};
        o.skew = skew;
        const std::vector<StakeRow> rows = rowsOf(r, o);
        ASSERT_EQ(rows.size(), std::size(kPublished) * 4);
        for (std::size_t k = 0; k < std::size(kPublished); ++k) {
            const Published& p = kPublished[k];
            const StakeRow& centre = rows[4 * k];
            EXPECT_TRUE(centre.centre());
            EXPECT_NEAR(centre.station.station.value, p.station, 1e-9);
            EXPECT_EQ(centre.station.tag, p.tag); // a key point, not 加桩
            EXPECT_NEAR(centre.point.x, p.x, 1e-3) << p.station;
            EXPECT_NEAR(centre.point.y, p.y, 1e-3) << p.station;
            EXPECT_NEAR(centre.azimuth, p.azimuth, 1e-6) << p.station;
            for (std::size_t side = 1; side <= 3; ++side) {
                const StakeRow& s = rows[4 * k + side];
                EXPECT_EQ(s.side, side);
                EXPECT_EQ(s.offset, o.offsets[side - 1]);
                EXPECT_EQ(s.station.tag, p.tag);
                EXPECT_EQ(s.azimuth, centre.azimuth);
                const Point expected = alongOffsetLine({p.x, p.y}, p.azimuth, s.offset, skew);
                EXPECT_NEAR(s.point.x, expected.x, 1e-3) << p.station << " " << s.offset << " skew " << skew;
                EXPECT_NEAR(s.point.y, expected.y, 1e-3) << p.station << " " << s.offset << " skew " << skew;
                EXPECT_FALSE(s.elevation); // no profile
            }
        }
    }
}

TEST(SideStakes, OnAClothoidAgainstItsPublishedPoints) {
    // R ∞ → 50 over 100 m from the origin heading north, turning right: the published
    // points (x along the start tangent, y towards the turn) at every 20 m; the
    // tangent has turned s²/(2RL) radians. The printed x at s = 100 (90.4523) lies
    // 1.24e-4 below the exact 90.45242379 (the Fresnel series), taken instead.
    ElementTable t;
    t.rows.push_back(element(100, kStraightRadius, 50, 1));
    t.rows[0].station = StationValue{0, 0};
    t.rows[0].start = Point{0, 0};
    t.rows[0].azimuth = 0.0;
    RouteTables tables;
    tables.plan = t;
    const Route r = built(tables);
    const Point published[] = {{0, 0},
                               {19.9968, 0.266636},
                               {39.8977, 2.12944},
                               {59.2271, 7.13362},
                               {76.7848, 16.5738},
                               {90.45242379, 31.0268}};
    for (double skew : {90.0, 60.0}) {
        StakeListOptions o;
        o.offsets = {-5, 5};
        o.skew = skew;
        const std::vector<StakeRow> rows = rowsOf(r, o);
        ASSERT_EQ(rows.size(), 18u);
        for (std::size_t k = 0; k < 6; ++k) {
            const double s = 20.0 * static_cast<double>(k);
            const double azimuth = s * s / (2 * 50 * 100) / kDeg;
            EXPECT_NEAR(rows[3 * k].point.x, published[k].x, 1e-4);
            EXPECT_NEAR(rows[3 * k].point.y, published[k].y, 1e-4);
            EXPECT_NEAR(rows[3 * k].azimuth, azimuth, 1e-9);
            for (std::size_t side = 1; side <= 2; ++side) {
                const StakeRow& row = rows[3 * k + side];
                const Point expected = alongOffsetLine(published[k], azimuth, row.offset, skew);
                EXPECT_NEAR(row.point.x, expected.x, 1e-4) << s << " " << row.offset << " skew " << skew;
                EXPECT_NEAR(row.point.y, expected.y, 1e-4) << s << " " << row.offset << " skew " << skew;
            }
        }
    }
}

TEST(SideStakes, OnArcsOfBothTurningSensesByTheCircle) {
    // An arc of R 200 from the origin heading north: at arc length s (φ = s/R) the
    // point `o` to the right lies at ((R − t·o)·sin φ, t·(R − (R − t·o)·cos φ)), t = 1
    // for a right turn (centre to the east), −1 for a left one.
    constexpr double R = 200;
    for (int turn : {1, -1}) {
        ElementTable t;
        t.rows.push_back(element(150, R, R, turn));
        t.rows[0].station = StationValue{0, 0};
        t.rows[0].start = Point{0, 0};
        t.rows[0].azimuth = 0.0;
        RouteTables tables;
        tables.plan = t;
        const Route r = built(tables);
        StakeListOptions o;
        o.interval = 25;
        o.offsets = {-7.5, 7.5, 15};
        const std::vector<StakeRow> rows = rowsOf(r, o);
        ASSERT_EQ(rows.size(), 7u * 4);
        for (const StakeRow& row : rows) {
            const double phi = row.station.distance / R;
            const double t2 = turn;
            const double o2 = row.offset;
            EXPECT_NEAR(row.point.x, (R - t2 * o2) * std::sin(phi), 1e-9) << turn << " " << o2;
            EXPECT_NEAR(row.point.y, t2 * (R - (R - t2 * o2) * std::cos(phi)), 1e-9) << turn << " " << o2;
            const double azimuth = std::fmod(turn * phi / kDeg + 360, 360);
            EXPECT_NEAR(row.azimuth, azimuth, 1e-9);
        }
    }
}

// ---- Elevations ------------------------------------------------------------------------------

// The published circular curve (JD K5+119.99, R 300, α 43°36′ right, BP 1000 m
// south of the JD heading north), a crest at K5+100 (+1 % into −1 %, R 10000: the
// curve from K5+000 to K5+200), and a cross-section of 7.5 m a side: crown 2 % to
// K5+000, then run-off to the superelevation at K5+050 (left rising 3 %, right
// falling 3 %), with side slopes.
RouteTables curveTables() {
    const double alpha = 43.6 * kDeg;
    JdTable jd;
    jd.rows.push_back({"BP", {0, 0}, StationValue{4119.99, 0}, 0, 0, 0, 2});
    jd.rows.push_back({"JD1", {1000, 0}, StationValue{5119.99, 0}, 300, 0, 0, 3});
    jd.rows.push_back(
        {"EP", {1000 + 1000 * std::cos(alpha), 1000 * std::sin(alpha)}, std::nullopt, 0, 0, 0, 4});
    RouteTables t;
    t.plan = jd;
    t.profile.rows = {{{4500, 0}, 100, 0, VerticalCurveKind::Parabola, 2},
                      {{5100, 0}, 106, 10000, VerticalCurveKind::Parabola, 3},
                      {{5600, 0}, 101, 0, VerticalCurveKind::Parabola, 4}};
    for (auto [station, lc, rc] : {std::tuple{4500.0, 2.0, 2.0}, {5000.0, 2.0, 2.0}, {5050.0, -3.0, 3.0}}) {
        SectionRow row;
        row.station = {station, 0};
        row.leftWidth = row.rightWidth = 7.5;
        row.leftCrossfall = lc;
        row.rightCrossfall = rc;
        t.sections.rows.push_back(row);
    }
    return t;
}

TEST(StakeElevations, CrossfallAndSuperelevationRunOffAtTheEdges) {
    const Route r = built(curveTables());
    StakeListOptions o;
    o.from = StationValue{5000, 0};
    o.to = StationValue{5060, 0};
    o.edges = true;
    // By hand. Centre line on the crest: grade line 106 − 0.01·(5100 − s), less
    // x²/2R with x = s − 5000: 105.0, 105.18, 105.32, 105.42 at 5000, 5020, 5040, 5060.
    // Crossfall, linear from 2 %/2 % at 5000 to −3 %/3 % at 5050: at 5020 left 0 %,
    // right 2.4 %; at 5040 left −2 % (rising), right 2.8 %; at 5060 −3 %, 3 %.
    struct Expected {
        double station, centre, left, right;
    };
    const Expected expected[] = {
        {5000, 105.0, 105.0 - 0.15, 105.0 - 0.15},
        {5020, 105.18, 105.18, 105.18 - 0.024 * 7.5},
        {5040, 105.32, 105.32 + 0.02 * 7.5, 105.32 - 0.028 * 7.5},
        {5060, 105.42, 105.42 + 0.03 * 7.5, 105.42 - 0.03 * 7.5},
    };
    const std::vector<StakeRow> rows = rowsOf(r, o);
    ASSERT_EQ(rows.size(), 12u);
    for (std::size_t k = 0; k < 4; ++k) {
        const Expected& e = expected[k];
        EXPECT_NEAR(rows[3 * k].station.distance, e.station, 1e-9);
        ASSERT_TRUE(rows[3 * k].elevation && rows[3 * k + 1].elevation && rows[3 * k + 2].elevation);
        EXPECT_NEAR(*rows[3 * k].elevation, e.centre, 1e-9) << e.station;
        EXPECT_EQ(rows[3 * k + 1].offset, -7.5);
        EXPECT_NEAR(*rows[3 * k + 1].elevation, e.left, 1e-9) << e.station;
        EXPECT_EQ(rows[3 * k + 2].offset, 7.5);
        EXPECT_NEAR(*rows[3 * k + 2].elevation, e.right, 1e-9) << e.station;
    }

    // Beyond the formation a stake has no design elevation; the centre keeps its own.
    o.edges = false;
    o.offsets = {-12, 3};
    const std::vector<StakeRow> wide = rowsOf(r, o);
    EXPECT_FALSE(wide[1].elevation);
    ASSERT_TRUE(wide[2].elevation);
    EXPECT_NEAR(*wide[2].elevation, 105.0 - 0.06, 1e-9);
}

TEST(StakeElevations, SkewedEdgeStakesLieOnTheEdgesOnTheStraightAndOnTheCurve) {
    const Route r = built(curveTables());
    StakeListOptions o;
    o.from = StationValue{4900, 0};
    o.to = StationValue{5100, 0};
    o.interval = 50;
    o.edges = true;
    o.skew = 60;
    const std::vector<StakeRow> rows = rowsOf(r, o);
    ASSERT_EQ(rows.size(), 5u * 3);
    for (const StakeRow& row : rows) {
        if (row.centre()) continue;
        // On the straight before ZY (K4+999.999) the skewed line meets the edge
        // 7.5 / sin 60° out; everywhere the stake's square offset is the width.
        if (row.station.distance < 4999) {
            EXPECT_NEAR(std::abs(row.offset), 7.5 / std::sin(60 * kDeg), 1e-9) << row.station.distance;
        }
        const Feet feet = r.plan().locate(row.point, 20);
        ASSERT_FALSE(feet.feet.empty());
        EXPECT_NEAR(std::abs(feet.feet.front().offset), 7.5, 1e-6)
            << row.station.distance << " " << row.offset;
        EXPECT_EQ(feet.feet.front().offset < 0, row.offset < 0);
        // Its elevation is the edge's at its own foot.
        ASSERT_TRUE(row.elevation);
        EXPECT_NEAR(*row.elevation, *r.designElevation(feet.feet.front().distance, feet.feet.front().offset),
                    1e-6);
    }
}

TEST(StakeLists, RefuseOptionsThatMakeNoListSayingWhy) {
    const Route chained = built(chainedTables());
    const Route curve = built(curveTables());
    RouteTables noSections = curveTables();
    noSections.sections.rows.clear();
    const Route bare = built(noSections);
    struct Case {
        const Route* route;
        StakeListOptions options;
        std::string message;
    };
    auto with = [](auto set) {
        StakeListOptions o;
        set(o);
        return o;
    };
    const Case cases[] = {
        {&chained, with([](auto& o) {
             o.from = StationValue{200, 0}, o.to = StationValue{100, 0};
         }),
         "起点桩号 K0+200.000 在终点桩号 K0+100.000 之后"},
        {&chained, with([](auto& o) {
             o.to = StationValue{900, 0};
         }),
         "终点桩号 K0+900.000 在线路范围 K0+000.000～K0+230.000 之外"},
        {&chained, with([](auto& o) {
             o.extra = {{125, 0}};
         }),
         "加桩 K0+125.000：K0+125.000 有两处：K0+125.000（第1段）、K0+125.000#2（第2段），请写明所在段"},
        {&chained, with([](auto& o) {
             o.extra = {{185, 0}};
         }),
         "加桩 K0+185.000：桩号 K0+185.000 落在短链 K0+180.000=K0+190.000 跳过的范围内，线路上没有这个桩号"},
        {&chained, with([](auto& o) {
             o.to = StationValue{100, 0}, o.extra = {{150, 0}};
         }),
         "加桩 K0+150.000 不在所列范围 K0+000.000～K0+100.000 之内"},
        {&chained, with([](auto& o) { o.interval = 0; }), "桩距须为不小于 0.001 m 的数（现为 0）"},
        {&chained, with([](auto& o) {
             o.offsets = {-7.5, 0};
         }),
         "边桩偏距不能为 0（偏距 0 即中桩）"},
        {&chained, with([](auto& o) { o.skew = 0; }),
         "斜交角须在 0.1° 与 179.9° 之间（自前进方向顺时针量，90° 为正交），现为 0°"},
        {&bare, with([](auto& o) { o.edges = true; }), "线路没有横断面，不能在路基边缘放边桩"},
        {&curve, with([](auto& o) { o.edges = true; }),
         "所列范围的起点 K4+119.990 在横断面表第一行之前，那里没有路基宽度"},
        {&curve, with([](auto& o) {
             o.edges = true, o.from = StationValue{4600, 0}, o.offsets = {3};
         }),
         "边桩按所给偏距或按路基边缘，只能选一种"},
    };
    for (const Case& c : cases) {
        try {
            StakeList list(*c.route, c.options);
            ADD_FAILURE() << "not refused: " << c.message;
        } catch (const StakeListError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace cheheng::route
