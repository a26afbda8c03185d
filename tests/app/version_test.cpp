// The version is set once, as the project version; what repeats it must agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "version.h"

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Version, TheVcpkgManifestCarriesTheProjectVersion) {
    const std::string manifest = readFile(std::filesystem::path(CHEHENG_SOURCE_DIR) / "vcpkg.json");
    ASSERT_FALSE(manifest.empty()) << "vcpkg.json is missing";
    // The manifest's own "version" (its dependencies name theirs as "version>=").
    const std::regex field(R"re("version(-string|-semver|-date)?"\s*:\s*"([^"]*)")re");
    std::vector<std::string> versions;
    for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), field);
         it != std::sregex_iterator(); ++it)
        versions.push_back((*it)[2]);
    EXPECT_EQ(versions, std::vector<std::string>{cheheng::kVersion});
}

TEST(Version, TheHelpFileNamesTheProjectVersionWhereverItNamesOne) {
    const std::string help = readFile(std::filesystem::path(CHEHENG_PROGRAM_DIR) /
                                      std::filesystem::path(u8"澈衡测量综合程序帮助文件.txt"));
    ASSERT_FALSE(help.empty()) << "the help file is missing beside the program";
    const std::regex named("版本 ([0-9][0-9.]*[0-9])");
    int found = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), named); it != std::sregex_iterator();
         ++it, ++found)
        EXPECT_EQ((*it)[1], cheheng::kVersion);
    EXPECT_GT(found, 0);
}

} // namespace
