// Reading record workbooks that other software wrote, and refusing damaged and
// hostile ones.
#include <gtest/gtest.h>

#include <cstring>

#include "record/record_document.h"
#include "record/record_workbook.h"
#include "record/xlsx_package.h"
#include "workbook_test_support.h"

namespace cheheng {
namespace {

using test::fixture;
using test::readBytes;
using test::recordDifferences;
using test::TempDir;

// What openpyxl-record.xlsx, libreoffice-record.xlsx and excel-style-escapes.xlsx
// hold (tests/fixtures/README.md).
ParameterSet fixtureRecord() {
    ParameterSet s;
    s[P::x] = std::string("3400000.000");
    s[P::x0] = 3412345.678;
    s[P::y0] = 512345.678;
    s[P::x1] = 3412845.123;
    s[P::y1] = 512789.456;
    s[P::p] = 1234.5;
    s[P::o] = 1000;
    s[P::c] = 7.5;
    s[P::r] = 500;
    s[P::q] = 41.6224437141203;
    s[P::n] = std::string("1.50");
    s[P::k1] = std::string("2");
    s[P::pz2] = 50.15;
    s[P::px2] = 3412100.25;
    s[P::py2] = 512010.75;
    s[P::r0] = 10000000000;
    return s;
}
const std::string kFixtureLog =
    "\r\n方位角q=41.622444\r\nx(水平直线段中线北坐标)=3400234.568\r\n用户自己写的备注";

RecordReading readFile(const std::filesystem::path& path) {
    return readRecordBytes(readBytes(path));
}

TEST(RecordFromOtherSoftware, FixturesLoadExactly) {
    // Inline strings with CR as "&#13;"; shared strings in rich-text runs with bare
    // LF; the CR of each CR LF stored "_x000D_".
    for (const char* name : {"openpyxl-record.xlsx", "libreoffice-record.xlsx", "excel-style-escapes.xlsx"}) {
        SCOPED_TRACE(name);
        const RecordReading r = readFile(fixture(name));
        ASSERT_EQ(r.refusal, "");
        EXPECT_EQ(recordDifferences(fixtureRecord(), r.params), "");
        EXPECT_EQ(r.log, kFixtureLog);
    }
    // The second sheet is active and holds the data; the first holds decoys.
    const RecordReading r = readFile(fixture("libreoffice-second-sheet-active.xlsx"));
    ASSERT_EQ(r.refusal, "");
    ParameterSet expected;
    expected[P::x0] = 1000;
    expected[P::y0] = 2000;
    expected[P::x1] = 1100;
    expected[P::y1] = 2050;
    expected[P::q] = 26.565051177078;
    EXPECT_EQ(recordDifferences(expected, r.params), "");
    EXPECT_EQ(r.log, "\r\n方位角q=26.565051");
}

TEST(RecordFromOtherSoftware, OpenpyxlWorkbooksOfEveryKindOfCell) {
    TempDir dir;
    struct Case {
        const char* kind;
        ParameterSet expected;
        std::string log;
    };
    ParameterSet strings;
    strings[P::x] = std::string("3400000.000");
    strings[P::y] = std::string(" 前导空格");
    strings[P::x0] = 3412345.678;
    strings[P::n] = std::string("1.50");
    strings[P::z] = std::string("备注_x000D_"); // stored "备注_x005F_x000D_"
    strings[P::pz] = std::string("1<2&3");
    ParameterSet secondSheet;
    secondSheet[P::x0] = 1000;
    secondSheet[P::y0] = 2000;
    secondSheet[P::q] = 26.565051177078;
    secondSheet[P::n] = std::string("2");
    ParameterSet formulas;
    formulas[P::p] = 1234.5;              // a formula's number result
    formulas[P::c] = 7.5;                 // the text "  7.5 " in a number cell
    formulas[P::n] = std::string("1.50"); // a formula's text result
    formulas[P::i] = 1;                   // TRUE
    formulas[P::k1] = 0.0;                // a formula's FALSE
    formulas[P::r0] = 5;                  // the first cell of a shared formula
    // o holds #DIV/0! and z #N/A: nothing; r the text "abc": 0.
    const Case cases[] = {
        {"shared-strings", strings,
         "\r\n方位角q=41.622444\r\n第二行"}, // rich-text runs, a phonetic run left out
        {"second-sheet-active", secondSheet, "\r\n方位角q=26.565051"}, // its part last and renamed
        {"formulas", formulas, "日志\r\n第二行"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto path = dir / (std::string(c.kind) + ".xlsx");
        ASSERT_TRUE(test::openpyxlMake(c.kind, path));
        const RecordReading r = readFile(path);
        ASSERT_EQ(r.refusal, "");
        EXPECT_EQ(recordDifferences(c.expected, r.params), "");
        EXPECT_EQ(r.log, c.log);
    }
}

// ---- Damaged and hostile files ------------------------------------------------------

// Sets a 4-byte field of an entry's headers: the local header, which comes first in
// the file, and the central directory's record.
enum class Field { CompressedSize, StatedSize };

void patchEntry(std::string& zip, const std::string& name, Field field, std::uint32_t value,
                bool local = true) {
    const auto put = [&](std::size_t at) {
        for (int k = 0; k < 4; ++k)
            zip[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    };
    const std::size_t localAt = field == Field::CompressedSize ? 18 : 22;
    for (std::size_t at = zip.find("PK\x03\x04"); local && at != std::string::npos;
         at = zip.find("PK\x03\x04", at + 4))
        if (zip.compare(at + 30, name.size(), name) == 0) put(at + localAt);
    for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
         at = zip.find("PK\x01\x02", at + 4))
        if (zip.compare(at + 46, name.size(), name) == 0) put(at + localAt + 2);
}

// The offset of the first byte of an entry's stored data.
std::size_t dataOffset(const std::string& zip, const std::string& name) {
    for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
         at = zip.find("PK\x03\x04", at + 4)) {
        const auto u16 = [&](std::size_t k) {
            return static_cast<std::size_t>(static_cast<unsigned char>(zip[at + k])) |
                   static_cast<std::size_t>(static_cast<unsigned char>(zip[at + k + 1])) << 8;
        };
        if (zip.compare(at + 30, name.size(), name) == 0) return at + 30 + u16(26) + u16(28);
    }
    return std::string::npos;
}

// The number of shared strings of a workbook.
std::size_t sharedStringCount(const std::string& zip) {
    const std::string strings = ZipPackage(zip).read("xl/sharedStrings.xml");
    std::size_t count = 0;
    for (std::size_t at = strings.find("<si>"); at != std::string::npos; at = strings.find("<si>", at + 4))
        ++count;
    return count;
}

// The workbook with the shared-string cell `ref` of its data sheet pointing at `index`.
std::string withSharedStringIndex(const std::string& zip, const std::string& ref, std::size_t index) {
    const ZipPackage package(zip);
    const std::string sheet = "xl/worksheets/sheet1.xml";
    std::string xml = package.read(sheet);
    const std::size_t cell = xml.find("<c r=\"" + ref + "\"");
    const std::size_t from = xml.find("<v>", cell) + 3;
    EXPECT_NE(xml.substr(cell, from - cell).find("t=\"s\""), std::string::npos) << "not a shared string";
    xml.replace(from, xml.find("</v>", from) - from, std::to_string(index));
    return package.rewrite({{sheet, xml}});
}

struct Damaged {
    const char* what;
    std::string bytes;
    const char* reason; // a part of the refusal's text
};

std::vector<Damaged> damagedFiles() {
    const std::string good = readBytes(fixture("libreoffice-record.xlsx"));
    const ZipPackage package(good);
    const std::string sheet = "xl/worksheets/sheet1.xml";
    std::string flipped = good;
    flipped[dataOffset(good, sheet) + 200] ^= 0x55;
    std::string claimsGigabytes = good;
    patchEntry(claimsGigabytes, sheet, Field::StatedSize, 0xF0000000u);
    std::string noSheets = package.read("xl/workbook.xml");
    noSheets.replace(noSheets.find("<sheets>"), noSheets.find("</sheets>") - noSheets.find("<sheets>"),
                     "<sheets>");
    return {
        {"not a zip", "这不是一个工作簿\r\n", "不是xlsx文件"},
        {"empty", "", "不是xlsx文件"},
        {"truncated", good.substr(0, good.size() / 2), "压缩包"},
        {"end cut off", good.substr(0, good.size() - 10), "压缩包"},
        {"a damaged entry", flipped, "xl/worksheets/sheet1.xml"},
        {"an entry claiming gigabytes", claimsGigabytes, "解压后过大"},
        {"not a package", ZipPackage::build({{"readme.txt", "hello"}}), "[Content_Types].xml"},
        {"no package relationships", package.rewrite({}, {"_rels/.rels"}), "_rels/.rels"},
        {"no content types", package.rewrite({}, {"[Content_Types].xml"}), "[Content_Types].xml"},
        {"no workbook part", package.rewrite({}, {"xl/workbook.xml"}), "xl/workbook.xml"},
        {"no data sheet part", package.rewrite({}, {sheet}), "缺少 xl/worksheets/sheet1.xml"},
        {"no worksheet", package.rewrite({{"xl/workbook.xml", noSheets}}), "没有工作表"},
        {"no shared strings", package.rewrite({}, {"xl/sharedStrings.xml"}), "共享字符串"},
        {"bad XML in the sheet", package.rewrite({{sheet, "<worksheet><sheetData><row></worksheet>"}}),
         "XML"},
        {"bad XML in the strings", package.rewrite({{"xl/sharedStrings.xml", "<sst><si><t>x</si>"}}), "XML"},
        {"no sheet data", package.rewrite({{sheet, "<worksheet/>"}}), "没有单元格数据"},
    };
}

TEST(RecordReading, RefusesDamagedAndHostileFilesSayingWhy) {
    for (const Damaged& d : damagedFiles()) {
        SCOPED_TRACE(d.what);
        const RecordReading r = readRecordBytes(d.bytes);
        EXPECT_NE(r.refusal.find(d.reason), std::string::npos) << r.refusal;
    }
}

TEST(RecordReading, TheLastSharedStringIsReadAndNoneBeyondIt) {
    const std::string fixtureBytes = readBytes(fixture("libreoffice-record.xlsx"));
    // One more string at the end of the table, its index the count of those before.
    const ZipPackage package(fixtureBytes);
    std::string strings = package.read("xl/sharedStrings.xml");
    strings.insert(strings.rfind("</sst>"), "<si><t>最后一个</t></si>");
    const std::string good = package.rewrite({{"xl/sharedStrings.xml", strings}});
    const std::size_t count = sharedStringCount(good);
    ASSERT_EQ(count, sharedStringCount(fixtureBytes) + 1);

    const RecordReading atLast = readRecordBytes(withSharedStringIndex(good, "B1", count - 1));
    ASSERT_EQ(atLast.refusal, "");
    EXPECT_EQ(atLast.params[P::x], Loose{std::string("最后一个")});
    const RecordReading beyond = readRecordBytes(withSharedStringIndex(good, "B1", count));
    EXPECT_NE(beyond.refusal.find("引用了不存在的共享字符串 " + std::to_string(count)), std::string::npos)
        << beyond.refusal;
}

TEST(RecordReading, PartsReadPastTheLimitsAreRefusedWithoutInflatingThem) {
    PackageLimits limits;
    limits.entrySize = 1 << 20;
    limits.totalSize = 3 << 20;
    const std::string big(2 << 20, 'a');
    const std::string part(900 << 10, 'b');
    const auto refusal = [&](const std::string& zip) {
        try {
            ZipPackage package(zip, limits);
            for (const std::string& name : package.parts())
                package.read(name);
        } catch (const UnreadableWorkbook& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // A part past the limits that is not read is copied through as it is stored.
    const std::string withBig = ZipPackage::build({{"big.xml", big}, {"small.xml", "小"}});
    const ZipPackage holding(withBig, limits);
    EXPECT_EQ(holding.read("small.xml"), "小");
    PackageLimits roomy;
    roomy.entrySize = 4 << 20;
    EXPECT_EQ(ZipPackage(holding.rewrite({{"small.xml", "新"}}), roomy).read("big.xml"), big);
    EXPECT_NE(refusal(ZipPackage::build({{"big.xml", big}})).find("解压后过大"), std::string::npos);
    EXPECT_NE(refusal(ZipPackage::build({{"1.xml", part}, {"2.xml", part}, {"3.xml", part}, {"4.xml", part}}))
                  .find("压缩包解压后过大"),
              std::string::npos);
    // An entry that claims little and inflates to more is cut off at its claim.
    std::string lying = ZipPackage::build({{"bomb.xml", std::string(16 << 20, '\0')}, {"ok.xml", "ok"}});
    patchEntry(lying, "bomb.xml", Field::StatedSize, 1000);
    EXPECT_NE(refusal(lying).find("bomb.xml"), std::string::npos);
    EXPECT_EQ(refusal(ZipPackage::build({{"1.xml", part}, {"2.xml", part}})), "");
}

TEST(RecordOpen, AnUnreadableFileIsKeptAsideAndANewRecordStarts) {
    for (const Damaged& d : damagedFiles()) {
        SCOPED_TRACE(d.what);
        TempDir program, user;
        const auto record = program / "date.xlsx";
        test::writeBytes(record, d.bytes);
        OpenedRecord opened;
        const RecordWorkbook workbook = RecordWorkbook::open(program.path(), user.path(), opened);
        EXPECT_EQ(workbook.path(), record);
        EXPECT_EQ(recordDifferences(ParameterSet{}, opened.params), "");
        EXPECT_EQ(opened.log, "");
        // The file is beside the new record, under a new name, as it was.
        const auto names = test::fileNames(program.path());
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[1], "date.xlsx");
        EXPECT_EQ(names[0].rfind("date-无法读取-", 0), 0u) << names[0];
        EXPECT_EQ(readBytes(program / names[0]), d.bytes);
        ASSERT_EQ(opened.notices.size(), 1u);
        EXPECT_NE(opened.notices[0].find("记录表无法读取--" + utf8Path(record)), std::string::npos);
        EXPECT_NE(opened.notices[0].find(d.reason), std::string::npos) << opened.notices[0];
        EXPECT_NE(opened.notices[0].find("原文件已改名保留为--" + utf8Path(program / names[0])),
                  std::string::npos);
        EXPECT_EQ(readFile(record).refusal, "");
    }
}

TEST(RecordDocument, AFileWhoseEntriesCannotBeCopiedAsStoredStillSaves) {
    // The central directory claims more compressed data than there is: the entry
    // inflates to its end all the same, but copying it as stored would run past the
    // file.
    std::string zip = readBytes(fixture("excel-style-escapes.xlsx"));
    const std::string other = "xl/worksheets/sheet3.xml";
    patchEntry(zip, other, Field::CompressedSize, 60000, false);
    RecordDocument doc = RecordDocument::read(zip);
    EXPECT_EQ(recordDifferences(fixtureRecord(), doc.params()), "");
    doc.setRecord(doc.params(), doc.log());
    const std::string saved = doc.bytes();
    EXPECT_EQ(ZipPackage(saved).read(other), ZipPackage(zip).read(other));
    EXPECT_EQ(readRecordBytes(saved).log, kFixtureLog);
}

// ---- Sheets of unusual shape ----------------------------------------------------------

std::string withSheet(const std::string& sheetXml) {
    const ZipPackage package(readBytes(fixture("openpyxl-record.xlsx")));
    return package.rewrite({{"xl/worksheets/sheet1.xml", sheetXml}});
}

std::string sheetOf(const std::string& workbook) {
    return ZipPackage(workbook).read("xl/worksheets/sheet1.xml");
}

TEST(RecordDocument, WritesIntoSheetsOfEveryShape) {
    ParameterSet values;
    values[P::x0] = 2.5;
    values[P::y] = std::string("新");

    // The main namespace under a prefix: new elements take it too.
    RecordDocument prefixed = RecordDocument::read(withSheet(
        R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
        R"(<x:row r="7"><x:c r="B7"><x:v>12.5</x:v></x:c></x:row></x:sheetData></x:worksheet>)"));
    EXPECT_EQ(prefixed.params()[P::x0], 12.5);
    prefixed.setRecord(values, "日志");
    const std::string prefixedSheet = sheetOf(prefixed.bytes());
    EXPECT_NE(
        prefixedSheet.find(R"(<x:row r="2"><x:c r="B2" t="inlineStr"><x:is><x:t xml:space="preserve">新)"),
        std::string::npos)
        << prefixedSheet;
    const RecordReading back = readRecordBytes(prefixed.bytes());
    EXPECT_EQ(recordDifferences(values, back.params), "");
    EXPECT_EQ(back.log, "日志");

    // Rows and cells without references stand where they follow from; writing gives
    // them references, so the cell put in between shifts none of them.
    RecordDocument implicit = RecordDocument::read(
        withSheet(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                  R"(<dimension ref="A1:D2"/><sheetData>)"
                  R"(<row><c t="inlineStr"><is><t>x</t></is></c><c><v>1.5</v></c><c><v>9</v></c></row>)"
                  R"(<row spans="1:4"><c t="inlineStr"><is><t>y</t></is></c><c r="D2"><v>4</v></c></row>)"
                  R"(</sheetData></worksheet>)"));
    EXPECT_EQ(implicit.params()[P::x], Loose{1.5});
    implicit.setRecord(values, "");
    const std::string implicitSheet = sheetOf(implicit.bytes());
    EXPECT_NE(implicitSheet.find(R"(<dimension ref="A1:D39"/>)"), std::string::npos) << implicitSheet;
    EXPECT_NE(implicitSheet.find(
                  R"(<row r="1"><c t="inlineStr" r="A1"><is><t>x</t></is></c><c r="C1"><v>9</v></c>)"),
              std::string::npos)
        << implicitSheet; // B1 (x holds nothing now) is gone
    EXPECT_NE(implicitSheet.find(
                  R"(<row r="2"><c t="inlineStr" r="A2"><is><t>y</t></is></c><c r="B2" t="inlineStr">)"
                  R"(<is><t xml:space="preserve">新</t></is></c><c r="D2"><v>4</v></c></row>)"),
              std::string::npos)
        << implicitSheet;
}

} // namespace
} // namespace cheheng
