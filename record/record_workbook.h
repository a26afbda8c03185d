#pragma once
// The record workbook "date.xlsx": the parameter set and the result log, kept from
// one run to the next in an Office Open XML workbook in the program's directory.
// Loaded at start, saved at exit, created on request (新建(&N)). Free of the
// window: what the user must be told comes back as texts to show in message boxes.
//
// Where the record lives: "date.xlsx" in the program's directory when the program
// may write there; otherwise "date.xlsx" in the user's data directory, from the
// start (a record already in the program's directory is copied there once).
//
// A save writes a new file beside the record and renames it over the old one; a new
// file left by a process that died meanwhile is removed at a later start.
// A file that cannot be read is never overwritten: it is renamed
// "date-无法读取-<date>-<time>.xlsx" beside itself and a new record starts. A save
// that cannot be written goes to "date-另存-<date>-<time>.xlsx" in the user's data
// directory (or the system's temporary directory), and the message names it.
// A log longer than a cell keeps (32,767 characters) leaves its older lines, from a
// line start, appended to "date-log.txt" beside the workbook.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/params.h"
#include "record_files.h"

namespace cheheng {

inline constexpr std::string_view kRecordFileName = "date.xlsx";
inline constexpr std::string_view kOlderLogFileName = "date-log.txt";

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

    // Save at exit: the parameters into B1:B39 (B14 emptied) and the log into B1000
    // with CR LF between its lines, in the workbook opened at start (held in memory,
    // so a file deleted or replaced meanwhile is written again), written atomically.
    // Gives the texts to show (could not write, saved instead to ...); empty when all
    // went as usual. Never throws.
    std::vector<std::string> save(const ParameterSet& params, std::string_view log);

    // The full path of the record workbook in use.
    const std::filesystem::path& path() const { return path_; }

    RecordWorkbook(RecordWorkbook&&) noexcept;
    RecordWorkbook& operator=(RecordWorkbook&&) noexcept;
    ~RecordWorkbook();

  private:
    enum class Opening { Loaded, Created, Failed };

    RecordWorkbook(std::shared_ptr<RecordFiles> files, std::filesystem::path userDataDir);
    void openRecord(const std::filesystem::path& programDir, std::vector<std::string>& notices);
    Opening openAt(const std::filesystem::path& path, std::vector<std::string>& notices, std::string& whyNot);
    bool archiveOlderLog(std::string_view older, std::vector<std::string>& notices);
    void writeRecord(const std::string& bytes, std::vector<std::string>& notices);

    std::shared_ptr<RecordFiles> files_;
    std::filesystem::path userDataDir_;
    std::filesystem::path path_;
    std::unique_ptr<RecordDocument> doc_;
};

// Create on request (新建(&N)): the message to show, "已有记录表--<full path>" when
// programDir holds "date.xlsx", else "创建了一个记录表--<full path>" after creating
// a new workbook without names there (or why it could not be created). Never
// touches the record opened at start.
std::string createRecordOnRequest(const std::filesystem::path& programDir);
std::string createRecordOnRequest(const std::filesystem::path& programDir, RecordFiles& files);

// What the bytes of a workbook file hold as a record, or why they cannot be used
// (`refusal`, in Chinese; empty when read). Bounded in memory whatever the bytes.
struct RecordReading {
    ParameterSet params;
    std::string log;
    std::string refusal;
};
RecordReading readRecordBytes(std::string_view bytes);

} // namespace cheheng
