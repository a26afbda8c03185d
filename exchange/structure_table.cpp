#include "structure_table.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "record/cell_text.h"
#include "record/xlsx_workbook.h"
#include "route_csv.h"
#include "sheet_reader.h"
#include "text_encoding.h"
#include "text_file.h"
#include "text_fold.h"
#include "workbook_cells.h"

namespace cheheng::exchange {
namespace {

using namespace detail;
using structures::Layout;
using structures::PartKind;

enum Column {
    Name,
    Station,
    Offset,
    Skew,
    Rule,
    Kind,
    PartLabel,
    D1,
    D2,
    Length,
    Width,
    Rows,
    Columns,
    RowSpacing,
    ColumnSpacing,
    D1End,
    D2End,
    Inlet,
    Outlet,
    BarrelWidth,
    InletAngle,
    InletWing,
    OutletAngle,
    OutletWing,
    Top,
    Bottom,
    Count
};

const ColumnSpec specs[Count] = {
    {"构造物", "构造物名称", {"构造物", "构造物名", "墩台", "墩台号", "结构物"}, Unit::None},
    {"桩号", "桩号", {"桩号", "中心桩号", "里程"}, Unit::Length},
    {"偏距", "偏距", {"偏距"}, Unit::Length, false},
    {"右夹角", "右夹角", {"右夹角", "夹角", "斜交角"}, Unit::Angle, false},
    {"布置", "布置", {"布置", "布置方式", "斜交方式"}, Unit::None, false},
    {"部件", "部件", {"部件", "部件类型"}, Unit::None, false},
    {"名称", "部件名称", {"名称", "部件名", "部件名称"}, Unit::None, false},
    {"d1", "d1", {"d1"}, Unit::Length, false},
    {"d2", "d2", {"d2"}, Unit::Length, false},
    {"长", "长", {"长", "长度"}, Unit::Length, false},
    {"宽", "宽", {"宽", "宽度"}, Unit::Length, false},
    {"行数", "行数", {"行数"}, Unit::None, false},
    {"列数", "列数", {"列数"}, Unit::None, false},
    {"行距", "行距", {"行距"}, Unit::Length, false},
    {"列距", "列距", {"列距"}, Unit::Length, false},
    {"d1终", "终点 d1", {"d1终", "终点d1"}, Unit::Length, false},
    {"d2终", "终点 d2", {"d2终", "终点d2"}, Unit::Length, false},
    {"进口", "进口", {"进口", "进口d1"}, Unit::Length, false},
    {"出口", "出口", {"出口", "出口d1"}, Unit::Length, false},
    {"涵宽", "涵宽", {"涵宽", "涵洞宽"}, Unit::Length, false},
    {"进口翼墙角", "进口翼墙角", {"进口翼墙角"}, Unit::Angle, false},
    {"进口翼墙长", "进口翼墙长", {"进口翼墙长"}, Unit::Length, false},
    {"出口翼墙角", "出口翼墙角", {"出口翼墙角"}, Unit::Angle, false},
    {"出口翼墙长", "出口翼墙长", {"出口翼墙长"}, Unit::Length, false},
    {"顶高程", "顶高程", {"顶高程", "顶面高程", "桩顶高程"}, Unit::Length, false},
    {"底高程", "底高程", {"底高程", "底面高程"}, Unit::Length, false},
};

std::optional<Layout> layoutCell(SheetReader& r, const CellRow& row) {
    const std::string f = fold(r.cell(row, Rule));
    if (f == "斜交斜做" || f == "斜做") return Layout::Skewed;
    if (f == "斜交正做" || f == "正做") return Layout::Square;
    if (f == "径向" || f == "法向") return Layout::Radial;
    r.error(row, Rule, "布置应为 斜交斜做、斜交正做 或 径向，不能识别" + inQuotes(r.cell(row, Rule)));
    return std::nullopt;
}

std::optional<PartKind> kindCell(SheetReader& r, const CellRow& row) {
    const std::string f = fold(r.cell(row, Kind));
    if (f == "桩基" || f == "桩" || f == "桩位" || f == "钻孔桩") return PartKind::Piles;
    if (f == "承台") return PartKind::Cap;
    if (f == "基础" || f == "扩大基础") return PartKind::Footing;
    if (f == "台背" || f == "背墙") return PartKind::BackWall;
    if (f == "翼墙") return PartKind::WingLine;
    if (f == "涵洞" || f == "涵") return PartKind::Culvert;
    r.error(row, Kind,
            "部件应为 桩基、承台、基础、台背、翼墙 或 涵洞，不能识别" + inQuotes(r.cell(row, Kind)));
    return std::nullopt;
}

// A count of rows or columns: a whole number, 1 where blank.
int countCell(SheetReader& r, const CellRow& row, int s) {
    const std::optional<double> v = r.number(row, s, false);
    if (!v) return 1;
    if (*v != std::floor(*v) || *v < 1 || *v > 1000) {
        r.error(row, s, r.what(s) + "应为 1 到 1000 的整数" + inQuotes(r.cell(row, s)));
        return 1;
    }
    return static_cast<int>(*v);
}

// The cells a part of its kind does not use: given, they are a mistake (a column
// slipped, a kind mistyped), told rather than left unread.
void unusedCells(SheetReader& r, const CellRow& row, PartKind kind) {
    std::vector<int> used{D1, D2, Top, Bottom};
    switch (kind) {
    case PartKind::Piles:
        used.insert(used.end(), {Rows, Columns, RowSpacing, ColumnSpacing});
        break;
    case PartKind::Cap:
    case PartKind::Footing:
        used.insert(used.end(), {Length, Width});
        break;
    case PartKind::BackWall:
    case PartKind::WingLine:
        used.insert(used.end(), {D1End, D2End});
        break;
    case PartKind::Culvert:
        used = {Top, Bottom, Inlet, Outlet, BarrelWidth, InletAngle, InletWing, OutletAngle, OutletWing};
        break;
    }
    for (int s = D1; s <= OutletWing; ++s) {
        if (std::find(used.begin(), used.end(), s) != used.end() || r.cell(row, s).empty()) continue;
        r.error(row, s, structures::kindName(kind) + "不用" + inQuotes(r.headerText(s)) + "列，此格应为空");
    }
}

structures::Part partOf(SheetReader& r, const CellRow& row, PartKind kind) {
    structures::Part part;
    part.kind = kind;
    part.line = row.line;
    part.name = std::string(r.cell(row, PartLabel));
    const auto number = [&](int s, bool needed, double otherwise = 0) {
        return r.number(row, s, needed).value_or(otherwise);
    };
    const auto at = [&] { return structures::FramePoint{number(D1, false), number(D2, false)}; };
    switch (kind) {
    case PartKind::Piles: {
        structures::PileGrid g;
        g.rows = countCell(r, row, Rows);
        g.columns = countCell(r, row, Columns);
        g.rowSpacing = number(RowSpacing, g.rows > 1);
        g.columnSpacing = number(ColumnSpacing, g.columns > 1);
        g.centre = at();
        part.shape = g;
        break;
    }
    case PartKind::Cap:
    case PartKind::Footing:
        part.shape = structures::Rectangle{number(Length, true), number(Width, true), at()};
        break;
    case PartKind::BackWall:
    case PartKind::WingLine:
        part.shape = structures::WallLine{{number(D1, true), number(D2, false)},
                                          {number(D1End, true), number(D2End, false)}};
        break;
    case PartKind::Culvert: {
        structures::Culvert c;
        c.inlet = number(Inlet, true);
        c.outlet = number(Outlet, true);
        c.width = number(BarrelWidth, false);
        c.inletWings.length = number(InletWing, false);
        c.outletWings.length = number(OutletWing, false);
        c.inletWings.angle = r.angle(row, InletAngle, c.inletWings.length > 0).value_or(0);
        c.outletWings.angle = r.angle(row, OutletAngle, c.outletWings.length > 0).value_or(0);
        part.shape = c;
        break;
    }
    }
    part.top = r.number(row, Top, false);
    part.bottom = r.number(row, Bottom, false);
    unusedCells(r, row, kind);
    return part;
}

} // namespace

Read<structures::StructureTable> structureTableFromCells(const CellSheet& sheet) {
    Read<structures::StructureTable> read;
    SheetReader r(sheet, specs, read.errors, read.warnings);
    if (!r.readHeader() || !r.hasRows()) return read;
    read.headers = r.headers();
    structures::StructureTable table;
    std::map<std::string, std::size_t> placed; // name → index, and the line placing it
    std::map<std::string, int> placedLine;
    for (const CellRow* rowPointer : r.rows()) {
        const CellRow& row = *rowPointer;
        const std::string name(r.cell(row, Name));
        if (name.empty()) {
            r.error(row, Name, "缺少构造物名称");
            continue;
        }
        structures::Structure* s = nullptr;
        if (!r.cell(row, Station).empty()) {
            if (placedLine.count(name)) {
                r.error(row, Station,
                        "构造物" + inQuotes(name) + "已在第" + std::to_string(placedLine[name]) +
                            "行给出桩号；其部件各行的桩号应为空");
                continue;
            }
            structures::Structure added;
            added.name = name;
            added.line = row.line;
            added.station = r.station(row, Station, true).value_or(StationValue{});
            added.offset = r.number(row, Offset, false).value_or(0);
            added.skew = r.angle(row, Skew, false).value_or(90);
            if (!r.cell(row, Rule).empty()) {
                added.layout = layoutCell(r, row).value_or(Layout::Square);
            } else if (added.skew != 90) {
                r.error(
                    row, Rule,
                    "右夹角不是 90°，须写明布置：斜交斜做（沿路线方向放样）或斜交正做（垂直于构造物轴线），"
                    "两者放出的点不同");
            }
            placed[name] = table.structures.size();
            placedLine[name] = row.line;
            table.structures.push_back(std::move(added));
            s = &table.structures.back();
        } else {
            const auto found = placed.find(name);
            if (found == placed.end()) {
                r.error(row, Station, "构造物" + inQuotes(name) + "在此之前没有给出桩号：其第一行须给出桩号");
                continue;
            }
            s = &table.structures[found->second];
            for (int c : {Offset, Skew, Rule})
                if (!r.cell(row, c).empty())
                    r.error(row, c,
                            r.what(c) + "只写在给出桩号的行（第" + std::to_string(placedLine[name]) + "行）");
        }
        if (r.cell(row, Kind).empty()) {
            if (s->line != row.line)
                r.error(row, Kind, "缺少部件：此行没有给出桩号，应是" + name + "的一个部件");
            continue;
        }
        if (const std::optional<PartKind> kind = kindCell(r, row)) s->parts.push_back(partOf(r, row, *kind));
    }
    if (read.errors.empty()) {
        // The faults of the values themselves, by the rows they come from.
        const auto header = [&](const std::string& column) {
            for (const auto& [own, written] : read.headers)
                if (own == column) return written;
            return column;
        };
        for (const structures::Problem& p : structures::check(table))
            read.errors.push_back(
                {sheet.file, sheet.sheet, p.line, p.column.empty() ? "" : header(p.column), p.text});
    }
    if (read.errors.empty()) read.value = std::move(table);
    return read;
}

Read<structures::StructureTable> readStructureCsvBytes(std::string_view bytes, const std::string& file) {
    Read<structures::StructureTable> read;
    const std::optional<CellSheet> sheet = csvCells(bytes, file, read.errors);
    if (!sheet) return read;
    return structureTableFromCells(*sheet);
}

namespace {

std::optional<std::size_t> structureSheet(const XlsxWorkbook& book) {
    for (std::size_t i = 0; i < book.sheets().size(); ++i)
        if (trimCell(book.sheets()[i].name) == kStructureSheetName) return i;
    return std::nullopt;
}

} // namespace

Read<structures::StructureTable> readStructureWorkbookBytes(std::string bytes, const std::string& file) {
    Read<structures::StructureTable> read;
    std::optional<XlsxWorkbook> book;
    try {
        book.emplace(XlsxWorkbook::read(std::move(bytes)));
    } catch (const UnreadableWorkbook& e) {
        read.errors.push_back({file, "", 0, "", "不能作为工作簿读取：" + validUtf8(e.what())});
        return read;
    }
    const std::optional<std::size_t> at = structureSheet(*book);
    if (!at) {
        read.errors.push_back({file, "", 0, "", "工作簿中没有“构造物”工作表"});
        return read;
    }
    const std::string& name = book->sheets()[*at].name;
    try {
        return structureTableFromCells(sheetCells(book->rows(*at), file, name));
    } catch (const UnreadableWorkbook& e) {
        read.errors.push_back({file, name, 0, "", "工作表不能读取：" + validUtf8(e.what())});
        return read;
    }
}

std::vector<TableRow> structureTableRows(const structures::StructureTable& table) {
    const auto number = [](double v) { return TableCell{v == 0 ? 0.0 : v}; };
    std::vector<TableRow> rows;
    TableRow& header = rows.emplace_back();
    for (const ColumnSpec& spec : specs)
        header.emplace_back(std::string(spec.name));
    for (const structures::Structure& s : table.structures) {
        TableRow row(Count);
        row[Name] = s.name;
        row[Station] =
            s.station.zone <= 0
                ? number(s.station.value)
                : TableCell{cellText(number(s.station.value)) + "#" + std::to_string(s.station.zone)};
        row[Offset] = number(s.offset);
        row[Skew] = number(s.skew);
        row[Rule] = structures::layoutName(s.layout);
        rows.push_back(std::move(row));
        for (const structures::Part& part : s.parts) {
            TableRow p(Count);
            p[Name] = s.name;
            p[Kind] = structures::kindName(part.kind);
            if (!part.name.empty()) p[PartLabel] = part.name;
            if (const auto* g = std::get_if<structures::PileGrid>(&part.shape)) {
                p[D1] = number(g->centre.d1);
                p[D2] = number(g->centre.d2);
                p[Rows] = number(g->rows);
                p[Columns] = number(g->columns);
                p[RowSpacing] = number(g->rowSpacing);
                p[ColumnSpacing] = number(g->columnSpacing);
            } else if (const auto* r = std::get_if<structures::Rectangle>(&part.shape)) {
                p[D1] = number(r->centre.d1);
                p[D2] = number(r->centre.d2);
                p[Length] = number(r->length);
                p[Width] = number(r->width);
            } else if (const auto* w = std::get_if<structures::WallLine>(&part.shape)) {
                p[D1] = number(w->from.d1);
                p[D2] = number(w->from.d2);
                p[D1End] = number(w->to.d1);
                p[D2End] = number(w->to.d2);
            } else if (const auto* c = std::get_if<structures::Culvert>(&part.shape)) {
                p[Inlet] = number(c->inlet);
                p[Outlet] = number(c->outlet);
                p[BarrelWidth] = number(c->width);
                p[InletAngle] = number(c->inletWings.angle);
                p[InletWing] = number(c->inletWings.length);
                p[OutletAngle] = number(c->outletWings.angle);
                p[OutletWing] = number(c->outletWings.length);
            }
            if (part.top) p[Top] = number(*part.top);
            if (part.bottom) p[Bottom] = number(*part.bottom);
            rows.push_back(std::move(p));
        }
    }
    return rows;
}

bool workbookHasStructures(std::string bytes) {
    try {
        return structureSheet(XlsxWorkbook::read(std::move(bytes))).has_value();
    } catch (const UnreadableWorkbook&) {
        return false;
    }
}

Read<structures::StructureTable> readStructureFile(const std::filesystem::path& path) {
    const std::string file = pathText(path);
    std::string why;
    std::optional<std::string> bytes = readFileBytes(path, why);
    if (!bytes) {
        Read<structures::StructureTable> read;
        read.errors.push_back({file, "", 0, "", why});
        return read;
    }
    std::string ext = pathText(path.extension());
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == ".xlsx") return readStructureWorkbookBytes(std::move(*bytes), file);
    return readStructureCsvBytes(*bytes, file);
}

} // namespace cheheng::exchange
