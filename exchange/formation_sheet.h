#pragma once
// The 路基设计表 of a route with a template: one row a station of a station list
// (route/stakes.h), with the design elevation, the crossfalls and widening, and
// every break point's distance from the centre line and design elevation; as CSV
// or as a workbook of one sheet.
//
// Columns: 桩号 (K-notation at the list's shown precision), 设计高程 (the profile's,
// where the design states it), 左横坡(%，向外下降为正), 右横坡(…) (of the carriageways,
// positive falling away from the centre line, as the headers say), 加宽值 and 加宽侧,
// then the left side's break points from the formation's edge inward, 中桩高程, and
// the right side's from the centre outward, each as 距离 (metres from the centre
// line, positive) and 高程, and last 内侧 (the curve's inner side, 左 or 右, empty on
// a straight), 超高阶段 and 曲线. Lengths and elevations to 0.1 mm, crossfalls to 0.001 %.
// A station outside the profile has only its 桩号 and its 曲线.
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "route/route.h"
#include "route/stakes.h"

namespace cheheng::exchange {

inline constexpr std::string_view kFormationSheetName = "路基设计表";

// The table's rows as texts: the header first. Throws std::invalid_argument for a
// route without a template, or stations past route::kMostStations.
class FormationTableRows {
  public:
    FormationTableRows(const route::Route& route, route::StationList stations, int decimals = 3);
    const std::vector<std::string>& header() const { return header_; }
    // The next station's cells (texts; an empty text for a value the route does not
    // hold), false after the last.
    bool next(std::vector<std::string>& cells);
    // How many rows are still to come: the stations' estimate where it is within a
    // sheet, else counted (stations only, without their geometry).
    std::size_t remaining() const;

  private:
    const route::Route* route_;
    route::StationList stations_;
    int decimals_;
    std::vector<std::string> header_;
    std::size_t leftPoints_ = 0, rightPoints_ = 0;
};

// The superelevation per curve as the route places it, the header first: the
// run-off's ends and lengths, the length its gradient implies (超高渐变率, where the
// template gives one) with the check of the given lengths, where the outer side is
// level and the critical section on the way in and out, and the widening. Only the
// header for a route without a template.
std::vector<std::vector<std::string>> superelevationCheckRows(const route::Route& route);

// Writes the rows as CSV (UTF-8, `lineEnd`).
void writeFormationCsv(std::ostream& out, FormationTableRows& rows, std::string_view lineEnd);

// Writes the rows as a workbook of the one sheet 路基设计表 (numbers as numbers),
// whole or not at all. Returns the number of stations; throws std::runtime_error
// naming the file.
std::size_t writeFormationWorkbook(const std::filesystem::path& file, FormationTableRows& rows);

} // namespace cheheng::exchange
