/*
 * Turns a route's superelevation and formation into tables of text: one row per curve to check the
 * run-offs, and one row per station for the road's design table. The station table is produced a
 * row at a time by an object that fixes its columns when constructed and then walks its station
 * list; the CSV and workbook writers both pull from it until it runs dry. Cells are matched to
 * headers by position alone, so the header order, the filling order and the text columns the
 * workbook writer picks out by index must change together. Reading uses the rows up, so a second
 * output needs a fresh object.
 */
#include "formation_sheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/number_text.h"
#include "core/station_text.h"
#include "csv.h"
#include "record/xlsx_workbook.h"
#include "text_file.h"

namespace cheheng::exchange {
namespace {

const char* axisName(route::RotationAxis axis) {
    switch (axis) {
    case route::RotationAxis::CentreLine:
        return "绕中线旋转";
    case route::RotationAxis::InnerEdge:
        return "绕内边线旋转";
    case route::RotationAxis::MedianEdge:
        return "绕中央分隔带边缘旋转";
    }
    return "";
}

} // namespace

std::vector<std::vector<std::string>> superelevationCheckRows(const route::Route& r) {
    std::vector<std::vector<std::string>> out{
        {"交点号", "转向", "内侧", "超高横坡度(%)", "旋转轴", "超高缓和段起点", "超高缓和段长度(入)",
         "超高缓和段终点", "超高缓和段长度(出)", "渐变率所需长度", "取整", "核对", "外侧横坡为0(入)",
         "临界断面(入)", "外侧横坡为0(出)", "临界断面(出)", "加宽值", "加宽方式"}};
    const route::Superelevation* se = r.superelevation();
    if (!se) return out;
    const route::FormationTable& settings = r.tables().formation;
    // Gives an empty cell where the curve has no such section, so the columns after it stay in
    // place.
    auto station = [&](std::optional<double> d) { return d ? r.format(*d) : std::string(); };
    for (const route::CurveSuper& c : se->curves()) {
        std::vector<std::string>& f = out.emplace_back();
        f.push_back(c.name);
        // The sign of the turn settles both this cell and the next, because a curve's inner side
        // is the side it turns towards.
        f.push_back(c.turn > 0 ? "右" : "左");
        f.push_back(c.turn > 0 ? "右" : "左");
        f.push_back(formatFixed(c.rate, 3));
        f.push_back(axisName(c.axis));
        f.push_back(r.format(c.entryStart));
        f.push_back(formatFixed(c.entryLength, 3));
        f.push_back(r.format(c.exitStart + c.exitLength));
        f.push_back(formatFixed(c.exitLength, 3));
        // Without a gradient or a crossfall there is no length to check; the other branch still
        // adds three empty cells to keep all 18 columns aligned.
        if (settings.gradient > 0 && c.rate > 0) {
            const route::RunoffCheck check =
                route::runoffCheck(se->formation(), c, settings.gradient, settings.multiple);
            f.push_back(formatFixed(check.needed, 3));
            f.push_back(formatFixed(check.rounded, 3));
            // The shorter of the two run-offs against the least length the gradient allows.
            const double shortest = std::min(c.entryLength, c.exitLength);
            // The given length is held against the needed length, not the rounded one: with 48.2
            // needed and 50 rounded, a run-off of 49 still reads 满足. The 1e-9 keeps an equal
            // length from failing through floating-point rounding.
            f.push_back(shortest + 1e-9 >= check.needed ? "满足" : "短于所需");
        } else {
            f.insert(f.end(), {"", "", ""});
        }
        f.push_back(station(se->levelOuterSide(c, true)));
        f.push_back(station(se->criticalSection(c, true)));
        f.push_back(station(se->levelOuterSide(c, false)));
        f.push_back(station(se->criticalSection(c, false)));
        f.push_back(formatFixed(c.widening, 3));
        f.push_back(c.widening > 0 ? (c.wideningKind == route::WideningKind::Parabola ? "高次抛物线" : "比例")
                                   : "");
    }
    return out;
}

// Only the route's address is kept, so the route must outlive this object.
FormationTableRows::FormationTableRows(const route::Route& route, route::StationList stations, int decimals)
    : route_(&route), stations_(std::move(stations)), decimals_(decimals) {
    const route::Superelevation* se = route.superelevation();
    // next() uses the superelevation without testing it again and relies on this refusal.
    if (!se) throw std::invalid_argument("线路没有标准横断面，列不出路基设计表");
    // The stake list's bound, before any row is made.
    if (const std::size_t count = stations_.estimate(); count > route::kMostStations)
        throw std::invalid_argument("所列范围按此桩距约有 " + std::to_string(count) + " 个桩号，多于 " +
                                    std::to_string(route::kMostStations) + " 个的上限：请加大桩距或缩小范围");
    // The break points a template has do not change along the road: widening moves
    // them, a part of width 0 has none anywhere.
    const route::FormationSection shape =
        route::formationSection(se->formation(), route::normalSlopes(se->formation()), 0);
    leftPoints_ = shape.left.size();
    rightPoints_ = shape.right.size();
    // The crossfalls' sign is in their headers: the table goes out on its own.
    header_ = {"桩号", "设计高程", "左横坡(%，向外下降为正)", "右横坡(%，向外下降为正)", "加宽值", "加宽侧"};
    // Break points are stored from the centre outward, so the left side is walked backwards to
    // start at the edge. Testing before the decrement visits 2, 1, 0 for three points and ends
    // cleanly with an unsigned index.
    for (std::size_t k = leftPoints_; k-- > 0;) {
        header_.push_back("左" + shape.left[k].name + "距离");
        header_.push_back("左" + shape.left[k].name + "高程");
    }
    header_.push_back("中桩高程");
    for (const route::BreakPoint& p : shape.right) {
        header_.push_back("右" + p.name + "距离");
        header_.push_back("右" + p.name + "高程");
    }
    header_.push_back("内侧");
    header_.push_back("超高阶段");
    header_.push_back("曲线");
}

bool FormationTableRows::next(std::vector<std::string>& cells) {
    route::StakeStation s;
    if (!stations_.next(s)) return false;
    cells.assign(header_.size(), std::string());
    cells[0] = formatStation(s.station, decimals_);
    const std::optional<route::FormationSection> f = route_->formationAt(s.distance);
    const route::SectionSlopes slopes = route_->superelevation()->at(s.distance);
    // Set before the return below, so that a station without a formation still names its curve.
    cells.back() = slopes.curve;
    if (!f) return true;
    // Negative zero compares equal to 0 and is replaced, so negating a left offset of 0 below does
    // not print a minus sign.
    auto fixed = [](double v, int decimals) { return formatFixed(v == 0 ? 0.0 : v, decimals); };
    std::size_t c = 1;
    cells[c++] = fixed(route_->profile()->at(s.distance).elevation, 4);
    cells[c++] = fixed(slopes.left.lanes, 3);
    cells[c++] = fixed(slopes.right.lanes, 3);
    const double widening = slopes.left.widening + slopes.right.widening;
    cells[c++] = fixed(widening, 4);
    cells[c++] = widening > 0 ? (slopes.right.widening > 0 ? "右" : "左") : "";
    for (std::size_t k = leftPoints_; k-- > 0;) {
        // Offsets left of the centre line are negative; the table shows distances as positive, so
        // -12.75 becomes 12.7500.
        cells[c++] = fixed(-f->left[k].offset, 4);
        cells[c++] = fixed(f->left[k].elevation, 4);
    }
    cells[c++] = fixed(f->centre.elevation, 4);
    for (const route::BreakPoint& p : f->right) {
        cells[c++] = fixed(p.offset, 4);
        cells[c++] = fixed(p.elevation, 4);
    }
    cells[c++] = f->slopes.inner > 0 ? "右" : f->slopes.inner < 0 ? "左" : "";
    // The last cell already holds the curve. With three break points a side the row has 22 cells:
    // the inner side lands in 19, the stage in 20 and the curve in 21.
    cells[c] = f->slopes.stage;
    return true;
}

void writeFormationCsv(std::ostream& out, FormationTableRows& rows, std::string_view lineEnd) {
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i ? "," : "") << csvField(cells[i], Separator::Comma);
        out << lineEnd;
    };
    line(rows.header());
    std::vector<std::string> cells;
    while (rows.next(cells))
        line(cells);
}

std::size_t FormationTableRows::remaining() const {
    // One row of the sheet goes to the header.
    const std::size_t room = static_cast<std::size_t>(kSheetRowLimit) - 1;
    if (stations_.estimate() <= room) return stations_.estimate();
    // Counting advances a list, so a copy is walked and the rows still to come are left untouched.
    route::StationList walk = stations_;
    std::size_t count = 0;
    for (route::StakeStation s; walk.next(s);)
        ++count;
    return count;
}

std::size_t writeFormationWorkbook(const std::filesystem::path& file, FormationTableRows& rows) {
    // Said before the rows are worked out, not a million rows later.
    if (const std::size_t count = rows.remaining(); count >= static_cast<std::size_t>(kSheetRowLimit))
        throw std::runtime_error("路基设计表有 " + std::to_string(count) + " 个桩号，一张工作表只能容纳 " +
                                 std::to_string(kSheetRowLimit - 1) +
                                 " 个（每个桩号一行）：请加大桩距或缩小范围，或改写 CSV");
    XlsxWriter writer(XlsxText::Inline, {XlsxStyle{"", true}, XlsxStyle{"0.0000", false}});
    std::vector<double> widths(rows.header().size(), 11);
    widths.front() = 16;
    writer.startSheet(kFormationSheetName, {widths, 1});
    std::vector<XlsxCell> cells;
    for (const std::string& h : rows.header())
        cells.push_back(XlsxCell::ofText(h, 1));
    writer.addRow(cells);
    std::vector<std::string> texts;
    std::size_t stations = 0;
    const std::size_t last = rows.header().size() - 3; // 内侧, 超高阶段, 曲线 and 加宽侧 are texts
    while (rows.next(texts)) {
        // The header counts as a written row, so a limit of 10 would leave 9 stations. This
        // repeats the check above because remaining() may have returned an estimate.
        if (writer.rowsWritten() >= kSheetRowLimit)
            throw std::runtime_error("路基设计表的桩号多于一张工作表能容纳的 " +
                                     std::to_string(kSheetRowLimit - 1) +
                                     " 个：请加大桩距或缩小范围，或改写 CSV");
        cells.clear();
        // The station, the widening side and the last three columns skip number parsing; otherwise
        // a curve named "12" would become a number. An empty text still adds a cell, to hold its
        // column.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::optional<double> v =
                i == 0 || i == 5 || i >= last ? std::nullopt : parseNumber(texts[i]);
            if (v)
                cells.push_back(XlsxCell::ofNumber(*v, 1));
            else if (!texts[i].empty())
                cells.push_back(XlsxCell::ofText(texts[i]));
            else
                cells.emplace_back();
        }
        writer.addRow(cells);
        ++stations;
    }
    // The file is first touched here, so a table refused for its size leaves it alone.
    writeFileSynced(file, writer.finish());
    return stations;
}

} // namespace cheheng::exchange
