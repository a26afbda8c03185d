#pragma once
// A rising list of values with a grid over their range, so that finding where a
// value falls costs about the same for ten values as for a hundred thousand when
// they are spread over the range as stations along a road are: the grid's cell
// gives the few places to search. Any list answers right; bunched values only
// make the search within a cell longer.
#include <cstddef>
#include <vector>

namespace cheheng::route {

class SortedLookup {
  public:
    SortedLookup() = default;
    // `values` rising (equal neighbours allowed), finite.
    explicit SortedLookup(std::vector<double> values);

    // As std::upper_bound: the number of values at or below `v` (0 for NaN).
    std::size_t countAtOrBelow(double v) const;

    const std::vector<double>& values() const { return values_; }

  private:
    double edge(std::size_t cell) const { return low_ + static_cast<double>(cell) * width_; }

    std::vector<double> values_;
    double low_ = 0, width_ = 0;
    // first_[c]: the number of values at or below the lower edge of cell c; the
    // last entry is the count of them all.
    std::vector<std::size_t> first_;
};

} // namespace cheheng::route
