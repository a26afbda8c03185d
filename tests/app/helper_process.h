#pragma once
// The program itself (tests/app/session_helper.cpp) run in a child process, for the
// tests that meet it as a user does: how it ends, and where an installed copy keeps
// its record. POSIX only.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "record/record_files.h"

namespace cheheng::test {

struct Ended {
    int status = 0;
    std::string output;
};

// Starts the helper on the directories, waits for "ready" (or the line `cue`), sends
// `signal` (none for 0) and waits for the end: at most a minute, then it is killed.
inline Ended runHelper(const std::filesystem::path& program, const std::filesystem::path& data,
                       std::vector<std::string> options, int signal, rlim_t fileSizeLimit = RLIM_INFINITY,
                       const std::string& cue = "ready") {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    std::vector<std::string> args{CHEHENG_SESSION_HELPER, utf8Path(program), utf8Path(data)};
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
        if (!signalled && ended.output.find(cue + "\n") != std::string::npos) {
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

inline std::string describe(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

} // namespace cheheng::test
