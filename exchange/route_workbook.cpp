/*
 * Turns the bytes of an .xlsx workbook into a route's tables, and the tables back into such bytes.
 * Reading first matches sheets to tables by their trimmed names and stops at once on a conflict
 * that concerns the whole workbook; then it reads the route's name, the tables found and the
 * coordinate system, gathering the faults in one RouteRead. Each sheet is first reduced to rows of
 * text, the form readTable takes. Writing builds the workbook in memory sheet by sheet and hands
 * the finished bytes over for saving. Both directions use tableName and the same sheet-name
 * constants, so that a written sheet is found again.
 */
#include "route_workbook.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "coordinate_sheet.h"
#include "record/cell_text.h"
#include "record/xlsx_workbook.h"
#include "text_file.h"
#include "text_fold.h"
#include "workbook_cells.h"

namespace cheheng::exchange {
namespace {

using detail::trimCell;

// A number shown as a percentage, as the text of its percent: 0.02 as "2%", 0.035
// as "3.5%", the decimal point moved in the number's shortest digits, so that no
// digit is lost or gained on the way.
std::string percentText(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    // to_chars writes no terminating zero, so the length comes from its end pointer.
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer)); // "-3.5e-02"
    const std::size_t e = text.find('e');
    std::string sign, digits;
    for (const char ch : text.substr(0, e)) {
        if (ch == '-') sign = "-";
        if (ch >= '0' && ch <= '9') digits += ch;
    }
    // `point` counts the digits before the decimal point: the exponent plus one, plus two for the
    // factor of 100. 0.035 is 3.5e-02, so -2 + 2 + 1 = 1 and "35" becomes "3.5"; 0.0005 gives -1
    // and "0.05"; 1.5 gives 3 and "150".
    const long point = std::strtol(std::string(text.substr(e + 1)).c_str(), nullptr, 10) + 2 + 1;
    const long size = static_cast<long>(digits.size());
    std::string out;
    if (point <= 0)
        out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    else if (point >= size)
        out = digits + std::string(static_cast<std::size_t>(point - size), '0');
    else
        out = digits.substr(0, static_cast<std::size_t>(point)) + "." +
              digits.substr(static_cast<std::size_t>(point));
    return (out == "0" ? "" : sign) + out + "%";
}

// A cell as the table readers take it: its text. A number shown as a percentage
// reads as the percent it shows, which a crossfall column takes and any other
// refuses.
std::string cellTextOf(const XlsxCell& cell) {
    switch (cell.kind) {
    case XlsxCell::Kind::Number:
        return cell.percent ? percentText(cell.number) : cellText(TableCell{cell.number});
    case XlsxCell::Kind::Text:
    case XlsxCell::Kind::Error:
        return validUtf8(cell.text);
    case XlsxCell::Kind::Boolean:
        return cell.number != 0 ? "TRUE" : "FALSE";
    case XlsxCell::Kind::Empty:
        break;
    }
    // An empty cell alone gets here. The "=" keeps a formula without a result from passing as a
    // blank, which a column that is not needed would take without an error.
    return cell.formula ? "=" + validUtf8(cell.text) : std::string();
}

// `rows` lists cells with their column numbers, so the columns travel beside the texts. Their
// order is kept and must ascend, since SheetReader::cell looks a column up by binary search.
CellSheet sheetCells(const std::vector<XlsxRow>& rows, const std::string& file, const std::string& sheet) {
    CellSheet out;
    out.file = file;
    out.sheet = sheet;
    out.rows.reserve(rows.size());
    for (const XlsxRow& row : rows) {
        CellRow r;
        // The sheet's own row number, not the index in `rows`, so that a diagnostic points at the
        // row the user sees.
        r.line = row.row;
        r.cells.reserve(row.cells.size());
        r.columns.reserve(row.cells.size());
        for (const auto& [column, cell] : row.cells) {
            // From columns counted from 1 to columns counted from 0, as SheetReader counts them
            // where a row gives no columns.
            r.columns.push_back(column - 1);
            r.cells.push_back(cellTextOf(cell));
        }
        out.rows.push_back(std::move(r));
    }
    return out;
}

// `optional` becomes CellSheet::optional, which lets a blank sheet or a header alone pass as an
// empty table. It does not say whether the sheet may be absent: that is checked for the plan
// alone.
struct SheetSpec {
    route::Table table;
    bool optional;
};
// The two plan tables must stay first, as readRouteWorkbookBytes tests found[0] and found[1] for
// them.
constexpr SheetSpec kSheets[] = {{route::Table::Jd, false},           {route::Table::Elements, false},
                                 {route::Table::Profile, true},       {route::Table::Sections, true},
                                 {route::Table::Equations, true},     {route::Table::Formation, true},
                                 {route::Table::Superelevation, true}};

std::string inQuotes(std::string_view text) {
    return "“" + std::string(text) + "”";
}

} // namespace

// Makes the file-local conversion callable from outside, so that other sheets become cells by the
// same rules.
CellSheet detail::workbookSheetCells(const std::vector<XlsxRow>& rows, const std::string& file,
                                     const std::string& sheet) {
    return sheetCells(rows, file, sheet);
}

// A fault of the whole workbook returns at once through `refuse`; a fault within one sheet is
// added to the errors and the other sheets are still read, so that one reading reports them
// together. The tables may then be partly filled, and ok() is false.
RouteRead readRouteWorkbookBytes(std::string bytes, const std::string& file) {
    RouteRead read;
    const auto refuse = [&](std::string sheet, std::string why) {
        read.errors.push_back({file, std::move(sheet), 0, "", std::move(why)});
        return read;
    };
    std::optional<XlsxWorkbook> book;
    try {
        book.emplace(XlsxWorkbook::read(std::move(bytes)));
    } catch (const UnreadableWorkbook& e) {
        return refuse("", "不能作为路线工作簿读取：" + validUtf8(e.what()));
    }

    // The sheet of each table, by its name.
    std::vector<std::optional<std::size_t>> found(std::size(kSheets));
    std::optional<std::size_t> coordinates;
    std::string names;
    for (std::size_t i = 0; i < book->sheets().size(); ++i) {
        const std::string& name = book->sheets()[i].name;
        // Collected for the message that no plan sheet was found, which lists the names the
        // workbook does have.
        names += (names.empty() ? "" : "、") + inQuotes(name);
        if (trimCell(name) == kCoordinateSheet) {
            if (coordinates) return refuse(name, "工作簿中有两张名为" + inQuotes(name) + "的工作表");
            coordinates = i;
        }
        // Names are compared trimmed, so “断链” and “断链 ” count as two sheets of one name.
        for (std::size_t s = 0; s < std::size(kSheets); ++s) {
            if (trimCell(name) != tableName(kSheets[s].table)) continue;
            if (found[s]) return refuse(name, "工作簿中有两张名为" + inQuotes(name) + "的工作表");
            found[s] = i;
        }
    }
    if (found[0] && found[1]) return refuse("", "工作簿中既有“交点”又有“线元”工作表：平面只能由其中之一给出");
    if (!found[0] && !found[1])
        return refuse("", "工作簿中没有“交点”或“线元”工作表：平面须由其中之一给出（工作簿中的工作表：" +
                              (names.empty() ? std::string("无") : names) + "）");

    // The route's name, where the workbook keeps it: sheet 线路, the cell after 线路名称.
    for (std::size_t i = 0; i < book->sheets().size(); ++i) {
        // A second sheet of this name is not refused: the last match wins, across rows and sheets.
        if (trimCell(book->sheets()[i].name) != kRouteSheetName) continue;
        try {
            // Neighbours in row.cells may lie apart in the sheet, hence the test on column
            // numbers: a label in column 1 followed by a text in column 3 gives no name.
            for (const XlsxRow& row : book->rows(i))
                for (std::size_t c = 0; c + 1 < row.cells.size(); ++c)
                    if (row.cells[c].second.kind == XlsxCell::Kind::Text &&
                        trimCell(row.cells[c].second.text) == kRouteNameLabel &&
                        row.cells[c + 1].first == row.cells[c].first + 1 &&
                        row.cells[c + 1].second.kind == XlsxCell::Kind::Text)
                        read.tables.name = std::string(trimCell(validUtf8(row.cells[c + 1].second.text)));
        } catch (const UnreadableWorkbook&) {
            // No name then: the route takes the file's.
        }
    }

    // Follows kSheets, so the tables' errors come in the same order however the workbook arranges
    // its sheets.
    for (std::size_t s = 0; s < std::size(kSheets); ++s) {
        if (!found[s]) continue;
        const std::string& name = book->sheets()[*found[s]].name;
        std::vector<XlsxRow> rows;
        try {
            rows = book->rows(*found[s]);
        } catch (const UnreadableWorkbook& e) {
            read.errors.push_back({file, name, 0, "", "工作表不能读取：" + validUtf8(e.what())});
            continue;
        }
        CellSheet sheet = sheetCells(rows, file, name);
        sheet.optional = kSheets[s].optional;
        // The headers start empty here; RouteRead::take fills in those the table was read with.
        readTable(read, sheet, {kSheets[s].table, file, name, {}, true});
    }
    if (coordinates) {
        const std::string& name = book->sheets()[*coordinates].name;
        try {
            CoordinateSheetReading system =
                readCoordinateSheet(sheetCells(book->rows(*coordinates), file, name));
            // Stored whether or not the sheet had errors, so ok() must be asked before it is used.
            read.tables.coordinateSystem = system.system;
            read.errors.insert(read.errors.end(), system.errors.begin(), system.errors.end());
        } catch (const UnreadableWorkbook& e) {
            read.errors.push_back({file, name, 0, "", "工作表不能读取：" + validUtf8(e.what())});
        }
    }
    return read;
}

RouteRead readRouteWorkbook(const std::filesystem::path& file) {
    const std::string name = pathText(file);
    std::string why;
    std::optional<std::string> bytes = readFileBytes(file, why);
    if (!bytes) {
        RouteRead read;
        read.errors.push_back({name, "", 0, "", why});
        return read;
    }
    // Running out of memory becomes a diagnostic too: the second function starts a fresh
    // RouteRead, since what the first was building is gone.
    return withinMemory(
        [&] {
            // Moved, so that the file's bytes are not held twice during the reading.
            RouteRead read = readRouteWorkbookBytes(std::move(*bytes), name);
            // Only this function falls back on the file's name; readRouteWorkbookBytes leaves the
            // name empty where the workbook gives none.
            if (read.tables.name.empty()) read.tables.name = routeName(file);
            return read;
        },
        [&] {
            RouteRead read;
            read.errors.push_back({name, "", 0, "", kOutOfMemory});
            return read;
        });
}

namespace {

// The widths of a table's columns, in characters: stations and short numbers,
// coordinates, the rest.
constexpr double kStation = 14, kCoordinate = 17, kShort = 11;

// Expects the header as the first of `rows`; the 1 passed with the widths keeps that row in view.
void addSheet(XlsxWriter& writer, std::string_view name, const std::vector<TableRow>& rows,
              std::vector<double> widths) {
    writer.startSheet(name, {std::move(widths), 1});
    std::vector<XlsxCell> cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        cells.clear();
        const int style = r == 0 ? 1 : 0; // the header bold
        // A cell that is neither number nor text is still written, as an empty one: left out, it
        // would shift the cells after it under the wrong headers.
        for (const TableCell& cell : rows[r]) {
            if (const double* v = std::get_if<double>(&cell))
                cells.push_back(XlsxCell::ofNumber(*v, style));
            else if (const std::string* text = std::get_if<std::string>(&cell))
                cells.push_back(XlsxCell::ofText(*text, style));
            else
                cells.emplace_back();
        }
        writer.addRow(cells);
    }
}

void addTable(XlsxWriter& writer, route::Table table, const std::vector<TableRow>& rows,
              std::vector<double> widths) {
    addSheet(writer, tableName(table), rows, std::move(widths));
}

} // namespace

std::string routeWorkbook(const route::RouteTables& tables) {
    return routeWorkbook(tables, {});
}

std::string routeWorkbook(const route::RouteTables& tables, const std::vector<CarriedSheet>& carried) {
    // The one style listed is bold and is used as style 1; style 0 is the plain default.
    XlsxWriter writer(XlsxText::Shared, {XlsxStyle{"", true}});
    if (const auto* jd = std::get_if<route::JdTable>(&tables.plan))
        addTable(writer, route::Table::Jd, jdTableRows(*jd),
                 {kShort, kCoordinate, kCoordinate, kStation, kShort, kShort, kShort});
    else
        addTable(writer, route::Table::Elements, elementTableRows(std::get<route::ElementTable>(tables.plan)),
                 {kStation, kCoordinate, kCoordinate, kCoordinate, kStation, kShort, kShort, 8});
    // This sheet and the next two are written even for empty tables; they are optional to the
    // reader, so a header alone reads back as no table.
    addTable(writer, route::Table::Profile, profileTableRows(tables.profile),
             {kStation, kShort, kShort, kShort});
    addTable(writer, route::Table::Sections, sectionTableRows(tables.sections),
             {kStation, kShort, kShort, kShort, kShort, kShort, kShort, kShort, kShort});
    addTable(writer, route::Table::Equations, equationTableRows(tables.equations), {kStation, kStation});
    // Label and name go into neighbouring cells, where the reader looks for them. The sheet has no
    // header, hence 0 rows kept in view.
    if (!tables.name.empty()) {
        writer.startSheet(kRouteSheetName, {{kShort, 30}, 0});
        const XlsxCell cells[] = {XlsxCell::ofText(std::string(kRouteNameLabel), 1),
                                  XlsxCell::ofText(tables.name)};
        writer.addRow(cells);
    }
    if (tables.coordinateSystem) {
        writer.startSheet(kCoordinateSheet, {{kShort, kCoordinate}, 1});
        const auto rows = coordinateSheetRows(*tables.coordinateSystem);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::vector<XlsxCell> cells;
            for (const std::string& text : rows[r])
                cells.push_back(XlsxCell::ofText(text, r == 0 ? 1 : 0));
            writer.addRow(cells);
        }
    }
    // Either table brings both sheets: a formation without superelevation rows leaves the second
    // sheet with its header alone. With neither, both are left out, unlike the empty tables above.
    if (tables.formation.given() || !tables.superelevation.rows.empty()) {
        addTable(writer, route::Table::Formation, formationTableRows(tables.formation),
                 std::vector<double>(15, kShort));
        addTable(writer, route::Table::Superelevation, superelevationTableRows(tables.superelevation),
                 std::vector<double>(13, kShort + 3));
    }
    // A carried sheet must not bear the name of a table or of the coordinate sheet: the reader
    // refuses two sheets of one such name.
    for (const CarriedSheet& sheet : carried)
        addSheet(writer, sheet.name, sheet.rows, {});
    return writer.finish();
}

void writeRouteWorkbook(const std::filesystem::path& file, const route::RouteTables& tables) {
    writeRouteWorkbook(file, tables, {});
}

void writeRouteWorkbook(const std::filesystem::path& file, const route::RouteTables& tables,
                        const std::vector<CarriedSheet>& carried) {
    // Built whole before the file is touched, so a failure while building leaves the old file
    // alone.
    const std::string bytes = routeWorkbook(tables, carried);
    writeFileSynced(file, bytes);
}

} // namespace cheheng::exchange
