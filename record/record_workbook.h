#pragma once
// The record workbook "date.xlsx": the parameter set and the result log, kept from
// one run to the next in an Office Open XML workbook in the program's directory.
// Loaded at start, saved at exit, created on request (新建(&N)). Free of the
// window: what the user must be told comes back as texts to show in message boxes.
//
// Where the record lives: "date.xlsx" in the program's directory when the program
// may write there and the file is not read-only; otherwise "date.xlsx" in the
// user's data directory, from the start (a record in the program's directory is
// copied there once). Once there, it stays there. An installed program, whose
// directory belongs to the system, keeps "date.xlsx" in the user's data directory
// alone (openInUserDataDir): nothing is read or written in its directory, and
// there is nothing to tell. Where both places hold a record,
// the one written last is the record and the other is renamed
// "date-较旧-<date>-<time>.xlsx" beside itself (where the program may rename it),
// and the user is told; an older record is never loaded while a newer one exists.
//
// A save writes a new file beside the record (beside the file it leads to, for a
// symbolic link) and renames it over the old one; a new file left by a process that
// died meanwhile is removed at a later start. A file that cannot be read is never
// overwritten: it is renamed "date-无法读取-<date>-<time>.xlsx" beside itself and a
// new record starts. A save that cannot be written goes to
// "date-另存-<date>-<time>.xlsx" in the user's data directory (or the system's
// temporary directory), and the message names it.
//
// A log longer than a cell keeps (32,767 characters) leaves its older lines, from a
// line start, appended to "date-log.txt" beside the workbook, and the log kept in
// the workbook begins with the line kOlderLogLine. The lines are appended once: a
// save whose workbook then cannot be written takes them back off, and a later save
// of the same run appends only what is new.
//
// Edits made outside while the program runs (a spreadsheet saving the record) are
// kept: the save starts from the workbook as it is on the disk, cells and sheets
// the program does not own included, and keeps the outside value of each record
// cell the program left unchanged; where both changed the same cell, the program's
// value is saved and the outside version is kept whole as
// "date-外部修改-<date>-<time>.xlsx". A spreadsheet's lock file beside the record
// (LibreOffice's ".~lock.date.xlsx#", Excel's and WPS's "~$date.xlsx") is told of at
// start and at exit. A formula in column B stays while the program leaves its value.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/params.h"
#include "record_files.h"

namespace cheheng {

inline constexpr std::string_view kRecordFileName = "date.xlsx";
inline constexpr std::string_view kOlderLogFileName = "date-log.txt";
// The first line of a log whose older lines went to date-log.txt.
inline constexpr std::string_view kOlderLogLine = "较早的记录已移至 date-log.txt";
// The last line of the message of a save that reached no file.
inline constexpr std::string_view kNothingSaved = "本次的数值和日志没有保存。";

struct OpenedRecord {
    ParameterSet params; // from the data sheet (all zeros and nothing for a new record)
    std::string log;     // the stored log, lines separated by CR LF
    // Texts for message boxes after start (a file kept aside as unreadable, the
    // record kept in the user's data directory and why, ...), in order.
    std::vector<std::string> notices;
};

class RecordDocument;

class RecordWorkbook {
  public:
    // Load at start: programDir/"date.xlsx", created when missing (the row names in
    // A1:A39, "text1" in A1000) and written at once. When programDir cannot be
    // written, the record lives in userDataDir from the start. Never throws: at
    // worst the record starts new and stays in memory until the exit save.
    static RecordWorkbook open(const std::filesystem::path& programDir,
                               const std::filesystem::path& userDataDir, OpenedRecord& out);
    // The same, reaching the disk through `files`.
    static RecordWorkbook open(const std::filesystem::path& programDir,
                               const std::filesystem::path& userDataDir, OpenedRecord& out,
                               std::shared_ptr<RecordFiles> files);

    // Load at start for an installed program: userDataDir/"date.xlsx" (the
    // directory made when missing), created when missing, as open does in the
    // program's directory; the program's directory is never looked at. Everything
    // the record keeps beside itself (the older log, files kept aside, the saves
    // that cannot reach it) goes to userDataDir or the system's temporary directory.
    static RecordWorkbook openInUserDataDir(const std::filesystem::path& userDataDir, OpenedRecord& out,
                                            std::shared_ptr<RecordFiles> files);

    // What a save did.
    struct SaveOutcome {
        std::vector<std::string> notices; // texts to show, in order
        // When the record reached no file at all: where it was tried and why not, for
        // the question that offers another place.
        std::optional<std::string> nowhere;
    };

    // Save at exit: the parameters into B1:B39 (B14 emptied) and the log into B1000
    // with CR LF between its lines, written atomically into the workbook as it is on
    // the disk (as opened at start, or as edited outside since; a file deleted
    // meanwhile is written again). Never throws. May run more than once in a run.
    SaveOutcome saveRun(const ParameterSet& params, std::string_view log);
    // The same, giving the texts to show (could not write, saved instead to ...);
    // empty when all went as usual. A save that reached no file ends with a message
    // whose last line is kNothingSaved.
    std::vector<std::string> save(const ParameterSet& params, std::string_view log);
    // After a save that reached no file: this run's record, its log whole, into
    // `file`, a place the user chose. Empty when written, or why not.
    std::string saveCopyTo(const std::filesystem::path& file, const ParameterSet& params,
                           std::string_view log);

    // Create on request (新建(&N)), as createRecordOnRequest. A new workbook made in
    // the place of the record in use is no outside edit: the exit save writes the
    // record opened at start over it.
    std::string createOnRequest(const std::filesystem::path& programDir);

    // The full path of the record workbook in use.
    const std::filesystem::path& path() const { return path_; }

    RecordWorkbook(RecordWorkbook&&) noexcept;
    RecordWorkbook& operator=(RecordWorkbook&&) noexcept;
    ~RecordWorkbook();

  private:
    enum class Opening { Loaded, Created, Failed };
    enum class Loading { Loaded, Missing, SetAside, Stuck };
    struct LogCut;
    struct Appended;
    void removeStaleTemporaries() const;
    void tellNewerSideFile(std::vector<std::string>& notices) const;
    struct FileIdentity {
        bool known = false;
        std::uintmax_t size = 0;
        std::size_t hash = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    RecordWorkbook(std::shared_ptr<RecordFiles> files, std::filesystem::path userDataDir);
    // Without programDir: an installed program, whose directory is no place for the record.
    static RecordWorkbook opening(const std::optional<std::filesystem::path>& programDir,
                                  const std::filesystem::path& userDataDir, OpenedRecord& out,
                                  std::shared_ptr<RecordFiles> files);
    void openRecord(const std::filesystem::path& programDir, std::vector<std::string>& notices);
    void openInstalledRecord(std::vector<std::string>& notices);
    Loading load(const std::filesystem::path& path, std::vector<std::string>& notices, std::string& whyNot);
    Opening openAt(const std::filesystem::path& path, std::vector<std::string>& notices, std::string& whyNot);
    struct OutsideNote;
    void setAsideEarlier(const std::filesystem::path& earlier, const std::string& twoRecords, bool mayRename,
                         std::vector<std::string>& notices);
    std::vector<OutsideNote> takeOutsideEdits(const ParameterSet& params, const std::string& log);
    std::pair<bool, std::string> keepOutsideVersion(const std::string& bytes, std::size_t hash);
    LogCut cutLog(const std::string& log) const;
    std::optional<Appended> archiveOlderLog(const LogCut& cut, std::vector<std::string>& notices);
    void takeBack(const Appended& appended);
    // Writes the record in its place; false with `why`, or false where
    // `beforeRename` says no (record/record_files.h).
    bool writeInPlace(const std::string& bytes, std::string& why, const std::function<bool()>& beforeRename);
    std::optional<std::string> writeElsewhere(const std::string& bytes, std::string message,
                                              std::vector<std::string>& notices);

    std::shared_ptr<RecordFiles> files_;
    std::filesystem::path userDataDir_;
    std::filesystem::path path_;
    std::unique_ptr<RecordDocument> doc_;
    // The file at path_ as this program last read or wrote it, and the record in it.
    FileIdentity onDisk_;
    ParameterSet diskParams_;
    std::string diskLog_;
    // The record as the program gave it at the last save that reached path_ (as
    // loaded, before the first): what the program changed since is what differs.
    ParameterSet givenParams_;
    std::string givenLog_;
    // Record rows (kLogRow for the log) whose cells hold an outside edit, kept while
    // the program leaves their values.
    std::set<int> outsideRows_;
    // The outside version last kept aside: its hash, and where it went.
    std::size_t keptAsideHash_ = 0;
    std::string keptAsidePath_;
    // The start of the log (after kOlderLogLine) that this run appended to the
    // older-log file: its length and hash.
    std::size_t archivedLength_ = 0;
    std::size_t archivedHash_ = 0;
};

// Create on request (新建(&N)): the message to show, "已有记录表--<full path>" when
// programDir holds "date.xlsx", else "创建了一个记录表--<full path>" after creating
// a new workbook without names there (or why it could not be created). Never
// touches the record opened at start.
std::string createRecordOnRequest(const std::filesystem::path& programDir);
std::string createRecordOnRequest(const std::filesystem::path& programDir, RecordFiles& files);

// What the bytes of a workbook file hold as a record, or why they cannot be used
// (`refusal`, in Chinese; empty when read). Bounded in memory whatever the bytes.
// `log` is the log without the line kOlderLogLine that begins it when its older
// lines went to the older-log file (`olderLogMoved`).
struct RecordReading {
    ParameterSet params;
    std::string log;
    bool olderLogMoved = false;
    std::string refusal;
};
RecordReading readRecordBytes(std::string_view bytes);

} // namespace cheheng
