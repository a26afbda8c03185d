/*
 * Checks how a table of cross-section rows answers for a distance along the route: widths and
 * crossfalls are interpolated between rows, side slopes come from the row in force, and the drop
 * at an offset follows from the crossfall within that side's width. The tests make rows with
 * `row`, turn them into a CrossSection through `built`, and query it with `at` and `dropAt`, which
 * come back empty where there is no answer. Stationing starts at 0 without equations, so a row's
 * station is also its distance. The refusal test calls `make` directly, because `built` expects a
 * table without errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "route/cross_section.h"

namespace cheheng::route {
namespace {

Stationing noEquations() {
    Built<Stationing> s = Stationing::make(0, {});
    EXPECT_TRUE(s.ok());
    return *s.value;
}

// Fill and cut slopes stay unset here; tests that need them assign them afterwards.
SectionRow row(double station, double lw, double lc, double rw, double rc) {
    SectionRow r;
    r.station = {station, 0};
    r.leftWidth = lw;
    r.leftCrossfall = lc;
    r.rightWidth = rw;
    r.rightCrossfall = rc;
    return r;
}

CrossSection built(const std::vector<SectionRow>& rows) {
    Built<CrossSection> c = CrossSection::make({rows}, noEquations());
    EXPECT_TRUE(c.errors.empty()) << (c.errors.empty() ? "" : c.errors.front().text);
    return *c.value;
}

// Normal crown 2 % both sides up to K0+100, then a run-off to a right-hand curve's
// superelevation of 4 % over 60 m (the left side turning to rise, −4 %), with the
// right side widened from 7.5 to 8.5 m.
const std::vector<SectionRow> kRunOff = {
    row(0, 7.5, 2, 7.5, 2),
    row(100, 7.5, 2, 7.5, 2),
    row(160, 7.5, -4, 8.5, 4),
};

TEST(CrossSection, InterpolatesLinearlyBetweenRowsAndHoldsAfterTheLast) {
    const CrossSection c = built(kRunOff);
    struct Case {
        double distance, leftWidth, leftCrossfall, rightWidth, rightCrossfall;
    };
    const Case cases[] = {
        {0, 7.5, 2, 7.5, 2},    {50, 7.5, 2, 7.5, 2},
        {100, 7.5, 2, 7.5, 2},  {115, 7.5, 0.5, 7.75, 2.5}, // a quarter: 2 − 6/4, 7.5 + 1/4, 2 + 2/4
        {130, 7.5, -1, 8.0, 3},                             // half way
        {160, 7.5, -4, 8.5, 4}, {500, 7.5, -4, 8.5, 4},     // held after the last row
    };
    for (const Case& k : cases) {
        const auto s = c.at(k.distance);
        ASSERT_TRUE(s) << k.distance;
        EXPECT_NEAR(s->left.width, k.leftWidth, 1e-12) << k.distance;
        EXPECT_NEAR(s->left.crossfall, k.leftCrossfall, 1e-12) << k.distance;
        EXPECT_NEAR(s->right.width, k.rightWidth, 1e-12) << k.distance;
        EXPECT_NEAR(s->right.crossfall, k.rightCrossfall, 1e-12) << k.distance;
    }
}

// Negative offsets lie to the left, positive to the right, and the drop is crossfall/100 times the
// size of the offset. At 160 the left side is at -4 %, so 7.5 m out gives -0.3. The edge itself
// still has an answer.
TEST(CrossSection, PositiveCrossfallFallsAwayFromTheCentreLine) {
    const CrossSection c = built(kRunOff);
    struct Case {
        double distance, offset;
        std::optional<double> drop;
    };
    const Case cases[] = {
        {50, 0, 0},        {50, -3, 0.06}, // left, 2 % over 3 m: below the centre line
        {50, 7.5, 0.15},                   // right edge
        {130, -6, -0.06},                  // left at −1 %: rises above the centre line
        {130, 8, 0.24},                    // right at 3 % and 8 m, the widened edge
        {130, 8.2, {}},                    // beyond the right edge (8.0 here)
        {50, -7.6, {}},                    // beyond the left edge
        {160, -7.5, -0.3},
    };
    for (const Case& k : cases) {
        const auto drop = c.dropAt(k.distance, k.offset);
        // Presence is compared first so that the expected drop can be dereferenced below: if
        // `drop` holds a value, the case does too.
        ASSERT_EQ(drop.has_value(), k.drop.has_value()) << k.distance << " " << k.offset;
        if (drop) {
            EXPECT_NEAR(*drop, *k.drop, 1e-12) << k.distance << " " << k.offset;
        }
    }
}

// The start is not held as the end is: 1 mm before the first row there is no section, while the
// row's own station has one.
TEST(CrossSection, HoldsNothingBeforeItsFirstRow) {
    const CrossSection c = built({row(200, 5, 2, 5, 2), row(300, 5, 2, 5, 2)});
    EXPECT_FALSE(c.at(199.999));
    EXPECT_FALSE(c.dropAt(100, 1));
    EXPECT_TRUE(c.at(200));
}

// Slopes step instead of blending: at 50 the left fill is still 1.5, not the 1.75 half way to 2.
// At 100 row b takes over completely, so a's right cut does not carry on into b, which leaves it
// unset.
TEST(CrossSection, SideSlopesComeFromTheRowInForce) {
    SectionRow a = row(0, 7.5, 2, 7.5, 2);
    a.leftFill = 1.5;
    a.rightCut = 0.75;
    SectionRow b = row(100, 7.5, 2, 7.5, 2);
    b.leftFill = 2;
    const CrossSection c = built({a, b});
    EXPECT_EQ(c.at(50)->left.fill, 1.5);
    EXPECT_EQ(c.at(50)->right.cut, 0.75);
    EXPECT_FALSE(c.at(50)->left.cut);
    EXPECT_EQ(c.at(100)->left.fill, 2);
    EXPECT_FALSE(c.at(100)->right.cut);
}

TEST(CrossSection, RefusesNamingTheRow) {
    struct Case {
        const char* what;
        std::vector<SectionRow> rows;
        int row;
        const char* column;
        const char* text;
    };
    SectionRow badSlope = row(100, 7.5, 2, 7.5, 2);
    badSlope.rightFill = 0;
    const Case cases[] = {
        {"not increasing",
         {row(0, 7.5, 2, 7.5, 2), row(100, 7.5, 2, 7.5, 2), row(100, 7.5, 2, 7.5, 2)},
         2,
         "桩号",
         "桩号 K0+100.000 一行的桩号不大于前一行的 K0+100.000：横断面桩号须逐行增大"},
        {"negative width",
         {row(0, 7.5, 2, 7.5, 2), row(100, -7.5, 2, 7.5, 2)},
         1,
         "左宽",
         "桩号 K0+100.000 一行的左宽不能为负（-7.5）"},
        {"crossfall not a number",
         {row(0, 7.5, 2, 7.5, std::nan(""))},
         0,
         "右横坡",
         "桩号 K0+000.000 一行的右横坡不是数"},
        {"slope ratio not positive",
         {row(0, 7.5, 2, 7.5, 2), badSlope},
         1,
         "右填方坡率",
         "桩号 K0+100.000 一行的右填方坡率须为正数（1:m 的 m，现为 0）"},
        {"no rows", {}, -1, "", "横断面表没有数据行"},
    };
    for (const Case& k : cases) {
        std::vector<SectionRow> rows = k.rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].line = static_cast<int>(i) + 5;
        const Built<CrossSection> c = CrossSection::make({rows}, noEquations());
        EXPECT_FALSE(c.ok()) << k.what;
        ASSERT_EQ(c.errors.size(), 1u) << k.what;
        EXPECT_EQ(c.errors[0].table, Table::Sections) << k.what;
        EXPECT_EQ(c.errors[0].row, k.row) << k.what;
        EXPECT_EQ(c.errors[0].line, k.row < 0 ? 0 : k.row + 5) << k.what;
        EXPECT_EQ(c.errors[0].column, k.column) << k.what;
        EXPECT_EQ(c.errors[0].text, k.text) << k.what;
    }
}

} // namespace
} // namespace cheheng::route
