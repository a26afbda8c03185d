#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_test_support.h"
#include "core/number_text.h"

namespace cheheng::cli {
namespace {

using test::fixture;
using test::lines;
using test::Outcome;
using test::run;

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

double num(const std::string& text) {
    const auto v = parseNumber(text);
    EXPECT_TRUE(v) << "not a number: " << text;
    return v.value_or(std::nan(""));
}

// The rows of the block of `info` output that starts with `header`.
std::vector<std::vector<std::string>> block(const std::string& out, const std::string& header) {
    std::vector<std::vector<std::string>> rows;
    bool in = false;
    for (const std::string& l : lines(out)) {
        if (l == header) {
            in = true;
            continue;
        }
        if (!in) continue;
        if (l.empty()) break;
        rows.push_back(fields(l));
    }
    EXPECT_TRUE(in) << "no block " << header;
    return rows;
}

const std::vector<std::string>& rowNamed(const std::vector<std::vector<std::string>>& rows,
                                         const std::string& name) {
    for (const auto& r : rows)
        if (!r.empty() && r[0] == name) return r;
    ADD_FAILURE() << "no row " << name;
    static const std::vector<std::string> none(16);
    return none;
}

// The published circular curve (JD K5+119.99, R 300, α 43°36′ right) between two
// straights of 1000 m from the JD: BP at the origin heading north. The profile is a
// crest at K5+100 (+1 % into −1 %, R 10000, elevation 106: T 100, E 0.5), the
// sections crown 2 % to K5+000 and reach the superelevation (left −3 %, right 3 %) at
// K5+050, 7.5 m each side.
const std::vector<std::string> kCircle = {"--jd", fixture("circle_jd.csv")};
std::vector<std::string> circleWith(std::vector<std::string> args) {
    std::vector<std::string> all = args;
    all.insert(all.begin() + 1, kCircle.begin(), kCircle.end());
    for (const char* more : {"--profile", "crest_profile.csv", "--sections", "sections_gbk.csv"})
        all.push_back(std::string(more).find("--") == 0 ? more : fixture(more));
    return all;
}

TEST(CliHelp, IsChineseAndNamesEveryCommandAndOption) {
    const std::vector<std::string> asked[] = {{"--help"}, {"at", "--help"}, {"-h"}};
    for (const auto& args : asked) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, helpText());
        EXPECT_EQ(r.err, "");
    }
    const std::string help = helpText();
    for (const char* word : {"用法：cheheng-route",
                             "info",
                             "at",
                             "locate",
                             "--jd",
                             "--elements",
                             "--profile",
                             "--sections",
                             "--equations",
                             "--station",
                             "--offset",
                             "--skew",
                             "--all",
                             "--k",
                             "--dms",
                             "station,offset,x,y,azimuth,z",
                             "name,x,y,station,offset,z_design,dz",
                             "退出状态",
                             "GBK",
                             "左负右正"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(CliUsage, AWrongCommandLineExitsWithTwoAndSaysWhy) {
    const std::string jd = fixture("circle_jd.csv");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{}, "缺少子命令"},
        {{"frobnicate", "--jd", jd}, "未知的子命令“frobnicate”"},
        {{"at"}, "缺少线路"},
        {{"at", "--jd", jd, "--elements", jd}, "只能给一个"},
        {{"info", "--jd"}, "--jd 后缺少它的值"},
        {{"info", "--jd", jd, "--jd", jd}, "给了两次"},
        {{"info", "--jd", jd, "--all"}, "--all 只用于 locate"},
        {{"locate", "--jd", jd, "--station", "5100"}, "只用于 at"},
        {{"at", "--jd", jd, "--offset", "3"}, "须与 --station 一起给出"},
        {{"at", "--jd", jd, "--radius", "3"}, "未知的选项“--radius”"},
        {{"at", "extra", "--jd", jd}, "多余的参数“extra”"},
    };
    for (const Case& k : cases) {
        const Outcome r = run(k.args, "5100\n");
        EXPECT_EQ(r.status, 2) << k.says;
        EXPECT_EQ(r.out, "") << k.says;
        EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

TEST(CliInfo, ThePublishedCircularCurveAndItsKeyPoints) {
    const Outcome r = run(circleWith({"info"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto curves =
        block(r.out, "jd,x,y,station,deflection,radius,ls1,ls2,t1,t2,length,external,correction");
    ASSERT_EQ(curves.size(), 1u);
    const auto& jd = curves[0];
    EXPECT_EQ(jd[0], "JD1");
    EXPECT_EQ(jd[3], "5119.9900");
    EXPECT_EQ(jd[4], "43.600000");
    EXPECT_EQ(jd[5], "300.0000");
    // By hand: T = 300·tan 21°48′ = 119.9914, L = 228.2891, E = 23.1067, J = 11.6938;
    // published 119.99, 228.29, 23.11, 11.69.
    EXPECT_EQ(jd[8], "119.9914");
    EXPECT_EQ(jd[9], "119.9914");
    EXPECT_EQ(jd[10], "228.2891");
    EXPECT_EQ(jd[11], "23.1067");
    EXPECT_EQ(jd[12], "11.6938");

    const auto keys = block(r.out, "point,owner,station,x,y,azimuth");
    // Published ZY K5+000.00, QZ K5+114.14, YZ K5+228.29; by hand 4999.9986,
    // 5114.1431, 5228.2876; EP = YZ + 1000 − T = 6108.2962.
    struct Key {
        const char* name;
        double published;
        const char* exact;
    };
    const Key expected[] = {{"BP", 4119.99, "4119.9900"},
                            {"ZY", 5000.00, "4999.9986"},
                            {"QZ", 5114.14, "5114.1431"},
                            {"YZ", 5228.29, "5228.2876"},
                            {"EP", 6108.30, "6108.2962"}};
    for (const Key& k : expected) {
        const auto& row = rowNamed(keys, k.name);
        EXPECT_NEAR(num(row[2]), k.published, 0.005) << k.name;
        EXPECT_EQ(row[2], k.exact) << k.name;
    }
    EXPECT_EQ(rowNamed(keys, "ZY")[1], "JD1");
    EXPECT_EQ(rowNamed(keys, "ZY")[3], "880.0086"); // 1000 − T on the first straight
    EXPECT_EQ(rowNamed(keys, "ZY")[4], "0.0000");

    const auto elements = block(
        r.out, "element,kind,start_station,end_station,length,x,y,azimuth,start_radius,end_radius,turn");
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[1][1], "arc");
    EXPECT_EQ(elements[1][8], "300.0000");
    EXPECT_EQ(elements[1][10], "右");
    EXPECT_EQ(elements[0][8], ""); // a straight's radius is blank

    const auto vertical = block(r.out, "pvi,kind,station,elevation,radius,grade_in_percent,grade_out_percent,"
                                       "tangent,external,start_station,start_z,end_station,end_z");
    ASSERT_EQ(vertical.size(), 1u);
    EXPECT_EQ(vertical[0], (std::vector<std::string>{"变坡点1", "parabola", "5100.0000", "106.0000",
                                                     "10000.0000", "1.0000", "-1.0000", "100.0000", "0.5000",
                                                     "5000.0000", "105.0000", "5200.0000", "105.0000"}));
    const auto profileKeys = block(r.out, "point,owner,station,z");
    EXPECT_EQ(rowNamed(profileKeys, "变坡点"),
              (std::vector<std::string>{"变坡点", "变坡点1", "5100.0000", "105.5000"}));
}

TEST(CliInfo, KNotationAndDms) {
    const Outcome r = run({"info", "--jd", fixture("circle_jd.csv"), "--k", "--dms"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto keys = block(r.out, "point,owner,station,x,y,azimuth");
    EXPECT_EQ(rowNamed(keys, "ZY")[2], "K4+999.9986");
    EXPECT_EQ(rowNamed(keys, "YZ")[5], "43°36′00.00″");
    const auto curves =
        block(r.out, "jd,x,y,station,deflection,radius,ls1,ls2,t1,t2,length,external,correction");
    EXPECT_EQ(curves[0][3], "K5+119.9900");
    EXPECT_EQ(curves[0][4], "43°36′00.00″");
    // Without a profile there is no profile block.
    EXPECT_EQ(r.out.find("pvi,"), std::string::npos);
}

TEST(CliAt, AnswersEveryRowItCanAndNamesTheLinesItCannot) {
    const std::string input = "K5+100 5\n"
                              "\n"
                              "5150,-3\n"
                              "K9+000\n"
                              "abc 1\n"
                              "K5+100 x\n"
                              "4600 8 60\n"
                              "K5+100 1 2 3\n";
    const Outcome r = run(circleWith({"at"}), input);
    EXPECT_EQ(r.status, 1);
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 4u) << r.out;
    EXPECT_EQ(out[0], "station,offset,x,y,azimuth,z");
    // K5+100, 5 m right, on the arc by its circle: centre (1000 − T, 300), φ = (5100
    // − ZY)/300 = 19.098868°, the point at the centre + 295·(sin φ, −cos φ); the
    // design 105.5 − 0.03·5.
    const auto a = fields(out[1]);
    EXPECT_EQ(a[0], "5100.0000");
    EXPECT_EQ(a[1], "5.0000");
    EXPECT_EQ(a[2], "976.5323");
    EXPECT_EQ(a[3], "21.2382");
    EXPECT_NEAR(num(a[4]), 19.098868, 1.5e-6);
    EXPECT_EQ(a[5], "105.3500");
    // K5+150, 3 m left: (1025.2758, 34.0932), φ 28.648165°; 105.375 + 0.03·3.
    const auto b = fields(out[2]);
    EXPECT_EQ(b[0], "5150.0000");
    EXPECT_EQ(b[1], "-3.0000");
    EXPECT_EQ(b[2], "1025.2758");
    EXPECT_EQ(b[3], "34.0932");
    EXPECT_EQ(b[5], "105.4650");
    // K4+600, 8 m at 60°: (480.01 + 4, 8·sin 60°), its foot K4+604 at 6.928 m right,
    // design 100 + 0.01·104 − 0.02·6.928 = 100.9014.
    EXPECT_EQ(out[3], "4600.0000,8.0000,484.0100,6.9282,0.000000,100.9014");

    const auto err = lines(r.err);
    ASSERT_EQ(err.size(), 4u) << r.err;
    EXPECT_EQ(err[0].rfind("第 4 行：桩号 K9+000.000 在线路范围 K4+119.990～K6+108.296 之外", 0), 0u)
        << err[0];
    EXPECT_EQ(err[1].rfind("第 5 行：", 0), 0u) << err[1];
    EXPECT_EQ(err[2], "第 6 行：偏距“x”不是数");
    EXPECT_EQ(err[3], "第 8 行：应为“桩号 [偏距 [斜交角]]”，却有 4 项");
}

TEST(CliAt, OneStationFromTheCommandLine) {
    const Outcome r =
        run(circleWith({"at", "--station", "K5+100", "--offset", "5", "--k", "--dms"}), "ignored\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "station,offset,x,y,azimuth,z\nK5+100.0000,5.0000,976.5323,21.2382,19°05′55.93″,105.3500\n");
    // A skew typed in degrees, minutes and seconds; metres and K-notation alike.
    const Outcome skew =
        run({"at", "--jd", fixture("circle_jd.csv"), "--station=4600", "--offset=8", "--skew=60°00′00″"});
    EXPECT_EQ(skew.out, "station,offset,x,y,azimuth,z\n4600.0000,8.0000,484.0100,6.9282,0.000000,\n");
    const Outcome outside = run(circleWith({"at", "--station", "K3+000"}));
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.out, "station,offset,x,y,azimuth,z\n");
    EXPECT_NE(outside.err.find("--station K3+000："), std::string::npos) << outside.err;
}

TEST(CliAt, StationEquationsAndZones) {
    const std::vector<std::string> args = {"at", "--jd", fixture("circle_jd.csv"), "--equations",
                                           fixture("long_chain.csv")};
    // After the 长链 K4+800 = K4+700, K4+750 exists twice: refused without its zone.
    const Outcome r = run(args, "4750\nK4+750#2 -2\nK4+750#1\n");
    EXPECT_EQ(r.status, 1);
    // JD1's station in the table (K5+119.990) no longer fits: through the equation
    // its coordinates chain it to K5+019.990, which warns.
    EXPECT_EQ(r.err,
              "警告：" + fixture("circle_jd.csv") +
                  " 第3行 桩号 列：JD1 的桩号 K5+119.990 与推算的 K5+019.990 相差 100.000 m：请核对交点坐标\n"
                  "第 1 行：K4+750.000 有两处：K4+750.000（第1段）、K4+750.000#2（第2段），请写明所在段\n");
    EXPECT_EQ(r.out, "station,offset,x,y,azimuth,z\n"
                     "4750.0000#2,-2.0000,730.0100,-2.0000,0.000000,\n"
                     "4750.0000,0.0000,630.0100,0.0000,0.000000,\n");
    const Outcome k = run({"at", "--jd", fixture("circle_jd.csv"), "--equations", fixture("long_chain.csv"),
                           "--k", "--station", "4750#2"});
    EXPECT_EQ(k.out, "station,offset,x,y,azimuth,z\nK4+750.0000#2,0.0000,730.0100,0.0000,0.000000,\n");
}

TEST(CliLocate, StationOffsetDesignAndDifference) {
    const std::string input = "P1,976.5323,21.2382,105.40\n"
                              "180.01,-4\n"
                              "-50,3\n"
                              "P2,abc,5\n"
                              "7,480.01,2,\n";
    const Outcome r = run(circleWith({"locate"}), input);
    EXPECT_EQ(r.status, 1);
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 4u) << r.out;
    EXPECT_EQ(out[0], "name,x,y,station,offset,z_design,dz");
    // The point of K5+100, 5 m right, written to 4 decimals: back to within them.
    const auto p1 = fields(out[1]);
    EXPECT_EQ(p1[0], "P1");
    EXPECT_EQ(p1[1], "976.5323");
    EXPECT_NEAR(num(p1[3]), 5100, 1e-4);
    EXPECT_NEAR(num(p1[4]), 5, 1e-4);
    EXPECT_NEAR(num(p1[5]), 105.35, 1e-4);
    EXPECT_NEAR(num(p1[6]), 0.05, 1e-4);
    // On the first straight, before the profile (from K4+500): no design elevation.
    EXPECT_EQ(out[2], ",180.0100,-4.0000,4300.0000,-4.0000,,");
    // A numeric name: four items with the elevation left empty.
    EXPECT_EQ(out[3], "7,480.0100,2.0000,4600.0000,2.0000,100.9600,");

    const auto err = lines(r.err);
    ASSERT_EQ(err.size(), 2u) << r.err;
    EXPECT_EQ(
        err[0],
        "第 3 行：点 -50.0000,3.0000 的垂足在线路起点 K4+119.990 之前 50.000 m（偏距 3.000 m），不在线路上");
    EXPECT_EQ(err[1], "第 4 行：x“abc”不是数");
}

TEST(CliLocate, AllListsEveryFootOfAHairpin) {
    // BP (0, 0) north to JD1 (1000, 0), back to EP (0, 60), R 25: T = 834.0827, YZ
    // at 242.9590. The point (100, 20) lies 20 m right of the first straight at
    // 100, and 33.9390 m right of the second at YZ + 900·cos β + 20·sin β − T =
    // 308.4585 (β = atan(60/1000)). The arc's square through it meets the arc only
    // beyond its centre (165.9173, 25), where the point is farthest from it: no foot.
    const std::vector<std::string> args = {"locate", "--jd", fixture("hairpin_jd.csv")};
    const Outcome nearest = run(args, "Q,100,20\n");
    EXPECT_EQ(nearest.status, 0) << nearest.err;
    EXPECT_EQ(nearest.out, "name,x,y,station,offset,z_design,dz\nQ,100.0000,20.0000,100.0000,20.0000,,\n");
    std::vector<std::string> all = args;
    all.push_back("--all");
    const Outcome every = run(all, "Q,100,20\n");
    EXPECT_EQ(every.status, 0) << every.err;
    EXPECT_EQ(every.out, "name,x,y,station,offset,z_design,dz\n"
                         "Q,100.0000,20.0000,100.0000,20.0000,,\n"
                         "Q,100.0000,20.0000,308.4585,33.9390,,\n");
}

TEST(CliElements, ThePublishedElementTableInGbkReachesItsPublishedEnd) {
    const std::vector<std::string> args = {"at", "--elements", fixture("published_elements_gbk.csv")};
    const Outcome r = run(args, "10100.413\nK8+552.052\nK9+900.413\nK10+100.414\n");
    EXPECT_EQ(r.status, 1);
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 4u) << r.out << r.err;
    // Published end: X 39269.5055, Y 69417.3477, azimuth 300.7943356; the starts of
    // the second and the last element as the table gives them (its rounding, 0.4 mm).
    struct Expected {
        double x, y, azimuth;
    };
    const Expected expected[] = {{39269.5055, 69417.3477, 300.7943356},
                                 {39025.584, 70901.283, 257.8746719},
                                 {39170.3263, 69590.9925, 297.6112367}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto f = fields(out[i + 1]);
        EXPECT_NEAR(num(f[2]), expected[i].x, 1e-3) << out[i + 1];
        EXPECT_NEAR(num(f[3]), expected[i].y, 1e-3) << out[i + 1];
        EXPECT_NEAR(num(f[4]), expected[i].azimuth, 1.5e-6) << out[i + 1];
        EXPECT_EQ(f[5], "");
    }
    EXPECT_EQ(r.err.rfind("第 4 行：桩号 K10+100.414 在线路范围 K7+000.000～K10+100.413 之外", 0), 0u)
        << r.err;
}

TEST(CliRefusals, ARefusedRouteSaysFileRowColumnAndWhyAndExitsWithTwo) {
    struct Case {
        std::vector<std::string> args;
        std::vector<const char*> says;
    };
    const Case cases[] = {
        // Curves that overlap: both JDs and the overlap.
        {{"info", "--jd", fixture("overlapping_jd.csv")}, {"overlapping_jd.csv", "JD1", "JD2"}},
        // A cell that is not a number: the file, its line and its column.
        {{"info", "--jd", fixture("mistyped_radius_jd.csv")},
         {"mistyped_radius_jd.csv", "第3行", "R", "3O0"}},
        {{"at", "--jd", fixture("no_such_file.csv")}, {"no_such_file.csv"}},
        // The profile refused while the plan is sound.
        {{"info", "--jd", fixture("circle_jd.csv"), "--profile", fixture("hairpin_jd.csv")},
         {"hairpin_jd.csv"}},
    };
    for (const Case& k : cases) {
        const Outcome r = run(k.args, "5100\n");
        EXPECT_EQ(r.status, 2) << k.says.front();
        EXPECT_EQ(r.out, "") << k.says.front();
        for (const char* s : k.says)
            EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
    }
}

TEST(CliRefusals, WarningsAreToldAndDoNotStop) {
    // JD1's station typed as K5+120.500 where the coordinates chain it to K5+119.990.
    const Outcome r = run({"info", "--jd", fixture("circle_jd_mistyped.csv")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("point,owner,station,x,y,azimuth"), std::string::npos);
    EXPECT_EQ(r.err.rfind("警告：", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("circle_jd_mistyped.csv"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("JD1"), std::string::npos) << r.err;
}

// ---- LandXML as the route --------------------------------------------------------

TEST(CliLandXml, AFileOfOneAlignmentNeedsNoName) {
    // 100 m north, then a right quarter circle of R 100 to (200, 100).
    const Outcome r = run({"at", fixture("line_and_arc.xml")}, "50\n100 -5\n257.0796327\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "station,offset,x,y,azimuth,z\n"
                     "50.0000,0.0000,50.0000,0.0000,0.000000,\n"
                     "100.0000,-5.0000,100.0000,-5.0000,0.000000,\n"
                     "257.0796,0.0000,200.0000,100.0000,90.000000,\n");
}

TEST(CliLandXml, SeveralAlignmentsAreListedUnlessOneIsNamed) {
    const std::string file = CHEHENG_LANDXML_ROUTES;
    const Outcome list = run({"info", file});
    EXPECT_EQ(list.status, 2);
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(list.err,
              file + "：文件中有 3 条线路，请用 --alignment 名称 指明一条：\n  主线\n  匝道A\n  支线\n");

    // The main line ends where the published element table does; the 长链 of
    // 12.5 m at K8+000 makes its end K10+087.913.
    const Outcome end = run({"at", file, "--alignment", "主线", "--station", "K10+087.913", "--k"});
    EXPECT_EQ(end.status, 0) << end.err;
    ASSERT_EQ(lines(end.out).size(), 2u) << end.out;
    const auto f = fields(lines(end.out)[1]);
    EXPECT_EQ(f[0], "K10+087.9130");
    EXPECT_NEAR(num(f[2]), 39269.5055, 5e-4);
    EXPECT_NEAR(num(f[3]), 69417.3477, 5e-4);
    EXPECT_NEAR(num(f[4]), 300.7943356, 1e-6);
    EXPECT_FALSE(f[5].empty()); // the profile gives the elevation
    // The file's skipped content is told as a warning and does not stop it.
    EXPECT_NE(end.err.find("警告：" + file + "：未读入本程序不用的内容"), std::string::npos) << end.err;

    const Outcome wrong = run({"info", file, "--alignment", "匝道B"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("文件中没有名为“匝道B”的线路；有：“主线”、“匝道A”、“支线”"), std::string::npos)
        << wrong.err;
}

TEST(CliLandXml, TheCommandLineOfALandXmlRoute) {
    const std::string xml = fixture("line_and_arc.xml"), jd = fixture("circle_jd.csv");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"info", xml, "--jd", jd}, "LandXML 文件与 --jd、--elements 不能同时给"},
        {{"info", xml, "--profile", fixture("crest_profile.csv")}, "不能再用 --profile、--equations"},
        {{"info", "--jd", jd, "--alignment", "A"}, "--alignment 只用于 LandXML 文件"},
        {{"info", xml, xml}, "多余的参数"},
    };
    for (const Case& k : cases) {
        const Outcome r = run(k.args);
        EXPECT_EQ(r.status, 2) << k.says;
        EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
    }
    // A file that is not LandXML is refused with its name.
    const Outcome bad = run({"info", fixture("no_such_route.xml")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("no_such_route.xml"), std::string::npos) << bad.err;
}

} // namespace
} // namespace cheheng::cli
