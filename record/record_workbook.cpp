#include "record_workbook.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "cell_text.h"
#include "record_document.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;

std::string bracketed(const std::string& why) {
    return "（" + why + "）";
}

// "20250314-081502": the local date and time, for the names of files kept aside.
std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now); // the one thread of the program
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// "date-<what>-<date>-<time>.xlsx" in `dir`, with "-2", "-3", ... when taken.
fs::path stampedName(const fs::path& dir, std::string_view what) {
    const std::string base = "date-" + std::string(what) + "-" + timestamp();
    for (int n = 1;; ++n) {
        fs::path candidate = dir / pathFromUtf8(base + (n > 1 ? "-" + std::to_string(n) : "") + ".xlsx");
        std::error_code error;
        if (!fs::exists(candidate, error)) return candidate;
    }
}

// Reads a whole file; gives false with the reason when it cannot.
bool readFile(const fs::path& path, std::string& bytes, std::string& why) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        why = "无法读取" + bracketed(describeFailure(error));
        return false;
    }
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
    const fs::path probe = dir / ".date.xlsx.probe";
    std::string why;
    try {
        files.write(probe, {});
    } catch (const std::system_error& e) {
        why = describeFailure(e.code());
    }
    fs::remove(probe, error);
    return why;
}

std::string failureOf(const std::exception& e) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&e))
        return describeFailure(system->code());
    return e.what();
}

} // namespace

RecordWorkbook::RecordWorkbook(std::shared_ptr<RecordFiles> files, fs::path userDataDir)
    : files_(std::move(files)), userDataDir_(std::move(userDataDir)) {}
RecordWorkbook::RecordWorkbook(RecordWorkbook&&) noexcept = default;
RecordWorkbook& RecordWorkbook::operator=(RecordWorkbook&&) noexcept = default;
RecordWorkbook::~RecordWorkbook() = default;

RecordWorkbook RecordWorkbook::open(const fs::path& programDir, const fs::path& userDataDir,
                                    OpenedRecord& out) {
    return open(programDir, userDataDir, out, std::make_shared<DiskFiles>());
}

RecordWorkbook RecordWorkbook::open(const fs::path& programDir, const fs::path& userDataDir,
                                    OpenedRecord& out, std::shared_ptr<RecordFiles> files) {
    out = OpenedRecord{};
    RecordWorkbook workbook(std::move(files), userDataDir);
    try {
        workbook.openRecord(programDir, out.notices);
    } catch (const std::exception& e) {
        out.notices.push_back("打开记录表时出错" + bracketed(e.what()) + "，程序从新的记录表开始。");
    }
    if (workbook.path_.empty()) workbook.path_ = userDataDir / kRecordFileName;
    try {
        if (!workbook.doc_) workbook.doc_ = std::make_unique<RecordDocument>(RecordDocument::create(true));
        out.params = workbook.doc_->params();
        out.log = workbook.doc_->log();
    } catch (const std::exception& e) {
        out.notices.push_back("无法建立新的记录表" + bracketed(e.what()) + "。");
    }
    return workbook;
}

void RecordWorkbook::openRecord(const fs::path& programDir, std::vector<std::string>& notices) {
    std::error_code error;
    const fs::path dir = fs::absolute(programDir, error);
    const fs::path primary = (error ? programDir : dir) / kRecordFileName;
    std::string whyNot = whyNotWritable(*files_, primary.parent_path());
    if (whyNot.empty()) {
        if (openAt(primary, notices, whyNot) != Opening::Failed) return;
    } else {
        whyNot = "程序所在的目录不能写入" + bracketed(whyNot);
    }

    // The record lives in the user's data directory.
    const fs::path user = userDataDir_ / kRecordFileName;
    fs::create_directories(userDataDir_, error);
    std::string bytes, unused;
    if (!fs::exists(user, error) && fs::exists(primary, error) && readFile(primary, bytes, unused)) {
        try {
            doc_ = std::make_unique<RecordDocument>(RecordDocument::read(std::move(bytes)));
            path_ = user;
            writeReplacing(*files_, user, doc_->bytes());
            notices.push_back(whyNot + "，记录表--" + utf8Path(primary) + " 已复制到--" + utf8Path(user) +
                              "，以后存放在那里。");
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

RecordWorkbook::Opening RecordWorkbook::openAt(const fs::path& path, std::vector<std::string>& notices,
                                               std::string& whyNot) {
    std::error_code error;
    if (fs::exists(path, error)) {
        std::string bytes, why;
        if (readFile(path, bytes, why)) {
            try {
                doc_ = std::make_unique<RecordDocument>(RecordDocument::read(std::move(bytes)));
                path_ = path;
                removeLeftovers(path, std::chrono::minutes(1));
                removeLeftovers(path.parent_path() / kOlderLogFileName, std::chrono::minutes(1));
                return Opening::Loaded;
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
            return Opening::Failed;
        }
        notices.push_back("记录表无法读取--" + utf8Path(path) + "\n" + why + "\n原文件已改名保留为--" +
                          utf8Path(aside) + "\n程序从新的记录表开始。");
    }
    RecordDocument created = RecordDocument::create(true);
    try {
        writeReplacing(*files_, path, created.bytes());
    } catch (const std::system_error& e) {
        whyNot = "无法创建记录表--" + utf8Path(path) + bracketed(describeFailure(e.code()));
        return Opening::Failed;
    }
    doc_ = std::make_unique<RecordDocument>(std::move(created));
    path_ = path;
    return Opening::Created;
}

std::vector<std::string> RecordWorkbook::save(const ParameterSet& params, std::string_view log) {
    std::vector<std::string> notices;
    try {
        const std::string text = withCrLf(validUtf8(log));
        const LogSplit split = splitLog(text);
        std::string_view kept = text;
        if (!split.older.empty() && archiveOlderLog(split.older, notices)) kept = split.kept;
        doc_->setRecord(params, kept);
        writeRecord(doc_->bytes(), notices);
    } catch (const std::exception& e) {
        notices.push_back("保存记录表--" + utf8Path(path_) + " 时出错" + bracketed(e.what()) +
                          "，没有保存。");
    } catch (...) {
        notices.push_back("保存记录表--" + utf8Path(path_) + " 时出错，没有保存。");
    }
    return notices;
}

// Appends the older part of a long log to the text file beside the record (or in the
// user's data directory). Gives false when it could go nowhere: then the whole log
// stays in the workbook.
bool RecordWorkbook::archiveOlderLog(std::string_view older, std::vector<std::string>& notices) {
    const fs::path beside = path_.parent_path() / kOlderLogFileName;
    std::string why;
    try {
        files_->append(beside, older);
        return true;
    } catch (const std::exception& e) {
        why = failureOf(e);
    }
    const fs::path instead = userDataDir_ / kOlderLogFileName;
    if (instead != beside) {
        try {
            std::error_code error;
            fs::create_directories(userDataDir_, error);
            files_->append(instead, older);
            notices.push_back("日志较早的部分无法写入--" + utf8Path(beside) + bracketed(why) + "，已写入--" +
                              utf8Path(instead));
            return true;
        } catch (const std::exception&) {
        }
    }
    notices.push_back("日志超过32767个字符，较早的部分无法写入--" + utf8Path(beside) + bracketed(why) +
                      "，全部日志仍保存在记录表中；电子表格程序打开它时可能只显示一部分。");
    return false;
}

void RecordWorkbook::writeRecord(const std::string& bytes, std::vector<std::string>& notices) {
    std::string why;
    try {
        writeReplacing(*files_, path_, bytes);
        return;
    } catch (const std::system_error& e) {
        why = describeFailure(e.code());
    }
    std::string message = "记录表无法保存--" + utf8Path(path_) + bracketed(why);
    std::error_code error;
    fs::create_directories(userDataDir_, error);
    std::vector<fs::path> places{userDataDir_};
    if (const fs::path temp = fs::temp_directory_path(error); !error) places.push_back(temp);
    for (const fs::path& place : places) {
        const fs::path fallback = stampedName(place, "另存");
        try {
            writeReplacing(*files_, fallback, bytes);
            notices.push_back(message + "\n本次的数值和日志已保存到--" + utf8Path(fallback));
            return;
        } catch (const std::system_error& e) {
            message += "\n也无法保存到--" + utf8Path(fallback) + bracketed(describeFailure(e.code()));
        }
    }
    notices.push_back(message + "\n本次的数值和日志没有保存。");
}

std::string createRecordOnRequest(const fs::path& programDir) {
    DiskFiles files;
    return createRecordOnRequest(programDir, files);
}

std::string createRecordOnRequest(const fs::path& programDir, RecordFiles& files) {
    std::error_code error;
    const fs::path dir = fs::absolute(programDir, error);
    const fs::path path = (error ? programDir : dir) / kRecordFileName;
    if (fs::exists(path, error)) return "已有记录表--" + utf8Path(path);
    try {
        writeReplacing(files, path, RecordDocument::create(false).bytes());
    } catch (const std::exception& e) {
        return "无法创建记录表--" + utf8Path(path) + bracketed(failureOf(e));
    }
    return "创建了一个记录表--" + utf8Path(path);
}

RecordReading readRecordBytes(std::string_view bytes) {
    RecordReading reading;
    try {
        const RecordDocument doc = RecordDocument::read(std::string(bytes));
        reading.params = doc.params();
        reading.log = doc.log();
    } catch (const UnreadableWorkbook& e) {
        reading.refusal = e.what();
    }
    return reading;
}

} // namespace cheheng
