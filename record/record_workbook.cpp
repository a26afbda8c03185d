#include "record_workbook.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "cell_text.h"
#include "record_document.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;

std::string bracketed(const std::string& why) {
    return "（" + why + "）";
}

std::string stamp(std::time_t when, const char* format) {
    const std::tm local = *std::localtime(&when); // the one thread of the program
    char text[40];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// "20250314-081502": the local date and time, for the names of files kept aside.
std::string timestamp() {
    return stamp(std::time(nullptr), "%Y%m%d-%H%M%S");
}

// "2025-03-14 08:15": when a file was last written, for messages.
std::string writtenAt(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) return "时间不明";
    const auto system = std::chrono::file_clock::to_sys(time);
    // File times run on a clock with its own epoch, so they are converted to system time before
    // they can be shown as a local date.
    return stamp(std::chrono::system_clock::to_time_t(
                     std::chrono::time_point_cast<std::chrono::system_clock::duration>(system)),
                 "%Y-%m-%d %H:%M");
}

// Whether `a` was written after `b`.
bool writtenLater(const fs::path& a, const fs::path& b) {
    // A time that cannot be read gives false whichever way round the files are compared;
    // openRecord treats that like equal times.
    std::error_code errorA, errorB;
    const auto timeA = fs::last_write_time(a, errorA);
    const auto timeB = fs::last_write_time(b, errorB);
    return !errorA && !errorB && timeA > timeB;
}

// "date-<what>-<date>-<time>.xlsx" in `dir`, with "-2", "-3", ... when taken.
fs::path stampedName(const fs::path& dir, std::string_view what) {
    const std::string base = "date-" + std::string(what) + "-" + timestamp();
    // The stamp counts whole seconds, so two files kept aside within one second differ by the
    // number: the second ends in "-2.xlsx".
    for (int n = 1;; ++n) {
        fs::path candidate = dir / pathFromUtf8(base + (n > 1 ? "-" + std::to_string(n) : "") + ".xlsx");
        std::error_code error;
        // exists follows links and says no for one that leads nowhere, so the link itself is
        // looked for as well; otherwise its name would seem free.
        if (!fs::exists(candidate, error) && !fs::is_symlink(candidate, error)) return candidate;
    }
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A record file the user has made read-only: no write permission at all, or none
// for this program's user.
bool isReadOnly(const fs::path& path) {
    std::error_code error;
    const fs::perms perms = fs::status(path, error).permissions();
    if (error) return false;
    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // The mode is looked at before access, which may let a privileged user write to a file of mode
    // 0444; such a file still counts as read-only.
    if ((perms & anyWrite) == fs::perms::none) return true;
#ifndef _WIN32
    return ::access(path.c_str(), W_OK) != 0;
#else
    return false;
#endif
}

// Good only for comparing bytes within one run: std::hash may give other values in the next run,
// so the result must not be stored in a file.
std::size_t hashOf(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

// Reads a whole file; gives false with the reason when it cannot.
bool readFile(const fs::path& path, std::string& bytes, std::string& why) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        why = "无法读取" + bracketed(describeFailure(error));
        return false;
    }
    // Checked before reading, so that a huge file under the record's name is not loaded into
    // memory first.
    if (size > PackageLimits{}.fileSize) {
        why = "文件过大，不像是记录表";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        why = "无法读取文件";
        return false;
    }
    return true;
}

// Whether the program may create files in `dir`; the reason when not.
std::string whyNotWritable(RecordFiles& files, const fs::path& dir) {
    std::error_code error;
    if (!fs::is_directory(dir, error)) return "目录不存在";
    // An actual write is tried, since permission bits alone do not tell of a full disk or a
    // read-only file system. An empty result means the directory can be used.
    const fs::path probe = dir / ".date.xlsx.probe";
    std::string why;
    try {
        files.write(probe, {});
    } catch (const std::system_error& e) {
        why = describeFailure(e.code());
    }
    // Removed after a failed write too, because write may leave what it had begun.
    fs::remove(probe, error);
    return why;
}

std::string failureOf(const std::exception& e) {
    // The text of a system_error carries the path and the library's own wording; its code gives
    // the short reason that the notices put in brackets.
    if (const auto* system = dynamic_cast<const std::system_error*>(&e))
        return describeFailure(system->code());
    return e.what();
}

// "B11（p）", "B1000（日志）": a record cell for messages.
std::string cellName(int row) {
    std::string name = "日志";
    if (row != kLogRow) {
        // `row` must be a parameter table row or kLogRow; another number would index outside
        // recordRows(). Spaces in front of the table's name are dropped for the message.
        name = std::string(recordRows()[static_cast<std::size_t>(row - kFirstRow)].name);
        name.erase(0, name.find_first_not_of(' '));
    }
    return "B" + std::to_string(row) + "（" + name + "）";
}

std::string cellNames(const std::vector<int>& rows) {
    std::string names;
    for (const int row : rows)
        names += (names.empty() ? "" : "、") + cellName(row);
    return names;
}

// Every record row of a parameter, and the log's.
std::vector<int> ownedRows() {
    std::vector<int> rows;
    // Rows of kind None belong to no parameter, so the merge in takeOutsideEdits does not compare
    // them.
    for (const RecordRow& r : recordRows())
        if (r.kind != ParamKind::None) rows.push_back(r.row);
    rows.push_back(kLogRow);
    return rows;
}

Loose valueAt(const ParameterSet& s, int row) {
    // Takes rows of the parameter table only; callers handle kLogRow themselves, since it would
    // index far past the end. Numbers are wrapped as Loose so that sameValue can compare both
    // kinds.
    switch (recordRows()[static_cast<std::size_t>(row - kFirstRow)].kind) {
    case ParamKind::Number:
        return Loose{s[NumberParam{row}]};
    case ParamKind::LooseValue:
        return s[LooseParam{row}];
    case ParamKind::None:
        break;
    }
    return {};
}

// A spreadsheet application's lock file beside `record`: who holds it open, and the
// lock file; nullopt when there is none.
std::optional<std::pair<std::string, fs::path>> spreadsheetHolding(const fs::path& record) {
    // The lock file may lie beside the link or beside the file it leads to, so both places are
    // looked at.
    for (const fs::path& place : {record, followLinks(record)}) {
        const std::string name = utf8Path(place.filename());
        // LibreOffice: "name,user,computer,time,profile;".
        const fs::path libreOffice = place.parent_path() / pathFromUtf8(".~lock." + name + "#");
        if (isFile(libreOffice)) {
            std::string content, unused;
            // The result is not needed: a lock file that cannot be opened leaves the content
            // empty, and the holder is then named as "LibreOffice" alone.
            readFile(libreOffice, content, unused);
            std::vector<std::string> fields;
            // Stops after three fields. ",user,desk,..." gives "", "user" and "desk": the first is
            // empty, so the second names the user and the third the computer. Without a comma the
            // rest of the text is the last field.
            for (std::size_t from = 0; fields.size() < 3;) {
                const std::size_t comma = content.find(',', from);
                fields.push_back(validUtf8(content.substr(from, comma - from)));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            std::string who = "LibreOffice";
            const std::string user = !fields.empty() && !fields[0].empty() ? fields[0]
                                     : fields.size() > 1                   ? fields[1]
                                                                           : std::string();
            if (!user.empty()) who += "，用户 " + user;
            if (fields.size() > 2 && !fields[2].empty()) who += "，计算机 " + fields[2];
            return std::make_pair(who, libreOffice);
        }
        const fs::path excel = place.parent_path() / pathFromUtf8("~$" + name);
        if (isFile(excel)) return std::make_pair(std::string("Excel 或 WPS 表格"), excel);
    }
    return std::nullopt;
}

// Ends in CR LF because logs are compared with it only after their line ends have become CR LF.
const std::string kMovedLine = std::string(kOlderLogLine) + "\r\n";

} // namespace

// `fresh` is a view into the log given to cutLog, so that string must outlive the cut. An upTo of
// 0 means that nothing moves out of the workbook.
struct RecordWorkbook::LogCut {
    std::string kept;          // what B1000 takes
    std::string_view fresh;    // the older lines not yet in the older-log file
    std::size_t bodyStart = 0; // where the log begins after kOlderLogLine
    std::size_t upTo = 0;      // the end of the older lines, from bodyStart
};

// A notice about an outside edit; `head` is finished by what became of the save
// unless it is `whole`.
struct RecordWorkbook::OutsideNote {
    std::string head, tail;
    bool whole = false;
};

// What takeBack needs to undo an append; sizeBefore counts only where the file existed.
struct RecordWorkbook::Appended {
    fs::path file;
    bool existed = false;
    std::uintmax_t sizeBefore = 0;
};

RecordWorkbook::RecordWorkbook(std::shared_ptr<RecordFiles> files, fs::path userDataDir)
    : files_(std::move(files)), userDataDir_(std::move(userDataDir)) {}
// The moves and the destructor are defined here, where RecordDocument is a complete type, which
// the unique_ptr in doc_ needs to delete it.
RecordWorkbook::RecordWorkbook(RecordWorkbook&&) noexcept = default;
RecordWorkbook& RecordWorkbook::operator=(RecordWorkbook&&) noexcept = default;
RecordWorkbook::~RecordWorkbook() = default;

RecordWorkbook RecordWorkbook::open(const fs::path& programDir, const fs::path& userDataDir,
                                    OpenedRecord& out) {
    return open(programDir, userDataDir, out, std::make_shared<DiskFiles>());
}

RecordWorkbook RecordWorkbook::open(const fs::path& programDir, const fs::path& userDataDir,
                                    OpenedRecord& out, std::shared_ptr<RecordFiles> files) {
    return opening(programDir, userDataDir, out, std::move(files));
}

RecordWorkbook RecordWorkbook::openInUserDataDir(const fs::path& userDataDir, OpenedRecord& out,
                                                 std::shared_ptr<RecordFiles> files) {
    // Without a program directory, opening goes to openInstalledRecord and looks at the user's
    // data directory alone.
    return opening(std::nullopt, userDataDir, out, std::move(files));
}

RecordWorkbook RecordWorkbook::opening(const std::optional<fs::path>& programDir, const fs::path& userDataDir,
                                       OpenedRecord& out, std::shared_ptr<RecordFiles> files) {
    out = OpenedRecord{};
    RecordWorkbook workbook(std::move(files), userDataDir);
    try {
        if (programDir)
            workbook.openRecord(*programDir, out.notices);
        else
            workbook.openInstalledRecord(out.notices);
    } catch (const std::exception& e) {
        out.notices.push_back("打开记录表时出错" + bracketed(e.what()) + "，程序从新的记录表开始。");
    }
    if (workbook.path_.empty()) workbook.path_ = userDataDir / kRecordFileName;
    try {
        if (!workbook.doc_) workbook.doc_ = std::make_unique<RecordDocument>(RecordDocument::create(true));
        out.params = workbook.doc_->params();
        out.log = workbook.doc_->log();
        workbook.givenParams_ = workbook.diskParams_ = out.params;
        workbook.givenLog_ = workbook.diskLog_ = out.log;
        if (const std::vector<int>& rows = workbook.doc_->formulasWithoutResult(); !rows.empty())
            out.notices.push_back("记录表--" + utf8Path(workbook.path_) + " 中 " + cellNames(rows) +
                                  "是没有计算结果的公式（保存它的程序没有计算公式），这些数值保持原来的值。"
                                  "在电子表格程序中打开并保存一次记录表，即可算出公式的结果。");
        workbook.tellNewerSideFile(out.notices);
        if (const auto holding = spreadsheetHolding(workbook.path_))
            out.notices.push_back("记录表--" + utf8Path(workbook.path_) + " 正在电子表格程序中打开（" +
                                  holding->first +
                                  "）。\n电子表格中保存的修改，本程序退出时会保留下来；"
                                  "在本程序退出之后再从电子表格保存，则会覆盖本次的数值和日志。"
                                  "如果电子表格程序并没有打开它，可以删除锁定文件--" +
                                  utf8Path(holding->second));
    } catch (const std::exception& e) {
        out.notices.push_back("无法建立新的记录表" + bracketed(e.what()) + "。");
    }
    return workbook;
}

namespace {

// Whether `name` is a new file of the record's writer ("<name>.<16 hex digits>.tmp")
// for one of the record's own files ("date.xlsx", "date-log.txt", the files kept
// beside them: "date-另存-….xlsx", "date-外部修改-….xlsx", …).
bool isRecordTemporary(const std::string& name) {
    constexpr std::size_t kTail = 1 + 16 + 4; // ".<16 hex digits>.tmp"
    if (name.size() <= kTail || !name.starts_with("date") || !name.ends_with(".tmp")) return false;
    const std::string owner = name.substr(0, name.size() - kTail);
    const std::string digits = name.substr(name.size() - kTail + 1, 16);
    return name[name.size() - kTail] == '.' &&
           digits.find_first_not_of("0123456789abcdef") == std::string::npos &&
           (owner.ends_with(".xlsx") || owner == kOlderLogFileName);
}

} // namespace

// Removes, in the record's directory and the user's data directory, the new files
// the record's writer left when its process died before renaming them, once they
// are a minute old (a save under way is never touched).
void RecordWorkbook::removeStaleTemporaries() const {
    const auto now = fs::file_time_type::clock::now();
    for (const fs::path& dir : {path_.parent_path(), userDataDir_}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            if (!isRecordTemporary(utf8Path(entry.path().filename()))) continue;
            std::error_code ignored;
            const auto written = entry.last_write_time(ignored);
            if (!ignored && now - written > std::chrono::minutes(1)) fs::remove(entry.path(), ignored);
        }
    }
}

// A save that could not reach the record went to "date-另存-<date>-<time>.xlsx", an
// outside edit the program's values overrode to "date-外部修改-…": where the newest
// of these, beside the record or in the user's data directory, is newer than the
// record opened, it is named, with how to take it.
void RecordWorkbook::tellNewerSideFile(std::vector<std::string>& notices) const {
    removeStaleTemporaries();
    std::error_code error;
    const auto recordTime = fs::last_write_time(path_, error);
    const bool haveRecord = !error;
    std::optional<std::pair<fs::file_time_type, fs::path>> newest;
    for (const fs::path& dir : {path_.parent_path(), userDataDir_}) {
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            const std::string name = utf8Path(entry.path().filename());
            if (!(name.starts_with("date-另存-") || name.starts_with("date-外部修改-")) ||
                !name.ends_with(".xlsx"))
                continue;
            std::error_code ignored;
            if (!entry.is_regular_file(ignored)) continue;
            const auto written = entry.last_write_time(ignored);
            if (ignored || (haveRecord && written <= recordTime)) continue;
            if (!newest || written > newest->first) newest = std::make_pair(written, entry.path());
        }
    }
    if (!newest) return;
    const bool saved = utf8Path(newest->second.filename()).starts_with("date-另存-");
    notices.push_back(std::string(saved ? "上次退出时记录表无法写入，那次的数值和日志另存在--"
                                        : "上次退出时，电子表格对记录表的修改另存在--") +
                      utf8Path(newest->second) + "（" + writtenAt(newest->second) +
                      "），它比现在打开的记录表--" + utf8Path(path_) +
                      " 新。\n若要改用它：退出本程序，把它改名为 " + std::string(kRecordFileName) +
                      " 替换原记录表，再启动程序。");
}

// Tries in turn: the later of two records, a lone record in the user's data directory, the program
// directory, a copy of its record in the user's data directory, a new record there, and finally
// one in memory only. Each return leaves doc_ and path_ set; whyNot collects why the program
// directory was passed over, for the notices further down.
void RecordWorkbook::openRecord(const fs::path& programDir, std::vector<std::string>& notices) {
    std::error_code error;
    // Made absolute so that path_ still leads to the same file if the working directory changes
    // before the save.
    const fs::path dir = fs::absolute(programDir, error);
    const fs::path primary = (error ? programDir : dir) / kRecordFileName;
    const fs::path user = userDataDir_ / kRecordFileName;
    std::string whyNot = whyNotWritable(*files_, primary.parent_path());
    if (!whyNot.empty())
        whyNot = "程序所在的目录不能写入" + bracketed(whyNot);
    else if (isFile(primary) && isReadOnly(primary))
        whyNot = "记录表文件是只读的";
    const bool primaryUsable = whyNot.empty();
    bool hasPrimary = isFile(primary);
    // When both directories are the same path there is one file, not two; without this test it
    // would be taken for its own earlier copy and renamed aside.
    bool hasUser = user != primary && isFile(user);
    std::string unused;

    // Two records: the one written last is the record.
    std::string twoRecords;
    if (hasPrimary && hasUser) {
        // Written at the same time, the one in the place the program would use.
        const bool userLater =
            writtenLater(user, primary) || (!writtenLater(primary, user) && !primaryUsable);
        const fs::path& later = userLater ? user : primary;
        const fs::path& earlier = userLater ? primary : user;
        twoRecords = "有两个记录表：--" + utf8Path(later) + "（" + writtenAt(later) + "保存）和--" +
                     utf8Path(earlier) + "（" + writtenAt(earlier) + "保存）。已打开较新的--" +
                     utf8Path(later);
        // The later record can be used where it lies, unless it is the one in a program directory
        // that takes no writes; that case is the else branch.
        if (userLater || primaryUsable) {
            if (load(later, notices, unused) == Loading::Loaded) {
                // The user's copy may be renamed in any case, the one in the program directory
                // only where the directory proved writable.
                setAsideEarlier(earlier, twoRecords, earlier == user || primaryUsable, notices);
                return;
            }
            (userLater ? hasUser : hasPrimary) = false; // kept aside as unreadable
            twoRecords.clear();
        } else {
            // The later one lies where the program may not write: it takes the place
            // of the earlier copy, which is set aside first.
            const fs::path aside = stampedName(user.parent_path(), "较旧");
            try {
                files_->replace(user, aside);
                // With the user's place free and hasUser cleared, the copying step further down
                // carries the later record over. It splits twoRecords at the words added next, so
                // the two literals must stay the same.
                hasUser = false;
                twoRecords += "；较旧的已改名保留为--" + utf8Path(aside);
            } catch (const std::exception& e) {
                // Nowhere to put the later one: it is read, and the exit save tries again.
                std::string bytes;
                if (readFile(primary, bytes, unused)) {
                    try {
                        doc_ = std::make_unique<RecordDocument>(RecordDocument::read(std::move(bytes)));
                        // The record comes from the program directory but is to be saved in the
                        // user's; nothing is written now, so onDisk_ is left alone.
                        path_ = user;
                        notices.push_back(twoRecords + "；较旧的--" + utf8Path(user) + " 无法改名保留" +
                                          bracketed(failureOf(e)) + "，退出时再试保存到那里。");
                        return;
                    } catch (const UnreadableWorkbook&) {
                        doc_.reset();
                    }
                }
                twoRecords.clear();
            }
        }
    }
    // A record left in the user's data directory stays there.
    if (hasUser && !hasPrimary) {
        if (load(user, notices, unused) == Loading::Loaded) return;
        // The unreadable file is out of consideration, and the search goes on in the program
        // directory if that can be written.
        hasUser = false;
    }
    if (primaryUsable) {
        // On failure whyNot now holds openAt's reason, which the notices below put first.
        if (openAt(primary, notices, whyNot) != Opening::Failed) return;
    }

    // The record lives in the user's data directory.
    fs::create_directories(userDataDir_, error);
    std::string bytes;
    // exists is asked again because a file that could be neither read nor renamed may still lie
    // there with hasUser already false; it must not be overwritten by the copy.
    if (!hasUser && hasPrimary && !fs::exists(user, error) && readFile(primary, bytes, unused)) {
        try {
            doc_ = std::make_unique<RecordDocument>(RecordDocument::read(std::move(bytes)));
            // Set before the write: should the copy fail, the record stays open in memory and the
            // exit save has its target. onDisk_ follows only once the file is really there.
            path_ = user;
            const std::string copy = doc_->bytes();
            writeReplacing(*files_, user, copy);
            onDisk_ = {true, copy.size(), hashOf(copy)};
            if (!twoRecords.empty()) {
                // twoRecords ends in "；较旧的已改名保留为--..." here; the reason for the move is put in
                // before that clause, so the notice tells of opening, copying and renaming in that
                // order.
                const auto aside = twoRecords.find("；较旧的");
                notices.push_back(twoRecords.substr(0, aside) + "；" + whyNot + "，它已复制到--" +
                                  utf8Path(user) + "，以后存放在那里" + twoRecords.substr(aside) + "。");
            } else {
                notices.push_back(whyNot + "，记录表--" + utf8Path(primary) + " 已复制到--" + utf8Path(user) +
                                  "，以后存放在那里。");
            }
            return;
        } catch (const UnreadableWorkbook&) {
            doc_.reset(); // an unreadable one is not carried over
        } catch (const std::exception& e) {
            notices.push_back(whyNot + "，记录表--" + utf8Path(primary) + " 也无法复制到--" + utf8Path(user) +
                              bracketed(failureOf(e)) + "，退出时再试。");
            return;
        }
    }
    std::string whyNotUser;
    // A record loaded here needs no notice of its own. A new one does, because the user would look
    // for it in the program directory.
    switch (openAt(user, notices, whyNotUser)) {
    case Opening::Loaded:
        return;
    case Opening::Created:
        notices.push_back(whyNot + "，记录表存放在--" + utf8Path(user));
        return;
    case Opening::Failed:
        break;
    }
    // Nowhere to keep it yet: a new record in memory, and the exit save tries again.
    doc_ = std::make_unique<RecordDocument>(RecordDocument::create(true));
    path_ = user;
    notices.push_back(whyNot + "，也无法在--" + utf8Path(user) + " 创建记录表" + bracketed(whyNotUser) +
                      "。本次的数值和日志在退出时再试保存。");
}

// An installed program's record: in the user's data directory, from the first start.
void RecordWorkbook::openInstalledRecord(std::vector<std::string>& notices) {
    std::error_code error;
    // A failure is not reported here: creating the file then fails too, and openAt gives the
    // reason.
    fs::create_directories(userDataDir_, error);
    const fs::path user = userDataDir_ / kRecordFileName;
    std::string whyNot;
    if (openAt(user, notices, whyNot) != Opening::Failed) return;
    // Nowhere to keep it yet: a new record in memory, and the exit save tries again.
    doc_ = std::make_unique<RecordDocument>(RecordDocument::create(true));
    path_ = user;
    notices.push_back(whyNot + "。本次的数值和日志在退出时再试保存。");
}

// The earlier of two records is renamed aside, so that one record is left; where
// the program may not rename it (a protected installation), it stays as it is, as
// the user was told when the record moved.
void RecordWorkbook::setAsideEarlier(const fs::path& earlier, const std::string& twoRecords, bool mayRename,
                                     std::vector<std::string>& notices) {
    if (!mayRename) return;
    const fs::path aside = stampedName(earlier.parent_path(), "较旧");
    try {
        // Failing to rename does not undo the opening; the later record is already loaded, and the
        // notice says that the other stays where it is.
        files_->replace(earlier, aside);
        notices.push_back(twoRecords + "；较旧的--" + utf8Path(earlier) + " 已改名保留为--" +
                          utf8Path(aside) + "，以后只使用打开的这一个。");
    } catch (const std::exception& e) {
        notices.push_back(twoRecords + "；较旧的--" + utf8Path(earlier) + " 无法改名" +
                          bracketed(failureOf(e)) + "，保持原样，以后不再使用。");
    }
}

// Reads the file into doc_, path_ and onDisk_, which change only after reading succeeded. Loaded
// is success; Missing and SetAside both leave the path free for a new record; Stuck means that the
// unreadable file still lies there and nothing may be written over it.
RecordWorkbook::Loading RecordWorkbook::load(const fs::path& path, std::vector<std::string>& notices,
                                             std::string& whyNot) {
    std::error_code error;
    if (!fs::exists(path, error)) return Loading::Missing;
    std::string bytes, why;
    if (readFile(path, bytes, why)) {
        try {
            // Taken before the bytes are moved into the document, since afterwards size and hash
            // would no longer be those of the file.
            const FileIdentity identity{true, bytes.size(), hashOf(bytes)};
            doc_ = std::make_unique<RecordDocument>(RecordDocument::read(std::move(bytes)));
            path_ = path;
            onDisk_ = identity;
            removeLeftovers(path, std::chrono::minutes(1));
            // The older-log file is extended through writeReplacing as well, so a process that
            // died can have left temporaries beside it too.
            removeLeftovers(path.parent_path() / kOlderLogFileName, std::chrono::minutes(1));
            return Loading::Loaded;
        } catch (const UnreadableWorkbook& e) {
            why = e.what();
        }
    }
    // Never overwritten: the file is kept under a new name and a new record starts.
    const fs::path aside = stampedName(path.parent_path(), "无法读取");
    try {
        files_->replace(path, aside);
    } catch (const std::exception& e) {
        notices.push_back("记录表无法读取--" + utf8Path(path) + "\n" + why + "\n它也无法改名保留" +
                          bracketed(failureOf(e)) + "，保持原样。");
        whyNot = "记录表无法读取，也无法改名保留";
        return Loading::Stuck;
    }
    notices.push_back("记录表无法读取--" + utf8Path(path) + "\n" + why + "\n原文件已改名保留为--" +
                      utf8Path(aside) + "\n程序从新的记录表开始。");
    return Loading::SetAside;
}

// Gives Loaded, Created or Failed. whyNot has a meaning for the caller only after Failed, either
// from load or from the creation below.
RecordWorkbook::Opening RecordWorkbook::openAt(const fs::path& path, std::vector<std::string>& notices,
                                               std::string& whyNot) {
    switch (load(path, notices, whyNot)) {
    case Loading::Loaded:
        return Opening::Loaded;
    case Loading::Stuck:
        return Opening::Failed;
    case Loading::Missing:
    case Loading::SetAside:
        break;
    }
    // The new workbook is written first and moved into doc_ afterwards, so a failure leaves the
    // members as they were and the caller can try another place.
    RecordDocument created = RecordDocument::create(true);
    const std::string bytes = created.bytes();
    try {
        writeReplacing(*files_, path, bytes);
    } catch (const std::system_error& e) {
        whyNot = "无法创建记录表--" + utf8Path(path) + bracketed(describeFailure(e.code()));
        return Opening::Failed;
    }
    doc_ = std::make_unique<RecordDocument>(std::move(created));
    path_ = path;
    onDisk_ = {true, bytes.size(), hashOf(bytes)};
    return Opening::Created;
}

// ---- Saving ------------------------------------------------------------------------

std::vector<std::string> RecordWorkbook::save(const ParameterSet& params, std::string_view log) {
    SaveOutcome outcome = saveRun(params, log);
    // `nowhere` is set when neither the record nor a fallback copy could be written; here it
    // becomes an ordinary notice.
    if (outcome.nowhere) outcome.notices.push_back(*outcome.nowhere + "\n" + std::string(kNothingSaved));
    return std::move(outcome.notices);
}

RecordWorkbook::SaveOutcome RecordWorkbook::saveRun(const ParameterSet& params, std::string_view log) {
    SaveOutcome outcome;
    std::vector<std::string>& notices = outcome.notices;
    try {
        const std::string text = withCrLf(validUtf8(log));
        // An outside save that lands while this one is written (a spreadsheet
        // saving at the same moment) is seen before the rename: the save starts
        // again from it, a few times at most, and then goes ahead as it is.
        for (int attempt = 0;; ++attempt) {
            const std::vector<OutsideNote> outside = takeOutsideEdits(params, text);

            // Cells that hold an outside edit stay while the program leaves their values.
            std::set<int> untouched;
            for (const int row : outsideRows_) {
                const bool same = row == kLogRow
                                      ? text == givenLog_
                                      : sameValue(valueAt(params, row), valueAt(givenParams_, row));
                if (same) untouched.insert(row);
            }
            std::optional<LogCut> cut;
            std::optional<Appended> appended;
            if (!untouched.count(kLogRow)) {
                cut = cutLog(text);
                if (cut->upTo > 0) {
                    appended = archiveOlderLog(*cut, notices);
                    if (!appended) cut.reset(); // the whole log stays in the workbook
                }
            }
            doc_->setRecord(params, cut ? std::string_view(cut->kept) : std::string_view(text), untouched);
            std::string bytes = doc_->bytes();

            std::string why;
            const bool existed = isFile(path_);
            bool outsideSaved = false;
            const auto unchanged = [&] {
                if (attempt >= 3) return true;
                std::string now, unused;
                const bool exists = isFile(path_);
                const bool same = exists ? existed && readFile(path_, now, unused) &&
                                               FileIdentity{true, now.size(), hashOf(now)} == onDisk_
                                         : !existed;
                outsideSaved = !same;
                return same;
            };
            if (writeInPlace(bytes, why, unchanged)) {
                onDisk_ = {true, bytes.size(), hashOf(bytes)};
                diskParams_ = doc_->params();
                diskLog_ = doc_->log();
                givenParams_ = params;
                givenLog_ = text;
                outsideRows_ = untouched;
                if (cut && cut->upTo > 0) {
                    const std::string_view body = std::string_view(text).substr(cut->bodyStart);
                    archivedLength_ = cut->upTo;
                    archivedHash_ = hashOf(body.substr(0, cut->upTo));
                }
                for (const OutsideNote& note : outside)
                    notices.push_back(note.whole ? note.head
                                                 : note.head + "，本次的数值和日志也已保存。" + note.tail);
                if (const auto holding = spreadsheetHolding(path_))
                    notices.push_back(
                        "记录表--" + utf8Path(path_) + " 仍在电子表格程序中打开（" + holding->first +
                        "）。\n本次的数值和日志已写入记录表；请在电子表格程序中关闭它而不要再保存，"
                        "否则会覆盖本次写入的内容。");
                return outcome;
            }
            if (outsideSaved) {
                if (appended) takeBack(*appended); // appended again from the start
                continue;
            }
            for (const OutsideNote& note : outside)
                notices.push_back(note.whole ? note.head : note.head + "。" + note.tail);
            // The record goes elsewhere, its log whole: the older lines appended beside
            // the record are taken back off, so that a later save appends them once.
            if (appended) {
                takeBack(*appended);
                doc_->setRecord(params, text, untouched);
                bytes = doc_->bytes();
            }
            outcome.nowhere =
                writeElsewhere(bytes, "记录表无法保存--" + utf8Path(path_) + bracketed(why), notices);
            break;
        }
    } catch (const std::exception& e) {
        notices.push_back("保存记录表--" + utf8Path(path_) + " 时出错" + bracketed(e.what()) +
                          "，没有保存。");
    } catch (...) {
        notices.push_back("保存记录表--" + utf8Path(path_) + " 时出错，没有保存。");
    }
    return outcome;
}

std::string RecordWorkbook::saveCopyTo(const fs::path& file, const ParameterSet& params,
                                       std::string_view log) {
    try {
        std::set<int> untouched;
        // Cells edited outside keep their values in the copy too, as long as the program has not
        // changed them. The log is not among them: the copy takes the given one whole, without
        // moving older lines out.
        for (const int row : outsideRows_)
            if (row != kLogRow && sameValue(valueAt(params, row), valueAt(givenParams_, row)))
                untouched.insert(row);
        doc_->setRecord(params, withCrLf(validUtf8(log)), untouched);
        // path_, onDisk_ and the given values stay as they are, so a later save still compares
        // against the record and not against this copy.
        writeReplacing(*files_, file, doc_->bytes());
        return {};
    } catch (const std::exception& e) {
        return failureOf(e);
    }
}

// The outside version, kept whole beside the record (or in the user's data
// directory), once: whether it was, and where or why not.
std::pair<bool, std::string> RecordWorkbook::keepOutsideVersion(const std::string& bytes, std::size_t hash) {
    // Saving again while the same outside bytes are concerned gives the first copy's path, so
    // copies do not pile up.
    if (!keptAsidePath_.empty() && keptAsideHash_ == hash) return {true, keptAsidePath_};
    std::string why;
    for (const fs::path& dir : {path_.parent_path(), userDataDir_}) {
        const fs::path aside = stampedName(dir, "外部修改");
        try {
            writeReplacing(*files_, aside, bytes);
            keptAsideHash_ = hash;
            keptAsidePath_ = utf8Path(aside);
            return {true, keptAsidePath_};
        } catch (const std::exception& e) {
            // The reason kept is the one from the record's own directory, the place tried first.
            if (why.empty()) why = failureOf(e);
        }
    }
    return {false, why};
}

// The file on the disk, when it is not the one this program last read or wrote,
// was saved by someone else: the save starts from it. Gives the notices to show.
std::vector<RecordWorkbook::OutsideNote> RecordWorkbook::takeOutsideEdits(const ParameterSet& params,
                                                                          const std::string& log) {
    std::vector<OutsideNote> notes;
    std::error_code error;
    if (!fs::exists(path_, error)) return notes; // deleted: written again
    std::string bytes, unused;
    if (!readFile(path_, bytes, unused)) return notes;
    const FileIdentity found{true, bytes.size(), hashOf(bytes)};
    // Size and hash decide, not the time: a file stored again with identical bytes is no outside
    // edit.
    if (found == onDisk_) return notes;

    const std::string start = "记录表--" + utf8Path(path_);
    std::unique_ptr<RecordDocument> outside;
    try {
        // The sheet is asked for by name, since another program may have left a different sheet
        // active; otherwise the record would be looked for there. `bytes` is passed as a copy
        // because it may still have to be kept aside.
        outside = std::make_unique<RecordDocument>(RecordDocument::read(bytes, doc_->sheetName()));
    } catch (const UnreadableWorkbook& e) {
        const auto [kept, where] = keepOutsideVersion(bytes, found.hash);
        // Marks this file as seen, so that a repeated save does not report it again. doc_ stays
        // the document in memory and is what gets written.
        onDisk_ = found;
        outsideRows_.clear(); // what was taken from outside goes with that file
        notes.push_back({start + " 在本程序运行期间被其他程序改过，改后的文件无法读取" + bracketed(e.what()) +
                             "。" + (kept ? "它已另存为--" + where : "它也无法另存" + bracketed(where)) +
                             "；记录表中保存的是本程序的数值和日志。",
                         {},
                         true});
        return notes;
    }

    // A three-way comparison for each row. With 5 as the disk and given value, an outside 7
    // against the program's 5 stays 7 and the row joins outsideRows_. Against the program's 6 it
    // is a conflict: 6 is written and the outside file is kept aside. Against the program's 7
    // there is nothing to report.
    std::vector<int> conflicts;
    const std::vector<int>& noResult = outside->formulasWithoutResult();
    for (const int row : ownedRows()) {
        const bool formulaWithoutResult = std::count(noResult.begin(), noResult.end(), row) > 0;
        // A formula without a result has no value to compare, so it counts as an outside change;
        // replacing it by the program's value is a conflict even when the values look equal,
        // because the formula is lost.
        bool outsideChanged = formulaWithoutResult, mineChanged = false, same = false;
        if (row == kLogRow) {
            outsideChanged = outsideChanged || outside->log() != diskLog_;
            mineChanged = log != givenLog_;
            same = outside->log() == log;
        } else {
            const Loose theirs = valueAt(outside->params(), row);
            outsideChanged = outsideChanged || !sameValue(theirs, valueAt(diskParams_, row));
            mineChanged = !sameValue(valueAt(params, row), valueAt(givenParams_, row));
            same = sameValue(theirs, valueAt(params, row));
        }
        // The row keeps the standing it had from an earlier save.
        if (!outsideChanged) continue;
        if (!mineChanged) {
            outsideRows_.insert(row);
        } else {
            // The program has changed the value since, so the row no longer belongs to the outside
            // edit and will be written.
            outsideRows_.erase(row);
            if (!same || formulaWithoutResult) conflicts.push_back(row);
        }
    }
    // From here on the save builds on the outside workbook, which is how its other cells and
    // sheets survive. This must follow the loop, which still needs the old disk values. onDisk_
    // moves along, so that a save repeated after a failed write does not take the same edit for a
    // new one.
    doc_ = std::move(outside);
    diskParams_ = doc_->params();
    diskLog_ = doc_->log();
    onDisk_ = found;

    OutsideNote note{start + " 在本程序运行期间被其他程序（例如电子表格程序）修改并保存过。\n外部的修改已保留"
                             "（本程序不管理的单元格和工作表，以及本程序没有改动的数值）",
                     {}};
    if (!conflicts.empty()) {
        const auto [kept, where] = keepOutsideVersion(bytes, found.hash);
        note.tail = "\n" + cellNames(conflicts) + "两边都改过，记录表中保存的是本程序的值；" +
                    (kept ? "外部修改的版本已另存为--" + where : "外部修改的版本无法另存" + bracketed(where));
    }
    notes.push_back(std::move(note));
    return notes;
}

// The log split for B1000: its older lines, past what one cell keeps, go to the
// older-log file, and the rest begins with kOlderLogLine. A log that begins with
// that line already keeps it first, once.
RecordWorkbook::LogCut RecordWorkbook::cutLog(const std::string& log) const {
    LogCut cut;
    // The limit counts UTF-16 units, not the bytes of the UTF-8 text. A log that fits stays whole,
    // with upTo at 0 and no line put in front.
    if (utf16Length(log) <= kCellCharacterLimit) {
        cut.kept = log;
        return cut;
    }
    const std::string_view text = log;
    cut.bodyStart = text.substr(0, kMovedLine.size()) == kMovedLine ? kMovedLine.size() : 0;
    // Lengths and hashes count from after kMovedLine, so the line does not reach the older-log
    // file and does not disturb the comparison with what was archived.
    const std::string_view body = text.substr(cut.bodyStart);
    // The space for kMovedLine is taken off beforehand, so that the cell still keeps to the limit
    // once the line is put in front.
    const LogSplit split = splitLog(body, kCellCharacterLimit - utf16Length(kMovedLine));
    std::size_t upTo = split.older.size();
    // What this run appended before stays appended; the cell keeps no more of it.
    std::size_t already = 0;
    // The hash makes sure that the log still begins with the archived text; after the log was
    // cleared or rewritten nothing counts as appended already.
    if (archivedLength_ > 0 && archivedLength_ <= body.size() &&
        hashOf(body.substr(0, archivedLength_)) == archivedHash_) {
        already = archivedLength_;
        // With 1000 bytes archived and a split at 1500, bytes 1000 to 1499 are fresh and the cell
        // starts at 1500. With a split at 800 the cut stays at 1000 and nothing is fresh.
        upTo = std::max(upTo, already);
    }
    cut.upTo = upTo;
    cut.fresh = body.substr(already, upTo - already);
    cut.kept = kMovedLine + std::string(body.substr(upTo));
    return cut;
}

namespace {

// How much of `fresh`, from its start and ending with a whole line, the older-log
// file already ends with: lines a save appended before it was killed, its workbook
// never written. Read where the file was written after the workbook (a completed
// save writes the file first); 0 otherwise, or when the file cannot be read.
std::size_t alreadyAppended(const fs::path& file, const fs::path& workbook, std::string_view fresh) {
    std::error_code error;
    const auto logTime = fs::last_write_time(file, error);
    if (error) return 0;
    const auto bookTime = fs::last_write_time(workbook, error);
    if (!error && logTime <= bookTime) return 0;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) return 0;
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uintmax_t>(size, fresh.size()));
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size - tailSize));
    std::string tail(tailSize, '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tailSize));
    if (!in) return 0;
    // The longest start of `fresh` that the tail ends with (the prefix function of
    // fresh, run on along the tail), then the longest such start at a line end.
    std::vector<std::size_t> border(fresh.size() + 1, 0);
    for (std::size_t i = 1, k = 0; i < fresh.size(); ++i) {
        while (k > 0 && fresh[i] != fresh[k])
            k = border[k];
        if (fresh[i] == fresh[k]) ++k;
        border[i + 1] = k;
    }
    std::size_t matched = 0;
    for (const char c : tail) {
        while (matched > 0 && (matched == fresh.size() || c != fresh[matched]))
            matched = border[matched];
        if (c == fresh[matched]) ++matched;
    }
    const auto wholeLines = [&](std::size_t m) {
        return m == fresh.size() || (m >= 2 && fresh.substr(m - 2, 2) == "\r\n") ||
               fresh.substr(m, 2) == "\r\n";
    };
    while (matched > 0 && !wholeLines(matched))
        matched = border[matched];
    return matched;
}

} // namespace

// Appends the older lines of a long log to the text file beside the record (or in
// the user's data directory), once: lines that a killed save had appended already
// are not appended again. Gives nullopt when they could go nowhere: then the whole
// log stays in the workbook.
std::optional<RecordWorkbook::Appended> RecordWorkbook::archiveOlderLog(const LogCut& cut,
                                                                        std::vector<std::string>& notices) {
    const auto appendTo = [&](const fs::path& file) {
        std::error_code error;
        Appended appended{file, fs::exists(file, error), 0};
        if (appended.existed) appended.sizeBefore = fs::file_size(file, error);
        const std::size_t already = appended.existed ? alreadyAppended(file, path_, cut.fresh) : 0;
        if (already < cut.fresh.size()) files_->append(file, cut.fresh.substr(already));
        return appended;
    };
    const fs::path beside = path_.parent_path() / kOlderLogFileName;
    std::string why;
    try {
        return appendTo(beside);
    } catch (const std::exception& e) {
        why = failureOf(e);
    }
    const fs::path instead = userDataDir_ / kOlderLogFileName;
    if (instead != beside) {
        try {
            std::error_code error;
            fs::create_directories(userDataDir_, error);
            Appended appended = appendTo(instead);
            notices.push_back("日志较早的部分无法写入--" + utf8Path(beside) + bracketed(why) + "，已写入--" +
                              utf8Path(instead));
            return appended;
        } catch (const std::exception&) {
        }
    }
    notices.push_back("日志超过32767个字符，较早的部分无法写入--" + utf8Path(beside) + bracketed(why) +
                      "，全部日志仍保存在记录表中；电子表格程序打开它时可能只显示一部分。");
    return std::nullopt;
}

void RecordWorkbook::takeBack(const Appended& appended) {
    try {
        if (appended.existed) {
            files_->truncate(appended.file, appended.sizeBefore);
        } else {
            std::error_code error;
            // A file that the append created is removed rather than cut to nothing, so that no
            // empty older log is left behind.
            fs::remove(appended.file, error);
        }
    } catch (const std::exception&) {
        // The lines stay appended; the whole log goes with the record all the same.
    }
}

bool RecordWorkbook::writeInPlace(const std::string& bytes, std::string& why,
                                  const std::function<bool()>& beforeRename) {
    try {
        return writeReplacing(*files_, path_, bytes, beforeRename);
    } catch (const std::system_error& e) {
        why = describeFailure(e.code());
    }
    return false;
}

// Writes the record to "date-另存-<date>-<time>.xlsx" in the user's data directory
// or the system's temporary directory. Gives the message when it went nowhere.
std::optional<std::string> RecordWorkbook::writeElsewhere(const std::string& bytes, std::string message,
                                                          std::vector<std::string>& notices) {
    std::error_code error;
    fs::create_directories(userDataDir_, error);
    std::vector<fs::path> places{userDataDir_};
    // Left out when the system names no temporary directory.
    if (const fs::path temp = fs::temp_directory_path(error); !error) places.push_back(temp);
    for (const fs::path& place : places) {
        const fs::path fallback = stampedName(place, "另存");
        try {
            writeReplacing(*files_, fallback, bytes);
            notices.push_back(message + "\n本次的数值和日志已保存到--" + utf8Path(fallback));
            return std::nullopt;
        } catch (const std::system_error& e) {
            message += "\n也无法保存到--" + utf8Path(fallback) + bracketed(describeFailure(e.code()));
        }
    }
    return message;
}

// ---- New on request -------------------------------------------------------------------

namespace {

struct Created {
    std::string message;
    fs::path path;
    std::string bytes; // empty when nothing was created
};

Created createOnRequestIn(const fs::path& programDir, RecordFiles& files) {
    std::error_code error;
    const fs::path dir = fs::absolute(programDir, error);
    const fs::path path = (error ? programDir : dir) / kRecordFileName;
    // An existing record is not touched; its path goes into the answer, and the empty bytes say
    // that nothing was created.
    if (fs::exists(path, error)) return {"已有记录表--" + utf8Path(path), path, {}};
    // Created without row names, unlike the workbook made at opening.
    std::string bytes = RecordDocument::create(false).bytes();
    try {
        writeReplacing(files, path, bytes);
    } catch (const std::exception& e) {
        return {"无法创建记录表--" + utf8Path(path) + bracketed(failureOf(e)), path, {}};
    }
    return {"创建了一个记录表--" + utf8Path(path), path, std::move(bytes)};
}

} // namespace

std::string RecordWorkbook::createOnRequest(const fs::path& programDir) {
    Created created = createOnRequestIn(programDir, *files_);
    std::error_code error;
    // When the record had been deleted and is made anew at path_, its identity is noted; otherwise
    // the next save would take the empty workbook for an outside edit and merge its empty cells.
    // equivalent sees through links and different spellings of one path.
    if (!created.bytes.empty() && fs::equivalent(created.path, path_, error))
        onDisk_ = {true, created.bytes.size(), hashOf(created.bytes)};
    return std::move(created.message);
}

// For callers that hold no open RecordWorkbook, so there is no onDisk_ to bring up to date.
std::string createRecordOnRequest(const fs::path& programDir) {
    DiskFiles files;
    return createRecordOnRequest(programDir, files);
}

std::string createRecordOnRequest(const fs::path& programDir, RecordFiles& files) {
    return createOnRequestIn(programDir, files).message;
}

RecordReading readRecordBytes(std::string_view bytes) {
    RecordReading reading;
    try {
        const RecordDocument doc = RecordDocument::read(std::string(bytes));
        reading.params = doc.params();
        reading.log = doc.log();
        // The first line only says that older lines were moved out. It is taken off the log and
        // reported as a flag, so that callers get the lines of the log alone.
        if (reading.log.rfind(kMovedLine, 0) == 0) {
            reading.log.erase(0, kMovedLine.size());
            reading.olderLogMoved = true;
        }
    } catch (const UnreadableWorkbook& e) {
        // The parameters and the log stay at their defaults here, so a caller has to look at
        // `refusal` before using them.
        reading.refusal = e.what();
    }
    return reading;
}

} // namespace cheheng
