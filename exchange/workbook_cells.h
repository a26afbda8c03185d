#pragma once
// Internal to this library: a workbook's sheet as rows of cell texts, as the table
// readers take them (route_workbook.h says how each kind of cell reads).
#include <string>
#include <vector>

#include "record/xlsx_workbook.h"
#include "table_cells.h"

namespace cheheng::exchange::detail {

CellSheet workbookSheetCells(const std::vector<XlsxRow>& rows, const std::string& file,
                             const std::string& sheet);

} // namespace cheheng::exchange::detail
