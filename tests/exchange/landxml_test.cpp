// LandXML in and out: the fixtures (made by fixtures/make_landxml.py from geometry
// integrated there) read to their values, in both conventions of directions; the
// file's own disagreements warned; every refusal with its place and reason; and a
// route written and read back to the same key points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <sstream>
#include <unistd.h>

#include "exchange/landxml.h"
#include "exchange_test_support.h"
#include "fuzz/landxml_property.h"
#include "route/route.h"

namespace cheheng::exchange {
namespace {

using route::kStraightRadius;

// ---- helpers ---------------------------------------------------------------------

std::string fixtureText(std::string_view name) {
    return test::readBytes(test::fixture(name));
}

// The text with `from` (which must occur exactly once) replaced.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    // A function that returns a value can't use ASSERT, so a missing text is recorded as a failure
    // and the input goes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    // A second occurrence would leave it open which element the case changes, and the test could
    // then pass or fail for the wrong place.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "more than once: " << from;
    return text.replace(at, from.size(), to);
}

LandXmlRead readText(const std::string& text) {
    // The bytes are read from memory under this name, which is the one the refusal tests look for
    // in the messages.
    return readLandXmlBytes(text, "线路.xml");
}

// An empty list gives an empty string, so a test can compare with "" and have the unexpected
// messages printed when it fails.
std::string allText(const std::vector<FileDiagnostic>& ds) {
    std::string s;
    for (const FileDiagnostic& d : ds)
        s += describe(d) + "\n";
    return s;
}

const route::ElementTable& elementsOf(const LandXmlAlignment& a) {
    // Needs an alignment that was read: the value must be there, and std::get throws if the plan
    // is held as another kind of table than elements.
    return std::get<route::ElementTable>(a.tables.value->plan);
}

route::Route built(const route::RouteTables& tables) {
    route::Built<route::Route> b = route::Route::build(tables);
    // The first error is recorded before the value is asked for, so the reason for a failed build
    // is in the test's output.
    if (!b.ok()) ADD_FAILURE() << b.errors.front().text;
    return std::move(b.value.value());
}

double angleGap(double a, double b) {
    // remainder brings the difference into -180 to 180, so 359.9999 and 0.0001 are 0.0002 apart
    // and not 359.9998.
    return std::abs(std::remainder(a - b, 360.0));
}

// A one-alignment file around `coordGeom` (and whatever else the alignment holds).
std::string document(const std::string& alignmentBody,
                     const std::string& units = "<Metric linearUnit=\"meter\"/>",
                     const std::string& extra = "") {
    return "<?xml version=\"1.0\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" "
           "version=\"1.2\">\n<Units>" +
           units + "</Units>\n" + extra + "<Alignments>\n<Alignment name=\"A\" staStart=\"100\">\n" +
           alignmentBody + "\n</Alignment>\n</Alignments>\n</LandXML>\n";
}

// A straight due north from (0, 0), 100 m, then a right arc of R 100 through a
// quarter circle: both in round numbers.
const std::string kLineAndArc = "<CoordGeom>\n"
                                "<Line length=\"100\"><Start>0 0</Start><End>100 0</End></Line>\n"
                                "<Curve rot=\"cw\" radius=\"100\" length=\"157.07963267948966\">"
                                "<Start>100 0</Start><Center>100 100</Center><End>200 100</End><PI>200 0</PI>"
                                "</Curve>\n"
                                "</CoordGeom>";

// ---- the fixtures ------------------------------------------------------------------

// From make_landxml.py: each element's start and end, integrated there.
struct Expected {
    const char* kind;
    // x runs north and y east, and azimuths are degrees clockwise from north. The ramp's first
    // line shows it: 80 m at 30° add 80 cos 30° = 69.282 to x and 80 sin 30° = 40 to y.
    double x, y, azimuth, endX, endY, endAzimuth;
};
// clang-format off
const Expected kMain[] = {
    {"Line", 39351.594000, 72418.709700, 257.874671900, 39025.584267, 70901.283239, 257.874671900},
    {"Spiral", 39025.584267, 70901.283239, 257.874671900, 38987.207353, 70705.027692, 261.057770762},
    {"Curve", 38987.207353, 70705.027692, 261.057770762, 39170.326515, 69590.992688, 297.611236683},
    {"Spiral", 39170.326515, 69590.992688, 297.611236683, 39269.505686, 69417.347880, 300.794335544},
};
// Each element starts at the point and azimuth where the one before it ends. The azimuth passes
// through north in the fourth element, from 7.08 down to 352.76, which is why azimuths are
// compared by angleGap.
const Expected kRamp[] = {
    {"Line", 1000.000000, 2000.000000, 30.000000000, 1069.282032, 2040.000000, 30.000000000},
    {"Spiral", 1069.282032, 2040.000000, 30.000000000, 1122.190905, 2068.239200, 24.270422049},
    {"Curve", 1122.190905, 2068.239200, 24.270422049, 1208.518751, 2092.465939, 7.081688195},
    {"Spiral", 1208.518751, 2092.465939, 7.081688195, 1258.383787, 2093.089393, 352.757743316},
    {"Curve", 1258.383787, 2093.089393, 352.757743316, 1323.310197, 2068.670581, 326.019712877},
    {"Spiral", 1323.310197, 2068.670581, 326.019712877, 1377.533440, 2017.156853, 311.695767999},
    {"Line", 1377.533440, 2017.156853, 311.695767999, 1404.140449, 1987.289361, 311.695767999},
};
// A branch without spirals that begins and ends on an arc, so straights and arcs meet directly.
const Expected kBranch[] = {
    {"Curve", 5000.000000, 5000.000000, 100.000000000, 4961.879393, 5113.309941, 117.188733854},
    {"Line", 4961.879393, 5113.309941, 117.188733854, 4948.171702, 5139.995128, 117.188733854},
    {"Curve", 4948.171702, 5139.995128, 117.188733854, 4921.242334, 5235.609902, 94.270422049},
};
// clang-format on

struct ExpectedRow {
    // The turn is 1 to the right, where the azimuth grows, -1 to the left and 0 on a straight.
    // kStraightRadius stands at an end without curvature, so a spiral joining a straight has it on
    // one side.
    double length, startRadius, endRadius;
    int turn;
};
const ExpectedRow kMainRows[] = {
    {1552.052, kStraightRadius, kStraightRadius, 0},
    {200, kStraightRadius, 1800, 1},
    {1148.361, 1800, 1800, 1},
    {200, 1800, kStraightRadius, 1},
};
// A spiral turns by its length times the mean of its end curvatures. For the partial one that is
// 50 × (1/300 + 1/150) / 2 = 0.25 rad, or 14.324°, which takes the azimuth from 7.082 to 352.758.
// The lengths add up to 465 m.
const ExpectedRow kRampRows[] = {
    {80, kStraightRadius, kStraightRadius, 0},
    {60, kStraightRadius, 300, -1},
    {90, 300, 300, -1},
    {50, 300, 150, -1}, // the partial spiral
    {70, 150, 150, -1},
    {75, 150, kStraightRadius, -1},
    {40, kStraightRadius, kStraightRadius, 0},
};
// An arc turns by length over radius: 120 / 400 = 0.3 rad, or 17.189°, takes the azimuth from 100
// to 117.189 at the end of the first arc.
const ExpectedRow kBranchRows[] = {
    {120, 400, 400, 1},
    {30, kStraightRadius, kStraightRadius, 0},
    {100, 250, 250, -1},
};

struct FixtureCase {
    const char* file;
    // How the reader must describe the directions it found in this file, word for word.
    const char* directions;
};
class LandXmlFixture : public ::testing::TestWithParam<FixtureCase> {};

// The two fixtures hold the same routes: LandXML 1.2 in its default namespace,
// UTF-8, directions clockwise from north in degrees; and LandXML 1.1 under a
// namespace prefix, GBK with CR LF, directions counter-clockwise from east in
// radians. Both read to the values integrated by the script, without a warning
// beyond the one list of what was skipped.
TEST_P(LandXmlFixture, ReadsEveryAlignmentToItsIndependentlyComputedGeometry) {
    const LandXmlRead r = readLandXml(test::fixture(GetParam().file));
    ASSERT_TRUE(r.ok()) << allText(r.errors);
    EXPECT_EQ(r.directions, GetParam().directions);
    ASSERT_EQ(r.alignments.size(), 3u);

    struct Alignment {
        const char* name;
        std::span<const Expected> geometry;
        std::span<const ExpectedRow> rows;
        double start;
    };
    const Alignment expected[] = {{"主线", kMain, kMainRows, 7000},
                                  {"匝道A", kRamp, kRampRows, 0},
                                  {"支线", kBranch, kBranchRows, 500}};
    for (std::size_t a = 0; a < 3; ++a) {
        const LandXmlAlignment& got = r.alignments[a];
        SCOPED_TRACE(expected[a].name);
        EXPECT_EQ(got.name, expected[a].name);
        ASSERT_TRUE(got.tables.ok()) << allText(got.tables.errors);
        EXPECT_EQ(allText(got.tables.warnings), "");
        EXPECT_EQ(got.tables.value->name, expected[a].name);
        const route::ElementTable& table = elementsOf(got);
        ASSERT_EQ(table.rows.size(), expected[a].rows.size());
        ASSERT_TRUE(table.rows[0].station);
        EXPECT_EQ(table.rows[0].station->value, expected[a].start);
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const route::ElementRow& row = table.rows[i];
            const Expected& g = expected[a].geometry[i];
            const ExpectedRow& e = expected[a].rows[i];
            // Lines and arcs stand on their points, written to six decimals: a
            // length from Start to End, a radius from Center to Start, good to some
            // 1e-6 m.
            EXPECT_NEAR(row.length, e.length, 1e-5);
            const auto sameRadius = [](double radius, double want) {
                return std::isinf(want) ? radius == want : std::abs(radius - want) < 1e-5;
            };
            EXPECT_TRUE(sameRadius(row.startRadius, e.startRadius)) << row.startRadius;
            EXPECT_TRUE(sameRadius(row.endRadius, e.endRadius)) << row.endRadius;
            EXPECT_EQ(row.turn, e.turn);
            ASSERT_TRUE(row.start && row.azimuth);
            EXPECT_NEAR(row.start->x, g.x, 1e-4);
            EXPECT_NEAR(row.start->y, g.y, 1e-4);
            // The file's coordinates have six decimals: a direction from them is good
            // to some 1e-6° over the 37 m from a start to its PI.
            EXPECT_LT(angleGap(*row.azimuth, g.azimuth), 5e-6);
        }
        // The route built from the table ends each element where the script's
        // integration does; each element's direction comes from its own points, as
        // good as the start's.
        const route::Route route = built(*got.tables.value);
        const auto elements = route.plan().elements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(i);
            const route::PlanPoint end = route.plan().endOf(i);
            const Expected& g = expected[a].geometry[i];
            EXPECT_NEAR(end.centre.x, g.endX, 1e-4);
            EXPECT_NEAR(end.centre.y, g.endY, 1e-4);
            EXPECT_LT(angleGap(end.azimuth, g.endAzimuth), 5e-6);
        }
    }

    // The main line ends where the published table does (its rounding: 0.4 mm).
    const route::Route main = built(*r.alignments[0].tables.value);
    const route::PlanPoint end = main.plan().at(main.plan().endDistance());
    EXPECT_NEAR(main.plan().endDistance(), 10100.413, 1e-9);
    EXPECT_NEAR(end.centre.x, 39269.5055, 5e-4);
    EXPECT_NEAR(end.centre.y, 69417.3477, 5e-4);
    EXPECT_LT(angleGap(end.azimuth, 300.7943356), 1e-6);

    // The station equation, a 长链 of 12.5 m at internal 8000.
    const route::RouteTables& t = *r.alignments[0].tables.value;
    ASSERT_EQ(t.equations.rows.size(), 1u);
    EXPECT_EQ(t.equations.rows[0].back, 8000);
    EXPECT_EQ(t.equations.rows[0].ahead, 7987.5);

    // The profile: stations shown through the equation (internal 8005 is K7+992.5
    // of the second zone), a parabola's radius from its length and the grades
    // either side (240 / 0.02; 300 / (0.01 + 10 / 500.413)), a circle of its radius.
    ASSERT_EQ(t.profile.rows.size(), 5u);
    const route::StationValue stations[] = {{7000, 0}, {7700, 0}, {7992.5, 2}, {9587.5, 0}, {10087.913, 0}};
    const double radii[] = {0, 12000, 15000, 10005.505150915114, 0};
    const double elevations[] = {520, 527, 523.95, 539.9, 529.9};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(t.profile.rows[i].station.value, stations[i].value, 1e-9);
        EXPECT_EQ(t.profile.rows[i].station.zone, stations[i].zone);
        EXPECT_NEAR(t.profile.rows[i].radius, radii[i], 1e-6);
        EXPECT_EQ(t.profile.rows[i].elevation, elevations[i]);
    }
    EXPECT_EQ(t.profile.rows[1].kind, route::VerticalCurveKind::Parabola);
    EXPECT_EQ(t.profile.rows[2].kind, route::VerticalCurveKind::Circle);
    EXPECT_EQ(t.profile.rows[3].kind, route::VerticalCurveKind::Parabola);
    const route::ProfileTable& ramp = r.alignments[1].tables.value->profile;
    ASSERT_EQ(ramp.rows.size(), 3u);
    EXPECT_NEAR(ramp.rows[1].radius, 80 / (0.015 + 4.0 / 265), 1e-6);
    EXPECT_TRUE(r.alignments[2].tables.value->profile.rows.empty());

    // What is not used is said once, each kind with its count.
    ASSERT_EQ(r.warnings.size(), 1u) << allText(r.warnings);
    const std::string skipped = describe(r.warnings[0]);
    for (const char* kind : {"Feature（1 处）", "ProfSurf（1 处）", "Cant（1 处）", "Superelevation（1 处）",
                             "Surfaces（1 处）", "CgPoints（1 处）"})
        EXPECT_NE(skipped.find(kind), std::string::npos) << kind << " in " << skipped;
    EXPECT_EQ(skipped.find("Project"), std::string::npos);
}

// The expected texts say clockwise from north in decimal degrees, and counter-clockwise from east
// in radians. A further file can be added here if it holds the same three alignments, since the
// test body expects exactly those.
INSTANTIATE_TEST_SUITE_P(BothConventions, LandXmlFixture,
                         ::testing::Values(FixtureCase{"landxml_routes.xml", "自北顺时针，十进制度"},
                                           FixtureCase{"landxml_routes_11.xml", "自东逆时针，弧度"}));

// Equality is exact, without tolerances: a difference of unit, zero direction or encoding between
// the files must not reach the tables, not even in a last bit.
TEST(LandXmlFixtures, BothConventionsGiveTheSameTables) {
    const LandXmlRead a = readLandXml(test::fixture("landxml_routes.xml"));
    const LandXmlRead b = readLandXml(test::fixture("landxml_routes_11.xml"));
    ASSERT_EQ(a.alignments.size(), b.alignments.size());
    for (std::size_t i = 0; i < a.alignments.size(); ++i) {
        // Both values are dereferenced next, so a refused alignment in either file has to end the
        // test.
        ASSERT_TRUE(a.alignments[i].tables.ok() && b.alignments[i].tables.ok());
        const route::RouteTables& x = *a.alignments[i].tables.value;
        const route::RouteTables& y = *b.alignments[i].tables.value;
        EXPECT_EQ(x.name, y.name);
        const auto& rx = std::get<route::ElementTable>(x.plan).rows;
        const auto& ry = std::get<route::ElementTable>(y.plan).rows;
        ASSERT_EQ(rx.size(), ry.size());
        for (std::size_t k = 0; k < rx.size(); ++k) {
            EXPECT_EQ(rx[k].start, ry[k].start);
            EXPECT_EQ(rx[k].azimuth, ry[k].azimuth);
            EXPECT_EQ(rx[k].length, ry[k].length);
            EXPECT_EQ(rx[k].startRadius, ry[k].startRadius);
            EXPECT_EQ(rx[k].endRadius, ry[k].endRadius);
            EXPECT_EQ(rx[k].turn, ry[k].turn);
        }
        ASSERT_EQ(x.profile.rows.size(), y.profile.rows.size());
        for (std::size_t k = 0; k < x.profile.rows.size(); ++k) {
            EXPECT_EQ(x.profile.rows[k].station, y.profile.rows[k].station);
            EXPECT_EQ(x.profile.rows[k].radius, y.profile.rows[k].radius);
        }
    }
}

// ---- the file's own values against the geometry ------------------------------------

struct WarningCase {
    const char* what;
    // Must occur exactly once in the fixture, as replaced demands; hence some cases take in part
    // of the next line to be unique.
    const char* from;
    const char* to;
    std::vector<const char*> said; // every one in one warning
};

TEST(LandXmlChecks, DisagreementsAreWarnedWithTheElementAndItsStation) {
    const std::string text = fixtureText("landxml_routes.xml");
    const WarningCase cases[] = {
        {"a gap of 5 mm after the ramp's first line",
         "<Start>1069.282032 2040.000000</Start>\n          <PI>",
         "<Start>1069.287032 2040.000000</Start>\n          <PI>",
         {"相邻线元最大间隙 0.0050 m（第1、2个线元之间，K0+080.000）"}},
        {"a line's dir 10″ off",
         "dir=\"30.000000000\"",
         "dir=\"30.002777778\"",
         {"线路“匝道A”：Line（第1个线元，桩号 K0+000.000）的 dir 30.002777778",
          "与点位定出的 30°00′00.0″ 相差 0°00′10.0″", "按自北顺时针、十进制度读"}},
        {"a spiral's end 3 mm off",
         "<End>1258.383787 2093.089393</End>",
         "<End>1258.386787 2093.089393</End>",
         {"Spiral（第4个线元，桩号 K0+230.000）的终点 End 与由起点、方向、半径和长度算得的终点",
          "相差 0.003 m"}},
        {"an arc's radius 5 mm from its centre",
         "radius=\"400.000\"",
         "radius=\"400.005\"",
         {"Curve（第1个线元，桩号 K0+500.000）的半径 radius 400.0050 与起点到圆心 Center 的距离 400.0000 "
          "相差 0.005 m"}},
        {"a line's length 2 mm long",
         "length=\"80.000000\"",
         "length=\"80.002000\"",
         {"Line（第1个线元，桩号 K0+000.000）的长度 length 80.0020 与起点到终点的距离 80.0000 相差 0.002 m"}},
        {"an element's station 2 cm off",
         "staStart=\"8752.052000\"",
         "staStart=\"8752.072000\"",
         {"各线元的 staStart 与由线元长度累计的桩号最多相差 0.020 m（Curve（第3个线元，桩号 K8+739.572））"}},
        {"an arc's PI off its end tangent",
         "<PI>38894.801912 70117.770996</PI>",
         "<PI>38894.801912 70117.870996</PI>",
         {"Curve（第3个线元，桩号 K8+739.552）的 PI 不在终点切线上"}},
        {"the alignment's length",
         "length=\"465.000000\"",
         "length=\"465.100000\"",
         {"线路“匝道A”：Alignment 的 length 465.1000 与线元长度之和 465.0000 相差 0.100 m"}},
        {"the equation's internal station",
         "staInternal=\"8000.000000\"",
         "staInternal=\"8000.500000\"",
         {"断链 K8+000.000 = K7+987.500 的 staInternal 8000.5000 与由桩号推算的 8000.0000 相差 0.500 m"}},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LandXmlRead r = readText(replaced(text, c.from, c.to));
        ASSERT_TRUE(r.ok());
        std::string warnings;
        bool found = false;
        for (const LandXmlAlignment& a : r.alignments) {
            ASSERT_TRUE(a.tables.ok()) << allText(a.tables.errors); // warned, not refused
            warnings += allText(a.tables.warnings);
            for (const FileDiagnostic& d : a.tables.warnings) {
                const std::string s = describe(d);
                found = found || std::all_of(c.said.begin(), c.said.end(), [&](const char* part) {
                            return s.find(part) != std::string::npos;
                        });
                EXPECT_GT(d.line, 0) << s;
            }
        }
        EXPECT_TRUE(found) << warnings;
    }
}

// Two elements on their own points: a line north from (0, 0) and a right quarter
// circle of R 100 from (100 + gap, 0), its start tangent turned `breakSeconds` to
// the right; the line's length attribute off by `lengthError`, the curve's
// staStart by `stationError`. Points to 1e-9 m.
std::string twoElements(double gap, double breakSeconds, double lengthError = 0, double stationError = 0) {
    const double b = breakSeconds / 3600 * 3.14159265358979323846 / 180, R = 100;
    const double sx = 100 + gap, sy = 0;
    const double cx = sx - R * std::sin(b), cy = sy + R * std::cos(b);
    const double ex = cx + R * std::cos(b), ey = cy + R * std::sin(b);
    char text[1024];
    std::snprintf(
        text, sizeof text,
        "<CoordGeom>\n<Line staStart=\"100\" length=\"%.9f\"><Start>0 0</Start><End>100 0</End></Line>\n"
        "<Curve rot=\"cw\" radius=\"100\" staStart=\"%.9f\"><Start>%.9f %.9f</Start>"
        "<Center>%.9f %.9f</Center><End>%.9f %.9f</End></Curve>\n</CoordGeom>",
        100 + lengthError, 200 + stationError, sx, sy, cx, cy, ex, ey);
    return document(text);
}

// The promises of the reader's header at their boundaries, each on both sides: a
// joint is said from 0.1 mm or 1″, refused beyond 0.1 m; an element's own numbers
// noted beyond 1 mm, refused beyond 0.1 m; the stations noted beyond 1 mm.
TEST(LandXmlChecks, TheTolerancesHoldOnBothSidesOfTheirBoundaries) {
    struct Case {
        const char* what;
        std::string text;
        bool refused;
        const char* said; // in the alignment's warnings (or errors), empty for none
    };
    const Case cases[] = {
        {"a gap of 0.09 mm", twoElements(0.00009, 0), false, ""},
        {"a gap of 0.11 mm", twoElements(0.00011, 0), false,
         "相邻线元最大间隙 0.0001 m（第1、2个线元之间，K0+200.000）"},
        {"a break of 0.9″", twoElements(0, 0.9), false, ""},
        {"a break of 1.1″", twoElements(0, 1.1), false,
         "最大折角 0°00′01.1″（第1、2个线元之间，K0+200.000）"},
        {"a gap of 99 mm", twoElements(0.099, 0), false, "相邻线元最大间隙 0.0990 m"},
        {"a gap of 101 mm", twoElements(0.101, 0), true,
         "Line（第1个线元，桩号 K0+100.000）的终点与下一线元 Curve（第2个线元，桩号 K0+200.000）的起点相距 "
         "0.101 "
         "m，超过 0.100 m：线形在第1、2个线元之间断开"},
        {"a length 0.9 mm off", twoElements(0, 0, 0.0009), false, ""},
        {"a length 1.1 mm off", twoElements(0, 0, 0.0011), false,
         "线元自身数据的最大不符：Line（第1个线元，桩号 K0+100.000）的长度 length 100.0011 "
         "与起点到终点的距离 "
         "100.0000 相差 0.001 m（在 0.100 m 以内，按点位计算）"},
        {"a length 99 mm off", twoElements(0, 0, 0.099), false, "相差 0.099 m（在 0.100 m 以内"},
        {"a length 101 mm off", twoElements(0, 0, 0.101), true,
         "Line（第1个线元，桩号 K0+100.000）的长度 length 100.1010 与起点到终点的距离 100.0000 相差 0.101 "
         "m，超过 "
         "0.100 m：线元自身的数据互相矛盾"},
        {"a station 0.9 mm off", twoElements(0, 0, 0, 0.0009), false, ""},
        {"a station 1.1 mm off", twoElements(0, 0, 0, 0.0011), false,
         "各线元的 staStart 与由线元长度累计的桩号最多相差 0.001 m"},
        {"a station 99 mm off", twoElements(0, 0, 0, 0.099), false,
         "各线元的 staStart 与由线元长度累计的桩号最多相差 0.099 m"},
        {"a station 101 mm off", twoElements(0, 0, 0, 0.101), false,
         "的 staStart 200.1010 与上一线元的起点桩号加其长度 200.0000 相差 0.101 m，超过 0.100 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LandXmlRead r = readText(c.text);
        ASSERT_TRUE(r.ok()) << allText(r.errors);
        ASSERT_EQ(r.alignments.size(), 1u);
        const Read<route::RouteTables>& t = r.alignments[0].tables;
        EXPECT_EQ(t.ok(), !c.refused) << allText(t.errors);
        const std::string said = allText(c.refused ? t.errors : t.warnings);
        if (*c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
        // The joints were said once by the reader: the road model does not say
        // them again row by row.
        if (t.ok()) {
            const route::Built<route::Route> b = route::Route::build(*t.value);
            EXPECT_TRUE(b.warnings.empty()) << (b.warnings.empty() ? "" : b.warnings.front().text);
        }
    }
    // An element under 1 mm is none: a line of 0.9 mm between the two is skipped
    // and said, one of 1.1 mm is an element.
    for (const double tiny : {0.0009, 0.0011}) {
        SCOPED_TRACE(tiny);
        std::string text = twoElements(tiny, 0);
        char line[200];
        std::snprintf(line, sizeof line, "<Line><Start>100 0</Start><End>%.9f 0</End></Line>\n<Curve",
                      100 + tiny);
        text = replaced(text, "<Curve", line);
        const LandXmlRead r = readText(text);
        ASSERT_TRUE(r.alignments[0].tables.ok()) << allText(r.alignments[0].tables.errors);
        EXPECT_EQ(elementsOf(r.alignments[0]).rows.size(), tiny < 0.001 ? 2u : 3u);
        const std::string said = allText(r.alignments[0].tables.warnings);
        EXPECT_EQ(said.find("Line（第2个线元）长度不足 1 mm，不是线元，未读入") != std::string::npos,
                  tiny < 0.001)
            << said;
    }
    // The points win: the curve stands on its own start, 99 mm from the line's end,
    // and a point of it lies where its centre and radius put it.
    const LandXmlRead r = readText(twoElements(0.099, 0));
    const route::Route route = built(*r.alignments[0].tables.value);
    const route::PlanPoint p = route.plan().at(200 + 100 * 3.14159265358979323846 / 4);
    EXPECT_NEAR(p.centre.x, 100.099 + 100 * std::sin(3.14159265358979323846 / 4), 1e-9);
    EXPECT_NEAR(p.centre.y, 100 - 100 * std::cos(3.14159265358979323846 / 4), 1e-9);
    // A station of the curve is its staStart plus the distance along it.
    const LandXmlRead shifted = readText(twoElements(0, 0, 0, 0.05));
    const route::Route moved = built(*shifted.alignments[0].tables.value);
    EXPECT_EQ(moved.plan().elements()[1].start, 200.05);
    EXPECT_NEAR(moved.plan().at(200.05 + 10).centre.x, 100 + 100 * std::sin(0.1), 1e-9);
}

// Elements as other design programs write them, each read to the geometry its own
// points give.
TEST(LandXmlDialects, ElementsWrittenOtherWaysReadToTheSameGeometry) {
    // The quarter circle of kLineAndArc: R 100 right from (100, 0), centre (100, 100),
    // ending at (200, 100) heading east.
    struct Case {
        const char* what;
        const char* curve;
    };
    const Case cases[] = {
        {"by PI, without Center or radius",
         "<Curve rot=\"cw\"><Start>100 0</Start><PI>200 0</PI><End>200 100</End></Curve>"},
        {"by PI and radius, without rot",
         "<Curve radius=\"100\"><Start>100 0</Start><PI>200 0</PI><End>200 100</End></Curve>"},
        {"by radius, chord and rot",
         "<Curve rot=\"cw\" radius=\"100\"><Start>100 0</Start><End>200 100</End></Curve>"},
        {"by Center without rot",
         "<Curve><Start>100 0</Start><Center>100 100</Center><End>200 100</End></Curve>"},
        {"by Center and length, without End", "<Curve rot=\"cw\" length=\"157.07963267948966\"><Start>100 "
                                              "0</Start><Center>100 100</Center></Curve>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LandXmlRead r =
            readText(document(std::string("<CoordGeom><Line><Start>0 0</Start><End>100 0</End></Line>") +
                              c.curve + "</CoordGeom>"));
        ASSERT_TRUE(r.ok());
        ASSERT_TRUE(r.alignments[0].tables.ok()) << allText(r.alignments[0].tables.errors);
        EXPECT_EQ(allText(r.alignments[0].tables.warnings), "");
        const route::ElementRow& arc = elementsOf(r.alignments[0]).rows[1];
        EXPECT_NEAR(arc.startRadius, 100, 1e-9);
        EXPECT_NEAR(arc.length, 100 * 3.14159265358979323846 / 2, 1e-9);
        EXPECT_EQ(arc.turn, 1);
        EXPECT_NEAR(*arc.azimuth, 0, 1e-9);
        const route::Route route = built(*r.alignments[0].tables.value);
        const route::PlanPoint end = route.plan().endOf(1);
        EXPECT_NEAR(end.centre.x, 200, 1e-9);
        EXPECT_NEAR(end.centre.y, 100, 1e-9);
    }

    // A spiral by its A alone (A² = L·R for one from a straight: L = 60² / 300 = 12),
    // without a PI: its direction from its chord.
    const double L = 12, R = 300;
    const std::string spiral = "<CoordGeom><Spiral rot=\"cw\" spiType=\"clothoid\" radiusStart=\"INF\" "
                               "radiusEnd=\"300\" constant=\"60\">"
                               "<Start>0 0</Start><End>%END%</End></Spiral></CoordGeom>";
    // Its end by the series X = L(1 − θ²/10 + θ⁴/216), Y = L(θ/3 − θ³/42), θ = L/2R,
    // heading north and turning right (east), then turned by 30°.
    const double th = L / (2 * R), X = L * (1 - th * th / 10 + th * th * th * th / 216),
                 Y = L * (th / 3 - th * th * th / 42);
    const double a = 30 * 3.14159265358979323846 / 180;
    char end[100];
    std::snprintf(end, sizeof end, "%.9f %.9f", X * std::cos(a) - Y * std::sin(a),
                  X * std::sin(a) + Y * std::cos(a));
    std::string text = spiral;
    text.replace(text.find("%END%"), 5, end);
    const LandXmlRead r = readText(document(text));
    ASSERT_TRUE(r.alignments[0].tables.ok()) << allText(r.alignments[0].tables.errors);
    const route::ElementRow& row = elementsOf(r.alignments[0]).rows[0];
    EXPECT_NEAR(row.length, L, 1e-12);
    EXPECT_NEAR(*row.azimuth, 30, 1e-7);

    // A profile from before the alignment's start to before its end; a parabola by
    // its radius only and a circle by its length only (R = L / Δθ, Δθ the angle
    // between the grades 2/80 down and 1/60 up).
    const std::string profile =
        "<Profile><ProfAlign name=\"设计线\"><PVI>50 10</PVI>"
        "<ParaCurve radius=\"2000\">200 13</ParaCurve>"
        "<CircCurve length=\"40\">280 11</CircCurve><PVI>340 12</PVI></ProfAlign></Profile>";
    const LandXmlRead withProfile = readText(document(kLineAndArc + profile));
    ASSERT_TRUE(withProfile.alignments[0].tables.ok()) << allText(withProfile.alignments[0].tables.errors);
    const route::ProfileTable& rows = withProfile.alignments[0].tables.value->profile;
    ASSERT_EQ(rows.rows.size(), 4u);
    EXPECT_EQ(rows.rows[1].kind, route::VerticalCurveKind::Parabola);
    EXPECT_EQ(rows.rows[1].radius, 2000);
    EXPECT_EQ(rows.rows[2].kind, route::VerticalCurveKind::Circle);
    EXPECT_NEAR(rows.rows[2].radius, 40 / (std::atan(1.0 / 60) - std::atan(-2.0 / 80)), 1e-9);
    // Its grade line from before the start is cut at the start: 10 + 0.02 × 50.
    EXPECT_EQ(rows.rows[0].station.value, 100);
    EXPECT_NEAR(rows.rows[0].elevation, 11, 1e-12);
    EXPECT_EQ(
        allText(withProfile.alignments[0].tables.warnings),
        "线路.xml 第9行：线路“A”：纵断面从 K0+050.000 起，在线路起点 K0+100.000 之前，起点以前的部分未用\n");
    const LandXmlRead late =
        readText(document(kLineAndArc + replaced(profile, "<PVI>50 10</PVI>", "<PVI>120 10.4</PVI>")));
    EXPECT_EQ(
        allText(late.alignments[0].tables.warnings),
        "线路.xml 第9行：线路“A”：纵断面从 K0+120.000 起，在线路起点 K0+100.000 之后，此前没有设计高程\n");

    // An unsymmetrical parabola, 40 m in and 60 m out at K0+200: against the
    // textbook's offsets from the grade lines, e·(x/l1)² before the PVI and
    // e·(x/l2)² after it (x from either end), e = l1·l2·(g2 − g1) / (2·(l1 + l2)).
    const LandXmlRead unsym = readText(document(
        kLineAndArc +
        "<Profile><ProfAlign><PVI>100 10</PVI><UnsymParaCurve lengthIn=\"40\" lengthOut=\"60\">200 12"
        "</UnsymParaCurve><PVI>340 9</PVI></ProfAlign></Profile>"));
    ASSERT_TRUE(unsym.alignments[0].tables.ok()) << allText(unsym.alignments[0].tables.errors);
    const route::Route curved = built(*unsym.alignments[0].tables.value);
    const double g1 = 0.02, g2 = -3.0 / 140, l1 = 40, l2 = 60, e = l1 * l2 * (g2 - g1) / (2 * (l1 + l2));
    struct Height {
        double station, elevation;
    };
    const Height heights[] = {{150, 10 + g1 * 50},
                              {160, 10 + g1 * 60},
                              {170, 10 + g1 * 70 + e * (10 / l1) * (10 / l1)},
                              {195, 12 - g1 * 5 + e * (35 / l1) * (35 / l1)},
                              {200, 12 + e},
                              {230, 12 + g2 * 30 + e * (30 / l2) * (30 / l2)},
                              {255, 12 + g2 * 55 + e * (5 / l2) * (5 / l2)},
                              {300, 12 + g2 * 100}};
    for (const Height& h : heights)
        EXPECT_NEAR(*curved.at(h.station).centreElevation, h.elevation, 1e-9) << h.station;
    EXPECT_NE(
        allText(unsym.alignments[0].tables.warnings).find("按在其桩号 K0+200.000 处相接的两段抛物线读入"),
        std::string::npos);

    // Elements that cannot be computed are refused by name and station; the other
    // alignments of the file are read.
    for (const char* tag : {"Chain", "IrregularLine"}) {
        SCOPED_TRACE(tag);
        const std::string first =
            "<Curve rot=\"cw\" crvType=\"arc\" radius=\"400.000\" length=\"120.000000\"";
        const std::string two = replaced(
            fixtureText("landxml_routes.xml"), first,
            std::string("<") + tag + " staStart=\"500.000000\"><Start>0 0</Start></" + tag + ">" + first);
        const LandXmlRead f = readText(two);
        ASSERT_EQ(f.alignments.size(), 3u);
        EXPECT_TRUE(f.alignments[0].tables.ok());
        EXPECT_TRUE(f.alignments[1].tables.ok());
        const std::string why = allText(f.alignments[2].tables.errors);
        EXPECT_NE(why.find(std::string("平面线形中第1个线元（桩号 K0+500.000）是 ") + tag), std::string::npos)
            << why;
    }
}

TEST(LandXmlChecks, WithoutDirectionsOrRotTheGeometryIsTheSame) {
    // The points alone give the turns: a file without rot and dir reads as the
    // one with them.
    std::string text = fixtureText("landxml_routes.xml");
    for (const char* attribute : {" rot=\"cw\"", " rot=\"ccw\""}) {
        // The blank before the attribute goes with it, so the tags stay well formed. The search
        // starts again from the beginning after each removal and ends when none is left.
        for (std::size_t at; (at = text.find(attribute)) != std::string::npos;)
            text.erase(at, std::string_view(attribute).size());
    }
    const LandXmlRead with = readLandXml(test::fixture("landxml_routes.xml"));
    const LandXmlRead without = readText(text);
    ASSERT_TRUE(without.ok());
    for (std::size_t i = 0; i < with.alignments.size(); ++i) {
        ASSERT_TRUE(without.alignments[i].tables.ok()) << allText(without.alignments[i].tables.errors);
        const auto& a = elementsOf(with.alignments[i]).rows;
        const auto& b = elementsOf(without.alignments[i]).rows;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            // With rot gone, the side of each curve has to follow from the points, and it must be
            // the same as the one rot declared.
            EXPECT_EQ(a[k].turn, b[k].turn);
            EXPECT_EQ(a[k].azimuth, b[k].azimuth);
        }
    }
}

// A loop of three quarters of a circle written by its Start, Center and End only
// (no rot, no length): the shorter way round is a quarter circle turning the other
// way, which would leave the straight before it backwards. The straight runs due
// north from (0, 0) to (100, 0); the loop of R 50 about (100, ±50) ends 270° on at
// (50, ±50), its length 50·3π/2, and a straight leaves it square to the first.
TEST(LandXmlChecks, ALoopWithoutRotGoesOnFromTheElementBefore) {
    for (const int turn : {1, -1}) {
        SCOPED_TRACE(turn);
        const std::string e = turn > 0 ? "50" : "-50";
        const LandXmlRead r = readText(document("<CoordGeom><Line><Start>0 0</Start><End>100 0</End></Line>"
                                                "<Curve><Start>100 0</Start><Center>100 " +
                                                e + "</Center><End>50 " + e +
                                                "</End></Curve>"
                                                "<Line><Start>50 " +
                                                e + "</Start><End>50 " + (turn > 0 ? "-50" : "50") +
                                                "</End></Line></CoordGeom>"));
        ASSERT_TRUE(r.ok()) << allText(r.errors);
        ASSERT_TRUE(r.alignments[0].tables.ok()) << allText(r.alignments[0].tables.errors);
        const route::ElementRow& arc = elementsOf(r.alignments[0]).rows[1];
        EXPECT_EQ(arc.turn, turn);
        EXPECT_NEAR(arc.length, 50 * 3 * std::acos(-1.0) / 2, 1e-9);
        EXPECT_NEAR(*arc.azimuth, 0, 1e-9);
    }
}

TEST(LandXmlChecks, PointsByReferenceToCgPoints) {
    const std::string text = document(
        "<CoordGeom><Line><Start pntRef=\"P1\"/><End pntRef=\"P2\"/></Line></CoordGeom>",
        "<Metric linearUnit=\"meter\"/>",
        // Two groups, as some programs write them, one repeating a point of the other
        // with no elevation: the same point in plan.
        "<CgPoints><CgPoint name=\"P1\">10 20 5</CgPoint></CgPoints>\n"
        "<CgPoints><CgPoint name=\"P2\">10 120</CgPoint><CgPoint name=\"P1\">10 20</CgPoint></CgPoints>\n");
    const LandXmlRead r = readText(text);
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r.alignments[0].tables.ok()) << allText(r.alignments[0].tables.errors);
    const route::ElementRow& row = elementsOf(r.alignments[0]).rows[0];
    EXPECT_EQ(*row.start, (route::Point{10, 20}));
    EXPECT_EQ(row.length, 100);
    EXPECT_EQ(*row.azimuth, 90);
    EXPECT_TRUE(r.warnings.empty()) << allText(r.warnings); // the points used are no skipped content
}

TEST(LandXmlUnits, FeetAreConvertedToMetresAndSaidSo) {
    const LandXmlRead r = readText(document(kLineAndArc, "<Imperial linearUnit=\"USSurveyFoot\"/>"));
    ASSERT_TRUE(r.ok()) << allText(r.errors);
    ASSERT_TRUE(r.alignments[0].tables.ok()) << allText(r.alignments[0].tables.errors);
    // The survey foot is 1200/3937 = 0.3048006 m, so the start station 100 becomes about 30.48006.
    // The international foot of 0.3048 m would give 30.48, which is off by 0.00006 and far outside
    // the tolerance.
    const double foot = 1200.0 / 3937.0;
    const route::ElementTable& t = elementsOf(r.alignments[0]);
    EXPECT_NEAR(t.rows[0].station->value, 100 * foot, 1e-12);
    EXPECT_NEAR(t.rows[0].length, 100 * foot, 1e-12);
    EXPECT_NEAR(t.rows[1].startRadius, 100 * foot, 1e-12);
    EXPECT_NEAR(t.rows[1].start->x, 100 * foot, 1e-12);
    // The conversion concerns the whole file, so it is said once for the file and not for the
    // alignment.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(
        describe(r.warnings[0]).find("美国测量英尺（1200/3937 m），坐标、长度、半径、桩号和高程已换算为米"),
        std::string::npos);
    // Metres read as they are, with nothing to say.
    const LandXmlRead m = readText(document(kLineAndArc));
    ASSERT_TRUE(m.alignments[0].tables.ok());
    EXPECT_EQ(elementsOf(m.alignments[0]).rows[1].startRadius, 100);
    EXPECT_TRUE(m.warnings.empty()) << allText(m.warnings);
    EXPECT_TRUE(m.alignments[0].tables.warnings.empty()) << allText(m.alignments[0].tables.warnings);
}

TEST(LandXmlText, ANameInIso88591ReadsAsUtf8) {
    // GBK is the second fixture's; ISO-8859-1 where the declaration says so.
    std::string text = replaced(document(kLineAndArc), "<?xml version=\"1.0\"?>",
                                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    // The single byte E9 is é in ISO-8859-1 but is not valid UTF-8 before a quotation mark. The
    // name can come out right only if the declared encoding is followed.
    text = replaced(text, "name=\"A\"", "name=\"Caf\xE9\"");
    const LandXmlRead r = readText(text);
    ASSERT_EQ(r.alignments.size(), 1u);
    EXPECT_EQ(r.alignments[0].name, "Café");
    EXPECT_TRUE(r.alignments[0].tables.ok());
}

// ---- refusals ------------------------------------------------------------------------

struct RefusalCase {
    const char* what;
    std::string text;
    bool wholeFile; // refused as a file, not as one alignment
    // The line on which the refusal must be placed; 0 leaves the line unchecked.
    int line;
    const char* said;
};

TEST(LandXmlRefusals, EveryRefusalNamesTheFileThePlaceAndWhy) {
    const std::string fixture = fixtureText("landxml_routes.xml");
    const RefusalCase cases[] = {
        {"not XML", "这不是 XML 文件\n", true, 0,
         "线路.xml：不是可读的 XML 文件：没有根元素（文件是空的，或不是 XML）"},
        {"cut short", fixture.substr(0, fixture.find("<Alignment name=\"匝道A\"")), true, 46,
         "不是可读的 XML 文件：开始标签与结束标签不配对（文件可能不完整）"},
        {"an attribute without quotes", replaced(fixture, "<Cant name=\"超高\"", "<Cant name=超高"), true, 43,
         "线路.xml 第43行：不是可读的 XML 文件：属性写错了"},
        {"an empty file", "", true, 0, "线路.xml：不是可读的 XML 文件：没有根元素"},
        {"another document", "<?xml version=\"1.0\"?>\n<kml><Document/></kml>\n", true, 2,
         "不是 LandXML 文件：根元素是“kml”"},
        {"no alignment", "<LandXML><Units><Metric/></Units>\n<Surfaces/></LandXML>", true, 1,
         "文件中没有线路（Alignments/Alignment）"},
        {"an unknown unit", document(kLineAndArc, "<Metric linearUnit=\"furlong\"/>"), true, 3,
         "长度单位 linearUnit “furlong” 无法识别"},
        {"a missing Start", replaced(document(kLineAndArc), "<Start>0 0</Start>", ""), false, 7,
         "线路“A”：Line（第1个线元）缺少起点 Start"},
        {"a radius that is not a number", replaced(document(kLineAndArc), "radius=\"100\"", "radius=\"1OO\""),
         false, 8, "线路“A”：Curve（第2个线元）的 radius 不是数：“1OO”"},
        {"a line of zero length", replaced(document(kLineAndArc), "<End>100 0</End>", "<End>0 0</End>"),
         false, 7, "Line（第1个线元）的长度 length 100.0000 与起点到终点的距离 0.0000 相差 100.000 m"},
        {"an arc whose length is not its sweep",
         replaced(document(kLineAndArc), "length=\"157.07963267948966\"", "length=\"0\""), false, 8,
         "Curve（第2个线元）的长度 length 0.0000 与起点到终点所转的弧长 157.0796 相差 157.080 m"},
        {"a length no road has",
         replaced(document(kLineAndArc), "<Line length=\"100\">", "<Line length=\"1e64\">"), false, 7,
         "Line（第1个线元）的 length 大得不合理：“1e64”（绝对值须小于 10 亿米）"},
        {"a negative radius", replaced(document(kLineAndArc), "radius=\"100\"", "radius=\"-100\""), false, 8,
         "Curve（第2个线元）的半径 radius 须为正数（现为 -100）"},
        {"a point of one number", replaced(document(kLineAndArc), "<End>100 0</End>", "<End>100</End>"),
         false, 7, "Line（第1个线元）的 End 不是“北坐标 东坐标”两个数：“100”"},
        {"a turn against the points", replaced(document(kLineAndArc), "rot=\"cw\"", "rot=\"ccw\""), false, 8,
         "Curve（第2个线元）的转向 rot=\"ccw\"（左转）与点位（右转）不符"},
        {"a rot that is neither", replaced(document(kLineAndArc), "rot=\"cw\"", "rot=\"right\""), false, 8,
         "的 rot 不是 cw（右转）或 ccw（左转）：“right”"},
        {"a spiral of another kind",
         replaced(fixture, "spiType=\"clothoid\" length=\"60.000000\"",
                  "spiType=\"cubic\" length=\"60.000000\""),
         false, 0, "Spiral（第2个线元，桩号 K0+080.000）是 cubic 型缓和曲线，本程序只读回旋线 clothoid"},
        {"a spiral between two straights",
         replaced(fixture, "radiusStart=\"INF\" radiusEnd=\"300.000\"",
                  "radiusStart=\"INF\" radiusEnd=\"INF\""),
         false, 0, "Spiral（第2个线元，桩号 K0+080.000）两端半径都是无穷大（INF），不是缓和曲线"},
        {"an element this program has not",
         replaced(document(kLineAndArc), "</CoordGeom>",
                  "<IrregularLine><Start>200 100</Start></IrregularLine></CoordGeom>"),
         false, 9, "平面线形中第3个线元是 IrregularLine，本程序只读直线 Line、圆曲线 Curve 和回旋线 Spiral"},
        {"an unsymmetrical vertical curve past its neighbour",
         replaced(fixture, "<ParaCurve length=\"80.0000000\">200.000000 53.000000</ParaCurve>",
                  "<UnsymParaCurve lengthIn=\"240\" lengthOut=\"50\">200.000000 53.000000</UnsymParaCurve>"),
         false, 0, "纵断面第2个变坡点 UnsymParaCurve的 lengthIn 或 lengthOut 越过相邻的变坡点"},
        {"no staStart", replaced(document(kLineAndArc), " staStart=\"100\"", ""), false, 5,
         "线路“A”：缺少起点桩号 staStart"},
        {"no CoordGeom", document("<Profile/>"), false, 5, "线路“A”：没有平面线形 CoordGeom"},
        {"a pntRef to no point",
         replaced(document(kLineAndArc), "<Start>0 0</Start>", "<Start pntRef=\"X9\"/>"), false, 7,
         "Line（第1个线元）的 Start 引用的点 “X9” 在 CgPoints 中没有"},
        {"a pntRef to a name of two points",
         document(replaced(kLineAndArc, "<Start>0 0</Start>", "<Start pntRef=\"S\"/>"),
                  "<Metric linearUnit=\"meter\"/>",
                  "<CgPoints><CgPoint name=\"S\">0 0</CgPoint></CgPoints>\n"
                  "<CgPoints><CgPoint name=\"S\">0 0.5</CgPoint></CgPoints>\n"),
         false, 9, "Line（第1个线元）的 Start 引用的点 “S” 在 CgPoints 中有两个坐标不同的点同名"},
        {"equations out of order",
         replaced(document(kLineAndArc), "</CoordGeom>",
                  "</CoordGeom><StaEquation staBack=\"150\" staAhead=\"150\"/>"),
         false, 9, "线路“A”："},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LandXmlRead r = readText(c.text);
        std::vector<FileDiagnostic> errors = r.errors;
        if (c.wholeFile) {
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.alignments.empty());
        } else {
            ASSERT_TRUE(r.ok()) << allText(r.errors);
            bool refused = false;
            for (const LandXmlAlignment& a : r.alignments)
                if (!a.tables.ok()) {
                    refused = true;
                    errors.insert(errors.end(), a.tables.errors.begin(), a.tables.errors.end());
                } else {
                    EXPECT_TRUE(a.tables.errors.empty());
                }
            EXPECT_TRUE(refused);
        }
        ASSERT_FALSE(errors.empty());
        const std::string all = allText(errors);
        EXPECT_NE(all.find(c.said), std::string::npos) << all;
        for (const FileDiagnostic& d : errors)
            EXPECT_EQ(d.file, "线路.xml");
        if (c.line > 0) {
            const bool placed = std::any_of(errors.begin(), errors.end(), [&](const FileDiagnostic& d) {
                return d.line == c.line && describe(d).find(c.said) != std::string::npos;
            });
            EXPECT_TRUE(placed) << "line " << c.line << ": " << all;
        }
    }
}

TEST(LandXmlRefusals, OneBrokenAlignmentLeavesTheOthersWhole) {
    // "1069.28x" begins like a number. A reader that stopped at the letter would take 1069.28 and
    // move the point without a word, so the whole token has to be refused.
    const std::string text = replaced(fixtureText("landxml_routes.xml"), "<End>1069.282032 2040.000000</End>",
                                      "<End>1069.28x 2040</End>");
    const LandXmlRead r = readText(text);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.alignments.size(), 3u);
    EXPECT_TRUE(r.alignments[0].tables.ok());
    EXPECT_FALSE(r.alignments[1].tables.ok());
    // A refused alignment has no value at all, so a table read halfway can't be used by mistake.
    EXPECT_FALSE(r.alignments[1].tables.value.has_value());
    EXPECT_NE(allText(r.alignments[1].tables.errors)
                  .find("线路“匝道A”：Line（第1个线元，桩号 K0+000.000）的 End 不是"),
              std::string::npos)
        << allText(r.alignments[1].tables.errors);
    EXPECT_TRUE(r.alignments[2].tables.ok());
}

TEST(LandXmlAlignments, ListedAndChosenByName) {
    const std::string text = fixtureText("landxml_routes.xml");
    const Read<std::vector<std::string>> names = listAlignmentsBytes(text, "线路.xml");
    ASSERT_TRUE(names.ok());
    // The names come in the order of the file.
    EXPECT_EQ(*names.value, (std::vector<std::string>{"主线", "匝道A", "支线"}));

    const Read<route::RouteTables> ramp = readLandXmlAlignmentBytes(text, "线路.xml", "匝道A");
    ASSERT_TRUE(ramp.ok()) << allText(ramp.errors);
    EXPECT_EQ(ramp.value->name, "匝道A");
    EXPECT_EQ(std::get<route::ElementTable>(ramp.value->plan).rows.size(), 7u);
    EXPECT_EQ(ramp.warnings.size(), 1u); // the file's list of what it skipped

    // An empty name means "the one alignment there is". With three in the file the choice is open,
    // so the answer is an error that lists the names instead of the first alignment.
    const Read<route::RouteTables> none = readLandXmlAlignmentBytes(text, "线路.xml", "");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(describe(none.errors[0]), "线路.xml：文件中有 3 条线路，请指明一条：“主线”、“匝道A”、“支线”");
    const Read<route::RouteTables> wrong = readLandXmlAlignmentBytes(text, "线路.xml", "匝道B");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(describe(wrong.errors[0]),
              "线路.xml：文件中没有名为“匝道B”的线路；有：“主线”、“匝道A”、“支线”");

    // A file of one alignment needs no name.
    const Read<route::RouteTables> only = readLandXmlAlignmentBytes(document(kLineAndArc), "一条.xml", "");
    ASSERT_TRUE(only.ok()) << allText(only.errors);
    EXPECT_EQ(only.value->name, "A");

    const Read<std::vector<std::string>> bad = listAlignmentsBytes("<kml/>", "x.xml");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(describe(bad.errors[0]), "x.xml 第1行：不是 LandXML 文件：根元素是“kml”，而不是 LandXML");
    // A file that can't be opened is reported in the result, with its name, in the same way as one
    // with bad content.
    const Read<route::RouteTables> missing = readLandXmlAlignment(test::fixture("no-such-file.xml"), "");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(describe(missing.errors[0]).find("no-such-file.xml"), std::string::npos);
}

TEST(LandXmlChecks, ADirectionPastThoseThatDecideTheConventionIsCheckedUnderIt) {
    // 40 lines of 10 m due north, each with its dir counter-clockwise from east in
    // degrees (north is 90); the 38th, well past the first directions that decide
    // the file's convention, 1° off.
    std::string body = "<CoordGeom>\n";
    for (int i = 0; i < 40; ++i)
        body += "<Line dir=\"" + std::string(i == 37 ? "91" : "90") + "\"><Start>" + std::to_string(10 * i) +
                " 0</Start><End>" + std::to_string(10 * (i + 1)) + " 0</End></Line>\n";
    const LandXmlRead r = readText(document(body + "</CoordGeom>"));
    ASSERT_TRUE(r.alignments.at(0).tables.ok()) << allText(r.alignments[0].tables.errors);
    EXPECT_EQ(r.directions, "自东逆时针，十进制度");
    std::vector<std::string> said;
    for (const FileDiagnostic& d : r.alignments[0].tables.warnings)
        if (d.text.find("的 dir") != std::string::npos) said.push_back(d.text);
    // Its station: the alignment's 100 m and 37 lines of 10 m before it.
    ASSERT_EQ(said.size(), 1u) << allText(r.alignments[0].tables.warnings);
    EXPECT_NE(said[0].find("Line（第38个线元，桩号 K0+470.000）的 dir 91"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("相差 1°00′00.0″"), std::string::npos) << said[0];
}

// ---- what is skipped ---------------------------------------------------------------

// A surface of `points` points (as a terrain model is written), a part this program
// does not use.
std::string surface(int points) {
    std::string s = "<Surfaces>\n<Surface name=\"地面\"><Definition surfType=\"TIN\"><Pnts>\n";
    for (int i = 1; i <= points; ++i)
        s += "<P id=\"" + std::to_string(i) + "\">" + std::to_string(1000 + i) +
             ".123456 2000.654321 35.5</P>\n";
    return s + "</Pnts><Faces><F>1 2 3</F></Faces></Definition></Surface>\n</Surfaces>\n";
}

TEST(LandXmlSkipping, PartsNotUsedChangeNothingReadAndAFaultAfterThemIsNamedAtItsLine) {
    const std::string units = "<Metric linearUnit=\"meter\"/>";
    const std::string cant =
        "\n<Cant name=\"超高\"><CantStation station=\"100\" appliedCant=\"0.02\"/></Cant>";
    const LandXmlRead plain = readText(document(kLineAndArc));
    const std::string withParts = document(kLineAndArc + cant, units, surface(2000));
    const LandXmlRead skipping = readText(withParts);
    ASSERT_TRUE(plain.alignments.at(0).tables.ok());
    ASSERT_TRUE(skipping.alignments.at(0).tables.ok()) << allText(skipping.alignments[0].tables.errors);
    const auto& a = elementsOf(plain.alignments[0]).rows;
    const auto& b = elementsOf(skipping.alignments[0]).rows;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].start->x, b[i].start->x);
        EXPECT_EQ(a[i].start->y, b[i].start->y);
        EXPECT_EQ(a[i].length, b[i].length);
        EXPECT_EQ(a[i].endRadius, b[i].endRadius);
    }
    // Said once, each kind with its count, as before they were left unparsed.
    EXPECT_NE(allText(skipping.warnings).find("未读入本程序不用的内容：Surfaces（1 处）、Cant（1 处）"),
              std::string::npos)
        << allText(skipping.warnings);

    // A fault in the alignment after 2000 lines of surface: its line as the text has it.
    const std::string faulty = replaced(withParts, "<End>100 0</End>", "<End>100 x</End>");
    const std::size_t at = faulty.find("<Line ");
    const int line = 1 + static_cast<int>(std::count(faulty.begin(), faulty.begin() + at, '\n'));
    const LandXmlRead r = readText(faulty);
    ASSERT_FALSE(r.alignments.at(0).tables.ok());
    EXPECT_NE(allText(r.alignments[0].tables.errors).find("线路.xml 第" + std::to_string(line) + "行"),
              std::string::npos)
        << allText(r.alignments[0].tables.errors);
}

TEST(LandXmlSkipping, TheAlignmentNamedIsReadWhateverTheOthersHold) {
    // Three alignments: the first and last broken in ways that refuse them when read.
    const std::string broken = "<CoordGeom><Chain>1 2</Chain></CoordGeom>";
    const std::string text = "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><Units><Metric "
                             "linearUnit=\"meter\"/></Units><Alignments>\n"
                             "<Alignment name=\"甲\" staStart=\"0\">" +
                             broken + "</Alignment>\n<Alignment name=\"乙\" staStart=\"100\">" + kLineAndArc +
                             "</Alignment>\n<Alignment name=\"丙\" staStart=\"0\">" + broken +
                             "</Alignment>\n</Alignments></LandXML>\n";
    const LandXmlRead all = readText(text);
    ASSERT_EQ(all.alignments.size(), 3u);
    EXPECT_FALSE(all.alignments[0].tables.ok());
    EXPECT_FALSE(all.alignments[2].tables.ok());

    const Read<route::RouteTables> chosen = readLandXmlAlignmentBytes(text, "线路.xml", "乙");
    ASSERT_TRUE(chosen.ok()) << allText(chosen.errors);
    EXPECT_EQ(chosen.value->name, "乙");
    EXPECT_EQ(std::get<route::ElementTable>(chosen.value->plan).rows.size(), 2u);
    EXPECT_EQ(allText(chosen.warnings).find("Chain"), std::string::npos) << allText(chosen.warnings);

    // The list and the choice come from the same reading of a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("cheheng-choice-" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file, std::ios::binary) << text;
    const LandXmlChoice none = readLandXmlChoice(file, "");
    const LandXmlChoice named = readLandXmlChoice(file, "丙");
    std::filesystem::remove(file);
    EXPECT_EQ(none.names, (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_FALSE(none.alignment.ok());
    EXPECT_EQ(named.names, none.names);
    ASSERT_FALSE(named.alignment.ok());
    EXPECT_NE(allText(named.alignment.errors).find("Chain"), std::string::npos);
}

// ---- writing -------------------------------------------------------------------------

// Every key point of the plan and of the profile, and the stationing, the same to
// 0.1 mm. The mid-points of curves (QZ) that a JD table names have no element
// join to mark them in an element table: they are left out of `a` where `b` has
// none.
void expectSameRoute(const route::Route& a, const route::Route& b) {
    // A copy, because QZ points may have to be removed and the route's own list must stay as it
    // is.
    std::vector<route::KeyPoint> ka(a.plan().keyPoints().begin(), a.plan().keyPoints().end());
    const auto kb = b.plan().keyPoints();
    // The points are dropped only if the other route has none at all. Where both routes name them
    // they stay and are compared like the others.
    if (std::none_of(kb.begin(), kb.end(), [](const route::KeyPoint& k) { return k.name == "QZ"; }))
        std::erase_if(ka, [](const route::KeyPoint& k) { return k.name == "QZ"; });
    // The loop indexes both lists, so a difference in count ends the comparison here.
    ASSERT_EQ(ka.size(), kb.size());
    for (std::size_t i = 0; i < ka.size(); ++i) {
        SCOPED_TRACE(ka[i].name + " " + std::to_string(i));
        EXPECT_EQ(ka[i].name, kb[i].name);
        EXPECT_NEAR(ka[i].distance, kb[i].distance, 1e-4);
        EXPECT_NEAR(ka[i].point.x, kb[i].point.x, 1e-4);
        EXPECT_NEAR(ka[i].point.y, kb[i].point.y, 1e-4);
        EXPECT_LT(angleGap(ka[i].azimuth, kb[i].azimuth), 1e-6);
    }
    EXPECT_EQ(a.stationing().equations().size(), b.stationing().equations().size());
    for (std::size_t i = 0; i < a.stationing().equations().size(); ++i) {
        // Equations are compared exactly: their stations have to pass through the written text
        // unchanged.
        EXPECT_EQ(a.stationing().equations()[i].back, b.stationing().equations()[i].back);
        EXPECT_EQ(a.stationing().equations()[i].ahead, b.stationing().equations()[i].ahead);
    }
    // Either both routes have a profile or neither has; after this, testing one of them is enough.
    ASSERT_EQ(a.profile() == nullptr, b.profile() == nullptr);
    if (!a.profile()) return;
    const auto pa = a.profile()->keyPoints(), pb = b.profile()->keyPoints();
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        SCOPED_TRACE(pa[i].name + " " + std::to_string(i));
        EXPECT_EQ(pa[i].name, pb[i].name);
        EXPECT_NEAR(pa[i].distance, pb[i].distance, 1e-4);
        EXPECT_NEAR(pa[i].elevation, pb[i].elevation, 1e-4);
    }
}

TEST(LandXmlWriting, FixtureRoutesWrittenAndReadBackGiveTheSameGeometry) {
    const LandXmlRead first = readLandXml(test::fixture("landxml_routes.xml"));
    std::vector<route::Route> routes;
    for (const LandXmlAlignment& a : first.alignments)
        routes.push_back(built(*a.tables.value));
    // The pointers are taken in a second loop, once the vector is full. Taken while it still
    // grows, they could be left pointing at routes that a reallocation has moved.
    std::vector<const route::Route*> pointers;
    for (const route::Route& r : routes)
        pointers.push_back(&r);
    // All three routes go into one file, so their order and their names are tested along with the
    // geometry.
    const std::string written = landXml(pointers);

    const LandXmlRead again = readText(written);
    ASSERT_TRUE(again.ok()) << allText(again.errors);
    // No warning means that the writer puts in nothing the reader would skip, and that the
    // lengths, directions and stations it writes agree with its points.
    EXPECT_TRUE(again.warnings.empty()) << allText(again.warnings);
    // The writer's directions: counter-clockwise from east in decimal degrees, as
    // it declares; every one agrees with the points.
    EXPECT_EQ(again.directions, "自东逆时针，十进制度");
    ASSERT_EQ(again.alignments.size(), routes.size());
    for (std::size_t i = 0; i < routes.size(); ++i) {
        SCOPED_TRACE(routes[i].tables().name);
        ASSERT_TRUE(again.alignments[i].tables.ok()) << allText(again.alignments[i].tables.errors);
        EXPECT_TRUE(again.alignments[i].tables.warnings.empty())
            << allText(again.alignments[i].tables.warnings);
        EXPECT_EQ(again.alignments[i].name, routes[i].tables().name);
        // The tables are built into a route before the comparison, so what counts is the geometry
        // they produce and not how their rows are written.
        expectSameRoute(routes[i], built(*again.alignments[i].tables.value));
    }
    // The partial spiral keeps its two radii.
    const auto& ramp = elementsOf(again.alignments[1]).rows;
    EXPECT_NEAR(ramp[3].startRadius, 300, 1e-9);
    EXPECT_NEAR(ramp[3].endRadius, 150, 1e-9);
    EXPECT_EQ(again.alignments[0].tables.value->profile.rows[2].kind, route::VerticalCurveKind::Circle);
}

TEST(LandXmlWriting, ARouteOfAJdTableWrittenAndReadBack) {
    // BP, two JDs with transitions (one asymmetric), EP; a station equation and a
    // profile of both kinds of curve.
    route::RouteTables tables;
    tables.name = "JD线";
    route::JdTable jd;
    // The end points have radius 0 and no curve. JD2 has transitions of 60 and 90, so swapping the
    // two on the way out or in would move its key points.
    jd.rows = {{"BP", {3000, 5000}, route::StationValue{1000, 0}, 0, 0, 0, 0},
               {"JD1", {3400, 5300}, std::nullopt, 600, 80, 80, 0},
               {"JD2", {3500, 5900}, std::nullopt, 450, 60, 90, 0},
               {"EP", {3950, 6300}, std::nullopt, 0, 0, 0, 0}};
    tables.plan = jd;
    // At 1300 the stations fall back to 1290, so 1290 to 1300 occurs twice. The profile point at
    // 1290 below therefore names zone 2, which puts it at the equation, at internal 1300.
    tables.equations.rows = {{1300, 1290, 0}};
    tables.profile.rows = {{{1000, 0}, 100, 0, route::VerticalCurveKind::Parabola, 0},
                           {{1290, 2}, 104, 8000, route::VerticalCurveKind::Parabola, 0},
                           {{1700, 0}, 99, 6000, route::VerticalCurveKind::Circle, 0},
                           {{2100, 0}, 103, 0, route::VerticalCurveKind::Parabola, 0}};
    const route::Route original = built(tables);

    test::TemporaryDirectory dir;
    // This test goes through a file on disk, unlike the one above, which reads the written text
    // from memory.
    writeLandXml(dir / "jd.xml", original);
    const LandXmlRead r = readLandXml(dir / "jd.xml");
    ASSERT_TRUE(r.ok()) << allText(r.errors);
    ASSERT_EQ(r.alignments.size(), 1u);
    ASSERT_TRUE(r.alignments[0].tables.ok()) << allText(r.alignments[0].tables.errors);
    EXPECT_TRUE(r.alignments[0].tables.warnings.empty()) << allText(r.alignments[0].tables.warnings);
    const route::Route again = built(*r.alignments[0].tables.value);
    expectSameRoute(original, again);
    // The JD route's key points (ZH, HY, ...) come back as the element table's joins.
    std::vector<std::string> names;
    for (const route::KeyPoint& k : again.plan().keyPoints())
        names.push_back(k.name);
    // Each of the two curves with its transitions gives ZH, HY, YH and HZ between BP and EP. There
    // is no QZ here, as the middle of an arc is not a join between elements.
    EXPECT_EQ(names, (std::vector<std::string>{"BP", "ZH", "HY", "YH", "HZ", "ZH", "HY", "YH", "HZ", "EP"}));
}

TEST(LandXmlWriting, NumbersAreWrittenAtAFixedPrecisionWithoutExponent) {
    route::RouteTables tables;
    tables.name = "小数";
    route::ElementTable t;
    // 0.1 + 0.2 and 3100.413 + 0.1 - 0.1 carry last bits that shortest digits show.
    t.rows = {{route::StationValue{0.1, 0}, route::Point{1e-7, 3000000.123456789}, 0.1 + 0.2,
               3100.413 + 0.1 - 0.1, kStraightRadius, kStraightRadius, 0, 0}};
    tables.plan = t;
    const route::Route r = built(tables);
    const std::string text = landXml(r);
    EXPECT_NE(text.find("staStart=\"0.10000000\""), std::string::npos) << text;
    EXPECT_NE(text.find("length=\"3100.41300000\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Start>0.00000010 3000000.12345679</Start>"), std::string::npos) << text;
    EXPECT_EQ(text.find("e-"), std::string::npos) << text;
    EXPECT_NE(text.find("directionUnit=\"decimal degrees\""), std::string::npos);
    // 90 − 0.3, counter-clockwise from east, to 1e-10°.
    EXPECT_NE(text.find("dir=\"89.7000000000\""), std::string::npos) << text;
}

// A route of every element kind, written; each attribute a reader may use against
// its own formula. Clothoid values from the series in θ = L/2R (x along the start
// tangent): X = L(1 − θ²/10 + θ⁴/216 − θ⁶/9360 + θ⁸/685440), Y = L(θ/3 − θ³/42 +
// θ⁵/1320 − θ⁷/75600 + θ⁹/6894720); long tangent X − Y/tan θ, short tangent
// Y/sin θ. Arcs: Δ = L/R, chord 2R·sin(Δ/2), tangent R·tan(Δ/2).
TEST(LandXmlWriting, EveryAttributeAgreesWithItsOwnFormula) {
    const double R = 300, Ls = 120, arc = 200, line = 100, start = 1000, azimuth = 30;
    route::RouteTables tables;
    tables.name = "属性";
    route::ElementTable t;
    t.rows = {{route::StationValue{start, 0}, route::Point{3400000.5, 500000.25}, azimuth, line,
               kStraightRadius, kStraightRadius, 0, 0},
              {std::nullopt, std::nullopt, std::nullopt, Ls, kStraightRadius, R, 1, 0},
              {std::nullopt, std::nullopt, std::nullopt, arc, R, R, 1, 0},
              {std::nullopt, std::nullopt, std::nullopt, Ls, R, kStraightRadius, 1, 0},
              {std::nullopt, std::nullopt, std::nullopt, 60, 400, 200, -1, 0}}; // partial, left
    tables.plan = t;
    const route::Route r = built(tables);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(landXml(r).c_str()));
    const pugi::xml_node geometry =
        doc.child("LandXML").child("Alignments").child("Alignment").child("CoordGeom");
    std::vector<pugi::xml_node> elements;
    for (pugi::xml_node n = geometry.first_child(); n; n = n.next_sibling())
        elements.push_back(n);
    ASSERT_EQ(elements.size(), 5u);
    const auto number = [](const pugi::xml_node& n, const char* name) {
        const pugi::xml_attribute a = n.attribute(name);
        EXPECT_TRUE(a) << n.name() << " " << name;
        return std::stod(a.value());
    };
    const auto point = [](const pugi::xml_node& n, const char* name) {
        std::istringstream in(n.child(name).text().get());
        route::Point p;
        in >> p.x >> p.y;
        EXPECT_TRUE(in) << n.name() << " " << name;
        return p;
    };
    const auto apart = [](route::Point a, route::Point b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const double theta = Ls / (2 * R), t2 = theta * theta;
    const double X = Ls * (1 - t2 / 10 + t2 * t2 / 216 - t2 * t2 * t2 / 9360 + t2 * t2 * t2 * t2 / 685440);
    const double Y =
        Ls * theta *
        (1.0 / 3 - t2 / 42 + t2 * t2 / 1320 - t2 * t2 * t2 / 75600 + t2 * t2 * t2 * t2 / 6894720);
    const double delta = arc / R;
    const double thetaDeg = theta * 180 / 3.14159265358979323846,
                 deltaDeg = delta * 180 / 3.14159265358979323846;
    // Directions counter-clockwise from east: 90 − azimuth, falling as the route turns right.
    const double dir0 = 90 - azimuth, dir1 = dir0 - thetaDeg, dir2 = dir1 - deltaDeg, dir3 = dir2 - thetaDeg;

    const pugi::xml_node& l = elements[0];
    EXPECT_STREQ(l.name(), "Line");
    EXPECT_NEAR(number(l, "staStart"), start, 1e-8);
    EXPECT_NEAR(number(l, "length"), line, 1e-8);
    EXPECT_LT(angleGap(number(l, "dir"), dir0), 1e-9);
    EXPECT_NEAR(apart(point(l, "Start"), point(l, "End")), line, 1e-7);

    for (const std::size_t i : {1u, 3u}) {
        SCOPED_TRACE(i);
        const pugi::xml_node& n = elements[i];
        const bool entering = i == 1;
        EXPECT_STREQ(n.name(), "Spiral");
        EXPECT_STREQ(n.attribute("rot").value(), "cw");
        EXPECT_STREQ(n.attribute("spiType").value(), "clothoid");
        EXPECT_STREQ(n.attribute(entering ? "radiusStart" : "radiusEnd").value(), "INF");
        EXPECT_NEAR(number(n, entering ? "radiusEnd" : "radiusStart"), R, 1e-8);
        EXPECT_NEAR(number(n, "length"), Ls, 1e-8);
        EXPECT_NEAR(number(n, "staStart"), start + line + (entering ? 0 : Ls + arc), 1e-8);
        EXPECT_NEAR(number(n, "constant"), std::sqrt(R * Ls), 1e-8);
        EXPECT_NEAR(number(n, "theta"), thetaDeg, 1e-9);
        EXPECT_NEAR(number(n, "totalX"), X, 1e-7);
        EXPECT_NEAR(number(n, "totalY"), Y, 1e-7);
        EXPECT_NEAR(number(n, "chord"), std::hypot(X, Y), 1e-7);
        EXPECT_NEAR(number(n, "tanLong"), X - Y / std::tan(theta), 1e-7);
        EXPECT_NEAR(number(n, "tanShort"), Y / std::sin(theta), 1e-7);
        EXPECT_LT(angleGap(number(n, "dirStart"), entering ? dir0 : dir2), 1e-9);
        EXPECT_LT(angleGap(number(n, "dirEnd"), entering ? dir1 : dir3), 1e-9);
        // The PI at the long tangent from the straight end, the short one from the other.
        const route::Point s = point(n, "Start"), e = point(n, "End"), pi = point(n, "PI");
        EXPECT_NEAR(apart(entering ? s : e, pi), X - Y / std::tan(theta), 1e-7);
        EXPECT_NEAR(apart(entering ? e : s, pi), Y / std::sin(theta), 1e-7);
        EXPECT_NEAR(apart(s, e), std::hypot(X, Y), 1e-7);
    }

    const pugi::xml_node& c = elements[2];
    EXPECT_STREQ(c.name(), "Curve");
    EXPECT_STREQ(c.attribute("rot").value(), "cw");
    EXPECT_NEAR(number(c, "radius"), R, 1e-8);
    EXPECT_NEAR(number(c, "length"), arc, 1e-8);
    EXPECT_NEAR(number(c, "staStart"), start + line + Ls, 1e-8);
    EXPECT_NEAR(number(c, "delta"), deltaDeg, 1e-9);
    EXPECT_NEAR(number(c, "chord"), 2 * R * std::sin(delta / 2), 1e-7);
    EXPECT_NEAR(number(c, "tangent"), R * std::tan(delta / 2), 1e-7);
    EXPECT_LT(angleGap(number(c, "dirStart"), dir1), 1e-9);
    EXPECT_LT(angleGap(number(c, "dirEnd"), dir2), 1e-9);
    const route::Point cs = point(c, "Start"), ce = point(c, "End"), cc = point(c, "Center"),
                       cpi = point(c, "PI");
    EXPECT_NEAR(apart(cs, cc), R, 1e-7);
    EXPECT_NEAR(apart(ce, cc), R, 1e-7);
    EXPECT_NEAR(apart(cs, ce), 2 * R * std::sin(delta / 2), 1e-7);
    EXPECT_NEAR(apart(cs, cpi), R * std::tan(delta / 2), 1e-7);
    EXPECT_NEAR(apart(ce, cpi), R * std::tan(delta / 2), 1e-7);
    // Each element starts where the one before ends.
    for (std::size_t i = 1; i < elements.size(); ++i)
        EXPECT_LT(apart(point(elements[i - 1], "End"), point(elements[i], "Start")), 1e-7) << i;

    // The partial spiral 400 → 200 turning left: A² = L·R1·R2/|R1 − R2| = 60·400·200/200,
    // θ = L·(1/R1 + 1/R2)/2.
    const pugi::xml_node& p = elements[4];
    EXPECT_STREQ(p.attribute("rot").value(), "ccw");
    EXPECT_NEAR(number(p, "radiusStart"), 400, 1e-8);
    EXPECT_NEAR(number(p, "radiusEnd"), 200, 1e-8);
    EXPECT_NEAR(number(p, "constant"), std::sqrt(60.0 * 400 * 200 / 200), 1e-8);
    EXPECT_NEAR(number(p, "theta"), 60 * (1.0 / 400 + 1.0 / 200) / 2 * 180 / 3.14159265358979323846, 1e-9);
    EXPECT_LT(angleGap(number(p, "dirStart"), dir3), 1e-9);
    EXPECT_LT(angleGap(number(p, "dirEnd"), dir3 + number(p, "theta")), 1e-9);

    // Every number at its fixed precision: eight decimals of metres, ten of degrees.
    for (const pugi::xml_node& n : elements)
        for (const pugi::xml_attribute& a : n.attributes()) {
            const std::string v = a.value();
            if (v.empty() || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-')) continue;
            const bool angle = std::string_view(a.name()).starts_with("dir") ||
                               a.name() == std::string("delta") || a.name() == std::string("theta");
            EXPECT_EQ(v.size() - v.find('.') - 1, angle ? 10u : 8u)
                << n.name() << " " << a.name() << "=" << v;
        }
}

// ---- the fuzz target's checks -----------------------------------------------------------

TEST(LandXmlFindings, EverySeedAndFindingPassesTheFuzzChecks) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(CHEHENG_LANDXML_SEEDS))
        files.push_back(e.path());
    // With a wrong or empty seed directory the loop below would have nothing to check and the test
    // would pass; this makes it fail.
    ASSERT_GE(files.size(), 2u);
    // The directory of findings is shared with the other readers, so only the files with this
    // prefix belong here.
    for (const auto& e : std::filesystem::directory_iterator(CHEHENG_EXCHANGE_FINDINGS))
        if (e.path().filename().string().starts_with("landxml-")) files.push_back(e.path());
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        // The check answers with a text, and an empty one is the pass; anything else is shown in
        // the failure beside the file's name.
        EXPECT_EQ(landXmlFault(test::readBytes(f)), "");
    }
}

} // namespace
} // namespace cheheng::exchange
