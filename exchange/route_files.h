#pragma once
// A route's tables read from its files, whichever form they take, with where each
// table came from, so that the road model's own diagnostics (Route::build) can be
// placed in the file, the sheet, the row and the column they are about; and a
// route's tables written as a folder of CSV tables.
//
// The forms: the CSV tables, one file a table (route_csv.h), given one by one or as
// a folder; the route workbook (route_workbook.h); a LandXML file (landxml.h).
//
// A folder of CSV tables holds the tables under the names of the route workbook's
// sheets: 交点.csv or 线元.csv (one of the two), and where given 竖曲线.csv,
// 横断面.csv, 断链.csv, 标准横断面.csv, 超高加宽.csv (names matched without regard to ASCII case of ".csv").
// Other files are left alone. A table file of the folder that holds its header alone is an empty table, as
// the folder's writer leaves one for a table the route does not have.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_diagnostic.h"
#include "route/tables.h"
#include "route/types.h"
#include "table_cells.h"

namespace cheheng::exchange {

// The names of the tables as sheets of the route workbook and as files (with
// ".csv") of a folder of CSV tables.
inline constexpr std::string_view kJdTableName = "交点";
inline constexpr std::string_view kElementTableName = "线元";
inline constexpr std::string_view kProfileTableName = "竖曲线";
inline constexpr std::string_view kSectionTableName = "横断面";
inline constexpr std::string_view kEquationTableName = "断链";
inline constexpr std::string_view kFormationTableName = "标准横断面";
inline constexpr std::string_view kSuperelevationTableName = "超高加宽";
std::string_view tableName(route::Table table);

// The name a route takes from its file or folder: the file's name without its
// extension, the folder's name.
std::string routeName(const std::filesystem::path& path);

// Where a table came from.
struct TableSource {
    route::Table table = route::Table::Jd;
    std::string file;      // as the user named it (UTF-8)
    std::string sheet;     // the workbook's sheet; empty for a text file
    ColumnHeaders headers; // its headers as the file writes them
    // False where the file holds no rows and columns (LandXML's elements): the
    // road model's diagnostics then name no column.
    bool columns = true;
};

// A route's tables as read: whole when ok(), otherwise the errors say why.
struct RouteRead {
    route::RouteTables tables;
    std::vector<FileDiagnostic> errors, warnings;
    std::vector<TableSource> sources;
    bool ok() const { return errors.empty(); }

    // A diagnostic of the road model about these tables, placed where its table came
    // from: the file and the sheet, its row's line, its column by the file's header
    // (the file of the plan where no table of its kind was read).
    FileDiagnostic place(const route::Diagnostic& diagnostic) const;

    // Takes one table read: its diagnostics, its source, and where it was taken
    // whole, its value into `into`.
    template <class T> void take(Read<T> read, T& into, TableSource source) {
        errors.insert(errors.end(), read.errors.begin(), read.errors.end());
        warnings.insert(warnings.end(), read.warnings.begin(), read.warnings.end());
        source.headers = std::move(read.headers);
        sources.push_back(std::move(source));
        if (read.value) into = std::move(*read.value);
    }
};

// Reads `sheet` as the table of kind `source.table` into `into` (a JD or element
// table becomes its plan).
void readTable(RouteRead& into, const CellSheet& sheet, TableSource source);

// Reads the CSV table `file` as the table of kind `table` into `into` (a JD or
// element table becomes its plan).
void readCsvTable(RouteRead& into, route::Table table, const std::filesystem::path& file);

// The route of a folder of CSV tables. Refused as a whole (an error naming the
// folder) when it is no folder, or holds neither or both of 交点.csv and 线元.csv.
// The route's name is the folder's.
RouteRead readRouteFolder(const std::filesystem::path& folder);

// Writes the route's tables as a folder of CSV tables (route_csv.h: UTF-8 with a
// byte order mark, CR LF, the readers' headers), the folder made where missing: the
// plan's table, and the profile, the cross-section and the station equations, each
// as its header alone where the route has none (so that no file left from another
// route stands in its place). Every file is written beside its place first and put
// there only when all are whole, each forced onto the disk: a failure leaves the
// folder as it was. Throws std::runtime_error with a Chinese message naming the
// file, also when the folder holds the other plan table (交点.csv beside a route of
// elements), which would make the folder two routes.
void writeRouteFolder(const std::filesystem::path& folder, const route::RouteTables& tables);

// The route of a LandXML file: the alignment named, or the only one (landxml.h).
// Its plan, profile and station equations are placed in the file without columns.
// `names`, where given, receives the names of all the file's alignments from the
// same reading (none where the file is refused as a whole).
RouteRead readRouteLandXml(const std::filesystem::path& file, std::string_view alignment,
                           std::vector<std::string>* names = nullptr);

} // namespace cheheng::exchange
