#pragma once
// A packed R-tree of bounding boxes, built once over boxes given in route order:
// consecutive boxes lie near one another along a road, so packing them in that
// order, kFanout to a node, level over level, gives tight nodes without sorting.
// A query visits the boxes within a distance of a point, at a cost that grows
// with the number of nodes near the point, not with the number of boxes.
// Private to route/.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace cheheng::route::detail {

struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    void add(const Box& other);
    // Squared distance from a point to the box (0 inside).
    double distance2(double x, double y) const;
};

class BoxTree {
  public:
    BoxTree() = default;
    explicit BoxTree(std::vector<Box> leaves);

    // Calls visit(index) for each box within `reach` of (x, y), in rising index.
    template <class Visit> void within(double x, double y, double reach, Visit&& visit) const;
    // The same, skipping each node (and all below it) for which enter(level, index,
    // box) is false: level 0 the boxes given, node `index` of level L holding the
    // boxes from index·kFanout^L on.
    template <class Enter, class Visit>
    void within(double x, double y, double reach, Enter&& enter, Visit&& visit) const;

    static constexpr std::size_t kFanout = 8;
    std::size_t levels() const { return levels_.size(); }
    std::size_t nodes(std::size_t level) const { return levels_[level].size(); }

    // The box around everything; all zero when empty.
    Box bounds() const;
    bool empty() const { return levels_.empty(); }

  private:
    std::vector<std::vector<Box>> levels_; // levels_[0]: the boxes given; the last holds the root
};

template <class Visit> void BoxTree::within(double x, double y, double reach, Visit&& visit) const {
    within(
        x, y, reach, [](std::size_t, std::size_t, const Box&) { return true; }, visit);
}

template <class Enter, class Visit>
void BoxTree::within(double x, double y, double reach, Enter&& enter, Visit&& visit) const {
    if (levels_.empty()) return;
    const double reach2 = reach * reach;
    struct Entry {
        std::size_t level, index;
    };
    // Depth first, children pushed in falling order so that they come out rising.
    std::vector<Entry> stack;
    stack.reserve(levels_.size() * kFanout);
    stack.push_back({levels_.size() - 1, 0});
    while (!stack.empty()) {
        const Entry e = stack.back();
        stack.pop_back();
        const Box& box = levels_[e.level][e.index];
        if (!(box.distance2(x, y) <= reach2) || !enter(e.level, e.index, box)) continue;
        if (e.level == 0) {
            visit(e.index);
            continue;
        }
        const std::size_t first = e.index * kFanout;
        const std::size_t last = std::min(first + kFanout, levels_[e.level - 1].size());
        for (std::size_t child = last; child-- > first;)
            stack.push_back({e.level - 1, child});
    }
}

} // namespace cheheng::route::detail
