#pragma once
// What the readers of route tables and point files must do with any bytes at all,
// checked by their fuzz targets and, on the files they found, by the exchange tests.
#include <string>
#include <string_view>

#include "route/tables.h"

namespace cheheng::exchange {

// The first difference between two routes' tables, in words ("profile row 2 differs");
// empty when they hold the same values (line numbers and names aside).
std::string tablesDifference(const route::RouteTables& a, const route::RouteTables& b);

// Reads `bytes` as each of the five route tables (JD, elements, profile, sections,
// equations) and says what is wrong; empty when nothing is. A table is refused
// with errors that name the file and say why, or taken whole with finite values and
// rising line numbers, and then written as CSV and read back to the same values.
// Decoding gives strict UTF-8 whatever the bytes.
std::string routeCsvFault(std::string_view bytes);

// The bytes as a workbook file or, where they are none (they do not begin as a zip
// file does), as the XML of one sheet in a workbook made around it, so that a fuzzer
// reaches the sheet's cells without forging a zip file's checksums: the first byte
// chooses the sheet (交点 or 线元 alone, or 竖曲线, 横断面 or 断链 beside a JD table
// that builds), the rest is the sheet's part; the workbook's shared strings are the
// tables' headers and words of their cells.
std::string routeWorkbookOf(std::string_view bytes);

// Reads `bytes` (as routeWorkbookOf gives them) as a route workbook and says what is
// wrong; empty when nothing is.
// The route is refused with errors that name the file and say why, or taken with
// finite values and rising row numbers in every table; taken, it is written as the
// program's own workbook and read back to the same tables, and the road model
// builds it or refuses it without an exception.
std::string routeWorkbookFault(std::string_view bytes);

// Reads `bytes` as a point file in every format and order and says what is wrong;
// empty when nothing is. Every line is read as a point or reported with its number;
// a file refused as a whole keeps no points; the points read, written again (in
// the same format, and as UTF-8 controller text) and read back, are the same.
std::string pointFileFault(std::string_view bytes);

} // namespace cheheng::exchange
