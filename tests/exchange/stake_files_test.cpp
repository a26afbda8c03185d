// A route's stake list written in every point-file format and as the stake table,
// and read back through the point-file readers.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "exchange/stake_files.h"
#include "exchange_test_support.h"

namespace cheheng::exchange {
namespace {

// Straight 100 m north from K0+000 at (1000, 2000), arc R 400 right 50 m, straight
// 50 m; a 长链 K0+060 = K0+050 (zone 2 from the distance 60 on, values from 50);
// rising 1 % from 100; 7.5 m a side falling 2 %. The key points: BP 0, ZY at the
// distance 100 (K0+090), YZ at 150 (K0+140), EP at 200 (K0+190).
route::Route road() {
    route::ElementTable plan;
    plan.rows.push_back({route::StationValue{0, 0}, route::Point{1000, 2000}, 0.0, 100,
                         route::kStraightRadius, route::kStraightRadius, 0, 2});
    plan.rows.push_back({std::nullopt, std::nullopt, std::nullopt, 50, 400, 400, 1, 3});
    plan.rows.push_back(
        {std::nullopt, std::nullopt, std::nullopt, 50, route::kStraightRadius, route::kStraightRadius, 0, 4});
    route::RouteTables t;
    t.plan = plan;
    t.equations.rows = {{60, 50, 2}};
    t.profile.rows = {{{0, 0}, 100, 0, route::VerticalCurveKind::Parabola, 2},
                      {{190, 0}, 102, 0, route::VerticalCurveKind::Parabola, 3}};
    route::SectionRow row;
    row.station = {0, 0};
    row.leftWidth = row.rightWidth = 7.5;
    row.leftCrossfall = row.rightCrossfall = 2;
    t.sections.rows.push_back(row);
    route::Built<route::Route> b = route::Route::build(t);
    EXPECT_TRUE(b.ok()) << (b.errors.empty() ? "" : b.errors.front().text);
    return std::move(*b.value);
}

route::StakeListOptions listOptions() {
    route::StakeListOptions o;
    o.keyPoints = true;
    o.offsets = {-7.5, 12}; // the second beyond the formation: no elevation
    return o;
}

std::vector<PointRecord> expectedPoints(const route::Route& r) {
    route::StakeList list(r, listOptions());
    std::vector<PointRecord> out;
    route::StakeRow row;
    PointRecord p;
    while (list.next(row)) {
        stakePoint(row, p);
        out.push_back(p);
    }
    return out;
}

TEST(StakeFiles, NamesAndCodesOfTheStations) {
    const route::Route r = road();
    const std::vector<PointRecord> points = expectedPoints(r);
    // The centre stakes: name, code. 断链 and the profile's points carry no code; ZY,
    // YZ, BP, EP do.
    const std::pair<const char*, const char*> centres[] = {
        {"K0+000", "BP"}, {"K0+020", ""}, {"K0+040", ""},   {"K0+060", ""},   {"K0+050#2", ""},
        {"K0+060#2", ""}, {"K0+080", ""}, {"K0+090", "ZY"}, {"K0+100", ""},   {"K0+120", ""},
        {"K0+140", "YZ"}, {"K0+160", ""}, {"K0+180", ""},   {"K0+190", "EP"},
    };
    ASSERT_EQ(points.size(), std::size(centres) * 3);
    for (std::size_t k = 0; k < std::size(centres); ++k) {
        EXPECT_EQ(points[3 * k].name, centres[k].first);
        EXPECT_EQ(points[3 * k].code, centres[k].second);
        EXPECT_EQ(points[3 * k + 1].name, std::string(centres[k].first) + "-L7.5");
        EXPECT_EQ(points[3 * k + 2].name, std::string(centres[k].first) + "-R12");
        EXPECT_EQ(points[3 * k + 1].code, centres[k].second);
        EXPECT_TRUE(points[3 * k].h && points[3 * k + 1].h);
        EXPECT_FALSE(points[3 * k + 2].h);
    }
    // The code of stations where two plan key points fall together.
    EXPECT_EQ(stakeCode("HZ/ZH"), "HZ/ZH");
    EXPECT_EQ(stakeCode("ZY/变坡点/断链"), "ZY");
    EXPECT_EQ(stakeCode("加桩"), "");
}

struct Format {
    const char* what;
    PointFileOptions options;
    bool heights;
};

TEST(StakeFiles, EveryPointFormatWrittenAndReadBack) {
    const route::Route r = road();
    const std::vector<PointRecord> expected = expectedPoints(r);
    const Format formats[] = {
        {"CASS .dat", cassDatFile(), true},
        {"spreadsheet CSV", spreadsheetCsvFile(), true},
        {"PNEZD", controllerFile(PointOrder::PNEZD, Separator::Comma, Encoding::Gbk), true},
        {"PENZD", controllerFile(PointOrder::PENZD, Separator::Comma, Encoding::Gbk), true},
        {"PNE", controllerFile(PointOrder::PNE, Separator::Comma, Encoding::Gbk), false},
        {"PEN", controllerFile(PointOrder::PEN, Separator::Blanks, Encoding::Utf8), false},
    };
    test::TemporaryDirectory dir;
    for (const Format& f : formats) {
        const std::filesystem::path path = dir / "stakes.txt";
        route::StakeList list(r, listOptions());
        EXPECT_EQ(writeStakePointFile(path, f.options, list), expected.size()) << f.what;
        const PointFileReading read = readPointFile(path, f.options.format, f.options.order);
        ASSERT_FALSE(read.failure) << f.what << ": " << describe(*read.failure);
        EXPECT_TRUE(read.skipped.empty()) << f.what << ": " << describe(read.skipped.front());
        ASSERT_EQ(read.points.size(), expected.size()) << f.what;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const PointRecord& got = read.points[k];
            const PointRecord& want = expected[k];
            EXPECT_EQ(got.name, want.name) << f.what;
            if (f.heights) { // PNE and PEN hold no code
                EXPECT_EQ(got.code, want.code) << f.what << " " << want.name;
            }
            EXPECT_NEAR(got.x, want.x, 0.0005) << f.what << " " << want.name;
            EXPECT_NEAR(got.y, want.y, 0.0005) << f.what << " " << want.name;
            if (f.heights && want.h) {
                ASSERT_TRUE(got.h) << f.what << " " << want.name;
                EXPECT_NEAR(*got.h, *want.h, 0.0005) << f.what << " " << want.name;
            } else {
                EXPECT_FALSE(got.h) << f.what << " " << want.name;
            }
        }
    }
}

TEST(StakeFiles, TheStakeTableLineByLineAndReadAsASpreadsheetPointFile) {
    const route::Route r = road();
    route::StakeListOptions o = listOptions();
    o.to = route::StationValue{50, 2};
    std::ostringstream text;
    {
        route::StakeList list(r, o);
        StakeTableWriter writer(text, {false, false, "\r\n"});
        for (route::StakeRow row; list.next(row);)
            writer.write(row);
        EXPECT_EQ(writer.count(), 5u * 3);
    }
    const std::string lines = text.str();
    // By hand: north from (1000, 2000), the elevation 100 + 0.01·s, 0.15 less at
    // 7.5 m; the back and ahead stations of the 长链 at the same point (distance 60).
    EXPECT_EQ(lines.substr(0, lines.find("K0+020")),
              "name,station,offset,x,y,z,azimuth,tag\r\n"
              "K0+000,0.0000,0.0000,1000.0000,2000.0000,100.0000,0.000000,BP/纵断面起点\r\n"
              "K0+000-L7.5,0.0000,-7.5000,1000.0000,1992.5000,99.8500,0.000000,BP/纵断面起点\r\n"
              "K0+000-R12,0.0000,12.0000,1000.0000,2012.0000,,0.000000,BP/纵断面起点\r\n");
    EXPECT_NE(lines.find("K0+060,60.0000,0.0000,1060.0000,2000.0000,100.6000,0.000000,断链\r\n"
                         "K0+060-L7.5,60.0000,-7.5000,1060.0000,1992.5000,100.4500,0.000000,断链\r\n"
                         "K0+060-R12,60.0000,12.0000,1060.0000,2012.0000,,0.000000,断链\r\n"
                         "K0+050#2,50.0000#2,0.0000,1060.0000,2000.0000,100.6000,0.000000,断链\r\n"),
              std::string::npos)
        << lines;

    // K-notation and DMS.
    std::ostringstream k;
    route::StakeList list(r, o);
    StakeTableWriter writer(k, {true, true, "\n"});
    route::StakeRow row;
    list.next(row);
    writer.write(row);
    EXPECT_EQ(k.str(), "name,station,offset,x,y,z,azimuth,tag\nK0+000,K0+000.0000,0.0000,1000.0000,2000.0000,"
                       "100.0000,0°00′00.00″,BP/纵断面起点\n");

    // The table's header names the columns a spreadsheet point file's reader knows.
    const PointFileReading read =
        readPoints("\xEF\xBB\xBF" + lines, PointFormat::SpreadsheetCsv, PointOrder::PNEZD, "stakes.csv");
    ASSERT_FALSE(read.failure);
    ASSERT_EQ(read.points.size(), 15u);
    EXPECT_EQ(read.points[12].name, "K0+050#2");
    EXPECT_NEAR(read.points[12].x, 1060, 1e-9);
    EXPECT_NEAR(*read.points[12].h, 100.6, 1e-9);
}

} // namespace
} // namespace cheheng::exchange
