/*
 * Checks that the help file in the program's directory is there, has the expected text form and
 * mentions what the program offers. Each test reads the file afresh and searches its bytes for
 * captions. The captions of the first two content tests are listed by hand, while the command-line
 * options are gathered from the usage text of cheheng::cli, so a new option there needs its place
 * in the help file too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "cli/cli.h"

namespace {

// Binary mode keeps the byte order mark and each CR for the tests to see. A file that cannot be
// opened gives an empty string, which the size check of the first test reports as missing.
std::string helpText() {
    const std::filesystem::path file =
        std::filesystem::path(CHEHENG_PROGRAM_DIR) / std::filesystem::path(u8"澈衡测量综合程序帮助文件.txt");
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HelpFile, LiesBesideTheProgramAsTextTheEditorShows) {
    const std::string text = helpText();
    ASSERT_GT(text.size(), 1000u) << "the help file is missing beside the program";
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF"); // UTF-8 with its byte order mark
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << "a line without CR LF at byte " << at;
}

TEST(HelpFile, DescribesEveryCommandAndTheRecord) {
    const std::string text = helpText();
    for (const char* caption :
         {"直线方位角", "直线边线", "圆曲线边线", "缓和曲线边线", "竖直线边线", "竖圆曲线边线",
          "直线边坡放样1", "直线边坡放样2", "圆曲线边坡放样", "直线边线坐标反算", "圆曲线坐标反算",
          "缓曲坐标反算1", "正算程序1", "反算程序1", "date.xlsx", "date-log.txt", "输入有误,请输入数字!",
          "输入有误,数值超出范围,请重输!", "输入有误,数字不能分组,请重输!"})
        EXPECT_NE(text.find(caption), std::string::npos) << caption;
}

TEST(HelpFile, DescribesTheRouteWindow) {
    const std::string text = helpText();
    for (const char* caption : {"六、线路窗口",
                                "七、命令行工具 cheheng-route",
                                "线路(&R)",
                                "新建线路(&N)",
                                "打开线路(&O)...",
                                "最近打开的线路",
                                "保存线路(&S)",
                                "另存为(&A)...",
                                "导出 LandXML(&E)...",
                                "显示线路窗口(&W)",
                                "逐桩坐标表(&T)...",
                                "批量检核(&B)...",
                                "打印(&P)...",
                                "导出 PDF(&D)...",
                                "第 n 页 共 m 页",
                                "线路“未命名线路”已修改，尚未保存。",
                                "已被其他程序修改。",
                                "重新读入",
                                "保留窗口中的线路",
                                "K8+000.000 左7.500: x=39134.211, y=71442.595, H=109.850, 方位角=257.874672"})
        EXPECT_NE(text.find(caption), std::string::npos) << caption;
}

// Every subcommand and every option that cheheng-route --help lists has its place
// in the help file.
TEST(HelpFile, DescribesEveryCommandLineOption) {
    const std::string text = helpText();
    const std::string usage = cheheng::cli::helpText();
    std::set<std::string> options;
    // The options: "--" and lower-case letters or hyphens after a blank, and -o.
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        // Skips a "--" inside a word or a longer run of hyphens: an option must follow a blank or
        // a line start. From " --abc X" the scan below takes "--abc", stopping at the blank.
        if (at > 0 && usage[at - 1] != ' ' && usage[at - 1] != '\n') continue;
        std::size_t end = at + 2;
        while (end < usage.size() && ((usage[end] >= 'a' && usage[end] <= 'z') || usage[end] == '-'))
            ++end;
        if (end > at + 2) options.insert(usage.substr(at, end - at));
    }
    // The blank after -o is part of the search text, since a bare "-o" would also be found inside
    // any option that begins with "--o".
    if (usage.find(" -o ") != std::string::npos) options.insert("-o ");
    // Guards the loop below, which would pass without checking anything if the scan found no
    // options.
    EXPECT_GE(options.size(), 20u);
    for (const std::string& o : options)
        EXPECT_NE(text.find(o), std::string::npos) << o;
    for (const char* command : {"info", "at", "locate", "stakes", "slope", "convert"}) {
        // The line break and indent tie the word to the start of an entry, two blanks deep in the
        // usage and four in the help file, so that "at" within a sentence does not count.
        EXPECT_NE(usage.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        EXPECT_NE(text.find(std::string("\n    ") + command + " "), std::string::npos) << command;
    }
}

} // namespace
