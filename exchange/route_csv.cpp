/*
 * Turns CSV bytes into route tables and route tables into CSV bytes. Reading runs in two steps:
 * csvCells checks, decodes and splits the bytes into a sheet of text cells, and a conversion
 * function passed as a pointer makes the sheet into one kind of table. The readers that take a
 * path load the bytes first and then join the same way as the readers that take bytes. Writing
 * takes a table's cells and joins them into one text.
 */
#include "route_csv.h"

#include "csv.h"
#include "text_encoding.h"
#include "text_file.h"

namespace cheheng::exchange {

// `errors` must be empty on entry: the sheet is given only if the list is still empty at the end,
// so an entry left from another file would refuse a good one. Undecodable lines and an open quote
// do not stop the pass, so one call reports them together.
std::optional<CellSheet> csvCells(std::string_view bytes, const std::string& file,
                                  std::vector<FileDiagnostic>& errors,
                                  std::vector<FileDiagnostic>* warnings) {
    // The length check comes before decoding and, unlike the later errors, ends the reading at
    // once. Line numbers start at 1, so 0 means that no line is too long.
    if (const int line = overlongLine(bytes)) {
        errors.push_back({file, "", line, "", overlongLineText() + "；文件未读"});
        return std::nullopt;
    }
    DecodedText decoded = decodeText(bytes, Encoding::Utf8);
    if (decoded.ambiguous && warnings)
        warnings->push_back({file, "", 0, "", ambiguousEncodingNote(decoded.encoding)});
    for (int line : decoded.badLines)
        errors.push_back({file, "", line, "",
                          "此行有读不出的字节（文件按 " + encodingName(decoded.encoding) +
                              " 读取；表格应存为 UTF-8 或 GBK）"});
    CellSheet sheet;
    sheet.file = file;
    CsvReader reader(decoded.text);
    CsvRecord record;
    while (reader.next(record)) {
        if (record.unterminatedQuote)
            errors.push_back({file, "", record.line, "", "引号没有闭合：此行起的引号到文件末尾都没有配对"});
        // A quoted field can hold line breaks, so a row's index does not give its line; the row
        // carries the record's own line for later diagnostics.
        sheet.rows.push_back({record.line, std::move(record.fields), {}});
    }
    if (!errors.empty()) return std::nullopt;
    return sheet;
}

namespace {

template <class T>
Read<T> readBytes(std::string_view bytes, const std::string& file, Read<T> (*fromCells)(const CellSheet&)) {
    Read<T> read;
    // Held apart because the assignment from fromCells replaces `read` whole; notes put there
    // earlier would be lost. They go in afterwards, ahead of the table's own warnings.
    std::vector<FileDiagnostic> notes;
    const std::optional<CellSheet> sheet = csvCells(bytes, file, read.errors, &notes);
    if (!sheet) return read;
    read = fromCells(*sheet);
    read.warnings.insert(read.warnings.begin(), notes.begin(), notes.end());
    return read;
}

template <class T>
Read<T> readFile(const std::filesystem::path& path, Read<T> (*fromCells)(const CellSheet&)) {
    const std::string file = pathText(path);
    std::string why;
    const std::optional<std::string> bytes = readFileBytes(path, why);
    if (!bytes) {
        Read<T> read;
        read.errors.push_back({file, "", 0, "", why});
        return read;
    }
    // The fallback builds a fresh result, so nothing half read is returned with the out-of-memory
    // error.
    return withinMemory([&] { return readBytes(*bytes, file, fromCells); },
                        [&] {
                            Read<T> read;
                            read.errors.push_back({file, "", 0, "", kOutOfMemory});
                            return read;
                        });
}

std::string csvText(const std::vector<std::vector<std::string>>& rows) {
    std::string out(byteOrderMark(Encoding::Utf8Bom));
    for (const std::vector<std::string>& row : rows)
        out += csvLine(row, Separator::Comma, "\r\n");
    return out;
}

} // namespace

Read<route::JdTable> readJdCsv(const std::filesystem::path& file) {
    return readFile(file, jdTableFromCells);
}
Read<route::ElementTable> readElementCsv(const std::filesystem::path& file) {
    return readFile(file, elementTableFromCells);
}
Read<route::ProfileTable> readProfileCsv(const std::filesystem::path& file) {
    return readFile(file, profileTableFromCells);
}
Read<route::SectionTable> readSectionCsv(const std::filesystem::path& file) {
    return readFile(file, sectionTableFromCells);
}
Read<route::EquationTable> readEquationCsv(const std::filesystem::path& file) {
    return readFile(file, equationTableFromCells);
}

// The readers from bytes have no withinMemory around them, unlike those from a path: running out
// of memory is left to the caller.
Read<route::JdTable> readJdCsvBytes(std::string_view bytes, const std::string& file) {
    return readBytes(bytes, file, jdTableFromCells);
}
Read<route::ElementTable> readElementCsvBytes(std::string_view bytes, const std::string& file) {
    return readBytes(bytes, file, elementTableFromCells);
}
Read<route::ProfileTable> readProfileCsvBytes(std::string_view bytes, const std::string& file) {
    return readBytes(bytes, file, profileTableFromCells);
}
Read<route::SectionTable> readSectionCsvBytes(std::string_view bytes, const std::string& file) {
    return readBytes(bytes, file, sectionTableFromCells);
}
Read<route::EquationTable> readEquationCsvBytes(std::string_view bytes, const std::string& file) {
    return readBytes(bytes, file, equationTableFromCells);
}

std::string jdCsv(const route::JdTable& table) {
    return csvText(jdTableCells(table));
}
std::string elementCsv(const route::ElementTable& table) {
    return csvText(elementTableCells(table));
}
std::string profileCsv(const route::ProfileTable& table) {
    return csvText(profileTableCells(table));
}
std::string sectionCsv(const route::SectionTable& table) {
    return csvText(sectionTableCells(table));
}
std::string equationCsv(const route::EquationTable& table) {
    return csvText(equationTableCells(table));
}
// Formation and superelevation have a writer here but no reader of their own; readTable in
// route_files.cpp reads them from the sheet csvCells gives.
std::string formationCsv(const route::FormationTable& table) {
    return csvText(formationTableCells(table));
}
std::string superelevationCsv(const route::SuperelevationTable& table) {
    return csvText(superelevationTableCells(table));
}

} // namespace cheheng::exchange
