// Workbooks of any content: read as other software writes them, written new and read
// back by openpyxl and by this reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "record/xlsx_package.h"
#include "record/xlsx_workbook.h"
#include "record/zip_stream.h"
#include "workbook_test_support.h"

namespace cheheng {
namespace {

using test::fixture;
using test::readBytes;
using Kind = XlsxCell::Kind;

// The cells of a sheet by reference ("B7").
std::map<std::string, XlsxCell> cellsOf(const XlsxWorkbook& book, std::size_t sheet) {
    std::map<std::string, XlsxCell> cells;
    for (const XlsxRow& row : book.rows(sheet))
        for (const auto& [column, cell] : row.cells) {
            std::string letters;
            for (int c = column; c > 0; c = (c - 1) / 26)
                letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
            cells[letters + std::to_string(row.row)] = cell;
        }
    return cells;
}

std::size_t sheetNamed(const XlsxWorkbook& book, const std::string& name) {
    for (std::size_t i = 0; i < book.sheets().size(); ++i)
        if (book.sheets()[i].name == name) return i;
    ADD_FAILURE() << "no sheet " << name;
    return 0;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(XlsxWorkbookReading, SheetsByNameAndTheirCellsAsOtherSoftwareWritesThem) {
    // LibreOffice: shared strings in rich-text runs, the second of three sheets active.
    const XlsxWorkbook lo = XlsxWorkbook::read(readBytes(fixture("libreoffice-second-sheet-active.xlsx")));
    ASSERT_EQ(lo.sheets().size(), 3u);
    EXPECT_EQ(lo.sheets()[0].name, "说明");
    EXPECT_EQ(lo.sheets()[1].name, "数据");
    EXPECT_EQ(lo.sheets()[2].name, "记录");
    EXPECT_EQ(lo.activeSheet(), 1u);
    const auto data = cellsOf(lo, sheetNamed(lo, "数据"));
    EXPECT_EQ(data.at("B7").kind, Kind::Number);
    EXPECT_EQ(data.at("B7").number, 1000);
    EXPECT_EQ(data.at("B16").number, 26.565051177078);
    EXPECT_EQ(data.at("B1000").kind, Kind::Text);
    EXPECT_EQ(data.at("B1000").text, "\n方位角q=26.565051");
    EXPECT_EQ(cellsOf(lo, 0).at("B7").number, 111); // each sheet its own cells

    // openpyxl: inline strings, a CR kept as a character reference.
    const XlsxWorkbook py = XlsxWorkbook::read(readBytes(fixture("openpyxl-record.xlsx")));
    const auto record = cellsOf(py, py.activeSheet());
    EXPECT_EQ(record.at("B1").kind, Kind::Text); // a number stored as text stays text
    EXPECT_EQ(record.at("B1").text, "3400000.000");
    EXPECT_EQ(record.at("B39").number, 10000000000.0);
    EXPECT_EQ(record.at("B1000").text.substr(0, 2), "\r\n");

    // Excel's escapes: a CR written _x000D_, a literal "_x000D_" written _x005F_x000D_.
    const XlsxWorkbook excel = XlsxWorkbook::read(readBytes(fixture("excel-style-escapes.xlsx")));
    const auto escaped = cellsOf(excel, excel.activeSheet());
    EXPECT_EQ(escaped.at("C5").text, "用户备注_x000D_");
    EXPECT_EQ(escaped.at("B1000").text.substr(0, 2), "\r\n");
}

TEST(XlsxWorkbookReading, FormulasBooleansAndErrorsAsTheyAreStored) {
    const test::TempDir dir;
    const auto file = dir / "formulas.xlsx";
    ASSERT_TRUE(test::openpyxlMake("formulas", file));
    const XlsxWorkbook book = XlsxWorkbook::read(readBytes(file));
    const auto cells = cellsOf(book, book.activeSheet());
    EXPECT_EQ(cells.at("B11").kind, Kind::Number); // a formula's stored result
    EXPECT_TRUE(cells.at("B11").formula);
    EXPECT_EQ(cells.at("B11").number, 1234.5);
    EXPECT_EQ(cells.at("B12").kind, Kind::Error);
    EXPECT_EQ(cells.at("B12").text, "#DIV/0!");
    EXPECT_EQ(cells.at("B17").kind, Kind::Text);
    EXPECT_EQ(cells.at("B17").text, "1.50");
    EXPECT_EQ(cells.at("B20").kind, Kind::Boolean);
    EXPECT_EQ(cells.at("B20").number, 1);
    EXPECT_EQ(cells.at("B22").number, 0);

    // openpyxl stores no results: the formula's text stands in the empty cell.
    const auto bare = dir / "bare.xlsx";
    ASSERT_TRUE(test::openpyxlMake("formulas-without-results", bare));
    const XlsxWorkbook without = XlsxWorkbook::read(readBytes(bare));
    const auto b = cellsOf(without, without.activeSheet());
    EXPECT_EQ(b.at("B11").kind, Kind::Empty);
    EXPECT_TRUE(b.at("B11").formula);
    EXPECT_EQ(b.at("B11").text, "1000+234.5");
    EXPECT_EQ(b.at("B7").number, 5);
}

// A workbook of one sheet whose sheetData is `rows`, written by the writer and the
// sheet's part replaced.
std::string withSheetData(const std::string& rows) {
    XlsxWriter writer(XlsxText::Inline);
    writer.startSheet("表");
    const XlsxCell one[] = {XlsxCell::ofNumber(1)};
    writer.addRow(one);
    const ZipPackage package(writer.finish());
    const std::string sheet = package.read("xl/worksheets/sheet1.xml");
    const std::size_t from = sheet.find("<sheetData>"), to = sheet.find("</sheetData>") + 12;
    return package.rewrite({{"xl/worksheets/sheet1.xml", sheet.substr(0, from) + "<sheetData>" + rows +
                                                             "</sheetData>" + sheet.substr(to)}});
}

TEST(XlsxWorkbookReading, RowsAndCellsWithoutReferencesFollowTheOnesBeforeAndDisorderIsRefused) {
    // Without references, rows and cells follow the ones before them; a cell that
    // holds nothing is left out.
    const XlsxWorkbook book = XlsxWorkbook::read(withSheetData(
        R"(<row><c><v>1</v></c><c r="C1"><v>3</v></c><c><v>4</v></c></row><row r="5"><c r="B5" s="1"/></row>)"
        R"(<row><c t="inlineStr"><is><t>六</t></is></c></row>)"));
    const std::vector<XlsxRow> rows = book.rows(0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].row, 1);
    ASSERT_EQ(rows[0].cells.size(), 3u);
    EXPECT_EQ(rows[0].cells[1].first, 3);
    EXPECT_EQ(rows[0].cells[2].first, 4);
    EXPECT_EQ(rows[0].cells[2].second.number, 4);
    EXPECT_EQ(rows[1].row, 6);
    EXPECT_EQ(rows[1].cells[0].second.text, "六");

    // What no spreadsheet application writes: the file is damaged.
    const std::pair<const char*, const char*> damaged[] = {
        {R"(<row r="2"><c><v>1</v></c></row><row r="2"><c><v>1</v></c></row>)", "行号有误"}, // a row twice
        {R"(<row r="3"/><row r="2"/>)", "行号有误"},                                         // rows backwards
        {R"(<row r="1048577"/>)", "行号有误"},                  // beyond the last row
        {R"(<row r="x"/>)", "行号有误"},                        // no row number
        {R"(<row><c r="B1"/><c r="A1"/></row>)", "重复或倒序"}, // cells backwards
        {R"(<row><c r="XFE1"/></row>)", "重复或倒序"},          // beyond the last column
        {R"(<row><c r="1A"/></row>)", "单元格位置有误"},        // no cell reference
        {R"(<row><c t="s"><v>0</v></c></row>)", "共享字符串"},  // no shared strings
    };
    for (const auto& [data, says] : damaged) {
        const XlsxWorkbook bad = XlsxWorkbook::read(withSheetData(data));
        try {
            bad.rows(0);
            ADD_FAILURE() << "read: " << data;
        } catch (const UnreadableWorkbook& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(XlsxWorkbook::read("not a workbook"), UnreadableWorkbook);
}

TEST(XlsxWorkbookWriting, SheetsOfNumbersAndTextsReadBackExactlyByOpenpyxlAndByTheReader) {
    const std::string texts[] = {"交点",
                                 "line one\r\nline two",
                                 "<&> \"quoted\"",
                                 "  blanks around  ",
                                 "_x000D_ as typed",
                                 "bell \a and tab \t",
                                 "bad \xFF byte",
                                 "𝐱 outside the BMP"};
    const double numbers[] = {0, -0.0, 3412345.678, 0.1 + 0.2, 1e-7, -2.5e300, 4119.99, 10000000000};
    // Numbers given as their decimal text, written as they are.
    const char* decimals[] = {"0",     "-0.5",      "3412345.678", "0.30000000000000004",
                              "1E-07", "-2.5E+300", "4119.9900",   "10000000000"};
    for (const auto& [mode, streamed] :
         {std::pair{XlsxText::Shared, false}, std::pair{XlsxText::Inline, false},
          std::pair{XlsxText::Shared, true}, std::pair{XlsxText::Inline, true}}) {
        std::string streamedBytes;
        ZipStream zip([&](std::string_view bytes) { streamedBytes.append(bytes); });
        const std::vector<XlsxStyle> styles{XlsxStyle{"", true}, XlsxStyle{"0.000", false}};
        XlsxWriter writer = streamed ? XlsxWriter(zip, mode, styles) : XlsxWriter(mode, styles);
        writer.startSheet("数", {{12, 0, 20}, 1});
        for (std::size_t i = 0; i < std::size(numbers); ++i) {
            const XlsxCell row[] = {XlsxCell::ofNumber(numbers[i]),
                                    {},
                                    XlsxCell::ofNumber(numbers[i], 2),
                                    XlsxCell::ofNumberText(decimals[i], 2)};
            writer.addRow(row);
        }
        writer.startSheet("文本");
        for (const std::string& t : texts) {
            const XlsxCell row[] = {XlsxCell::ofText(t, 1), XlsxCell::ofText(t)};
            writer.addRow(row);
        }
        writer.startSheet("空"); // a sheet without rows
        const test::TempDir dir;
        const auto file = dir / "written.xlsx";
        const std::string made = writer.finish();
        EXPECT_EQ(made.empty(), streamed);
        test::writeBytes(file, streamed ? streamedBytes : made);

        // Bytes that are not UTF-8 become U+FFFD, characters XML cannot carry
        // "_xHHHH_" (which openpyxl leaves as it is stored), a literal "_x000D_"
        // "_x005F_x000D_"; read back by this reader, each is the text given. -0 is
        // written 0.
        const auto view = test::openpyxlDump(file);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->active, 0);
        EXPECT_EQ(view->sheets, (std::vector<std::string>{"数", "文本", "空"}));
        for (std::size_t i = 0; i < std::size(numbers); ++i) {
            for (const char* column : {"A", "C"}) {
                const test::OpenpyxlCell cell = view->cell(0, column + std::to_string(i + 1));
                ASSERT_EQ(cell.type, 'n') << column << i + 1;
                EXPECT_TRUE(sameBits(std::stod(cell.value), numbers[i] == 0 ? 0.0 : numbers[i]))
                    << column << i + 1 << " " << cell.value;
            }
            EXPECT_EQ(view->cell(0, "B" + std::to_string(i + 1)).type, 0);
            const test::OpenpyxlCell given = view->cell(0, "D" + std::to_string(i + 1));
            ASSERT_EQ(given.type, 'n') << decimals[i];
            EXPECT_EQ(std::stod(given.value), std::strtod(decimals[i], nullptr)) << decimals[i];
        }
        EXPECT_EQ(view->cell(1, "A1"), (test::OpenpyxlCell{'s', "交点"}));
        EXPECT_EQ(view->cell(1, "B2"), (test::OpenpyxlCell{'s', "line one\r\nline two"}));
        EXPECT_EQ(view->cell(1, "B3"), (test::OpenpyxlCell{'s', "<&> \"quoted\""}));
        EXPECT_EQ(view->cell(1, "B4"), (test::OpenpyxlCell{'s', "  blanks around  "}));
        // openpyxl unescapes the underscore in a shared string, not in an inline one.
        EXPECT_EQ(view->cell(1, "B5"),
                  (test::OpenpyxlCell{'s', mode == XlsxText::Shared ? "_x000D_ as typed"
                                                                    : "_x005F_x000D_ as typed"}));
        EXPECT_EQ(view->cell(1, "B6"), (test::OpenpyxlCell{'s', "bell _x0007_ and tab \t"}));
        EXPECT_EQ(view->cell(1, "B7"), (test::OpenpyxlCell{'s', "bad \xEF\xBF\xBD byte"}));
        EXPECT_EQ(view->cell(1, "B8"), (test::OpenpyxlCell{'s', "𝐱 outside the BMP"}));
        EXPECT_EQ(view->cellCount(2), 0u);

        const XlsxWorkbook book = XlsxWorkbook::read(test::readBytes(file));
        const auto read = cellsOf(book, 1);
        for (std::size_t i = 0; i < std::size(texts); ++i)
            EXPECT_EQ(read.at("B" + std::to_string(i + 1)).text, i == 6 ? "bad \xEF\xBF\xBD byte" : texts[i]);
        const auto back = cellsOf(book, 0);
        for (std::size_t i = 0; i < std::size(numbers); ++i)
            EXPECT_TRUE(
                sameBits(back.at("A" + std::to_string(i + 1)).number, numbers[i] == 0 ? 0.0 : numbers[i]))
                << i;
        EXPECT_TRUE(book.rows(2).empty());
    }
}

TEST(XlsxWorkbookReading, NumbersShownAsPercentagesAreMarked) {
    // Custom formats: a percentage, a literal "%" in quotes or after a backslash, a
    // condition in brackets; the built-in ones (9 and 10) are openpyxl's and read in
    // the route workbook's tests.
    const char* formats[] = {"0.0%", "0\"%\"", "0\\%", "[>=100]0;0.00", "0.000"};
    std::vector<XlsxStyle> styles;
    for (const char* f : formats)
        styles.push_back({f, false});
    XlsxWriter writer(XlsxText::Shared, styles);
    writer.startSheet("格式");
    std::vector<XlsxCell> row;
    for (int s = 1; s <= 5; ++s)
        row.push_back(XlsxCell::ofNumber(0.25, s));
    row.push_back(XlsxCell::ofText("25%", 1)); // a text is never a percentage
    writer.addRow(row);
    const XlsxWorkbook book = XlsxWorkbook::read(writer.finish());
    const XlsxRow read = book.rows(0).front();
    ASSERT_EQ(read.cells.size(), 6u);
    const bool expected[] = {true, false, false, false, false, false};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(read.cells[i].second.percent, expected[i]) << i;
    EXPECT_EQ(read.cells[0].second.number, 0.25);
}

TEST(XlsxWorkbookWriting, ALongSheetIsDeflatedAsItComesAndReadsBackWhole) {
    // 2·10⁴ rows of 12 cells: many times the piece deflated at once.
    constexpr int kRows = 20000, kColumns = 12;
    XlsxWriter writer(XlsxText::Inline);
    writer.startSheet("逐桩");
    std::vector<XlsxCell> row(kColumns);
    for (int r = 0; r < kRows; ++r) {
        row[0] = XlsxCell::ofText("K" + std::to_string(r / 50) + "+" + std::to_string(r % 50 * 20));
        for (int c = 1; c < kColumns; ++c)
            row[c] = XlsxCell::ofNumber(3400000 + r * 20.0 + c / 8.0);
        writer.addRow(row);
        EXPECT_EQ(writer.rowsWritten(), r + 1);
    }
    const std::string bytes = writer.finish();
    const ZipPackage package(bytes);
    EXPECT_GT(package.read("xl/worksheets/sheet1.xml").size(), 4 * bytes.size()); // stored deflated
    const std::vector<XlsxRow> rows = XlsxWorkbook::read(bytes).rows(0);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    for (int r = 0; r < kRows; r += 997) {
        ASSERT_EQ(rows[r].cells.size(), static_cast<std::size_t>(kColumns));
        EXPECT_EQ(rows[r].cells[11].second.number, 3400000 + r * 20.0 + 11 / 8.0);
        EXPECT_EQ(rows[r].cells[0].second.text,
                  "K" + std::to_string(r / 50) + "+" + std::to_string(r % 50 * 20));
    }
}

// A zip file written as it grows: the sink has most of a long part before the part
// ends, in blocks far smaller than the file, and libzip reads every part back with
// its CRC: whole parts, parts in pieces, empty ones of either kind, a UTF-8 name.
TEST(ZipStream, WritesTheFileAsItGrowsAndLibzipReadsItBack) {
    std::string file;
    std::size_t largestBlock = 0;
    ZipStream zip([&](std::string_view bytes) {
        file.append(bytes);
        largestBlock = std::max(largestBlock, bytes.size());
    });
    // 3 MB of digits of a fixed sequence: they deflate to about half.
    std::string piece(1000, '0'), long_;
    std::uint64_t x = 7;
    zip.add("[Content_Types].xml", "<Types/>");
    zip.begin("xl/worksheets/sheet1.xml");
    for (int k = 0; k < 3000; ++k) {
        for (char& ch : piece) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            ch = static_cast<char>('0' + (x >> 60) % 10);
        }
        zip.append(piece);
        long_ += piece;
    }
    EXPECT_GT(file.size(), 1000000u); // most of it on its way before the part ends
    zip.end();
    zip.begin("empty in pieces");
    zip.end();
    zip.add("逐桩/空.xml", "");
    zip.add("xl/styles.xml", std::string(100000, 's'));
    zip.finish();
    EXPECT_LT(largestBlock, std::size_t{1} << 17);

    const ZipPackage package(file);
    EXPECT_EQ(package.parts(), (std::vector<std::string>{"[Content_Types].xml", "xl/worksheets/sheet1.xml",
                                                         "empty in pieces", "逐桩/空.xml", "xl/styles.xml"}));
    EXPECT_EQ(package.read("[Content_Types].xml"), "<Types/>");
    EXPECT_EQ(package.read("xl/worksheets/sheet1.xml"), long_);
    EXPECT_EQ(package.read("empty in pieces"), "");
    EXPECT_EQ(package.read("逐桩/空.xml"), "");
    EXPECT_EQ(package.read("xl/styles.xml"), std::string(100000, 's'));
    EXPECT_THROW(zip.add("after", "x"), std::logic_error);
}

TEST(XlsxWorkbookWriting, SheetNamesASpreadsheetRefusesAreRefused) {
    for (const std::string& name : std::vector<std::string>{"", "a[1]", "a:b", "x/y", "问?", "'quoted'",
                                                            std::string(32, 'n'), "Sheet1"}) {
        XlsxWriter writer;
        if (name == "Sheet1") writer.startSheet("SHEET1"); // names differ in more than case
        EXPECT_THROW(writer.startSheet(name), std::invalid_argument) << name;
    }
    XlsxWriter writer;
    writer.startSheet(std::string(31, 'n'));
    writer.startSheet("三十一个字以内的中文名称也可以");
    EXPECT_THROW(XlsxWriter().addRow({}), std::logic_error);
    EXPECT_THROW(XlsxWriter().finish(), std::logic_error);
}

} // namespace
} // namespace cheheng
