#pragma once
// The route's tables as CSV files, as a spreadsheet saves them: UTF-8 with or
// without a byte order mark, or GBK as on Chinese Windows (text_encoding.h);
// comma-separated with RFC 4180 quoting (csv.h); the header in the first line that
// is not blank, the columns found by it in any order; blank lines skipped. The
// headers and cells each table takes are those of table_cells.h. A table is taken
// whole or refused; the diagnostics name the file, the line and the column.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_diagnostic.h"
#include "route/tables.h"
#include "table_cells.h"

namespace cheheng::exchange {

// Read from a file; a file that cannot be read is refused with a diagnostic of
// line 0 saying why.
Read<route::JdTable> readJdCsv(const std::filesystem::path& file);
Read<route::ElementTable> readElementCsv(const std::filesystem::path& file);
Read<route::ProfileTable> readProfileCsv(const std::filesystem::path& file);
Read<route::SectionTable> readSectionCsv(const std::filesystem::path& file);
Read<route::EquationTable> readEquationCsv(const std::filesystem::path& file);

// The same from a file's bytes; `file` names it in the diagnostics. Beyond the
// cells, refused: a line holding bytes that the file's encoding cannot read, a
// quote that is not closed.
Read<route::JdTable> readJdCsvBytes(std::string_view bytes, const std::string& file);
Read<route::ElementTable> readElementCsvBytes(std::string_view bytes, const std::string& file);
Read<route::ProfileTable> readProfileCsvBytes(std::string_view bytes, const std::string& file);
Read<route::SectionTable> readSectionCsvBytes(std::string_view bytes, const std::string& file);
Read<route::EquationTable> readEquationCsvBytes(std::string_view bytes, const std::string& file);

// A CSV file's bytes as a sheet of cells for the table readers of table_cells.h, or
// nullopt with `errors` for lines that cannot be read at all (bytes its encoding
// cannot read, a quote not closed, a line past the limit). A file whose bytes read
// both as UTF-8 and as GBK is read as UTF-8, with a note in `warnings` where given.
std::optional<CellSheet> csvCells(std::string_view bytes, const std::string& file,
                                  std::vector<FileDiagnostic>& errors,
                                  std::vector<FileDiagnostic>* warnings = nullptr);

// The tables as CSV bytes that spreadsheets open and the readers above read back to
// the same values: UTF-8 with a byte order mark, CR LF, the first name of each
// column as its header (table_cells.h).
std::string jdCsv(const route::JdTable& table);
std::string elementCsv(const route::ElementTable& table);
std::string profileCsv(const route::ProfileTable& table);
std::string sectionCsv(const route::SectionTable& table);
std::string equationCsv(const route::EquationTable& table);
std::string formationCsv(const route::FormationTable& table);
std::string superelevationCsv(const route::SuperelevationTable& table);

} // namespace cheheng::exchange
