// Every output file goes through one writer (record/output_file.h, used by
// exchange::writeFileReplacing for streamed lists and exchange::writeFileSynced for
// workbooks): what each kind of target is left as, with both.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "exchange/point_file_output.h"
#include "exchange/text_file.h"
#include "exchange_test_support.h"

namespace cheheng::exchange::test {
namespace {

namespace fs = std::filesystem;

// More than one buffer of the writer, so that a limit or a reader meets it part-way.
const std::string kNew = [] {
    // The loop stops at the first row that brings the text to 200000 bytes or more. Rows run from
    // 33 bytes (K0) to 36 (K1000 onwards), so it ends with K5586 at 200022 bytes. That is more
    // than the 65536 bytes the file size target allows, and more than a Linux pipe holds by
    // default.
    std::string s;
    for (int i = 0; s.size() < 200000; ++i)
        s += "K" + std::to_string(i) + ",3001234.567891,500123.456789\r\n";
    return s;
}();
const std::string kOld = "old bytes\r\n";

using Write = std::function<void(const fs::path&)>;

const std::pair<const char*, Write> kWriters[] = {
    {"streamed (stake lists, point files)",
     [](const fs::path& p) { writeFileReplacing(p, [](std::ostream& out) { out << kNew; }); }},
    {"bytes forced onto the disk (workbooks)", [](const fs::path& p) { writeFileSynced(p, kNew); }},
    {"point by point as they come (coordinate results)",
     [](const fs::path& p) {
         // kNew's rows are a controller's name, X, Y with 6 decimals.
         PointFileOptions options = controllerFile(PointOrder::PNE, Separator::Comma, Encoding::Gbk);
         // Must equal the count of decimals in kNew's rows: the results are compared byte for
         // byte, so another setting fails the targets that check content.
         options.decimals = 6;
         PointFileOutput out(p, options);
         // Each row ends in one line feed, so this count (5587) makes the loop write exactly the
         // names K0 to K5586.
         const auto rows = std::count(kNew.begin(), kNew.end(), '\n');
         for (int i = 0; i < rows; ++i)
             out.write({"K" + std::to_string(i), "", 3001234.567891, 500123.456789, std::nullopt, 0});
         out.finish();
     }},
};

// The message of the write, "" when it went through.
std::string attempt(const Write& write, const fs::path& path) {
    try {
        // The message is handed back rather than failing the test here, because for some targets a
        // refusal is the right outcome.
        write(path);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::vector<std::string> temporaries(const fs::path& dir) {
    std::vector<std::string> left;
    // Recursive, because the file behind a symbolic link lies in a subfolder, and a temporary left
    // beside it must be found too.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().extension() == ".tmp") left.push_back(entry.path().filename().string());
    return left;
}

struct stat statOf(const fs::path& p, bool follow = true) {
    struct stat s {};
    // With follow false a symbolic link is described itself, not what it points to. Mode 0 after a
    // failed call matches no file type, so S_ISFIFO and S_ISCHR then answer false.
    if ((follow ? ::stat(p.c_str(), &s) : ::lstat(p.c_str(), &s)) != 0) s.st_mode = 0;
    return s;
}

// Runs `body` in a child process and gives back what it returned (its report); with
// `unprivileged`, the child first becomes a user for whom modes are binding (nobody,
// when the tests run as root). "skip: …" where it cannot.
std::string inChild(const std::function<std::string()>& body, bool unprivileged = false) {
    int pipe[2];
    if (::pipe(pipe) != 0) return "skip: no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        std::string report;
        if (unprivileged && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // 65534 stands in as user and group when the system has no entry for nobody.
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups, and would keep those of root.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                report = "skip: cannot become an unprivileged user";
        }
        // The body reports by string because a gtest failure recorded in the child would stay in
        // the child's memory. A skip reason already set keeps the body from running with the wrong
        // rights.
        if (report.empty()) report = body();
        // The report goes out before _exit, which ends the child without running exit handlers or
        // flushing stdio buffers copied from the parent.
        [[maybe_unused]] const ssize_t n = ::write(pipe[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string report;
    char chunk[4096];
    // Reads until end of file, which comes only once no write end is open; hence the parent closed
    // its own copy first. Reading comes before waitpid, so a child with a report larger than the
    // pipe is not left blocked while the parent waits for it.
    for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal may have sent nothing, and an empty report would count as
    // success.
    if (!WIFEXITED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
    return report;
}

// A target: made in `dir`, written by `write`; the test's findings ("" when all is
// as it should be).
struct Target {
    const char* name;
    // Besides findings, the result may begin with "skip: ", which the test notes and does not
    // count as a failure.
    std::function<std::string(const fs::path& dir, const Write& write)> run;
};

std::string expectReplaced(const fs::path& file, mode_t mode) {
    if (readBytes(file) != kNew) return "the file does not hold the new bytes";
    // The mask keeps the permission, set-id and sticky bits and drops the file type. The number is
    // reported in decimal: a file left at 0644 shows as 420.
    if ((statOf(file).st_mode & 07777) != mode) return "mode " + std::to_string(statOf(file).st_mode & 07777);
    return {};
}

// A failure that names `cause` and leaves `file` with its old bytes.
std::string expectRefused(const std::string& message, const fs::path& file, const std::string& cause) {
    // This also catches a write that went through, since its empty message contains no cause.
    if (message.find(cause) == std::string::npos) return "message “" + message + "” lacks “" + cause + "”";
    if (message.find(file.filename().string()) == std::string::npos) return "the file is not named";
    // The content is compared for regular files only. A directory has no bytes to read, and a full
    // device yields zeros without end.
    if (fs::exists(file) && fs::is_regular_file(file) && readBytes(file) != kOld)
        return "the old file changed";
    return {};
}

mode_t currentUmask() {
    // The umask can be read only by setting it, so it is replaced and put back at once. It belongs
    // to the whole process: a file made by another thread between the two calls would get 022.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

const Target kTargets[] = {
    {"a regular file of mode 0640 keeps its mode",
     [](const fs::path& dir, const Write& write) {
         writeBytes(dir / "out.csv", kOld);
         // Differs from the 0644 that a new file gets under the common umask 022, so a mode that
         // was not carried over shows.
         fs::permissions(dir / "out.csv", fs::perms(0640));
         if (const std::string m = attempt(write, dir / "out.csv"); !m.empty()) return m;
         return expectReplaced(dir / "out.csv", 0640);
     }},
    {"a new file takes the umask",
     [](const fs::path& dir, const Write& write) {
         if (const std::string m = attempt(write, dir / "new.csv"); !m.empty()) return m;
         // With umask 022 this is 0644.
         return expectReplaced(dir / "new.csv", 0666 & ~currentUmask());
     }},
    {"a symbolic link stays and its file is replaced",
     [](const fs::path& dir, const Write& write) {
         fs::create_directory(dir / "real");
         writeBytes(dir / "real" / "list.csv", kOld);
         // The link is relative to its own folder, so a writer that resolves it against the
         // working directory misses the file.
         fs::create_symlink("real/list.csv", dir / "link.csv");
         if (const std::string m = attempt(write, dir / "link.csv"); !m.empty()) return m;
         if (!fs::is_symlink(dir / "link.csv")) return std::string("the link was replaced");
         return expectReplaced(dir / "real" / "list.csv", 0666 & ~currentUmask());
     }},
    {"a link to no file yet makes the file it names",
     [](const fs::path& dir, const Write& write) {
         // The link dangles until the write; made.csv is expected beside the link.
         fs::create_symlink("made.csv", dir / "link.csv");
         if (const std::string m = attempt(write, dir / "link.csv"); !m.empty()) return m;
         if (!fs::is_symlink(dir / "link.csv")) return std::string("the link was replaced");
         return expectReplaced(dir / "made.csv", 0666 & ~currentUmask());
     }},
    {"a file of two hard links is the same file under both names",
     [](const fs::path& dir, const Write& write) {
         writeBytes(dir / "a.csv", kOld);
         fs::create_hard_link(dir / "a.csv", dir / "b.csv");
         if (const std::string m = attempt(write, dir / "a.csv"); !m.empty()) return m;
         // Renaming a new file over a.csv would give that name another inode and leave b.csv with
         // the old bytes. The content is therefore read back through b.csv, the name that was not
         // written to.
         if (statOf(dir / "a.csv").st_ino != statOf(dir / "b.csv").st_ino)
             return std::string("the link broke");
         return expectReplaced(dir / "b.csv", 0666 & ~currentUmask());
     }},
    {"a FIFO is written into and stays a FIFO",
     [](const fs::path& dir, const Write& write) {
         if (::mkfifo((dir / "pipe").c_str(), 0600) != 0) return std::string("skip: no FIFO");
         // Held open for reading (and writing, so that the open never waits) before
         // the writer comes; read until the new bytes are in or nothing more comes,
         // so that a writer that replaced the FIFO fails the test instead of hanging it.
         const int fd = ::open((dir / "pipe").c_str(), O_RDWR);
         // The reader must run alongside the writer, which blocks once the pipe is full. A
         // deferred launch would start reading only at get(), after the write.
         std::future<std::string> reader = std::async(std::launch::async, [fd] {
             std::string got;
             char chunk[4096];
             pollfd wait{fd, POLLIN, 0};
             // End of file cannot arrive while fd itself is open for writing, so the loop ends by
             // size or after 3 seconds without data.
             while (got.size() < kNew.size() && ::poll(&wait, 1, 3000) > 0) {
                 const ssize_t n = ::read(fd, chunk, sizeof chunk);
                 if (n <= 0) break;
                 got.append(chunk, static_cast<std::size_t>(n));
             }
             return got;
         });
         const std::string m = attempt(write, dir / "pipe");
         // Joins the reader before fd is closed, as the thread still uses it.
         const std::string got = reader.get();
         ::close(fd);
         if (!m.empty()) return m;
         if (!S_ISFIFO(statOf(dir / "pipe", false).st_mode)) return std::string("the FIFO was replaced");
         return got == kNew ? std::string() : "the reader got " + std::to_string(got.size()) + " bytes";
     }},
    {"a device node (as /dev/null) is written into and stays a device",
     [](const fs::path& dir, const Write& write) {
         // Making a device node needs a privilege that ordinary users lack, so the case is skipped
         // without it.
         if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
             return std::string("skip: mknod refused (not root)");
         if (const std::string m = attempt(write, dir / "null"); !m.empty()) return m;
         return S_ISCHR(statOf(dir / "null", false).st_mode) ? std::string() : "the device was replaced";
     }},
    {"a device that is always full (as /dev/full) is a failure naming the full disk",
     [](const fs::path& dir, const Write& write) {
         if (::mknod((dir / "full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0)
             return std::string("skip: mknod refused (not root)");
         // The message is kept while the node's type is checked: a failure with the right text
         // must still leave the device in place.
         const std::string m = attempt(write, dir / "full");
         if (!S_ISCHR(statOf(dir / "full", false).st_mode)) return std::string("the device was replaced");
         return expectRefused(m, dir / "full", "磁盘空间不足");
     }},
    {"a directory is refused",
     [](const fs::path& dir, const Write& write) {
         fs::create_directory(dir / "out.csv");
         const std::string m = attempt(write, dir / "out.csv");
         if (!fs::is_directory(dir / "out.csv")) return std::string("the directory went");
         return expectRefused(m, dir / "out.csv", "同名的是一个目录");
     }},
    {"past the file size limit (ulimit -f) the old file stays",
     [](const fs::path& dir, const Write& write) {
         writeBytes(dir / "out.csv", kOld);
         return inChild([&] {
             // By default SIGXFSZ kills the process at the limit; ignored, it lets the write fail
             // with an error that the writer can report.
             std::signal(SIGXFSZ, SIG_IGN);
             // Reached part-way through the 200022 bytes. The limit and the signal setting hold
             // for the whole process, so both are set in a child and end with it.
             const rlimit limit{65536, 65536};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             return expectRefused(attempt(write, dir / "out.csv"), dir / "out.csv", "文件过大");
         });
     }},
    {"a read-only file is not replaced",
     [](const fs::path& dir, const Write& write) {
         writeBytes(dir / "out.csv", kOld);
         // The folder itself is open to all (0777), so replacing the file by a rename would work;
         // the refusal has to come from the file's own mode.
         fs::permissions(dir / "out.csv", fs::perms(0444));
         return inChild(
             [&] {
                 return expectRefused(attempt(write, dir / "out.csv"), dir / "out.csv", "没有写入的权限");
             },
             true);
     }},
    {"in a read-only folder the old file stays",
     [](const fs::path& dir, const Write& write) {
         writeBytes(dir / "out.csv", kOld);
         // The file is writable by the child, so the folder's mode alone stands in the way.
         fs::permissions(dir / "out.csv", fs::perms(0666));
         fs::permissions(dir, fs::perms(0555));
         const std::string found = inChild(
             [&] {
                 return expectRefused(attempt(write, dir / "out.csv"), dir / "out.csv", "没有写入的权限");
             },
             true);
         // Restored before returning, because an ordinary user cannot remove entries from a folder
         // without write permission.
         fs::permissions(dir, fs::perms(0755));
         return found;
     }},
};

TEST(OutputTargets, EachKindOfTargetIsLeftAsItShouldBeByEveryWriter) {
    for (const auto& [writer, write] : kWriters)
        for (const Target& target : kTargets) {
            SCOPED_TRACE(std::string(writer) + ": " + target.name);
            TemporaryDirectory dir;
            // The unprivileged child must reach the folder.
            fs::permissions(dir.path(), fs::perms(0777));
            const std::string found = target.run(dir.path(), write);
            // Matches only at position 0, so a finding that merely contains the word is still a
            // failure.
            if (found.rfind("skip: ", 0) == 0) {
                std::cout << "[ note ] " << writer << ": " << target.name << ": " << found << '\n';
                continue;
            }
            EXPECT_EQ(found, "");
            // Checked after refusals as well as successes: a failed write must clear away its
            // temporary too.
            EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
        }
}

TEST(OutputTargets, WhatTheWritingThrowsLeavesTheOldFileAndNoNewOne) {
    TemporaryDirectory dir;
    writeBytes(dir / "out.csv", kOld);
    EXPECT_THROW(writeFileReplacing(dir / "out.csv",
                                    [](std::ostream& out) {
                                        // The rows go out before the throw, so there is a partly
                                        // written output to discard. The exception must reach the
                                        // caller as a runtime_error.
                                        out << kNew;
                                        throw std::runtime_error("stopped");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(readBytes(dir / "out.csv"), kOld);
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
}

} // namespace
} // namespace cheheng::exchange::test
