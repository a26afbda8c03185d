// The ways a day's work could still be lost between the record and the disk: two
// copies of the record, a workbook too large or locked by a password, older log
// lines written twice, a spreadsheet holding the record open or saving into it while
// the program runs, a record that is a link or read-only, and formulas in column B.
#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <fstream>

#include "record/cell_text.h"
#include "record/record_document.h"
#include "record/record_workbook.h"
#include "record/xlsx_package.h"
#include "support/temporary_directory.h"
#include "workbook_test_support.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;
using test::fileNames;
using test::OpenpyxlCell;
using test::readBytes;
using test::recordDifferences;
using test::TempDir;

// Derives every number except q from `base`, so records made from different bases differ in x0, y0
// and p, and x0 alone tells a test which one a file holds. For base 3412345.678 it gives x0 =
// 3412345.803, y0 of about -1137448.559 and p = 6824691.356.
ParameterSet recordOf(double base, const char* text) {
    ParameterSet s;
    s[P::x0] = base + 0.125;
    s[P::y0] = -base / 3;
    s[P::p] = base * 2;
    s[P::q] = 41.6224437141203;
    s[P::n] = std::string(text);
    return s;
}

// The two records are told apart by their values, not by when they are saved: some tests save
// kEarlier last to have a change after kLater. Their x0 values are 3412345.803 and 512345.803.
const ParameterSet kEarlier = recordOf(3412345.678, "较早");
const std::string kEarlierLog = "\r\n方位角q=41.622444\r\n较早的一次";
const ParameterSet kLater = recordOf(512345.678, "较晚");
const std::string kLaterLog = "\r\n方位角q=26.565051\r\n较晚的一次";

// The CR LF belongs to the marker line and not to the user's log, so cutting kMovedLine.size()
// characters off a loaded log leaves the text that follows on directly from the older-log file.
const std::string kMovedLine = std::string(kOlderLogLine) + "\r\n";

// Keeps what was loaded together with the workbook it came from, so that one object stands for one
// run of the program: start, look at the values and notices, then save.
struct Opened {
    OpenedRecord record;
    RecordWorkbook workbook;
};

// Starts one run. A test that passes its own `files` keeps a pointer to the same object, so it can
// change what is refused after the record has been opened and before it is saved.
Opened openIn(const fs::path& program, const fs::path& user,
              std::shared_ptr<RecordFiles> files = std::make_shared<DiskFiles>()) {
    OpenedRecord record;
    RecordWorkbook workbook = RecordWorkbook::open(program, user, record, std::move(files));
    return {std::move(record), std::move(workbook)};
}

// The disk, refusing every write, append and rename into the directories in
// `refused` (or, with `appendsPass`, everything but appends), as a directory
// without the right to write or a full disk does.
class RefusingFiles : public RecordFiles {
  public:
    // Compared with a path's parent for exact equality, so a directory inside a refused one is not
    // covered, and the paths must be spelled as the program spells them.
    std::vector<fs::path> refused;
    bool appendsPass = false;
    // The reason carried by the exception. The notices put it into words: permission_denied
    // appears as 没有写入的权限 in the test of an installed program whose directory refuses writes.
    std::errc error = std::errc::permission_denied;

    // The check comes before the disk is touched, so a refused write leaves neither an empty nor a
    // half-written file for the tests that list a directory.
    void write(const fs::path& path, std::string_view bytes) override {
        check(path);
        disk_.write(path, bytes);
    }
    void append(const fs::path& path, std::string_view bytes) override {
        if (!appendsPass) check(path);
        disk_.append(path, bytes);
    }
    // Only the destination counts. Moving a file out of a refused directory passes, while renaming
    // one within it is refused because its new name is there too.
    void replace(const fs::path& from, const fs::path& to) override {
        check(to);
        disk_.replace(from, to);
    }

  private:
    void check(const fs::path& path) const {
        for (const fs::path& dir : refused)
            if (path.parent_path() == dir) throw std::system_error(std::make_error_code(error));
    }
    DiskFiles disk_;
};

// Sets the write time back from now. Two files written moments apart may carry times too close to
// order reliably, and the choice between two records depends on that order, so tests make the gap
// minutes wide.
void age(const fs::path& file, std::chrono::minutes by) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - by);
}

// Finds files whose full name a test can't know beforehand, since the program adds something of
// its own after the fixed start. `rfind` from position 0 accepts a match at the beginning only.
std::vector<std::string> namesStartingWith(const fs::path& dir, std::string_view start) {
    std::vector<std::string> names;
    for (const std::string& name : fileNames(dir))
        if (name.rfind(start, 0) == 0) names.push_back(name);
    return names;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// ---- Which record ------------------------------------------------------------------

TEST(RecordPlace, WhenBothCopiesExistTheOneWrittenLastIsLoadedAndTheOtherSetAside) {
    // Goes through four runs: one saved beside the program, one diverted to the user's directory,
    // one that finds both records, and one that finds a single record again.
    TempDir program, user;
    const fs::path primary = program / "date.xlsx", inUser = user / "date.xlsx";
    auto files = std::make_shared<RefusingFiles>();
    // Nothing is refused yet, so this run's record lands in the program's directory and becomes
    // the older of the two.
    ASSERT_EQ(openIn(program.path(), user.path(), files).workbook.save(kEarlier, kEarlierLog),
              std::vector<std::string>{});

    // The program's directory refuses writes: the record is copied to the user's
    // data directory and this run is saved there.
    files->refused = {program.path()};
    {
        Opened o = openIn(program.path(), user.path(), files);
        ASSERT_EQ(o.workbook.path(), inUser);
        ASSERT_EQ(o.record.notices.size(), 1u);
        ASSERT_EQ(o.workbook.save(kLater, kLaterLog), std::vector<std::string>{});
    }
    // The user's copy was saved just now, so after this the program's record is clearly the older
    // by half an hour.
    age(primary, std::chrono::minutes(30));

    // Writable again: the later record is the one loaded, the earlier one is set
    // aside, and the user is told which is which.
    files->refused = {};
    Opened o = openIn(program.path(), user.path(), files);
    EXPECT_EQ(recordDifferences(kLater, o.record.params), "");
    EXPECT_EQ(o.record.log, kLaterLog);
    EXPECT_EQ(o.workbook.path(), inUser);
    const auto aside = namesStartingWith(program.path(), "date-较旧-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_FALSE(fs::exists(primary));
    // The renamed file still holds the values of the first run: setting it aside must not lose or
    // overwrite what was in it.
    EXPECT_EQ(readRecordBytes(readBytes(program / aside[0])).params[P::x0], kEarlier[P::x0]);
    ASSERT_EQ(o.record.notices.size(), 1u);
    const std::string& notice = o.record.notices[0];
    EXPECT_EQ(notice.rfind("有两个记录表：", 0), 0u) << notice;
    EXPECT_TRUE(contains(notice, "已打开较新的--" + utf8Path(inUser))) << notice;
    EXPECT_TRUE(contains(notice, "较旧的--" + utf8Path(primary))) << notice;
    EXPECT_TRUE(contains(notice, "已改名保留为--" + utf8Path(program / aside[0]))) << notice;

    // From then on one record, and nothing more to say.
    ASSERT_EQ(o.workbook.save(kEarlier, kLaterLog + "\r\n又一次"), std::vector<std::string>{});
    // The program's record was renamed in the run before, so only the user's copy is left under
    // the name date.xlsx. With nothing to choose between, the start is silent and stays with that
    // copy although the program's directory takes writes.
    Opened next = openIn(program.path(), user.path(), files);
    EXPECT_EQ(next.record.notices, std::vector<std::string>{});
    EXPECT_EQ(next.record.log, kLaterLog + "\r\n又一次");
    EXPECT_EQ(next.workbook.path(), inUser);
}

TEST(RecordPlace, ANewerRecordInAProgramDirectoryThatRefusesWritesIsCarriedOverTheOlderCopy) {
    TempDir program, user;
    const fs::path primary = program / "date.xlsx", inUser = user / "date.xlsx";
    auto files = std::make_shared<RefusingFiles>();
    // A copy in the user's directory from an earlier time the program's directory
    // refused writes; the program's directory has been written since.
    files->refused = {program.path()};
    ASSERT_EQ(openIn(program.path(), user.path(), files).workbook.save(kEarlier, kEarlierLog),
              std::vector<std::string>{});
    age(inUser, std::chrono::minutes(30));
    files->refused = {};
    {
        OpenedRecord opened;
        ASSERT_EQ(RecordWorkbook::open(program.path(), user.path() / pathFromUtf8("另一个"), opened, files)
                      .save(kLater, kLaterLog),
                  std::vector<std::string>{});
    }
    ASSERT_TRUE(fs::exists(primary));

    files->refused = {program.path()};
    Opened o = openIn(program.path(), user.path(), files);
    EXPECT_EQ(recordDifferences(kLater, o.record.params), "");
    EXPECT_EQ(o.record.log, kLaterLog);
    EXPECT_EQ(o.workbook.path(), inUser);
    const auto aside = namesStartingWith(user.path(), "date-较旧-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readRecordBytes(readBytes(user / aside[0])).params[P::x0], kEarlier[P::x0]);
    EXPECT_EQ(readRecordBytes(readBytes(inUser)).params[P::x0], kLater[P::x0]);
    ASSERT_EQ(o.record.notices.size(), 1u);
    const std::string& notice = o.record.notices[0];
    EXPECT_TRUE(contains(notice, "已打开较新的--" + utf8Path(primary))) << notice;
    EXPECT_TRUE(contains(notice, "已复制到--" + utf8Path(inUser))) << notice;
    EXPECT_TRUE(contains(notice, "已改名保留为--" + utf8Path(user / aside[0]))) << notice;

    // The program's record stays as it was and is older now: it is not set aside
    // where nothing may be written, and not mentioned again.
    ASSERT_EQ(o.workbook.save(kEarlier, kEarlierLog), std::vector<std::string>{});
    age(primary, std::chrono::minutes(10));
    Opened next = openIn(program.path(), user.path(), files);
    EXPECT_EQ(next.record.notices, std::vector<std::string>{});
    EXPECT_EQ(recordDifferences(kEarlier, next.record.params), "");
    EXPECT_TRUE(fs::exists(primary));
}

TEST(RecordPlace, ARecordLeftInTheUserDirectoryIsLoadedThoughTheProgramDirectoryIsWritableAgain) {
    TempDir program, user;
    auto files = std::make_shared<RefusingFiles>();
    files->refused = {program.path()};
    // The only record is the one in the user's directory; the program's directory stays empty.
    ASSERT_EQ(openIn(program.path(), user.path(), files).workbook.save(kLater, kLaterLog),
              std::vector<std::string>{});
    files->refused = {};
    Opened o = openIn(program.path(), user.path(), files);
    EXPECT_EQ(recordDifferences(kLater, o.record.params), "");
    EXPECT_EQ(o.workbook.path(), user / "date.xlsx");
    EXPECT_EQ(o.record.notices, std::vector<std::string>{});
    // No second record may be started in the program's directory just because it accepts writes
    // again, or the next start would have two to choose from.
    EXPECT_EQ(fileNames(program.path()), std::vector<std::string>{});
}

TEST(RecordPlace, AReadOnlyRecordInAWritableDirectoryIsNotOverwritten) {
    TempDir program, user;
    const fs::path primary = program / "date.xlsx", inUser = user / "date.xlsx";
    {
        OpenedRecord opened;
        ASSERT_EQ(RecordWorkbook::open(program.path(), user.path(), opened).save(kEarlier, kEarlierLog),
                  std::vector<std::string>{});
    }
    // Only the file is made read-only; its directory still accepts writes. On POSIX systems a
    // rename over a file needs the right to write to the directory, not to the file, so a save
    // that replaces by rename would succeed unless the file's own permissions are looked at.
    fs::permissions(primary, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = readBytes(primary);
    Opened o = openIn(program.path(), user.path());
    EXPECT_EQ(recordDifferences(kEarlier, o.record.params), "");
    EXPECT_EQ(o.workbook.path(), inUser);
    EXPECT_EQ(o.record.notices,
              std::vector<std::string>{"记录表文件是只读的，记录表--" + utf8Path(primary) + " 已复制到--" +
                                       utf8Path(inUser) + "，以后存放在那里。"});
    EXPECT_EQ(o.workbook.save(kLater, kLaterLog), std::vector<std::string>{});
    // Compared byte for byte, because a rewrite with the same values would also break the promise
    // to leave a read-only file alone.
    EXPECT_EQ(readBytes(primary), before);
    EXPECT_EQ(recordDifferences(kLater, readRecordBytes(readBytes(inUser)).params), "");
    // Later starts keep to the copy and leave the read-only file alone.
    Opened next = openIn(program.path(), user.path());
    EXPECT_EQ(next.record.notices, std::vector<std::string>{});
    EXPECT_EQ(recordDifferences(kLater, next.record.params), "");
    // The read-only record is older than the copy by now, yet it is not renamed to a date-较旧- name
    // as a writable one would be.
    EXPECT_EQ(fileNames(program.path()), std::vector<std::string>{"date.xlsx"});
}

#ifndef _WIN32
TEST(RecordPlace, ARecordThatIsASymbolicLinkIsWrittenThroughToItsTarget) {
    TempDir program, user, elsewhere;
    const fs::path target = elsewhere / "共享的记录.xlsx";
    {
        OpenedRecord opened;
        ASSERT_EQ(RecordWorkbook::open(elsewhere.path(), user.path(), opened).save(kEarlier, kEarlierLog),
                  std::vector<std::string>{});
    }
    // The target gets a name other than date.xlsx, so a save that wrote beside it under the usual
    // name would show up in the last check.
    fs::rename(elsewhere / "date.xlsx", target);
    // The link text is relative and leads from the link's own directory, not from the working
    // directory. With directories such as /tmp/a and /tmp/b it reads ../../tmp/b/共享的记录.xlsx: up
    // twice from /tmp/a to the root, then down again.
    fs::create_symlink(fs::path("..") / ".." / elsewhere.path().parent_path().filename() /
                           elsewhere.path().filename() / target.filename(),
                       program / "date.xlsx");
    ASSERT_TRUE(fs::exists(program / "date.xlsx")); // the relative link leads to the target
    Opened o = openIn(program.path(), user.path(), std::make_shared<DiskFiles>());
    EXPECT_EQ(recordDifferences(kEarlier, o.record.params), "");
    EXPECT_EQ(o.workbook.save(kLater, kLaterLog), std::vector<std::string>{});
    // A rename onto the link's own path would replace the link with an ordinary file and leave the
    // target with the old values. The link must still be a link and the new values must be in the
    // target.
    EXPECT_TRUE(fs::is_symlink(program / "date.xlsx"));
    EXPECT_EQ(recordDifferences(kLater, readRecordBytes(readBytes(target)).params), "");
    // Neither directory may keep a temporary file or a second record from the save.
    EXPECT_EQ(fileNames(program.path()), std::vector<std::string>{"date.xlsx"});
    EXPECT_EQ(fileNames(elsewhere.path()), std::vector<std::string>{"共享的记录.xlsx"});
}
#endif

// ---- Workbooks the program reads ---------------------------------------------------

TEST(RecordOpen, AWorkbookWithALargeSheetThatTheRecordDoesNotUseLoadsAndKeepsIt) {
    TempDir program, user;
    // 70 MB of rows on the second sheet, more than a part the program reads may
    // take, compressed to little as a spreadsheet application stores them.
    std::string rows;
    // Room for 72 MiB in one piece, as the loop stops with the first row that passes 70 MiB and
    // the closing tags follow. This avoids copying the growing text again and again.
    rows.reserve(72 << 20);
    rows += R"(<?xml version="1.0" encoding="UTF-8"?>)"
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    for (int row = 1; rows.size() < (70 << 20); ++row)
        rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
                "\"><v>3412345.678</v></c><c r=\"B" + std::to_string(row) + "\"><v>512345.678</v></c></row>";
    rows += "</sheetData></worksheet>";
    const ZipPackage fixture(readBytes(test::fixture("openpyxl-record.xlsx")));
    ASSERT_TRUE(fixture.contains("xl/worksheets/sheet2.xml"));
    test::writeBytes(program / "date.xlsx", fixture.rewrite({{"xl/worksheets/sheet2.xml", rows}}));

    Opened o = openIn(program.path(), user.path());
    EXPECT_EQ(o.record.notices, std::vector<std::string>{});
    EXPECT_EQ(o.record.params[P::x0], 3412345.678);
    EXPECT_EQ(o.workbook.save(kLater, kLaterLog), std::vector<std::string>{});
    // The limits used by default are too small for this sheet, so the test needs wider ones, 1 GiB
    // each, to inflate it and compare. The program itself gets by without them because it never
    // reads this part.
    PackageLimits roomy;
    roomy.entrySize = roomy.totalSize = std::uint64_t{1} << 30;
    const ZipPackage saved(readBytes(program / "date.xlsx"), roomy);
    // A plain comparison inside EXPECT_TRUE, since EXPECT_EQ would print both texts of 70 MB on a
    // failure.
    EXPECT_TRUE(saved.read("xl/worksheets/sheet2.xml") == rows);
    EXPECT_EQ(recordDifferences(kLater, readRecordBytes(readBytes(program / "date.xlsx")).params), "");
}

TEST(RecordOpen, AWorkbookProtectedByAPasswordIsSaidToBeSoAndKeptAside) {
    TempDir program, user;
    // An encrypted workbook is not a zip archive from the outside but an OLE compound file, so a
    // check for a zip alone would call it damaged. The user has to be told about the password
    // instead, and the general message must not appear.
    const std::string locked = readBytes(test::fixture("libreoffice-password.xlsx"));
    test::writeBytes(program / "date.xlsx", locked);
    Opened o = openIn(program.path(), user.path());
    ASSERT_EQ(o.record.notices.size(), 1u);
    EXPECT_TRUE(contains(o.record.notices[0], "文件设有密码（已加密），程序无法读取")) << o.record.notices[0];
    EXPECT_FALSE(contains(o.record.notices[0], "不是zip压缩包")) << o.record.notices[0];
    const auto aside = namesStartingWith(program.path(), "date-无法读取-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(program / aside[0]), locked);
}

// ---- The older part of a long log ----------------------------------------------------

std::string longLog(int from, int lines) {
    // Every line carries its own number, so a line lost, repeated or moved shows in a comparison.
    // A line is 19 UTF-16 units plus its digits: longLog(0, 1500) comes to 28500 + 4890 = 33390
    // units, more than the 32767 characters Excel allows in a cell.
    std::string log;
    for (int i = from; i < from + lines; ++i)
        log += "\r\n第" + std::to_string(i) + "行 方位角q=41.622444";
    return log;
}

// The log as the user has it: the older-log file followed by the workbook's log,
// without the line that says where the older lines went.
std::string wholeLog(const fs::path& dir, const std::string& workbookLog) {
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and can't
    // be used in a function that returns a string. If the marker is missing, the result below is
    // wrong too and the caller's comparison fails as well.
    EXPECT_EQ(workbookLog.rfind(kMovedLine, 0), 0u) << workbookLog.substr(0, 80);
    return readBytes(dir / "date-log.txt") + workbookLog.substr(kMovedLine.size());
}

TEST(RecordArchive, TheKeptLogBeginsWithOneLineSayingWhereTheOlderLinesWent) {
    TempDir program, user;
    const std::string first = longLog(0, 1500);
    EXPECT_EQ(openIn(program.path(), user.path()).workbook.save(kLater, first), std::vector<std::string>{});
    Opened o = openIn(program.path(), user.path());
    EXPECT_EQ(o.record.log.rfind(kMovedLine, 0), 0u);
    EXPECT_LE(utf16Length(o.record.log), kCellCharacterLimit);
    EXPECT_EQ(wholeLog(program.path(), o.record.log), first);
    // Reading the file directly shows how the two layers divide the work: the reader reports the
    // marker as a flag and leaves it out of the log, while opening the record puts it back in
    // front for the user to see.
    const RecordReading reading = readRecordBytes(readBytes(program / "date.xlsx"));
    EXPECT_TRUE(reading.olderLogMoved);
    EXPECT_EQ(reading.log, o.record.log.substr(kMovedLine.size()));

    // Run after run the line stays one, first, and out of the older-log file.
    std::string all = first;
    // The runs add lines numbered from 1500, 3000 and 4500, 700 each. The gaps in the numbering
    // don't matter, since `all` is put together from the same pieces.
    for (int run = 1; run <= 3; ++run) {
        const std::string more = longLog(run * 1500, 700);
        all += more;
        Opened next = openIn(program.path(), user.path());
        // The log saved here begins with the marker from the last run, as it would when the user's
        // log goes on growing. The save must recognise it, or it would be archived along with the
        // older lines.
        EXPECT_EQ(next.workbook.save(kLater, next.record.log + more), std::vector<std::string>{});
        const std::string kept = openIn(program.path(), user.path()).record.log;
        // The search starts at 1 to pass over the marker that belongs at position 0 and find a
        // second one anywhere after it.
        EXPECT_EQ(kept.find(kOlderLogLine, 1), std::string::npos);
        EXPECT_EQ(readBytes(program / "date-log.txt").find(kOlderLogLine), std::string::npos);
        EXPECT_LE(utf16Length(kept), kCellCharacterLimit);
        EXPECT_EQ(wholeLog(program.path(), kept), all) << "run " << run;
    }
}

TEST(RecordArchive, OlderLinesReachTheArchiveOnceThoughTheWorkbookFailedAfterThem) {
    TempDir program, user;
    {
        OpenedRecord opened;
        ASSERT_EQ(RecordWorkbook::open(program.path(), user.path(), opened).save(kEarlier, kEarlierLog),
                  std::vector<std::string>{});
    }
    // The older lines are appended; then the workbook cannot be written beside them.
    auto files = std::make_shared<RefusingFiles>();
    const std::string run = kEarlierLog + longLog(0, 1500);
    {
        Opened o = openIn(program.path(), user.path(), files);
        // Set after opening, so the start goes normally and only the save fails. Appends still
        // pass, which allows the older-log file to be written while the workbook beside it can't
        // be.
        files->refused = {program.path()}, files->appendsPass = true;
        files->error = std::errc::no_space_on_device;
        const std::vector<std::string> notices = o.workbook.save(kLater, run);
        ASSERT_EQ(notices.size(), 1u);
        const auto copies = namesStartingWith(user.path(), "date-另存-");
        ASSERT_EQ(copies.size(), 1u);
        // The copy holds the whole run: no part of it went to the older-log file.
        EXPECT_EQ(readRecordBytes(readBytes(user / copies[0])).log, run);
        // Whatever was appended before the workbook failed has to be taken back. If it stayed,
        // those lines would be in the older-log file and in the copy, and the next run would add
        // its own after them.
        EXPECT_EQ(readBytes(program / "date-log.txt"), "");
    }
    // The next run starts from the record as it was and saves it.
    Opened next = openIn(program.path(), user.path());
    ASSERT_EQ(next.record.log, kEarlierLog);
    // Numbered from 5000, unlike the failed run's lines from 0, so anything left over from that
    // run would stand out in the comparison below.
    const std::string again = kEarlierLog + longLog(5000, 1600);
    EXPECT_EQ(next.workbook.save(kLater, again), std::vector<std::string>{});
    EXPECT_EQ(wholeLog(program.path(), openIn(program.path(), user.path()).record.log), again);
}

TEST(RecordArchive, SavingTwiceInOneRunAppendsTheOlderLinesOnce) {
    TempDir program, user;
    Opened o = openIn(program.path(), user.path());
    const std::string log = longLog(0, 1500);
    EXPECT_EQ(o.workbook.save(kLater, log), std::vector<std::string>{});
    // The same full log is passed again, without the marker, because the text in memory is not
    // reloaded after a save. The workbook must remember how much of it has already gone to the
    // older-log file.
    EXPECT_EQ(o.workbook.save(kLater, log), std::vector<std::string>{});
    EXPECT_EQ(wholeLog(program.path(), openIn(program.path(), user.path()).record.log), log);
    const std::string more = log + longLog(1500, 900);
    EXPECT_EQ(o.workbook.save(kLater, more), std::vector<std::string>{});
    EXPECT_EQ(wholeLog(program.path(), openIn(program.path(), user.path()).record.log), more);
}

// ---- A spreadsheet holding the record ------------------------------------------------

TEST(RecordOpen, ASpreadsheetHoldingTheRecordOpenIsToldAtStartAndAtExit) {
    // Each kind of lock file has its own naming pattern around the record's name. From the first,
    // the notice takes the first and third comma-separated fields, 王工 and 测量部的电脑; for the second
    // it names only the applications. The escape \x04 ends before the w, which is not a
    // hexadecimal digit.
    const struct {
        const char* file;
        std::string content;
        const char* who;
    } cases[] = {
        {".~lock.date.xlsx#",
         "王工,wang,测量部的电脑,18.12.2025 19:40,file:///home/wang/.config/libreoffice/4;",
         "LibreOffice，用户 王工，计算机 测量部的电脑"},
        {"~$date.xlsx", std::string("\x04wang") + std::string(50, ' '), "Excel 或 WPS 表格"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir program, user;
        const fs::path record = program / "date.xlsx";
        // The record is saved before the lock file exists, so this run has nothing to report and
        // later notices come from the lock alone.
        ASSERT_EQ(openIn(program.path(), user.path()).workbook.save(kEarlier, kEarlierLog),
                  std::vector<std::string>{});
        test::writeBytes(program / c.file, c.content);
        Opened o = openIn(program.path(), user.path());
        EXPECT_EQ(recordDifferences(kEarlier, o.record.params), "");
        ASSERT_EQ(o.record.notices.size(), 1u);
        EXPECT_EQ(o.record.notices[0].rfind(
                      "记录表--" + utf8Path(record) + " 正在电子表格程序中打开（" + c.who + "）。", 0),
                  0u)
            << o.record.notices[0];
        EXPECT_TRUE(contains(o.record.notices[0], utf8Path(program / c.file))) << o.record.notices[0];

        // The lock is a warning and not an obstacle: the save goes ahead, reports the open
        // spreadsheet once, and the new values are in the file.
        const std::vector<std::string> atExit = o.workbook.save(kLater, kLaterLog);
        ASSERT_EQ(atExit.size(), 1u);
        EXPECT_EQ(
            atExit[0].rfind("记录表--" + utf8Path(record) + " 仍在电子表格程序中打开（" + c.who + "）。", 0),
            0u)
            << atExit[0];
        EXPECT_EQ(recordDifferences(kLater, readRecordBytes(readBytes(record)).params), "");

        fs::remove(program / c.file);
        // The lock is looked for at each save and not remembered from the start, so once the file
        // is gone the same save is silent.
        EXPECT_EQ(o.workbook.save(kLater, kLaterLog), std::vector<std::string>{});
    }
}

// ---- Edits made in a spreadsheet while the program runs --------------------------------

TEST(RecordSave, EditsSavedFromASpreadsheetWhileTheProgramRanAreKept) {
    TempDir program, user;
    const fs::path record = program / "date.xlsx";
    ASSERT_TRUE(test::openpyxlMake("extras", record));
    Opened o = openIn(program.path(), user.path());
    ASSERT_EQ(o.record.params[P::x0], 1.25);

    // A value in B11, a note in D7 and a new sheet, saved from a spreadsheet.
    ASSERT_TRUE(test::openpyxlEdit(record, {{"B11", "999.5"}, {"D7", "外部备注"}}));
    // A copy of what was loaded at the start, so p still has its value from before the edit to
    // B11. The save has to compare with the loaded values to see that the program left p alone,
    // and then keep 999.5 from the file.
    ParameterSet s = o.record.params;
    s[P::x0] = 2.75; // the program's own change
    const std::string log = o.record.log + "\r\n新的一行";
    const std::vector<std::string> notices = o.workbook.save(s, log);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "记录表--" + utf8Path(record) +
                              " 在本程序运行期间被其他程序（例如电子表格程序）修改并保存过。\n"
                              "外部的修改已保留（本程序不管理的单元格和工作表，以及本程序没有改动的数值），"
                              "本次的数值和日志也已保存。");
    // No cell was changed on both sides, so merging loses nothing and no separate copy of the
    // outside version is needed.
    EXPECT_EQ(namesStartingWith(program.path(), "date-外部修改-"), std::vector<std::string>{});

    const auto view = test::openpyxlDump(record);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->sheets, (std::vector<std::string>{"Sheet1", "Sheet2", "记录", "外部新表"}));
    EXPECT_EQ(view->active, 0); // the record's sheet is the one read at the next start
    EXPECT_EQ(view->cell(0, "B11"), (OpenpyxlCell{'n', "999.5"}));
    EXPECT_EQ(view->cell(0, "D7"), (OpenpyxlCell{'s', "外部备注"}));
    EXPECT_EQ(view->cell(0, "C5"), (OpenpyxlCell{'s', "用户备注"}));
    EXPECT_EQ(view->cell(0, "B7"), (OpenpyxlCell{'n', "2.75"}));
    EXPECT_EQ(view->cell(0, "B1000").value, log);
    EXPECT_EQ(view->cell(3, "A1"), (OpenpyxlCell{'s', "新表内容"}));
    Opened next = openIn(program.path(), user.path());
    // The outside value reaches the next start even though the set passed to the save held the
    // older one.
    EXPECT_EQ(next.record.params[P::p], 999.5);
    EXPECT_EQ(next.record.params[P::x0], 2.75);
    EXPECT_EQ(next.record.log, log);
}

TEST(RecordSave, WhereASpreadsheetAndTheProgramChangedTheSameCellTheOutsideVersionIsKeptAside) {
    TempDir program, user;
    const fs::path record = program / "date.xlsx";
    ASSERT_TRUE(test::openpyxlMake("extras", record));
    Opened o = openIn(program.path(), user.path());
    // B7 is the conflict, as the program sets x0 to 2.75 below. B11 is changed only outside and
    // must still be merged, so a conflict in one cell does not discard the other edits.
    ASSERT_TRUE(test::openpyxlEdit(record, {{"B7", "1.5"}, {"B11", "999.5"}}));
    // Taken before the save replaces the file, to check that the version kept aside is the
    // spreadsheet's own, byte for byte.
    const std::string outside = readBytes(record);
    ParameterSet s = o.record.params;
    s[P::x0] = 2.75;
    const std::vector<std::string> notices = o.workbook.save(s, o.record.log);
    const auto aside = namesStartingWith(program.path(), "date-外部修改-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(program / aside[0]), outside);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(
        contains(notices[0], "B7（x0）两边都改过，记录表中保存的是本程序的值；外部修改的版本已另存为--" +
                                 utf8Path(program / aside[0])))
        << notices[0];
    const auto view = test::openpyxlDump(record);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "B7"), (OpenpyxlCell{'n', "2.75"}));
    EXPECT_EQ(view->cell(0, "B11"), (OpenpyxlCell{'n', "999.5"}));

    // A file that can no longer be read as a workbook is kept aside whole.
    test::writeBytes(record, "半个文件");
    // With nothing readable to merge, the save writes the program's own values and moves the
    // unreadable bytes aside. The second file kept needs a name of its own, so that the first,
    // from the conflict above, is not overwritten.
    const std::vector<std::string> again = o.workbook.save(s, o.record.log);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(contains(again[0], "无法读取")) << again[0];
    EXPECT_EQ(namesStartingWith(program.path(), "date-外部修改-").size(), 2u);
    EXPECT_EQ(readRecordBytes(readBytes(record)).params[P::x0], 2.75);
}

// The disk, with a spreadsheet saving the record once, at the worst moment: after
// the program read the record to start its save from, and before its new file takes
// the record's place.
class SpreadsheetSavesMeanwhile : public DiskFiles {
  public:
    fs::path record;
    std::vector<std::pair<std::string, std::string>> edit;
    bool saved = false;

    void write(const fs::path& path, std::string_view bytes) override {
        DiskFiles::write(path, bytes);
        if (saved || path.extension() != ".tmp" || path.parent_path() != record.parent_path() ||
            !utf8Path(path.filename()).starts_with("date.xlsx."))
            return;
        saved = true;
        if (!test::openpyxlEdit(record, edit)) throw std::runtime_error("openpyxl did not save");
    }
};

TEST(RecordSave, ASpreadsheetSavingWhileTheExitSaveIsWrittenKeepsItsEdit) {
    TempDir program, user;
    const fs::path record = program / "date.xlsx";
    ASSERT_TRUE(test::openpyxlMake("extras", record));
    auto files = std::make_shared<SpreadsheetSavesMeanwhile>();
    files->record = record;
    files->edit = {{"B11", "999.5"}, {"D7", "同时保存的备注"}};
    Opened o = openIn(program.path(), user.path(), files);
    ParameterSet s = o.record.params;
    s[P::x0] = 2.75;
    const std::vector<std::string> notices = o.workbook.save(s, o.record.log);
    ASSERT_TRUE(files->saved);
    // The spreadsheet's save is seen before the rename: the save starts again from
    // it, so both edits are in the record, and the user is told of the outside one.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(contains(notices[0], "在本程序运行期间被其他程序（例如电子表格程序）修改并保存过"))
        << notices[0];
    const auto view = test::openpyxlDump(record);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "B11"), (OpenpyxlCell{'n', "999.5"}));
    EXPECT_EQ(view->cell(0, "D7"), (OpenpyxlCell{'s', "同时保存的备注"}));
    EXPECT_EQ(view->cell(0, "B7"), (OpenpyxlCell{'n', "2.75"}));
    EXPECT_EQ(namesStartingWith(program.path(), "date.xlsx."),
              std::vector<std::string>{}); // no new file left
}

TEST(RecordSave, ANewRecordMadeOnRequestIsNoOutsideEdit) {
    TempDir program, user;
    Opened o = openIn(program.path(), user.path());
    ASSERT_EQ(o.workbook.save(kEarlier, kEarlierLog), std::vector<std::string>{});
    fs::remove(program / "date.xlsx");
    // The file now on disk is neither the one opened nor the one last saved. Since the program
    // made it, the save that follows must take it as known and give no notice of an outside
    // change.
    EXPECT_EQ(o.workbook.createOnRequest(program.path()),
              "创建了一个记录表--" + utf8Path(program / "date.xlsx"));
    EXPECT_EQ(o.workbook.save(kLater, kLaterLog), std::vector<std::string>{});
    const auto view = test::openpyxlDump(program / "date.xlsx");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "A1000").value, "text1"); // the workbook opened at start, names and all
    EXPECT_EQ(recordDifferences(kLater, readRecordBytes(readBytes(program / "date.xlsx")).params), "");
}

// ---- Formulas in column B ------------------------------------------------------------

TEST(RecordFormulas, AFormulaKeepsItsResultAndStaysAFormulaWhileTheProgramLeavesItsValue) {
    TempDir program, user;
    const fs::path record = program / "date.xlsx";
    ASSERT_TRUE(test::openpyxlMake("formulas", record));
    Opened o = openIn(program.path(), user.path());
    EXPECT_EQ(o.record.params[P::p], 1234.5);
    EXPECT_EQ(o.record.params[P::n], Loose{std::string("1.50")});
    ParameterSet s = o.record.params;
    s[P::r0] = 6; // B39 changes; B11 and B17 keep their values
    EXPECT_EQ(o.workbook.save(s, o.record.log), std::vector<std::string>{});
    const auto view = test::openpyxlDump(record);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "B11"), (OpenpyxlCell{'f', "=1000+234.5"}));
    EXPECT_EQ(view->cell(0, "B17"), (OpenpyxlCell{'f', "=\"1.\"&\"50\""}));
    // r0 was loaded as 5 and set to 6, so a plain number takes the place of B39's formula. The
    // kind 'n', where the untouched cells show 'f', tells the two apart.
    EXPECT_EQ(view->cell(0, "B39"), (OpenpyxlCell{'n', "6.0"}));
    // Reading takes a formula's stored result and calculates nothing, so p = 1234.5 here shows
    // that the save kept the result in B11 together with its formula.
    const RecordReading back = readRecordBytes(readBytes(record));
    EXPECT_EQ(back.params[P::p], 1234.5);
    EXPECT_EQ(back.params[P::r0], 6.0);
}

TEST(RecordFormulas, AFormulaWithoutAResultIsNamedAndKeptAndItsParameterKeepsItsValue) {
    TempDir program, user;
    const fs::path record = program / "date.xlsx";
    ASSERT_TRUE(test::openpyxlMake("formulas-without-results", record));
    Opened o = openIn(program.path(), user.path());
    EXPECT_EQ(o.record.params[P::x0], 5.0);
    // With no result to load, p stays at 0.0 and n stays empty, the values they have in a new
    // record. Neither is taken as something the workbook said.
    EXPECT_EQ(o.record.params[P::p], 0.0);
    EXPECT_EQ(o.record.params[P::n], Loose{});
    EXPECT_EQ(o.record.notices, std::vector<std::string>{
                                    "记录表--" + utf8Path(record) +
                                    " 中 B11（p）、B17（n）是没有计算结果的公式（保存它的程序没有计算公式），"
                                    "这些数值保持原来的值。在电子表格程序中打开并保存一次记录表，"
                                    "即可算出公式的结果。"});
    ParameterSet s = o.record.params;
    s[P::x0] = 6;
    // The set still holds 0.0 for p and nothing for n, just as after loading. Unchanged values
    // must not be written over the formulas, or saving any other parameter would destroy them.
    EXPECT_EQ(o.workbook.save(s, o.record.log), std::vector<std::string>{});
    const auto view = test::openpyxlDump(record);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cell(0, "B11"), (OpenpyxlCell{'f', "=1000+234.5"}));
    EXPECT_EQ(view->cell(0, "B17"), (OpenpyxlCell{'f', "=\"1.\"&\"50\""}));
    EXPECT_EQ(view->cell(0, "B7"), (OpenpyxlCell{'n', "6.0"}));
    // A value the program gives the parameter takes the formula's place.
    s[P::p] = 7.5;
    EXPECT_EQ(o.workbook.save(s, o.record.log), std::vector<std::string>{});
    // p went from 0.0 to 7.5, a change made by the program, so this time the number replaces the
    // formula.
    const auto after = test::openpyxlDump(record);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->cell(0, "B11"), (OpenpyxlCell{'n', "7.5"}));
}

// ---- An installed program ------------------------------------------------------------

Opened openInstalled(const fs::path& user,
                     std::shared_ptr<RecordFiles> files = std::make_shared<DiskFiles>()) {
    // The counterpart of openIn for an installed program. It passes on the user's directory alone,
    // so no program directory can take part in the choice of a record.
    OpenedRecord record;
    RecordWorkbook workbook = RecordWorkbook::openInUserDataDir(user, record, std::move(files));
    return {std::move(record), std::move(workbook)};
}

// Its directory belongs to the system: a record there (left by a run as root of a
// build that kept it there) is neither read nor touched, and the record and its
// older log live in the user's data directory, made at the first start.
TEST(InstalledProgram, KeepsItsRecordInTheUserDirectoryAloneFromTheFirstStart) {
    TempDir program, home;
    // Plays the run that left a record beside the program. Its user directory is 别处, so nothing
    // from it can end up in the directory the installed program is going to use.
    ASSERT_EQ(openIn(program.path(), home / "别处").workbook.save(kEarlier, kEarlierLog),
              std::vector<std::string>{});
    const std::string left = readBytes(program / "date.xlsx");
    const fs::path user = home / "澈衡测量综合程序";
    const std::string log = longLog(0, 1500);
    {
        Opened first = openInstalled(user);
        EXPECT_EQ(first.record.notices, std::vector<std::string>{});
        EXPECT_EQ(first.workbook.path(), user / "date.xlsx");
        // Empty values show that the record beside the program was not picked up, though it holds
        // kEarlier.
        EXPECT_EQ(recordDifferences(ParameterSet(), first.record.params), "");
        EXPECT_EQ(first.record.log, "");
        EXPECT_TRUE(fs::is_regular_file(user / "date.xlsx")); // written at once
        EXPECT_EQ(first.workbook.save(kLater, log), std::vector<std::string>{});
    }
    Opened next = openInstalled(user);
    EXPECT_EQ(next.record.notices, std::vector<std::string>{});
    EXPECT_EQ(recordDifferences(kLater, next.record.params), "");
    EXPECT_EQ(wholeLog(user, next.record.log), log);
    // The full listing also shows that no temporary file or set-aside record was left behind.
    EXPECT_EQ(fileNames(user), (std::vector<std::string>{"date-log.txt", "date.xlsx"}));
    EXPECT_EQ(fileNames(program.path()), std::vector<std::string>{"date.xlsx"});
    EXPECT_EQ(readBytes(program / "date.xlsx"), left);
}

// A data directory that refuses writes is named as such, with no word of the
// program's directory; the run goes to the system's temporary directory.
TEST(InstalledProgram, WhenTheUserDirectoryRefusesWritesTheRunIsSavedInTheTemporaryDirectory) {
    TempDir home, temporary;
    const fs::path user = home / "澈衡测量综合程序";
    auto files = std::make_shared<RefusingFiles>();
    files->refused = {user};
    std::optional<test::SystemTemporaryDirectory> inTemporary(std::in_place, temporary.path());
    Opened o = openInstalled(user, files);
    const std::vector<std::string> saved = o.workbook.save(kLater, kLaterLog);
    inTemporary.reset();
    const fs::path record = user / "date.xlsx";
    EXPECT_EQ(o.record.notices,
              std::vector<std::string>{"无法创建记录表--" + utf8Path(record) +
                                       "（没有写入的权限）。本次的数值和日志在退出时再试保存。"});
    const auto copies = namesStartingWith(temporary.path(), "date-另存-");
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].rfind("记录表无法保存--" + utf8Path(record) + "（没有写入的权限）\n也无法保存到--" +
                                 utf8Path(user / pathFromUtf8("date-另存-")),
                             0),
              0u)
        << saved[0];
    EXPECT_TRUE(contains(saved[0], "\n本次的数值和日志已保存到--" + utf8Path(temporary / copies[0])))
        << saved[0];
    EXPECT_EQ(readRecordBytes(readBytes(temporary / copies[0])).params[P::p], kLater[P::p]);
}

} // namespace
} // namespace cheheng
