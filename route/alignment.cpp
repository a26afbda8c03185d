#include "alignment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"

namespace cheheng::route {
namespace {

using detail::kDegree;
using detail::kPi;
using detail::Pose;

constexpr double kArcSecond = kDegree / 3600;
// A distance this close beyond an end is the end: the rounding of summed lengths.
constexpr double kEndTolerance = 1e-6;
// A negative straight between curves up to this long is taken as none.
constexpr double kOverlapTolerance = 0.001;
// The given stations of a JD table that differ more from the chained are warned.
constexpr double kJdStationTolerance = 0.01;
// Repeated start values of an element table: 2 mm, 1″. A row's own start and the
// end chained from the row before are each rounded to the millimetre the table
// writes: they differ by up to 1.4 mm without a fault.
constexpr double kElementPointTolerance = 0.002;
constexpr double kElementStationTolerance = 0.001;
// A row's own station further than this from the chained one is a typing error:
// warned, and the chained station taken.
constexpr double kElementStationUse = 0.1;
// The point's distance from the offset line below which a panel end is a foot.
constexpr double kFootTolerance = 1e-9;
constexpr int kMaxRootSteps = 100;
// An element table's element may turn at most this many full circles.
constexpr double kMostTurns = 10;

double reduceDegrees(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360;
    if (a >= 360) a = 0; // -1e-17 + 360 rounds to 360
    return a;
}

double reduceRadians(double radians) {
    double a = std::fmod(radians, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    if (a >= 2 * kPi) a = 0;
    return a;
}

// An angle brought into (-pi, pi].
double signedRadians(double radians) {
    double a = std::remainder(radians, 2 * kPi);
    // remainder gives [-pi, pi]; the lower end is moved up so that a half turn has one value. A
    // change of azimuth from 350° to 10° is -340° and comes out as 20°, a right turn.
    if (a <= -kPi) a += 2 * kPi;
    return a;
}

double azimuthBetween(Point from, Point to) {
    return std::atan2(to.y - from.y, to.x - from.x); // east over north: clockwise from north
}

Point pointAlong(Point from, double theta, double distance) {
    return {from.x + distance * std::cos(theta), from.y + distance * std::sin(theta)};
}

bool finite(double v) {
    return std::isfinite(v);
}

bool isStraightRadius(double r) {
    return r == 0 || r >= kStraightRadiusFrom; // infinity included
}

std::string turnText(double deflectionRadians) {
    return std::string(deflectionRadians < 0 ? "左" : "右") +
           formatDms(std::abs(deflectionRadians) / kDegree);
}

} // namespace

ElementKind Element::kind() const {
    if (startCurvature != endCurvature) return ElementKind::Transition;
    return startCurvature == 0 ? ElementKind::Straight : ElementKind::Arc;
}

// --- building ---------------------------------------------------------------

void Alignment::addElement(Element element, const Pose& startPose) {
    // The length must be above 0, since the rate of curvature divides by it; both builders refuse
    // or leave out other lengths. Elements must also come in the order of their starts, which
    // elementAt searches by bisection.
    Shape shape;
    shape.theta = reduceRadians(startPose.theta);
    shape.k0 = element.startCurvature;
    shape.rate = (element.endCurvature - element.startCurvature) / element.length;
    element.origin = {startPose.x, startPose.y};
    element.azimuth = reduceDegrees(shape.theta / kDegree);
    // Panels: those of the quadrature for a transition; for an arc, pieces of the
    // same turn, where the foot search brackets its roots.
    const double turn =
        std::max(std::abs(element.startCurvature), std::abs(element.endCurvature)) * element.length;
    // The larger end curvature times the length is the most the element can turn. A straight turns
    // by 0 and still needs one panel, so that it has a start and an end pose.
    shape.panelCount = static_cast<std::size_t>(std::max(1.0, std::ceil(turn / detail::kPanelTurn)));
    shape.step = element.length / static_cast<double>(shape.panelCount);
    shape.firstPanel = panels_.size();
    const Pose start{startPose.x, startPose.y, shape.theta};
    panels_.push_back(start);
    for (std::size_t k = 1; k <= shape.panelCount; ++k) {
        // The last pose is taken at the length itself, as step times count may miss it by rounding
        // and leave a gap to the next element.
        const double s = k == shape.panelCount ? element.length : shape.step * static_cast<double>(k);
        Pose next;
        if (shape.rate == 0) {
            next = detail::advancePanel(start, shape.k0, 0, s); // closed form from the start
        } else {
            const double from = shape.step * static_cast<double>(k - 1);
            next = detail::advancePanel(panels_.back(), shape.k0 + shape.rate * from, shape.rate, s - from);
            // The heading has an exact formula, so it is not summed panel by panel. With k0 = 0,
            // rate 0.00004 and s = 50 it adds 50 * 0.00004 * 50 / 2 = 0.05 rad.
            next.theta = shape.theta + s * (shape.k0 + shape.rate * s / 2);
        }
        panels_.push_back(next);
    }
    starts_.push_back(element.start);
    elements_.push_back(element);
    shapes_.push_back(shape);
}

// Only name, owner and distance are known here; finish() fills in the point and azimuth once all
// elements exist.
void Alignment::addKey(std::string name, std::string owner, double distance) {
    keys_.push_back({std::move(name), std::move(owner), distance, {}, 0});
}

void Alignment::finish() {
    // Mostly added in order already: sorted (stably) only where they are not.
    const auto before = [](const KeyPoint& a, const KeyPoint& b) { return a.distance < b.distance; };
    if (!std::is_sorted(keys_.begin(), keys_.end(), before))
        std::stable_sort(keys_.begin(), keys_.end(), before);
    for (KeyPoint& key : keys_) {
        const std::size_t k = elementAt(key.distance);
        const Pose pose = poseAt(k, std::clamp(key.distance - elements_[k].start, 0.0, elements_[k].length));
        key.point = {pose.x, pose.y};
        key.azimuth = reduceDegrees(pose.theta / kDegree);
    }
    // One box an element: its panels' chords, widened by how far a panel of turn Δ
    // can leave its chord (half its length times Δ).
    std::vector<detail::Box> boxes;
    boxes.reserve(elements_.size());
    for (std::size_t k = 0; k < elements_.size(); ++k) {
        const Shape& shape = shapes_[k];
        detail::Box box{panels_[shape.firstPanel].x, panels_[shape.firstPanel].y, panels_[shape.firstPanel].x,
                        panels_[shape.firstPanel].y};
        for (std::size_t j = 0; j < shape.panelCount; ++j) {
            const Pose& a = panels_[shape.firstPanel + j];
            const Pose& b = panels_[shape.firstPanel + j + 1];
            const double ka = shape.k0 + shape.rate * shape.step * static_cast<double>(j);
            const double kb = ka + shape.rate * shape.step;
            const double pad = 0.5 * shape.step * std::max(std::abs(ka), std::abs(kb)) * shape.step + 1e-9;
            box.add({std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad, std::max(a.x, b.x) + pad,
                     std::max(a.y, b.y) + pad});
        }
        boxes.push_back(box);
    }
    index_ = detail::BoxTree(std::move(boxes));

    // The stretches of the index's nodes: an element's own, from the end of the
    // element before it (feetOn looks for a foot at the join too), then each node's
    // from its children.
    stretches_.assign(index_.levels(), {});
    if (elements_.empty()) return;
    std::vector<Stretch>& leaves = stretches_[0];
    leaves.reserve(elements_.size());
    for (std::size_t k = 0; k < elements_.size(); ++k) {
        const Shape& shape = shapes_[k];
        const double k1 = shape.k0 + shape.rate * elements_[k].length;
        const Pose& own = panels_[shape.firstPanel];
        const Pose start = k > 0 ? endPose(k - 1) : own;
        const Pose end = endPose(k);
        leaves.push_back({start, end, std::cos(start.theta), std::sin(start.theta), std::cos(end.theta),
                          std::sin(end.theta), std::min(shape.k0, k1), std::max(shape.k0, k1),
                          elements_[k].length, std::hypot(own.x - start.x, own.y - start.y),
                          std::abs(std::remainder(own.theta - start.theta, 2 * kPi))});
    }
    for (std::size_t level = 1; level < index_.levels(); ++level) {
        const std::vector<Stretch>& below = stretches_[level - 1];
        std::vector<Stretch>& above = stretches_[level];
        above.reserve(index_.nodes(level));
        for (std::size_t first = 0; first < below.size(); first += detail::BoxTree::kFanout) {
            Stretch node = below[first];
            for (std::size_t c = first + 1; c < std::min(first + detail::BoxTree::kFanout, below.size());
                 ++c) {
                const Stretch& next = below[c]; // starting where `node` ends
                node.gaps += next.gaps;
                node.breaks += next.breaks;
                node.kLow = std::min(node.kLow, next.kLow);
                node.kHigh = std::max(node.kHigh, next.kHigh);
                node.length += next.length;
                node.end = next.end;
                node.cosEnd = next.cosEnd;
                node.sinEnd = next.sinEnd;
            }
            above.push_back(node);
        }
    }
}

// Along a stretch the point's distance g from the offset line has the slope
// -sin(skew) + κ·o (feetOn), o the point's offset along the line; o itself moves by
// at most |cos(skew)| + |κ|·|p - P| a metre and, at a join, by the gap and |p - P|
// times the angle break, as g does. With every |p - P| bounded by the box's
// farthest corner:
// - a square line reaching the point only past the centre of curvature (κ·o > 1
//   throughout) gives no foot that feetOn keeps;
// - where κ·o < sin(skew) throughout, g falls along each element, so from the
//   stretch's start to its end it can rise only by the jumps at the joins: g
//   above them at the end, or below minus them at the start, leaves no root.
bool Alignment::holdsNoFoot(const Stretch& s, const detail::Box& box, Point p, double sinSkew,
                            double cosSkew) const {
    const double fx = std::max(std::abs(p.x - box.minX), std::abs(p.x - box.maxX));
    const double fy = std::max(std::abs(p.y - box.minY), std::abs(p.y - box.maxY));
    const double far = std::sqrt(fx * fx + fy * fy);
    const double kMost = std::max(std::abs(s.kLow), std::abs(s.kHigh));
    const double jumps = s.gaps + far * s.breaks;
    // As feetOn's sample, the direction of the offset line phi = theta + skew by
    // the sum of angles.
    const auto lineAt = [&](const Pose& pose, double cosTheta, double sinTheta, double& g, double& o) {
        const double c = cosTheta * cosSkew - sinTheta * sinSkew,
                     si = sinTheta * cosSkew + cosTheta * sinSkew;
        const double dx = p.x - pose.x, dy = p.y - pose.y;
        g = dx * si - dy * c;
        o = dx * c + dy * si;
    };
    double gStart = 0, oStart = 0, gEnd = 0, oEnd = 0;
    lineAt(s.start, s.cosStart, s.sinStart, gStart, oStart);
    const double drift = s.length * (std::abs(cosSkew) + kMost * far) + jumps;
    const double oLow = oStart - drift, oHigh = oStart + drift;
    const double products[] = {s.kLow * oLow, s.kLow * oHigh, s.kHigh * oLow, s.kHigh * oHigh};
    const double least = *std::min_element(std::begin(products), std::end(products));
    const double most = *std::max_element(std::begin(products), std::end(products));
    constexpr double kMargin = 1e-9;
    const bool square = std::abs(cosSkew) < 1e-12;
    if (square && least > 1 + kMargin) return true;
    if (!(most < sinSkew - kMargin)) return false;
    lineAt(s.end, s.cosEnd, s.sinEnd, gEnd, oEnd);
    return gEnd - jumps > kMargin || gStart + jumps < -kMargin;
}

namespace {

// The curve worked out for one row. With `curved` false the tangent lengths and the correction
// stay 0, so end rows and points in line go through the same sums for straights and stations
// without a special case.
struct JdCurve {
    bool curved = false;
    double alpha = 0; // signed deflection, radians
    double radius = 0, ls1 = 0, ls2 = 0;
    detail::TransitionEnd in, out;
    double arcAngle = 0; // turn of the circular arc, radians, >= 0
    double t1 = 0, t2 = 0, length = 0, external = 0, correction = 0;
};

std::string jdName(const JdTable& table, std::size_t i) {
    const std::string& name = table.rows[i].name;
    if (!name.empty()) return name;
    if (i == 0) return "BP";
    if (i + 1 == table.rows.size()) return "EP";
    return "第" + std::to_string(i + 1) + "行";
}

} // namespace

// Works in stages: the rows' own values, the legs, the curves, the straights between them, the
// stations, then the elements. Errors are collected over the rows, and the checkpoints after the
// values, the legs and the stations return before the next stage would compute with bad ones.
// Errors leave the result without a value; warnings do not.
Built<Alignment> Alignment::fromJdTable(const JdTable& table, const Stationing& stationing) {
    Built<Alignment> out;
    const std::vector<JdRow>& rows = table.rows;
    const std::size_t n = rows.size();
    auto error = [&](std::size_t i, std::string column, std::string text) {
        out.errors.push_back(
            {Table::Jd, static_cast<int>(i), rows[i].line, std::move(column), std::move(text)});
    };
    auto warn = [&](std::size_t i, std::string column, std::string text) {
        out.warnings.push_back(
            {Table::Jd, static_cast<int>(i), rows[i].line, std::move(column), std::move(text)});
    };
    if (n < 2) {
        out.errors.push_back({Table::Jd, -1, 0, "", "交点表至少要有起点 BP 和终点 EP 两行"});
        return out;
    }

    // Each row's own values.
    for (std::size_t i = 0; i < n; ++i) {
        const JdRow& r = rows[i];
        const std::string name = jdName(table, i);
        if (!finite(r.point.x)) error(i, "X", name + " 的 X 坐标不是数字");
        if (!finite(r.point.y)) error(i, "Y", name + " 的 Y 坐标不是数字");
        if (r.station && !finite(r.station->value)) error(i, "桩号", name + " 的桩号不是数字");
        const std::pair<const char*, double> lengths[] = {{"R", r.radius}, {"Ls1", r.ls1}, {"Ls2", r.ls2}};
        for (const auto& [column, value] : lengths) {
            if (!finite(value))
                error(i, column, name + " 的 " + column + " 不是数字");
            else if (value < 0)
                error(i, column, name + " 的 " + column + " 为负数（" + formatFixed(value, 3) + "）");
        }
        // The end rows must stay without curves: the loops below work out curves for inner rows
        // only and count on zero tangent lengths at both ends.
        if ((i == 0 || i + 1 == n) && (r.radius != 0 || r.ls1 != 0 || r.ls2 != 0)) {
            error(i, r.radius != 0 ? "R" : (r.ls1 != 0 ? "Ls1" : "Ls2"),
                  name + " 是线路的" + (i == 0 ? "起点" : "终点") + "，不设曲线：R、Ls1、Ls2 应为空或 0");
        }
    }
    if (!rows[0].station) {
        error(0, "桩号", jdName(table, 0) + " 没有桩号：线路的里程从起点桩号算起");
    } else if (finite(rows[0].station->value) && rows[0].station->value != stationing.startStation()) {
        error(0, "桩号",
              jdName(table, 0) + " 的桩号 " + formatStation(rows[0].station->value) + " 与断链表的起算桩号 " +
                  formatStation(stationing.startStation()) + " 不一致");
    }
    if (!out.errors.empty()) return out;

    // Legs: leg[i] runs from row i - 1 to row i.
    std::vector<double> leg(n, 0), azimuth(n, 0);
    for (std::size_t i = 1; i < n; ++i) {
        leg[i] = std::hypot(rows[i].point.x - rows[i - 1].point.x, rows[i].point.y - rows[i - 1].point.y);
        azimuth[i] = azimuthBetween(rows[i - 1].point, rows[i].point);
        if (!(leg[i] > 1e-6))
            error(i, "X", jdName(table, i) + " 与 " + jdName(table, i - 1) + " 的坐标相同，两点之间没有方向");
        else if (!finite(leg[i]))
            error(i, "X", jdName(table, i) + " 与 " + jdName(table, i - 1) + " 的坐标相差过大");
    }
    if (!out.errors.empty()) return out;

    // The curve at each JD.
    std::vector<JdCurve> curve(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const JdRow& r = rows[i];
        const std::string name = jdName(table, i);
        JdCurve& c = curve[i];
        c.alpha = signedRadians(azimuth[i + 1] - azimuth[i]);
        const double turn = std::abs(c.alpha);
        const bool inLine = turn < kArcSecond;
        // A JD without a radius is accepted only where the line does not bend. It keeps its zero
        // tangent lengths, and the straights on both sides meet at the JD itself.
        if (r.radius == 0) {
            if (r.ls1 > 0 || r.ls2 > 0)
                error(i, r.ls1 > 0 ? "Ls1" : "Ls2", name + " 没有半径 R，却给出了缓和曲线长");
            else if (!inLine)
                error(i, "R", name + " 转角为 " + turnText(c.alpha) + "，须给出曲线半径 R");
            continue;
        }
        if (inLine) {
            error(i, "R",
                  name + " 与前后交点在一条直线上（转角 " + formatDms(turn / kDegree) +
                      "），不能设曲线（R=" + formatFixed(r.radius, 3) + "）");
            continue;
        }
        // Near 180° sin(turn) goes to 0, and the tangent lengths below divide by it.
        if (kPi - turn < kArcSecond) {
            error(i, "", name + " 处线路折返（转角 180°），不能设曲线");
            continue;
        }
        c.curved = true;
        c.radius = r.radius;
        c.ls1 = r.ls1;
        c.ls2 = r.ls2;
        c.in = detail::transitionEnd(r.radius, r.ls1);
        c.out = detail::transitionEnd(r.radius, r.ls2);
        // What the two transitions leave of the deflection. If the whole turn is 0.30 rad and they
        // take 0.05 each, the arc turns 0.20; below 0 they do not fit.
        c.arcAngle = turn - c.in.angle - c.out.angle;
        // Transitions that take the whole deflection (a curve of two transitions,
        // no arc) are printed with their lengths and the JD coordinates rounded: up
        // to 1 mm of arc too long is that rounding, and the arc is taken as none.
        if (r.radius * c.arcAngle < -kOverlapTolerance) {
            error(i, "",
                  name + " 的缓和曲线过长：R=" + formatFixed(r.radius, 3) +
                      " 时 Ls1+Ls2=" + formatFixed(r.ls1 + r.ls2, 3) + " m 需要转角至少 " +
                      formatDms((c.in.angle + c.out.angle) / kDegree) + "，而转角只有 " +
                      formatDms(turn / kDegree));
            continue;
        }
        c.arcAngle = std::max(c.arcAngle, 0.0);
        // d1 and d2 are the distances of the circle's centre from the two tangents, unequal when
        // Ls1 and Ls2 differ. If they are equal the formulas reduce to d * tan(turn / 2): R = 500
        // and 60° without transitions give T1 = T2 = 288.675.
        const double d1 = r.radius + c.in.shift, d2 = r.radius + c.out.shift;
        c.t1 = c.in.lengthening + (d2 - d1 * std::cos(turn)) / std::sin(turn);
        c.t2 = c.out.lengthening + (d1 - d2 * std::cos(turn)) / std::sin(turn);
        c.length = r.radius * c.arcAngle + r.ls1 + r.ls2;
        // The centre's distance from the JD, less the radius: hypot(288.675, 500) - 500 = 77.350
        // in the same example.
        c.external = std::hypot(c.t1 - c.in.lengthening, d1) - r.radius;
        // How much shorter the curve is than the two tangents it replaces: 577.350 - 523.599 =
        // 53.751.
        c.correction = c.t1 + c.t2 - c.length;
        if (c.t1 < 0 || c.t2 < 0) error(i, "", name + " 的 Ls1 与 Ls2 相差过大，切线长为负，无法设曲线");
    }
    // The straights between: none may be negative beyond 1 mm.
    std::vector<double> straight(n, 0); // straight[i]: from row i - 1 to row i
    for (std::size_t i = 1; i < n; ++i) {
        // A leg holds the T2 of the curve behind, the straight and the T1 of the curve ahead. A
        // shortfall of up to 1 mm passes here and becomes no straight at all when the elements are
        // built.
        const double back = curve[i - 1].t2, ahead = curve[i].t1;
        straight[i] = leg[i] - back - ahead;
        if (straight[i] >= -kOverlapTolerance) continue;
        const std::string a = jdName(table, i - 1), b = jdName(table, i);
        const std::string over = formatFixed(-straight[i], 3);
        const std::string apart = formatFixed(leg[i], 3);
        if (curve[i - 1].curved && curve[i].curved)
            error(i, "",
                  a + " 与 " + b + " 的曲线重叠 " + over + " m：两交点相距 " + apart + " m，" + a +
                      " 的 T2 与 " + b + " 的 T1 之和为 " + formatFixed(back + ahead, 3) + " m");
        else if (curve[i - 1].curved)
            error(i, "",
                  a + " 的曲线越过 " + b + " " + over + " m：两点相距 " + apart + " m，" + a + " 的 T2 为 " +
                      formatFixed(back, 3) + " m");
        else
            error(i, "",
                  b + " 的曲线越过 " + a + " " + over + " m：两点相距 " + apart + " m，" + b + " 的 T1 为 " +
                      formatFixed(ahead, 3) + " m");
    }

    // Stations: JD(i+1) = JD(i) + leg - J(i), from BP's.
    std::vector<double> chained(n, 0);
    chained[0] = stationing.startStation();
    // The correction of the previous curve comes off because the road follows the curve, not the
    // tangents. From a JD at 1000 with a correction of 53.751, a leg of 600 leads to 1546.249.
    for (std::size_t i = 1; i < n; ++i)
        chained[i] = chained[i - 1] + leg[i] - curve[i - 1].correction;
    // Given stations: read as the reading nearest the chained one; they must rise.
    std::optional<double> previousGiven;
    std::size_t previousRow = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!rows[i].station) continue;
        const StationValue given = *rows[i].station;
        const std::string name = jdName(table, i);
        std::optional<double> reading;
        std::string why;
        try {
            if (given.zone > 0) {
                reading = stationing.toDistance(given);
            } else {
                // Without a zone a station may have several readings along the route, so the one
                // nearest the chained distance is taken; a station with a zone is converted
                // directly.
                const std::vector<double> all = stationing.readings(given.value);
                if (all.empty()) stationing.toDistance(given); // throws, saying why
                reading = *std::min_element(all.begin(), all.end(), [&](double a, double b) {
                    return std::abs(a - chained[i]) < std::abs(b - chained[i]);
                });
            }
        } catch (const OutOfRoute& e) {
            why = e.what();
        }
        // A station that cannot be read is an error only where it lies before the route's start,
        // as then it cannot rise. Elsewhere it is a warning, and the next row is compared with the
        // last station that was read.
        if (!reading) {
            if (given.value < stationing.startStation())
                error(i, "桩号",
                      name + " 的桩号 " + formatStation(given.value) + " 在线路起点 " +
                          formatStation(stationing.startStation()) + " 之前：桩号须递增");
            else
                warn(i, "桩号", name + " 的桩号无法核对：" + why);
            continue;
        }
        if (previousGiven && !(*reading > *previousGiven)) {
            error(i, "桩号",
                  name + " 的桩号 " + stationing.format(*reading) + " 不大于 " + jdName(table, previousRow) +
                      " 的桩号 " + stationing.format(*previousGiven) + "：桩号须递增");
        } else if (i > 0 && std::abs(*reading - chained[i]) > kJdStationTolerance) {
            warn(i, "桩号",
                 name + " 的桩号 " + stationing.format(*reading) + " 与推算的 " +
                     stationing.format(chained[i]) + " 相差 " +
                     formatFixed(std::abs(*reading - chained[i]), 3) + " m：请核对交点坐标");
        }
        previousGiven = reading;
        previousRow = i;
    }
    if (!out.errors.empty()) return out;

    Alignment a;
    a.stationing_ = stationing;
    double distance = stationing.startStation();
    a.addKey("BP", "", distance);
    for (std::size_t i = 1; i < n; ++i) {
        // The straight from row i - 1, then the curve at row i.
        const double length = std::max(straight[i], 0.0);
        if (length > 0) {
            Element e;
            e.start = distance;
            e.length = length;
            e.row = static_cast<int>(i - 1);
            // Each straight starts from the table's coordinates, T2 beyond the JD behind, and not
            // from the end of the curve before it, so rounding within a curve is not passed on to
            // the rest of the route.
            const Point from = pointAlong(rows[i - 1].point, azimuth[i], curve[i - 1].t2);
            a.addElement(e, {from.x, from.y, azimuth[i]});
            distance += length;
        }
        if (i + 1 == n) break;
        const JdCurve& c = curve[i];
        CurveElements ce;
        ce.name = jdName(table, i);
        ce.row = static_cast<int>(i);
        ce.point = rows[i].point;
        ce.distance = chained[i];
        ce.deflection = c.alpha / kDegree;
        if (!c.curved) {
            a.curves_.push_back(ce);
            continue;
        }
        ce.radius = c.radius;
        ce.ls1 = c.ls1;
        ce.ls2 = c.ls2;
        ce.t1 = c.t1;
        ce.t2 = c.t2;
        ce.length = c.length;
        ce.external = c.external;
        ce.correction = c.correction;
        ce.shift1 = c.in.shift;
        ce.shift2 = c.out.shift;
        ce.lengthening1 = c.in.lengthening;
        ce.lengthening2 = c.out.lengthening;
        a.curves_.push_back(ce);

        const double sense = c.alpha > 0 ? 1 : -1;
        const double k = sense / c.radius;
        const double arcLength = c.radius * c.arcAngle;
        const Point zh = pointAlong(rows[i].point, azimuth[i], -c.t1);
        Pose pose{zh.x, zh.y, azimuth[i]};
        const double zhDistance = distance;
        // Start and end curvature of the three pieces: in from the straight, the arc, out to the
        // straight. Pieces without length are skipped, so a curve without transitions is the arc
        // alone and one without an arc goes from transition to transition.
        const std::pair<double, double> pieces[] = {{0, k}, {k, k}, {k, 0}};
        const double lengths[] = {c.ls1, arcLength, c.ls2};
        for (int p = 0; p < 3; ++p) {
            if (!(lengths[p] > 0)) continue;
            Element e;
            e.start = distance;
            e.length = lengths[p];
            e.startCurvature = pieces[p].first;
            e.endCurvature = pieces[p].second;
            e.row = static_cast<int>(i);
            a.addElement(e, pose);
            pose = a.endPose(a.elements_.size() - 1);
            distance += lengths[p];
        }
        const std::string& owner = ce.name;
        a.addKey(c.ls1 > 0 ? "ZH" : "ZY", owner, zhDistance);
        if (c.ls1 > 0) a.addKey("HY", owner, zhDistance + c.ls1);
        // Half of the whole curve, transitions included, and not the middle of the arc when Ls1
        // and Ls2 differ.
        a.addKey("QZ", owner, zhDistance + c.length / 2);
        if (c.ls2 > 0) {
            a.addKey("YH", owner, zhDistance + c.ls1 + arcLength);
            a.addKey("HZ", owner, distance);
        } else {
            a.addKey("YZ", owner, distance);
        }
    }
    if (a.elements_.empty()) {
        error(n - 1, "", "线路没有长度");
        return out;
    }
    a.addKey("EP", "", distance);
    a.finish();
    out.value = std::move(a);
    return out;
}

namespace {

// An empty name is returned only for a straight after a straight, where no key point is set. Two
// arcs or two transitions in a row share one name.
std::string joinName(ElementKind before, ElementKind after) {
    using K = ElementKind;
    if (before == K::Straight) return after == K::Transition ? "ZH" : (after == K::Arc ? "ZY" : "");
    if (before == K::Transition) return after == K::Straight ? "HZ" : (after == K::Arc ? "HY" : "GQ");
    return after == K::Straight ? "YZ" : (after == K::Transition ? "YH" : "GQ");
}

} // namespace

Built<Alignment> Alignment::fromElements(const ElementTable& table, const Stationing& stationing,
                                         AlignmentParts parts) {
    Built<Alignment> out;
    const std::vector<ElementRow>& rows = table.rows;
    auto error = [&](std::size_t i, std::string column, std::string text) {
        out.errors.push_back(
            {Table::Elements, static_cast<int>(i), rows[i].line, std::move(column), std::move(text)});
    };
    auto warn = [&](std::size_t i, std::string column, std::string text) {
        out.warnings.push_back(
            {Table::Elements, static_cast<int>(i), rows[i].line, std::move(column), std::move(text)});
    };
    if (rows.empty()) {
        out.errors.push_back({Table::Elements, -1, 0, "", "线元表是空的"});
        return out;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ElementRow& r = rows[i];
        const std::string name = "线元" + std::to_string(i + 1);
        if (r.station && !finite(r.station->value)) error(i, "起点桩号", name + " 的起点桩号不是数字");
        if (r.start && !finite(r.start->x)) error(i, "X", name + " 的起点 X 坐标不是数字");
        if (r.start && !finite(r.start->y)) error(i, "Y", name + " 的起点 Y 坐标不是数字");
        if (r.azimuth && !finite(*r.azimuth)) error(i, "方位角", name + " 的方位角不是数字");
        if (std::isnan(r.length))
            error(i, "长度", name + " 的长度不是数字");
        else if (!(r.length > 0) || !finite(r.length))
            error(i, "长度", name + " 的长度 " + formatFixed(r.length, 3) + " 不是正数");
        const std::pair<const char*, double> radii[] = {{"起点半径", r.startRadius},
                                                        {"终点半径", r.endRadius}};
        bool curved = false;
        for (const auto& [column, value] : radii) {
            if (std::isnan(value))
                error(i, column, name + " 的" + column + "不是数字");
            else if (value < 0)
                error(i, column,
                      name + " 的" + column + "为负数（" + formatFixed(value, 3) + "）：转向请写在转向列");
            else if (!isStraightRadius(value))
                curved = true;
        }
        if (r.turn != -1 && r.turn != 0 && r.turn != 1)
            error(i, "转向", name + " 的转向 " + std::to_string(r.turn) + " 不是 -1（左）或 1（右）");
        else if (curved && r.turn == 0)
            error(i, "转向", name + " 是曲线，须给出转向（左 -1，右 1）");
        // The pieces of an element grow with its turn: one that winds round many
        // times is no road (a radius typed in km, a length in mm) and is refused
        // before it is cut up.
        if (curved && r.length > 0 && finite(r.length)) {
            const double k = std::max(isStraightRadius(r.startRadius) ? 0 : 1 / r.startRadius,
                                      isStraightRadius(r.endRadius) ? 0 : 1 / r.endRadius);
            if (k * r.length > kMostTurns * 2 * kPi)
                error(i, "长度",
                      name + " 以半径 " + formatFixed(1 / k, 3) + " m 走 " + formatFixed(r.length, 3) +
                          " m，转过 " + formatFixed(k * r.length / (2 * kPi), 1) +
                          " 圈，不是道路线形：请核对长度和半径");
        }
    }
    const ElementRow& first = rows.front();
    if (!first.station) error(0, "起点桩号", "线元1 没有起点桩号：线路的里程从起点桩号算起");
    if (!first.start) error(0, "X", "线元1 没有起点坐标");
    if (!first.azimuth) error(0, "方位角", "线元1 没有起点方位角");
    if (first.station && finite(first.station->value) && first.station->value != stationing.startStation())
        error(0, "起点桩号",
              "线元1 的起点桩号 " + formatStation(first.station->value) + " 与断链表的起算桩号 " +
                  formatStation(stationing.startStation()) + " 不一致");
    if (!out.errors.empty()) return out;

    Alignment a;
    a.stationing_ = stationing;
    // An element a row, at least two panel poses an element.
    a.elements_.reserve(rows.size());
    a.starts_.reserve(rows.size());
    a.shapes_.reserve(rows.size());
    a.panels_.reserve(2 * rows.size());
    double distance = stationing.startStation();
    Pose pose{first.start->x, first.start->y, *first.azimuth * kDegree};
    std::optional<double> previousGiven = distance;
    // Differences of a row's own start values from the chained ones: warned row by
    // row, unless the source reports its joints itself.
    const bool warnJoints = !table.jointsReported;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ElementRow& r = rows[i];
        const std::string name = "线元" + std::to_string(i + 1);
        if (i > 0) {
            if (r.station) {
                std::optional<double> reading;
                std::string why;
                try {
                    if (r.station->zone > 0) {
                        reading = stationing.toDistance(*r.station);
                    } else {
                        const std::vector<double> all = stationing.readings(r.station->value);
                        if (all.empty()) stationing.toDistance(*r.station);
                        reading = *std::min_element(all.begin(), all.end(), [&](double x, double y) {
                            return std::abs(x - distance) < std::abs(y - distance);
                        });
                    }
                } catch (const OutOfRoute& e) {
                    why = e.what();
                }
                const double apart = reading ? std::abs(*reading - distance) : 0;
                if (!reading && r.station->value < stationing.startStation()) {
                    error(i, "起点桩号",
                          name + " 的起点桩号 " + formatStation(r.station->value) + " 在线路起点 " +
                              formatStation(stationing.startStation()) + " 之前：桩号须递增");
                } else if (!reading) {
                    warn(i, "起点桩号", name + " 的起点桩号无法核对：" + why);
                } else if (previousGiven && !(*reading > *previousGiven)) {
                    error(i, "起点桩号",
                          name + " 的起点桩号 " + stationing.format(*reading) + " 不大于上一线元的起点桩号 " +
                              stationing.format(*previousGiven) + "：桩号须递增");
                } else if (apart > kElementStationUse || !(*reading > a.elements_.back().start)) {
                    warn(i, "起点桩号",
                         name + " 的起点桩号 " + stationing.format(*reading) + " 与推算的 " +
                             stationing.format(distance) + " 相差 " + formatFixed(apart, 3) +
                             " m，按推算的桩号计算");
                } else {
                    if (warnJoints && apart > kElementStationTolerance)
                        warn(i, "起点桩号",
                             name + " 的起点桩号 " + stationing.format(*reading) + " 与推算的 " +
                                 stationing.format(distance) + " 相差 " + formatFixed(apart, 3) + " m");
                    // The row's own station: its points' stations count from it, as a
                    // design's 逐桩坐标表 and the field programs count them.
                    distance = *reading;
                }
                if (reading) previousGiven = reading;
            }
            if (r.start && warnJoints) {
                const double dx = r.start->x - pose.x, dy = r.start->y - pose.y;
                const double off = std::hypot(dx, dy);
                if (off > kElementPointTolerance)
                    warn(i, std::abs(dx) >= std::abs(dy) ? "X" : "Y",
                         name + " 的起点坐标与上一线元推算的终点（X=" + formatFixed(pose.x, 4) +
                             "，Y=" + formatFixed(pose.y, 4) + "）相差 " + formatFixed(off, 3) + " m");
            }
            if (r.azimuth && warnJoints) {
                const double off = signedRadians(*r.azimuth * kDegree - pose.theta);
                if (std::abs(off) > kArcSecond)
                    warn(i, "方位角",
                         name + " 的起点方位角与上一线元推算的 " +
                             formatDms(reduceDegrees(pose.theta / kDegree)) + " 相差 " +
                             formatDms(std::abs(off) / kDegree));
            }
            // A row with its own start point and azimuth stands on them: what the
            // row before left of rounding or of a typing error is not carried on.
            if (r.start && r.azimuth) pose = {r.start->x, r.start->y, *r.azimuth * kDegree};
        }
        Element e;
        e.start = distance;
        e.length = r.length;
        e.startCurvature = isStraightRadius(r.startRadius) ? 0 : r.turn / r.startRadius;
        e.endCurvature = isStraightRadius(r.endRadius) ? 0 : r.turn / r.endRadius;
        e.row = static_cast<int>(i);
        a.addElement(e, pose);
        pose = a.endPose(a.elements_.size() - 1);
        distance += r.length;
    }
    if (!out.errors.empty()) return out;
    if (parts == AlignmentParts::Elements) {
        out.value = std::move(a);
        return out;
    }
    a.addKey("BP", "", a.elements_.front().start);
    for (std::size_t k = 1; k < a.elements_.size(); ++k) {
        const std::string name = joinName(a.elements_[k - 1].kind(), a.elements_[k].kind());
        if (!name.empty()) a.addKey(name, "", a.elements_[k].start);
    }
    a.addKey("EP", "", distance);
    a.finish();
    out.value = std::move(a);
    return out;
}

// --- queries ----------------------------------------------------------------

double Alignment::startDistance() const {
    return elements_.front().start;
}

double Alignment::endDistance() const {
    return elements_.back().end();
}

const Stationing& Alignment::stationing() const {
    return stationing_;
}

std::span<const Element> Alignment::elements() const {
    return elements_;
}

std::span<const KeyPoint> Alignment::keyPoints() const {
    return keys_;
}

std::span<const CurveElements> Alignment::curves() const {
    return curves_;
}

std::string Alignment::rangeText() const {
    return stationing_.format(startDistance()) + "～" + stationing_.format(endDistance());
}

std::size_t Alignment::elementAt(double distance) const {
    if (std::isnan(distance)) throw OutOfRoute("桩号不是数字");
    if (!(distance >= startDistance() - kEndTolerance && distance <= endDistance() + kEndTolerance))
        throw OutOfRoute("桩号 " +
                         (std::isfinite(distance) ? stationing_.format(distance) : std::string("∞")) +
                         " 在线路范围 " + rangeText() + " 之外");
    // upper_bound finds the first start beyond the distance, and the element before it holds the
    // distance. With starts 0, 100 and 250, a distance of 100 gives element 1, so a join belongs
    // to the element that begins there.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), distance);
    return after == starts_.begin() ? 0 : static_cast<std::size_t>(after - starts_.begin()) - 1;
}

Pose Alignment::poseAt(std::size_t element, double along) const {
    const Shape& shape = shapes_[element];
    const Pose& start = panels_[shape.firstPanel];
    // Straights and arcs are exact in one step from the element's start, so their panels are not
    // needed here.
    if (shape.rate == 0) return detail::advancePanel(start, shape.k0, 0, along);
    const double position = std::floor(along / shape.step);
    // A negative value may not be cast to an unsigned type, and the end of the element gives
    // position = panelCount, one past the last panel, so both ends are held inside.
    const std::size_t j =
        position <= 0 ? 0 : std::min(static_cast<std::size_t>(position), shape.panelCount - 1);
    const double from = shape.step * static_cast<double>(j);
    Pose pose = detail::advancePanel(panels_[shape.firstPanel + j], shape.k0 + shape.rate * from, shape.rate,
                                     along - from);
    pose.theta = shape.theta + along * (shape.k0 + shape.rate * along / 2);
    return pose;
}

Pose Alignment::endPose(std::size_t element) const {
    const Shape& shape = shapes_[element];
    return panels_[shape.firstPanel + shape.panelCount];
}

PlanPoint Alignment::at(double distance, double offset, double skew) const {
    if (!finite(offset)) throw OutOfRoute("偏距不是数字");
    if (!finite(skew)) throw OutOfRoute("斜交角不是数字");
    const std::size_t k = elementAt(distance);
    const Element& e = elements_[k];
    const Shape& shape = shapes_[k];
    const double along = std::clamp(distance - e.start, 0.0, e.length);
    const Pose pose = poseAt(k, along);
    PlanPoint out;
    out.centre = {pose.x, pose.y};
    // The offset line leaves at `skew` from the heading, so 90 is square and a positive offset is
    // then to the right: heading 0 at (100, 200) with offset 5 gives (100, 205).
    out.point = offset == 0 ? out.centre : pointAlong(out.centre, pose.theta + skew * kDegree, offset);
    out.azimuth = reduceDegrees(pose.theta / kDegree);
    out.curvature = shape.k0 + shape.rate * along;
    out.element = k;
    return out;
}

PlanPoint Alignment::endOf(std::size_t element) const {
    const Pose pose = endPose(element);
    const Shape& shape = shapes_[element];
    PlanPoint out;
    out.centre = out.point = {pose.x, pose.y};
    out.azimuth = reduceDegrees(pose.theta / kDegree);
    out.curvature = shape.k0 + shape.rate * elements_[element].length;
    out.element = element;
    return out;
}

namespace {

// The point's place against the offset line through a pose: g, its distance from
// the line (positive ahead), o, its offset along the line, and g' = dg/ds.
struct Sample {
    double s = 0;
    Pose pose;
    double g = 0, o = 0, slope = 0, curvature = 0;
};

int signOf(double g) {
    // Values within the tolerance count as zero, so rounding at a panel end cannot pass for a
    // change of sign.
    return g > kFootTolerance ? 1 : (g < -kFootTolerance ? -1 : 0);
}

} // namespace

void Alignment::feetOn(std::size_t k, Point p, double reach, double skewRad, std::vector<Foot>& out) const {
    const Element& e = elements_[k];
    const Shape& shape = shapes_[k];
    const double sinSkew = std::sin(skewRad), cosSkew = std::cos(skewRad);
    const bool square = std::abs(cosSkew) < 1e-12;
    const double reach2 = reach * reach;
    const bool last = k + 1 == elements_.size();

    // The offset line leaves the centre line at phi = theta + skew; the point's
    // distance from it is measured along U, at phi - 90°. With o the offset along
    // the line, dg/ds = -sin(skew) + κ·o and d²g/ds² = rate·o − κ·(cos(skew) + κ·g).
    auto sample = [&](const Pose& pose, double s, double curvature) {
        Sample x;
        x.s = s;
        x.pose = pose;
        const double phi = pose.theta + skewRad;
        const double c = std::cos(phi), si = std::sin(phi);
        const double dx = p.x - pose.x, dy = p.y - pose.y;
        x.g = dx * si - dy * c;
        x.o = dx * c + dy * si;
        x.curvature = curvature;
        x.slope = -sinSkew + curvature * x.o;
        return x;
    };
    auto sampleAt = [&](double s) { return sample(poseAt(k, s), s, shape.k0 + shape.rate * s); };
    auto keep = [&](const Sample& x) {
        if (!(std::abs(x.o) <= reach)) return;
        // A square line that reaches the point only past the centre of curvature
        // meets the route where the point is farthest from it, not nearest: the far
        // side of a bend, which no surveyor reads as the point's station.
        if (square && x.o * x.curvature > 1) return;
        out.push_back({e.start + x.s,
                       x.o,
                       {x.pose.x, x.pose.y},
                       reduceDegrees(x.pose.theta / kDegree),
                       k,
                       std::abs(x.g)});
    };
    // Newton's method inside a bracket whose ends have g of opposite signs,
    // bisecting where a step would leave it.
    auto close = [&](Sample lo, Sample hi) {
        double s = lo.s - lo.g * (hi.s - lo.s) / (hi.g - lo.g);
        if (!(s > lo.s && s < hi.s)) s = (lo.s + hi.s) / 2;
        Sample x = sampleAt(s);
        for (int step = 0; step < kMaxRootSteps && x.g != 0; ++step) {
            if ((x.g > 0) == (lo.g > 0))
                lo = x;
            else
                hi = x;
            const double newton = x.slope != 0 ? x.s - x.g / x.slope : lo.s;
            const double next = newton > lo.s && newton < hi.s ? newton : (lo.s + hi.s) / 2;
            const bool settled = std::abs(next - x.s) <= 1e-10 || hi.s - lo.s <= 1e-10;
            x = sampleAt(next);
            if (settled) break;
        }
        keep(x);
    };
    // Where g keeps its sign across a piece but its slope changes sign, the point
    // may lie beyond the centres of curvature of the piece, with two feet in it:
    // find where g turns (Newton on g', kept inside by bisection) and look there.
    auto turning = [&](Sample lo, Sample hi) {
        Sample x = lo;
        double s = (lo.s + hi.s) / 2;
        for (int step = 0; step < kMaxRootSteps; ++step) {
            x = sampleAt(s);
            if ((x.slope > 0) == (lo.slope > 0))
                lo = x;
            else
                hi = x;
            const double bend = shape.rate * x.o - x.curvature * (cosSkew + x.curvature * x.g);
            const double newton = bend != 0 ? s - x.slope / bend : lo.s;
            const double next = newton > lo.s && newton < hi.s ? newton : (lo.s + hi.s) / 2;
            if (std::abs(next - s) <= 1e-10 || hi.s - lo.s <= 1e-10) break;
            s = next;
        }
        return x;
    };

    // A join where the tangent breaks or the elements leave a gap (a JD in line
    // within 1″, a straight under 1 mm left out, the design's own joints in an
    // element table): a point beyond the previous element's last offset line and
    // before this one's first lies in the wedge outside the break, where neither
    // element has a square through it; its foot is the join, its offset its
    // distance from the join (square) or along this element's offset line (skew).
    // On the inside of a break the point has a foot on each element, found below.
    if (k > 0) {
        const Shape& before = shapes_[k - 1];
        const Sample a = sample(endPose(k - 1), elements_[k - 1].length,
                                before.k0 + before.rate * elements_[k - 1].length);
        const Sample b = sample(panels_[shape.firstPanel], 0, shape.k0);
        if (signOf(a.g) > 0 && signOf(b.g) < 0 && b.o * b.o + b.g * b.g <= reach2) {
            Sample at = b;
            if (square) at.o = std::copysign(std::hypot(b.o, b.g), b.o);
            at.g = 0; // the join is the point's nearest on the route: nothing is left
            keep(at);
        }
    }

    for (std::size_t j = 0; j < shape.panelCount; ++j) {
        const Pose& pa = panels_[shape.firstPanel + j];
        const Pose& pb = panels_[shape.firstPanel + j + 1];
        const double sa = shape.step * static_cast<double>(j);
        const double sb = j + 1 == shape.panelCount ? e.length : shape.step * static_cast<double>(j + 1);
        const double ka = shape.k0 + shape.rate * sa, kb = shape.k0 + shape.rate * sb;
        // Skip a piece that lies wholly beyond the reach: it can leave its chord by
        // at most half its length times its turn.
        const double pad = 0.5 * (sb - sa) * std::max(std::abs(ka), std::abs(kb)) * (sb - sa) + 1e-9;
        const detail::Box box{std::min(pa.x, pb.x) - pad, std::min(pa.y, pb.y) - pad,
                              std::max(pa.x, pb.x) + pad, std::max(pa.y, pb.y) + pad};
        if (!(box.distance2(p.x, p.y) <= reach2)) continue;
        const Sample a = sample(pa, sa, ka);
        const Sample b = sample(pb, sb, kb);
        const int ga = signOf(a.g), gb = signOf(b.g);
        if (ga == 0) keep(a);
        if (gb == 0 && last && j + 1 == shape.panelCount) keep(b);
        if (ga * gb < 0) {
            close(a, b);
        } else if (ga != 0 && ga == gb && (a.slope > 0) != (b.slope > 0)) {
            const Sample m = turning(a, b);
            const int gm = signOf(m.g);
            if (gm == 0) {
                keep(m);
            } else if (gm != ga) {
                close(a, m);
                close(m, b);
            }
        }
    }
}

Feet Alignment::locate(Point p, double reach, double skew) const {
    if (!finite(p.x) || !finite(p.y)) throw OutOfRoute("点的坐标不是数字");
    if (!finite(skew)) throw OutOfRoute("斜交角不是数字");
    const double skewRad = skew * kDegree;
    if (std::abs(std::sin(skewRad)) < std::sin(0.1 * kDegree))
        throw OutOfRoute("斜交角 " + formatFixed(skew, 4) + "° 与线路切线几乎平行，无法求垂足");
    if (!(reach >= 0)) reach = 0;
    if (!finite(reach)) reach = std::numeric_limits<double>::max();

    // The farthest the route reaches from the point: a reach past it searches all.
    const detail::Box all = index_.bounds();
    const double farX = std::max(std::abs(p.x - all.minX), std::abs(p.x - all.maxX));
    const double farY = std::max(std::abs(p.y - all.minY), std::abs(p.y - all.maxY));
    const double farthest = std::hypot(farX, farY);

    Feet out;
    std::vector<Foot>& feet = out.feet;
    const double sinSkew = std::sin(skewRad), cosSkew = std::cos(skewRad);
    for (double r = std::min(reach, farthest);;) {
        feet.clear();
        index_.within(
            p.x, p.y, r,
            [&](std::size_t level, std::size_t node, const detail::Box& box) {
                return !holdsNoFoot(stretches_[level][node], box, p, sinSkew, cosSkew);
            },
            [&](std::size_t k) { feetOn(k, p, r, skewRad, feet); });
        if (!feet.empty() || r >= farthest) break;
        r = std::min(std::max(4 * r, 1.0), farthest);
    }
    // One foot at a join may come from both elements: the same distance, once.
    std::sort(feet.begin(), feet.end(), [](const Foot& a, const Foot& b) { return a.distance < b.distance; });
    std::vector<Foot> unique;
    for (const Foot& f : feet) {
        if (!unique.empty() && std::abs(f.distance - unique.back().distance) <= 1e-6 &&
            std::abs(f.offset - unique.back().offset) <= 1e-6) {
            if (f.residual < unique.back().residual) unique.back() = f;
            continue;
        }
        unique.push_back(f);
    }
    feet = std::move(unique);
    std::stable_sort(feet.begin(), feet.end(),
                     [](const Foot& a, const Foot& b) { return std::abs(a.offset) < std::abs(b.offset); });

    // Beyond an end: where the point's offset line meets the end tangent's
    // continuation, and which end it is beyond.
    auto beyondEnd = [&](const Pose& pose, double distance, bool start) {
        const double phi = pose.theta + skewRad;
        const double dx = p.x - pose.x, dy = p.y - pose.y;
        const double g = dx * std::sin(phi) - dy * std::cos(phi);
        const double t = g / std::sin(skewRad); // along the tangent, forward positive
        OutsideRoute o;
        o.beforeStart = start;
        o.distance = distance;
        o.beyond = start ? -t : t;
        const double ex = dx - t * std::cos(pose.theta), ey = dy - t * std::sin(pose.theta);
        o.offset = ex * std::cos(phi) + ey * std::sin(phi);
        return o;
    };
    const OutsideRoute before = beyondEnd(panels_.front(), startDistance(), true);
    const OutsideRoute after = beyondEnd(endPose(elements_.size() - 1), endDistance(), false);
    const Pose endAt = endPose(elements_.size() - 1);
    const double toStart = std::hypot(p.x - panels_.front().x, p.y - panels_.front().y);
    const double toEnd = std::hypot(p.x - endAt.x, p.y - endAt.y);

    if (!feet.empty()) {
        // A point a few metres past the end of a winding road still has a square
        // through it somewhere on a bend far off; it is beyond the end all the same.
        const double nearest = std::abs(feet.front().offset);
        const bool pastStart = before.beyond > 0 && toStart < nearest;
        const bool pastEnd = after.beyond > 0 && toEnd < nearest;
        if (!pastStart && !pastEnd) return out;
        out.outside = pastStart && (!pastEnd || toStart <= toEnd) ? before : after;
        feet.clear();
        return out;
    }

    // No foot: the point lies beyond an end.
    if (before.beyond > 0 && (after.beyond <= 0 || toStart <= toEnd))
        out.outside = before;
    else if (after.beyond > 0)
        out.outside = after;
    else
        out.outside = toStart <= toEnd ? before : after;
    return out;
}

} // namespace cheheng::route
