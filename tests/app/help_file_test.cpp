#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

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

} // namespace
