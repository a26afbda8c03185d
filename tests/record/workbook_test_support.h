#pragma once
// What the record workbook's tests share: directories of their own, file bytes,
// the fixtures of other software, and openpyxl as an independent reader and writer.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/params.h"

namespace cheheng::test {

namespace fs = std::filesystem;

// A fresh directory for one test, removed with everything in it afterwards. Its
// path holds Chinese characters, as program directories on users' machines do.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    // A path inside, named in UTF-8.
    fs::path operator/(std::string_view name) const;

  private:
    fs::path root_, path_;
};

std::string readBytes(const fs::path& path);
void writeBytes(const fs::path& path, std::string_view bytes);
// A file of tests/fixtures.
fs::path fixture(std::string_view name);
// The names of the files in `dir`, sorted.
std::vector<std::string> fileNames(const fs::path& dir);

// The rows whose values differ, one line each ("B7: 1 != 2"); empty when none do.
// Numbers are compared to the bit, texts to the byte, and a number never equals a
// text.
std::string recordDifferences(const ParameterSet& expected, const ParameterSet& actual);
// A value as the differences show it: "nothing", a number to 17 digits, "text" quoted.
std::string describe(const Loose& value);

// A workbook as openpyxl reads it.
struct OpenpyxlCell {
    char type = 0; // 'n' number, 's' text, 'b' boolean, 'f' formula
    std::string value;
    bool operator==(const OpenpyxlCell&) const = default;
};
struct OpenpyxlView {
    int active = -1;
    std::vector<std::string> sheets;
    std::map<std::pair<int, std::string>, OpenpyxlCell> cells; // (sheet, "B7")
    std::vector<std::pair<std::string, std::string>> names;    // defined names and their values

    // The cell, or an empty one (type 0) when openpyxl found none there.
    OpenpyxlCell cell(int sheet, const std::string& ref) const;
    std::size_t cellCount(int sheet) const;
};

// The tests need a Python that imports openpyxl (Debian's python3-openpyxl, which
// the project's set-up installs); both fail the test, saying so, when there is none.
bool openpyxlMake(std::string_view kind, const fs::path& out);
std::optional<OpenpyxlView> openpyxlDump(const fs::path& file);
// Edits `file` as a person in a spreadsheet would: the cells given (a number where
// the value reads as one) on the sheet shown, and a new sheet "外部新表", shown
// when the file next opens.
bool openpyxlEdit(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& cells);

} // namespace cheheng::test
