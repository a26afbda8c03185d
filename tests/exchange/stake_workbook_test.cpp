// The stake list's workbook: one row a station, with the values the stake table's
// CSV gives the same stakes, read back by openpyxl.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/number_text.h"
#include "core/station_text.h"
#include "exchange/csv.h"
#include "exchange/route_files.h"
#include "exchange/stake_files.h"
#include "exchange/stake_workbook.h"
#include "exchange_test_support.h"
#include "record/xlsx_workbook.h"
#include "route/route.h"
#include "workbook_test_support.h"

namespace cheheng::exchange {
namespace {

namespace fs = std::filesystem;

route::Route routeA(bool rightWidth = true) {
    RouteRead read = readRouteFolder(test::fixture("route_a"));
    EXPECT_TRUE(read.ok());
    if (!rightWidth)
        for (route::SectionRow& row : read.tables.sections.rows)
            row.rightWidth = 0;
    route::Built<route::Route> b = route::Route::build(read.tables);
    EXPECT_TRUE(b.ok());
    return std::move(*b.value);
}

// The stake table's CSV of the list's rows, by row: name,station,offset,x,y,z,azimuth,tag.
std::vector<std::vector<std::string>> stakeTable(route::StakeList list) {
    std::ostringstream out;
    StakeTableWriter writer(out);
    route::StakeRow row;
    while (list.next(row))
        writer.write(row);
    std::vector<std::vector<std::string>> rows;
    for (const CsvRecord& r : readCsv(out.str()))
        rows.push_back(r.fields);
    rows.erase(rows.begin()); // the header
    return rows;
}

// Writes the list's workbook into `dir` and reads it back with openpyxl.
cheheng::test::OpenpyxlView written(const route::StakeList& list, const test::TemporaryDirectory& dir) {
    route::StakeList copy = list;
    const fs::path file = dir / "逐桩坐标表.xlsx";
    writeStakeWorkbook(file, copy);
    std::optional<cheheng::test::OpenpyxlView> view = cheheng::test::openpyxlDump(file);
    EXPECT_TRUE(view);
    return view.value_or(cheheng::test::OpenpyxlView{});
}

std::string ref(int column, int row) {
    return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
}

// A number cell that holds the value of the stake table's text, or an empty cell
// for an empty text.
void expectNumber(const cheheng::test::OpenpyxlView& view, const std::string& at, const std::string& text) {
    const cheheng::test::OpenpyxlCell cell = view.cell(0, at);
    if (text.empty()) {
        EXPECT_EQ(cell.type, 0) << at;
        return;
    }
    ASSERT_EQ(cell.type, 'n') << at;
    EXPECT_EQ(std::stod(cell.value), *parseNumber(text)) << at << " " << text;
}

TEST(StakeWorkbook, OneRowAStationWithTheStakeTablesValues) {
    const route::Route r = routeA();
    route::StakeListOptions options;
    options.from = route::StationValue{240, 0};
    options.to = route::StationValue{420, 0};
    options.keyPoints = true;
    options.offsets = {-7.5, 12.25};
    const route::StakeList list(r, options);
    const auto table = stakeTable(list);
    const test::TemporaryDirectory dir;
    const cheheng::test::OpenpyxlView view = written(list, dir);

    EXPECT_EQ(view.sheets, std::vector<std::string>{"逐桩坐标表"});
    const char* header[] = {"桩号",    "X",          "Y",         "高程",      "方位角",       "左7.5 X",
                            "左7.5 Y", "左7.5 高程", "右12.25 X", "右12.25 Y", "右12.25 高程", "备注"};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(view.cell(0, ref(c, 1)), (cheheng::test::OpenpyxlCell{'s', header[c]})) << c;
    ASSERT_EQ(table.size() % 3, 0u);
    const std::size_t stations = table.size() / 3;
    EXPECT_GE(stations, 12u); // K0+240 to K0+420 every 20 m, with ZH and HY
    for (std::size_t s = 0; s < stations; ++s) {
        const auto& centre = table[3 * s];
        const int row = static_cast<int>(s) + 2;
        ASSERT_EQ(view.cell(0, ref(0, row)).type, 's') << row;
        // The station as K-notation at the list's precision: the stake table's own
        // station, in metres to 4 decimals, rounded.
        EXPECT_EQ(view.cell(0, ref(0, row)).value, formatStation(*parseNumber(centre[1]), 3)) << row;
        for (int c = 0; c < 3; ++c)
            expectNumber(view, ref(1 + c, row), centre[3 + c]);
        expectNumber(view, ref(4, row), centre[6]);
        for (int side = 0; side < 2; ++side) {
            const auto& stake = table[3 * s + 1 + side];
            for (int c = 0; c < 3; ++c)
                expectNumber(view, ref(5 + 3 * side + c, row), stake[3 + c]);
        }
        const cheheng::test::OpenpyxlCell tag = view.cell(0, ref(11, row));
        EXPECT_EQ(tag.type == 0 ? std::string() : tag.value, centre[7]) << row;
    }
    EXPECT_EQ(
        view.cellCount(0), 12 + stations * 12 - [&] {
            std::size_t empty = 0; // elevations beyond the formation, stations without a tag
            for (const auto& t : table)
                empty += t[5].empty();
            for (std::size_t s = 0; s < stations; ++s)
                empty += table[3 * s][7].empty();
            return empty;
        }());
}

// The workbook goes into a new file beside its place as the rows come and takes the
// place only when whole: a list stopped part-way (a cancel, a failure) leaves the
// old file and nothing beside it; a finished one replaces the file, through a
// symbolic link into the file it leads to, the link kept.
TEST(StakeWorkbook, TheOldFileStaysUntilTheNewOneIsWhole) {
    const route::Route r = routeA();
    route::StakeListOptions options;
    options.from = route::StationValue{240, 0};
    options.to = route::StationValue{420, 0};
    options.offsets = {-7.5};
    const test::TemporaryDirectory dir;
    const fs::path file = dir / "逐桩坐标表.xlsx";
    test::writeBytes(file, "the old list");
    const auto onlyTheFile = [&] {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename());
        return names == std::vector<fs::path>{file.filename()};
    };

    route::StakeList list(r, options);
    int rows = 0;
    struct Stopped {};
    EXPECT_THROW(writeStakeWorkbook(file, options, {},
                                    [&](route::StakeRow& row) {
                                        if (++rows == 5) throw Stopped{};
                                        return list.next(row);
                                    }),
                 Stopped);
    EXPECT_EQ(test::readBytes(file), "the old list");
    EXPECT_TRUE(onlyTheFile());

    EXPECT_THROW(writeStakeWorkbook(dir / "没有的文件夹" / "x.xlsx", list), std::runtime_error);

    const fs::path link = dir / "link.xlsx";
    fs::create_symlink(file.filename(), link);
    route::StakeList whole(r, options);
    EXPECT_EQ(writeStakeWorkbook(link, whole), 10u); // K0+240 to K0+420 every 20 m
    EXPECT_TRUE(fs::is_symlink(link));
    const std::string bytes = test::readBytes(file);
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    EXPECT_EQ(XlsxWorkbook::read(bytes).rows(0).size(), 11u); // the header and the stations
    fs::remove(link);
    EXPECT_TRUE(onlyTheFile());
}

TEST(StakeWorkbook, StakesAtTheEdgesHaveTheirOffsetsAndASideWithoutWidthHasNone) {
    const route::Route r = routeA(false);
    route::StakeListOptions options;
    options.from = route::StationValue{360, 0};
    options.to = route::StationValue{400, 0};
    options.edges = true;
    const route::StakeList list(r, options);
    const auto table = stakeTable(list);
    const test::TemporaryDirectory dir;
    const cheheng::test::OpenpyxlView view = written(list, dir);
    EXPECT_EQ(view.cell(0, "F1").value, "左边缘 偏距");
    EXPECT_EQ(view.cell(0, "J1").value, "右边缘 偏距");
    ASSERT_EQ(table.size(), 6u); // K0+360, K0+380, K0+400: the centre and the left edge
    for (int s = 0; s < 3; ++s) {
        const int row = s + 2;
        expectNumber(view, ref(5, row), table[2 * s + 1][2]); // the offset
        expectNumber(view, ref(6, row), table[2 * s + 1][3]);
        for (int c = 9; c < 13; ++c)
            EXPECT_EQ(view.cell(0, ref(c, row)).type, 0) << ref(c, row);
    }
}

} // namespace
} // namespace cheheng::exchange
