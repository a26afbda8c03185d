#pragma once
// What the readers of route tables and point files must do with any bytes at all,
// checked by their fuzz targets and, on the files they found, by the exchange tests.
#include <string>
#include <string_view>

namespace cheheng::exchange {

// Reads `bytes` as each of the five route tables (JD, elements, profile, sections,
// equations) and says what is wrong; empty when nothing is. A table is refused
// with errors that name the file and say why, or taken whole with finite values and
// rising line numbers, and then written as CSV and read back to the same values.
// Decoding gives strict UTF-8 whatever the bytes.
std::string routeCsvFault(std::string_view bytes);

// Reads `bytes` as a point file in every format and order and says what is wrong;
// empty when nothing is. Every line is read as a point or reported with its number;
// a file refused as a whole keeps no points; the points read, written again (in
// the same format, and as UTF-8 controller text) and read back, are the same.
std::string pointFileFault(std::string_view bytes);

} // namespace cheheng::exchange
