/*
 * Turns a structure's parts into named ground points and measures the results back as a crew
 * would. setOut fixes the frame from the route, then hands each part by its shape to the code for
 * that shape, which adds points through one Builder. The Builder places them by the frame and asks
 * the route for station, offset and design elevation. The grid and rectangle checks read the
 * points just added back out of the shared result by index, so the order of appending matters.
 */
#include "setout.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace cheheng::structures {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;

route::Point along(route::Point from, double azimuth, double distance) {
    return {from.x + distance * std::cos(azimuth * kDegree), from.y + distance * std::sin(azimuth * kDegree)};
}

double distanceBetween(route::Point a, route::Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double azimuthOf(route::Point from, route::Point to) {
    // East goes first in atan2, so the angle starts at north and grows clockwise: a point due east
    // gives atan2(1, 0), 90 degrees. Two equal points give 0.
    double a = std::atan2(to.y - from.y, to.x - from.x) / kDegree;
    if (a < 0) a += 360;
    return a >= 360 ? 0 : a;
}

// Holds references into the result, its frame included, so the frame must be set before a Builder
// is made and the result must stay in place while one is in use.
class Builder {
  public:
    Builder(const route::Route& route, const Structure& s, StructureSetout& out)
        : route_(route), s_(s), out_(out), frame_(*out.frame) {}

    void point(std::string part, std::string name, int partIndex, FramePoint at, const Part* of) {
        SetoutPoint p;
        p.structure = s_.name;
        p.part = std::move(part);
        p.name = std::move(name);
        p.partIndex = partIndex;
        p.at = at;
        p.point = frame_.place(at);
        place(p, of);
        out_.points.push_back(std::move(p));
    }

    // A point placed on the ground directly (a wing wall's far end).
    void groundPoint(std::string part, std::string name, int partIndex, route::Point ground, const Part* of) {
        SetoutPoint p;
        p.structure = s_.name;
        p.part = std::move(part);
        p.name = std::move(name);
        p.partIndex = partIndex;
        // The reverse of point: the ground position is given and the frame coordinates are worked
        // back from it.
        p.at = inFrame(ground);
        p.point = ground;
        place(p, of);
        out_.points.push_back(std::move(p));
    }

    // Where a ground point lies in the frame: the inverse of Frame::place.
    FramePoint inFrame(route::Point g) const {
        const double a = frame_.tangent() * kDegree, b = frame_.skew() * kDegree;
        const double dx = g.x - frame_.axisPoint().x, dy = g.y - frame_.axisPoint().y;
        if (frame_.layout() == Layout::Skewed) {
            // dx = d2·cos a / sin b + d1·cos(a + b), dy = d2·sin a / sin b + d1·sin(a + b):
            // the determinant of the pair is sin(a + b − a)/sin b = 1.
            const double e1x = std::cos(a + b), e1y = std::sin(a + b);
            const double e2x = std::cos(a) / std::sin(b), e2y = std::sin(a) / std::sin(b);
            const double det = e1x * e2y - e1y * e2x;
            // Cramer's rule with d1's column first, where det comes to −1; the division carries
            // that sign, and without it both coordinates would be flipped.
            return {(dx * e2y - dy * e2x) / det, (e1x * dy - e1y * dx) / det};
        }
        // The two directions are unit vectors at right angles here, so a dot product with each
        // undoes the placing.
        return {dx * std::cos(a + b) + dy * std::sin(a + b), dx * std::sin(a + b) - dy * std::cos(a + b)};
    }

  private:
    void place(SetoutPoint& p, const Part* of) {
        const route::Location where = route_.locate(p.point);
        if (!where.feet.empty()) {
            const route::Located& l = where.feet.front();
            p.station = l.station;
            p.distance = l.foot.distance;
            p.offset = l.foot.offset;
            // Laid out again from the foot's internal distance, not the shown station, so station
            // equations do not enter the comparison.
            p.roundTrip = distanceBetween(route_.plan().at(l.foot.distance, l.foot.offset).point, p.point);
            if (l.designElevation) {
                p.elevation = l.designElevation;
                p.source = ElevationSource::Design;
            }
        } else if (where.outside) {
            p.note = std::string(where.outside->beforeStart ? "在线路起点之前 " : "在线路终点之后 ") +
                     formatFixed(where.outside->beyond, 3) + " m";
        }
        // Runs last so that a level given for the part replaces the design elevation, top before
        // bottom. It also gives an elevation to a point with no foot on the route. The reference
        // point comes with a null part and is left as it was.
        if (of && of->top) {
            p.elevation = of->top;
            p.source = ElevationSource::Top;
        } else if (of && of->bottom) {
            p.elevation = of->bottom;
            p.source = ElevationSource::Bottom;
        }
    }

    const route::Route& route_;
    const Structure& s_;
    StructureSetout& out_;
    const Frame& frame_;
};

void pileGrid(Builder& b, const Structure& s, const Part& part, int index, const PileGrid& g,
              StructureSetout& out) {
    const std::string prefix = s.name + (part.name.empty() ? "" : "-" + part.name);
    // Other parts' points may already stand in the list, so pile counts from here, row by row:
    // with 4 columns, pile(2, 3) is at first + 6.
    const std::size_t first = out.points.size();
    // Numbers run from 1 and the grid is centred on its middle: 4 columns at 2.5 m stand at −3.75,
    // −1.25, 1.25 and 3.75 from the centre, and a single column falls on the centre itself.
    for (int r = 1; r <= g.rows; ++r)
        for (int c = 1; c <= g.columns; ++c)
            b.point(partName(part), prefix + "-" + std::to_string(r) + "-" + std::to_string(c), index,
                    {g.centre.d1 + (c - (g.columns + 1) / 2.0) * g.columnSpacing,
                     g.centre.d2 + (r - (g.rows + 1) / 2.0) * g.rowSpacing},
                    &part);
    const auto pile = [&](int r, int c) { return out.points[first + (r - 1) * g.columns + (c - 1)].point; };

    PileCheck check;
    check.structure = s.name;
    check.part = partName(part);
    check.columnSpacing = g.columnSpacing;
    check.rowSpacing = g.rowSpacing;
    const Frame& f = *out.frame;
    // Skewed rows are stepped along the tangent, which is longer than the square spacing: 4 m at a
    // skew of 60 is 4 / sin 60 = 4.619 m on the ground.
    check.rowGround =
        f.layout() == Layout::Skewed ? g.rowSpacing / std::sin(f.skew() * kDegree) : g.rowSpacing;
    const double axis = f.axisAzimuth() * kDegree;
    for (int r = 1; r <= g.rows; ++r)
        for (int c = 1; c <= g.columns; ++c) {
            if (c < g.columns)
                check.columnError =
                    std::max(check.columnError,
                             std::abs(distanceBetween(pile(r, c), pile(r, c + 1)) - g.columnSpacing));
            if (r < g.rows) {
                // In a skewed frame the line from p to q is not square to the axis, so the pair is
                // measured twice: across the axis against the row spacing, and straight from pile
                // to pile against rowGround.
                const route::Point p = pile(r, c), q = pile(r + 1, c);
                // The square distance from the row's line (along the axis) to the next row.
                const double square = std::abs(std::cos(axis) * (q.y - p.y) - std::sin(axis) * (q.x - p.x));
                check.rowError = std::max(check.rowError, std::abs(square - g.rowSpacing));
                check.rowGroundError =
                    std::max(check.rowGroundError, std::abs(distanceBetween(p, q) - check.rowGround));
            }
        }
    out.piles.push_back(check);
}

void rectangle(Builder& b, const Structure& s, const Part& part, int index, const Rectangle& rect,
               StructureSetout& out) {
    const std::string name = partName(part);
    const double h1 = rect.length / 2, h2 = rect.width / 2;
    // The order follows the outline, so neighbours in the array share a side; another order could
    // send the walk below along a diagonal.
    const FramePoint corners[4] = {{rect.centre.d1 - h1, rect.centre.d2 - h2},
                                   {rect.centre.d1 + h1, rect.centre.d2 - h2},
                                   {rect.centre.d1 + h1, rect.centre.d2 + h2},
                                   {rect.centre.d1 - h1, rect.centre.d2 + h2}};
    const std::size_t first = out.points.size();
    for (int k = 0; k < 4; ++k)
        b.point(name, s.name + "-" + name + "-" + std::to_string(k + 1), index, corners[k], &part);

    CapCheck check;
    check.structure = s.name;
    check.part = name;
    for (int k = 0; k < 4; ++k)
        check.corners[k] = out.points[first + k].point;
    const Frame& f = *out.frame;
    const double across =
        f.layout() == Layout::Skewed ? rect.width / std::sin(f.skew() * kDegree) : rect.width;
    // Walk round from corner 1 as a crew does: each side by its distance and
    // azimuth from the coordinates, back to the start.
    route::Point walked = check.corners[0];
    for (int k = 0; k < 4; ++k) {
        Side& side = check.sides[k];
        const route::Point from = check.corners[k], to = check.corners[(k + 1) % 4];
        side.length = distanceBetween(from, to);
        side.azimuth = azimuthOf(from, to);
        // Even sides run along d1 and odd ones across it, which ties this test to the corner order
        // above.
        side.designLength = k % 2 == 0 ? rect.length : across;
        check.largestSideError = std::max(check.largestSideError, std::abs(side.length - side.designLength));
        // Each leg starts where the last one ended, not at the computed corner, so the differences
        // of all four legs gather in the closure.
        walked = along(walked, side.azimuth, side.length);
    }
    check.closureX = walked.x - check.corners[0].x;
    check.closureY = walked.y - check.corners[0].y;
    check.closure = std::hypot(check.closureX, check.closureY);
    out.caps.push_back(check);
}

void culvert(Builder& b, const Structure& s, const Part& part, int index, const Culvert& c,
             StructureSetout& out) {
    const std::string name = partName(part);
    const Frame& f = *out.frame;
    const double half = c.width / 2;
    struct End {
        const char* label;
        double d1;
        double outward; // +1 where the end lies right of the other, −1 left
        const WingWalls* wings;
    };
    // The outward direction comes from the two positions, not the names: with the inlet at −6 and
    // the outlet at 8, the inlet opens towards −d1 and the outlet towards +d1.
    const End ends[2] = {{"进口", c.inlet, c.inlet > c.outlet ? 1.0 : -1.0, &c.inletWings},
                         {"出口", c.outlet, c.outlet > c.inlet ? 1.0 : -1.0, &c.outletWings}};
    for (const End& e : ends)
        b.point(name, s.name + "-" + e.label, index, {e.d1, 0}, &part);
    // Without a width there are no corners, and so no roots for wing walls; only the two axis ends
    // remain.
    if (!(c.width > 0)) return;
    for (const End& e : ends) {
        // Taken anew for each end, because the first end's wing walls may lie between the two
        // pairs of corners.
        const std::size_t first = out.points.size();
        b.point(name, s.name + "-" + e.label + "-1", index, {e.d1, -half}, &part);
        b.point(name, s.name + "-" + e.label + "-2", index, {e.d1, half}, &part);
        if (!(e.wings->length > 0)) continue;
        // On the ground: outwards along the axis, turned by the wing angle towards
        // the corner's own side (the square side of the axis, +d2 at α + β − 90).
        const double out1 = e.outward > 0 ? f.axisAzimuth() : f.axisAzimuth() + 180;
        for (int k = 0; k < 2; ++k) {
            const double side = k == 0 ? f.axisAzimuth() + 90 : f.axisAzimuth() - 90;
            const double ca = std::cos(e.wings->angle * kDegree), sa = std::sin(e.wings->angle * kDegree);
            // An angle of 0 carries the wall straight on along the axis and 90 turns it square to
            // it; at 30, each metre of wall goes 0.866 m outwards and 0.5 m sideways.
            const double dx = ca * std::cos(out1 * kDegree) + sa * std::cos(side * kDegree);
            const double dy = ca * std::sin(out1 * kDegree) + sa * std::sin(side * kDegree);
            const route::Point root = out.points[first + k].point;
            b.groundPoint(name, s.name + "-" + e.label + "八字墙-" + std::to_string(k + 1), index,
                          {root.x + e.wings->length * dx, root.y + e.wings->length * dy}, &part);
        }
    }
}

} // namespace

std::string elevationSourceName(ElevationSource source) {
    switch (source) {
    case ElevationSource::Top:
        return "顶面";
    case ElevationSource::Bottom:
        return "底面";
    case ElevationSource::Design:
        return "设计高程";
    case ElevationSource::None:
        break;
    }
    return {};
}

StructureSetout setOut(const route::Route& route, const Structure& s) {
    StructureSetout out;
    out.structure = &s;
    try {
        out.frame = Frame::on(route, s);
    } catch (const route::OutOfRoute& e) {
        out.error = s.name + "：" + e.what();
        return out;
    }
    Builder b(route, s, out);
    b.point("轴线", s.name, -1, {0, 0}, nullptr);
    for (std::size_t i = 0; i < s.parts.size(); ++i) {
        const Part& part = s.parts[i];
        const int index = static_cast<int>(i);
        // The shape held in the variant picks the branch, not part.kind. The index stored with
        // each point leads back into s.parts.
        if (const auto* g = std::get_if<PileGrid>(&part.shape)) {
            pileGrid(b, s, part, index, *g, out);
        } else if (const auto* r = std::get_if<Rectangle>(&part.shape)) {
            rectangle(b, s, part, index, *r, out);
        } else if (const auto* w = std::get_if<WallLine>(&part.shape)) {
            b.point(partName(part), s.name + "-" + partName(part) + "-1", index, w->from, &part);
            b.point(partName(part), s.name + "-" + partName(part) + "-2", index, w->to, &part);
        } else if (const auto* c = std::get_if<Culvert>(&part.shape)) {
            culvert(b, s, part, index, *c, out);
        }
    }
    return out;
}

std::vector<StructureSetout> setOut(const route::Route& route, const StructureTable& table) {
    std::vector<StructureSetout> out;
    out.reserve(table.structures.size());
    for (const Structure& s : table.structures)
        out.push_back(setOut(route, s));
    return out;
}

} // namespace cheheng::structures
