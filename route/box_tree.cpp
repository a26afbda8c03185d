/*
 * Packs bounding boxes into a tree from the leaves up and measures how far a point lies from a
 * box. The constructor groups neighbours level by level until one root remains, and bounds reads
 * that root.
 */
#include "box_tree.h"

#include <algorithm>
#include <utility>

namespace cheheng::route::detail {

void Box::add(const Box& other) {
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
}

double Box::distance2(double x, double y) const {
    const double dx = std::max({minX - x, 0.0, x - maxX});
    const double dy = std::max({minY - y, 0.0, y - maxY});
    return dx * dx + dy * dy;
}

BoxTree::BoxTree(std::vector<Box> leaves) {
    if (leaves.empty()) return;
    levels_.push_back(std::move(leaves));
    while (levels_.back().size() > 1) {
        const std::vector<Box>& below = levels_.back();
        std::vector<Box> above;
        above.reserve((below.size() + kFanout - 1) / kFanout);
        for (std::size_t first = 0; first < below.size(); first += kFanout) {
            // Starting from the first child matters: a default Box is the point (0, 0), and adding
            // children to it would stretch the node to the origin.
            Box node = below[first];
            for (std::size_t k = first + 1; k < std::min(first + kFanout, below.size()); ++k)
                node.add(below[k]);
            above.push_back(node);
        }
        levels_.push_back(std::move(above));
    }
}

Box BoxTree::bounds() const {
    return levels_.empty() ? Box{} : levels_.back().front();
}

} // namespace cheheng::route::detail
