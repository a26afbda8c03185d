/*
 * Turns a formation template and one station's slopes into heights across the road, and reads
 * those heights back at an offset. formationSection derives the height of the inner carriageway
 * points from the profile, then walks each side outward, adding a break point for each part that
 * has width. elevationAt and crossfallAt search the finished lists from the centre out, so they
 * rely on that order and on a median edge being the first entry.
 */
#include "formation.h"

#include <cmath>

namespace cheheng::route {
namespace {

constexpr double kEdgeTolerance = 1e-6;

// The height of the side's inner carriageway point in the normal section, from
// the profile's elevation.
double normalBase(const Formation& f, double profile) {
    // Climbs from the subgrade edge back to the inner point: with 0.75 m of earth shoulder at 3 %
    // and 4.25 m of carriageway at 2 %, it lies (2.25 + 8.5) / 100 = 0.1075 m above the profile.
    if (f.level == DesignLevel::InnerEdge)
        return profile +
               (f.right.earthShoulder * f.right.shoulder + f.right.carriageway() * f.right.crown) / 100;
    return profile;
}

std::vector<BreakPoint> walkOut(const FormationSide& side, const SideSlopes& s, double base, double sign) {
    std::vector<BreakPoint> out;
    double offset = side.median, z = base;
    if (side.median > 0) out.push_back({"中央分隔带边缘", sign * offset, z});
    auto part = [&](double width, double crossfall, const char* name) {
        if (width <= 0) return;
        offset += width;
        z -= width * crossfall / 100;
        out.push_back({name, sign * offset, z});
    };
    part(side.kerbStrip, s.lanes, "路缘带边缘");
    part(side.lanes + s.widening, s.lanes, "行车道边缘");
    part(side.hardShoulder, s.lanes, "硬路肩边缘");
    part(side.earthShoulder, s.shoulder, "路基边缘");
    // Keeps the list from being empty and its last entry the formation's edge, even where every
    // width is zero.
    if (out.empty() || out.back().name != "路基边缘") {
        // A template without an earth shoulder ends at the carriageway's edge: that
        // edge is the formation's edge too, under both names.
        const BreakPoint last = out.empty() ? BreakPoint{"", sign * offset, z} : out.back();
        out.push_back({"路基边缘", last.offset, last.elevation});
    }
    return out;
}

const std::vector<BreakPoint>& sideOf(const FormationSection& s, double offset) {
    return offset < 0 ? s.left : s.right;
}

} // namespace

SectionSlopes normalSlopes(const Formation& f) {
    SectionSlopes s;
    s.left = {f.left.crown, f.left.shoulder, 0, 0};
    s.right = {f.right.crown, f.right.shoulder, 0, 0};
    s.stage = "正常路拱";
    return s;
}

FormationSection formationSection(const Formation& f, const SectionSlopes& slopes, double profileElevation) {
    FormationSection out;
    out.slopes = slopes;
    const double base = normalBase(f, profileElevation);
    const double leftBase = base + slopes.left.lift, rightBase = base + slopes.right.lift;
    out.left = walkOut(f.left, slopes.left, leftBase, -1);
    out.right = walkOut(f.right, slopes.right, rightBase, 1);
    // On a divided road the centre line lies on the median, between its edges.
    out.centre = {"中桩", 0, (leftBase + rightBase) / 2};
    return out;
}

std::optional<double> elevationAt(const FormationSection& s, double offset) {
    const std::vector<BreakPoint>& side = sideOf(s, offset);
    const double across = std::abs(offset);
    BreakPoint inner = s.centre;
    // The centre point holds the mean of both sides' inner heights, so the flat median takes its
    // height from its own edge instead.
    if (!side.empty() && side.front().name == "中央分隔带边缘") inner.elevation = side.front().elevation;
    for (const BreakPoint& p : side) {
        const double reach = std::abs(p.offset);
        if (across <= reach) {
            const double span = reach - std::abs(inner.offset);
            // A side without any width has its only point at the centre, which leaves no span to
            // divide by.
            if (span <= 0) return p.elevation;
            // Between 99.93 at 3.5 m and 99.90 at 5 m, an offset of 4.25 m gives t = 0.5 and so
            // 99.915.
            const double t = (across - std::abs(inner.offset)) / span;
            return inner.elevation + (p.elevation - inner.elevation) * t;
        }
        inner = p;
    }
    if (across <= std::abs(inner.offset) + kEdgeTolerance) return inner.elevation;
    return std::nullopt;
}

std::optional<double> crossfallAt(const FormationSection& s, double offset) {
    const std::vector<BreakPoint>& side = sideOf(s, offset);
    const double across = std::abs(offset);
    if (side.empty() || across > std::abs(side.back().offset) + kEdgeTolerance) return std::nullopt;
    BreakPoint inner = s.centre;
    if (side.front().name == "中央分隔带边缘") inner.elevation = side.front().elevation;
    for (const BreakPoint& p : side) {
        const double span = std::abs(p.offset) - std::abs(inner.offset);
        // An offset exactly on an edge takes the slope of the part inside it. The test for the
        // last point lets an offset within the tolerance beyond the earth shoulder still get that
        // shoulder's slope.
        if (span > 0 && (across <= std::abs(p.offset) || &p == &side.back()))
            return (inner.elevation - p.elevation) / span * 100;
        inner = p;
    }
    return 0.0; // the median, flat
}

} // namespace cheheng::route
