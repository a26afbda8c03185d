#pragma once
// The cross-section of a route: widths and crossfalls of each side, from a row's
// station on, interpolated linearly to the next row (superelevation run-off), held
// after the last row. A positive crossfall falls away from the centre line. Side
// slopes (1:m, fill and cut, per side) start at the edge of the formation; they
// are not interpolated but taken from the row in force.
#include <optional>
#include <vector>

#include "stationing.h"
#include "tables.h"
#include "types.h"

namespace cheheng::route {

struct SideSection {
    double width = 0;
    double crossfall = 0;            // percent
    std::optional<double> fill, cut; // slope ratio m of 1:m
};

struct SectionAt {
    SideSection left, right;
};

class CrossSection {
  public:
    // Refused, naming the row: stations not increasing, a negative width, a slope
    // ratio that is not positive.
    static Built<CrossSection> make(const SectionTable& table, const Stationing& stationing);

    // The section at a distance; std::nullopt before the first row.
    std::optional<SectionAt> at(double distance) const;

    // How far the formation at `offset` lies below the centre line (negative:
    // above), crossfall times distance from the centre; nullopt before the first row
    // or beyond the width of that side.
    std::optional<double> dropAt(double distance, double offset) const;

  private:
    struct Row {
        double distance = 0;
        SectionAt section;
    };
    std::vector<Row> rows_; // in rising distance
};

} // namespace cheheng::route
