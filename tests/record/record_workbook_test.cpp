// The record workbook on disk: load at start, save at exit, create on request, and
// what happens when the disk refuses.
#include <gtest/gtest.h>

#include <charconv>
#include <csignal>

#include "record/cell_text.h"
#include "record/record_workbook.h"
#include "record/synced_files.h"
#include "record/xlsx_package.h"
#include "workbook_test_support.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;
using test::OpenpyxlCell;
using test::readBytes;
using test::recordDifferences;
using test::TempDir;

// Values of every kind, with the numbers and texts that are easy to get wrong.
ParameterSet awkwardRecord() {
    // The first nine entries are numbers at the edges of what a double can hold:
    // 1.7976931348623157e308 is the largest finite value and -5e-324 the negative subnormal
    // nearest zero. A writer that rounds to fewer than 17 significant digits would change some of
    // them, for example 0.1 + 0.2 into 0.3.
    ParameterSet s;
    s[P::x0] = 0.1 + 0.2; // 0.30000000000000004
    s[P::y0] = 1e-300;
    s[P::x1] = 1.7976931348623157e308;
    s[P::y1] = 123456789.12345679;
    s[P::p] = -5e-324;
    s[P::o] = 1e16;
    s[P::c] = 1.0 / 3.0;
    s[P::q] = 41.6224437141203;
    s[P::r0] = -3412345.678;
    s[P::y] = 2.5; // a loose number
    // Looks like a number but is held as text. Parsing it on the way to the file would lose the
    // three trailing zeros, so it must come back as the same characters, like "1.50" below.
    s[P::px] = std::string("3400000.000");
    // XML readers may drop spaces at the edges of a text unless they are marked as significant, so
    // both ends carry one.
    s[P::py] = std::string(" 前导空格 ");
    // These seven literal characters look just like the workbook format's escape for a carriage
    // return. Stored as they are, they could be decoded into a line break on loading.
    s[P::px3] = std::string("备注_x000D_");
    s[P::py3] = std::string("两行\r\n第二\t行");
    s[P::n] = std::string("1.50");
    s[P::l] = std::string("");
    s[P::k1] = std::string("<&>\"'");
    // One character outside the basic plane: four bytes in UTF-8 but two units in UTF-16, which is
    // how the cell limit is counted further down.
    s[P::z] = std::string("\xF0\x9F\x98\x80");
    // XML 1.0 does not allow the character 0x01 at all, so it can reach the file only in escaped
    // form.
    s[P::pz] = std::string("\x01控制");
    return s;
}
// Its line breaks are already CR LF, so saving has nothing to normalise and tests can compare the
// stored log with this text directly. The leading break, the blank line and the two closing spaces
// must survive too.
const std::string kAwkwardLog = "\r\n方位角q=41.622444\r\n自己写的 _x000D_ 备注\r\n\r\n末行  ";

fs::path recordIn(const TempDir& dir) {
    return dir / "date.xlsx";
}

// Keeps what was loaded together with the workbook that will save it, so a test can change or
// compare the record and then save through the same workbook.
struct Opened {
    OpenedRecord record;
    RecordWorkbook workbook;
};

// The workbook is returned while the record is filled through the reference argument. A test that
// passes its own files object keeps a shared pointer to it and can therefore switch a fault on
// after the start has succeeded. Without one, each call gets a new DiskFiles.
Opened openIn(const TempDir& program, const TempDir& user,
              std::shared_ptr<RecordFiles> files = std::make_shared<DiskFiles>()) {
    OpenedRecord record;
    RecordWorkbook workbook = RecordWorkbook::open(program.path(), user.path(), record, std::move(files));
    return {std::move(record), std::move(workbook)};
}

// Parsing with from_chars does not depend on the locale. Text that cannot be parsed leaves the
// result at 0, so callers check the cell's type as well.
double numberOf(const OpenpyxlCell& cell) {
    double value = 0;
    std::from_chars(cell.value.data(), cell.value.data() + cell.value.size(), value);
    return value;
}

// What openpyxl reads in column B is the record: every number to the bit, every text
// as stored. openpyxl does not decode "_xHHHH_", so it sees the stored form.
void expectOpenpyxlReads(const test::OpenpyxlView& view, int sheet, const ParameterSet& s,
                         const std::string& log) {
    for (const RecordRow& r : recordRows()) {
        // A parameter's number is its row in the sheet, which is why the row converts straight to
        // NumberParam or LooseParam: P::x0 is checked as B7 elsewhere, P::p as B11. A row of any
        // other kind gets an empty value here, so its B cell is expected to be empty.
        const Loose value = r.kind == ParamKind::Number       ? Loose{s[NumberParam{r.row}]}
                            : r.kind == ParamKind::LooseValue ? s[LooseParam{r.row}]
                                                              : Loose{};
        const OpenpyxlCell cell = view.cell(sheet, "B" + std::to_string(r.row));
        SCOPED_TRACE("B" + std::to_string(r.row));
        if (const double* number = std::get_if<double>(&value)) {
            EXPECT_EQ(cell.type, 'n');
            // Compared exactly on purpose: a tolerance would hide a number written with too few
            // digits.
            EXPECT_EQ(numberOf(cell), *number);
        } else if (const std::string* text = std::get_if<std::string>(&value)) {
            if (text->empty()) continue; // openpyxl reads an empty text as no value
            EXPECT_EQ(cell, (OpenpyxlCell{'s', encodeCellText(*text)}));
        } else {
            EXPECT_EQ(cell.type, 0);
        }
    }
    EXPECT_EQ(view.cell(sheet, "B1000"), (OpenpyxlCell{'s', encodeCellText(log)}));
}

TEST(RecordOpen, AFirstStartCreatesTheWorkbookAndClosingFillsIt) {
    TempDir program, user;
    // Opening alone must put the workbook on disk. The checks up to the save below look at that
    // file before anything has been saved.
    Opened o = openIn(program, user);
    EXPECT_EQ(o.workbook.path(), recordIn(program));
    EXPECT_EQ(o.record.notices, std::vector<std::string>{});
    EXPECT_EQ(recordDifferences(ParameterSet{}, o.record.params), "");
    EXPECT_EQ(o.record.log, "");
    EXPECT_EQ(test::fileNames(program.path()), std::vector<std::string>{"date.xlsx"});
    EXPECT_EQ(test::fileNames(user.path()), std::vector<std::string>{});

    auto view = test::openpyxlDump(recordIn(program));
    // The dump can come back empty, and the lines below dereference it, so the test has to stop
    // here rather than carry on.
    ASSERT_TRUE(view);
    EXPECT_EQ(view->sheets, (std::vector<std::string>{"Sheet1", "Sheet2", "记录"}));
    EXPECT_EQ(view->active, 0);
    for (const RecordRow& r : recordRows())
        EXPECT_EQ(view->cell(0, "A" + std::to_string(r.row)), (OpenpyxlCell{'s', std::string(r.name)}));
    // The space in front belongs to the name; trimming it would change the sheet's own text.
    EXPECT_EQ(view->cell(0, "A6").value, " py3");
    EXPECT_EQ(view->cell(0, "A1000"), (OpenpyxlCell{'s', "text1"}));
    EXPECT_EQ(view->cellCount(0), 40u);
    EXPECT_EQ(view->cellCount(1) + view->cellCount(2), 0u);

    // The returned strings are the messages for the user. An empty list means the save went
    // through with nothing to report.
    EXPECT_EQ(o.workbook.save(awkwardRecord(), kAwkwardLog), std::vector<std::string>{});
    view = test::openpyxlDump(recordIn(program));
    ASSERT_TRUE(view);
    expectOpenpyxlReads(*view, 0, awkwardRecord(), kAwkwardLog);
    EXPECT_EQ(view->cell(0, "A6").value, " py3"); // the names stay
    EXPECT_EQ(view->cellCount(2), 0u);            // and "记录" stays empty
}

TEST(RecordRoundTrip, EveryKindOfValueComesBackExactly) {
    TempDir program, user;
    // The workbook here is a temporary that is gone at the end of the statement, so the next open
    // can get these values only from the disk.
    EXPECT_EQ(openIn(program, user).workbook.save(awkwardRecord(), kAwkwardLog), std::vector<std::string>{});
    Opened again = openIn(program, user);
    EXPECT_EQ(again.record.notices, std::vector<std::string>{});
    EXPECT_EQ(recordDifferences(awkwardRecord(), again.record.params), "");
    EXPECT_EQ(again.record.log, kAwkwardLog);
    // A second save of what was loaded changes nothing that is read.
    EXPECT_EQ(again.workbook.save(again.record.params, again.record.log), std::vector<std::string>{});
    // Read straight from the bytes, without opening a workbook, so that nothing done at start can
    // influence the result.
    const RecordReading third = readRecordBytes(readBytes(recordIn(program)));
    EXPECT_EQ(recordDifferences(awkwardRecord(), third.params), "");
    EXPECT_EQ(third.log, kAwkwardLog);
}

TEST(RecordSave, TheLogIsStoredWithCrLfWhateverLineBreaksCameIn) {
    TempDir program, user;
    Opened o = openIn(program, user);
    // Each pair is the log given and the log stored. In the second, both lone CRs become CR LF
    // while the existing CR LF stays a single break. In the third, the bytes E2 80 A9 are U+2029,
    // the paragraph separator, which also counts as a line break.
    const std::pair<std::string, std::string> cases[] = {
        {"\n第一行\n第二行", "\r\n第一行\r\n第二行"},
        {"\r第一行\r\n第二行\r", "\r\n第一行\r\n第二行\r\n"},
        {"第一行\xE2\x80\xA9第二行", "第一行\r\n第二行"},
        {"1234.5", "1234.5"}, // a text, not a number
    };
    for (const auto& [given, stored] : cases) {
        SCOPED_TRACE(given);
        // One workbook saves four times in a row without a notice: its own earlier save must not
        // be taken for an outside edit.
        EXPECT_EQ(o.workbook.save(ParameterSet{}, given), std::vector<std::string>{});
        EXPECT_EQ(readRecordBytes(readBytes(recordIn(program))).log, stored);
        const auto view = test::openpyxlDump(recordIn(program));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->cell(0, "B1000"), (OpenpyxlCell{'s', stored}));
    }
    // A LibreOffice record holds bare LF: it loads, and is saved, with CR LF.
    fs::copy_file(test::fixture("libreoffice-record.xlsx"), recordIn(program),
                  fs::copy_options::overwrite_existing);
    // Opened anew after the copy. The workbook from above still knows the file it wrote itself and
    // would see the replaced one as changed from outside.
    Opened lo = openIn(program, user);
    EXPECT_EQ(lo.workbook.save(lo.record.params, lo.record.log), std::vector<std::string>{});
    const auto view = test::openpyxlDump(recordIn(program));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "B1000").value,
              "\r\n方位角q=41.622444\r\nx(水平直线段中线北坐标)=3400234.568\r\n用户自己写的备注");
}

TEST(RecordSave, B14IsEmptiedAndWhatTheProgramDoesNotOwnSurvives) {
    TempDir program, user;
    ASSERT_TRUE(test::openpyxlMake("extras", recordIn(program)));
    // Taken before the workbook is opened and saved, because the save replaces the file these
    // bytes come from.
    const ZipPackage before(readBytes(recordIn(program)));
    const auto viewBefore = test::openpyxlDump(recordIn(program));
    ASSERT_TRUE(viewBefore);
    // Makes sure B14 holds something to begin with; otherwise finding it empty after the save
    // would prove nothing.
    ASSERT_EQ(viewBefore->cell(0, "B14").value, "999.0");

    Opened o = openIn(program, user);
    EXPECT_EQ(o.record.params[P::x0], 1.25);
    EXPECT_EQ(o.record.log, "\r\n旧日志");
    // Only x0 changes, from 1.25 to 2.75, so a difference in anything outside the record cells can
    // come only from the save itself.
    ParameterSet s = o.record.params;
    s[P::x0] = 2.75;
    EXPECT_EQ(o.workbook.save(s, o.record.log + "\r\n新的一行"), std::vector<std::string>{});

    const auto view = test::openpyxlDump(recordIn(program));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "B14").type, 0);
    EXPECT_EQ(view->cell(0, "B7"), (OpenpyxlCell{'n', "2.75"}));
    EXPECT_EQ(view->cell(0, "B1000").value, "\r\n旧日志\r\n新的一行");
    // Everything else openpyxl sees is as it was: other cells, sheets, names.
    for (const auto& [at, cell] : viewBefore->cells) {
        // Column B of the first sheet is left out because the save rewrites it. B1001 is still
        // compared: it lies just below the log in B1000 and is not part of the record.
        if (at.first == 0 && at.second.front() == 'B' && at.second != "B1001") continue;
        EXPECT_EQ(view->cell(at.first, at.second), cell) << at.second;
    }
    EXPECT_EQ(view->names, viewBefore->names);
    // Every part but the data sheet and the workbook (now asking for recalculation)
    // is as it was, byte for byte; the sheet keeps its merged cells and columns.
    const ZipPackage after(readBytes(recordIn(program)));
    EXPECT_EQ(after.parts(), before.parts());
    for (const std::string& part : before.parts()) {
        if (part != "xl/worksheets/sheet1.xml" && part != "xl/workbook.xml") {
            EXPECT_EQ(after.read(part), before.read(part)) << part;
        }
    }
    const std::string sheet = after.read("xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find(R"(<mergeCell ref="E1:F2"/>)"), std::string::npos);
    EXPECT_NE(sheet.find(R"(<cols><col width="30" customWidth="1" min="2" max="2"/></cols>)"),
              std::string::npos);
    // Cells of the user's may hold formulas over record values, and their stored results would be
    // stale after the save. This attribute makes the spreadsheet program calculate them again on
    // loading.
    EXPECT_NE(after.read("xl/workbook.xml").find(R"(fullCalcOnLoad="1")"), std::string::npos);
}

TEST(RecordSave, FilesOfOtherSoftwareKeepTheirOwnContent) {
    for (const char* name : {"openpyxl-record.xlsx", "libreoffice-record.xlsx", "excel-style-escapes.xlsx",
                             "libreoffice-second-sheet-active.xlsx"}) {
        SCOPED_TRACE(name);
        TempDir program, user;
        fs::copy_file(test::fixture(name), recordIn(program));
        const auto before = test::openpyxlDump(recordIn(program));
        ASSERT_TRUE(before);
        Opened o = openIn(program, user);
        EXPECT_EQ(o.workbook.save(awkwardRecord(), kAwkwardLog), std::vector<std::string>{});
        const auto after = test::openpyxlDump(recordIn(program));
        ASSERT_TRUE(after);
        EXPECT_EQ(after->sheets, before->sheets);
        EXPECT_EQ(after->active, before->active);
        // The record is looked for on the sheet that was active in the file, not always on the
        // first one. Writing to sheet 0 regardless would damage a file whose active sheet is
        // another.
        expectOpenpyxlReads(*after, before->active, awkwardRecord(), kAwkwardLog);
        for (const auto& [at, cell] : before->cells) {
            // Only column B of the active sheet may change. The same addresses on the other sheets
            // are compared, so a value written to the wrong sheet is caught.
            if (at.first != before->active || at.second.front() != 'B') {
                EXPECT_EQ(after->cell(at.first, at.second), cell) << at.second; // C5, names, decoys
            }
        }
        const RecordReading back = readRecordBytes(readBytes(recordIn(program)));
        EXPECT_EQ(recordDifferences(awkwardRecord(), back.params), "");
        EXPECT_EQ(back.log, kAwkwardLog);
    }
}

TEST(RecordSave, AFormulaInARecordCellGivesWayToANewValue) {
    TempDir program, user;
    ASSERT_TRUE(test::openpyxlMake("formulas", recordIn(program)));
    Opened o = openIn(program, user);
    ASSERT_EQ(o.record.params[P::r0], 5.0);
    ASSERT_EQ(o.record.params[P::o], 0.0); // #DIV/0! read as 0 for a number
    ParameterSet s = o.record.params;
    // Replaces the values in B11, B12 and B39. The whole numbers show up below as "1250.0", "3.0"
    // and "6.0", the form in which the dump gives them.
    s[P::p] = 1250, s[P::o] = 3, s[P::r0] = 6;
    EXPECT_EQ(o.workbook.save(s, o.record.log), std::vector<std::string>{});
    const auto view = test::openpyxlDump(recordIn(program));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "B11"), (OpenpyxlCell{'n', "1250.0"}));
    EXPECT_EQ(view->cell(0, "B12"), (OpenpyxlCell{'n', "3.0"}));
    EXPECT_EQ(view->cell(0, "B39"), (OpenpyxlCell{'n', "6.0"}));
    // B40 shared B39's formula; without it, it keeps its last result.
    EXPECT_EQ(view->cell(0, "B40"), (OpenpyxlCell{'n', "5.0"}));
    EXPECT_EQ(view->cell(0, "B23").type, 0); // #N/A, read as nothing for a loose value
    // The calculation chain named the formulas' cells: it goes, to be rebuilt.
    const ZipPackage after(readBytes(recordIn(program)));
    // The part, the relationship to it and its content type have to go together; a reference left
    // behind would point to a part that is no longer in the package.
    EXPECT_FALSE(after.contains("xl/calcChain.xml"));
    EXPECT_EQ(after.read("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    EXPECT_EQ(after.read("[Content_Types].xml").find("calcChain"), std::string::npos);
}

TEST(RecordSave, ALongLogKeepsItsNewestPartAndAppendsTheRestBesideIt) {
    TempDir program, user;
    std::string log;
    // The length is counted in UTF-16 units, where the emoji is two. A line takes 23 units with a
    // one-digit number and 26 with a four-digit one, the longest reached here.
    for (int i = 0; utf16Length(log) <= 40000; ++i)
        log += "\r\n第" + std::to_string(i) + "行 方位角q=41.622444 \xF0\x9F\x98\x80";
    Opened o = openIn(program, user);
    EXPECT_EQ(o.workbook.save(ParameterSet{}, log), std::vector<std::string>{});
    const std::string kept = readRecordBytes(readBytes(recordIn(program))).log;
    const std::string older = readBytes(program / "date-log.txt");
    const std::string moved = std::string(kOlderLogLine) + "\r\n"; // the cell's first line
    EXPECT_LE(utf16Length(moved + kept), kCellCharacterLimit);
    // The lower bound works because no line is longer than 26 units: if 40 or more were still
    // free, one more whole line would have fitted.
    EXPECT_GT(utf16Length(moved + kept), kCellCharacterLimit - 40); // no more than a line goes early
    EXPECT_EQ(kept.rfind("第", 0), 0u);                             // from a line start
    // Together the two pieces give the log back byte for byte. Since the kept part starts with the
    // line's first character, the CR LF before it must be at the end of the text file.
    EXPECT_EQ(older + kept, log);
    const auto view = test::openpyxlDump(recordIn(program));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "B1000").value, moved + kept);

    // The next run's older lines are appended: nothing is lost.
    Opened next = openIn(program, user);
    // The kept part already fills the cell to within 40 units, so 5000 more characters are sure to
    // push lines out again.
    const std::string more = next.record.log + "\r\n" + std::string(5000, 'x') + "\r\n末行";
    EXPECT_EQ(next.workbook.save(ParameterSet{}, more), std::vector<std::string>{});
    const std::string kept2 = readRecordBytes(readBytes(recordIn(program))).log;
    // The log handed over at start begins with the line that points to the older part, whereas
    // readRecordBytes returned it without that line. The next check therefore cuts it off: it must
    // neither be appended to the text file nor be stored twice.
    ASSERT_EQ(more.rfind(moved, 0), 0u);
    EXPECT_EQ(readBytes(program / "date-log.txt") + kept2, older + more.substr(moved.size()));
    EXPECT_LE(utf16Length(moved + kept2), kCellCharacterLimit);
}

// ---- New on request --------------------------------------------------------------

TEST(RecordCreate, OnRequestCreatesOnlyAMissingFileAndTheExitSaveWritesTheOpenedOne) {
    TempDir program, user;
    Opened o = openIn(program, user);
    const fs::path path = recordIn(program);
    const std::string created = readBytes(path);
    // With the file present, the request only reports it. The bytes are compared next to show that
    // it was not rewritten.
    EXPECT_EQ(createRecordOnRequest(program.path()), "已有记录表--" + utf8Path(path));
    EXPECT_EQ(readBytes(path), created);

    fs::remove(path);
    EXPECT_EQ(o.workbook.createOnRequest(program.path()), "创建了一个记录表--" + utf8Path(path));
    auto view = test::openpyxlDump(path);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->sheets, (std::vector<std::string>{"Sheet1", "Sheet2", "记录"}));
    // A requested workbook has the same three sheets as one made at start, but not a single filled
    // cell.
    EXPECT_EQ(view->cellCount(0), 0u); // no names
    EXPECT_EQ(readRecordBytes(readBytes(path)).refusal, "");

    // The save writes the workbook opened at start, names and all.
    EXPECT_EQ(o.workbook.save(awkwardRecord(), kAwkwardLog), std::vector<std::string>{});
    view = test::openpyxlDump(path);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "A1000").value, "text1");
    expectOpenpyxlReads(*view, 0, awkwardRecord(), kAwkwardLog);

    // A file put in its place meanwhile is an outside edit: what the program does not
    // own stays, and the user is told. A file deleted meanwhile is written again.
    fs::copy_file(test::fixture("libreoffice-record.xlsx"), path, fs::copy_options::overwrite_existing);
    const std::vector<std::string> notices = o.workbook.save(ParameterSet{}, "日志");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("修改并保存过"), std::string::npos) << notices[0];
    view = test::openpyxlDump(path);
    ASSERT_TRUE(view);
    // C5 comes from the copied file, so the save must have built on what was on disk instead of
    // writing its own workbook over it.
    EXPECT_EQ(view->cell(0, "C5"), (OpenpyxlCell{'s', "用户备注"}));
    EXPECT_EQ(view->cell(0, "B1000").value, "日志");
    fs::remove(path);
    EXPECT_EQ(o.workbook.save(ParameterSet{}, "又一次"), std::vector<std::string>{});
    EXPECT_EQ(readRecordBytes(readBytes(path)).log, "又一次");
}

// ---- When the disk refuses ---------------------------------------------------------

// The disk, failing as told for files in one directory (or everywhere).
class FaultyFiles : public RecordFiles {
  public:
    // HalfWritten and ReadOnly stop write, NoAppend and ReadOnly stop append, NoRename and
    // ReadOnly stop replace. With NoRename the new file is therefore complete on disk before the
    // failure comes.
    enum class Fault { None, HalfWritten, NoRename, NoAppend, ReadOnly };
    Fault fault = Fault::None;
    fs::path where; // empty: everywhere
    // Becomes the code of the exception thrown, and so decides which reason the notice to the user
    // gives.
    std::errc error = std::errc::no_space_on_device;

    void write(const fs::path& path, std::string_view bytes) override {
        if (hits(path, Fault::HalfWritten)) {
            // Half the bytes really reach the disk before the error, so the caller has a broken
            // file to clean up.
            disk_.write(path, bytes.substr(0, bytes.size() / 2));
            fail();
        }
        if (hits(path, Fault::ReadOnly)) fail();
        disk_.write(path, bytes);
    }
    void append(const fs::path& path, std::string_view bytes) override {
        if (hits(path, Fault::NoAppend) || hits(path, Fault::ReadOnly)) fail();
        disk_.append(path, bytes);
    }
    void replace(const fs::path& from, const fs::path& to) override {
        // The target decides, not the source: a fault set for one directory blocks files moving
        // into it.
        if (hits(to, Fault::NoRename) || hits(to, Fault::ReadOnly)) fail();
        disk_.replace(from, to);
    }

  private:
    bool hits(const fs::path& path, Fault f) const {
        // Compares the direct parent only, so files in a subdirectory of the chosen one are not
        // affected.
        return fault == f && (where.empty() || path.parent_path() == where);
    }
    [[noreturn]] void fail() const { throw std::system_error(std::make_error_code(error)); }
    SyncedFiles disk_; // the program's own writer
};

TEST(RecordSave, AFailedSaveLeavesTheOldFileAndWritesTheRecordToTheUserDirectory) {
    using Fault = FaultyFiles::Fault;
    // One save fails while the new file is being written, the other only when the finished file
    // should take the old one's place. Both must end the same way.
    const struct {
        Fault fault;
        std::errc error;
        const char* why;
    } cases[] = {
        {Fault::HalfWritten, std::errc::no_space_on_device, "磁盘空间不足"},
        {Fault::NoRename, std::errc::device_or_resource_busy, "文件正被其他程序使用"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir program, user;
        auto files = std::make_shared<FaultyFiles>();
        Opened o = openIn(program, user, files);
        // Still without a fault, so there is a known earlier record that the failed save must
        // leave alone.
        ASSERT_EQ(o.workbook.save(ParameterSet{}, "旧的"), std::vector<std::string>{});
        const std::string old = readBytes(recordIn(program));

        // Limited to the program's directory, so that writing to the user's directory still works.
        files->fault = c.fault, files->error = c.error, files->where = program.path();
        const std::vector<std::string> notices = o.workbook.save(awkwardRecord(), kAwkwardLog);
        EXPECT_EQ(readBytes(recordIn(program)), old);
        EXPECT_EQ(test::fileNames(program.path()),
                  std::vector<std::string>{"date.xlsx"}); // no temporary left
        const auto saved = test::fileNames(user.path());
        ASSERT_EQ(saved.size(), 1u);
        // Only the beginning of the name is fixed; the notice is then checked against the name
        // actually found.
        EXPECT_EQ(saved[0].rfind("date-另存-", 0), 0u) << saved[0];
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], "记录表无法保存--" + utf8Path(recordIn(program)) + "（" + c.why +
                                  "）\n本次的数值和日志已保存到--" + utf8Path(user / saved[0]));
        const RecordReading rescued = readRecordBytes(readBytes(user / saved[0]));
        EXPECT_EQ(recordDifferences(awkwardRecord(), rescued.params), "");
        EXPECT_EQ(rescued.log, kAwkwardLog);
    }

    // Nowhere to write: the message says so, and the old file is still as it was.
    TempDir program, user;
    auto files = std::make_shared<FaultyFiles>();
    Opened o = openIn(program, user, files);
    const std::string old = readBytes(recordIn(program));
    // The directory is left unset, so the fault strikes everywhere and the fallback copy fails as
    // well. Its half-written file has to be removed too, as the last check shows.
    files->fault = Fault::HalfWritten;
    const std::vector<std::string> notices = o.workbook.save(awkwardRecord(), kAwkwardLog);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("本次的数值和日志没有保存。"), std::string::npos) << notices[0];
    EXPECT_EQ(readBytes(recordIn(program)), old);
    EXPECT_EQ(test::fileNames(user.path()), std::vector<std::string>{});
}

TEST(RecordSave, WhenTheOlderLogCannotBeAppendedTheWholeLogStays) {
    TempDir program, user;
    auto files = std::make_shared<FaultyFiles>();
    Opened o = openIn(program, user, files);
    files->fault = FaultyFiles::Fault::NoAppend;
    // 40004 characters, the same size range as the long log above, so older lines would normally
    // move to the text file. When that append fails, the cell keeps everything, even beyond the
    // limit.
    const std::string log = std::string(40000, 'x') + "\r\n末行";
    const std::vector<std::string> notices = o.workbook.save(ParameterSet{}, log);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("全部日志仍保存在记录表中"), std::string::npos) << notices[0];
    EXPECT_EQ(readRecordBytes(readBytes(recordIn(program))).log, log);
}

TEST(RecordOpen, AProgramDirectoryThatCannotBeWrittenKeepsTheRecordInTheUserDirectory) {
    TempDir program, user;
    auto files = std::make_shared<FaultyFiles>();
    // Set before opening, since it is the start that has to find out that the directory cannot be
    // written and choose the other one.
    files->fault = FaultyFiles::Fault::ReadOnly, files->where = program.path();
    files->error = std::errc::permission_denied;
    const fs::path inUser = user / "date.xlsx";
    {
        Opened first = openIn(program, user, files);
        EXPECT_EQ(first.workbook.path(), inUser);
        EXPECT_EQ(first.record.notices,
                  std::vector<std::string>{"程序所在的目录不能写入（没有写入的权限），记录表存放在--" +
                                           utf8Path(inUser)});
        EXPECT_EQ(first.workbook.save(awkwardRecord(), kAwkwardLog), std::vector<std::string>{});
    }
    // Neither the attempt to write there nor the save may leave a file behind.
    EXPECT_EQ(test::fileNames(program.path()), std::vector<std::string>{});
    Opened second = openIn(program, user, files);
    // The notice is given only when the record is first placed in the user's directory; finding it
    // there again is nothing new.
    EXPECT_EQ(second.record.notices, std::vector<std::string>{});
    EXPECT_EQ(recordDifferences(awkwardRecord(), second.record.params), "");
    EXPECT_EQ(second.record.log, kAwkwardLog);

    // A record left in the program's directory from before is carried over once.
    TempDir program2, user2;
    fs::copy_file(test::fixture("openpyxl-record.xlsx"), recordIn(program2));
    // The fault has to follow to the new directory, otherwise program2 would be writable and
    // nothing would be carried over.
    files->where = program2.path();
    Opened carried = openIn(program2, user2, files);
    ASSERT_EQ(carried.record.notices.size(), 1u);
    EXPECT_NE(carried.record.notices[0].find("已复制到--" + utf8Path(user2 / "date.xlsx")),
              std::string::npos);
    EXPECT_EQ(carried.record.params[P::x0], 3412345.678);
    EXPECT_EQ(carried.workbook.path(), user2 / "date.xlsx");
    // Carrying over copies the record; the original stays as it was.
    EXPECT_EQ(readBytes(recordIn(program2)), readBytes(test::fixture("openpyxl-record.xlsx")));
}

#ifndef _WIN32
// Dies the moment half of a workbook is on the disk.
class DyingFiles : public RecordFiles {
  public:
    void write(const fs::path& path, std::string_view bytes) override {
        disk_.write(path, bytes.substr(0, bytes.size() / 2));
        // SIGKILL cannot be caught, so no destructor or error handling gets to tidy up, unlike
        // after the exceptions of FaultyFiles. Empty content does not trigger it and is simply
        // written.
        if (!bytes.empty()) std::raise(SIGKILL);
        disk_.write(path, bytes);
    }
    void append(const fs::path& path, std::string_view bytes) override { disk_.append(path, bytes); }
    void replace(const fs::path& from, const fs::path& to) override { disk_.replace(from, to); }

  private:
    SyncedFiles disk_; // the program's own writer
};

TEST(RecordSaveDeathTest, AProcessKilledHalfWayThroughASaveLeavesTheOldFile) {
    // The default ("fast") style forks: the child dies in this test's directory.
    TempDir program, user;
    ASSERT_EQ(openIn(program, user).workbook.save(awkwardRecord(), kAwkwardLog), std::vector<std::string>{});
    const std::string old = readBytes(recordIn(program));
    // The child has its own memory but works in the same directory, so the parent can examine what
    // it left behind. The empty pattern accepts whatever the child prints.
    EXPECT_EXIT(
        {
            Opened o = openIn(program, user, std::make_shared<DyingFiles>());
            o.workbook.save(ParameterSet{}, "不会保存");
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(readBytes(recordIn(program)), old);
    // The half-written file stays beside it until a later start finds it old.
    const auto names = test::fileNames(program.path());
    ASSERT_EQ(names.size(), 2u);
    // The leftover's name starts with that of the workbook, which is how it sorts second and how
    // it can be recognised.
    EXPECT_EQ(names[1].rfind("date.xlsx.", 0), 0u);
    Opened soon = openIn(program, user);
    // A leftover this fresh might belong to a save still under way, so this start must not delete
    // it.
    EXPECT_EQ(test::fileNames(program.path()).size(), 2u);
    // Sets the file's time back two minutes instead of waiting, which is enough for the next start
    // to treat it as abandoned.
    fs::last_write_time(program / names[1], fs::file_time_type::clock::now() - std::chrono::minutes(2));
    Opened after = openIn(program, user);
    EXPECT_EQ(test::fileNames(program.path()), std::vector<std::string>{"date.xlsx"});
    EXPECT_EQ(after.record.notices, std::vector<std::string>{});
    EXPECT_EQ(recordDifferences(awkwardRecord(), after.record.params), "");
}
#endif

} // namespace
} // namespace cheheng
