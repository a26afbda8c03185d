// The 标准横断面 and 超高加宽 tables from CSV cells: values as designs write them,
// and every faulty cell refused naming its line and column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/route_csv.h"
#include "exchange/table_cells.h"

namespace cheheng::exchange {
namespace {

// Takes both steps, text to cells and cells to table. The result carries the second step's errors
// only; those of the first stay in the local vector.
Read<route::FormationTable> formation(const std::string& csv) {
    std::vector<FileDiagnostic> errors;
    std::optional<CellSheet> sheet = csvCells(csv, "标准横断面.csv", errors);
    EXPECT_TRUE(sheet);
    return formationTableFromCells(*sheet);
}

Read<route::SuperelevationTable> superelevation(const std::string& csv) {
    std::vector<FileDiagnostic> errors;
    std::optional<CellSheet> sheet = csvCells(csv, "超高加宽.csv", errors);
    EXPECT_TRUE(sheet);
    return superelevationTableFromCells(*sheet);
}

// A divided road's template as a design sheet gives it (units in the headers, the
// gradient as 1/250), read back through the writer to the same values.
TEST(FormationTables, TemplateReadAndWrittenBack) {
    // The two rows spell the same values differently: 2% and 2, 1:1.5 and 1.5. The right side's
    // empty last cell leaves the gradient to the left row.
    const Read<route::FormationTable> t =
        formation("侧别,中央分隔带(m),路缘带(m),行车道(m),硬路肩(m),土路肩(m),路拱横坡(%),土路肩横坡(%),"
                  "填方坡率,挖方坡率,设计高程位置,超高渐变率\n"
                  "左,1.00,0.75,7.50,3.00,0.75,2%,3%,1:1.5,1:1,中央分隔带边缘,1/250\n"
                  "右,1.00,0.75,7.50,3.00,0.75,2,3,1.5,1,中央分隔带边缘,\n");
    ASSERT_TRUE(t.ok()) << (t.errors.empty() ? "" : describe(t.errors.front()));
    ASSERT_TRUE(t.value->given());
    // The median and the earth shoulder are not counted: 0.75 + 7.50 + 3.00 = 11.25. The full
    // width adds them, 11.25 + 1.00 + 0.75 = 13.0. These sums are exact in binary, so plain
    // equality holds.
    EXPECT_EQ(t.value->left->carriageway(), 11.25);
    EXPECT_EQ(t.value->right->width(), 13.0);
    EXPECT_EQ(t.value->left->fill, 1.5);
    EXPECT_EQ(t.value->level, route::DesignLevel::MedianEdge);
    EXPECT_DOUBLE_EQ(t.value->gradient, 1.0 / 250);
    // No column of the sheet gives this, so 5 is the value a table has when nothing is said.
    EXPECT_EQ(t.value->multiple, 5);

    // The values are compared, not the text, so the writer may spell a cell in its own way.
    const Read<route::FormationTable> back = formation(formationCsv(*t.value));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value->left->median, 1);
    EXPECT_EQ(back.value->right->hardShoulder, 3);
    EXPECT_EQ(back.value->level, route::DesignLevel::MedianEdge);
    EXPECT_DOUBLE_EQ(back.value->gradient, 1.0 / 250);
}

TEST(FormationTables, FaultyCellsNameTheirLineAndColumn) {
    struct Case {
        const char* what;
        std::string csv;
        int line;
        const char* column;
    };
    const std::string head = "侧别,行车道,土路肩,设计高程位置,超高渐变率\n";
    const Case cases[] = {
        {"a side neither left nor right", head + "左,3.5,0.75,,\n中,3.5,0.75,,\n", 3, "侧别"},
        {"a negative width", head + "左,3.5,-0.75,,\n右,3.5,0.75,,\n", 2, "土路肩"},
        {"a level not known", head + "左,3.5,0.75,路肩,\n右,3.5,0.75,,\n", 2, "设计高程位置"},
        {"two values of a setting", head + "左,3.5,0.75,,1/250\n右,3.5,0.75,,1/200\n", 3, "超高渐变率"},
        {"a gradient not of the form 1/p", head + "左,3.5,0.75,,2/250\n右,3.5,0.75,,\n", 2, "超高渐变率"},
        {"a side missing", head + "左,3.5,0.75,,\n", 1, ""},
    };
    for (const Case& k : cases) {
        const Read<route::FormationTable> t = formation(k.csv);
        EXPECT_FALSE(t.ok()) << k.what;
        // Must stop the test here, since front() on an empty vector is undefined.
        ASSERT_FALSE(t.errors.empty()) << k.what;
        EXPECT_EQ(t.errors.front().line, k.line) << k.what << ": " << describe(t.errors.front());
        EXPECT_EQ(t.errors.front().column, k.column) << k.what;
    }

    // A curve is placed by its JD or by stations. With neither, the error falls on 交点号; with K1+2x
    // there is a station, but an unreadable one, so its own column is named.
    const std::string sp = "交点号,超高横坡度,旋转轴,超高过渡方式,加宽过渡方式,全超高起点桩号\n";
    const Case rows[] = {
        {"an axis not known", sp + "JD1,6,绕外边线旋转,,,\n", 2, "旋转轴"},
        {"a transition not known", sp + "JD1,6,,五次,,\n", 2, "超高过渡方式"},
        {"a widening kind not known", sp + "JD1,6,,,回旋线,\n", 2, "加宽过渡方式"},
        {"a rate that is no number", sp + "JD1,六,,,,\n", 2, "超高横坡度"},
        {"neither a JD nor stations", sp + ",6,,,,\n", 2, "交点号"},
        {"a station not read", sp + ",6,,,,K1+2x\n", 2, "全超高起点桩号"},
    };
    for (const Case& k : rows) {
        const Read<route::SuperelevationTable> t = superelevation(k.csv);
        EXPECT_FALSE(t.ok()) << k.what;
        ASSERT_FALSE(t.errors.empty()) << k.what;
        EXPECT_EQ(t.errors.front().line, k.line) << k.what << ": " << describe(t.errors.front());
        EXPECT_EQ(t.errors.front().column, k.column) << k.what;
    }
}

} // namespace
} // namespace cheheng::exchange
