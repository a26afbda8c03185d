// Point files byte by byte: CASS .dat, spreadsheet CSV and controller text, each
// written and read back; GBK names, a count line, damaged lines. GBK bytes written
// out by hand from the code tables (桩 D7AE, 号 BAC5).
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "exchange/point_files.h"
#include "exchange_test_support.h"

namespace cheheng::exchange {
namespace {

namespace fs = std::filesystem;

// The two points are chosen for their edge cases. The first has more than three decimals, so
// writing must round it: 3412345.6789 becomes 3412345.679 and 4.9525 becomes 4.953. The second has
// a non-ASCII name, no code and no height, which shows how each format marks an absent value.
const std::vector<PointRecord> kPoints = {
    {"K0+600", "ZH", 3412345.6789, 512345.6781, 4.9525, 0},
    {"桩号1", "", 100, 200, std::nullopt, 0},
};

// Expectations here must be EXPECT rather than ASSERT, because ASSERT macros need a function
// returning void.
std::string written(const PointFileOptions& options, const std::vector<PointRecord>& points = kPoints) {
    std::ostringstream out;
    PointWriter writer(out, options);
    for (const PointRecord& p : points)
        writer.write(p);
    EXPECT_EQ(writer.count(), points.size());
    return out.str();
}

std::vector<std::string> described(const std::vector<FileDiagnostic>& list) {
    std::vector<std::string> out;
    for (const FileDiagnostic& d : list)
        out.push_back(describe(d));
    return out;
}

// The encoding and separator are what the reader must find out from the bytes alone; they are
// never passed to it.
struct FormatCase {
    const char* what;
    PointFileOptions options;
    std::string bytes;
    Encoding encoding;
    Separator separator;
};

// A hex escape in C++ takes every hex digit that follows, so the GBK name is split from its "1":
// "\xC5" joined to "1" would be read as one oversized character. Commas keep an empty field
// visible for the missing height, while blank-separated rows cannot, so there the absent height
// and code at the end are simply left off.
const FormatCase kFormats[] = {
    {"CASS .dat", cassDatFile(),
     "K0+600,ZH,512345.678,3412345.679,4.953\r\n"
     "\xD7\xAE\xBA\xC5"
     "1,,200.000,100.000,\r\n",
     Encoding::Gbk, Separator::Comma},
    {"spreadsheet CSV", spreadsheetCsvFile(),
     "\xEF\xBB\xBF点名,编码,X,Y,H\r\n"
     "K0+600,ZH,3412345.679,512345.678,4.953\r\n"
     "桩号1,,100.000,200.000,\r\n",
     Encoding::Utf8Bom, Separator::Comma},
    {"PNEZD, commas, GBK", controllerFile(PointOrder::PNEZD, Separator::Comma, Encoding::Gbk),
     "K0+600,3412345.679,512345.678,4.953,ZH\r\n"
     "\xD7\xAE\xBA\xC5"
     "1,100.000,200.000,,\r\n",
     Encoding::Gbk, Separator::Comma},
    {"PENZD, blanks, UTF-8", controllerFile(PointOrder::PENZD, Separator::Blanks, Encoding::Utf8),
     "K0+600 512345.678 3412345.679 4.953 ZH\r\n"
     "桩号1 200.000 100.000\r\n",
     Encoding::Utf8, Separator::Blanks},
    {"PNE, commas, UTF-8", controllerFile(PointOrder::PNE, Separator::Comma, Encoding::Utf8),
     "K0+600,3412345.679,512345.678\r\n"
     "桩号1,100.000,200.000\r\n",
     Encoding::Utf8, Separator::Comma},
    {"PEN, blanks, GBK", controllerFile(PointOrder::PEN, Separator::Blanks, Encoding::Gbk),
     "K0+600 512345.678 3412345.679\r\n"
     "\xD7\xAE\xBA\xC5"
     "1 200.000 100.000\r\n",
     Encoding::Gbk, Separator::Blanks},
};

TEST(PointFiles, EachFormatIsWrittenByteForByte) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(written(c.options), c.bytes);
    }
}

TEST(PointFiles, EachFormatReadsBackWhatWasWritten) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.what);
        // Only format and order are given, so a wrong guess of encoding or separator shows up in
        // the checks below.
        const PointFileReading r = readPoints(c.bytes, c.options.format, c.options.order, "points");
        EXPECT_FALSE(r.failure.has_value());
        // The streamed text is evaluated only when the expectation fails, so at(0) is not reached
        // on an empty list.
        EXPECT_TRUE(r.skipped.empty()) << describe(r.skipped.at(0));
        EXPECT_EQ(r.encoding, c.encoding);
        EXPECT_EQ(r.separator, c.separator);
        ASSERT_EQ(r.points.size(), 2u);
        // PNE and PEN have no columns for height and code, so these two values are lost on the
        // round trip and must come back empty.
        const bool full = c.options.format != PointFormat::Controller ||
                          c.options.order == PointOrder::PNEZD || c.options.order == PointOrder::PENZD;
        const PointRecord &a = r.points[0], &b = r.points[1];
        EXPECT_EQ(a.name, "K0+600");
        // Exact comparison works because the expected value is the three-decimal number that was
        // written, not the original 3412345.6789.
        EXPECT_EQ(a.x, 3412345.679);
        EXPECT_EQ(a.y, 512345.678);
        EXPECT_EQ(a.code, full ? "ZH" : "");
        EXPECT_EQ(a.h, full ? std::optional<double>(4.953) : std::nullopt);
        EXPECT_EQ(b.name, "桩号1");
        EXPECT_EQ(b.x, 100);
        EXPECT_EQ(b.y, 200);
        EXPECT_EQ(b.h, std::nullopt);
        const int header = c.options.format == PointFormat::SpreadsheetCsv ? 1 : 0;
        EXPECT_EQ(a.line, 1 + header);
        EXPECT_EQ(b.line, 2 + header);
    }
}

TEST(PointFiles, ACassCountLineAndAByteOrderMarkAreNotTakenForPoints) {
    const PointFileReading r = readPoints("3\r\n1,,408261.305,2815193.253,4.952\r\n2,,408262,2815194,5\r\n"
                                          "3,KZ,408263.5,2815195.5,\r\n",
                                          PointFormat::CassDat, PointOrder::PNEZD, "p.dat");
    EXPECT_TRUE(r.countLine);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(r.points[0].name, "1");
    EXPECT_EQ(r.points[0].x, 2815193.253);
    EXPECT_EQ(r.points[0].y, 408261.305);
    EXPECT_EQ(r.points[0].h, 4.952);
    EXPECT_EQ(r.points[2].code, "KZ");
    EXPECT_EQ(r.points[2].line, 4);

    // Without removal of the mark, its three bytes would become part of the name "1".
    const PointFileReading bom = readPoints("\xEF\xBB\xBF"
                                            "1,,10,20,30\r\n",
                                            PointFormat::CassDat, PointOrder::PNEZD, "p.dat");
    ASSERT_EQ(bom.points.size(), 1u);
    EXPECT_EQ(bom.points[0].name, "1");
    EXPECT_FALSE(bom.countLine);
}

TEST(PointFiles, ALineThatCannotBeReadIsReportedWithItsNumberAndTheOthersAreKept) {
    const std::string bytes = "1,,408261.305,2815193.253,4.952\r\n"
                              "2,,abc,2815193.253,4.952\r\n"
                              "3,,408263\r\n"
                              "\xD7\xAE\xFF,,1,2,3\r\n"
                              "\r\n"
                              "\xD7\xAE\xBA\xC5"
                              "6,,408266,2815196,7\r\n"
                              "7,,1,2,3,4\r\n"
                              ",,1,2,3\r\n"
                              "9,,1,2,x\r\n"
                              "\"10,,1,2,3\r\n"
                              "11,,1,2,3,,\r\n";
    const PointFileReading r = readPoints(bytes, PointFormat::CassDat, PointOrder::PNEZD, "p.dat");
    EXPECT_EQ(r.encoding, Encoding::Gbk);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[0].line, 1);
    EXPECT_EQ(r.points[1].name, "桩号6");
    EXPECT_EQ(r.points[1].line, 6);
    EXPECT_EQ(r.points[2].name, "11");
    EXPECT_EQ(described(r.skipped),
              (std::vector<std::string>{
                  "p.dat 第2行 Y 列：Y（东坐标）不是数字“abc”",
                  "p.dat 第3行：字段不足：至少要有点名和 X、Y 坐标（应为 点名,编码,Y(东),X(北),H）",
                  "p.dat 第4行：此行有读不出的字节（文件按 GBK 读取）",
                  "p.dat 第7行：字段多于 5 个（应为 点名,编码,Y(东),X(北),H）",
                  "p.dat 第8行 点名 列：缺少点名",
                  "p.dat 第9行 H 列：高程不是数字“x”",
                  "p.dat 第10行：引号没有闭合",
              }));
}

TEST(PointFiles, SpreadsheetCsvIsReadByItsHeaderInAnyOrder) {
    const PointFileReading r =
        readPoints("\xEF\xBB\xBF\r\nY,X,点号,高程,代码,备注\r\n200,100,P1,5,KZ,x\r\n201,101,P2,,,\r\n",
                   PointFormat::SpreadsheetCsv, PointOrder::PNEZD, "p.csv");
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.points[0].name, "P1");
    EXPECT_EQ(r.points[0].x, 100);
    EXPECT_EQ(r.points[0].y, 200);
    EXPECT_EQ(r.points[0].h, 5);
    EXPECT_EQ(r.points[0].code, "KZ");
    EXPECT_EQ(r.points[1].line, 4);

    // A missing required column fails the whole file, unlike a damaged line, which is merely
    // skipped.
    const PointFileReading noName =
        readPoints("X,Y,H\r\n1,2,3\r\n", PointFormat::SpreadsheetCsv, PointOrder::PNEZD, "p.csv");
    ASSERT_TRUE(noName.failure.has_value());
    EXPECT_EQ(describe(*noName.failure), "p.csv 第1行：表头中缺少“点名”列（表头应为 点名,编码,X,Y,H）");
    EXPECT_TRUE(noName.points.empty());

    // X and N both name the north coordinate, so choosing either would be a guess.
    const PointFileReading twice =
        readPoints("点名,X,N,Y\r\n", PointFormat::SpreadsheetCsv, PointOrder::PNEZD, "p.csv");
    ASSERT_TRUE(twice.failure.has_value());
    EXPECT_EQ(describe(*twice.failure), "p.csv 第1行：表头中“X”与“N”两列都是“X（北坐标）”，不能确定用哪一列");

    // Lines of nothing but blanks count as empty, and the message then has no line number.
    const PointFileReading empty = readPoints("\r\n \r\n", PointFormat::Controller, PointOrder::PNE, "p.txt");
    ASSERT_TRUE(empty.failure.has_value());
    EXPECT_EQ(describe(*empty.failure), "p.txt：文件是空的");
}

TEST(PointFiles, ANameGbkCannotHoldIsRefusedBeforeAnyByteOfItsLine) {
    std::ostringstream out;
    PointWriter writer(out, cassDatFile());
    writer.write(kPoints[0]);
    try {
        writer.write({"한1", "", 1, 2, std::nullopt, 0});
        // Reached only if the write did not throw.
        ADD_FAILURE();
    } catch (const EncodingError& e) {
        EXPECT_EQ(std::string(e.what()), "点“한1”：字符“한”（U+D55C）无法用 GBK 编码写出");
        EXPECT_EQ(e.character(), "한");
    }
    // A line break inside a name would split one record over two lines.
    EXPECT_THROW(writer.write({"P\n2", "", 1, 2, std::nullopt, 0}), PointFileError);
    EXPECT_THROW(writer.write({"P3", "", 1, std::numeric_limits<double>::infinity(), std::nullopt, 0}),
                 PointFileError);
    // Three refused writes have left no partial line and no increase in the count.
    EXPECT_EQ(out.str(), "K0+600,ZH,512345.678,3412345.679,4.953\r\n");
    EXPECT_EQ(writer.count(), 1u);
    // UTF-8 controller text holds the name.
    EXPECT_EQ(written(controllerFile(PointOrder::PNE, Separator::Blanks, Encoding::Utf8),
                      {{"한 1", "", 1, 2, std::nullopt, 0}}),
              "\"한 1\" 1.000 2.000\r\n");
}

TEST(PointFiles, AFileIsReplacedOnlyWhenEveryPointWasWritten) {
    test::TemporaryDirectory dir;
    const fs::path file = dir / "stakes.dat";
    test::writeBytes(file, "old");
    // Builds a pull source that fills one point per call and returns false at the end. It holds
    // its own copy of the points and its position, hence mutable, and each call to from starts
    // afresh.
    const auto from = [](std::vector<PointRecord> points) {
        return [points, i = std::size_t{0}](PointRecord& p) mutable {
            if (i == points.size()) return false;
            p = points[i++];
            return true;
        };
    };
    // The failing point comes second, so a good point has already been supplied when the error is
    // thrown.
    EXPECT_THROW(writePointFile(file, cassDatFile(), from({kPoints[0], {"한", "", 1, 2, std::nullopt, 0}})),
                 EncodingError);
    EXPECT_EQ(test::readBytes(file), "old");
    // A single directory entry shows that no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    EXPECT_EQ(writePointFile(file, cassDatFile(), from(kPoints)), 2u);
    EXPECT_EQ(test::readBytes(file), kFormats[0].bytes);
    const PointFileReading r = readPointFile(file, PointFormat::CassDat);
    EXPECT_EQ(r.points.size(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(StakePointNames, StationsInKNotationWithTheSideAndOffsetOfASideStake) {
    struct Case {
        double station;
        int zone;
        double offset;
        const char* name;
    };
    // Rounding to millimetres comes before the split into kilometres and metres: 999.9996 gives
    // K1+000, not K0+1000. The offset is rounded before its side is chosen, so 0.0004 adds no
    // suffix. Negative offsets are L and positive ones R, trailing zeros are dropped, and zone 0
    // adds no "#".
    const Case cases[] = {
        {600, 0, 0, "K0+600"},
        {612.35, 0, 0, "K0+612.35"},
        {600, 0, -10, "K0+600-L10"},
        {600, 0, 7.5, "K0+600-R7.5"},
        {1040, 2, -3.25, "K1+040#2-L3.25"},
        {-50, 0, 0, "K0-050"},
        {999.9996, 0, 0, "K1+000"},
        {1234.5678, 0, 0.0004, "K1+234.568"},
        {12345.0004, 0, 12.0004, "K12+345-R12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stakePointName({c.station, c.zone}, c.offset), c.name);
    EXPECT_EQ(keyPointCode("ZH"), "ZH");
    EXPECT_EQ(keyPointCode("YZ"), "YZ");
    // Anything but an exact, case-sensitive match gives an empty code.
    EXPECT_EQ(keyPointCode("JD3"), "");
    EXPECT_EQ(keyPointCode("zh"), "");
}

} // namespace
} // namespace cheheng::exchange
