#include "coordinate_sheet.h"

#include "geodesy/system_items.h"
#include "text_fold.h"

namespace cheheng::exchange {

CoordinateSheetReading readCoordinateSheet(const CellSheet& sheet) {
    std::vector<geodesy::SystemItem> items;
    for (const CellRow& row : sheet.rows) {
        std::string name, value;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (row.columns[i] == 0) name = row.cells[i];
            if (row.columns[i] == 1) value = row.cells[i];
        }
        if (items.empty() && detail::trimCell(name) == "项目") continue; // the header
        items.push_back({name, value, row.line});
    }
    const geodesy::SystemReading r = geodesy::readSystemItems(items);
    CoordinateSheetReading out;
    out.system = r.system;
    for (const geodesy::SystemItemError& e : r.errors)
        out.errors.push_back({sheet.file, sheet.sheet, e.line, e.item, e.text});
    return out;
}

std::vector<std::vector<std::string>> coordinateSheetRows(const geodesy::CoordinateSystem& system) {
    std::vector<std::vector<std::string>> rows{{"项目", "值"}};
    for (const geodesy::SystemItem& item : geodesy::systemItems(system))
        rows.push_back({item.name, item.value});
    return rows;
}

} // namespace cheheng::exchange
