#pragma once
// A refusal or warning about a file a user gave: where it is (file, sheet, row,
// column) and why, in Chinese.
#include <string>
#include <utility>
#include <vector>

#include "route/types.h"

namespace cheheng::exchange {

struct FileDiagnostic {
    std::string file;   // the file as the user named it (UTF-8)
    std::string sheet;  // the sheet of a workbook; empty for a text file
    int line = 0;       // the line (text file) or row (sheet), from 1; 0 for the file as a whole
    std::string column; // the column's header; empty for a whole row or file
    std::string text;   // why, without the place
};

// One line naming the file, the sheet (if any), the row and the column, then why:
// "jd.csv 第5行 R 列：半径不是数字“3O0”", "路线.xlsx 工作表“交点” 第3行：…",
// "jd.csv：文件是空的".
std::string describe(const FileDiagnostic& diagnostic);

// The header each column of a table has in its file, by the name the road model's
// diagnostics give the column (route::Diagnostic::column): {"桩号", "交点桩号"},
// {"X", "X（N）"}.
using ColumnHeaders = std::vector<std::pair<std::string, std::string>>;

// A diagnostic of the road model (route/types.h) placed in the file its table came
// from: its line kept, its column named by the file's own header where `headers`
// has it, its text as it is.
FileDiagnostic inFile(const route::Diagnostic& diagnostic, const std::string& file,
                      const ColumnHeaders& headers = {});

} // namespace cheheng::exchange
