#pragma once
// cheheng-route formation: the 路基设计表 of a route with a template, at the stations
// of a station list, as CSV or (with -o FILE.xlsx) as a workbook; with --curves,
// the 超高加宽表 as the route places it, one row a curve, with the run-off length
// its gradient implies beside the given one and where the outer side is level and
// where the section becomes one plane (the critical section).
#include <iosfwd>
#include <optional>
#include <string>

#include "route/route.h"
#include "route/stakes.h"

namespace cheheng::cli {

struct FormationRequest {
    route::StakeListOptions stations; // the range, interval, key points and extra stations
    bool curves = false;
    std::optional<std::string> output; // -o: .xlsx a workbook, else a CSV file
};

// Returns the exit status: 0 written, 2 a route without a template, a station list
// that cannot be made or a file that cannot be written (told on `err`).
int runFormation(const route::Route& route, const FormationRequest& request, std::ostream& out,
                 std::ostream& err);

} // namespace cheheng::cli
