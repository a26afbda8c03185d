// cheheng-route structures, run in-process: a structure table set out on a route
// given as CSV tables or by a route workbook that carries the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "exchange/point_files.h"
#include "exchange/route_workbook.h"
#include "exchange_test_support.h"

namespace cheheng::cli {
namespace {

using test::lines;
using test::Outcome;
using test::run;

// A straight due east from (1000, 2000) at K0+000 to (1000, 3000): α = 90°, and a
// point ΔX, ΔY from a station's centre point lies at station + ΔY, offset −ΔX.
const char kJd[] = "交点号,X,Y,桩号,R,Ls1,Ls2\nBP,1000,2000,0,,,\nEP,1000,3000,,,,\n";

// One cap 10 × 4 at K0+200, at 60° in both conventions; A9 beyond the route's end.
// At β = 60, α + β = 150°, sin β = √3/2. Corner 3 (d1 5, d2 2), from (1000, 2200):
//   斜交斜做: X = X′ + d2·cos 90°/sin 60° + d1·cos 150° = 1000 − 5·√3/2 = 995.6699,
//            Y = Y′ + d2·sin 90°/sin 60° + d1·sin 150° = 2200 + 4/√3 + 2.5 = 2204.8094;
//   斜交正做: X = X′ + d2·sin 150° + d1·cos 150° = 1000 + 1 − 5·√3/2 = 996.6699,
//            Y = Y′ − d2·cos 150° + d1·sin 150° = 2200 + √3 + 2.5 = 2204.2321.
// Back on the straight: stations 204.8094 and 204.2321, offsets 4.3301 and 3.3301.
const char kStructures[] = "构造物,桩号,右夹角,布置,部件,长,宽\n"
                           "S,K0+200,60,斜交斜做,承台,10,4\n"
                           "Z,K0+200,60,斜交正做,承台,10,4\n";

struct Files {
    exchange::test::TemporaryDirectory dir;
    std::string jd, table;
    Files(const std::string& structures = kStructures) {
        jd = (dir / "jd.csv").string();
        table = (dir / "构造物.csv").string();
        exchange::test::writeBytes(jd, kJd);
        exchange::test::writeBytes(table, structures);
    }
};

std::string rowOf(const std::string& out, const std::string& name) {
    for (const std::string& l : lines(out))
        if (l.find("," + name + ",") != std::string::npos) return l;
    return "";
}

TEST(CliStructures, BothSkewConventionsFromCsvTables) {
    Files f;
    const Outcome r = run({"structures", "--jd", f.jd, "--structures", f.table});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).front(),
              "构造物,部件,点名,桩号,偏距,X,Y,H,高程说明,顶高程,底高程,d1,d2,往返差,闭合差,说明");
    EXPECT_EQ(rowOf(r.out, "S-承台-3"),
              "S,承台,S-承台-3,204.8094,4.3301,995.6699,2204.8094,,,,,5.0000,2.0000,0.0000,0.0000,");
    EXPECT_EQ(rowOf(r.out, "Z-承台-3"),
              "Z,承台,Z-承台-3,204.2321,3.3301,996.6699,2204.2321,,,,,5.0000,2.0000,0.0000,0.0000,");
    EXPECT_NE(r.err.find("检核：S 承台：自角点 1 绕行一周闭合差 0.0000 m"), std::string::npos) << r.err;
    // In K-notation.
    const Outcome k = run({"structures", "--jd", f.jd, "--structures", f.table, "--k"});
    EXPECT_EQ(rowOf(k.out, "S-承台-3").rfind("S,承台,S-承台-3,K0+204.8094,", 0), 0u) << k.out;
}

TEST(CliStructures, TheRouteWorkbookCarriesItsTable) {
    const std::string book = exchange::test::fixture("openpyxl-structures.xlsx").string();
    const Outcome r = run({"structures", book});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 1u + 27);
    // P1-1-1, 斜交斜做 at 60° (d1 −3, d2 −2): X = 1000 + 3·√3/2, Y = 2200 − 4/√3 − 1.5.
    EXPECT_EQ(rowOf(r.out, "P1-1-1"), "P1,桩基,P1-1-1,196.1906,-2.5981,1002.5981,2196.1906,101.5000,顶面,101."
                                      "5000,,-3.0000,-2.0000,0.0000,,");
    EXPECT_NE(r.err.find("检核：P1 桩基：列距 3.0000 m 最大差 0.0000 m，行距 4.0000 m 最大差 0.0000 m，"
                         "行间地面距 4.6188 m 最大差 0.0000 m"),
              std::string::npos)
        << r.err;
}

// convert carries the workbook's 构造物 sheet into the workbook it writes: the
// structures set out from the copy are those of the original, row for row; a form
// with no place for the sheet is warned of.
TEST(CliStructures, ConvertCarriesTheTableIntoAWorkbook) {
    const std::string book = exchange::test::fixture("openpyxl-structures.xlsx").string();
    exchange::test::TemporaryDirectory dir;
    const std::string copy = (dir / "副本.xlsx").string();
    const Outcome converted = run({"convert", book, copy});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
    const Outcome original = run({"structures", book});
    const Outcome again = run({"structures", copy});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, original.out);
    EXPECT_EQ(again.err, original.err);

    const Outcome folder = run({"convert", book, (dir / "表").string()});
    EXPECT_EQ(folder.status, 0) << folder.err;
    EXPECT_NE(folder.err.find("警告：构造物表只写入线路工作簿"), std::string::npos) << folder.err;

    // A sheet refused (a length of 十) stops the conversion: nothing written.
    const exchange::RouteRead read = exchange::readRouteWorkbook(book);
    ASSERT_TRUE(read.ok());
    const std::string bad = (dir / "坏.xlsx").string();
    const std::vector<exchange::TableRow> rows = {
        {std::string("构造物"), std::string("桩号"), std::string("右夹角"), std::string("布置"),
         std::string("部件"), std::string("长"), std::string("宽")},
        {std::string("S"), std::string("K0+200"), 60.0, std::string("斜交斜做"), std::string("承台"),
         std::string("十"), 4.0}};
    exchange::writeRouteWorkbook(bad, read.tables, {{"构造物", rows}});
    const std::string target = (dir / "坏的副本.xlsx").string();
    const Outcome refused = run({"convert", bad, target});
    EXPECT_EQ(refused.status, 2);
    // The sheet's row 2 (the header in row 1), its column by its header.
    EXPECT_NE(refused.err.find("工作表“构造物” 第2行 长 列"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("构造物表被拒绝，没有转换"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(CliStructures, PointFilesAndTheWorkbookToFiles) {
    Files f;
    const std::string dat = (f.dir / "构造物.dat").string();
    const Outcome r =
        run({"structures", "--jd", f.jd, "--structures", f.table, "--format", "cass", "-o", dat});
    ASSERT_EQ(r.status, 0) << r.err;
    const exchange::PointFileReading read = exchange::readPointFile(dat, exchange::PointFormat::CassDat);
    ASSERT_EQ(read.points.size(), 10u);
    EXPECT_EQ(read.points[3].name, "S-承台-3");
    EXPECT_EQ(read.points[3].code, "S-承台");
    EXPECT_EQ(read.points[3].x, 995.670);
    EXPECT_EQ(read.points[3].y, 2204.809);
    EXPECT_EQ(read.encoding, exchange::Encoding::Gbk);
    // To standard output, in a controller's order: GBK (承台 is B3 D0 CC A8) and CR LF.
    const Outcome pen = run({"structures", "--jd", f.jd, "--structures", f.table, "--format", "pen"});
    EXPECT_NE(pen.out.find("\r\nS-\xB3\xD0\xCC\xA8-3,2204.809,995.670\r\n"), std::string::npos);
    const std::string xlsx = (f.dir / "放样.xlsx").string();
    EXPECT_EQ(
        run({"structures", "--jd", f.jd, "--structures", f.table, "--format", "xlsx", "-o", xlsx}).status, 0);
    EXPECT_EQ(exchange::test::readBytes(xlsx).substr(0, 2), "PK");
    // A workbook's name without --format is the workbook, for stakes too, never CSV
    // text under it.
    const std::string named = (f.dir / "按名.xlsx").string(), stakes = (f.dir / "逐桩.xlsx").string();
    EXPECT_EQ(run({"structures", "--jd", f.jd, "--structures", f.table, "-o", named}).status, 0);
    EXPECT_EQ(exchange::test::readBytes(named).substr(0, 2), "PK");
    EXPECT_EQ(run({"stakes", "--jd", f.jd, "-o", stakes}).status, 0);
    EXPECT_EQ(exchange::test::readBytes(stakes).substr(0, 2), "PK");
}

TEST(CliStructures, FaultsAndTheirStatus) {
    {
        // A structure off the route is told; the others are written: status 1.
        Files f(std::string(kStructures) + "A9,K1+200,,,承台,4,4\n");
        const Outcome r = run({"structures", "--jd", f.jd, "--structures", f.table});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("A9：桩号 K1+200.000 在线路范围 K0+000.000～K1+000.000 之外"), std::string::npos)
            << r.err;
        EXPECT_NE(rowOf(r.out, "Z-承台-3"), "");
    }
    {
        // A table refused, naming the file and the row (the table has no column 布置
        // to name): status 2, nothing written.
        Files f("构造物,桩号,右夹角,部件,长,宽\nS,K0+200,60,承台,10,4\n");
        const Outcome r = run({"structures", "--jd", f.jd, "--structures", f.table});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("构造物.csv 第2行：右夹角不是 90°，须写明布置"), std::string::npos) << r.err;
    }
    Files f;
    const struct {
        std::vector<std::string> args;
        const char* says;
    } usage[] = {
        {{"structures", "--jd", f.jd}, "缺少 --structures 文件"},
        {{"structures", "--jd", f.jd, "--structures", f.table, "--format", "xlsx"}, "--format xlsx 须用 -o"},
        {{"structures", "--jd", f.jd, "--structures", f.table, "--format", "dxf"}, "不能识别“dxf”"},
        {{"structures", "--jd", f.jd, "--structures", f.table, "--interval", "10"}, "只用于 stakes"},
        {{"at", "--jd", f.jd, "--structures", f.table}, "选项 --structures 只用于 structures"},
    };
    for (const auto& u : usage) {
        const Outcome r = run(u.args);
        EXPECT_EQ(r.status, 2) << u.says;
        EXPECT_NE(r.err.find(u.says), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace cheheng::cli
