// The fuzz targets' checks over their seeds and over every file they found
// (tests/exchange/findings: route-csv-* for the table readers, point-file-* for the
// point-file reader, route-workbook-* for the route workbook's), so that what was
// once found stays mended.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/route_workbook.h"
#include "exchange_test_support.h"
#include "fuzz/exchange_property.h"

namespace cheheng::exchange {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> filesIn(const fs::path& dir, std::string_view prefix = "") {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename().string().starts_with(prefix))
            files.push_back(entry.path());
    return files;
}

TEST(ExchangeFindings, EverySeedAndFindingOfTheTableReadersPassesTheirChecks) {
    std::vector<fs::path> files = filesIn(CHEHENG_ROUTE_CSV_SEEDS);
    ASSERT_GE(files.size(), 5u);
    for (const fs::path& f : filesIn(CHEHENG_EXCHANGE_FINDINGS, "route-csv-"))
        files.push_back(f);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(routeCsvFault(test::readBytes(file)), "");
    }
}

TEST(ExchangeFindings, EverySeedAndFindingOfThePointFileReaderPassesItsChecks) {
    std::vector<fs::path> files = filesIn(CHEHENG_POINT_FILE_SEEDS);
    ASSERT_GE(files.size(), 4u);
    for (const fs::path& f : filesIn(CHEHENG_EXCHANGE_FINDINGS, "point-file-"))
        files.push_back(f);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(pointFileFault(test::readBytes(file)), "");
    }
}

TEST(ExchangeFindings, EverySeedAndFindingOfTheRouteWorkbookReaderPassesItsChecks) {
    std::vector<fs::path> files = filesIn(CHEHENG_ROUTE_WORKBOOK_SEEDS);
    ASSERT_GE(files.size(), 10u);
    for (const fs::path& f : filesIn(CHEHENG_EXCHANGE_FINDINGS, "route-workbook-"))
        files.push_back(f);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(routeWorkbookFault(test::readBytes(file)), "");
    }
    // The seeds of a sheet alone read as routes, as the workbooks do (but for the
    // formula openpyxl leaves without its result).
    for (const fs::path& file : filesIn(CHEHENG_ROUTE_WORKBOOK_SEEDS)) {
        if (file.filename().string().find("formula") != std::string::npos) continue;
        const RouteRead read = readRouteWorkbookBytes(routeWorkbookOf(test::readBytes(file)), "seed.xlsx");
        EXPECT_TRUE(read.ok()) << file.filename().string() << ": "
                               << (read.errors.empty() ? "" : describe(read.errors.front()));
    }
}

} // namespace
} // namespace cheheng::exchange
