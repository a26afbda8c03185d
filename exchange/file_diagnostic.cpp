/*
 * Puts a diagnostic into one line of text, leaving out the parts of its place that are not set,
 * and carries route diagnostics over to a file.
 */
#include "file_diagnostic.h"

namespace cheheng::exchange {

std::string describe(const FileDiagnostic& d) {
    std::string place = d.file;
    if (!d.sheet.empty()) place += " 工作表“" + d.sheet + "”";
    if (d.line > 0) place += " 第" + std::to_string(d.line) + "行";
    if (!d.column.empty()) place += " " + d.column + " 列";
    return place + "：" + d.text;
}

FileDiagnostic inFile(const route::Diagnostic& diagnostic, const std::string& file,
                      const ColumnHeaders& headers) {
    std::string column = diagnostic.column;
    // The first matching pair wins; without one the column keeps its name.
    for (const auto& [name, header] : headers)
        if (name == column) {
            column = header;
            break;
        }
    return {file, "", diagnostic.line, column, diagnostic.text};
}

} // namespace cheheng::exchange
