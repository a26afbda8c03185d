// Where the record of a first start goes when the program's directory refuses
// writes, as an installation's does for its users: an installed copy (the marker
// beside the program) keeps it in the user's data directory and says nothing; a
// copy run from its build says that its directory cannot be written. The program
// itself runs in a child process (tests/app/session_helper.cpp), as an unprivileged
// user when the tests run as root.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "helper_process.h"
#include "record/record_workbook.h"
#include "record/workbook_test_support.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;
using test::describe;
using test::Ended;
using test::fileNames;
using test::runHelper;
using test::TempDir;

struct FirstStart {
    const char* what;
    bool installed;    // the marker lies beside the program
    bool unprivileged; // run as nobody when the tests run as root
};

TEST(InstalledCopy, AFirstStartInAProgramDirectoryThatRefusesWrites) {
    const std::string marker = CHEHENG_INSTALLED_MARKER;
    for (const FirstStart& start : {
             FirstStart{"an installed copy run by a user", true, true},
             // Root may write into the directory; an installed copy still writes nothing there.
             FirstStart{"an installed copy run as whoever runs the tests", true, false},
             FirstStart{"a copy run from its build by a user", false, true},
         }) {
        SCOPED_TRACE(start.what);
        TempDir program, home;
        if (start.installed) std::ofstream(program / marker) << "installed\n";
        fs::permissions(program.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // The user's home, with the runtime directory Qt wants (else it makes one in
        // /tmp); the data directory in it does not exist yet.
        const fs::path data = home / "澈衡测量综合程序";
        const fs::path runtime = home / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        if (start.unprivileged && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t uid = nobody && nobody->pw_uid != 0 ? nobody->pw_uid : 65534;
            const gid_t gid = nobody && nobody->pw_gid != 0 ? nobody->pw_gid : 65534;
            ASSERT_EQ(::chown(home.path().c_str(), uid, gid), 0);
            ASSERT_EQ(::chown(runtime.c_str(), uid, gid), 0);
        }

        const char* runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
        const std::string keep = runtimeBefore ? runtimeBefore : "";
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const Ended ended = runHelper(program.path(), data,
                                      start.unprivileged ? std::vector<std::string>{"close", "unprivileged"}
                                                         : std::vector<std::string>{"close"},
                                      0);
        if (runtimeBefore)
            setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        if (WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 4) GTEST_SKIP() << ended.output;
        ASSERT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
            << describe(ended.status) << "\n"
            << ended.output;
        const fs::path record = data / "date.xlsx";
        if (start.installed) {
            EXPECT_EQ(ended.output, "ready\n"); // no message at start or at exit
        } else {
            EXPECT_EQ(ended.output, "dialog: 程序所在的目录不能写入（没有写入的权限），记录表存放在--" +
                                        utf8Path(record) + "\nready\n");
        }
        const RecordReading saved = readRecordBytes(test::readBytes(record));
        EXPECT_EQ(saved.refusal, "");
        EXPECT_EQ(saved.params[P::p], 4321.5);
        EXPECT_EQ(saved.log, "\r\n会话结束之前的一行");
        EXPECT_EQ(fileNames(program.path()),
                  start.installed ? std::vector<std::string>{marker} : std::vector<std::string>{});
        EXPECT_EQ(fileNames(data), (std::vector<std::string>{"date.xlsx", "settings.ini"}));
    }
}

} // namespace
} // namespace cheheng

#endif
