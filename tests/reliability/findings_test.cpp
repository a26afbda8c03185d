// What the fuzzing and the sweeps found, kept: each finding as the case that shows
// it, and the files the workbook fuzz target found replayed through its checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/prompts.h"
#include "core/run.h"
#include "fuzz/workbook_property.h"
#include "horizontal/azimuth.h"
#include "horizontal/straight.h"
#include "inverse/curve_inverse.h"
#include "inverse/slope_staking.h"
#include "inverse/straight_inverse.h"
#include "record/record_document.h"
#include "record/record_workbook.h"
#include "record/workbook_test_support.h"
#include "record/xlsx_package.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDialogue;

constexpr double kLargest = std::numeric_limits<double>::max();

// ---- The record workbook reader ---------------------------------------------------

TEST(WorkbookFindings, EveryFileTheFuzzerFoundAndEverySeedPassesItsChecks) {
    std::vector<fs::path> files;
    for (const char* dir : {CHEHENG_WORKBOOK_FINDINGS_DIR, CHEHENG_WORKBOOK_SEEDS_DIR})
        for (const auto& entry : fs::directory_iterator(dir))
            files.push_back(entry.path());
    ASSERT_GE(files.size(), 5u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(recordReadingFault(test::readBytes(file)), "");
    }
}

// Cell texts that are not UTF-8 (a part in another encoding than it declares) were
// handed on as they stood, and a save then wrote other text in their place.
TEST(WorkbookFindings, BytesThatAreNotUtf8ReadAsReplacementCharactersAndSaveSo) {
    const ZipPackage package(test::readBytes(test::fixture("libreoffice-record.xlsx")));
    std::string strings = package.read("xl/sharedStrings.xml");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"3400000.000", "34\xFF"
                                                                                      "00000.000"},
                                   {"用户自己写的备注", "用户\xC4自己写的备注"}})
        strings.replace(strings.find(from), from.size(), to);
    const std::string damaged = package.rewrite({{"xl/sharedStrings.xml", strings}});

    const RecordReading r = readRecordBytes(damaged);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(r.params[P::x], Loose{std::string("34\xEF\xBF\xBD"
                                                "00000.000")});
    EXPECT_EQ(r.log,
              "\r\n方位角q=41.622444\r\nx(水平直线段中线北坐标)=3400234.568\r\n用户\xEF\xBF\xBD自己写的备注");
    EXPECT_EQ(recordReadingFault(damaged), "");
}

// A row holding column B twice (here a cell named B16 in row 1, behind B1 of a type
// no application writes): emptying B1 at a save let the other cell be read as B1.
TEST(WorkbookFindings, EmptyingACellEmptiesTheColumnOfItsRow) {
    const ZipPackage package(test::readBytes(test::fixture("openpyxl-record.xlsx")));
    std::string sheet = package.read("xl/worksheets/sheet1.xml");
    const std::size_t row1 = sheet.find("<row r=\"1\"");
    const std::size_t end = sheet.find("</row>", row1);
    sheet.replace(
        row1, end - row1,
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c><c r="B1" t="unknown"><v>1</v></c>)"
        R"(<c r="B16"><v>41.5</v></c>)");
    const std::string file = package.rewrite({{"xl/worksheets/sheet1.xml", sheet}});
    RecordDocument doc = RecordDocument::read(file);
    EXPECT_EQ(doc.params()[P::x], Loose{});
    doc.setRecord(doc.params(), doc.log());
    EXPECT_EQ(readRecordBytes(doc.bytes()).params[P::x], Loose{});
    EXPECT_EQ(recordReadingFault(file), "");
}

// pugixml frees a subtree recursively: a cell nesting elements a million deep
// exhausted the stack when a save emptied the cell.
TEST(WorkbookFindings, ACellNestingElementsAMillionDeepIsSavedOver) {
    const std::size_t depth = 1000000;
    std::string nested;
    for (std::size_t i = 0; i < depth; ++i)
        nested += "<x>";
    for (std::size_t i = 0; i < depth; ++i)
        nested += "</x>";
    const ZipPackage package(test::readBytes(test::fixture("openpyxl-record.xlsx")));
    std::string sheet = package.read("xl/worksheets/sheet1.xml");
    const std::size_t cell = sheet.find("<c r=\"B7\"");
    ASSERT_NE(cell, std::string::npos);
    sheet.insert(sheet.find('>', cell) + 1, nested);
    RecordDocument doc = RecordDocument::read(package.rewrite({{"xl/worksheets/sheet1.xml", sheet}}));
    EXPECT_EQ(doc.params()[P::x0], 3412345.678);
    ParameterSet changed = doc.params();
    changed[P::x0] = 2.5;
    doc.setRecord(changed, doc.log());
    const RecordReading back = readRecordBytes(doc.bytes());
    ASSERT_EQ(back.refusal, "");
    EXPECT_EQ(back.params[P::x0], 2.5);
}

// A row without a number follows the one before it; after row 2147483647 the
// count overflowed (undefined behaviour, which UBSan stops at).
TEST(WorkbookFindings, ARowThatWouldFollowTheLastPossibleRowIsRefused) {
    const ZipPackage package(test::readBytes(test::fixture("openpyxl-record.xlsx")));
    std::string sheet = package.read("xl/worksheets/sheet1.xml");
    const std::string data = "<sheetData>";
    sheet.insert(sheet.find(data) + data.size(), R"(<row r="2147483647"/><row><c><v>1</v></c></row>)");
    const RecordReading r = readRecordBytes(package.rewrite({{"xl/worksheets/sheet1.xml", sheet}}));
    EXPECT_EQ(r.refusal, "xl/worksheets/sheet1.xml 的行号超出范围");
}

// ---- Number text ------------------------------------------------------------------

// The largest doubles were offered as "1.79769313486232E+308", which lies beyond the
// double range: pressing Return on the value offered was refused as no number.
TEST(NumberFindings, TheLargestDoublesAreOfferedAsTextThatReadsBack) {
    const struct {
        double value;
        const char* offered;
    } cases[] = {
        {kLargest, "1.79769313486231E+308"},
        {-kLargest, "-1.79769313486231E+308"},
        {1.797693134862315e308, "1.79769313486231E+308"},
        {1.79769313486231e308, "1.79769313486231E+308"},
        {1.7976931348623e308, "1.7976931348623E+308"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.offered);
        EXPECT_EQ(plainNumber(k.value), k.offered);
        const std::optional<double> back = parseNumber(plainNumber(k.value));
        ASSERT_TRUE(back);
        EXPECT_EQ(plainNumber(*back), k.offered);
    }
    const std::string shown = fixed3(kLargest);
    EXPECT_EQ(shown, "179769313486231" + std::string(294, '0') + ".000");
    EXPECT_TRUE(parseNumber(shown));
}

// ---- Commands on coordinates near the ends of the double range ----------------------

// Typed coordinates of both signs near the largest double: their differences
// overflow. The line azimuth logged "方位角q=NaN" and kept NaN in q; the circular
// curve commands lent an infinite centre to x0 and y0 (offered as "NaN", and kept
// when the user cancelled); zxbpfy2 kept a NaN azimuth in q.
TEST(CommandFindings, DifferencesThatOverflowAreRefusedAsOutOfRangeAndNothingIsKept) {
    const std::string big = "1.7E308", minusBig = "-1.7E308";
    const struct {
        const char* what;
        CommandFn command;
        std::vector<std::string> answers;
    } cases[] = {
        {"zxfwj", zxfwj, {minusBig, big, big, minusBig}},
        {"zx", zx, {"0", "0", minusBig, big, big, minusBig}},
        {"zxbxzbfs", zxbxzbfs, {"0", "0", minusBig, big, big, minusBig, "0"}},
        {"zxbpfy2", zxbpfy2, {"0", "0", "0", minusBig, big, big, minusBig, "0", "0.5"}},
        {"yqxbpfy", yqxbpfy, {"0", "0", "0", big, big, "0", "1"}},
        {"yqxzbfs", yqxzbfs, {"0", "0", "0", big, big, "0", "1"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ParameterSet s;
        s[P::q] = 12.5;
        ScriptedDialogue ui;
        for (const std::string& answer : k.answers)
            ui.add(test::Answer{answer});
        ui.setLog("之前");
        EXPECT_FALSE(runCommand(s, ui, k.command));
        EXPECT_EQ(ui.answersLeft(), 0u); // nothing asked after the entries
        EXPECT_EQ(ui.messages(), std::vector<std::string>{std::string(kOutOfRange)});
        EXPECT_EQ(ui.log(), "之前");
        EXPECT_TRUE(ui.caretAtEnd());
        EXPECT_EQ(s[P::q], 12.5);
        for (NumberParam p : {P::x0, P::y0, P::x1, P::y1})
            EXPECT_TRUE(std::isfinite(s[p])) << p.row;
    }
}

} // namespace
} // namespace cheheng
