#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "route/profile.h"

namespace cheheng::route {
namespace {

Stationing noEquations(double start = 0) {
    Built<Stationing> s = Stationing::make(start, {});
    EXPECT_TRUE(s.ok());
    return *s.value;
}

PviRow pvi(double station, double elevation, double radius = 0,
           VerticalCurveKind kind = VerticalCurveKind::Parabola) {
    return {{station, 0}, elevation, radius, kind, 0};
}

Profile built(const std::vector<PviRow>& rows, double start = 0) {
    Built<Profile> p = Profile::make({rows}, noEquations(start));
    EXPECT_TRUE(p.errors.empty()) << (p.errors.empty() ? "" : p.errors.front().text);
    return *p.value;
}

// A crest: +2 % into −3 % at K1+000, elevation 100, R 10000.
// By hand: T = 10000 · 0.05 / 2 = 250, E = 250² / 20000 = 3.125; the curve runs
// from K0+750 (100 − 0.02 · 250 = 95) to K1+250 (100 − 0.03 · 250 = 92.5). Its top
// lies where the grade is 0, 0.02 · 10000 = 200 m into it: K0+950, 95 + 0.02 · 200
// − 200² / 20000 = 97. On the curve z = 95 + 0.02 x − x² / 20000, grade 0.02 − x / 10000.
const std::vector<PviRow> kCrest = {pvi(0, 80), pvi(1000, 100, 10000), pvi(2000, 70)};

TEST(Profile, ParabolicCrestAgainstHandComputation) {
    const Profile p = built(kCrest);
    ASSERT_EQ(p.curves().size(), 1u);
    const VerticalCurve& c = p.curves()[0];
    EXPECT_EQ(c.name, "变坡点1");
    EXPECT_EQ(c.row, 1);
    EXPECT_TRUE(c.crest());
    EXPECT_DOUBLE_EQ(c.gradeIn, 0.02);
    EXPECT_DOUBLE_EQ(c.gradeOut, -0.03);
    EXPECT_NEAR(c.tangent, 250, 1e-9);
    EXPECT_NEAR(c.external, 3.125, 1e-9);
    EXPECT_NEAR(c.startDistance, 750, 1e-9);
    EXPECT_NEAR(c.startElevation, 95, 1e-9);
    EXPECT_NEAR(c.endDistance, 1250, 1e-9);
    EXPECT_NEAR(c.endElevation, 92.5, 1e-9);

    struct Case {
        double distance, elevation, grade;
    };
    const Case cases[] = {
        {0, 80, 0.02},          // the start, on the first grade
        {500, 90, 0.02},        // on the grade line: 80 + 0.02 · 500
        {750, 95, 0.02},        // the curve's start: tangent to the grade
        {900, 96.875, 0.005},   // x = 150: 95 + 3 − 1.125
        {950, 97, 0},           // the top
        {1000, 96.875, -0.005}, // the PVI: 100 − E
        {1100, 95.875, -0.015}, // x = 350: 95 + 7 − 6.125
        {1250, 92.5, -0.03},    // the curve's end
        {1500, 85, -0.03},      // 100 − 0.03 · 500
        {2000, 70, -0.03},      // the end
    };
    for (const Case& k : cases) {
        const ProfilePoint at = p.at(k.distance);
        EXPECT_NEAR(at.elevation, k.elevation, 1e-9) << k.distance;
        EXPECT_NEAR(at.grade, k.grade, 1e-12) << k.distance;
    }
}

// A sag: −2 % into +2 % at K0+400, elevation 92, R 5000. By hand: T = 5000 · 0.04 / 2
// = 100, E = 100² / 10000 = 1; at K0+350 (x = 50) 94 − 0.02 · 50 + 50² / 10000 = 93.25.
TEST(Profile, ParabolicSagAgainstHandComputation) {
    const Profile p = built({pvi(0, 100), pvi(400, 92, 5000), pvi(1000, 104)});
    const VerticalCurve& c = p.curves()[0];
    EXPECT_FALSE(c.crest());
    EXPECT_NEAR(c.tangent, 100, 1e-9);
    EXPECT_NEAR(c.external, 1, 1e-9);
    EXPECT_NEAR(p.at(400).elevation, 93, 1e-9);
    EXPECT_NEAR(p.at(350).elevation, 93.25, 1e-9);
    EXPECT_NEAR(p.at(450).elevation, 93.25, 1e-9);
    EXPECT_NEAR(p.at(350).grade, -0.01, 1e-12);
}

// An exact circle where the source says so: +5 % into −5 % at K1+000, elevation 50,
// R 2000. With θ = atan 0.05 the tangents along the grades are R·tan θ = 100, so the
// curve starts 100·cos θ = 99.8752 before the PVI (not 100, as a parabola would).
// The centre lies below the PVI at R·sec θ: the top is 50 − R(sec θ − 1) = 47.50156,
// E = 2.49844 (a parabola: 2.5). At K0+950, 50 m from the centre's station:
// −1952.49844 + √(2000² − 50²) = 46.87646, grade 50 / √(2000² − 50²) = 0.0250078.
TEST(Profile, CircularCurveAgainstHandComputation) {
    const Profile p = built({pvi(0, 0), pvi(1000, 50, 2000, VerticalCurveKind::Circle), pvi(2000, 0)});
    const VerticalCurve& c = p.curves()[0];
    EXPECT_EQ(c.kind, VerticalCurveKind::Circle);
    EXPECT_NEAR(c.tangent, 100, 1e-9);
    EXPECT_NEAR(c.startDistance, 900.1247661, 1e-7);
    EXPECT_NEAR(c.startElevation, 45.0062383, 1e-7);
    EXPECT_NEAR(c.endDistance, 1099.8752339, 1e-7);
    EXPECT_NEAR(c.external, 2.4984395, 1e-7);
    EXPECT_NEAR(p.at(1000).elevation, 47.5015605, 1e-7);
    EXPECT_NEAR(p.at(950).elevation, 46.8764629, 1e-7);
    EXPECT_NEAR(p.at(950).grade, 0.0250078, 1e-7);
    EXPECT_NEAR(p.at(1050).grade, -0.0250078, 1e-7);
}

// Unequal grades: a circle's ends lie at different horizontal distances from the
// PVI, and there it must meet each grade line in elevation and in grade.
TEST(Profile, CurvesMeetTheirGradeLinesAtBothEnds) {
    for (VerticalCurveKind kind : {VerticalCurveKind::Parabola, VerticalCurveKind::Circle}) {
        const Profile p = built({pvi(100, 20), pvi(600, 35, 3000, kind), pvi(1000, 31)});
        const VerticalCurve& c = p.curves()[0];
        EXPECT_DOUBLE_EQ(c.gradeIn, 0.03);
        EXPECT_DOUBLE_EQ(c.gradeOut, -0.01);
        for (double d : {c.startDistance, c.endDistance}) {
            const double grade = d < 600 ? 0.03 : -0.01;
            const double line = 35 + grade * (d - 600);
            const double eps = 1e-6;
            EXPECT_NEAR(p.at(d).elevation, line, 1e-9);
            EXPECT_NEAR(p.at(d).grade, grade, 1e-9);
            // Just outside the curve the grade line holds, continuous with it.
            const double outside = d < 600 ? d - eps : d + eps;
            EXPECT_NEAR(p.at(outside).elevation, line + grade * (outside - d), 1e-9);
        }
        if (kind == VerticalCurveKind::Circle) {
            // Δ = atan 0.03 + atan 0.01; T = 3000·tan(Δ/2) ≈ 59.99 along the grades.
            const double a1 = std::atan(0.03), a2 = std::atan(-0.01);
            const double t = 3000 * std::tan((a1 - a2) / 2);
            EXPECT_NEAR(600 - c.startDistance, t * std::cos(a1), 1e-9);
            EXPECT_NEAR(c.endDistance - 600, t * std::cos(a2), 1e-9);
        } else {
            EXPECT_NEAR(600 - c.startDistance, 60, 1e-9); // 3000 · 0.04 / 2
            EXPECT_NEAR(c.endDistance - 600, 60, 1e-9);
        }
    }
}

TEST(Profile, KeyPointsCarryTheirDesignElevations) {
    const Profile p = built(kCrest);
    struct Expected {
        const char* name;
        const char* owner;
        double distance, elevation;
    };
    const Expected expected[] = {
        {"起点", "", 0, 80},
        {"竖曲线起点", "变坡点1", 750, 95},
        {"变坡点", "变坡点1", 1000, 96.875},
        {"竖曲线终点", "变坡点1", 1250, 92.5},
        {"终点", "", 2000, 70},
    };
    ASSERT_EQ(p.keyPoints().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(p.keyPoints()[i].name, expected[i].name);
        EXPECT_EQ(p.keyPoints()[i].owner, expected[i].owner);
        EXPECT_NEAR(p.keyPoints()[i].distance, expected[i].distance, 1e-9);
        EXPECT_NEAR(p.keyPoints()[i].elevation, expected[i].elevation, 1e-9);
    }
}

TEST(Profile, APviWithoutCurveIsABreakOfGrade) {
    const Profile p = built({pvi(0, 10), pvi(100, 12), pvi(300, 11)});
    EXPECT_TRUE(p.curves().empty());
    EXPECT_NEAR(p.at(100).elevation, 12, 1e-12);
    EXPECT_NEAR(p.at(100).grade, -0.005, 1e-12); // a PVI belongs to the grade that starts there
    EXPECT_NEAR(p.at(99).grade, 0.02, 1e-12);
    ASSERT_EQ(p.keyPoints().size(), 3u);
    EXPECT_EQ(p.keyPoints()[1].name, "变坡点");
    EXPECT_EQ(p.keyPoints()[1].owner, "变坡点1");
}

TEST(Profile, NeverExtrapolates) {
    const Profile p = built(kCrest, 0);
    EXPECT_TRUE(p.covers(0));
    EXPECT_TRUE(p.covers(2000));
    EXPECT_FALSE(p.covers(-0.001));
    EXPECT_FALSE(p.covers(2000.001));
    try {
        p.at(2100);
        ADD_FAILURE() << "no refusal";
    } catch (const OutOfRoute& e) {
        EXPECT_STREQ(e.what(), "桩号 K2+100.000 在纵断面范围 K0+000.000～K2+000.000 之外");
    }
    EXPECT_THROW(p.at(-1), OutOfRoute);
}

TEST(Profile, CurvesMayTouch) {
    // i = +2 %, −2 %, +2 %: at R 5000 both curves have T = 100 and reach [200, 400]
    // and [400, 600]; at K0+400 both give 106 − 0.02 · 100 = 104.
    const Profile p = built({pvi(0, 100), pvi(300, 106, 5000), pvi(500, 102, 5000), pvi(900, 110)});
    ASSERT_EQ(p.curves().size(), 2u);
    EXPECT_NEAR(p.curves()[0].endDistance, 400, 1e-9);
    EXPECT_NEAR(p.curves()[1].startDistance, 400, 1e-9);
    EXPECT_NEAR(p.at(400).elevation, 104, 1e-9);
    EXPECT_NEAR(p.at(400).grade, -0.02, 1e-12);
}

struct Refusal {
    const char* what;
    std::vector<PviRow> rows;
    int row;
    const char* column;
    const char* text;
};

TEST(Profile, RefusesNamingThePvis) {
    const Refusal cases[] = {
        {"one row", {pvi(0, 10)}, -1, "", "纵断面至少要有两个变坡点（起点和终点）"},
        {"stations not increasing",
         {pvi(0, 10), pvi(500, 12), pvi(500, 11), pvi(900, 10)},
         2,
         "桩号",
         "变坡点2的桩号 K0+500.000 不大于变坡点1的桩号 K0+500.000：变坡点桩号须逐行增大"},
        {"a curve at the start",
         {pvi(0, 10, 3000), pvi(500, 12)},
         0,
         "R",
         "起点不设竖曲线，R 应为 0 或空（现为 3000）"},
        {"a negative radius",
         {pvi(0, 10), pvi(500, 12, -3000), pvi(900, 10)},
         1,
         "R",
         "变坡点1的竖曲线半径 R 不能为负（-3000）"},
        {"elevation not a number",
         {pvi(0, 10), pvi(500, std::nan("")), pvi(900, 10)},
         1,
         "高程",
         "变坡点1的高程不是数"},
        // i = +2 %, −2 %, +1 % at R 10000: [100, 500] and [450, 750], 50 m over.
        {"overlapping curves",
         {pvi(0, 100), pvi(300, 106, 10000), pvi(600, 100, 10000), pvi(1000, 104)},
         2,
         "R",
         "变坡点1与变坡点2的竖曲线重叠 50.000 m（变坡点1的竖曲线终点 K0+500.000，变坡点2的竖曲线起点 "
         "K0+450.000）"},
        // +2 % into −2/900 at R 20000: T = 222.222, reaching back to K0+877.778.
        {"a curve reaching past the start",
         {pvi(1000, 100), pvi(1100, 102, 20000), pvi(2000, 100)},
         1,
         "R",
         "变坡点1的竖曲线越过起点 122.222 m（竖曲线起点 K0+877.778，起点在 K1+000.000）"},
        {"a curve reaching past the end",
         {pvi(0, 100), pvi(900, 102, 20000), pvi(1000, 100)},
         1,
         "R",
         "变坡点1的竖曲线越过终点 122.222 m（竖曲线终点 K1+122.222，终点在 K1+000.000）"},
    };
    for (const Refusal& k : cases) {
        std::vector<PviRow> rows = k.rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].line = static_cast<int>(i) + 2;
        const Built<Profile> p = Profile::make({rows}, noEquations());
        EXPECT_FALSE(p.ok()) << k.what;
        ASSERT_EQ(p.errors.size(), 1u) << k.what;
        const Diagnostic& d = p.errors.front();
        EXPECT_EQ(d.table, Table::Profile) << k.what;
        EXPECT_EQ(d.row, k.row) << k.what;
        EXPECT_EQ(d.line, k.row < 0 ? 0 : k.row + 2) << k.what;
        EXPECT_EQ(d.column, k.column) << k.what;
        EXPECT_EQ(d.text, k.text) << k.what;
    }
}

TEST(Profile, ReportsEveryFaultAtOnce) {
    const Built<Profile> p =
        Profile::make({{pvi(0, 10, 100), pvi(500, 12, -1), pvi(400, 11)}}, noEquations());
    ASSERT_EQ(p.errors.size(), 3u);
    EXPECT_EQ(p.errors[0].row, 0);
    EXPECT_EQ(p.errors[1].row, 1);
    EXPECT_EQ(p.errors[2].row, 2);
}

} // namespace
} // namespace cheheng::route
