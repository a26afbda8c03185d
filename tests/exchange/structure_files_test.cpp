// The structure table read from CSV and from a workbook's sheet, its faults named
// by file, row and column; the structures set out written as the 构造物放样表 (CSV
// and workbook, read back by openpyxl) and as point files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "exchange/point_files.h"
#include "exchange/route_workbook.h"
#include "exchange/structure_setout.h"
#include "exchange/structure_table.h"
#include "exchange_test_support.h"
#include "structure_property.h"
#include "workbook_test_support.h"

namespace cheheng::exchange {
namespace {

using structures::Culvert;
using structures::Layout;
using structures::PartKind;
using structures::PileGrid;
using structures::Rectangle;
using structures::StructureTable;

// The table of fixtures/openpyxl-structures.xlsx, as a CSV file holds it.
const char kStructuresCsv[] =
    "墩台号,桩号,右夹角(°),布置,部件,名称,d1,d2,长(m),宽(m),行数,列数,行距,列距,顶高程,进口,出口,涵宽,"
    "进口翼墙角,进口翼墙长,出口翼墙角,出口翼墙长,备注\r\n"
    "P1,K0+200,60,斜交斜做,桩基,,0,0,,,2,3,4,3,101.5,,,,,,,,钻孔桩\r\n"
    "P1,,,,承台,,0,0,10,4,,,,,,,,,,,,,\r\n"
    ",,,,,,,,,,,,,,,,,,,,,,\r\n"
    "P2,300,60°00′00″,斜交正做,承台,,0.5,0,10,4,,,,,,,,,,,,,\r\n"
    "HD1,K0+400,90,,涵洞,,,,,,,,,,,-12,10,4,30,5,45,6,1-4m 盖板涵\r\n";

void expectTheTable(const Read<StructureTable>& read) {
    ASSERT_TRUE(read.ok()) << (read.errors.empty() ? "" : describe(read.errors.front()));
    const StructureTable& t = *read.value;
    ASSERT_EQ(t.structures.size(), 3u);
    const structures::Structure &p1 = t.structures[0], &p2 = t.structures[1], &hd1 = t.structures[2];
    EXPECT_EQ(p1.name, "P1");
    EXPECT_EQ(p1.station.value, 200);
    EXPECT_EQ(p1.skew, 60);
    EXPECT_EQ(p1.layout, Layout::Skewed);
    ASSERT_EQ(p1.parts.size(), 2u);
    EXPECT_EQ(p1.parts[0].kind, PartKind::Piles);
    const PileGrid& g = std::get<PileGrid>(p1.parts[0].shape);
    EXPECT_EQ(g.rows, 2);
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.rowSpacing, 4);
    EXPECT_EQ(g.columnSpacing, 3);
    EXPECT_EQ(p1.parts[0].top, 101.5);
    EXPECT_FALSE(p1.parts[0].bottom);
    const Rectangle& cap = std::get<Rectangle>(p1.parts[1].shape);
    EXPECT_EQ(cap.length, 10);
    EXPECT_EQ(cap.width, 4);
    EXPECT_EQ(p2.station.value, 300);
    EXPECT_NEAR(p2.skew, 60, 1e-12);
    EXPECT_EQ(p2.layout, Layout::Square);
    EXPECT_EQ(std::get<Rectangle>(p2.parts[0].shape).centre.d1, 0.5);
    // Square, so the layout may be left blank.
    EXPECT_EQ(hd1.layout, Layout::Square);
    const Culvert& c = std::get<Culvert>(hd1.parts[0].shape);
    EXPECT_EQ(c.inlet, -12);
    EXPECT_EQ(c.outlet, 10);
    EXPECT_EQ(c.width, 4);
    EXPECT_EQ(c.inletWings.angle, 30);
    EXPECT_EQ(c.inletWings.length, 5);
    EXPECT_EQ(c.outletWings.angle, 45);
    EXPECT_EQ(c.outletWings.length, 6);
}

TEST(StructureTableFiles, ACsvTableAndAWorkbookSheetReadAlike) {
    expectTheTable(readStructureCsvBytes(kStructuresCsv, "构造物.csv"));
    const std::filesystem::path book = test::fixture("openpyxl-structures.xlsx");
    expectTheTable(readStructureFile(book));
    EXPECT_TRUE(workbookHasStructures(test::readBytes(book)));
    // The same workbook is a route: the 构造物 sheet is left alone by its reader.
    EXPECT_TRUE(readRouteWorkbook(book).ok());
    // A workbook without the sheet is refused, saying so.
    const Read<StructureTable> none =
        readStructureWorkbookBytes(routeWorkbook(readRouteWorkbook(book).tables), "路线.xlsx");
    ASSERT_EQ(none.errors.size(), 1u);
    EXPECT_EQ(describe(none.errors[0]), "路线.xlsx：工作簿中没有“构造物”工作表");
}

// Every kind of part, with and without its optional cells, a station with its zone.
StructureTable everyKind() {
    using namespace structures;
    StructureTable t;
    Structure a0{"A0", {1040, 2}, 1.5, 75, Layout::Skewed, {}, 0};
    Part footing{PartKind::Footing, "", Rectangle{16, 4.25, {0.5, -1}}, std::nullopt, 97.125, 0};
    Part wall{PartKind::BackWall, "", WallLine{{-7, 1.5}, {7, 1.5}}, 101.0, 99.5, 0};
    Part wing{PartKind::WingLine, "左翼墙", WallLine{{-7, 1.5}, {-11, -4}}, std::nullopt, std::nullopt, 0};
    a0.parts = {footing, wall, wing};
    Structure p1{"P1", {200, 0}, 0, 90, Layout::Radial, {}, 0};
    p1.parts = {Part{PartKind::Piles, "", PileGrid{2, 3, 3.2, 3, {0.25, 0}}, 48.5, std::nullopt, 0},
                Part{PartKind::Piles, "系梁下", PileGrid{1, 2, 0, 6, {}}, std::nullopt, std::nullopt, 0},
                Part{PartKind::Cap, "", Rectangle{9, 5, {}}, 50, 48, 0}};
    Structure hd1{"HD1", {300.125, 0}, -2, 90, Layout::Square, {}, 0};
    hd1.parts = {Part{PartKind::Culvert, "", Culvert{-14, 12, 3, {30, 5}, {0, 0}}, std::nullopt, 95, 0}};
    t.structures = {a0, p1, hd1};
    return t;
}

CellSheet sheetOf(const std::vector<TableRow>& rows) {
    CellSheet sheet;
    sheet.file = "构造物.csv";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        CellRow row{static_cast<int>(r) + 1, {}, {}};
        for (const TableCell& c : rows[r])
            row.cells.push_back(cellText(c));
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

TEST(StructureTableFiles, WrittenRowsReadBackToTheSameTable) {
    // Through texts (as a CSV file holds them) and through the route workbook that
    // carries the table beside the route: the same rows written again each time.
    for (const StructureTable& t :
         {everyKind(), *readStructureFile(test::fixture("openpyxl-structures.xlsx")).value}) {
        const std::vector<TableRow> rows = structureTableRows(t);
        const Read<StructureTable> again = structureTableFromCells(sheetOf(rows));
        ASSERT_TRUE(again.ok()) << describe(again.errors.front());
        EXPECT_EQ(structureTableRows(*again.value), rows);
        route::RouteTables route = readRouteWorkbook(test::fixture("openpyxl-structures.xlsx")).tables;
        const std::string book = routeWorkbook(route, {{std::string(kStructureSheetName), rows}});
        EXPECT_TRUE(readRouteWorkbookBytes(book, "路线.xlsx").ok());
        const Read<StructureTable> carried = readStructureWorkbookBytes(book, "路线.xlsx");
        ASSERT_TRUE(carried.ok()) << describe(carried.errors.front());
        EXPECT_EQ(structureTableRows(*carried.value), rows);
    }
    // The values themselves, for one of each.
    const StructureTable t = *structureTableFromCells(sheetOf(structureTableRows(everyKind()))).value;
    EXPECT_EQ(t.structures[0].station, (route::StationValue{1040, 2}));
    EXPECT_EQ(t.structures[0].layout, Layout::Skewed);
    EXPECT_EQ(std::get<structures::WallLine>(t.structures[0].parts[2].shape).to.d2, -4);
    EXPECT_EQ(t.structures[0].parts[2].name, "左翼墙");
    EXPECT_EQ(t.structures[0].parts[0].bottom, 97.125);
    EXPECT_EQ(t.structures[1].layout, Layout::Radial);
    EXPECT_EQ(std::get<PileGrid>(t.structures[1].parts[0].shape).centre.d1, 0.25);
    EXPECT_EQ(std::get<Culvert>(t.structures[2].parts[0].shape).outletWings.length, 0);
}

TEST(StructureTableFiles, EveryFaultNamedByFileRowAndColumn) {
    const std::string header = "构造物,桩号,右夹角(°),布置,部件,名称,长,宽,行数,行距,列距,涵宽,进口,出口,"
                               "进口翼墙长,进口翼墙角\r\n";
    struct Case {
        const char* rows; // from line 2
        const char* expected;
        const char* header = nullptr; // where not the one above
    };
    // Distances from the road and from the structure's centre, to the side stakes' bound.
    const char* distances = "构造物,桩号,偏距,部件,名称,长,宽,d1,d2\r\n";
    const Case cases[] = {
        {"P1,K0+100,60,,承台,,4,4\r\n",
         "s.csv 第2行 布置 列：右夹角不是 "
         "90°，须写明布置：斜交斜做（沿路线方向放样）或斜交正做（垂直于构造物轴线），"
         "两者放出的点不同"},
        {"P1,,,,承台,,4,4\r\n", "s.csv 第2行 桩号 列：构造物“P1”在此之前没有给出桩号：其第一行须给出桩号"},
        {"P1,100\r\nP1,200\r\n", "s.csv 第3行 桩号 列：构造物“P1”已在第2行给出桩号；其部件各行的桩号应为空"},
        {"P1,100,,,墩身\r\n",
         "s.csv 第2行 部件 列：部件应为 桩基、承台、基础、台背、翼墙 或 涵洞，不能识别“墩身”"},
        {"P1,100,,,承台,,4\r\n", "s.csv 第2行 宽 列：缺少宽"},
        {"P1,100,,,桩基,,,,2.5,1\r\n", "s.csv 第2行 行数 列：行数应为 1 到 1000 的整数“2.5”"},
        {"P1,100,,,桩基,,,,2\r\n", "s.csv 第2行 行距 列：缺少行距"},
        {"P1,100,,,承台,,4,4,2\r\n", "s.csv 第2行 行数 列：承台不用“行数”列，此格应为空"},
        {"P1,100\r\nP1,,75,,承台,,4,4\r\n", "s.csv 第3行 右夹角(°) 列：右夹角只写在给出桩号的行（第2行）"},
        {"P1,100\r\nP1\r\n", "s.csv 第3行 部件 列：缺少部件：此行没有给出桩号，应是P1的一个部件"},
        {"HD1,100,,,涵洞,,,,,,,,-8,8,5\r\n", "s.csv 第2行 进口翼墙角 列：缺少进口翼墙角"},
        // The values' own faults, found once the cells are read, by the file's header.
        {"P1,100,0,斜交斜做\r\n", "s.csv 第2行 右夹角(°) 列：P1的右夹角须在 0° 与 180° 之间（90° 为正交）"},
        {"P1,100,75,径向\r\n",
         "s.csv 第2行 右夹角(°) 列：P1为径向布置，轴线沿桩号处的法线，右夹角只能是 90°"},
        {"HD1,100,,,涵洞,,,,,,,,-8,8,5,30\r\n",
         "s.csv 第2行 涵宽 列：涵洞有八字墙，须给出涵宽（八字墙自涵洞两侧的角点起）"},
        {"P1,100\r\nP1,,,,承台,,4,4\r\nP1,,,,承台,,6,6\r\n",
         "s.csv 第4行 名称 列：P1有两个部件都叫“承台”，请用名称列区分"},
        {"P1,100,20000\r\n", "s.csv 第2行 偏距 列：P1的偏距须在 ±10000 m 之内，现为 20000 m", distances},
        {"P1,100,-10000\r\nP1,,,承台,,4,4,10000,50000\r\n",
         "s.csv 第3行 d1 列：承台的 d1、d2 离构造物中心过远：须在 ±10000 m 之内，现为 50000 m", distances},
    };
    // A skew under a name that tables use for either angle, refused at the header.
    const Read<StructureTable> named = readStructureCsvBytes("构造物,桩号,斜交角\r\nP1,100,30\r\n", "s.csv");
    ASSERT_EQ(named.errors.size(), 1u);
    EXPECT_EQ(describe(named.errors[0]), "s.csv 第1行：“斜交角”列的量法不能确定：请写作“右夹角”，"
                                         "自路线前进方向顺时针量到构造物轴线，90° 为正交");
    for (const Case& c : cases) {
        const Read<StructureTable> read =
            readStructureCsvBytes((c.header ? std::string(c.header) : header) + c.rows, "s.csv");
        EXPECT_FALSE(read.ok()) << c.rows;
        ASSERT_EQ(read.errors.size(), 1u)
            << c.rows << (read.errors.size() > 1 ? describe(read.errors[1]) : "");
        EXPECT_EQ(describe(read.errors[0]), c.expected);
    }
}

TEST(StructureTableFiles, AnyBytesAreRefusedWithReasonsOrTakenAndSetOutWhole) {
    // The fuzz target's property on the seeds of its corpus and on some thousand
    // mutations of them: bytes changed, cells dropped, tokens a table should not
    // hold put in (values beyond a double, NaN, a zone no route has, separators).
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(CHEHENG_STRUCTURE_SEEDS))
        seeds.push_back(test::readBytes(entry.path()));
    ASSERT_FALSE(seeds.empty());
    const char* tokens[] = {"",    ",",    "\r\n", "\"", "nan", "1e308", "-1e308",   "-0",   "0",    "90",
                            "180", "0.05", "K0+",  "#2", "∞",   "径向",  "斜交斜做", "桩基", "1000", "2.5"};
    std::mt19937 random(27);
    for (const std::string& seed : seeds) {
        EXPECT_EQ(structureTableFault(seed), "");
        for (int k = 0; k < 1500; ++k) {
            std::string bytes = seed;
            const std::size_t at = random() % (bytes.size() + 1);
            switch (random() % 3) {
            case 0:
                if (at < bytes.size()) bytes[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                bytes.erase(at, random() % 8);
                break;
            default:
                bytes.insert(at, tokens[random() % std::size(tokens)]);
            }
            const std::string fault = structureTableFault(bytes);
            ASSERT_EQ(fault, "") << bytes;
        }
    }
}

// The fixture's route runs due east from (1000, 2000) at K0+000: α = 90, and a point
// ΔX, ΔY from a station's centre point lies at station + ΔY, offset −ΔX (right is
// south). At β = 60, α + β = 150° (cos −√3/2, sin 1/2), sin β = √3/2:
//   斜交斜做: X = X′ + d2·cos 90°/sin 60° + d1·cos 150° = X′ − d1·√3/2,
//            Y = Y′ + d2·sin 90°/sin 60° + d1·sin 150° = Y′ + 2·d2/√3 + d1/2;
//   斜交正做: X = X′ + d2·sin 150° + d1·cos 150° = X′ + d2/2 − d1·√3/2,
//            Y = Y′ − d2·cos 150° + d1·sin 150° = Y′ + d2·√3/2 + d1/2.
struct SetOut {
    route::Route route;
    StructureTable table;
    std::vector<structures::StructureSetout> setouts;
};
SetOut fixtureSetOut() {
    const std::filesystem::path book = test::fixture("openpyxl-structures.xlsx");
    route::Built<route::Route> r = route::Route::build(readRouteWorkbook(book).tables);
    EXPECT_TRUE(r.ok());
    SetOut s{std::move(*r.value), *readStructureFile(book).value, {}};
    s.setouts = structures::setOut(s.route, s.table);
    return s;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return out;
}

TEST(StructureSetoutFiles, TheTableAsCsv) {
    const SetOut s = fixtureSetOut();
    const std::string csv = setoutCsv(s.setouts);
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
    const std::vector<std::string> l = lines(csv.substr(3));
    // P1: its point, 6 piles, 4 corners; P2: its point, 4 corners; HD1: its point,
    // the two ends, four corners of the barrel, four wing walls.
    ASSERT_EQ(l.size(), 1u + 11 + 5 + 11);
    EXPECT_EQ(l[0], "构造物,部件,点名,桩号,偏距,X,Y,H,高程说明,顶高程,底高程,d1,d2,往返差,闭合差,说明");
    // P1-1-1 (d1 −3, d2 −2), 斜交斜做 from (1000, 2200): X = 1000 + 3·√3/2 =
    // 1002.5981, Y = 2200 − 4/√3 − 3/2 = 2196.1906; station 196.1906, offset
    // −2.5981 (= d1·sin β); its top 101.5.
    EXPECT_EQ(l[2], "P1,桩基,P1-1-1,196.1906,-2.5981,1002.5981,2196.1906,101.5000,顶面,101.5000,,-3.0000,-2."
                    "0000,0.0000,,");
    // P2-承台-1 (d1 0.5 − 5, d2 −2), 斜交正做 from (1000, 2300): X = 1000 − 1 +
    // 4.5·√3/2 = 1002.8971, Y = 2300 − 2·√3/2 − 4.5/2 = 2296.0179; no profile, so no
    // elevation; the cap closes.
    EXPECT_EQ(l[13],
              "P2,承台,P2-承台-1,296.0179,-2.8971,1002.8971,2296.0179,,,,,-4.5000,-2.0000,0.0000,0.0000,");
    // A cap given both its top and its bottom: H is the top, both are written.
    const StructureTable both = everyKind();
    const std::vector<std::string> b =
        lines(setoutCsv(structures::setOut(s.route, both), {false, "\r\n"}, false));
    const auto row = [&](const std::string& name) {
        for (const std::string& line : b)
            if (line.find("," + name + ",") != std::string::npos) return line;
        return std::string();
    };
    EXPECT_NE(row("P1-承台-1").find(",50.0000,顶面,50.0000,48.0000,"), std::string::npos) << row("P1-承台-1");
    // A0 at K1+040#2, a zone this route has not: told on its row, no points.
    EXPECT_EQ(b[1].rfind("A0,", 0), 0u);
    EXPECT_NE(b[1].find("A0："), std::string::npos) << b[1];
    // In K-notation, and without a byte order mark for a script.
    const std::string k = setoutCsv(s.setouts, {true, "\r\n"}, false);
    EXPECT_EQ(lines(k)[2].rfind("P1,桩基,P1-1-1,K0+196.1906,-2.5981,", 0), 0u) << lines(k)[2];
}

TEST(StructureSetoutFiles, TheWorkbookReadBackByOpenpyxl) {
    const SetOut s = fixtureSetOut();
    test::TemporaryDirectory dir;
    test::writeBytes(dir / "放样.xlsx", setoutWorkbook(s.setouts));
    const std::optional<cheheng::test::OpenpyxlView> view = cheheng::test::openpyxlDump(dir / "放样.xlsx");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->sheets, (std::vector<std::string>{"构造物放样表", "构造物检核"}));
    using Cell = cheheng::test::OpenpyxlCell;
    EXPECT_EQ(view->cell(0, "C3"), (Cell{'s', "P1-1-1"}));
    EXPECT_EQ(view->cell(0, "D3"), (Cell{'s', "K0+196.1906"}));
    EXPECT_EQ(view->cell(0, "F3"), (Cell{'n', "1002.5981"}));
    EXPECT_EQ(view->cell(0, "H3"), (Cell{'n', "101.5"}));
    // The checks: P1's cap first, its side 1-2 10 m along the axis, then the
    // across side 4/sin 60° = 4.6188 m along the road (斜交斜做).
    EXPECT_EQ(view->cell(1, "C2"), (Cell{'s', "边 1-2 边长"}));
    EXPECT_EQ(view->cell(1, "D2"), (Cell{'n', "10.0"}));
    EXPECT_EQ(view->cell(1, "C4"), (Cell{'s', "边 2-3 边长"}));
    EXPECT_EQ(view->cell(1, "E4"), (Cell{'n', "4.6188"}));
}

TEST(StructureSetoutFiles, PointsToCassWithStructureAndPartInTheCode) {
    const SetOut s = fixtureSetOut();
    test::TemporaryDirectory dir;
    const std::size_t written = writeStructurePointFile(dir / "构造物.dat", cassDatFile(), s.setouts);
    EXPECT_EQ(written, 27u);
    const PointFileReading read = readPointFile(dir / "构造物.dat", PointFormat::CassDat);
    ASSERT_EQ(read.points.size(), 27u);
    EXPECT_EQ(read.encoding, Encoding::Gbk);
    EXPECT_EQ(read.points[0].name, "P1");
    EXPECT_EQ(read.points[0].code, "P1");
    EXPECT_EQ(read.points[1].name, "P1-1-1");
    EXPECT_EQ(read.points[1].code, "P1-桩基");
    EXPECT_EQ(read.points[1].x, 1002.598);
    EXPECT_EQ(read.points[1].y, 2196.191);
    EXPECT_EQ(read.points[1].h, 101.5);
    EXPECT_EQ(read.points.back().name, "HD1-出口八字墙-2");
    EXPECT_EQ(read.points.back().code, "HD1-涵洞");
}

} // namespace
} // namespace cheheng::exchange
