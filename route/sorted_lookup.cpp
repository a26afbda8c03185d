#include "sorted_lookup.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cheheng::route {

SortedLookup::SortedLookup(std::vector<double> values) : values_(std::move(values)) {
    if (values_.size() < 2 || !(values_.back() > values_.front())) return;
    low_ = values_.front();
    const std::size_t cells = values_.size();
    width_ = (values_.back() - low_) / static_cast<double>(cells);
    if (!(width_ > 0) || !std::isfinite(width_)) return;
    first_.resize(cells + 1);
    for (std::size_t c = 0; c < cells; ++c)
        first_[c] = static_cast<std::size_t>(std::upper_bound(values_.begin(), values_.end(), edge(c)) -
                                             values_.begin());
    first_[cells] = values_.size();
}

std::size_t SortedLookup::countAtOrBelow(double v) const {
    if (values_.empty() || !(v >= values_.front())) return 0; // below all, or NaN
    if (first_.empty() || v >= values_.back())
        return static_cast<std::size_t>(std::upper_bound(values_.begin(), values_.end(), v) -
                                        values_.begin());
    const std::size_t cells = first_.size() - 1;
    // The cell whose edges hold v, by the same edges the grid was built on.
    auto cell =
        static_cast<std::size_t>(std::clamp((v - low_) / width_, 0.0, static_cast<double>(cells - 1)));
    while (cell > 0 && v < edge(cell))
        --cell;
    while (cell + 1 < cells && v >= edge(cell + 1))
        ++cell;
    // edge(cell) <= v < edge(cell + 1), or v past the last edge in the last cell.
    const auto begin = values_.begin() + static_cast<std::ptrdiff_t>(first_[cell]);
    const auto end = values_.begin() + static_cast<std::ptrdiff_t>(first_[cell + 1]);
    return static_cast<std::size_t>(std::upper_bound(begin, end, v) - values_.begin());
}

} // namespace cheheng::route
