/*
 * Setout results become a CSV text, a workbook of two sheets, plain check sentences or point
 * records. For the two tables, setoutRows and checkRows first build rows of Cell that know nothing
 * of the output format; cellString and xlsxCell then render them. The CSV and the workbook's first
 * sheet share setoutRows, so they differ only in how stations and cells are written.
 */
#include "structure_setout.h"

#include <cmath>
#include <variant>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"
#include "csv.h"
#include "record/xlsx_workbook.h"
#include "text_encoding.h"
#include "text_file.h"

namespace cheheng::exchange {
namespace {

using structures::SetoutPoint;
using structures::StructureSetout;

// A cell of the tables: nothing, a number to so many decimals, or a text.
struct Cell {
    std::variant<std::monostate, double, std::string> value;
    // Read for numbers only. Besides the rounding it selects the workbook style in xlsxCell.
    int decimals = 4;
};

// A missing value becomes an empty cell, not 0, so a reader can tell "not known" from a real zero.
Cell number(std::optional<double> v, int decimals = 4) {
    if (!v) return {};
    return {*v, decimals};
}
Cell text(std::string t) {
    return {std::move(t), 0};
}

// The order here is the order in which setoutRows fills its cells, and setoutWorkbook lists one
// width for each entry. A new column has to be added in all three places.
const char* const kHeader[] = {"构造物",   "部件",   "点名",   "桩号", "偏距", "X",      "Y",      "H",
                               "高程说明", "顶高程", "底高程", "d1",   "d2",   "往返差", "闭合差", "说明"};

// Each point's row; `station` writes its station.
template <class StationCell>
std::vector<std::vector<Cell>> setoutRows(const std::vector<StructureSetout>& setouts, StationCell station) {
    std::vector<std::vector<Cell>> rows;
    for (const StructureSetout& s : setouts) {
        // A setout with an error gives a single row, the structure's name in the first column and
        // the message in the last; its points are not listed.
        if (!s.error.empty()) {
            std::vector<Cell> row(std::size(kHeader));
            row[0] = text(s.structure ? s.structure->name : "");
            row.back() = text(s.error);
            rows.push_back(std::move(row));
            continue;
        }
        for (const SetoutPoint& p : s.points) {
            std::optional<double> closure, top, bottom;
            // A negative partIndex marks a point that belongs to no part, so its top and bottom
            // stay empty. Otherwise s.structure must be set and the index must lie within its
            // parts, as neither is checked here.
            if (p.partIndex >= 0) {
                const structures::Part& part = s.structure->parts[static_cast<std::size_t>(p.partIndex)];
                top = part.top;
                bottom = part.bottom;
            }
            // The closure belongs to the whole cap, so it is repeated on each point whose
            // structure and part names match. Points without a matching cap get an empty cell; if
            // several caps match, the last one counts.
            for (const structures::CapCheck& c : s.caps)
                if (c.part == p.part && p.structure == c.structure) closure = c.closure;
            rows.push_back({text(p.structure), text(p.part), text(p.name),
                            p.station ? station(*p.station) : Cell{}, number(p.offset), number(p.point.x),
                            number(p.point.y), number(p.elevation), text(elevationSourceName(p.source)),
                            number(top), number(bottom), number(p.at.d1), number(p.at.d2),
                            number(p.roundTrip), number(closure), text(p.note)});
        }
    }
    return rows;
}

std::string cellString(const Cell& c) {
    if (const double* v = std::get_if<double>(&c.value)) return formatFixed(*v, c.decimals);
    if (const std::string* t = std::get_if<std::string>(&c.value)) return *t;
    return {};
}

// The value as the CSV writes it, back as a number.
double rounded(double value, int decimals) {
    // With 4 decimals, 12.34561 becomes the text "12.3456" and then the number 12.3456. Should the
    // text not read back as a number, the value is used unrounded.
    return parseNumber(formatFixed(value, decimals)).value_or(value);
}

// Header, Fixed4 and Fixed6 follow the order of the style list that setoutWorkbook gives to
// XlsxWriter, so the two must be changed together.
enum Style { Normal, Header, Fixed4, Fixed6 };

// The number is rounded before it is stored, so the cell holds the value shown in the CSV and not
// extra digits hidden by its format. Only 6 decimals select Fixed6; any other count is displayed
// with 4.
XlsxCell xlsxCell(const Cell& c) {
    if (const double* v = std::get_if<double>(&c.value))
        return XlsxCell::ofNumber(rounded(*v, c.decimals), c.decimals == 6 ? Fixed6 : Fixed4);
    if (const std::string* t = std::get_if<std::string>(&c.value)) return XlsxCell::ofText(*t);
    return {};
}

// The header has to be the first row added after startSheet. Each row must have its cells in
// header order, since they are placed by position alone.
void addSheet(XlsxWriter& w, std::string_view name, std::span<const char* const> header,
              const std::vector<std::vector<Cell>>& rows, std::vector<double> widths) {
    w.startSheet(name, {std::move(widths), 1});
    std::vector<XlsxCell> cells;
    for (const char* h : header)
        cells.push_back(XlsxCell::ofText(h, Header));
    w.addRow(cells);
    for (const std::vector<Cell>& row : rows) {
        cells.clear();
        for (const Cell& c : row)
            cells.push_back(xlsxCell(c));
        w.addRow(cells);
    }
}

const char* const kCheckHeader[] = {"构造物", "部件", "检核", "计算值", "设计值", "差"};

// Each cap gives nine rows, a length and an azimuth for each of four sides and then the closure;
// each pile check gives three. Unlike setoutRows this does not look at the error, so a failed
// setout adds whatever checks it holds.
std::vector<std::vector<Cell>> checkRows(const std::vector<StructureSetout>& setouts) {
    std::vector<std::vector<Cell>> rows;
    for (const StructureSetout& s : setouts) {
        for (const structures::CapCheck& c : s.caps) {
            for (int k = 0; k < 4; ++k) {
                const structures::Side& side = c.sides[k];
                // Corners are numbered from 1 and the last side returns to the first: k = 0 gives
                // "1-2", and k = 3 gives (3 + 1) % 4 + 1 = 1, hence "4-1".
                const std::string label =
                    "边 " + std::to_string(k + 1) + "-" + std::to_string((k + 1) % 4 + 1);
                // The difference is computed minus design, so a side of 10.002 against 10.000
                // shows 0.002, and a negative value means the side is too short.
                rows.push_back({text(c.structure), text(c.part), text(label + " 边长"), number(side.length),
                                number(side.designLength), number(side.length - side.designLength)});
                // The 6 decimals also bring the cell its own style. An azimuth has no design value
                // to compare with, so the last two cells stay empty.
                rows.push_back({text(c.structure), text(c.part), text(label + " 方位角"),
                                number(side.azimuth, 6), Cell{}, Cell{}});
            }
            // A closed outline should return to its start, so the design value is 0 and the
            // difference equals the closure itself.
            rows.push_back({text(c.structure), text(c.part), text("闭合差（自角点 1 绕行一周）"),
                            number(c.closure), number(0.0), number(c.closure)});
        }
        for (const structures::PileCheck& p : s.piles) {
            // For piles the design spacing and the error are at hand but no single computed
            // spacing, so the computed column is left empty in these three rows.
            rows.push_back({text(p.structure), text(p.part), text("列距（行内相邻桩）"), Cell{},
                            number(p.columnSpacing), number(p.columnError)});
            rows.push_back({text(p.structure), text(p.part), text("行距（相邻两行的垂距）"), Cell{},
                            number(p.rowSpacing), number(p.rowError)});
            rows.push_back({text(p.structure), text(p.part), text("行间地面距（列内相邻桩）"), Cell{},
                            number(p.rowGround), number(p.rowGroundError)});
        }
    }
    return rows;
}

} // namespace

std::string setoutCsv(const std::vector<StructureSetout>& setouts, SetoutTableOptions options, bool bom) {
    // The byte order mark has to be the very first bytes of the text, ahead of the header line.
    std::string out(bom ? byteOrderMark(Encoding::Utf8Bom) : "");
    const std::vector<std::string> header(std::begin(kHeader), std::end(kHeader));
    out += csvLine(header, Separator::Comma, options.lineEnd);
    const auto station = [&](route::StationValue s) {
        if (options.kNotation) return text(formatStation(s, 4));
        std::string t = formatFixed(s.value, 4);
        // The zone is added only when positive: value 1040 in zone 2 gives "1040.0000#2", in zone
        // 0 just "1040.0000".
        if (s.zone > 0) t += "#" + std::to_string(s.zone);
        return text(t);
    };
    std::vector<std::string> line;
    for (const std::vector<Cell>& row : setoutRows(setouts, station)) {
        line.clear();
        for (const Cell& c : row)
            line.push_back(cellString(c));
        out += csvLine(line, Separator::Comma, options.lineEnd);
    }
    return out;
}

std::string setoutWorkbook(const std::vector<StructureSetout>& setouts) {
    XlsxWriter w(XlsxText::Shared,
                 {XlsxStyle{"", true}, XlsxStyle{"0.0000", false}, XlsxStyle{"0.000000", false}});
    // Stations are always K-notation text here; the choice in SetoutTableOptions applies to the
    // CSV alone.
    const auto station = [](route::StationValue s) { return text(formatStation(s, 4)); };
    addSheet(w, kStructureSetoutSheetName, kHeader, setoutRows(setouts, station),
             {8, 8, 18, 16, 10, 14, 14, 10, 10, 10, 10, 10, 10, 10, 10, 24});
    addSheet(w, kStructureCheckSheetName, kCheckHeader, checkRows(setouts), {8, 8, 28, 14, 12, 10});
    return w.finish();
}

// An error comes first but does not suppress the check lines after it. The result is empty when
// there is no error, cap or pile check.
std::vector<std::string> checkTexts(const StructureSetout& s) {
    std::vector<std::string> out;
    if (!s.error.empty()) out.push_back(s.error);
    for (const structures::CapCheck& c : s.caps)
        out.push_back(c.structure + " " + c.part + "：自角点 1 绕行一周闭合差 " + formatFixed(c.closure, 4) +
                      " m，边长与设计最大差 " + formatFixed(c.largestSideError, 4) + " m");
    for (const structures::PileCheck& p : s.piles)
        out.push_back(p.structure + " " + p.part + "：列距 " + formatFixed(p.columnSpacing, 4) +
                      " m 最大差 " + formatFixed(p.columnError, 4) + " m，行距 " +
                      formatFixed(p.rowSpacing, 4) + " m 最大差 " + formatFixed(p.rowError, 4) +
                      " m，行间地面距 " + formatFixed(p.rowGround, 4) + " m 最大差 " +
                      formatFixed(p.rowGroundError, 4) + " m");
    return out;
}

PointRecord structurePoint(const SetoutPoint& p) {
    PointRecord r;
    r.name = p.name;
    // A point of no part is coded by the structure's name alone, any other by structure and part
    // joined with "-".
    r.code = p.partIndex < 0 ? p.structure : p.structure + "-" + p.part;
    r.x = p.point.x;
    r.y = p.point.y;
    r.h = p.elevation;
    return r;
}

std::size_t writeStructurePointFile(const std::filesystem::path& path, const PointFileOptions& options,
                                    const std::vector<StructureSetout>& setouts) {
    // These two form a cursor that lives across the callback's calls: s is the current setout and
    // p the next point in it.
    std::size_t s = 0, p = 0;
    return writePointFile(path, options, [&](PointRecord& out) {
        // A loop rather than a single step, because several setouts in a row may have no points.
        // With 2, 0 and 1 points, the third call moves s from 0 past 1 to 2 and writes that
        // setout's first point. An empty list ends at once.
        while (s < setouts.size() && p >= setouts[s].points.size()) {
            ++s;
            p = 0;
        }
        if (s >= setouts.size()) return false;
        out = structurePoint(setouts[s].points[p++]);
        return true;
    });
}

} // namespace cheheng::exchange
