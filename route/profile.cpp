/*
 * Builds a vertical alignment from a table of PVI rows and evaluates elevation and grade along it.
 * make() checks the rows and the order of their stations, and only if both are sound derives
 * grades and curves, tests neighbouring curves for overlap and lists the key points. PVIs refer to
 * their curves by index. at() works from the finished PVI and curve lists, and make() calls it for
 * the key points on curves, so both lists must be complete by then.
 */
#include "profile.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace cheheng::route {
namespace {

// Two vertical curves may touch; an overlap up to this much is the rounding of the
// published stations and elevations.
constexpr double kOverlapTolerance = 1e-3;

// The first and last rows are the profile's start and end; the rows between them are
// numbered from 1, as a design's 竖曲线表 numbers its PVIs.
std::string pviName(std::size_t row, std::size_t rows) {
    if (row == 0) return "起点";
    if (row + 1 == rows) return "终点";
    return "变坡点" + std::to_string(row);
}

std::string metres(double value) {
    return formatFixed(value, 3) + " m";
}

// The curve at a PVI as built from its grades.
VerticalCurve makeCurve(const PviRow& row, double distance, double gradeIn, double gradeOut) {
    VerticalCurve c;
    c.kind = row.kind;
    c.pviDistance = distance;
    c.pviElevation = row.elevation;
    c.radius = row.radius;
    c.gradeIn = gradeIn;
    c.gradeOut = gradeOut;
    if (row.kind == VerticalCurveKind::Parabola) {
        // The grade of this parabola changes by 1/R per metre, so the whole change takes 2T. With
        // R 2000 and grades 0.03 and -0.02, T is 2000 · 0.05 / 2 = 50 and E is 50² / 4000 = 0.625.
        c.tangent = row.radius * std::abs(gradeOut - gradeIn) / 2;
        c.external = c.tangent * c.tangent / (2 * row.radius);
        c.startDistance = distance - c.tangent;
        c.startElevation = row.elevation - gradeIn * c.tangent;
        c.endDistance = distance + c.tangent;
        c.endElevation = row.elevation + gradeOut * c.tangent;
    } else {
        const double a1 = std::atan(gradeIn), a2 = std::atan(gradeOut);
        // This T is measured along the inclined grade lines, so its cosine and sine parts give the
        // horizontal and vertical steps to each end. The external stays 0 here until make() sets
        // it.
        c.tangent = row.radius * std::tan(std::abs(a2 - a1) / 2);
        c.startDistance = distance - c.tangent * std::cos(a1);
        c.startElevation = row.elevation - c.tangent * std::sin(a1);
        c.endDistance = distance + c.tangent * std::cos(a2);
        c.endElevation = row.elevation + c.tangent * std::sin(a2);
    }
    return c;
}

// Elevation and grade on a vertical curve, for a distance within it.
ProfilePoint onCurve(const VerticalCurve& c, double distance) {
    const double sign = c.crest() ? -1.0 : 1.0;
    if (c.kind == VerticalCurveKind::Parabola) {
        // The offset from the incoming grade line grows with the square of x. At the end x is 2T
        // and the grade has become gradeOut: 0.03 - 100 / 2000 = -0.02 for R 2000 and T 50.
        const double x = distance - c.startDistance;
        return {c.pviElevation + c.gradeIn * (distance - c.pviDistance) + sign * x * x / (2 * c.radius),
                c.gradeIn + sign * x / c.radius};
    }
    // The centre lies R from the start, square to the incoming grade line, on the
    // side the curve turns to: above a sag, below a crest.
    const double a1 = std::atan(c.gradeIn);
    const double cs = c.startDistance - sign * c.radius * std::sin(a1);
    const double cz = c.startElevation + sign * c.radius * std::cos(a1);
    const double u = distance - cs;
    const double w = std::sqrt(std::max(0.0, c.radius * c.radius - u * u));
    // A sag is the lower half of the circle and a crest the upper; the grade is the derivative of
    // that arc, hence the same sign on both terms.
    return {cz - sign * w, sign * u / w};
}

} // namespace

Built<Profile> Profile::make(const ProfileTable& table, const Stationing& stationing) {
    Built<Profile> out;
    const auto& rows = table.rows;
    const std::size_t n = rows.size();
    // Records a fault against a row and lets checking go on, so that one call can report several.
    // The row must exist, as its line number is read; the fault of the whole table below uses row
    // -1 instead.
    auto refuse = [&](std::size_t row, const std::string& column, std::string text) {
        out.errors.push_back(
            {Table::Profile, static_cast<int>(row), rows[row].line, column, std::move(text)});
    };
    // Two rows are the least that give a grade, and with none the unsigned n - 1 below would wrap
    // around.
    if (n < 2) {
        out.errors.push_back({Table::Profile, -1, 0, "", "纵断面至少要有两个变坡点（起点和终点）"});
        return out;
    }

    // Distances of the rows; rows whose station cannot be placed are left out of
    // the checks that need it, so that every other fault is still reported.
    std::vector<std::optional<double>> distance(n);
    bool sound = true;
    for (std::size_t i = 0; i < n; ++i) {
        const PviRow& r = rows[i];
        const std::string name = pviName(i, n);
        if (!std::isfinite(r.station.value)) {
            refuse(i, "桩号", name + "的桩号不是数");
            sound = false;
        } else {
            // A station that cannot be placed leaves distance[i] empty, and the exception becomes
            // a diagnostic for this row.
            try {
                distance[i] = stationing.toDistance(r.station);
            } catch (const OutOfRoute& e) {
                refuse(i, "桩号", name + "：" + e.what());
                sound = false;
            }
        }
        if (!std::isfinite(r.elevation)) {
            refuse(i, "高程", name + "的高程不是数");
            sound = false;
        }
        // Tested before the sign, because comparisons with NaN are false and would let it pass as
        // a valid radius.
        if (!std::isfinite(r.radius)) {
            refuse(i, "R", name + "的竖曲线半径 R 不是数");
            sound = false;
        } else if (r.radius < 0) {
            refuse(i, "R", name + "的竖曲线半径 R 不能为负（" + plainNumber(r.radius) + "）");
            sound = false;
        } else if (r.radius > 0 && (i == 0 || i + 1 == n)) {
            refuse(i, "R", name + "不设竖曲线，R 应为 0 或空（现为 " + plainNumber(r.radius) + "）");
            sound = false;
        }
    }
    // Each placed row against the last placed one before it.
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < n; ++i) {
        if (!distance[i]) continue;
        if (last && *distance[i] <= *distance[*last]) {
            refuse(i, "桩号",
                   pviName(i, n) + "的桩号 " + stationing.format(*distance[i]) + " 不大于" +
                       pviName(*last, n) + "的桩号 " + stationing.format(*distance[*last]) +
                       "：变坡点桩号须逐行增大");
            sound = false;
        }
        // A refused row still becomes the reference for the next: of distances 0, 500, 300, 400
        // only 300 is reported, since 400 lies beyond 300.
        last = i;
    }
    // Past this point each distance is set and they rise strictly, which the dereferences and the
    // divisions by their differences rely on.
    if (!sound) return out;

    Profile p(stationing);
    std::vector<double> grade(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        grade[i] = (rows[i + 1].elevation - rows[i].elevation) / (*distance[i + 1] - *distance[i]);
    for (std::size_t i = 0; i < n; ++i) {
        Pvi pvi{*distance[i], rows[i].elevation, -1};
        // A radius where the grade does not change gives no curve.
        if (rows[i].radius > 0 && grade[i - 1] != grade[i]) {
            VerticalCurve c = makeCurve(rows[i], pvi.distance, grade[i - 1], grade[i]);
            c.name = pviName(i, n);
            c.row = static_cast<int>(i);
            // Taken before the push, so it is the index the new curve will have. Unlike a pointer,
            // it stays right when curves_ grows or the profile is copied.
            pvi.curve = static_cast<int>(p.curves_.size());
            p.curves_.push_back(c);
        }
        p.pvis_.push_back(pvi);
    }

    // Each PVI holds [start, end] of its curve (or only its own station): these
    // must follow one another.
    auto reach = [&](std::size_t i) {
        const Pvi& v = p.pvis_[i];
        if (v.curve < 0) return std::pair{v.distance, v.distance};
        const VerticalCurve& c = p.curves_[static_cast<std::size_t>(v.curve)];
        return std::pair{c.startDistance, c.endDistance};
    };
    for (std::size_t i = 1; i < n; ++i) {
        const auto [s0, e0] = reach(i - 1);
        const auto [s1, e1] = reach(i);
        // Positive when the earlier reach ends beyond the start of the later one: PVIs at 500 and
        // 600 with T of 60 and 50 give 560 - 550 = 10, which is refused. Two PVIs without curves
        // give a negative value, since their stations rise, so the last branch below means that
        // only the later one has a curve.
        const double overlap = e0 - s1;
        if (overlap <= kOverlapTolerance) continue;
        const bool before = p.pvis_[i - 1].curve >= 0, after = p.pvis_[i].curve >= 0;
        const std::string a = pviName(i - 1, n), b = pviName(i, n);
        if (before && after) {
            refuse(i, "R",
                   a + "与" + b + "的竖曲线重叠 " + metres(overlap) + "（" + a + "的竖曲线终点 " +
                       stationing.format(e0) + "，" + b + "的竖曲线起点 " + stationing.format(s1) + "）");
        } else if (before) {
            // Charged to the earlier row, because its radius is the one that reaches too far.
            refuse(i - 1, "R",
                   a + "的竖曲线越过" + b + " " + metres(overlap) + "（竖曲线终点 " + stationing.format(e0) +
                       "，" + b + "在 " + stationing.format(s1) + "）");
        } else {
            refuse(i, "R",
                   b + "的竖曲线越过" + a + " " + metres(overlap) + "（竖曲线起点 " + stationing.format(s1) +
                       "，" + a + "在 " + stationing.format(e0) + "）");
        }
    }
    if (!out.errors.empty()) return out;

    // Measuring E on the curve at the PVI's station serves both kinds: for a parabola it agrees
    // with T² / 2R up to rounding, for a circle it replaces the 0 left by makeCurve().
    for (VerticalCurve& c : p.curves_)
        c.external = std::abs(onCurve(c, c.pviDistance).elevation - c.pviElevation);
    for (std::size_t i = 0; i < n; ++i) {
        const Pvi& v = p.pvis_[i];
        if (i == 0) {
            p.keyPoints_.push_back({"起点", "", v.distance, v.elevation});
        } else if (i + 1 == n) {
            p.keyPoints_.push_back({"终点", "", v.distance, v.elevation});
        } else if (v.curve < 0) {
            p.keyPoints_.push_back({"变坡点", pviName(i, n), v.distance, v.elevation});
        } else {
            const VerticalCurve& c = p.curves_[static_cast<std::size_t>(v.curve)];
            p.keyPoints_.push_back({"竖曲线起点", c.name, c.startDistance, c.startElevation});
            // The PVI's own elevation lies off the curve, so the design elevation is asked from
            // at(), which needs only pvis_ and curves_ and the stationing.
            p.keyPoints_.push_back({"变坡点", c.name, v.distance, p.at(v.distance).elevation});
            p.keyPoints_.push_back({"竖曲线终点", c.name, c.endDistance, c.endElevation});
        }
    }
    out.value = std::move(p);
    return out;
}

double Profile::startDistance() const {
    return pvis_.front().distance;
}

double Profile::endDistance() const {
    return pvis_.back().distance;
}

std::span<const VerticalCurve> Profile::curves() const {
    return curves_;
}

std::span<const ProfileKeyPoint> Profile::keyPoints() const {
    return keyPoints_;
}

// Both ends count as inside. NaN fails the comparisons, so at() throws for it too.
bool Profile::covers(double distance) const {
    return distance >= startDistance() && distance <= endDistance();
}

ProfilePoint Profile::at(double distance) const {
    if (!covers(distance))
        throw OutOfRoute("桩号 " + stationing_.format(distance) + " 在纵断面范围 " +
                         stationing_.format(startDistance()) + "～" + stationing_.format(endDistance()) +
                         " 之外");
    // The grade segment [PVI k, PVI k+1) that holds the distance, by bisection.
    auto it = std::upper_bound(pvis_.begin(), pvis_.end(), distance,
                               [](double d, const Pvi& v) { return d < v.distance; });
    // The search finds the first PVI strictly beyond the distance, and the one before it opens the
    // segment. With PVIs at 0, 500 and 1000, distance 500 gives k = 1, while 1000 gives 2, which
    // the clamp below brings back to 1 so that PVI k + 1 exists.
    std::size_t k = static_cast<std::size_t>(it - pvis_.begin()) - 1;
    k = std::min(k, pvis_.size() - 2);
    // The curve of the PVI at either end may reach into this segment; make() has refused curves
    // that pass a neighbouring PVI by more than the tolerance. Where two curves share a distance,
    // the earlier one answers.
    for (std::size_t j : {k, k + 1}) {
        const int ci = pvis_[j].curve;
        if (ci < 0) continue;
        const VerticalCurve& c = curves_[static_cast<std::size_t>(ci)];
        if (distance >= c.startDistance && distance <= c.endDistance) return onCurve(c, distance);
    }
    const Pvi& a = pvis_[k];
    const Pvi& b = pvis_[k + 1];
    // Neither curve holds the distance, so it lies on the straight grade line between the two
    // PVIs.
    const double g = (b.elevation - a.elevation) / (b.distance - a.distance);
    return {a.elevation + g * (distance - a.distance), g};
}

} // namespace cheheng::route
