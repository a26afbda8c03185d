// Every way out of the program runs the exit save: a signal to end (as kill, a logout
// or a shutdown send), the event loop ending with the window open (as a session
// ending on Windows does), and a save that meets a file size limit.
// The program itself runs in a child process: tests/app/session_helper.cpp.
#include <gtest/gtest.h>

#include <optional>

#ifndef _WIN32

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "helper_process.h"
#include "record/record_workbook.h"
#include "record/workbook_test_support.h"
#include "support/temporary_directory.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;
using test::describe;
using test::Ended;
using test::runHelper;
using test::TempDir;

TEST(SessionEnd, ASignalToEndRunsTheExitSave) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir program, data;
        const Ended ended = runHelper(program.path(), data.path(), {}, signal);
        EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
            << describe(ended.status) << "\n"
            << ended.output;
        const RecordReading saved = readRecordBytes(test::readBytes(program / "date.xlsx"));
        EXPECT_EQ(saved.params[P::p], 4321.5);
        EXPECT_EQ(saved.log, "\r\n会话结束之前的一行");
        EXPECT_EQ(ended.output, "ready\n"); // nothing to tell
    }
}

TEST(SessionEnd, ASignalToEndEndsTheProgramWhileAQuestionOfTheStartIsOpen) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir program, data;
        // Another computer's lock on the record: the start asks whether to take it over.
        test::writeBytes(program / "date.xlsx.lock", "12345\ncheheng\nanother-computer\n");
        const Ended ended =
            runHelper(program.path(), data.path(), {"asking"}, signal, RLIM_INFINITY, "asking");
        EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
            << describe(ended.status) << "\n"
            << ended.output;
        EXPECT_EQ(ended.output.find("ready"), std::string::npos) << ended.output; // the window never came
        // The record as it was (none), the other computer's lock untouched.
        EXPECT_FALSE(fs::exists(program / "date.xlsx"));
        EXPECT_EQ(test::readBytes(program / "date.xlsx.lock"), "12345\ncheheng\nanother-computer\n");
    }
}

TEST(SessionEnd, QuittingWithTheWindowOpenRunsTheExitSave) {
    TempDir program, data;
    const Ended ended = runHelper(program.path(), data.path(), {"quit"}, 0);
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
    std::optional<test::SystemTemporaryDirectory> inTemporary(std::in_place, temporary.path());
    const Ended ended = runHelper(program.path(), data.path(), {"long-log", "close"}, 0, 8192);
    inTemporary.reset();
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
