/*
 * Pins the table of record rows, the start values of a ParameterSet and the reading of a Loose
 * value, which holds nothing, a number or text. Row numbers start at 1, so the typed names in P
 * find their table entry at row - 1.
 */
#include <gtest/gtest.h>

#include "core/params.h"

namespace cheheng {
namespace {

TEST(ParameterSet, HasThe39RecordRowsWithTheirLabelsAndKinds) {
    auto rows = recordRows();
    // Must stop the test on a wrong size, because fixed indices up to 38 follow.
    ASSERT_EQ(rows.size(), 39u);
    int numbers = 0, loose = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].row, static_cast<int>(i) + 1);
        numbers += rows[i].kind == ParamKind::Number;
        loose += rows[i].kind == ParamKind::LooseValue;
    }
    EXPECT_EQ(numbers + loose, 38);
    EXPECT_EQ(rows[5].name, " py3");
    EXPECT_EQ(rows[13].name, "k");
    EXPECT_EQ(rows[13].kind, ParamKind::None);
    EXPECT_EQ(rows[38].name, "r0");
    // The typed names agree with the table.
    EXPECT_EQ(rows[P::q.row - 1].name, "q");
    EXPECT_EQ(rows[P::n.row - 1].kind, ParamKind::LooseValue);
    EXPECT_EQ(rows[P::px2.row - 1].name, "px2");
    EXPECT_EQ(rows[P::c2.row - 1].kind, ParamKind::LooseValue);
}

TEST(ParameterSet, StartsWithZerosAndNothing) {
    ParameterSet s;
    EXPECT_EQ(s[P::x0], 0.0);
    EXPECT_EQ(s[P::r0], 0.0);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s[P::n]));
    EXPECT_EQ(looseText(s[P::n]), "");
}

// Typed text keeps its spelling but counts as its number. An empty value counts as 0, while "abc"
// has no number.
TEST(LooseValue, TakesPartInArithmeticAsItsNumber) {
    EXPECT_EQ(*looseNumber(Loose{std::string("12.50")}) + 2, 14.5);
    EXPECT_EQ(looseNumber(Loose{std::string("12.50")}), 12.5);
    EXPECT_EQ(looseNumber(Loose{}), 0.0);
    EXPECT_EQ(looseNumber(Loose{3.25}), 3.25);
    EXPECT_EQ(looseNumber(Loose{std::string("abc")}), std::nullopt);
    EXPECT_EQ(looseText(Loose{std::string("1.50")}), "1.50");
    EXPECT_EQ(looseText(Loose{0.1 + 0.2}), "0.3");
}

} // namespace
} // namespace cheheng
