// Faults during the exit save: a directory that refuses writes (a real one, as a
// user without the right to write there sees it), a disk that fills up at each step
// of a save in turn, and a process killed at each step of a save in turn and at
// random moments. Every time the previous record is intact and readable, and the
// user is told where this run's record went, or that it went nowhere. The disk is
// reached through the program's own writer (SyncedFiles), its steps failed or
// killed where it writes bytes or renames a file.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <random>

#include "record/record_workbook.h"
#include "record/synced_files.h"
#include "record/workbook_test_support.h"
#include "support/temporary_directory.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;
using test::fileNames;
using test::readBytes;
using test::recordDifferences;
using test::TempDir;

const std::string kSavedTo = "本次的数值和日志已保存到--";
const std::string kNotSaved = "本次的数值和日志没有保存。";

ParameterSet recordOf(double base, const char* text) {
    ParameterSet s;
    s[P::x0] = base + 0.125;
    s[P::y0] = -base / 3;
    s[P::q] = 41.6224437141203;
    s[P::r0] = 1e10;
    s[P::n] = std::string(text);
    s[P::px] = base * 2;
    return s;
}

const ParameterSet kBefore = recordOf(3412345.678, "之前");
const std::string kBeforeLog = "\r\n方位角q=41.622444\r\n之前的日志";
const ParameterSet kNow = recordOf(512345.678, "本次");
const std::string kNowLog = "\r\n方位角q=26.565051\r\n本次的日志";

// A log longer than a cell keeps: its older lines go to date-log.txt.
std::string longLog() {
    std::string log;
    for (int i = 0; log.size() < 120000; ++i)
        log += "\r\n第" + std::to_string(i) + "行 x(直边线)=3412345.678";
    return log;
}

// Writes `s` and `log` as the record in `program`, as an earlier run left it.
void leaveRecord(const TempDir& program, const TempDir& user, const ParameterSet& s, const std::string& log) {
    OpenedRecord opened;
    ASSERT_EQ(RecordWorkbook::open(program.path(), user.path(), opened).save(s, log),
              std::vector<std::string>{});
}

// How the record in the file at `path` differs from this one; empty when it does
// not. `log` may lie partly in an older-log file: the workbook's log is its end.
std::string readsAs(const fs::path& path, const ParameterSet& s, const std::string& log) {
    const RecordReading r = readRecordBytes(readBytes(path));
    if (!r.refusal.empty()) return "refused: " + r.refusal;
    std::string why = recordDifferences(s, r.params);
    if (r.log.size() > log.size() || log.compare(log.size() - r.log.size(), r.log.size(), r.log) != 0)
        why += "another log";
    return why;
}

// The copy a failed save names in its message, or an empty path.
fs::path savedCopy(const std::vector<std::string>& notices) {
    for (const std::string& notice : notices)
        if (const auto at = notice.find(kSavedTo); at != std::string::npos) {
            const auto end = notice.find('\n', at);
            return pathFromUtf8(notice.substr(at + kSavedTo.size(),
                                              end == std::string::npos ? end : end - at - kSavedTo.size()));
        }
    return {};
}

bool holdsTemporary(const fs::path& dir) {
    for (const std::string& name : fileNames(dir))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    return false;
}

// ---- A directory that refuses writes ------------------------------------------------

void makeReadOnly(const fs::path& dir) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

// Runs `body` in a child process after `prepare`, which gives the reason why the
// test cannot be made here, or nothing. Gives the lines the body returns, or
// nullopt with `skip` set to that reason.
std::optional<std::vector<std::string>> runInChild(const std::function<std::string()>& prepare,
                                                   const std::function<std::vector<std::string>()>& body,
                                                   std::string& skip) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "no pipe";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const auto say = [&](const std::string& text) {
            std::size_t done = 0;
            while (done < text.size()) {
                const ssize_t n = ::write(pipeFds[1], text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
        };
        if (const std::string why = prepare(); !why.empty()) {
            say(why);
            ::_exit(3);
        }
        try {
            for (const std::string& line : body())
                say(line + std::string(1, '\0'));
        } catch (const std::exception& e) {
            say(e.what());
            ::_exit(4);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string out;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        out.append(chunk, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        skip = out;
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the child failed: " << out;
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::size_t from = 0, end; (end = out.find('\0', from)) != std::string::npos; from = end + 1)
        lines.push_back(out.substr(from, end - from));
    return lines;
}

// Runs `body` in a child process as a user for whom a directory of mode 0555 refuses
// writes (nobody, or uid 65534 where no user bears that name, when the tests run as
// root, as CI does; the user itself otherwise), after giving that user `ownDirs`.
std::optional<std::vector<std::string>> runUnprivileged(const std::vector<fs::path>& ownDirs,
                                                        const std::function<std::vector<std::string>()>& body,
                                                        std::string& skip) {
    TempDir refusing;
    makeReadOnly(refusing.path());
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        uid = nobody && nobody->pw_uid != 0 ? nobody->pw_uid : 65534;
        gid = nobody && nobody->pw_gid != 0 ? nobody->pw_gid : 65534;
        for (const fs::path& dir : ownDirs) {
            if (::chown(dir.c_str(), uid, gid) != 0) ADD_FAILURE() << "chown " << dir;
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                if (::chown(entry.path().c_str(), uid, gid) != 0) ADD_FAILURE() << "chown " << entry.path();
        }
    }
    const auto becomeUser = [&]() -> std::string {
        if (geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            return "running as root, and the tests cannot become an unprivileged user (uid " +
                   std::to_string(uid) + ") to meet a directory that refuses writes";
        const fs::path probe = refusing / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return {};
        ::close(fd);
        ::unlink(probe.c_str());
        return "a directory of mode 0555 still takes this user's writes";
    };
    return runInChild(becomeUser, body, skip);
}

// Opens the record, turns the program's directory read-only when asked, saves this
// run's record; gives the notices of both, the opening's first.
std::vector<std::string> openAndSave(const fs::path& program, const fs::path& user, bool turnReadOnly) {
    OpenedRecord opened;
    RecordWorkbook workbook = RecordWorkbook::open(program, user, opened);
    std::vector<std::string> lines = opened.notices;
    lines.insert(lines.begin(),
                 recordDifferences(kBefore, opened.params) + (opened.log == kBeforeLog ? "" : "log"));
    if (turnReadOnly) makeReadOnly(program);
    for (const std::string& notice : workbook.save(kNow, kNowLog))
        lines.push_back(notice);
    return lines;
}

TEST(ReadOnlyDirectory, TheRecordOfARunWhoseDirectoryRefusesWritesGoesToTheUserDirectory) {
    TempDir program, user;
    leaveRecord(program, user, kBefore, kBeforeLog);
    const std::string before = readBytes(program / "date.xlsx");
    makeReadOnly(program.path());
    std::string skip;
    const auto lines = runUnprivileged(
        {user.path()}, [&] { return openAndSave(program.path(), user.path(), false); }, skip);
    if (!lines && !skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(lines);
    const fs::path inUser = user / "date.xlsx";
    EXPECT_EQ(*lines, (std::vector<std::string>{"", "程序所在的目录不能写入（没有写入的权限），记录表--" +
                                                        utf8Path(program / "date.xlsx") + " 已复制到--" +
                                                        utf8Path(inUser) + "，以后存放在那里。"}));
    EXPECT_EQ(readBytes(program / "date.xlsx"), before);
    EXPECT_EQ(fileNames(program.path()), std::vector<std::string>{"date.xlsx"});
    EXPECT_EQ(readsAs(inUser, kNow, kNowLog), "");
}

TEST(ReadOnlyDirectory, ASaveIntoADirectoryTurnedReadOnlyLeavesTheOldFileAndSavesACopy) {
    TempDir program, user;
    leaveRecord(program, user, kBefore, kBeforeLog);
    const std::string before = readBytes(program / "date.xlsx");
    std::string skip;
    const auto lines = runUnprivileged(
        {program.path(), user.path()}, [&] { return openAndSave(program.path(), user.path(), true); }, skip);
    if (!lines && !skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0], "");
    const fs::path copy = savedCopy({(*lines)[1]});
    EXPECT_EQ((*lines)[1], "记录表无法保存--" + utf8Path(program / "date.xlsx") + "（没有写入的权限）\n" +
                               kSavedTo + utf8Path(copy));
    EXPECT_EQ(copy.parent_path(), user.path());
    EXPECT_EQ(readBytes(program / "date.xlsx"), before);
    EXPECT_EQ(readsAs(program / "date.xlsx", kBefore, kBeforeLog), "");
    EXPECT_FALSE(holdsTemporary(program.path()));
    EXPECT_EQ(readsAs(copy, kNow, kNowLog), "");
}

TEST(ReadOnlyDirectory, WithNowhereToWriteTheOldFileStaysAndTheUserIsToldNothingWasSaved) {
    TempDir program, user, temporary;
    leaveRecord(program, user, kBefore, kBeforeLog);
    const std::string before = readBytes(program / "date.xlsx");
    makeReadOnly(user.path());
    makeReadOnly(temporary.path());
    const test::SystemTemporaryDirectory inTemporary(temporary.path());
    std::string skip;
    const auto lines = runUnprivileged(
        {program.path()}, [&] { return openAndSave(program.path(), user.path(), true); }, skip);
    if (!lines && !skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0], "");
    const std::string& notice = (*lines)[1];
    EXPECT_EQ(notice.rfind("记录表无法保存--" + utf8Path(program / "date.xlsx") +
                               "（没有写入的权限）\n也无法保存到--" + utf8Path(user / "date-另存-"),
                           0),
              0u)
        << notice;
    EXPECT_NE(notice.find("\n也无法保存到--" + utf8Path(temporary / "date-另存-")), std::string::npos)
        << notice;
    EXPECT_EQ(notice.substr(notice.size() - kNotSaved.size()), kNotSaved);
    EXPECT_EQ(readBytes(program / "date.xlsx"), before);
    EXPECT_EQ(fileNames(program.path()), std::vector<std::string>{"date.xlsx"});
    EXPECT_EQ(fileNames(user.path()), std::vector<std::string>{});
    EXPECT_EQ(fileNames(temporary.path()), std::vector<std::string>{});
}

TEST(ReadOnlyDirectory, WhenTheDirectoryTakesWritesAgainTheRecordWrittenLastIsTheOneLoaded) {
    TempDir program, user;
    leaveRecord(program, user, kBefore, kBeforeLog);
    std::string skip;
    const auto lines = runUnprivileged(
        {program.path(), user.path()},
        [&] {
            // A run while the directory refuses writes goes to the user's directory...
            makeReadOnly(program.path());
            std::vector<std::string> seen = openAndSave(program.path(), user.path(), false);
            // ...and the next start, with the directory writable again, finds that run.
            fs::permissions(program.path(), fs::perms::owner_write, fs::perm_options::add);
            fs::last_write_time(program / "date.xlsx",
                                fs::file_time_type::clock::now() - std::chrono::hours(1));
            OpenedRecord opened;
            const RecordWorkbook workbook = RecordWorkbook::open(program.path(), user.path(), opened);
            seen.push_back(recordDifferences(kNow, opened.params) +
                           (opened.log == kNowLog ? "" : "another log"));
            seen.push_back(utf8Path(workbook.path()));
            seen.insert(seen.end(), opened.notices.begin(), opened.notices.end());
            return seen;
        },
        skip);
    if (!lines && !skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 5u);
    EXPECT_EQ((*lines)[2], "");
    EXPECT_EQ((*lines)[3], utf8Path(user / "date.xlsx"));
    EXPECT_NE((*lines)[4].find("已打开较新的--" + utf8Path(user / "date.xlsx")), std::string::npos)
        << (*lines)[4];
    const auto names = fileNames(program.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("date-较旧-", 0), 0u) << names[0];
    EXPECT_EQ(readsAs(program / names[0], kBefore, kBeforeLog), "");
}

TEST(ReadOnlyFile, AReadOnlyRecordInADirectoryThatTakesWritesStaysAsItWas) {
    TempDir program, user;
    leaveRecord(program, user, kBefore, kBeforeLog);
    const fs::path record = program / "date.xlsx";
    fs::permissions(record, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = readBytes(record);
    std::string skip;
    const auto lines = runUnprivileged(
        {program.path(), user.path()}, [&] { return openAndSave(program.path(), user.path(), false); }, skip);
    if (!lines && !skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{"", "记录表文件是只读的，记录表--" + utf8Path(record) +
                                                        " 已复制到--" + utf8Path(user / "date.xlsx") +
                                                        "，以后存放在那里。"}));
    EXPECT_EQ(readBytes(record), before);
    EXPECT_EQ(readsAs(user / "date.xlsx", kNow, kNowLog), "");
}

// ---- A disk that fills up -----------------------------------------------------------

// The disk, full at the writer's `failAt`-th step (counting from 1) and, when
// `staysFull`, at every one after: a step that writes bytes leaves a part of them
// behind, as a full disk does; a rename fails before it happens.
class FillingFiles final : public SyncedFiles {
  public:
    int failAt = 0; // 0: never
    bool staysFull = false;
    int operations = 0;

    void replace(const fs::path& from, const fs::path& to) override {
        if (full()) fail();
        SyncedFiles::replace(from, to);
    }

  protected:
    void writeBytes(const fs::path& path, std::string_view bytes, bool append) override {
        if (full()) {
            SyncedFiles::writeBytes(path, bytes.substr(0, bytes.size() / 3), append);
            fail();
        }
        SyncedFiles::writeBytes(path, bytes, append);
    }

  private:
    bool full() {
        ++operations;
        return failAt > 0 && (operations == failAt || (staysFull && operations > failAt));
    }
    [[noreturn]] static void fail() {
        throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
    }
};

TEST(FullDisk, AtEveryStepOfASaveTheOldRecordStaysAndNothingOfThisRunIsLostUntold) {
    int cases = 0;
    for (const std::string& log : {kNowLog, longLog()}) {
        // Every step of a save, and of the fallbacks that a failed step leads to,
        // until a save takes no more steps than the one that fails.
        for (const bool staysFull : {false, true}) {
            for (int failAt = 1, steps = 1; failAt <= steps; ++failAt, ++cases) {
                SCOPED_TRACE((log.size() > kNowLog.size() ? "long log, " : "short log, ") +
                             std::string(staysFull ? "full from step " : "full at step ") +
                             std::to_string(failAt));
                TempDir program, user, temporary;
                const test::SystemTemporaryDirectory inTemporary(temporary.path());
                leaveRecord(program, user, kBefore, kBeforeLog);
                const std::string before = readBytes(program / "date.xlsx");
                auto files = std::make_shared<FillingFiles>();
                OpenedRecord opened;
                RecordWorkbook workbook = RecordWorkbook::open(program.path(), user.path(), opened, files);
                ASSERT_EQ(opened.notices, std::vector<std::string>{});
                files->operations = 0, files->failAt = failAt, files->staysFull = staysFull;
                const std::vector<std::string> notices = workbook.save(kNow, log);
                steps = std::max(steps, files->operations);

                for (const TempDir* dir : {&program, &user, &temporary})
                    EXPECT_FALSE(holdsTemporary(dir->path())) << utf8Path(dir->path());
                const fs::path record = program / "date.xlsx";
                const fs::path copy = savedCopy(notices);
                if (readBytes(record) == before) {
                    // Not saved in its place: the old record is whole, the user told.
                    EXPECT_EQ(readsAs(record, kBefore, kBeforeLog), "");
                    ASSERT_FALSE(notices.empty());
                    if (copy.empty()) {
                        EXPECT_EQ(notices.back().substr(notices.back().size() - kNotSaved.size()), kNotSaved);
                    } else {
                        EXPECT_EQ(readsAs(copy, kNow, log), "");
                    }
                } else {
                    EXPECT_EQ(readsAs(record, kNow, log), "");
                    EXPECT_TRUE(copy.empty());
                }
                // A log cut short in its workbook has its older lines at the end of
                // one of the older-log files, and the user is told when it is not the
                // one beside the record.
                const fs::path holder = copy.empty() ? record : copy;
                const std::string kept = readRecordBytes(readBytes(holder)).log;
                if (readsAs(holder, kNow, log).empty() && kept != log) {
                    const std::string older = log.substr(0, log.size() - kept.size());
                    const auto endsWithOlder = [&](const fs::path& file) {
                        const std::string text = readBytes(file);
                        return text.size() >= older.size() &&
                               text.compare(text.size() - older.size(), older.size(), older) == 0;
                    };
                    const bool beside = endsWithOlder(program / "date-log.txt");
                    EXPECT_TRUE(beside || endsWithOlder(user / "date-log.txt"));
                    if (!beside) {
                        EXPECT_FALSE(notices.empty());
                    }
                }
            }
        }
    }
    std::cout << cases << " saves on a filling disk\n";
}

// A process on a filling disk: past `limit` bytes of a file every write fails with
// EFBIG part-way, as writes on a full disk fail with ENOSPC.
std::optional<std::vector<std::string>>
runWithFileSizeLimit(rlim_t limit, const std::function<std::vector<std::string>()>& body, std::string& skip) {
    const auto limitFiles = [limit]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit files{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &files) != 0) return "the size of files cannot be limited here";
        return {};
    };
    return runInChild(limitFiles, body, skip);
}

TEST(FullDisk, WritesThatFailPartWayLeaveTheOldRecordAndTheOlderLogAsTheyWere) {
    TempDir program, user, temporary;
    leaveRecord(program, user, kBefore, kBeforeLog);
    test::writeBytes(program / "date-log.txt", "\r\n更早的日志");
    const std::string before = readBytes(program / "date.xlsx");
    const std::string olderBefore = readBytes(program / "date-log.txt");
    const test::SystemTemporaryDirectory inTemporary(temporary.path());
    const std::string log = longLog();
    std::string skip;
    const auto notices = runWithFileSizeLimit(
        olderBefore.size() + 1000,
        [&] {
            OpenedRecord opened;
            return RecordWorkbook::open(program.path(), user.path(), opened).save(kNow, log);
        },
        skip);
    if (!notices && !skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(notices);
    const fs::path record = program / "date.xlsx";
    ASSERT_EQ(notices->size(), 2u);
    EXPECT_EQ((*notices)[0],
              "日志超过32767个字符，较早的部分无法写入--" + utf8Path(program / "date-log.txt") +
                  "（文件过大），全部日志仍保存在记录表中；电子表格程序打开它时可能只显示一部分。");
    const std::string& notice = (*notices)[1];
    EXPECT_EQ(notice.rfind("记录表无法保存--" + utf8Path(record) + "（文件过大）\n也无法保存到--", 0), 0u)
        << notice;
    EXPECT_EQ(notice.substr(notice.size() - kNotSaved.size()), kNotSaved);
    EXPECT_EQ(readsAs(record, kBefore, kBeforeLog), "");
    EXPECT_EQ(fileNames(program.path()), (std::vector<std::string>{"date-log.txt", "date.xlsx"}));
    EXPECT_EQ(fileNames(user.path()), std::vector<std::string>{});
    EXPECT_EQ(fileNames(temporary.path()), std::vector<std::string>{});
    EXPECT_EQ(readBytes(program / "date.xlsx"), before);
    EXPECT_EQ(readBytes(program / "date-log.txt"), olderBefore);
}

// ---- A process killed while it saves ------------------------------------------------

// The program's writer, killed at its `killAt`-th step after arming: a step that
// writes bytes writes a part of them first, as a process killed during a write
// leaves them; a rename is killed before it happens.
class KilledFiles final : public SyncedFiles {
  public:
    // Dies at the n-th step from now (counting from 1).
    void arm(int n) { killAt_ = steps_ + n; }
    int steps() const { return steps_; }

    void replace(const fs::path& from, const fs::path& to) override {
        if (dies()) std::raise(SIGKILL);
        SyncedFiles::replace(from, to);
    }

  protected:
    void writeBytes(const fs::path& path, std::string_view bytes, bool append) override {
        if (dies()) {
            SyncedFiles::writeBytes(path, bytes.substr(0, bytes.size() / 2), append);
            std::raise(SIGKILL);
        }
        SyncedFiles::writeBytes(path, bytes, append);
    }

  private:
    bool dies() { return ++steps_ == killAt_; }
    int steps_ = 0;
    int killAt_ = 0;
};

// What is wrong with the older-log file `archive` after a save of `log`: it must hold
// what it held before (`before`) and after that nothing, or lines of `log` from its
// start, each of them whole (ending where a CR LF begins or after one). Empty when
// nothing is wrong.
std::string wholeLinesAfter(const std::string& archive, const std::string& before, const std::string& log) {
    if (archive.compare(0, before.size(), before) != 0) return "lost what it held before";
    const std::string added = archive.substr(before.size());
    if (added.size() > log.size() || log.compare(0, added.size(), added) != 0)
        return "holds what is not the log's beginning";
    const bool atLineEnd = added.empty() || added.size() == log.size() ||
                           log.compare(added.size(), 2, "\r\n") == 0 ||
                           (added.size() >= 2 && added.compare(added.size() - 2, 2, "\r\n") == 0);
    if (!atLineEnd) return "ends inside a line, after " + std::to_string(added.size()) + " bytes";
    return {};
}

// Every file in `dir` made two minutes old: a later start then counts them as left
// by a process that died.
void ageFiles(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::minutes(2));
}

// In a child process: the record opened on files that kill the process at step
// `killAt` of what they write, and saved with the log `logOf` makes of what was
// opened. Exits 0 where the save took fewer steps, 2 where the record opened with
// a notice, 3 where the save failed.
[[noreturn]] void saveKilledAt(const TempDir& program, const TempDir& user, int killAt,
                               const std::function<std::string(const OpenedRecord&)>& logOf) {
    auto files = std::make_shared<KilledFiles>();
    OpenedRecord opened;
    RecordWorkbook workbook = RecordWorkbook::open(program.path(), user.path(), opened, files);
    if (!opened.notices.empty()) ::_exit(2);
    files->arm(killAt);
    ::_exit(workbook.save(kNow, logOf(opened)).empty() ? 0 : 3);
}

TEST(KilledSave, AProcessKilledAtEveryStepOfASaveLeavesTheOldRecordOrTheNewOneAndOnlyWholeLogLines) {
    const std::string archiveBefore = "\r\n更早的日志";
    for (const std::string& log : {kNowLog, longLog()}) {
        const bool isLong = log.size() > kNowLog.size();
        // Every step in turn, until a save completes before the step that kills.
        bool completed = false;
        int killAt = 1;
        for (; !completed; ++killAt) {
            ASSERT_LT(killAt, 100) << "a save of more than 99 steps";
            SCOPED_TRACE((isLong ? "long log, killed at step " : "short log, killed at step ") +
                         std::to_string(killAt));
            TempDir program, user;
            leaveRecord(program, user, kBefore, kBeforeLog);
            test::writeBytes(program / "date-log.txt", archiveBefore);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) saveKilledAt(program, user, killAt, [&](const OpenedRecord&) { return log; });
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const fs::path record = program / "date.xlsx";
            const std::string archive = readBytes(program / "date-log.txt");
            EXPECT_EQ(wholeLinesAfter(archive, archiveBefore, log), "");
            if (WIFEXITED(status)) {
                // The save took fewer steps than killAt: it is whole, nothing of the
                // log lost.
                ASSERT_EQ(WEXITSTATUS(status), 0);
                completed = true;
                EXPECT_EQ(readsAs(record, kNow, log), "");
                const std::string kept = readRecordBytes(readBytes(record)).log;
                EXPECT_EQ(archive, archiveBefore + log.substr(0, log.size() - kept.size()));
                EXPECT_EQ(isLong, kept != log);
            } else {
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
                const std::string asBefore = readsAs(record, kBefore, kBeforeLog);
                const std::string asAfter = readsAs(record, kNow, log);
                EXPECT_TRUE(asBefore.empty() || asAfter.empty()) << asBefore << " / " << asAfter;
            }
            // A later start finds the whole record and, once they are old, removes
            // the half-written files.
            ageFiles(program.path());
            OpenedRecord later;
            RecordWorkbook::open(program.path(), user.path(), later);
            EXPECT_EQ(later.notices, std::vector<std::string>{});
            EXPECT_EQ(fileNames(program.path()), (std::vector<std::string>{"date-log.txt", "date.xlsx"}));
        }
        std::cout << (isLong ? "long log: " : "short log: ") << killAt - 2
                  << " steps of a save, each killed\n";
    }
}

// The log without the line that says its older part moved to date-log.txt.
std::string withoutMovedLine(const std::string& log) {
    const std::string moved = std::string(kOlderLogLine) + "\r\n";
    return log.compare(0, moved.size(), moved) == 0 ? log.substr(moved.size()) : log;
}

// Lines enough to take a full log past what its cell keeps: 20,000 characters.
std::string moreLines(const std::string& tag) {
    std::string lines;
    for (int i = 0; lines.size() < 20000; ++i)
        lines += "\r\n" + tag + " 第" + std::to_string(i) + "行 x=3012345.678";
    return lines;
}

// A run whose log is full (its older lines already in date-log.txt) is killed at
// every step of its exit save in turn; the next run then saves as usual. Whatever
// the step, date-log.txt followed by the log kept in the workbook is every line of
// the next run's log once: nothing appended twice by the killed save and again by
// the next, nothing lost.
TEST(KilledSave, TheOlderLogGetsEachLineOnceWhateverStepKilledTheSaveBefore) {
    const std::string archiveBefore = "\r\n更早的日志";
    bool completed = false;
    for (int killAt = 1; !completed; ++killAt) {
        ASSERT_LT(killAt, 100) << "a save of more than 99 steps";
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        TempDir program, user;
        leaveRecord(program, user, kBefore, kBeforeLog);
        test::writeBytes(program / "date-log.txt", archiveBefore);
        {
            // A first run's long log: the workbook holds a full cell, the rest is in
            // date-log.txt.
            OpenedRecord opened;
            RecordWorkbook first = RecordWorkbook::open(program.path(), user.path(), opened);
            ASSERT_EQ(first.save(kNow, longLog()), std::vector<std::string>{});
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            saveKilledAt(program, user, killAt,
                         [](const OpenedRecord& opened) { return opened.log + moreLines("被终止的一次"); });
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            completed = true;
        }
        // The next run, as a user starts it: its log is the record's and a line more.
        // The killed save's new files count as left behind (the record and the older
        // log keep their times: which was written last is what tells).
        for (const auto& entry : fs::directory_iterator(program.path()))
            if (entry.path().extension() == ".tmp")
                fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::minutes(2));
        OpenedRecord opened;
        RecordWorkbook next = RecordWorkbook::open(program.path(), user.path(), opened);
        const std::string log = opened.log + moreLines("下一次");
        ASSERT_EQ(next.save(kNow, log), std::vector<std::string>{});
        // Every line the record has had, in order: the first run's, and the killed
        // run's where its workbook was written.
        const bool landed = opened.log.ends_with(moreLines("被终止的一次"));
        const std::string history = longLog() + (landed ? moreLines("被终止的一次") : "");
        const std::string start = withoutMovedLine(opened.log);
        ASSERT_TRUE(history.ends_with(start));
        const std::string archive = readBytes(program / "date-log.txt");
        const std::string kept = readRecordBytes(readBytes(program / "date.xlsx")).log;
        EXPECT_EQ(archive + withoutMovedLine(kept),
                  archiveBefore + history.substr(0, history.size() - start.size()) + withoutMovedLine(log));
        EXPECT_EQ(fileNames(program.path()), (std::vector<std::string>{"date-log.txt", "date.xlsx"}));
    }
}

// At start, a newer copy of the record that a failed save or an outside edit left
// beside the record or in the user's data directory is named, with how to take it;
// an older one is not; the record writer's new files left by a killed save are
// removed once a minute old, wherever they were being written.
TEST(StartAfterASideFile, ANewerSavedCopyIsNamedAndLeftoversOfKilledSavesGo) {
    TempDir program, user;
    leaveRecord(program, user, kBefore, kBeforeLog);
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(program / "date.xlsx", now - std::chrono::hours(2));
    const fs::path newer = user / "date-另存-20270102-230000.xlsx";
    const fs::path older = program / "date-外部修改-20270101-080000.xlsx";
    fs::copy_file(program / "date.xlsx", newer);
    fs::copy_file(program / "date.xlsx", older);
    fs::last_write_time(older, now - std::chrono::hours(3));
    // New files of saves killed before their rename: an hour old, and one of now.
    const std::vector<fs::path> stale = {program / "date.xlsx.0123456789abcdef.tmp",
                                         user / "date-另存-20270102-230000.xlsx.fedcba9876543210.tmp",
                                         program / "date-log.txt.00000000000000ff.tmp"};
    for (const fs::path& p : stale) {
        test::writeBytes(p, "whole, but never renamed");
        fs::last_write_time(p, now - std::chrono::hours(1));
    }
    const fs::path underWay = program / "date.xlsx.1111111111111111.tmp";
    test::writeBytes(underWay, "a save under way");
    // Not the writer's: left alone whatever their age.
    const fs::path others = program / "notes.txt.0123456789abcdef.tmp";
    test::writeBytes(others, "someone else's");
    fs::last_write_time(others, now - std::chrono::hours(1));

    OpenedRecord opened;
    RecordWorkbook::open(program.path(), user.path(), opened);
    ASSERT_EQ(opened.notices.size(), 1u) << (opened.notices.empty() ? "" : opened.notices.back());
    const std::string& notice = opened.notices.front();
    EXPECT_EQ(notice.rfind("上次退出时记录表无法写入，那次的数值和日志另存在--" + utf8Path(newer), 0), 0u)
        << notice;
    EXPECT_NE(notice.find("它比现在打开的记录表--" + utf8Path(program / "date.xlsx") + " 新"),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find("把它改名为 date.xlsx"), std::string::npos) << notice;
    for (const fs::path& p : stale)
        EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(underWay));
    EXPECT_TRUE(fs::exists(others));

    // Once the record is saved again it is the newest: nothing more to name.
    OpenedRecord again;
    RecordWorkbook workbook = RecordWorkbook::open(program.path(), user.path(), again);
    ASSERT_EQ(workbook.save(kNow, kNowLog), std::vector<std::string>{});
    OpenedRecord later;
    RecordWorkbook::open(program.path(), user.path(), later);
    EXPECT_EQ(later.notices, std::vector<std::string>{});
}

// A smoke test of the same, by real kills from outside at random moments of saving
// over and over: wherever the kills fall, the record stays whole.
TEST(KilledSave, AProcessKilledAtRandomMomentsOfSavingLeavesAWholeRecordEveryTime) {
    TempDir program, user;
    leaveRecord(program, user, kBefore, kBeforeLog);
    const fs::path record = program / "date.xlsx";
    std::mt19937 random(20251218);
    std::uniform_int_distribution<int> delayMicroseconds(0, 30000);
    const ParameterSet others[] = {kBefore, kNow, recordOf(-1.5, "另一个")};
    int kills = 0;
    for (; kills < 40; ++kills) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            OpenedRecord opened;
            RecordWorkbook workbook =
                RecordWorkbook::open(program.path(), user.path(), opened, std::make_shared<SyncedFiles>());
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
            for (int i = 0;; ++i)
                workbook.save(others[1 + i % 2], kNowLog);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (started) ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(started);
        ASSERT_TRUE(WIFSIGNALED(status));

        const RecordReading r = readRecordBytes(readBytes(record));
        ASSERT_EQ(r.refusal, "") << "after kill " << kills;
        EXPECT_TRUE(recordDifferences(kBefore, r.params).empty() ||
                    recordDifferences(kNow, r.params).empty() ||
                    recordDifferences(others[2], r.params).empty())
            << "after kill " << kills;
    }
    ageFiles(program.path());
    OpenedRecord opened;
    RecordWorkbook::open(program.path(), user.path(), opened);
    EXPECT_EQ(opened.notices, std::vector<std::string>{});
    EXPECT_EQ(fileNames(program.path()), std::vector<std::string>{"date.xlsx"});
    std::cout << kills << " kills\n";
}

} // namespace
} // namespace cheheng

#endif
