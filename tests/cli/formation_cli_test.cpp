// cheheng-route on a route with a formation template and a superelevation table:
// at, formation (the 路基设计表 and the per-curve check), stakes --edges, slope, and
// the route workbook carrying both tables.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "core/number_text.h"
#include "exchange_test_support.h"
#include "record/xlsx_workbook.h"

namespace cheheng::cli {
namespace {

using test::lines;
using test::Outcome;
using test::run;

// One right-hand curve: BP at the origin heading north, JD1 1000 m north, EP on the
// azimuth 40°; R = 500, Ls = 60 both ends. Profile rising 1 % from 100.000 at
// K0+000. Two lanes of 3.5 m, earth shoulders 0.75 m at 3 %, crown 2 %, the design
// elevation at the subgrade edge (路基内边缘); the curve superelevated 6 % about the
// inner edge over its transitions and widened 1.0 m proportionally.
void writeRoute(const std::filesystem::path& dir, const std::string& jd = "JD1",
                const std::string& widening = "1.0") {
    const double a = 40 * 3.14159265358979323846 / 180;
    std::ostringstream ep;
    ep.precision(12);
    ep << "EP," << 1000 + 1000 * std::cos(a) << ',' << 1000 * std::sin(a) << ",,0,0,0\n";
    exchange::test::writeBytes(
        dir / "交点.csv", "交点号,X,Y,桩号,R,Ls1,Ls2\nBP,0,0,0,0,0,0\nJD1,1000,0,,500,60,60\n" + ep.str());
    exchange::test::writeBytes(dir / "竖曲线.csv", "桩号,高程,R\n0,100,0\n2000,120,0\n");
    exchange::test::writeBytes(
        dir / "标准横断面.csv",
        "侧别,行车道,土路肩,路拱横坡,土路肩横坡,填方坡率,挖方坡率,设计高程位置,超高渐变率\n"
        "左,3.5,0.75,2,3,1:1.5,1:1,路基内边缘,1/150\n"
        "右,3.5,0.75,2,3,1:1.5,1:1,,\n");
    exchange::test::writeBytes(dir / "超高加宽.csv", "交点号,超高横坡度,旋转轴,加宽值,加宽过渡方式\n" + jd +
                                                         ",6,绕内边线旋转," + widening + ",比例\n");
}

// ZH by the clothoid's shift and lengthening (series to Ls⁴/R³, some 1e-9 m here):
// p = Ls²/24R − Ls⁴/2688R³, q = Ls/2 − Ls³/240R², T = (R + p)·tan(α/2) + q, ZH = 1000 − T.
double zh() {
    const double R = 500, Ls = 60;
    const double p = Ls * Ls / (24 * R) - std::pow(Ls, 4) / (2688 * std::pow(R, 3));
    const double q = Ls / 2 - std::pow(Ls, 3) / (240 * R * R);
    return 1000 - ((R + p) * std::tan(20 * 3.14159265358979323846 / 180) + q);
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, ',');)
        out.push_back(f);
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

double num(const std::string& text) {
    const std::optional<double> v = parseNumber(text);
    EXPECT_TRUE(v) << text;
    return v.value_or(NAN);
}

// A row of a CSV by its header.
std::map<std::string, std::string> byHeader(const std::string& header, const std::string& row) {
    std::map<std::string, std::string> out;
    const std::vector<std::string> h = fields(header), r = fields(row);
    for (std::size_t i = 0; i < h.size() && i < r.size(); ++i)
        out[h[i]] = r[i];
    return out;
}

// The first row of a command's CSV output by its header.
std::map<std::string, std::string> firstRow(const std::string& output) {
    const std::vector<std::string> rows = lines(output);
    return byHeader(rows.at(0), rows.at(1));
}

// On the circular curve, at K0+900 (the profile at 100 + 9 = 109.000), the full
// superelevation of a new two-lane road against the subgrade edge's design
// elevation H: outer (left) edge H + b_J·i_J + (b_J + B)·i_h = 109 + 0.0225 + 0.465
// = 109.4875; centre H + 0.0225 + 3.5·0.06 = 109.2325; inner (right) edge after
// widening H + 0.0225 − (b_J + b)·i_h = 109.0225 − 0.105 = 108.9175, 3.5 + 1 + 0.75
// = 5.25 m out; the inner lane edge (the axis) 109.0225 at 3.5 m, the widened one
// 109.0225 − 0.06 at 4.5 m. In the run-off, 40 m past ZH (stage 2, i = 0.04,
// widening 40/60 m): the outer lane edge at H + 0.0225 + 7·0.04, H the profile there.
TEST(CliFormation, DesignTableAndAtFollowTheTemplateThroughTheCurve) {
    const exchange::test::TemporaryDirectory dir;
    writeRoute(dir.path());
    const std::string route = dir.path().string();

    const Outcome t = run({"formation", route, "--from", "900", "--to", "900"});
    ASSERT_EQ(t.status, 0) << t.err;
    const std::vector<std::string> rows = lines(t.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "桩号,设计高程,左横坡(%，向外下降为正),右横坡(%，向外下降为正),加宽值,加宽侧,"
                       "左路基边缘距离,左路基边缘高程,左行车道边缘距离,左行车道边缘高程,中桩高程,"
                       "右行车道边缘距离,右行车道边缘高程,右路基边缘距离,右路基边缘高程,内侧,超高阶段,曲线");
    EXPECT_EQ(rows[1], "K0+900.000,109.0000,-6.000,6.000,1.0000,右,4.2500,109.4875,3.5000,109.4425,109.2325,"
                       "4.5000,108.9625,5.2500,108.9175,右,全超高,JD1");

    const double x = zh() + 40;
    const double h = 100 + x / 100; // the profile there
    std::ostringstream station;
    station.precision(12);
    station << x;
    const Outcome a = run({"at", route, "--station", station.str(), "--offset", "-3.5"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(lines(a.out).size(), 2u);
    const auto at = firstRow(a.out);
    EXPECT_NEAR(num(at.at("z")), h + 0.0225 + 7 * 0.04, 1.5e-4);
    EXPECT_EQ(at.at("crossfall"), "-4.000");
}

// The run-off check: B = 7 m, Δi = i_h = 6 % about the inner edge, p = 1/150:
// 7·0.06·150 = 63 m, 65 m rounded up to 5 m; the given 60 m (the transition) is
// shorter. Outer side level 10 m and the critical section 20 m into the run-off
// (x₀ = i_G/i_h·L_c).
TEST(CliFormation, CurvesTableShowsTheRunoffCheckAndTheCriticalSections) {
    const exchange::test::TemporaryDirectory dir;
    writeRoute(dir.path());
    const Outcome c = run({"formation", dir.path().string(), "--curves"});
    ASSERT_EQ(c.status, 0) << c.err;
    const std::vector<std::string> rows = lines(c.out);
    ASSERT_EQ(rows.size(), 2u);
    const auto k = byHeader(rows[0], rows[1]);
    EXPECT_EQ(k.at("交点号"), "JD1");
    EXPECT_EQ(k.at("内侧"), "右");
    EXPECT_EQ(k.at("渐变率所需长度"), "63.000");
    EXPECT_EQ(k.at("取整"), "65.000");
    EXPECT_EQ(k.at("核对"), "短于所需");
    auto metres = [](const std::string& s) { // K0+837.906 as metres
        const std::size_t plus = s.find('+');
        return num(s.substr(1, plus - 1)) * 1000 + num(s.substr(plus + 1));
    };
    EXPECT_NEAR(metres(k.at("外侧横坡为0(入)")), zh() + 10, 1e-3);
    EXPECT_NEAR(metres(k.at("临界断面(入)")), zh() + 20, 1e-3);
    // On the way out the section leaves the one plane first, 20 m before the end of
    // the run-off, and the outer side is level 10 m later.
    EXPECT_NEAR(metres(k.at("外侧横坡为0(出)")) - metres(k.at("临界断面(出)")), 10, 2e-3);

    // The check is CSV: into a file of that name, never into one a spreadsheet opens
    // as a workbook.
    const std::string csv = (dir / "核对.csv").string(), book = (dir / "核对.xlsx").string();
    EXPECT_EQ(run({"formation", dir.path().string(), "--curves", "-o", csv}).status, 0);
    EXPECT_EQ(exchange::test::readBytes(csv), c.out);
    const Outcome refused = run({"formation", dir.path().string(), "--curves", "-o", book});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("超高核对表写成 CSV"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(book));
}

// Edge stakes at every break point, named in the tag; slope staking from the
// widened, superelevated inner edge: a rod 8 m right at K0+900 measured at 107.000
// lies 108.9175 − 107 = 1.9175 m below the hinge (fill, 1:1.5), so the toe is
// 5.25 + 1.5·1.9175 = 8.12625 m out and the rod is to move 0.12625 m outward.
TEST(CliFormation, EdgeStakesByNameAndSlopeStakingFromTheWidenedEdge) {
    const exchange::test::TemporaryDirectory dir;
    writeRoute(dir.path());
    const std::string route = dir.path().string();
    const Outcome s = run({"stakes", route, "--from", "900", "--to", "900", "--edges"});
    ASSERT_EQ(s.status, 0) << s.err;
    const std::vector<std::string> rows = lines(s.out);
    ASSERT_EQ(rows.size(), 6u); // the header, the centre stake, two a side
    // Left from the centre outward, then right.
    const std::string expected[][3] = {{"-3.5000", "109.4425", "行车道边缘"},
                                       {"-4.2500", "109.4875", "路基边缘"},
                                       {"4.5000", "108.9625", "行车道边缘"},
                                       {"5.2500", "108.9175", "路基边缘"}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto r = byHeader(rows[0], rows[i + 2]);
        EXPECT_EQ(r.at("offset"), expected[i][0]);
        EXPECT_EQ(r.at("z"), expected[i][1]);
        EXPECT_EQ(r.at("tag"), expected[i][2]);
    }

    // The batch check's and locate's dz against the template: 4 m right at K0+900
    // lies on the widened lane, 0.5 m beyond the axis at 109.0225 on the 6 % fall:
    // 109.0225 − 0.03 = 108.9925, so a point measured at 109.000 is 0.0075 high.
    const Outcome on = run({"at", route, "--station", "900", "--offset", "4"});
    ASSERT_EQ(on.status, 0) << on.err;
    const auto lane = firstRow(on.out);
    const Outcome l = run({"locate", route}, lane.at("x") + "," + lane.at("y") + ",109\n");
    ASSERT_EQ(l.status, 0) << l.err;
    const auto found = firstRow(l.out);
    EXPECT_EQ(found.at("z_design"), "108.9925");
    EXPECT_EQ(found.at("dz"), "0.0075");
    EXPECT_EQ(found.at("crossfall"), "6.000");

    const Outcome p = run({"at", route, "--station", "900", "--offset", "8"});
    ASSERT_EQ(p.status, 0) << p.err;
    const auto rod = firstRow(p.out);
    const Outcome sl = run({"slope", route}, rod.at("x") + "," + rod.at("y") + ",107\n");
    ASSERT_EQ(sl.status, 0) << sl.err;
    const auto r = firstRow(sl.out);
    EXPECT_NEAR(num(r.at("fill_cut")), 1.9175, 1e-4);
    EXPECT_NEAR(num(r.at("catch_offset")), 8.12625, 1.5e-4);
    EXPECT_NEAR(num(r.at("move")), 0.12625, 1.5e-4);
}

// The route written as a workbook carries both tables, and gives the same table.
TEST(CliFormation, WorkbookCarriesTheTemplateAndTheSuperelevation) {
    const exchange::test::TemporaryDirectory dir;
    std::filesystem::create_directory(dir / "route");
    writeRoute(dir / "route");
    const std::string book = (dir / "route.xlsx").string();
    ASSERT_EQ(run({"convert", (dir / "route").string(), book}).status, 0);
    const std::vector<std::string> args = {"formation", "--from", "800", "--to", "1000", "--keypoints"};
    std::vector<std::string> fromFolder = args, fromBook = args;
    fromFolder.insert(fromFolder.begin() + 1, (dir / "route").string());
    fromBook.insert(fromBook.begin() + 1, book);
    const Outcome a = run(fromFolder), b = run(fromBook);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_GT(lines(a.out).size(), 10u);
    // And back to a folder: the two tables' files, read again to the same table.
    ASSERT_EQ(run({"convert", book, (dir / "again").string()}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "again" / "标准横断面.csv"));
    fromFolder[1] = (dir / "again").string();
    EXPECT_EQ(run(fromFolder).out, a.out);
}

// The 路基设计表 as a workbook: one sheet, the header in row 1, numbers as numbers
// (the heights of the full-super row derived above).
TEST(CliFormation, DesignTableAsAWorkbookSheet) {
    const exchange::test::TemporaryDirectory dir;
    writeRoute(dir.path());
    const std::string book = (dir / "路基设计表.xlsx").string();
    const Outcome w = run({"formation", dir.path().string(), "--from", "880", "--to", "920", "-o", book});
    ASSERT_EQ(w.status, 0) << w.err;
    const XlsxWorkbook wb = XlsxWorkbook::read(exchange::test::readBytes(dir / "路基设计表.xlsx"));
    ASSERT_EQ(wb.sheets().size(), 1u);
    EXPECT_EQ(wb.sheets()[0].name, "路基设计表");
    const std::vector<XlsxRow> rows = wb.rows(0);
    ASSERT_EQ(rows.size(), 4u); // the header and K0+880, K0+900, K0+920
    auto cell = [&](const XlsxRow& row, int column) -> const XlsxCell& {
        for (const auto& [c, v] : row.cells)
            if (c == column) return v;
        static const XlsxCell none;
        return none;
    };
    EXPECT_EQ(cell(rows[0], 1).text, "桩号");
    EXPECT_EQ(cell(rows[2], 1).text, "K0+900.000");
    EXPECT_EQ(cell(rows[2], 2).kind, XlsxCell::Kind::Number);
    EXPECT_EQ(cell(rows[2], 2).number, 109);
    EXPECT_NEAR(cell(rows[2], 8).number, 109.4875, 1e-12);  // 左路基边缘高程
    EXPECT_NEAR(cell(rows[2], 15).number, 108.9175, 1e-12); // 右路基边缘高程
    EXPECT_EQ(cell(rows[2], 6).text, "右");
}

// The stake list's workbook with the template's edges: a group of columns for each
// break point, by name, the K0+900 heights as in the design table.
TEST(CliFormation, StakeWorkbookHasAColumnGroupForEveryBreakPoint) {
    const exchange::test::TemporaryDirectory dir;
    writeRoute(dir.path());
    const std::string book = (dir / "逐桩.xlsx").string();
    const Outcome w = run({"stakes", dir.path().string(), "--from", "900", "--to", "900", "--edges",
                           "--format", "xlsx", "-o", book});
    ASSERT_EQ(w.status, 0) << w.err;
    const std::vector<XlsxRow> rows =
        XlsxWorkbook::read(exchange::test::readBytes(dir / "逐桩.xlsx")).rows(0);
    ASSERT_EQ(rows.size(), 2u);
    std::map<std::string, double> byName;
    for (const auto& [c, v] : rows[0].cells)
        for (const auto& [c2, v2] : rows[1].cells)
            if (c2 == c && v2.kind == XlsxCell::Kind::Number) byName[v.text] = v2.number;
    EXPECT_NEAR(byName.at("左行车道边缘 高程"), 109.4425, 1e-12);
    EXPECT_NEAR(byName.at("左路基边缘 高程"), 109.4875, 1e-12);
    EXPECT_NEAR(byName.at("右行车道边缘 偏距"), 4.5, 1e-12);
    EXPECT_NEAR(byName.at("右路基边缘 高程"), 108.9175, 1e-12);
}

// LandXML carries the superelevation by its critical stations (no widening, no
// template, no axis: the template is given beside it, the axis is the inner edge's
// by default), and the route read back gives the same 路基设计表.
TEST(CliFormation, LandXmlCarriesTheSuperelevationByItsStations) {
    const exchange::test::TemporaryDirectory dir;
    std::filesystem::create_directory(dir / "route");
    writeRoute(dir / "route", "JD1", "0");
    const std::string xml = (dir / "route.xml").string();
    const Outcome c = run({"convert", (dir / "route").string(), xml});
    ASSERT_EQ(c.status, 0) << c.err;
    const std::string text = exchange::test::readBytes(dir / "route.xml");
    EXPECT_NE(text.find("<FullSuperelev>6</FullSuperelev>"), std::string::npos);
    // Every 10 m across the curve (the key points of a plan of elements, as LandXML
    // gives it, are not those of a JD's curve).
    const std::vector<std::string> rows = {"formation", "--from", "700", "--to", "1300", "--interval", "10"};
    std::vector<std::string> fromFolder = rows, fromXml = rows;
    fromFolder.insert(fromFolder.begin() + 1, (dir / "route").string());
    fromXml.insert(fromXml.begin() + 1, xml);
    fromXml.insert(fromXml.end(), {"--formation", (dir / "route" / "标准横断面.csv").string()});
    const Outcome a = run(fromFolder), b = run(fromXml);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // The curve's name is its full superelevation's start station in the file.
    std::string name;
    for (const std::string& line : lines(b.out))
        if (line.starts_with("K0+900.000,")) name = line.substr(line.rfind(',') + 1);
    EXPECT_EQ(name, "K0+847.909"); // ZH + Ls, T = (R + p)·tan 20° + q = 212.091
    std::string expected = a.out;
    for (std::size_t at = expected.find(",JD1"); at != std::string::npos; at = expected.find(",JD1", at))
        expected.replace(at + 1, 3, name);
    EXPECT_EQ(b.out, expected);
    // Without a template the superelevation is kept, unused, and said so.
    const Outcome n = run({"info", xml});
    EXPECT_EQ(n.status, 0) << n.err;
    EXPECT_NE(n.err.find("超高未用于高程"), std::string::npos) << n.err;
}

TEST(CliFormation, RefusalsNameTheFileAndTheRow) {
    const exchange::test::TemporaryDirectory dir;
    writeRoute(dir.path(), "JD7");
    const Outcome r = run({"formation", dir.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("超高加宽.csv"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("线路没有交点 JD7"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("第2行"), std::string::npos) << r.err;

    const exchange::test::TemporaryDirectory plain;
    writeRoute(plain.path());
    std::filesystem::remove(plain / "标准横断面.csv");
    std::filesystem::remove(plain / "超高加宽.csv");
    const Outcome n = run({"formation", plain.path().string()});
    EXPECT_EQ(n.status, 2);
    EXPECT_NE(n.err.find("没有标准横断面"), std::string::npos) << n.err;
}

} // namespace
} // namespace cheheng::cli
