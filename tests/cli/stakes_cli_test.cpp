// cheheng-route stakes and slope, run in-process on the fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_test_support.h"
#include "core/number_text.h"
#include "exchange/point_files.h"
#include "exchange/text_file.h"
#include "exchange_test_support.h"

namespace cheheng::cli {
namespace {

using test::fixture;
using test::lines;
using test::Outcome;
using test::run;

// Takes field `index`, counted from 0, of each CSV line. The header is included, so element 0 is
// the column's title and element 1 the first data row. A line with too few fields gives "", which
// keeps one element per line. It splits at plain commas: a quoted field holding one would shift
// the columns after it.
std::vector<std::string> column(const std::string& text, std::size_t index) {
    std::vector<std::string> out;
    for (const std::string& line : lines(text)) {
        std::size_t start = 0;
        for (std::size_t k = 0; k < index && start != std::string::npos; ++k) {
            start = line.find(',', start);
            // A trailing empty field leaves start equal to the line's length, which substr accepts
            // and answers with an empty string.
            if (start != std::string::npos) ++start;
        }
        // For the last field find gives npos, and npos - start still exceeds what remains, so
        // substr runs to the line's end.
        out.push_back(start == std::string::npos ? "" : line.substr(start, line.find(',', start) - start));
    }
    return out;
}

// args is taken by value, so the shared constants passed in stay unchanged from test to test.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The published circular curve (R 300, α 43°36′ right; ZY K4+999.999, BP K4+119.990
// at the origin heading north), only BP's station given, with the 长链 K4+800 =
// K4+700.
const std::vector<std::string> kChained = {"stakes", "--jd", fixture("circle_jd_bp_only.csv"), "--equations",
                                           fixture("long_chain.csv")};

TEST(CliStakes, StationsAcrossALongChainOneRowAStake) {
    // K4+760 occurs twice, 40 m before the break and 60 m after it; #1 and #2 choose between them.
    // No --interval is given and the step is 20 m: K4+760, 780, 800, then 700, 720, 740 and 760
    // again, seven stakes with a centre row and two offset rows each.
    const Outcome r = run(
        with(kChained, {"--from", "K4+760#1", "--to", "K4+760#2", "--offsets", "-3.75,3", "--skew", "60"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> all = lines(r.out);
    // ASSERT, since rows up to 19 are indexed below. Stake n, counted from 0, starts at row 1 +
    // 3n: row 7 is K4+800, row 10 K4+700#2, row 19 K4+760#2.
    ASSERT_EQ(all.size(), 1u + 7 * 3);
    EXPECT_EQ(all[0], "name,station,offset,x,y,z,azimuth,tag");
    // North from the origin, x = distance − 4119.99; skewed 60° from north, the stake
    // 3 m right lies 3·(cos 60°, sin 60°) from its centre.
    EXPECT_EQ(all[1], "K4+760,4760.0000,0.0000,640.0100,0.0000,,0.000000,");
    // Left offsets are negative: -3.75·cos 60° = -1.875 takes x from 640.0100 to 638.1350, and y
    // is -3.75·sin 60° = -3.2476. z is blank because no profile is given.
    EXPECT_EQ(all[2], "K4+760-L3.75,4760.0000,-3.7500,638.1350,-3.2476,,0.000000,");
    EXPECT_EQ(all[3], "K4+760-R3,4760.0000,3.0000,641.5100,2.5981,,0.000000,");
    EXPECT_EQ(all[7], "K4+800,4800.0000,0.0000,680.0100,0.0000,,0.000000,断链");
    // The break is one spot with two stations, so both rows have x = 4800 - 4119.99 = 680.0100.
    // Past it x runs on with the distance: 680.01 + 60 = 740.01 at the second K4+760.
    EXPECT_EQ(all[10], "K4+700#2,4700.0000#2,0.0000,680.0100,0.0000,,0.000000,断链");
    EXPECT_EQ(all[19], "K4+760#2,4760.0000#2,0.0000,740.0100,0.0000,,0.000000,");
}

TEST(CliStakes, ModesKeyPointsExtraStationsKNotationAndDms) {
    // Every 50 m from K4+960, with the curve's key points and two 加桩, in K-notation
    // and DMS.
    const Outcome r =
        run({"stakes", "--jd", fixture("circle_jd.csv"), "--from", "K4+960", "--to", "K5+120", "--mode",
             "from-start", "--interval", "50", "--keypoints", "--extra", "K5+001.5, K5+010", "--k", "--dms"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Steps of 50 m from K4+960 give K5+010, K5+060 and K5+110; K5+120 is listed as the end of the
    // range, though off the step. Key points and extra stations are merged in by station, not
    // appended.
    EXPECT_EQ(column(r.out, 0),
              (std::vector<std::string>{"name", "K4+960", "K4+999.999", "K5+001.5", "K5+010", "K5+060",
                                        "K5+110", "K5+114.143", "K5+120"}));
    // The station column has 4 decimals, the name 3: ZY lies at 5119.99 - 300·tan 21.8° =
    // 4999.9986, named K4+999.999.
    EXPECT_EQ(column(r.out, 1)[2], "K4+999.9986");
    EXPECT_EQ(column(r.out, 7), (std::vector<std::string>{"tag", "", "ZY", "加桩", "", "", "", "QZ", ""}));
    EXPECT_EQ(column(r.out, 6)[1], "0°00′00.00″");
    // K5+010, asked as 加桩, is an interval station from K4+960 in this mode: listed
    // once, as what it is. 整桩号: the multiples of 25 in shown stations.
    const Outcome whole = run({"stakes", "--jd", fixture("circle_jd.csv"), "--from", "K4+960", "--to",
                               "K5+000", "--interval", "25"});
    // K4+960 is no multiple of 25 but opens the range, so it is listed. ZY is absent because
    // --keypoints is not given.
    EXPECT_EQ(column(whole.out, 0), (std::vector<std::string>{"name", "K4+960", "K4+975", "K5+000"}));
}

TEST(CliStakes, EdgesWithTheirDesignElevations) {
    const Outcome r =
        run({"stakes", "--jd", fixture("circle_jd.csv"), "--profile", fixture("crest_profile.csv"),
             "--sections", fixture("sections_gbk.csv"), "--from", "K5+000", "--to", "K5+040", "--edges"});
    ASSERT_EQ(r.status, 0) << r.err;
    // By hand: 105.0, 105.18, 105.32 on the centre line; crossfall 2 %/2 %, then
    // 0 %/2.4 %, then −2 %/2.8 % (run-off to the superelevation at K5+050).
    EXPECT_EQ(column(r.out, 0), (std::vector<std::string>{"name", "K5+000", "K5+000-L7.5", "K5+000-R7.5",
                                                          "K5+020", "K5+020-L7.5", "K5+020-R7.5", "K5+040",
                                                          "K5+040-L7.5", "K5+040-R7.5"}));
    // An edge is 7.5 m out and drops by crossfall × 7.5, a negative crossfall rising outward. At
    // K5+020 the right edge is 105.18 - 0.024·7.5 = 105.00; at K5+040 the left is 105.32 +
    // 0.02·7.5 = 105.47 and the right 105.32 - 0.028·7.5 = 105.11.
    EXPECT_EQ(column(r.out, 5),
              (std::vector<std::string>{"z", "105.0000", "104.8500", "104.8500", "105.1800", "105.1800",
                                        "105.0000", "105.3200", "105.4700", "105.1100"}));
}

TEST(CliStakes, EveryFormatToAFileReadBack) {
    const exchange::test::TemporaryDirectory dir;
    struct Format {
        // Serves as the --format value and as the file's extension, so each format gets its own
        // file in dir.
        const char* name;
        exchange::PointFormat format;
        exchange::PointOrder order;
        bool heights;
    };
    const Format formats[] = {
        {"cass", exchange::PointFormat::CassDat, exchange::PointOrder::PNEZD, true},
        {"pnezd", exchange::PointFormat::Controller, exchange::PointOrder::PNEZD, true},
        {"penzd", exchange::PointFormat::Controller, exchange::PointOrder::PENZD, true},
        {"pne", exchange::PointFormat::Controller, exchange::PointOrder::PNE, false},
        {"pen", exchange::PointFormat::Controller, exchange::PointOrder::PEN, false},
        {"csv", exchange::PointFormat::SpreadsheetCsv, exchange::PointOrder::PNEZD, true},
    };
    const std::vector<std::string> route = {"--jd",        fixture("circle_jd.csv"),
                                            "--profile",   fixture("crest_profile.csv"),
                                            "--from",      "K4+980",
                                            "--to",        "K5+020",
                                            "--keypoints", "--offsets",
                                            "-7.5"};
    for (const Format& f : formats) {
        const std::string file = exchange::pathText(dir / (std::string("stakes.") + f.name));
        const Outcome r = run(with(with({"stakes"}, route), {"--format", f.name, "-o", file}));
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << f.name;
        const exchange::PointFileReading read = exchange::readPointFile(file, f.format, f.order);
        ASSERT_FALSE(read.failure) << f.name;
        // The left stakes have no elevation, so this also demands that a row with a blank height
        // is read and not skipped.
        EXPECT_TRUE(read.skipped.empty()) << f.name;
        // K4+980, ZY (K4+999.999), K5+000 (竖曲线起点), K5+020: two stakes each.
        std::vector<std::string> names;
        for (const exchange::PointRecord& p : read.points)
            names.push_back(p.name);
        EXPECT_EQ(names, (std::vector<std::string>{"K4+980", "K4+980-L7.5", "K4+999.999", "K4+999.999-L7.5",
                                                   "K5+000", "K5+000-L7.5", "K5+020", "K5+020-L7.5"}))
            << f.name;
        // The name check above lets the test run on after a mismatch; this ASSERT guards the
        // indexing that follows.
        ASSERT_EQ(read.points.size(), 8u);
        // The route heads north here, so x is 4980 - 4119.99 = 860.01, and the stake 7.5 m to the
        // left has y = -7.5.
        EXPECT_NEAR(read.points[0].x, 860.01, 0.0005) << f.name;
        EXPECT_NEAR(read.points[1].y, -7.5, 0.0005) << f.name;
        if (f.heights) {
            ASSERT_TRUE(read.points[0].h) << f.name;
            EXPECT_NEAR(*read.points[0].h, 104.8, 0.0005) << f.name; // 106 − 0.01·120
            EXPECT_FALSE(read.points[1].h) << f.name;                // no cross-section
        }
        if (f.format == exchange::PointFormat::CassDat) {
            // Point 2 is the centre stake at ZY; its tag comes back as the point's code.
            EXPECT_EQ(read.points[2].code, "ZY");
        }
    }
    // The stake table as a file: UTF-8 with a byte order mark, CR LF.
    std::ifstream csv(dir / "stakes.csv", std::ios::binary);
    // The escape \xBF ends before the n of name, which is no hexadecimal digit; a header starting
    // with a to f would be taken into the escape.
    const std::string expected = "\xEF\xBB\xBFname,station,offset,x,y,z,azimuth,tag\r\nK4+980,";
    // A file shorter than this leaves NUL characters at the end, and the comparison fails.
    std::string head(expected.size(), '\0');
    csv.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, expected);
}

TEST(CliStakes, TheWorkbookNeedsAFileAndBadOptionsSayWhy) {
    const std::string jd = fixture("circle_jd.csv");
    struct Case {
        std::vector<std::string> args;
        // A fragment searched for anywhere in the error text; the K9+000 one, for instance, stops
        // at the ～ before the range's end.
        const char* says;
    };
    const Case cases[] = {
        {{"stakes", "--jd", jd, "--format", "xlsx"}, "--format xlsx 须用 -o 指明工作簿文件"},
        {{"stakes", "--jd", jd, "--format", "dxf"},
         "选项 --format 应为 csv、cass、pnezd、penzd、pne、pen 或 xlsx"},
        {{"stakes", "--jd", jd, "--interval", "abc"}, "选项 --interval 的值“abc”不是数"},
        {{"stakes", "--jd", jd, "--interval", "0"}, "桩距须为不小于 0.001 m 的数（现为 0）"},
        {{"stakes", "--jd", jd, "--mode", "every"},
         "选项 --mode 应为 whole（整桩号）或 from-start（整桩距）"},
        {{"stakes", "--jd", jd, "--to", "K9+000"}, "终点桩号 K9+000.000 在线路范围 K4+119.990～"},
        {{"stakes", "--jd", jd, "--from", "K1+34.5"}, "选项 --from 的桩号“K1+34.5”"},
        {{"stakes", "--jd", jd, "--extra", "K5+000,,K5+010"}, "有空项"},
        {{"stakes", "--jd", jd, "--offsets", "3", "--edges"}, "--offsets 与 --edges 只能给一个"},
        {{"stakes", "--jd", jd, "--edges"}, "线路没有横断面，不能在路基边缘放边桩"},
        {{"at", "--jd", jd, "--interval", "20"}, "选项 --interval 只用于 stakes"},
        {{"stakes", "--jd", jd, "--tolerance", "0.1"}, "选项 --tolerance 只用于 slope"},
        {{"slope", "--jd", jd, "--points", "p.txt"}, "看不出点文件“p.txt”的格式"},
        {{"stakes", "--jd", jd, "--format", "csv", "-o", "逐桩.xlsx"},
         "-o 的“逐桩.xlsx”是工作簿的名字，而 --format 为 csv：请用 --format xlsx，或换个文件名"},
    };
    for (const Case& k : cases) {
        const Outcome r = run(k.args);
        // Status 2 goes with a refused command and empty standard output, unlike the 1 of the
        // slope tests below, where some points are answered and others not.
        EXPECT_EQ(r.status, 2) << k.says;
        EXPECT_EQ(r.out, "") << k.says;
        EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
    }
}

// ---- slope -------------------------------------------------------------------------

// On the arc at K5+100 (φ from ZY, the centre R east of ZY), `offset` right.
std::string rod(double offset) {
    const double alpha = 43.6 * 3.14159265358979323846 / 180;
    // Tangent length, about 119.9914 m. The intersection point is 1000 m north of BP, so ZY is at
    // x = 1000 - t and station 5119.99 - t = 4999.9986.
    const double t = 300 * std::tan(alpha / 2);
    // (5100 - 4999.9986) / 300 = 0.33334 rad, about 19.1°.
    const double phi = (5100 - (5119.99 - t)) / 300;
    // The centre is at (1000 - t, 300). An offset to the right shortens the radius and a negative
    // one lengthens it: -9 gives 309.
    const double x = 1000 - t + (300 - offset) * std::sin(phi);
    const double y = 300 - (300 - offset) * std::cos(phi);
    // Six decimals keep the input's rounding well below the four decimals expected in the output.
    return formatFixed(x, 6) + "," + formatFixed(y, 6);
}

// Built during static initialisation, so fixture() runs before main. Unless --points is added, the
// points come from the input handed to run.
const std::vector<std::string> kSlopeRoute = {"slope",
                                              "--jd",
                                              fixture("circle_jd.csv"),
                                              "--profile",
                                              fixture("crest_profile.csv"),
                                              "--sections",
                                              fixture("sections_slopes.csv")};

TEST(CliSlope, CatchPointsOfSurveyedPointsAndTheRowsThatCannotBeAnswered) {
    // At K5+100: the right hinge at 105.275 (1:2 fill, 1:0.75 cut), the left at
    // 105.725 (1:1.5 fill, 1:1 cut).
    const std::string input = "P1," + rod(12) + ",103.275\n" + "P2," + rod(-9) + ",104.725\n" + rod(10) +
                              ",107.275\n" + "P4," + rod(11.46) + ",103.275\n" + "P5,-50,3,100\n" + "P6," +
                              rod(8) + "\n";
    const Outcome r = run(kSlopeRoute, input);
    // P5 and P6 cannot be answered, yet the other four rows are still written, hence 1 and not 2.
    EXPECT_EQ(r.status, 1);
    // The hinge is 7.5 m out, and the catch point lies further out by slope × height difference.
    // P1 has 105.275 - 103.275 = 2.000 of fill at 1:2, so 11.5, and the rod at 12.0 moves 0.5
    // inward. The unnamed row has 2.000 of cut at 1:0.75, so 9.0.
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  "name,station,offset,side,fill_cut,catch_offset,move,message",
                  "P1,5100.0000,12.0000,右,2.0000,11.5000,-0.5000,已过坡脚：向内移 0.500 m 再测",
                  "P2,5100.0000,-9.0000,左,1.0000,-9.0000,0.0000,已到坡脚：离坡脚 0.000 m，在限差 "
                  "0.050 m 之内",
                  ",5100.0000,10.0000,右,-2.0000,9.0000,-1.0000,已过坡口：向内移 1.000 m 再测",
                  "P4,5100.0000,11.4600,右,2.0000,11.5000,0.0400,已到坡脚：离坡脚 0.040 m，在限差 "
                  "0.050 m 之内",
              }));
    EXPECT_EQ(lines(r.err),
              (std::vector<std::string>{
                  "第 5 行：点 P5：测点的垂足在线路起点 K4+119.990 之前 50.000 m（偏距 3.000 m），不在线路上",
                  "第 6 行：应为“[点名,]x,y,z”（边坡放样须有实测高程）"}));

    // A tighter tolerance, and a point file.
    const exchange::test::TemporaryDirectory dir;
    const std::filesystem::path file = dir / "surveyed.dat";
    {
        // The inner block closes the stream, so the file is fully written before run opens it.
        std::ofstream dat(file, std::ios::binary);
        // After a line with the count, each row is name, code, y, x, height, so the halves of
        // rod's "x,y" are swapped here.
        dat << "2\r\nP4,," << rod(11.46).substr(rod(11.46).find(',') + 1) << ","
            << rod(11.46).substr(0, rod(11.46).find(',')) << ",103.275\r\nP7,,1,2,\r\n";
    }
    const Outcome f = run(with(kSlopeRoute, {"--points", exchange::pathText(file), "--tolerance", "0.03"}));
    EXPECT_EQ(f.status, 1);
    // P4 is still 0.040 m short, which now exceeds the tolerance of 0.03 m, so the answer changes
    // from arrived to move outward.
    EXPECT_EQ(lines(f.out),
              (std::vector<std::string>{
                  "name,station,offset,side,fill_cut,catch_offset,move,message",
                  "P4,5100.0000,11.4600,右,2.0000,11.5000,0.0400,未到坡脚：向外移 0.040 m 再测"}));
    EXPECT_EQ(f.err, exchange::pathText(file) + " 第3行：点 P7 没有高程，不能放边坡\n");
}

TEST(CliSlope, HelpNamesTheNewCommandsAndOptions) {
    const std::string help = helpText();
    // The CSV headers are in this list, so a renamed column has to be changed in the help text as
    // well.
    for (const char* word :
         {"stakes", "slope", "逐桩坐标", "边坡放样", "--from", "--to", "--interval", "--mode", "--keypoints",
          "--extra", "--offsets", "--edges", "--format", "-o 文件", "--points", "--points-format",
          "--tolerance", "name,station,offset,x,y,z,azimuth,tag",
          "name,station,offset,side,fill_cut,catch_offset,move"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

} // namespace
} // namespace cheheng::cli
