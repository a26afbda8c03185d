#include "coordinate_sheet.h"

#include <set>

#include "geodesy/system_items.h"
#include "text_fold.h"

namespace cheheng::exchange {

CoordinateSheetReading readCoordinateSheet(const CellSheet& sheet) {
    std::vector<geodesy::SystemItem> items;
    CoordinateSheetReading out;
    std::set<int> titled; // columns past 值 with a title in the header: remarks
    for (const CellRow& row : sheet.rows) {
        std::string name, value;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (row.columns[i] == 0) name = row.cells[i];
            if (row.columns[i] == 1) value = row.cells[i];
        }
        if (items.empty() && detail::trimCell(name) == "项目") { // the header
            for (std::size_t i = 0; i < row.cells.size(); ++i)
                if (row.columns[i] > 1 && !detail::trimCell(row.cells[i]).empty())
                    titled.insert(row.columns[i]);
            continue;
        }
        // A cell beside the value without a title is a value split in two (a decimal
        // comma in a CSV saved as a workbook), never left unread.
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            if (row.columns[i] > 1 && !titled.count(row.columns[i]) &&
                !detail::trimCell(row.cells[i]).empty()) {
                out.errors.push_back({sheet.file, sheet.sheet, row.line, std::string(detail::trimCell(name)),
                                      "“值”之后还有“" + row.cells[i] +
                                          "”：数中若用了逗号作小数点（如“1,0002”），请改用小数点；"
                                          "说明请写在有标题的列"});
                break;
            }
        items.push_back({name, value, row.line});
    }
    const geodesy::SystemReading r = geodesy::readSystemItems(items);
    out.system = out.errors.empty() ? r.system : std::nullopt;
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
