// The route's tables read from CSV files: headers in any order and in the forms
// designers write them, cells in K-notation and DMS, files in GBK or UTF-8, and
// every refusal with its message.
#include <gtest/gtest.h>

#include <cmath>

#include "exchange/route_csv.h"
#include "exchange/text_file.h"
#include "exchange_test_support.h"
#include "route/alignment.h"
#include "route/stationing.h"

namespace cheheng::exchange {
namespace {

using route::StationValue;

// The forms of an endless radius in the files (∞, INF, an empty cell, 99999999.999) are all
// expected to read as this one value, so exact comparison works.
constexpr double kInf = route::kStraightRadius;

// Keeps the order of the list, so the tests that compare it check the wording, the count and the
// sequence of the messages at once.
std::vector<std::string> described(const std::vector<FileDiagnostic>& list) {
    std::vector<std::string> out;
    for (const FileDiagnostic& d : list)
        out.push_back(describe(d));
    return out;
}

// The table of tests/exchange/fixtures/jd-gbk.csv, as UTF-8: headers in another
// order, with units, and columns the reader does not use.
constexpr std::string_view kJdUtf8 = "交点号,转角,Y(E),X(N),R(m),Ls1(m),Ls2(m),交点桩号,T1,备注\r\n"
                                     "BP,,500000.000,3000000.000,,,,K0+000.000,,起点\r\n"
                                     "JD1,右 43°36′,500300.000,3000400.000,300,0,0,K0+500.000,119.99,\r\n"
                                     "JD2,,500800,3000450,500,60,80,,,\r\n"
                                     "EP,,501200.000,3000900.000,,,,,,终点\r\n";

void expectJdTable(const Read<route::JdTable>& read) {
    // A failed ASSERT returns from this helper only. The message prints the first error, and
    // guards against an empty list.
    ASSERT_TRUE(read.ok()) << (read.errors.empty() ? "" : describe(read.errors[0]));
    EXPECT_TRUE(read.warnings.empty());
    const auto& rows = read.value->rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "BP");
    // X is the northing and comes first in Point, although the file gives Y(E) before X(N):
    // columns are found by header, not by position.
    EXPECT_EQ(rows[0].point, (route::Point{3000000, 500000}));
    EXPECT_EQ(rows[0].station, (StationValue{0, 0}));
    // An empty radius at the route's start reads as 0, not as an error; an intersection without
    // one is refused, as the refusal cases show.
    EXPECT_EQ(rows[0].radius, 0);
    EXPECT_EQ(rows[1].name, "JD1");
    EXPECT_EQ(rows[1].point, (route::Point{3000400, 500300}));
    EXPECT_EQ(rows[1].station, (StationValue{500, 0}));
    EXPECT_EQ(rows[1].radius, 300);
    // An empty station at a later row stays absent and is not turned into 0, which would be a real
    // station.
    EXPECT_EQ(rows[2].station, std::nullopt);
    EXPECT_EQ(rows[2].radius, 500);
    EXPECT_EQ(rows[2].ls1, 60);
    EXPECT_EQ(rows[2].ls2, 80);
    EXPECT_EQ(rows[3].name, "EP");
    EXPECT_EQ(rows[3].point, (route::Point{3000900, 501200}));
    EXPECT_EQ(rows[3].line, 5);
}

TEST(JdCsv, HeadersInAnyOrderWithUnitsAndExtraColumnsInUtf8WithOrWithoutBomAndInGbk) {
    expectJdTable(readJdCsvBytes(kJdUtf8, "jd.csv"));
    // The three BOM bytes must be dropped before the headers are matched, or the first column
    // would not be recognised as 交点号.
    expectJdTable(readJdCsvBytes("\xEF\xBB\xBF" + std::string(kJdUtf8), "jd.csv"));
    // The same table saved in GBK, as a spreadsheet on Chinese Windows saves it.
    const std::string gbk = test::readBytes(test::fixture("jd-gbk.csv"));
    // Makes sure the fixture is still in GBK, two bytes to each character. If an editor had saved
    // it as UTF-8, the check after this would pass without testing the conversion.
    ASSERT_EQ(gbk.substr(0, 6), "\xBD\xBB\xB5\xE3\xBA\xC5"); // 交点号
    expectJdTable(readJdCsv(test::fixture("jd-gbk.csv")));
}

TEST(JdCsv, OneLsColumnServesBothEndsAndBlankLinesAreSkipped) {
    const auto read = readJdCsvBytes("\n\njd,x,y,桩号,半径,缓和曲线长\n"
                                     "BP,0,0,0,,\n\n,,,,,\n"
                                     "JD1,100,100,,400,70\n"
                                     "EP,200,0,,,\n",
                                     "jd.csv");
    ASSERT_TRUE(read.ok());
    const auto& rows = read.value->rows;
    ASSERT_EQ(rows.size(), 3u);
    // The single column gives 70 for both ends.
    EXPECT_EQ(rows[1].ls1, 70);
    EXPECT_EQ(rows[1].ls2, 70);
    EXPECT_EQ(rows[1].line, 7);
}

TEST(JdCsv, ATitleAndNotesAboveTheHeaderAreLeftUnreadAndAChineseNameMayCarryItsLatinOne) {
    // A design's 直线、曲线及转角表 as exported: a title, a note, then the header, where
    // "半径R(m)" and "北坐标X" name R and X.
    const auto read = readJdCsvBytes("直线、曲线及转角表,,,,,,\r\n"
                                     "单位：m,,,,,,\r\n"
                                     "交点号,北坐标X,东坐标Y,交点桩号,半径R(m),Ls1,Ls2\r\n"
                                     "BP,0,0,K0+000,,,\r\n"
                                     "JD1,100,100,,400,70,60\r\n"
                                     "EP,200,0,,,,\r\n",
                                     "jd.csv");
    ASSERT_TRUE(read.ok()) << (read.errors.empty() ? "" : describe(read.errors[0]));
    // Reading succeeds, but the user is told which line was taken as the header, so that a wrong
    // choice can be noticed.
    EXPECT_EQ(described(read.warnings),
              (std::vector<std::string>{"jd.csv 第3行：表头在第3行，其上的行（表名、说明）未读"}));
    const auto& rows = read.value->rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].point, (route::Point{100, 100}));
    EXPECT_EQ(rows[1].radius, 400);
    EXPECT_EQ(rows[1].ls2, 60);
    EXPECT_EQ(rows[1].line, 5);
    // Where no row names every column, the first row is the header and its faults
    // are told, as ever.
    const auto none = readJdCsvBytes("直线、曲线及转角表\r\n交点号,X,Y,桩号\r\nBP,0,0,0\r\n", "jd.csv");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(describe(none.errors.front()), "jd.csv 第1行：缺少“交点号”列（交点号）");
}

// The published element table of the route data, one azimuth written in DMS and
// stations in K-notation.
TEST(ElementCsv, PublishedTableWithKNotationAndDmsCells) {
    // One table mixes the accepted forms: stations as K8+552.052 or 8752.052, azimuths in decimal
    // degrees, with degree signs or as three numbers with spaces, and straight ends as ∞, INF or
    // 99999999.999. Each station is the one before plus its length: 7000 + 1552.052 = 8552.052.
    const auto read =
        readElementCsvBytes("起点桩号,X,Y,方位角,长度,起点半径,终点半径,转向\r\n"
                            "K7+000,39351.594,72418.7097,257.8746719,1552.052,∞,∞,\r\n"
                            "K8+552.052,39025.584,70901.283,257°52′28.81884″,200,INF,1800,右\r\n"
                            "8752.052,38987.2071,70705.0275,261.0577708,1148.361,1800,1800,右\r\n"
                            "9900.413,39170.3263,69590.9925,297 36 40.45212,200,1800,99999999.999,1\r\n",
                            "el.csv");
    ASSERT_TRUE(read.ok()) << describe(read.errors.at(0));
    EXPECT_TRUE(read.warnings.empty());
    const auto& rows = read.value->rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].station, (StationValue{7000, 0}));
    EXPECT_EQ(rows[0].start, (route::Point{39351.594, 72418.7097}));
    EXPECT_EQ(rows[0].length, 1552.052);
    EXPECT_EQ(rows[0].startRadius, kInf);
    // An empty turn is accepted here because both radii are endless; on a curve it is an error.
    EXPECT_EQ(rows[0].turn, 0);
    EXPECT_EQ(rows[1].station, (StationValue{8552.052, 0}));
    // 257°52′28.81884″ = 257 + 52/60 + 28.81884/3600
    EXPECT_NEAR(*rows[1].azimuth, 257.8746719, 1e-9);
    EXPECT_EQ(rows[1].startRadius, kInf);
    EXPECT_EQ(rows[1].endRadius, 1800);
    EXPECT_EQ(rows[1].turn, 1);
    EXPECT_EQ(rows[2].startRadius, 1800);
    // The spaced form is read as degrees, minutes and seconds: 297 + 36/60 + 40.45212/3600 =
    // 297.6112367.
    EXPECT_NEAR(*rows[3].azimuth, 297.6112367, 1e-9);
    // The large number is a way of writing a straight end, so it becomes the same value as ∞ and
    // not a radius of 99999999.999.
    EXPECT_EQ(rows[3].endRadius, kInf);
    EXPECT_EQ(rows[3].turn, 1);
}

// The turns and radii as read mean what the road model takes them to: the
// published table, built, ends where the source says (X 39269.5055, Y 69417.3477,
// azimuth 300.7943356 at 10100.413), within the table's rounding.
TEST(ElementCsv, ThePublishedTableReadAndBuiltEndsWhereTheSourceSays) {
    // Both spellings of a right turn must give the same geometry, not just the same field.
    for (const std::string right : {"右", "1"}) {
        SCOPED_TRACE(right);
        // Only the first element carries station, point and azimuth. The later rows leave them
        // empty and continue from the end of the element before, so an error in one element shows
        // at the end of the route.
        const auto read = readElementCsvBytes("起点桩号,X,Y,方位角,长度,起点半径,终点半径,转向\n"
                                              "K7+000,39351.594,72418.7097,257.8746719,1552.052,,,\n"
                                              ",,,,200,,1800," +
                                                  right + "\n,,,,1148.361,1800,1800," + right +
                                                  "\n,,,,200,1800,∞," + right + "\n",
                                              "el.csv");
        ASSERT_TRUE(read.ok());
        // The stationing starts at 7000, the first element's station, with no station equations.
        const auto stationing = route::Stationing::make(7000, {});
        ASSERT_TRUE(stationing.ok());
        const auto plan = route::Alignment::fromElements(*read.value, *stationing.value);
        ASSERT_TRUE(plan.ok());
        // 7000 + 1552.052 + 200 + 1148.361 + 200 = 10100.413, so distances run on from the
        // starting station and not from 0.
        EXPECT_NEAR(plan.value->endDistance(), 10100.413, 1e-9);
        const route::PlanPoint end = plan.value->at(plan.value->endDistance());
        // The looser limits here allow for the rounding of the published figures, which is carried
        // through four elements. The distance above is a plain sum and is held to 1e-9.
        EXPECT_NEAR(end.point.x, 39269.5055, 1e-3);
        EXPECT_NEAR(end.point.y, 69417.3477, 1e-3);
        EXPECT_NEAR(end.azimuth, 300.7943356, 1e-6);
    }
    // Signed radii without a turn column: negative turns left, so the same table
    // with its radii negative mirrors the bend to the other side.
    const auto left = readElementCsvBytes("起点桩号,X,Y,方位角,长度,起点半径,终点半径\n"
                                          "K7+000,39351.594,72418.7097,257.8746719,1552.052,,\n"
                                          ",,,,200,,-1800\n,,,,1148.361,-1800,-1800\n,,,,200,-1800,\n",
                                          "el.csv");
    ASSERT_TRUE(left.ok());
    // The stationing is the one already checked in the loop above, so its value is taken directly.
    // The bend to the right turned the azimuth by 42.9196637 degrees; to the left the same amount
    // is subtracted.
    const auto plan = route::Alignment::fromElements(*left.value, *route::Stationing::make(7000, {}).value);
    ASSERT_TRUE(plan.ok());
    // Azimuth at the end: 257.8746719 - (300.7943356 - 257.8746719).
    EXPECT_NEAR(plan.value->at(plan.value->endDistance()).azimuth, 214.9550082, 1e-6);
}

TEST(ElementCsv, EveryWayOfWritingAStraightEndAndEveryWayOfWritingTheTurn) {
    // The first four rows use eight forms of a straight end between them: empty, 0, ∞, INF, 1E45,
    // 99999999.999, 无穷 and inf. The turn column uses 左, 右偏, 0, -1, L and R as well as an empty
    // cell.
    const auto read = readElementCsvBytes("桩号,X,Y,方位角(度.分秒),长度,起点半径,终点半径,偏向\n"
                                          "0,0,0,257.5228,10,,0,\n"
                                          ",,,,10,∞,INF,左\n"
                                          ",,,,10,1E45,99999999.999,右偏\n"
                                          ",,,,10,无穷,inf,0\n"
                                          ",,,,10,500,600,-1\n"
                                          ",,,,10,500,,L\n"
                                          ",,,,10,,500,R\n",
                                          "el.csv");
    ASSERT_TRUE(read.ok()) << describe(read.errors.at(0));
    const auto& rows = read.value->rows;
    ASSERT_EQ(rows.size(), 7u);
    // 度.分秒 where the header says so: 257°52′28″.
    EXPECT_NEAR(*rows[0].azimuth, 257 + 52 / 60.0 + 28 / 3600.0, 1e-12);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].startRadius, kInf);
        EXPECT_EQ(rows[i].endRadius, kInf);
    }
    // A turn written on an element with two straight ends is kept as it is and not reset to 0.
    EXPECT_EQ(rows[1].turn, -1);
    EXPECT_EQ(rows[2].turn, 1);
    EXPECT_EQ(rows[4].turn, -1);
    EXPECT_EQ(rows[4].endRadius, 600);
    // One finite radius is enough to make the element a curve, so the turn matters here although
    // the end radius is empty.
    EXPECT_EQ(rows[5].turn, -1);
    EXPECT_EQ(rows[6].turn, 1);
    // Empty cells stay absent, so the road model can tell an element that continues the one before
    // from one that starts at 0.
    EXPECT_FALSE(rows[1].station.has_value());
    EXPECT_FALSE(rows[1].start.has_value());
    EXPECT_FALSE(rows[1].azimuth.has_value());
}

TEST(ElementCsv, WithoutATurnColumnTheRadiiAreSignedAndAWarningSaysSo) {
    // The sign of either radius gives the turn. In the first row the start is empty and only the
    // end, -300, decides; in the last both are empty and nothing turns.
    const auto read = readElementCsvBytes("起点桩号,X,Y,方位角,长度,起点半径,终点半径\n"
                                          "0,0,0,90,100,,-300\n"
                                          "100,,,,50,-300,-300\n"
                                          "150,,,,80,300,\n"
                                          "230,,,,80,,\n",
                                          "el.csv");
    ASSERT_TRUE(read.ok());
    const auto& rows = read.value->rows;
    EXPECT_EQ(rows[0].turn, -1);
    // The sign moves into turn and the radius is stored positive, so -300 becomes 300 with turn
    // -1. This is the same form that a file with a turn column gives.
    EXPECT_EQ(rows[0].endRadius, 300);
    EXPECT_EQ(rows[1].turn, -1);
    EXPECT_EQ(rows[1].startRadius, 300);
    EXPECT_EQ(rows[2].turn, 1);
    EXPECT_EQ(rows[3].turn, 0);
    // The warning names the header line and appears once for the file, not once for each row.
    EXPECT_EQ(
        described(read.warnings),
        std::vector<std::string>{"el.csv 第1行：没有“转向”列：按半径的正负定转向（负为左转，正为右转）"});
}

TEST(ProfileSectionAndEquationCsv, ReadWithTheirOwnColumns) {
    // The radius may be empty at the ends of a profile, and the curve type may be left empty with
    // it.
    const auto profile = readProfileCsvBytes("桩号,高程,R,竖曲线类型\n"
                                             "K0+000,100.000,,\n"
                                             "K0+300,106.000,3000,抛物线\n"
                                             "K0+700,102.000,5000,圆\n"
                                             "K1+040#2,104.5,0,\n",
                                             "pf.csv");
    ASSERT_TRUE(profile.ok());
    const auto& pvis = profile.value->rows;
    ASSERT_EQ(pvis.size(), 4u);
    EXPECT_EQ(pvis[0].radius, 0);
    EXPECT_EQ(pvis[1].kind, route::VerticalCurveKind::Parabola);
    EXPECT_EQ(pvis[2].kind, route::VerticalCurveKind::Circle);
    EXPECT_EQ(pvis[2].radius, 5000);
    // The number after # is kept apart from the metres: K1+040#2 gives 1040 and 2.
    EXPECT_EQ(pvis[3].station, (StationValue{1040, 2}));
    EXPECT_EQ(pvis[3].elevation, 104.5);

    // A percent sign may stand in the header or in the cell, in half or full width, and a slope
    // may be 1:m with either colon or m alone.
    const auto sections = readSectionCsvBytes("桩号,左宽,左横坡(%),右宽,右横坡,左填方坡率,右挖方坡率\n"
                                              "0,7.5,2,7.5,2%,1:1.5,\n"
                                              "K0+200,7.5,-3,8,3％,1：1.5,0.75\n",
                                              "xs.csv");
    ASSERT_TRUE(sections.ok()) << describe(sections.errors.at(0));
    const auto& xs = sections.value->rows;
    ASSERT_EQ(xs.size(), 2u);
    // The figure stays in percent: 2% is stored as 2, not 0.02.
    EXPECT_EQ(xs[0].rightCrossfall, 2);
    EXPECT_EQ(xs[0].leftFill, 1.5);
    // An empty cell and a column that the file does not have at all (leftCut) both read as absent,
    // which differs from a slope of 0.
    EXPECT_EQ(xs[0].rightCut, std::nullopt);
    EXPECT_EQ(xs[0].leftCut, std::nullopt);
    EXPECT_EQ(xs[1].station.value, 200);
    EXPECT_EQ(xs[1].leftCrossfall, -3);
    EXPECT_EQ(xs[1].rightWidth, 8);
    EXPECT_EQ(xs[1].rightCrossfall, 3);
    // Written without the leading 1:, the number is taken as m itself.
    EXPECT_EQ(xs[1].rightCut, 0.75);

    const auto equations =
        readEquationCsvBytes("断前桩号,断后桩号\nK1+040.000,K1+000.000\nK2+500,2510.5\n", "eq.csv");
    ASSERT_TRUE(equations.ok());
    const auto& eqs = equations.value->rows;
    ASSERT_EQ(eqs.size(), 2u);
    // A station equation may step back: what was 1040 before the point is 1000 after it, so ahead
    // may be smaller than back.
    EXPECT_EQ(eqs[0].back, 1040);
    EXPECT_EQ(eqs[0].ahead, 1000);
    // Both forms of station are accepted within one row; this cell was plain metres.
    EXPECT_EQ(eqs[1].ahead, 2510.5);
}

enum class Kind { Jd, Elements, Profile, Sections, Equations };

std::pair<bool, std::vector<std::string>> readAs(Kind kind, std::string_view bytes, const std::string& file) {
    // The readers return different table types. The generic lambda reduces each to its success and
    // its messages, so that a single list of cases can hold all five tables.
    const auto result = [](const auto& read) { return std::pair{read.ok(), described(read.errors)}; };
    switch (kind) {
    case Kind::Jd:
        return result(readJdCsvBytes(bytes, file));
    case Kind::Elements:
        return result(readElementCsvBytes(bytes, file));
    case Kind::Profile:
        return result(readProfileCsvBytes(bytes, file));
    case Kind::Sections:
        return result(readSectionCsvBytes(bytes, file));
    case Kind::Equations:
        // The last table is read after the switch, so the function returns a value whichever way
        // it is left.
        break;
    }
    return result(readEquationCsvBytes(bytes, file));
}

constexpr std::string_view kJdHeader = "交点号,X,Y,桩号,R,Ls1,Ls2\n";
constexpr std::string_view kElementHeader = "起点桩号,X,Y,方位角,长度,起点半径,终点半径,转向\n";

TEST(RouteCsvRefusals, EachTableIsTakenWholeOrRefusedNamingFileRowAndColumn) {
    struct Case {
        Kind kind;
        std::string bytes;
        // The complete list in the order reported. A case fails if a message is missing, added or
        // out of place.
        std::vector<std::string> errors;
    };
    // Copied into strings because a string_view cannot be joined to a literal with +.
    const std::string jd(kJdHeader), el(kElementHeader);
    const Case cases[] = {
        {Kind::Jd,
         jd + "BP,0,0,0,,,\nJD1,1,1,,300,0,0\nJD2,2,0,,300,0,0\nJD3,3,1,,3O0,0,0\nEP,4,0,,,,\n",
         {"jd.csv 第5行 R 列：半径不是数字“3O0”"}},
        {Kind::Jd,
         "交点号,X,Y,桩号,Ls1\nBP,0,0,0,\n",
         {"jd.csv 第1行：缺少“R”列（半径）", "jd.csv 第1行：缺少“Ls2”列（第二缓和曲线长）"}},
        {Kind::Jd, jd + "BP,0,0,0,,,\nJD1,1,1,,,0,0\nEP,4,0,,,,\n", {"jd.csv 第3行 R 列：缺少半径"}},
        {Kind::Jd,
         jd + "BP,0,0,,,,\nEP,4,0,,,,\n",
         {"jd.csv 第2行 桩号 列：缺少桩号：第一行（起点）须给出起点桩号"}},
        {Kind::Jd,
         jd + "BP,0,0,0,,,\nJD1,1,1,K1+34.5,300,0,0\nEP,4,0,,,,\n",
         {"jd.csv 第3行 桩号 列：桩号“K1+34.5”不能识别（桩号格式有误：“+”后应为三位米数，如 K1+034.500）"}},
        {Kind::Jd,
         "交点号,X,X坐标,Y,桩号,R,Ls1,Ls2\nBP,0,0,0,0,,,\n",
         {"jd.csv 第1行：“X”与“X坐标”两列都是“X 坐标”，不能确定用哪一列"}},
        {Kind::Jd,
         "交点号,X(E),Y,桩号,R,Ls1,Ls2\nBP,0,0,0,,,\n",
         {"jd.csv 第1行 X(E) 列：列名“X(E)”中的单位不能识别", "jd.csv 第1行：缺少“X”列（X 坐标）"}},
        {Kind::Jd,
         "交点号,X,Y,桩号,R,Ls,Ls1\nBP,0,0,0,,,\n",
         {"jd.csv 第1行：“Ls”与“Ls1”不能同时给出：缓和曲线长要么两端共用一列，要么分作 Ls1、Ls2 两列"}},
        {Kind::Jd,
         jd + "BP,x,0,0,,,\nJD1,1,1,,-,0,0\nEP,4,,,,,\n",
         {"jd.csv 第2行 X 列：X 坐标不是数字“x”", "jd.csv 第3行 R 列：半径不是数字“-”",
          "jd.csv 第4行 Y 列：缺少 Y 坐标"}},
        {Kind::Jd, "", {"jd.csv：文件是空的，没有表头"}},
        {Kind::Jd, "\r\n" + jd + "\r\n", {"jd.csv：表中只有表头，没有数据行"}},
        {Kind::Jd,
         jd + "BP,0,0,0,,,\n\xD7\xAE\xFF,1,1,,300,0,0\nEP,4,0,,,,\n",
         {"jd.csv 第3行：此行有读不出的字节（文件按 UTF-8 读取；表格应存为 UTF-8 或 GBK）"}},
        {Kind::Jd,
         jd + "BP,0,0,0,,,\n\"JD1,1,1,,300,0,0\nEP,4,0,,,,\n",
         {"jd.csv 第3行：引号没有闭合：此行起的引号到文件末尾都没有配对"}},
        {Kind::Elements,
         el + "0,0,0,30°75′,100,,,\n",
         {"el.csv 第2行 方位角 列：起点方位角“30°75′”不能识别（角度有误：分应小于 60）"}},
        {Kind::Elements, el + "0,0,0,,100,,,\n", {"el.csv 第2行 方位角 列：缺少起点方位角"}},
        {Kind::Elements,
         "起点桩号,X,Y,方位角(rad),长度,起点半径,终点半径,转向\n0,0,0,1,100,,,\n",
         {"el.csv 第1行 方位角(rad) 列：列名“方位角(rad)”中的单位不能识别",
          "el.csv 第1行：缺少“方位角”列（起点方位角）"}},
        {Kind::Elements,
         el + "0,0,0,0,100,,,\n100,5,,,50,,,\n",
         {"el.csv 第3行 Y 列：缺少起点 Y 坐标（已给出起点 X 坐标）"}},
        {Kind::Elements,
         el + "0,0,0,0,100,,,\n100,,,,50,300,300,\n",
         {"el.csv 第3行 转向 列：缺少转向：曲线线元须注明左转或右转"}},
        {Kind::Elements,
         el + "0,0,0,0,100,,,\n100,,,,50,300,300,左右\n",
         {"el.csv 第3行 转向 列：转向应为 左/右 或 -1/1，不能识别“左右”"}},
        {Kind::Elements,
         el + "0,0,0,0,100,,,\n100,,,,50,-1800,,左\n",
         {"el.csv 第3行 起点半径 列：已有“转向”列，起点半径不应为负“-1800”"}},
        {Kind::Elements,
         el + "0,0,0,0,100,,,\n100,,,,五十,3O0,,左\n",
         {"el.csv 第3行 长度 列：长度不是数字“五十”", "el.csv 第3行 起点半径 列：起点半径不是数字“3O0”"}},
        {Kind::Elements,
         "起点桩号,X,Y,方位角,长度,起点半径,终点半径\n0,0,0,0,100,300,-500\n",
         {"el.csv 第2行 终点半径 列：起点半径与终点半径正负相反，定不出转向"}},
        {Kind::Profile,
         "桩号,高程,R,竖曲线类型\n0,100,,\n300,106,3000,椭圆\n",
         {"pf.csv 第3行 竖曲线类型 列：竖曲线类型应为 抛物线 或 圆，不能识别“椭圆”"}},
        {Kind::Profile, "桩号,高程\n0,100\n", {"pf.csv 第1行：缺少“R”列（竖曲线半径）"}},
        {Kind::Profile, "桩号,高程,R\n0,,\n", {"pf.csv 第2行 高程 列：缺少高程"}},
        {Kind::Sections,
         "桩号,左宽,左横坡,右宽,右横坡,左填方坡率\n0,7.5,2,7.5,2,1:\n",
         {"xs.csv 第2行 左填方坡率 列：左填方坡率应为 1:m 或 m，不能识别“1:”"}},
        {Kind::Sections,
         "桩号,左宽,左横坡,右宽,右横坡\n0,7.5,2,7.5,2‰\n",
         {"xs.csv 第2行 右横坡 列：右横坡不是数字“2‰”"}},
        {Kind::Equations,
         "断前桩号,断后桩号\nK1+040,K1+000#2\n",
         {"eq.csv 第2行 断后桩号 列：断链桩号不写段号“K1+000#2”"}},
        {Kind::Equations, "断前,断后\n1040,\n", {"eq.csv 第2行 断后 列：缺少断后桩号"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The expected messages begin with these names, so each table must be read under the name
        // its cases use.
        const char* file = c.kind == Kind::Jd         ? "jd.csv"
                           : c.kind == Kind::Elements ? "el.csv"
                           : c.kind == Kind::Profile  ? "pf.csv"
                           : c.kind == Kind::Sections ? "xs.csv"
                                                      : "eq.csv";
        const auto [ok, errors] = readAs(c.kind, c.bytes, file);
        EXPECT_FALSE(ok);
        // Compared even when the success flag is wrong, so a failure shows what was reported.
        EXPECT_EQ(errors, c.errors);
    }
}

// A GBK file with a byte no encoding reads: refused naming the line, read as GBK.
TEST(RouteCsvRefusals, ADamagedLineOfAGbkFileIsNamed) {
    std::string bytes = test::readBytes(test::fixture("jd-gbk.csv"));
    // Digits are the same bytes in GBK and ASCII, so the search works on the raw file. JD2 is its
    // fourth line. The byte 0xFF occurs in no GBK character, so the line cannot be decoded, while
    // the other lines still show the file to be GBK.
    bytes.replace(bytes.find("500800"), 6, "5008\xFF");
    const auto read = readJdCsvBytes(bytes, "jd.csv");
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(described(read.errors),
              std::vector<std::string>{
                  "jd.csv 第4行：此行有读不出的字节（文件按 GBK 读取；表格应存为 UTF-8 或 GBK）"});
}

TEST(RouteCsvRefusals, AFileThatCannotBeReadIsNamed) {
    test::TemporaryDirectory dir;
    // The folder was just made and is empty, so the file does not exist. The failure comes back as
    // a diagnostic and not as an exception.
    const auto missing = readJdCsv(dir / "jd.csv");
    EXPECT_FALSE(missing.ok());
    // Here the full path is given, whereas the readers that take bytes use the name they are
    // handed.
    EXPECT_EQ(described(missing.errors), std::vector<std::string>{pathText(dir / "jd.csv") + "：文件不存在"});
    // A folder exists, so it needs its own message: "does not exist" would be untrue.
    const auto folder = readProfileCsv(dir.path());
    EXPECT_EQ(described(folder.errors),
              std::vector<std::string>{pathText(dir.path()) + "：这是一个文件夹，不是文件"});
}

TEST(FileDiagnostics, DescribeNamesFileSheetRowAndColumnAndInFilePlacesARouteDiagnostic) {
    // The fields are file, sheet, line, column and message. The parts that are empty are left out
    // together with their wording, as the next check shows for the sheet and the column.
    EXPECT_EQ(describe({"路线.xlsx", "交点", 3, "R", "半径不是数字“a”"}),
              "路线.xlsx 工作表“交点” 第3行 R 列：半径不是数字“a”");
    EXPECT_EQ(describe({"jd.csv", "", 7, "", "JD3 与 JD4 的曲线重叠 2.345 m"}),
              "jd.csv 第7行：JD3 与 JD4 的曲线重叠 2.345 m");
    // The third value, 4, is the line in the file and the one that is printed; the second is the
    // row's index in the table and does not appear in the text.
    const route::Diagnostic d{route::Table::Jd, 2, 4, "Ls1", "JD2 的缓和曲线过长"};
    const FileDiagnostic placed = inFile(d, "jd.csv");
    EXPECT_EQ(describe(placed), "jd.csv 第4行 Ls1 列：JD2 的缓和曲线过长");
    EXPECT_EQ(describe(inFile({route::Table::Profile, -1, 0, "", "变坡点不足两个"}, "pf.csv")),
              "pf.csv：变坡点不足两个");
}

TEST(FileDiagnostics, ARouteDiagnosticNamesTheColumnByTheFilesOwnHeader) {
    // The road model names a column by its first name ("桩号", "X", "Ls1"); the file
    // may call it otherwise, and the reader keeps what it calls it.
    const auto jd = readJdCsvBytes(kJdUtf8, "jd.csv");
    ASSERT_TRUE(jd.ok());
    const route::Diagnostic station{route::Table::Jd, 1, 3, "桩号", "JD1 的桩号与推算的相差 1.000 m"};
    // Passing the headers replaces the road model's 桩号 with the 交点桩号 that the user sees in the
    // file. Without them, the column keeps the model's name, as in the test above.
    EXPECT_EQ(describe(inFile(station, "jd.csv", jd.headers)),
              "jd.csv 第3行 交点桩号 列：JD1 的桩号与推算的相差 1.000 m");
    EXPECT_EQ(inFile({route::Table::Jd, 1, 3, "X", "…"}, "jd.csv", jd.headers).column, "X(N)");
    EXPECT_EQ(inFile({route::Table::Jd, 1, 3, "Ls2", "…"}, "jd.csv", jd.headers).column, "Ls2(m)");
    // A diagnostic without a column must not be given one by the lookup.
    EXPECT_EQ(inFile({route::Table::Jd, 1, 3, "", "…"}, "jd.csv", jd.headers).column, "");
    // One Ls column for both ends answers for Ls1 and Ls2.
    const auto shared = readJdCsvBytes(
        "交点号,X,Y,桩号,R,缓和曲线长度\nBP,0,0,0,,\nJD1,100,0,,50,20\nEP,100,100,,,\n", "jd.csv");
    ASSERT_TRUE(shared.ok());
    // Both names lead to the single column, since that is the only place where the user can
    // correct either value.
    EXPECT_EQ(inFile({route::Table::Jd, 1, 3, "Ls1", "…"}, "jd.csv", shared.headers).column, "缓和曲线长度");
    EXPECT_EQ(inFile({route::Table::Jd, 1, 3, "Ls2", "…"}, "jd.csv", shared.headers).column, "缓和曲线长度");
    // These headers are other accepted names in another order, with the length first, so the
    // lookup cannot rest on position.
    const auto elements =
        readElementCsvBytes("线元长度,起点X,起点Y,起始方位角,起始桩号,起始半径,结束半径,偏向\n"
                            "100,0,0,0,0,∞,∞,\n",
                            "el.csv");
    ASSERT_TRUE(elements.ok());
    EXPECT_EQ(inFile({route::Table::Elements, 0, 2, "方位角", "…"}, "el.csv", elements.headers).column,
              "起始方位角");
    EXPECT_EQ(inFile({route::Table::Elements, 0, 2, "起点桩号", "…"}, "el.csv", elements.headers).column,
              "起始桩号");
}

// Written for a spreadsheet: UTF-8 with BOM, CR LF, the first names as headers;
// and read back to the same values.
TEST(RouteCsvWriters, WriteWhatTheReadersReadBackToTheSameValues) {
    route::JdTable jd;
    // The values are picked to be hard to write: seven decimals on a coordinate of seven digits, a
    // station of 0.1, a name with a comma in it, an absent station, and a station with a number
    // after its metres.
    jd.rows = {{"BP", {3000000.1234567, 500000.1}, StationValue{0.1, 0}, 0, 0, 0, 0},
               {"JD,1", {3000400, 500300}, std::nullopt, 300.25, 35, 40, 0},
               {"EP", {3000900, 501200}, StationValue{1040.5, 2}, 0, 0, 0, 0}};
    const std::string bytes = jdCsv(jd);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // Skips the three BOM bytes and runs to the line feed inclusive: with the feed at position n,
    // that is n - 3 + 1 = n - 2 characters.
    EXPECT_EQ(bytes.substr(3, bytes.find('\n') - 2), "交点号,X,Y,桩号,R,Ls1,Ls2\r\n");
    // The name is quoted because of its comma, the absent station is an empty cell, and whole
    // numbers carry no trailing zeros.
    EXPECT_NE(bytes.find("\r\n\"JD,1\",3000400,500300,,300.25,35,40\r\n"), std::string::npos);
    const auto back = readJdCsvBytes(bytes, "jd.csv");
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back.value->rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Compared exactly, with no tolerance: the text must hold enough digits to give back the
        // same double. The line number is left out, as the tables built here have 0 and the reader
        // fills in its own.
        const auto &a = jd.rows[i], &b = back.value->rows[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.point, b.point);
        EXPECT_EQ(a.station, b.station);
        EXPECT_EQ(a.radius, b.radius);
        EXPECT_EQ(a.ls1, b.ls1);
        EXPECT_EQ(a.ls2, b.ls2);
    }

    route::ElementTable el;
    // Covers what a table with a turn column must carry: endless radii, absent station, point and
    // azimuth, a left and a right turn, and a length as small as 1e-7, which rounding to a fixed
    // few decimals would turn into 0.
    el.rows = {
        {StationValue{7000, 0}, route::Point{39351.594, 72418.7097}, 257.8746719, 1552.052, kInf, kInf, 0, 0},
        {std::nullopt, std::nullopt, std::nullopt, 200, kInf, 1800, -1, 0},
        {std::nullopt, std::nullopt, std::nullopt, 1e-7, 1800, 1800.5, 1, 0}};
    const auto elBack = readElementCsvBytes(elementCsv(el), "el.csv");
    ASSERT_TRUE(elBack.ok());
    ASSERT_EQ(elBack.value->rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto &a = el.rows[i], &b = elBack.value->rows[i];
        EXPECT_EQ(a.station, b.station);
        EXPECT_EQ(a.start, b.start);
        EXPECT_EQ(a.azimuth, b.azimuth);
        EXPECT_EQ(a.length, b.length);
        EXPECT_EQ(a.startRadius, b.startRadius);
        EXPECT_EQ(a.endRadius, b.endRadius);
        // The radii are written positive next to a turn column; a negative one there would be
        // refused on reading.
        EXPECT_EQ(a.turn, b.turn);
    }

    route::ProfileTable pf;
    pf.rows = {{StationValue{0, 0}, 100, 0, route::VerticalCurveKind::Parabola, 0},
               {StationValue{300, 0}, 106.123, 3000, route::VerticalCurveKind::Circle, 0},
               {StationValue{700, 0}, 102, 0, route::VerticalCurveKind::Parabola, 0}};
    const auto pfBack = readProfileCsvBytes(profileCsv(pf), "pf.csv");
    ASSERT_TRUE(pfBack.ok());
    // The middle row is the one that is a circle. Were the type dropped in writing, it could not
    // come back as Circle.
    EXPECT_EQ(pfBack.value->rows[1].kind, route::VerticalCurveKind::Circle);
    EXPECT_EQ(pfBack.value->rows[1].elevation, 106.123);

    route::SectionTable xs;
    // Two of the four slopes are absent, and the right crossfall is negative to check that its
    // sign survives.
    xs.rows = {{StationValue{0, 0}, 7.5, 2, 7.5, -2, 1.5, std::nullopt, std::nullopt, 0.75, 0}};
    const auto xsBack = readSectionCsvBytes(sectionCsv(xs), "xs.csv");
    ASSERT_TRUE(xsBack.ok());
    EXPECT_EQ(xsBack.value->rows[0].rightCrossfall, -2);
    EXPECT_EQ(xsBack.value->rows[0].leftFill, 1.5);
    // Absent must come back as absent; written as 0 it would read as a slope of 0.
    EXPECT_EQ(xsBack.value->rows[0].leftCut, std::nullopt);
    EXPECT_EQ(xsBack.value->rows[0].rightCut, 0.75);

    route::EquationTable eq;
    eq.rows = {{1040, 1000, 0}};
    // Compared as text, which pins the BOM, the headers, the line ends and stations as plain
    // metres instead of K-notation.
    EXPECT_EQ(equationCsv(eq), "\xEF\xBB\xBF断前桩号,断后桩号\r\n1040,1000\r\n");
}

} // namespace
} // namespace cheheng::exchange
