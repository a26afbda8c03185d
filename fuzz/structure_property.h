#pragma once
// What the structure table's reader and the set-out must do with any bytes at all,
// checked by the fuzz target structure_table_fuzz and, on mutated tables, by the
// exchange tests.
#include <string>
#include <string_view>

namespace cheheng::exchange {

// Reads `bytes` as a structure table (CSV) and says what is wrong; empty when
// nothing is. A table is refused with errors that name the file and say why, or
// taken whole, passing structures::check, and then written as rows and read back to
// the same rows; a table taken is set out on a straight with a curve, every point
// finite, each cap closing and each point's round trip under a millimetre.
std::string structureTableFault(std::string_view bytes);

} // namespace cheheng::exchange
