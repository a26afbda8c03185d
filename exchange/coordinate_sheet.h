#pragma once
// The route workbook's sheet 坐标系: the plane the route's coordinates are on, as
// the items of geodesy/system_items.h, one a row: "项目" in column A, "值" in B,
// under a header row 项目, 值 (bold). A route without a coordinate system has no
// such sheet; a workbook without one reads as a route without one.
#include <string>
#include <vector>

#include "geodesy/coordinate_system.h"
#include "table_cells.h"

namespace cheheng::exchange {

// The sheet's name.
inline constexpr const char* kCoordinateSheet = "坐标系";

// The system from the sheet's cells; errors name the sheet, the row and the item.
struct CoordinateSheetReading {
    std::optional<geodesy::CoordinateSystem> system;
    std::vector<FileDiagnostic> errors;
};
CoordinateSheetReading readCoordinateSheet(const CellSheet& sheet);

// The sheet's rows, the header first: texts, numbers as their plain text (so that
// DMS and a name read back as typed).
std::vector<std::vector<std::string>> coordinateSheetRows(const geodesy::CoordinateSystem& system);

} // namespace cheheng::exchange
