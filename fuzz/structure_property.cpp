#include "structure_property.h"

#include <cmath>

#include "exchange/structure_table.h"
#include "route/route.h"
#include "structures/setout.h"

namespace cheheng::exchange {
namespace {

// K0+000 north from the origin, a curve of R 200 to the right, on to the east:
// room for any station a table names below K1+400; others are off the route.
const route::Route& testRoute() {
    static const route::Route r = [] {
        route::RouteTables t;
        route::JdTable jd;
        jd.rows.push_back({"BP", {0, 0}, route::StationValue{0, 0}, 0, 0, 0, 1});
        jd.rows.push_back({"JD1", {700, 0}, std::nullopt, 200, 40, 40, 2});
        jd.rows.push_back({"EP", {700, 800}, std::nullopt, 0, 0, 0, 3});
        t.plan = jd;
        return *route::Route::build(t).value;
    }();
    return r;
}

bool finite(route::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

std::string structureTableFault(std::string_view bytes) {
    const Read<structures::StructureTable> read = readStructureCsvBytes(bytes, "s.csv");
    if (!read.ok()) {
        if (read.errors.empty()) return "refused without an error";
        for (const FileDiagnostic& e : read.errors)
            if (e.file != "s.csv" || e.text.empty()) return "an error without its file or its reason";
        return {};
    }
    const structures::StructureTable& table = *read.value;
    if (!structures::check(table).empty()) return "a table taken that its check refuses";
    const std::vector<TableRow> rows = structureTableRows(table);
    CellSheet sheet;
    sheet.file = "s.csv";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        CellRow row{static_cast<int>(r) + 1, {}, {}};
        for (const TableCell& c : rows[r])
            row.cells.push_back(cellText(c));
        sheet.rows.push_back(std::move(row));
    }
    const Read<structures::StructureTable> again = structureTableFromCells(sheet);
    if (!again.ok()) return "the rows written are refused: " + describe(again.errors.front());
    if (structureTableRows(*again.value) != rows) return "the rows written read back to another table";
    std::size_t points = 0;
    for (const structures::StructureSetout& s : structures::setOut(testRoute(), table)) {
        if (!s.error.empty()) continue;
        for (const structures::SetoutPoint& p : s.points) {
            // A grid or a culvert of some thousand metres is a table's mistake the
            // program still answers; a fuzzer's input is bounded by its time.
            if (++points > 20000) return {};
            if (!finite(p.point)) return "a point not finite: " + p.name;
            if (p.roundTrip && !(*p.roundTrip < 1e-3))
                return "a round trip of " + std::to_string(*p.roundTrip);
        }
        for (const structures::CapCheck& c : s.caps)
            if (!(c.closure < 1e-6)) return "a cap that does not close: " + c.structure;
    }
    return {};
}

} // namespace cheheng::exchange
