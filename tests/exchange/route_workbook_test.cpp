// The route workbook: the program's own files read back by this reader and by
// openpyxl, files saved by LibreOffice Calc and written by openpyxl (fixtures/README
// says how each was made), refusals that name the file, the sheet, the row and the
// column, round trips through LandXML and the CSV tables, and folders of CSV tables.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "exchange/landxml.h"
#include "exchange/route_csv.h"
#include "exchange/route_files.h"
#include "exchange/route_workbook.h"
#include "exchange_test_support.h"
#include "fuzz/exchange_property.h"
#include "record/xlsx_workbook.h"
#include "route/route.h"
#include "workbook_test_support.h"

namespace cheheng::exchange {
namespace {

namespace fs = std::filesystem;

// The diagnostics of a read, one a line.
std::string said(const RouteRead& read) {
    std::string out;
    for (const auto* list : {&read.errors, &read.warnings})
        for (const FileDiagnostic& d : *list)
            out += describe(d) + "\n";
    return out;
}

route::RouteTables tablesOf(const RouteRead& read) {
    EXPECT_TRUE(read.ok()) << said(read);
    return read.tables;
}

route::Route built(const route::RouteTables& tables) {
    route::Built<route::Route> b = route::Route::build(tables);
    EXPECT_TRUE(b.ok()) << (b.errors.empty() ? "" : b.errors.front().text);
    return std::move(*b.value);
}

// route_a (JD table with symmetric and asymmetric transitions, a 长链, a profile of
// parabolas and a circle, a cross-section with superelevation and side slopes) and
// the published element table.
route::RouteTables routeA() {
    return tablesOf(readRouteFolder(test::fixture("route_a")));
}
route::RouteTables publishedElements() {
    RouteRead read;
    readCsvTable(read, route::Table::Elements,
                 fs::path(CHEHENG_CLI_FIXTURES_DIR) / "published_elements_gbk.csv");
    return tablesOf(read);
}

// A route of every kind of cell the writer writes: stations with zones, straight ends,
// both turns, values left out, numbers that need all their digits.
route::RouteTables everyCell() {
    route::RouteTables t;
    route::ElementTable plan;
    plan.rows.push_back({route::StationValue{0, 0}, route::Point{3412345.678901234, 512345.0000001},
                         0.1 + 0.2, 100.25, route::kStraightRadius, 333.3333333333333, -1, 2});
    plan.rows.push_back(
        {std::nullopt, std::nullopt, std::nullopt, 50, 333.3333333333333, 333.3333333333333, -1, 3});
    plan.rows.push_back({route::StationValue{150.25, 2}, route::Point{3412495.5, 512340.25}, 359.9999999,
                         1e-3 * 7, 333.3333333333333, route::kStraightRadius, 1, 4});
    t.plan = plan;
    t.profile.rows = {{{0, 0}, -12.5, 0, route::VerticalCurveKind::Parabola, 2},
                      {{80, 1}, 1e-7, 2500, route::VerticalCurveKind::Circle, 3},
                      {{150.257, 2}, 8848.86, 0, route::VerticalCurveKind::Parabola, 4}};
    route::SectionRow a;
    a.station = {0, 0};
    a.leftWidth = 7.5;
    a.leftCrossfall = -2.5;
    a.rightWidth = 0;
    a.rightCrossfall = 0;
    a.leftFill = 1.5;
    a.rightCut = 0.75;
    t.sections.rows = {a};
    t.equations.rows = {{120, 100, 2}};
    return t;
}

TEST(RouteWorkbook, TheProgramsOwnWorkbookReadsBackToTheSameTables) {
    for (const route::RouteTables& tables : {routeA(), publishedElements(), everyCell()}) {
        const RouteRead read = readRouteWorkbookBytes(routeWorkbook(tables), "路线.xlsx");
        ASSERT_TRUE(read.ok()) << said(read);
        EXPECT_EQ(read.warnings.size(), 0u) << said(read);
        EXPECT_EQ(tablesDifference(tables, read.tables), "");
    }
    // A route of its plan alone has the other sheets as headers to fill in.
    route::RouteTables plain = publishedElements();
    const XlsxWorkbook book = XlsxWorkbook::read(routeWorkbook(plain));
    ASSERT_EQ(book.sheets().size(), 4u);
    const char* names[] = {"线元", "竖曲线", "横断面", "断链"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(book.sheets()[i].name, names[i]);
        EXPECT_EQ(book.rows(i).front().row, 1); // the header in row 1
        if (i > 0) {
            EXPECT_EQ(book.rows(i).size(), 1u);
        }
    }
    EXPECT_EQ(book.activeSheet(), 0u);
}

// The cell of each table row as the writer puts it: a number as openpyxl prints it
// (repr of the float), a text as it is.
TEST(RouteWorkbook, OpenpyxlReadsTheProgramsOwnWorkbookExactly) {
    const test::TemporaryDirectory dir;
    const fs::path file = dir / "路线.xlsx";
    const route::RouteTables tables = everyCell();
    writeRouteWorkbook(file, tables);
    const auto view = cheheng::test::openpyxlDump(file);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->active, 0);
    EXPECT_EQ(view->sheets, (std::vector<std::string>{"线元", "竖曲线", "横断面", "断链"}));
    const std::vector<TableRow> sheets[] = {
        elementTableRows(std::get<route::ElementTable>(tables.plan)), profileTableRows(tables.profile),
        sectionTableRows(tables.sections), equationTableRows(tables.equations)};
    std::size_t numbers = 0, texts = 0;
    for (int s = 0; s < 4; ++s) {
        std::size_t cells = 0;
        for (std::size_t r = 0; r < sheets[s].size(); ++r)
            for (std::size_t c = 0; c < sheets[s][r].size(); ++c) {
                const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
                const cheheng::test::OpenpyxlCell cell = view->cell(s, ref);
                const TableCell& expected = sheets[s][r][c];
                if (const double* v = std::get_if<double>(&expected)) {
                    ASSERT_EQ(cell.type, 'n') << s << ref;
                    EXPECT_EQ(std::stod(cell.value), *v) << s << ref; // the same double
                    ++numbers, ++cells;
                } else if (const std::string* t = std::get_if<std::string>(&expected)) {
                    EXPECT_EQ(cell, (cheheng::test::OpenpyxlCell{'s', *t})) << s << ref;
                    ++texts, ++cells;
                } else {
                    EXPECT_EQ(cell.type, 0) << s << ref;
                }
            }
        EXPECT_EQ(view->cellCount(s), cells) << s; // nothing else in the sheet
    }
    EXPECT_GE(numbers, 30u);
    EXPECT_GT(texts, 25u);
}

TEST(RouteWorkbook, WorkbooksSavedByLibreOfficeAndWrittenByOpenpyxlLoad) {
    // The elements workbook of openpyxl, as its cells read in a CSV table.
    RouteRead dms;
    std::vector<FileDiagnostic> none;
    const std::optional<CellSheet> sheet =
        csvCells("起点桩号,X,Y,方位角(度.分秒),长度,起点半径,终点半径,转向\n"
                 "K7+000,39351.594,72418.7097,257.5228818,1552.052,∞,,\n"
                 "8552.052,,,,200,,1800,右\n"
                 "8752.052,,,,1148.361,1800,1800,1\n"
                 "K9+900.413,39170.3263,69590.9925,297.3640452,200,1800,1E45,右\n",
                 "线元.csv", none);
    ASSERT_TRUE(sheet);
    readTable(dms, *sheet, {route::Table::Elements, "线元.csv", "", {}, true});
    const route::RouteTables a = routeA(), published = publishedElements(), packed = tablesOf(dms);
    const struct {
        const char* file;
        const route::RouteTables& expected;
    } cases[] = {
        {"libreoffice-route-jd.xlsx", a},          {"libreoffice-route-elements.xlsx", published},
        {"libreoffice-route-spreadsheet.xlsx", a}, {"openpyxl-route-spreadsheet.xlsx", a},
        {"openpyxl-route-elements.xlsx", packed},
    };
    for (const auto& c : cases) {
        const RouteRead read = readRouteWorkbook(test::fixture(c.file));
        ASSERT_TRUE(read.ok()) << c.file << "\n" << said(read);
        EXPECT_EQ(tablesDifference(c.expected, read.tables), "") << c.file;
        EXPECT_EQ(read.tables.name, fs::path(c.file).stem().string());
        EXPECT_TRUE(route::Route::build(read.tables).ok()) << c.file;
    }
    // The packed azimuths (seconds to 0.001″) are the published ones to 0.001″.
    const auto& rows = std::get<route::ElementTable>(packed.plan).rows;
    EXPECT_NEAR(*rows[0].azimuth, 257.8746719, 1e-3 / 3600);
    EXPECT_NEAR(*rows[3].azimuth, 297.6112367, 1e-3 / 3600);

    // What the spreadsheet fixtures are made to hold: numbers stored as text (as
    // shared strings in LibreOffice's), another sheet active, sheets besides.
    for (const char* file : {"libreoffice-route-spreadsheet.xlsx", "openpyxl-route-spreadsheet.xlsx"}) {
        const XlsxWorkbook book = XlsxWorkbook::read(test::readBytes(test::fixture(file)));
        ASSERT_EQ(book.sheets().size(), 6u) << file;
        EXPECT_EQ(book.sheets()[book.activeSheet()].name, "其他") << file;
        const std::vector<XlsxRow> jd = book.rows(1);
        EXPECT_EQ(book.sheets()[1].name, "交点");
        const auto column = [](const XlsxRow& row, int c) {
            for (const auto& [at, cell] : row.cells)
                if (at == c) return cell;
            return XlsxCell{};
        };
        EXPECT_EQ(column(jd[1], 3).kind, XlsxCell::Kind::Text) << file; // X of BP
        EXPECT_EQ(column(jd[1], 3).text, "3400000.000") << file;
        EXPECT_EQ(column(jd[2], 3).kind, XlsxCell::Kind::Number) << file; // X of JD1
        // A crossfall typed "2%": the number 0.02 shown as a percentage.
        const XlsxCell fall = column(book.rows(3)[1], 5);
        EXPECT_EQ(book.sheets()[3].name, "横断面");
        EXPECT_EQ(fall.kind, XlsxCell::Kind::Number) << file;
        EXPECT_EQ(fall.number, 0.02) << file;
        EXPECT_TRUE(fall.percent) << file;
    }
    // LibreOffice keeps texts as shared strings.
    EXPECT_TRUE(ZipPackage(test::readBytes(test::fixture("libreoffice-route-spreadsheet.xlsx")))
                    .contains("xl/sharedStrings.xml"));
}

// A workbook of the given sheets, each a list of rows of cells (numbers as numbers,
// texts as texts).
using SheetCells = std::vector<std::vector<XlsxCell>>;
std::string workbook(const std::vector<std::pair<std::string, SheetCells>>& sheets) {
    XlsxWriter writer;
    for (const auto& [name, rows] : sheets) {
        writer.startSheet(name);
        for (const auto& row : rows)
            writer.addRow(row);
    }
    return writer.finish();
}

XlsxCell n(double v) {
    return XlsxCell::ofNumber(v);
}
XlsxCell t(std::string v) {
    return XlsxCell::ofText(std::move(v));
}
XlsxCell boolean(bool v) {
    XlsxCell c;
    c.kind = XlsxCell::Kind::Boolean;
    c.number = v ? 1 : 0;
    return c;
}

const SheetCells kCircle = {
    {t("交点号"), t("X"), t("Y"), t("桩号"), t("R"), t("Ls1"), t("Ls2")},
    {t("BP"), n(0), n(0), t("K4+119.990")},
    {t("JD1"), n(1000), n(0), {}, n(300), n(0), n(0)},
    {t("EP"), n(1724.171861), n(689.619544)},
};

SheetCells withCell(SheetCells sheet, std::size_t row, std::size_t column, XlsxCell cell) {
    if (sheet[row].size() <= column) sheet[row].resize(column + 1);
    sheet[row][column] = std::move(cell);
    return sheet;
}

// The workbook of `sheet` with the stored value of JD1's radius (300) replaced by
// `value`, as a program that writes what no spreadsheet writes would store it.
std::string withStoredRadius(const std::string& value) {
    const ZipPackage package(workbook({{"交点", kCircle}}));
    std::string part = package.read("xl/worksheets/sheet1.xml");
    const std::size_t at = part.find("<v>300</v>");
    if (at == std::string::npos) return "the radius is not stored as <v>300</v>";
    part.replace(at, 10, "<v>" + value + "</v>");
    return package.rewrite({{"xl/worksheets/sheet1.xml", part}});
}

TEST(RouteWorkbook, RefusalsNameTheFileTheSheetTheRowAndTheColumn) {
    const SheetCells header = {{t("桩号"), t("高程"), t("R")}};
    const struct {
        std::string bytes;
        const char* says;
    } cases[] = {
        {workbook({{"交点", withCell(kCircle, 2, 4, t("3O0"))}}),
         "路线.xlsx 工作表“交点” 第3行 R 列：半径不是数字“3O0”"},
        {workbook({{"交点", withCell(kCircle, 2, 4, boolean(true))}}), "第3行 R 列：半径不是数字“TRUE”"},
        // A number cell whose value is no finite number is not a number, not missing.
        {withStoredRadius("NaN"), "第3行 R 列：半径不是数字“NaN”"},
        {withStoredRadius("0x10"), "第3行 R 列：半径不是数字“0x10”"},
        {withStoredRadius("1e309"), "第3行 R 列：半径不是数字“1e309”"},
        // Values no road has: the work on them would have no end.
        {workbook({{"交点", withCell(kCircle, 3, 1, n(1e17))}}), "第4行 X 列：X 坐标“1e+17”大得不合理"},
        {workbook({{"交点", withCell(kCircle, 1, 3, n(-1e9))}}), "第2行 桩号 列：桩号“-1e+09”大得不合理"},
        {workbook({{"交点", withCell(kCircle, 1, 3, t("K4+19.990"))}}),
         "第2行 桩号 列：桩号“K4+19.990”不能识别"},
        {workbook({{"交点", withCell(kCircle, 0, 4, t("R(ft)"))}}),
         "第1行 R(ft) 列：列名“R(ft)”中的单位不能识别"},
        {workbook({{"交点", kCircle}, {"竖曲线", {{t("桩号"), t("高程")}, {n(4500), n(100)}}}}),
         "路线.xlsx 工作表“竖曲线” 第1行：缺少“R”列"},
        {workbook({{"交点", kCircle}, {"断链", {{t("断前桩号"), t("断后桩号")}, {t("K4+800#2"), n(4700)}}}}),
         "工作表“断链” 第2行 断前桩号 列：断链桩号不写段号"},
        {workbook({{"Sheet1", kCircle}, {"说明", {}}}), "路线."
                                                        "xlsx：工作簿中没有“交点”或“线元”工作表：平面须由其中"
                                                        "之一给出（工作簿中的工作表：“Sheet1”、“说明”）"},
        {workbook({{"交点", kCircle}, {"线元", {}}}), "工作簿中既有“交点”又有“线元”工作表"},
        {workbook({{"交点", {}}}), "路线.xlsx 工作表“交点”：工作表是空的，没有表头"},
        {workbook({{"交点", {kCircle[0]}}}), "工作表“交点”：表中只有表头，没有数据行"},
        {"PK\x03\x04 damaged", "路线.xlsx：不能作为路线工作簿读取："},
        {"", "路线.xlsx：不能作为路线工作簿读取：不是xlsx文件（文件是空的）"},
    };
    for (const auto& c : cases) {
        const RouteRead read = readRouteWorkbookBytes(c.bytes, "路线.xlsx");
        EXPECT_FALSE(read.ok()) << c.says;
        EXPECT_NE(said(read).find(c.says), std::string::npos) << said(read);
    }

    // openpyxl writes formulas without results: the formula stands in its cell.
    const RouteRead formula = readRouteWorkbook(test::fixture("openpyxl-route-formula.xlsx"));
    EXPECT_EQ(said(formula), test::fixture("openpyxl-route-formula.xlsx").string() +
                                 " 工作表“交点” 第3行 R 列：半径不是数字“=100*3”\n");

    // The road model's refusals are placed in the sheet, the row and the column of
    // the file's own header: JD1 turns without a radius.
    SheetCells noRadius = withCell(kCircle, 0, 4, t("半径(m)"));
    noRadius = withCell(noRadius, 2, 4, n(0));
    const RouteRead read = readRouteWorkbookBytes(workbook({{"交点", noRadius}}), "路线.xlsx");
    ASSERT_TRUE(read.ok()) << said(read);
    const route::Built<route::Route> b = route::Route::build(read.tables);
    ASSERT_FALSE(b.ok());
    const FileDiagnostic placed = read.place(b.errors.front());
    EXPECT_EQ(placed.file, "路线.xlsx");
    EXPECT_EQ(placed.sheet, "交点");
    EXPECT_EQ(placed.line, 3);
    EXPECT_EQ(describe(placed).substr(0, describe(placed).find("：")),
              "路线.xlsx 工作表“交点” 第3行 半径(m) 列")
        << describe(placed);
}

TEST(RouteWorkbook, NumbersShownAsPercentagesReadAsThePercentTheyShow) {
    XlsxWriter writer(XlsxText::Shared, {XlsxStyle{"0%", false}, XlsxStyle{"0.00%", false}});
    writer.startSheet("交点");
    for (const auto& row : kCircle)
        writer.addRow(row);
    writer.startSheet("横断面");
    const std::vector<std::vector<XlsxCell>> rows = {
        {t("桩号"), t("左宽"), t("左横坡"), t("右宽"), t("右横坡")},
        {n(4500), n(7.5), XlsxCell::ofNumber(0.02, 1), n(7.5), XlsxCell::ofNumber(-0.035, 2)},
        {n(5000), XlsxCell::ofNumber(0.075, 1), XlsxCell::ofNumber(0.07, 2), n(7.5),
         XlsxCell::ofNumber(1e-5, 2)}};
    for (const auto& row : rows)
        writer.addRow(row);
    const std::string bytes = writer.finish();
    const RouteRead read = readRouteWorkbookBytes(bytes, "路线.xlsx");
    // A width shown as a percentage is no width.
    EXPECT_EQ(said(read), "路线.xlsx 工作表“横断面” 第3行 左宽 列：左宽不是数字“7.5%”\n");

    XlsxWriter good(XlsxText::Shared, {XlsxStyle{"0%", false}, XlsxStyle{"0.00%", false}});
    good.startSheet("交点");
    for (const auto& row : kCircle)
        good.addRow(row);
    good.startSheet("横断面");
    for (auto row : rows) {
        if (row[1].style) row[1] = n(7.5);
        good.addRow(row);
    }
    const RouteRead taken = readRouteWorkbookBytes(good.finish(), "路线.xlsx");
    ASSERT_TRUE(taken.ok()) << said(taken);
    const auto& sections = taken.tables.sections.rows;
    ASSERT_EQ(sections.size(), 2u);
    // The percents exactly as shown, no digit gained in moving the point.
    EXPECT_EQ(sections[0].leftCrossfall, 2);
    EXPECT_EQ(sections[0].rightCrossfall, -3.5);
    EXPECT_EQ(sections[1].leftCrossfall, 7);
    EXPECT_EQ(sections[1].rightCrossfall, 0.001);
}

TEST(RouteWorkbook, OptionalSheetsMayHoldTheirHeaderAloneAndOtherSheetsAreLeftAlone) {
    const RouteRead read =
        readRouteWorkbookBytes(workbook({{"备注", {{t("随便写的"), n(1)}}},
                                         {" 交点 ", kCircle},
                                         {"竖曲线", {{t("桩号"), t("高程"), t("R")}}},
                                         {"横断面", {}},
                                         {"断链", {{}, {t("断前桩号"), t("断后桩号"), t("备注")}}}}),
                               "路线.xlsx");
    ASSERT_TRUE(read.ok()) << said(read);
    EXPECT_TRUE(read.tables.profile.rows.empty());
    EXPECT_TRUE(read.tables.sections.rows.empty());
    EXPECT_TRUE(read.tables.equations.rows.empty());
    EXPECT_EQ(std::get<route::JdTable>(read.tables.plan).rows.size(), 3u);
    EXPECT_TRUE(route::Route::build(read.tables).ok());
}

// Every key point of each route where the other puts it, to 0.1 mm, with its shown
// station; the profile's key points at their elevations.
void expectSameGeometry(const route::Route& a, const route::Route& b, const std::string& what) {
    EXPECT_NEAR(a.plan().startDistance(), b.plan().startDistance(), 1e-4) << what;
    EXPECT_NEAR(a.plan().endDistance(), b.plan().endDistance(), 1e-4) << what;
    for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (const route::KeyPoint& k : one->plan().keyPoints()) {
            const route::RoutePoint p = other->at(std::min(k.distance, other->plan().endDistance()));
            EXPECT_LT(std::hypot(p.plan.point.x - k.point.x, p.plan.point.y - k.point.y), 1e-4)
                << what << " " << k.name << " " << k.distance;
            EXPECT_NEAR(std::remainder(p.plan.azimuth - k.azimuth, 360), 0, 1e-6) << what << " " << k.name;
            EXPECT_EQ(one->format(k.distance, 4), other->format(k.distance, 4)) << what << " " << k.name;
        }
        if (one->profile()) {
            ASSERT_TRUE(other->profile()) << what;
            for (const route::ProfileKeyPoint& k : one->profile()->keyPoints())
                EXPECT_NEAR(*other->at(k.distance).centreElevation, k.elevation, 1e-4)
                    << what << " " << k.name;
        }
    }
}

TEST(RouteWorkbook, RoundTripsThroughLandXmlAndTheCsvTablesKeepTheGeometry) {
    for (const route::RouteTables& tables : {routeA(), publishedElements()}) {
        const route::Route original = built(tables);
        // Route workbook → LandXML → route workbook.
        const route::Route fromWorkbook =
            built(tablesOf(readRouteWorkbookBytes(routeWorkbook(original.tables()), "路线.xlsx")));
        const Read<route::RouteTables> xml = readLandXmlAlignmentBytes(landXml(fromWorkbook), "路线.xml", "");
        ASSERT_TRUE(xml.ok()) << (xml.errors.empty() ? "" : describe(xml.errors.front()));
        const route::Route throughLandXml = built(*xml.value);
        const route::Route back =
            built(tablesOf(readRouteWorkbookBytes(routeWorkbook(throughLandXml.tables()), "路线.xlsx")));
        expectSameGeometry(original, fromWorkbook, "workbook");
        expectSameGeometry(original, back, "workbook, LandXML, workbook");
        // Each to the CSV tables.
        const test::TemporaryDirectory dir;
        writeRouteFolder(dir / "workbook", fromWorkbook.tables());
        writeRouteFolder(dir / "landxml", back.tables());
        expectSameGeometry(original, built(tablesOf(readRouteFolder(dir / "workbook"))), "workbook to CSV");
        expectSameGeometry(original, built(tablesOf(readRouteFolder(dir / "landxml"))), "LandXML to CSV");
    }
}

TEST(RouteWorkbook, SavingReplacesTheFileWholeOrLeavesItAsItWas) {
    const test::TemporaryDirectory dir;
    const fs::path file = dir / "路线.xlsx";
    test::writeBytes(file, "older");
    writeRouteWorkbook(file, routeA());
    EXPECT_EQ(tablesDifference(routeA(), tablesOf(readRouteWorkbook(file))), "");
    // A place that cannot take the file: a folder of that name. It stays, and nothing
    // is left beside it.
    const fs::path folder = dir / "文件夹.xlsx";
    fs::create_directory(folder);
    try {
        writeRouteWorkbook(folder, routeA());
        ADD_FAILURE() << "written over a folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("文件夹.xlsx"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(folder));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2u);
}

TEST(RouteFolder, TheTablesWithTheReadersHeadersAndNoTableLeftFromAnotherRoute) {
    const test::TemporaryDirectory dir;
    const fs::path folder = dir / "路线";
    writeRouteFolder(folder, routeA());
    // UTF-8 with a byte order mark, CR LF, the readers' headers.
    EXPECT_EQ(test::readBytes(folder / fs::u8path("断链.csv")),
              "\xEF\xBB\xBF断前桩号,断后桩号\r\n800,780\r\n");
    EXPECT_EQ(tablesDifference(routeA(), tablesOf(readRouteFolder(folder))), "");
    EXPECT_EQ(readRouteFolder(folder).tables.name, "路线");

    // A route without a profile leaves the profile's header alone, so that the old
    // one does not stand for it; the other plan's table is not written beside it.
    route::RouteTables other = routeA();
    other.profile.rows.clear();
    writeRouteFolder(folder, other);
    EXPECT_EQ(test::readBytes(folder / fs::u8path("竖曲线.csv")), "\xEF\xBB\xBF桩号,高程,R,竖曲线类型\r\n");
    EXPECT_TRUE(tablesOf(readRouteFolder(folder)).profile.rows.empty());
    try {
        writeRouteFolder(folder, publishedElements());
        ADD_FAILURE() << "elements written beside a JD table";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("已有“交点.csv”"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(folder / fs::u8path("线元.csv")));

    const struct {
        fs::path folder;
        const char* says;
    } refused[] = {
        {dir / "没有", "文件夹不存在"},
        {dir.path(), "文件夹中没有“交点.csv”或“线元.csv”"},
    };
    for (const auto& r : refused)
        EXPECT_NE(said(readRouteFolder(r.folder)).find(r.says), std::string::npos)
            << said(readRouteFolder(r.folder));
}

} // namespace
} // namespace cheheng::exchange
