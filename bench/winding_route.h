#pragma once
// The road the route benchmarks run on: one pattern of ten elements repeated
// (straight, transition, arc, transition, a one-sided transition, to the right,
// then the same to the left), 1,100 m a pattern, from (3000000, 500000) at an
// azimuth of 30°, station 0. A query meets the same kinds of element on a short
// route as on a long one.
#include <array>
#include <cstddef>
#include <optional>

#include "route/tables.h"

namespace cheheng::bench {

struct WindingPiece {
    double length, r0, r1;
    int turn;
};

inline constexpr std::array<WindingPiece, 10> kWindingPattern{{
    {180, route::kStraightRadius, route::kStraightRadius, 0},
    {90, route::kStraightRadius, 400, 1},
    {140, 400, 400, 1},
    {90, 400, route::kStraightRadius, 1},
    {60, route::kStraightRadius, 600, 1}, // a one-sided transition
    {160, route::kStraightRadius, route::kStraightRadius, 0},
    {90, route::kStraightRadius, 400, -1},
    {140, 400, 400, -1},
    {90, 400, route::kStraightRadius, -1},
    {60, 600, route::kStraightRadius, -1},
}};

// The element table of the first `count` elements.
inline route::ElementTable windingElements(std::size_t count) {
    route::ElementTable t;
    for (std::size_t k = 0; k < count; ++k) {
        const WindingPiece& p = kWindingPattern[k % kWindingPattern.size()];
        t.rows.push_back({std::nullopt, std::nullopt, std::nullopt, p.length, p.r0, p.r1, p.turn, 0});
    }
    t.rows[0].station = route::StationValue{0, 0};
    t.rows[0].start = route::Point{3000000, 500000};
    t.rows[0].azimuth = 30.0;
    return t;
}

// The fewest elements whose lengths add up to `length` metres or more.
inline std::size_t windingElementsCovering(double length) {
    std::size_t count = 0;
    for (double total = 0; total < length; ++count)
        total += kWindingPattern[count % kWindingPattern.size()].length;
    return count;
}

} // namespace cheheng::bench
