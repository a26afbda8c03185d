// The version is set once, as the project version; what repeats it must agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "version.h"

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The string values of the manifest's keys "version", "version-string",
// "version-semver" and "version-date", in order (its dependencies name theirs as
// "version>=", which is none of them).
std::vector<std::string> manifestVersions(const std::string& json) {
    std::vector<std::string> values;
    for (std::size_t at = json.find("\"version"); at != std::string::npos;
         at = json.find("\"version", at + 1)) {
        const std::size_t keyEnd = json.find('"', at + 1);
        const std::string key = json.substr(at + 1, keyEnd - at - 1);
        if (key != "version" && key != "version-string" && key != "version-semver" && key != "version-date")
            continue;
        std::size_t i = json.find_first_not_of(" \t\r\n", keyEnd + 1);
        if (i == std::string::npos || json[i] != ':') continue;
        i = json.find_first_not_of(" \t\r\n", i + 1);
        if (i == std::string::npos || json[i] != '"') continue;
        values.push_back(json.substr(i + 1, json.find('"', i + 1) - i - 1));
    }
    return values;
}

TEST(Version, TheVcpkgManifestCarriesTheProjectVersion) {
    const std::string manifest = readFile(std::filesystem::path(CHEHENG_SOURCE_DIR) / "vcpkg.json");
    ASSERT_FALSE(manifest.empty()) << "vcpkg.json is missing";
    EXPECT_EQ(manifestVersions(manifest), std::vector<std::string>{cheheng::kVersion});
}

TEST(Version, TheHelpFileNamesTheProjectVersionWhereverItNamesOne) {
    const std::string help = readFile(std::filesystem::path(CHEHENG_PROGRAM_DIR) /
                                      std::filesystem::path(u8"澈衡测量综合程序帮助文件.txt"));
    ASSERT_FALSE(help.empty()) << "the help file is missing beside the program";
    const std::string label = "版本 ";
    int found = 0;
    for (std::size_t at = help.find(label); at != std::string::npos; at = help.find(label, at + 1)) {
        const std::size_t from = at + label.size();
        std::size_t end = help.find_first_not_of("0123456789.", from);
        if (end == std::string::npos) end = help.size();
        while (end > from && help[end - 1] == '.')
            --end;
        if (end == from) continue; // "版本" in prose, not followed by a number
        EXPECT_EQ(help.substr(from, end - from), cheheng::kVersion);
        ++found;
    }
    EXPECT_GT(found, 0);
}

} // namespace
