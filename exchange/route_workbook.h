#pragma once
// The route workbook (.xlsx): the program's own route file, and what a surveyor
// edits in a spreadsheet. One workbook holds a route, one sheet a table:
//   交点 (the JD table) or 线元 (the element table): one of the two;
//   竖曲线, 横断面, 断链: where the route has them;
//   坐标系: the coordinate system, where the route names one (coordinate_sheet.h).
// Sheet names are matched with the blanks around them left out; other sheets are
// left alone, and which sheet is active does not matter.
//
// Reading. Each sheet holds its table as the CSV tables do (table_cells.h): the
// header in its first row that is not blank, the same column names in any order,
// extra columns left alone, the same cell rules. Cells are taken as spreadsheets
// store them (record/xlsx_workbook.h): numbers, and numbers stored as text; stations
// as numbers of metres or as K-notation text; angles as numbers of decimal degrees
// or as DMS text (under a 度.分秒 header, numbers in that packed form); texts as
// shared or inline strings. A number shown as a percentage (a "2%" typed into a
// spreadsheet is the number 0.02 so shown) reads as the percent it shows, "2%",
// which a crossfall column takes and any other refuses. A formula counts as its
// stored result; one without a
// result (written by a program that does not calculate) stands in its cell as its
// text after "=", which no number, station or angle reads as, so that the cell is
// refused where it is read. A boolean reads as TRUE or FALSE, an error as its code
// (#N/A): neither is a number. 竖曲线, 横断面 and 断链 may be blank or hold their
// header alone: the route then has no such table.
// Refused, each naming the file, the sheet, the row and the column where there is
// one: a file that is no workbook or cannot be read (saying why), a workbook with
// neither or both of 交点 and 线元 (naming the sheets it has), two sheets of one
// name, a sheet that is no worksheet, and whatever the table readers refuse. A table
// is taken whole or refused.
//
// The route's name, where the workbook keeps it, is on sheet 线路, in the cell to
// the right of one that reads 线路名称; a workbook without it gives the route its
// file's name.
//
// Writing. The program's own workbook of a route's tables: the plan's sheet and the
// three others, and where the route has a name the sheet 线路 holding it, each headed in row 1 by the first
// names of its columns (bold, the row kept in view), a sheet of a table the route does not have holding its
// header alone, to be filled in. Numbers are numbers, exactly the values held, so that the file reads back to
// the same doubles: coordinates, lengths, radii, elevations, widths, crossfalls (percent) and side-slope
// ratios (m of 1:m). Stations are numbers of metres (a station with its zone, the text "1040#2": a number
// cannot hold a zone); azimuths are numbers of decimal degrees, so that a spreadsheet can compute with both.
// A straight end is the text ∞, a turn 左 or 右, a vertical curve 抛物线 or 圆. Texts are shared strings, as
// spreadsheet applications save them. The file is saved as the record is: written whole beside its place,
// forced onto the disk, and put in its place (record/record_files.h).
#include <filesystem>
#include <string>
#include <vector>

#include "route/tables.h"
#include "route_files.h"
#include "table_cells.h"

namespace cheheng::exchange {

inline constexpr std::string_view kRouteSheetName = "线路";
inline constexpr std::string_view kRouteNameLabel = "线路名称";

// Reads a route workbook; the route takes the file's name. A file that cannot be
// read is refused with a diagnostic of line 0 saying why.
RouteRead readRouteWorkbook(const std::filesystem::path& file);
// The same from a file's bytes; `file` names it in the diagnostics.
RouteRead readRouteWorkbookBytes(std::string bytes, const std::string& file);

// The route's tables as the bytes of a workbook file.
std::string routeWorkbook(const route::RouteTables& tables);

// Writes the workbook to `file`; throws std::runtime_error with a Chinese message
// naming the file when the disk fails, the old file then as it was.
void writeRouteWorkbook(const std::filesystem::path& file, const route::RouteTables& tables);

// A sheet the route workbook carries after the route's own (the structure table,
// structure_table.h): its rows, the first its header (bold, kept in view), written
// as the route's tables are.
struct CarriedSheet {
    std::string name;
    std::vector<TableRow> rows;
};
std::string routeWorkbook(const route::RouteTables& tables, const std::vector<CarriedSheet>& carried);
void writeRouteWorkbook(const std::filesystem::path& file, const route::RouteTables& tables,
                        const std::vector<CarriedSheet>& carried);

} // namespace cheheng::exchange
