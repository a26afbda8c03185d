// The route workbook's sheet 坐标系: written and read back, read from a workbook
// openpyxl wrote as a person would fill it in, refusals naming the row and item.
#include <gtest/gtest.h>

#include "exchange/route_files.h"
#include "exchange/route_workbook.h"
#include "exchange_test_support.h"
#include "record/xlsx_workbook.h"
#include "workbook_test_support.h"

namespace cheheng::exchange {
namespace {

std::string said(const RouteRead& read) {
    std::string out;
    for (const FileDiagnostic& d : read.errors)
        out += describe(d) + "\n";
    return out;
}

route::RouteTables straight() {
    route::RouteTables t;
    route::ElementTable plan;
    plan.rows.push_back({route::StationValue{0, 0}, route::Point{3400000.123456, 500000.654321}, 45, 100,
                         route::kStraightRadius, route::kStraightRadius, 0, 2});
    t.plan = plan;
    return t;
}

void expectSame(const geodesy::CoordinateSystem& a, const geodesy::CoordinateSystem& b) {
    EXPECT_EQ(a.ellipsoid.name, b.ellipsoid.name);
    EXPECT_EQ(a.ellipsoid.a, b.ellipsoid.a);
    EXPECT_EQ(a.ellipsoid.inverseFlattening, b.ellipsoid.inverseFlattening);
    EXPECT_EQ(a.centralMeridian, b.centralMeridian);
    EXPECT_EQ(a.zoneWidth, b.zoneWidth);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.falseEasting, b.falseEasting);
    EXPECT_EQ(a.falseNorthing, b.falseNorthing);
    EXPECT_EQ(a.zoneInY, b.zoneInY);
    EXPECT_EQ(a.projectionHeight, b.projectionHeight);
    ASSERT_EQ(a.localGrid.has_value(), b.localGrid.has_value());
    if (a.localGrid) {
        EXPECT_EQ(a.localGrid->x0, b.localGrid->x0);
        EXPECT_EQ(a.localGrid->y0, b.localGrid->y0);
        EXPECT_EQ(a.localGrid->rotationDeg, b.localGrid->rotationDeg);
        EXPECT_EQ(a.localGrid->scale, b.localGrid->scale);
    }
}

TEST(CoordinateSheet, WrittenAndReadBackToTheSameSystem) {
    geodesy::CoordinateSystem numbered; // CGCS2000 3° zone 39 with its number in y
    numbered.zoneInY = true;
    geodesy::CoordinateSystem custom;
    custom.ellipsoid = {"", 6378245.5, 298.30000001};
    custom.centralMeridian = 113.123456789012;
    custom.zoneWidth = 0;
    custom.scale = 0.9999;
    custom.falseEasting = 50000;
    custom.falseNorthing = -3000000;
    custom.projectionHeight = 1234.567;
    custom.localGrid = geodesy::LocalGrid{-123.456789, 987.654321, 0.1 + 0.2, 1.0000123456789};
    for (const geodesy::CoordinateSystem& s : {numbered, custom}) {
        route::RouteTables t = straight();
        t.coordinateSystem = s;
        const RouteRead read = readRouteWorkbookBytes(routeWorkbook(t), "路线.xlsx");
        ASSERT_TRUE(read.ok()) << said(read);
        ASSERT_TRUE(read.tables.coordinateSystem);
        expectSame(*read.tables.coordinateSystem, s);
    }
    // A route without one has no such sheet and reads back without one.
    const std::string plain = routeWorkbook(straight());
    const XlsxWorkbook book = XlsxWorkbook::read(plain);
    for (const auto& sheet : book.sheets())
        EXPECT_NE(sheet.name, "坐标系");
    EXPECT_FALSE(readRouteWorkbookBytes(plain, "路线.xlsx").tables.coordinateSystem);
}

TEST(CoordinateSheet, ReadFromAWorkbookOpenpyxlWrote) {
    const test::TemporaryDirectory dir;
    const auto file = dir / "路线.xlsx";
    ASSERT_TRUE(cheheng::test::openpyxlMake("route-with-coordinates", file));
    const RouteRead read = readRouteWorkbook(file);
    ASSERT_TRUE(read.ok()) << said(read);
    ASSERT_TRUE(read.tables.coordinateSystem);
    const geodesy::CoordinateSystem& s = *read.tables.coordinateSystem;
    EXPECT_EQ(s.ellipsoid.a, 6378140);
    EXPECT_EQ(s.ellipsoid.inverseFlattening, 298.257);
    EXPECT_EQ(s.zoneWidth, 0);
    EXPECT_EQ(s.centralMeridian, 114.5);
    EXPECT_EQ(s.projectionHeight, 420);
    EXPECT_EQ(s.falseEasting, 500000); // left out: the default
    ASSERT_TRUE(s.localGrid);
    EXPECT_NEAR(s.localGrid->rotationDeg, -(12 + 30.5 / 60) / 60, 1e-15);
    EXPECT_EQ(s.localGrid->scale, 1.0000125);
}

// A route workbook of one straight element and the sheet 坐标系 of `head` and
// `items` (each row's cells, as texts).
std::string bookWithSheet(const std::vector<std::string>& head,
                          const std::vector<std::vector<std::string>>& items) {
    XlsxWriter writer;
    writer.startSheet("线元");
    std::vector<XlsxCell> header;
    for (const char* h : {"起点桩号", "X", "Y", "方位角", "长度", "起点半径", "终点半径", "转向"})
        header.push_back(XlsxCell::ofText(h));
    writer.addRow(header);
    const std::vector<XlsxCell> row = {XlsxCell::ofNumber(0), XlsxCell::ofNumber(3400000),
                                       XlsxCell::ofNumber(500000), XlsxCell::ofNumber(45),
                                       XlsxCell::ofNumber(100)};
    writer.addRow(row);
    writer.startSheet("坐标系");
    std::vector<std::vector<std::string>> rows{head};
    rows.insert(rows.end(), items.begin(), items.end());
    for (const std::vector<std::string>& cells : rows) {
        std::vector<XlsxCell> item;
        for (const std::string& text : cells)
            item.push_back(XlsxCell::ofText(text));
        writer.addRow(item);
    }
    return writer.finish();
}

TEST(CoordinateSheet, RefusalsNameTheRowAndTheItem) {
    struct Case {
        std::vector<std::vector<std::string>> items; // each row's cells: 项目, 值 (and what else a row holds)
        std::string said;
    } cases[] = {
        {{{"椭球", "CGCS2000"}, {"中央子午线", "117"}, {"东偏移", "500000"}},
         "路线.xlsx 工作表“坐标系” 第4行 东偏移 列：不认识的项目“东偏移”"},
        {{{"椭球", "CGCS2000"}, {"中央子午线", "116"}}, "116° 不是 3°带的中央子午线"},
        {{{"椭球", "克拉索夫斯基"}, {"中央子午线", "117"}}, "第2行 椭球 列：不认识的椭球“克拉索夫斯基”"},
        {{{"椭球", "CGCS2000"}, {"中央子午线", "117"}, {"比例因子", "l"}},
         "第4行 比例因子 列：比例因子不是数"},
        {{{"椭球", "CGCS2000"}, {"中央子午线", "117"}, {"局部网x0", "5"}}, "局部网须给齐"},
        {{{"椭球", "CGCS2000"}}, "没有中央子午线"},
        // Values no survey has, a value past a double, an item given twice, and a cell
        // beside the value (a second number, or a comma that split one).
        {{{"椭球", "CGCS2000"}, {"中央子午线", "117"}, {"东偏", "1e308"}}, "东偏 1E+308 或北偏 0 大得不合理"},
        {{{"椭球", "CGCS2000"}, {"中央子午线", "117"}, {"北偏", "1e309"}}, "第4行 北偏 列：北偏不是数"},
        {{{"椭球", "CGCS2000"}, {"中央子午线", "117"}, {"中央子午线", "120"}}, "第4行 中央子午线 列"},
        {{{"椭球", "CGCS2000"}, {"中央子午线", "117"}, {"比例因子", "1", "0002"}},
         "第4行 比例因子 列：“值”之后还有“0002”：数中若用了逗号作小数点"},
    };
    for (const Case& c : cases) {
        const RouteRead read = readRouteWorkbookBytes(bookWithSheet({"项目", "值"}, c.items), "路线.xlsx");
        EXPECT_FALSE(read.ok());
        EXPECT_NE(said(read).find(c.said), std::string::npos) << said(read);
        EXPECT_FALSE(read.tables.coordinateSystem);
    }
}

// Cells beside the values under a title of their own are remarks, read past.
TEST(CoordinateSheet, RemarksUnderATitleAreNoValues) {
    const RouteRead read = readRouteWorkbookBytes(
        bookWithSheet({"项目", "值", "说明"}, {{"椭球", "CGCS2000"}, {"中央子午线", "117", "设计院给定"}}),
        "路线.xlsx");
    EXPECT_TRUE(read.ok()) << said(read);
    ASSERT_TRUE(read.tables.coordinateSystem);
    EXPECT_EQ(read.tables.coordinateSystem->centralMeridian, 117);
}

} // namespace
} // namespace cheheng::exchange
