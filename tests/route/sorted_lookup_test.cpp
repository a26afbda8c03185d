#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "route/sorted_lookup.h"

namespace cheheng::route {
namespace {

// Every list answers as a search of the whole list would: lists spread evenly,
// bunched, with equal neighbours, with one far value that leaves most cells empty,
// and the small ones without a grid.
TEST(SortedLookup, CountsAsASearchOfTheWholeList) {
    std::vector<std::vector<double>> lists = {
        {}, {5}, {5, 5, 5}, {-3, 7}, {0, 0.0004, 0.0008, 100, 100, 100.0001, 1e7},
    };
    std::vector<double> even, bunched;
    for (int k = 0; k < 1000; ++k) {
        even.push_back(1234.5 + 100.25 * k);
        bunched.push_back(k < 990 ? 1e-3 * k : 1e6 + k);
    }
    lists.push_back(even);
    lists.push_back(bunched);
    for (const std::vector<double>& list : lists) {
        const SortedLookup lookup(list);
        std::vector<double> queries = {-1e300, 1e300, -0.0, std::nextafter(1e7, 2e7)};
        for (const double v : list)
            for (const double q : {v, std::nextafter(v, -1e300), std::nextafter(v, 1e300), v + 0.5, v - 37})
                queries.push_back(q);
        for (const double q : queries) {
            const auto expected =
                static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), q) - list.begin());
            EXPECT_EQ(lookup.countAtOrBelow(q), expected) << q << " in a list of " << list.size();
        }
        EXPECT_EQ(lookup.countAtOrBelow(std::nan("")), 0u);
    }
}

} // namespace
} // namespace cheheng::route
