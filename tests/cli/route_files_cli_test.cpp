// cheheng-route on the forms of a route (the route workbook, a folder of CSV tables,
// LandXML, the CSV tables one by one), convert between them, and locate on point
// files, run in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "exchange/point_files.h"
#include "exchange/text_file.h"
#include "exchange_test_support.h"

namespace cheheng::cli {
namespace {

namespace fs = std::filesystem;
using test::fixture;
using test::lines;
using test::Outcome;
using test::run;

// Option and value pairs, so a test can put a command name before them and an output path after
// them. They describe one route from four tables, the reference that the converted forms are
// compared with.
const std::vector<std::string> kTables = {
    "--jd",       fixture("circle_jd_bp_only.csv"), "--profile",   fixture("crest_profile.csv"),
    "--sections", fixture("sections_slopes.csv"),   "--equations", fixture("long_chain.csv")};

// Takes args by value and returns the extended copy, so kTables and the other shared lists stay
// unchanged and calls can be nested. The order of the result is the order on the command line:
// with({"convert"}, with(kTables, {workbook})) puts the output path last.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Stations along the route, both sides of the 长链, with offsets.
const char kStations[] = "K4+200\nK4+750#1\nK4+750#2 -3.75\nK5+000 7.5\nK5+100 -7.5\nK5+500\n";

// The conversions form a chain, tables to workbook to folder to LandXML, each reading what the one
// before wrote. A value lost at an early step therefore shows in the answers of the later forms
// too, and the order of the runs matters.
TEST(CliRouteFiles, AWorkbookAFolderAndLandXmlAnswerAsTheTablesDo) {
    const exchange::test::TemporaryDirectory dir;
    const std::string workbook = exchange::pathText(dir / "路线.xlsx"),
                      folder = exchange::pathText(dir / "表"), xml = exchange::pathText(dir / "路线.xml");
    const Outcome toWorkbook = run(with({"convert"}, with(kTables, {workbook})));
    ASSERT_EQ(toWorkbook.status, 0) << toWorkbook.err;
    EXPECT_EQ(toWorkbook.out, "已写入 " + workbook + "\n");
    // The folder does not exist yet: convert has to take a name without an extension as a folder
    // and create it.
    ASSERT_EQ(run({"convert", workbook, folder}).status, 0);
    const Outcome toXml = run({"convert", folder, xml});
    ASSERT_EQ(toXml.status, 0) << toXml.err;
    // LandXML holds no cross-section of this program's kind: said, and the rest written.
    EXPECT_EQ(toXml.err, "警告：横断面没有写入 LandXML 文件（LandXML 的横断面不是本程序所用的形式）\n");

    // The answers from the plain tables are the reference. Only the workbook and the folder are
    // held to it for info, since the LandXML file has lost the cross-section.
    const Outcome tables = run(with({"info"}, kTables));
    ASSERT_EQ(tables.status, 0) << tables.err;
    EXPECT_EQ(run({"info", workbook}).out, tables.out);
    EXPECT_EQ(run({"info", folder}).out, tables.out);
    // Status 0 here means that every row of kStations was answered, so the comparisons below cover
    // both K4+750 rows and the offsets on either side.
    const Outcome at = run(with({"at"}, kTables), kStations);
    ASSERT_EQ(at.status, 0) << at.err;
    EXPECT_EQ(run({"at", workbook}, kStations).out, at.out);
    EXPECT_EQ(run({"at", folder}, kStations).out, at.out);
    // LandXML keeps the plan, the profile and the station equations; with the
    // cross-section given beside it, the same elevations.
    EXPECT_EQ(run({"at", xml, "--sections", fixture("sections_slopes.csv")}, kStations).out, at.out);
}

TEST(CliRouteFiles, RefusalsOfAWorkbookNameTheSheetAndNothingIsWrittenOfARouteThatDoesNotBuild) {
    const exchange::test::TemporaryDirectory dir;
    const std::string folder = exchange::pathText(dir / "表");
    // The folder has to exist first, because opening an ofstream does not create directories.
    fs::create_directory(dir / "表");
    std::ofstream(dir / "表" / fs::u8path("交点.csv"))
        << "交点号,X,Y,桩号,R,Ls1,Ls2\nBP,0,0,K4+119.990,,,\nJD1,1000,0,,3O0,0,0\nEP,1724.171861,689.619544,,"
           ",,\n";
    const Outcome bad = run({"convert", folder, exchange::pathText(dir / "路线.xlsx")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("交点.csv 第3行 R 列：半径不是数字“3O0”"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "路线.xlsx"));

    // A route the road model refuses, from a workbook: the sheet, the row, the column.
    std::ofstream(dir / "表" / fs::u8path("交点.csv"), std::ios::trunc)
        << "交点号,X,Y,桩号,半径,Ls1,Ls2\nBP,0,0,K4+119.990,,,\nJD1,1000,0,,0,0,0\nEP,1724.171861,689.619544,"
           ",,,\n";
    // A name not used above, so that its absence afterwards speaks for this run alone.
    const std::string workbook = exchange::pathText(dir / "未建成.xlsx");
    // The radius is now 0, which does read as a number, so this refusal comes from a later check
    // than the one for “3O0”. The table is passed with --jd this time, not as a folder.
    ASSERT_EQ(
        run({"convert", "--jd", exchange::pathText(dir / "表" / fs::u8path("交点.csv")), workbook}).status,
        2);
    EXPECT_FALSE(fs::exists(dir / "未建成.xlsx"));
}

TEST(CliRouteFiles, TheCommandLineOfTheFormsOfARoute) {
    const std::string jd = fixture("circle_jd.csv");
    // Each `says` is a fragment searched for in the error output. The workbooks and point files
    // named here are not created by the test, yet the expected messages concern the arguments, so
    // these checks have to come before a file is opened. For convert the last bare argument is the
    // output: a lone “路线.xlsx” lacks a route, and of three names the middle one is surplus.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"info", jd}, "多余的参数“"},
        {{"info", "路线.xlsx", "--jd", jd},
         "线路只能给一种：路线工作簿（.xlsx）与 --jd、--elements 不能同时给"},
        {{"info", "路线.xlsx", "--profile", jd}, "路线工作簿（.xlsx）的各表由它自己给出，不能再用 --profile"},
        {{"info", "路线.xlsx", "--alignment", "A"}, "--alignment 只用于 LandXML 文件"},
        {{"convert", "--jd", jd}, "convert 缺少输出"},
        {{"convert", "路线.xlsx"}, "缺少线路"},
        {{"convert", "--jd", jd, "out.csv"},
         "看不出输出“out.csv”的形式：应为 .xlsx（路线工作簿）、.xml（LandXML）或文件夹"},
        {{"convert", "a.xlsx", "b.xlsx", "c.xlsx"}, "多余的参数“b.xlsx”"},
        {{"stakes", "--jd", jd, "--format", "xlsx"}, "--format xlsx 须用 -o 指明工作簿文件"},
        {{"at", "--jd", jd, "--points", "p.dat"}, "选项 --points 只用于 locate 和 slope"},
        {{"locate", "--jd", jd, "--points", "p.txt"}, "看不出点文件“p.txt”的格式"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(r.out, "") << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Here the arguments are in order and only the file is absent. The whole error text is
    // compared, so one line and nothing more may be printed.
    const Outcome missing = run({"info", "没有.xlsx"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "没有.xlsx：文件不存在\n");
}

TEST(CliLocate, PointFilesOfEveryFormatAnswerAsStandardInputDoes) {
    // Two points beside the arc and one beyond the route's end.
    const std::vector<exchange::PointRecord> points = {{"P1", "", 1050.5, 40.25, 105.5, 0},
                                                       {"测点2", "ZY", 880.0, -3.0, std::nullopt, 0},
                                                       {"P3", "", 5000, 5000, 1, 0}};
    // The same points as typed rows. std::to_string gives six decimals, 1050.5 becoming
    // 1050.500000, and a point without a height gets a row of three fields. The code “ZY” is left
    // out, so it must not affect the answers.
    std::string typed;
    for (const exchange::PointRecord& p : points)
        typed += p.name + "," + std::to_string(p.x) + "," + std::to_string(p.y) +
                 (p.h ? "," + std::to_string(*p.h) : "") + "\n";
    const std::vector<std::string> route = {"locate", "--jd", fixture("circle_jd.csv"), "--profile",
                                            fixture("crest_profile.csv")};
    const Outcome expected = run(route, typed);
    EXPECT_EQ(expected.status, 1); // P3 lies beyond the route
    // The header and the rows of the first two points; P3 is reported only in the error output.
    ASSERT_EQ(lines(expected.out).size(), 3u) << expected.out;

    const exchange::test::TemporaryDirectory dir;
    // The extension alone tells the format of .dat and .csv. A .txt file needs --points-format,
    // and its value has to match the field order the file is written in.
    const struct {
        const char* file;
        exchange::PointFileOptions format;
        std::vector<std::string> option;
    } files[] = {
        {"points.dat", exchange::cassDatFile(), {}},
        {"points.csv", exchange::spreadsheetCsvFile(), {}},
        {"points.txt",
         exchange::controllerFile(exchange::PointOrder::PENZD, exchange::Separator::Comma,
                                  exchange::Encoding::Gbk),
         {"--points-format", "penzd"}},
    };
    for (const auto& f : files) {
        exchange::PointFileOptions format = f.format;
        // As many decimals as std::to_string gave the typed rows, so rounding in the file cannot
        // make the answers differ.
        format.decimals = 6;
        // Declared inside the loop, so that each file starts again from the first point.
        std::size_t i = 0;
        // The writer pulls its records: each call fills p and returns true, and false after the
        // third point ends the file.
        exchange::writePointFile(dir / f.file, format, [&](exchange::PointRecord& p) {
            if (i == points.size()) return false;
            p = points[i++];
            return true;
        });
        const Outcome r = run(with(with(route, {"--points", exchange::pathText(dir / f.file)}), f.option));
        EXPECT_EQ(r.status, 1) << f.file;
        // Equal output shows that names, axis order and the absent height of 测点2 came through the
        // file unchanged.
        EXPECT_EQ(r.out, expected.out) << f.file;
        // The point beyond the route is named with its file and line.
        EXPECT_NE(r.err.find(exchange::pathText(dir / f.file) + " 第"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("点 P3 的垂足在线路终点"), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace cheheng::cli
