// The cheheng-route executable writing a long stake list with -o: stopped by the
// signals that end a program, or meeting the file size limit (ulimit -f), it leaves
// the old file as it was and no new file beside it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool hasTemporary(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".tmp") return true;
    return false;
}

struct Ending {
    int status = -1; // exit status, or -1
    int signal = 0;  // the signal that ended it, or 0
    std::string err;
};

// Runs stakes at a 1 mm interval (about 115 MB) into `dir`/out.csv. With `signal`,
// sends it once the new file has appeared; with `fileLimit`, runs under that limit.
Ending stakeList(const fs::path& dir, int signal, rlim_t fileLimit) {
    const std::string errFile = (dir.parent_path() / "err.txt").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
        if (fileLimit) {
            const rlimit limit{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const std::string out = (dir / "out.csv").string();
        const std::string jd = std::string(CHEHENG_CLI_FIXTURES_DIR) + "/circle_jd.csv";
        ::execl(CHEHENG_ROUTE_EXECUTABLE, "cheheng-route", "stakes", "--jd", jd.c_str(), "--interval",
                "0.001", "-o", out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (signal) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!hasTemporary(dir) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ::kill(pid, signal);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ending e;
    if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    e.err = bytesOf(errFile);
    return e;
}

TEST(OutputSignals, AStoppedOrLimitedStakeListLeavesTheOldFileAndNoTemporary) {
    struct Case {
        const char* name;
        int signal;
        rlim_t fileLimit;
        Ending expected;
    };
    const Case cases[] = {
        // Ended as the signal would end it, so that the shell sees why.
        {"SIGINT", SIGINT, 0, {-1, SIGINT, ""}},
        {"SIGTERM", SIGTERM, 0, {-1, SIGTERM, ""}},
        {"SIGHUP", SIGHUP, 0, {-1, SIGHUP, ""}},
        // The route refused as a file that cannot be written: status 2, the cause.
        {"ulimit -f 1024 KiB", 0, 1 << 20, {2, 0, "文件过大"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = fs::temp_directory_path() / ("cheheng-signals-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "out");
        { std::ofstream(root / "out" / "out.csv") << "old"; }
        const Ending e = stakeList(root / "out", c.signal, c.fileLimit);
        EXPECT_EQ(e.status, c.expected.status);
        EXPECT_EQ(e.signal, c.expected.signal);
        if (!c.expected.err.empty()) {
            EXPECT_NE(e.err.find(c.expected.err), std::string::npos) << e.err;
        }
        EXPECT_FALSE(hasTemporary(root / "out"));
        EXPECT_EQ(bytesOf(root / "out" / "out.csv"), "old");
        fs::remove_all(root);
    }
}

} // namespace
