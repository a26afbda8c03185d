/*
 * Turns the bytes of a CSV file or workbook into a CellSheet and hands it to
 * structureTableFromCells, which does the actual reading of columns and rows. readStructureFile
 * loads the file and picks one of the two byte readers by extension, passing along the path's text
 * for their diagnostics. Where no cells can be had, the result carries an error and no table.
 * UnreadableWorkbook is caught here and becomes such an error, or false in workbookHasStructures.
 */
#include "structure_table.h"

#include "record/cell_text.h"
#include "record/xlsx_workbook.h"
#include "route_csv.h"
#include "text_encoding.h"
#include "text_file.h"
#include "text_fold.h"
#include "workbook_cells.h"

namespace cheheng::exchange {

using detail::trimCell;
using detail::workbookSheetCells;

Read<structures::StructureTable> readStructureCsvBytes(std::string_view bytes, const std::string& file) {
    Read<structures::StructureTable> read;
    const std::optional<CellSheet> sheet = csvCells(bytes, file, read.errors);
    if (!sheet) return read;
    return structureTableFromCells(*sheet);
}

namespace {

// Gives the sheet's index, which serves both book.sheets() and book.rows(). The first match in the
// workbook's order wins.
std::optional<std::size_t> structureSheet(const XlsxWorkbook& book) {
    for (std::size_t i = 0; i < book.sheets().size(); ++i)
        if (trimCell(book.sheets()[i].name) == kStructureSheetName) return i;
    return std::nullopt;
}

} // namespace

Read<structures::StructureTable> readStructureWorkbookBytes(std::string bytes, const std::string& file) {
    Read<structures::StructureTable> read;
    // Declared outside the try block because the book is built inside it and still used after it.
    std::optional<XlsxWorkbook> book;
    try {
        book.emplace(XlsxWorkbook::read(std::move(bytes)));
    } catch (const UnreadableWorkbook& e) {
        read.errors.push_back({file, "", 0, "", "不能作为工作簿读取：" + validUtf8(e.what())});
        return read;
    }
    const std::optional<std::size_t> at = structureSheet(*book);
    if (!at) {
        read.errors.push_back({file, "", 0, "", "工作簿中没有“构造物”工作表"});
        return read;
    }
    const std::string& name = book->sheets()[*at].name;
    // A workbook that opened may still throw when one sheet's rows are read; by then the sheet's
    // name is known and goes into the diagnostic.
    try {
        return structureTableFromCells(workbookSheetCells(book->rows(*at), file, name));
    } catch (const UnreadableWorkbook& e) {
        read.errors.push_back({file, name, 0, "", "工作表不能读取：" + validUtf8(e.what())});
        return read;
    }
}

bool workbookHasStructures(std::string bytes) {
    try {
        return structureSheet(XlsxWorkbook::read(std::move(bytes))).has_value();
    } catch (const UnreadableWorkbook&) {
        return false;
    }
}

Read<structures::StructureTable> readStructureFile(const std::filesystem::path& path) {
    const std::string file = pathText(path);
    std::string why;
    std::optional<std::string> bytes = readFileBytes(path, why);
    if (!bytes) {
        Read<structures::StructureTable> read;
        read.errors.push_back({file, "", 0, "", why});
        return read;
    }
    std::string ext = pathText(path.extension());
    // Folds ASCII capitals only, so that ".XLSX" is taken for a workbook too.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == ".xlsx") return readStructureWorkbookBytes(std::move(*bytes), file);
    return readStructureCsvBytes(*bytes, file);
}

} // namespace cheheng::exchange
