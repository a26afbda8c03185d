// Every way out of the program runs the exit save: a signal to end (as kill, a logout
// or a shutdown send), the event loop ending with the window open (as a session
// ending on Windows does), and a save that meets a file size limit.
// The program itself runs in a child process: tests/app/session_helper.cpp.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include "record/record_workbook.h"
#include "record/workbook_test_support.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct Ended {
    int status = 0;
    std::string output;
};

// Starts the helper on the directories, waits for "ready", sends `signal` (none
// for 0) and waits for the end: at most a minute, then it is killed.
Ended runHelper(const TempDir& program, const TempDir& data, std::vector<std::string> options, int signal,
                rlim_t fileSizeLimit = RLIM_INFINITY) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    std::vector<std::string> args{CHEHENG_SESSION_HELPER, utf8Path(program.path()), utf8Path(data.path())};
    args.insert(args.end(), options.begin(), options.end());
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        std::signal(SIGXFSZ, SIG_DFL); // as a program started from a shell finds it
        if (fileSizeLimit != RLIM_INFINITY) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(99);
        }
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(98);
    }
    ::close(out[1]);
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool signalled = signal == 0;
    for (;;) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 100) > 0) {
            char chunk[4096];
            const ssize_t n = ::read(out[0], chunk, sizeof chunk);
            if (n <= 0) break;
            ended.output.append(chunk, static_cast<std::size_t>(n));
        }
        if (!signalled && ended.output.find("ready\n") != std::string::npos) {
            ::kill(child, signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program did not end: " << ended.output;
            ::kill(child, SIGKILL);
            break;
        }
    }
    ::close(out[0]);
    ::waitpid(child, &ended.status, 0);
    return ended;
}

std::string describe(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

TEST(SessionEnd, ASignalToEndRunsTheExitSave) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir program, data;
        const Ended ended = runHelper(program, data, {}, signal);
        EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
            << describe(ended.status) << "\n"
            << ended.output;
        const RecordReading saved = readRecordBytes(test::readBytes(program / "date.xlsx"));
        EXPECT_EQ(saved.params[P::p], 4321.5);
        EXPECT_EQ(saved.log, "\r\n会话结束之前的一行");
        EXPECT_EQ(ended.output, "ready\n"); // nothing to tell
    }
}

TEST(SessionEnd, QuittingWithTheWindowOpenRunsTheExitSave) {
    TempDir program, data;
    const Ended ended = runHelper(program, data, {"quit"}, 0);
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) << describe(ended.status);
    EXPECT_EQ(readRecordBytes(test::readBytes(program / "date.xlsx")).params[P::p], 4321.5);
}

TEST(SessionEnd, PastTheFileSizeLimitTheSaveFailsWithAMessageInsteadOfEndingTheProgram) {
    TempDir program, data, temporary;
    {
        OpenedRecord opened;
        ParameterSet before;
        before[P::p] = 1.5;
        ASSERT_EQ(RecordWorkbook::open(program.path(), data.path(), opened).save(before, "\r\n之前的日志"),
                  std::vector<std::string>{});
    }
    const std::string old = test::readBytes(program / "date.xlsx");
    ASSERT_LT(old.size(), 8192u);
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string keep = tmpdir ? tmpdir : "";
    setenv("TMPDIR", temporary.path().c_str(), 1);
    const Ended ended = runHelper(program, data, {"long-log", "close"}, 0, 8192);
    if (tmpdir)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) << describe(ended.status) << "\n"
                                                                           << ended.output;
    EXPECT_NE(
        ended.output.find("dialog: 记录表无法保存--" + utf8Path(program / "date.xlsx") + "（文件过大）"),
        std::string::npos)
        << ended.output;
    EXPECT_NE(ended.output.find("请另选一个位置（例如U盘）保存本次的数值和日志"), std::string::npos)
        << ended.output;
    EXPECT_EQ(test::readBytes(program / "date.xlsx"), old);
}

} // namespace
} // namespace cheheng

#endif
