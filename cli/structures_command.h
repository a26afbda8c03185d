#pragma once
// cheheng-route structures: a structure table set out on the route.
//
//   cheheng-route structures ROUTE [--structures FILE] [--format F] [-o FILE] [--k]
//
// FILE is a CSV structure table or a workbook with a sheet 构造物
// (exchange/structure_table.h); without it, the route's own workbook must carry
// that sheet. Out: the 构造物放样表 as CSV (default; to a file UTF-8 with a byte
// order mark and CR LF), a point file (cass, pnezd, penzd, pne, pen), or the
// workbook of the table and its checks (xlsx, to a file only). The checks (each cap
// walked round, the distances between piles) go to the error stream, each line
// begun "检核：".
//
// Exit status: 0 every structure set out; 1 some structure could not be (its station
// off the route: told, the others written); 2 the table refused, or the output not
// written (the old file then as it was).
#include <iosfwd>
#include <optional>
#include <string>

#include "exchange/point_files.h"
#include "exchange/route_workbook.h"
#include "route/route.h"

namespace cheheng::cli {

struct StructuresRequest {
    // The table's file; empty: the sheet 构造物 of `routeWorkbook`.
    std::optional<std::string> table;
    std::optional<std::string> routeWorkbook; // the route's file where it is a workbook
    enum class Format { Table, Points, Workbook } format = Format::Table;
    exchange::PointFileOptions points;
    std::optional<std::string> output;
    bool kNotation = false;
};

int runStructures(const route::Route& route, const StructuresRequest& request, std::ostream& out,
                  std::ostream& err);

// The 构造物 sheet of the route workbook `file`, as a converted workbook carries it:
// none where the workbook has no such sheet; a table refused is told on `err` and
// the conversion stops (false), so that no sheet is dropped unseen.
bool carriedStructures(const std::string& file, std::vector<exchange::CarriedSheet>& carried,
                       std::ostream& err);

} // namespace cheheng::cli
