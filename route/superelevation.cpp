/*
 * Works out the cross slopes, lift and widening of a road's cross-section at any distance, as
 * curves turn it from the normal crown to full superelevation and back. make sorts and checks the
 * curves and marks neighbouring reverse curves that pass straight from one full superelevation to
 * the other. at finds the curve under way, turns a distance into a progress from 0 to 1, has
 * turnCurve give the rises and place write them as slopes, then adds widening. levelOuterSide and
 * criticalSection run the same relations backwards, from a rise to a distance. Rises are
 * fractions, positive upward from the centre; slopes are percent, positive downward.
 */
#include "superelevation.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace cheheng::route {
namespace {

// The critical section reached to the rounding of its rises belongs to the one-plane stage.
constexpr double kAtRounding = 1e-12;

double shaped(RunoffShape shape, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return shape == RunoffShape::Linear ? t : t * t * (3 - 2 * t);
}

// t for a progress s: the cubic is monotone on [0, 1], so bisection finds it.
double unshaped(RunoffShape shape, double s) {
    if (shape == RunoffShape::Linear) return s;
    double lo = 0, hi = 1;
    // Eighty halvings of [0, 1] go past what a double resolves near any but the smallest results.
    for (int i = 0; i < 80; ++i) {
        const double mid = (lo + hi) / 2;
        (shaped(shape, mid) < s ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// One side's carriageway width, crown and shoulder as fractions.
struct Widths {
    double b, g, j;
};
// The formation holds percent; the run-off arithmetic is in fractions, and place goes back to
// percent.
Widths widths(const FormationSide& s) {
    return {s.carriageway(), s.crown / 100, s.shoulder / 100};
}

// Rises (positive upward away from the centre line, fractions) of the outer and
// inner carriageway, and the lift of the inner carriageway points, at progress s.
struct Turned {
    double outer = 0, inner = 0, lift = 0;
    const char* stage = "";
};

// h is the full superelevation as a fraction. Up to the critical section only the outer side
// turns, until it lies in one plane with the inner side's crown slope; from there both turn as one
// plane. About the median edges each carriageway turns by itself throughout.
Turned turnCurve(RotationAxis axis, const Widths& o, const Widths& i, double h, double s) {
    Turned t;
    switch (axis) {
    case RotationAxis::CentreLine:
        // From -crown to +h. With a crown of 2% and h = 6%, the outer side is level at s = 0.25
        // and reaches the inner crown slope at s = 0.5.
        t.outer = -o.g + (o.g + h) * s;
        if (t.outer < i.g - kAtRounding) {
            t.inner = -i.g;
            t.stage = "双坡阶段";
        } else {
            t.inner = -t.outer;
            t.stage = "单坡阶段";
        }
        break;
    case RotationAxis::InnerEdge: {
        // Height of the outer carriageway edge above the inner one in the normal section; it grows
        // evenly with s to the full width times h. With 3.5 m on both sides, 2% crown and h = 6%,
        // it goes from 0 to 0.42 m and passes the critical 7 * 0.02 = 0.14 m at s = 1/3.
        const double normal = i.b * i.g - o.b * o.g;
        const double rel = normal + s * ((i.b + o.b) * h - normal);
        if (rel < (i.b + o.b) * i.g - kAtRounding) {
            // The centre line still stands i.b * i.g above the inner edge, so only the remainder
            // is the outer side's own rise.
            t.outer = (rel - i.b * i.g) / o.b;
            t.inner = -i.g;
            t.stage = "双坡阶段";
        } else {
            const double r = rel / (i.b + o.b);
            t.outer = r;
            t.inner = -r;
            // The centre is raised by what the inner side drops beyond its crown, so the inner
            // edge keeps its height: at 6% over 3.5 m the lift is 0.21 - 0.07 = 0.14 m.
            t.lift = i.b * r - i.b * i.g;
            t.stage = "单坡阶段";
        }
        break;
    }
    case RotationAxis::MedianEdge:
        t.outer = -o.g + (o.g + h) * s;
        t.inner = -i.g + (i.g - h) * s;
        t.stage = "超高过渡";
        break;
    }
    // Last, so that it replaces the stage of whichever axis was used once the turn is complete.
    if (s >= 1) t.stage = "全超高";
    return t;
}

// A side is 1 for right and -1 for left, the same as a curve's turn, so a curve's inner side is
// its turn and its outer side the negative of it.
SideSlopes& sideAt(SectionSlopes& s, int side) {
    return side > 0 ? s.right : s.left;
}
const FormationSide& sideAt(const Formation& f, int side) {
    return side > 0 ? f.right : f.left;
}

// Writes rises of the outer (rising) and inner side into the slopes, shoulders by
// the rule of the header.
void place(SectionSlopes& out, const Formation& f, int inner, double outerRise, double innerRise,
           double lift) {
    SideSlopes& o = sideAt(out, -inner);
    SideSlopes& i = sideAt(out, inner);
    o.lanes = -outerRise * 100;
    i.lanes = -innerRise * 100;
    // The outer shoulder lies in its carriageway's plane. The inner one keeps its own slope until
    // the lanes are steeper: a 3% shoulder stays at 3% beside lanes of 2% and goes to 6% with
    // lanes of 6%.
    o.shoulder = o.lanes;
    i.shoulder = std::max(sideAt(f, inner).shoulder, i.lanes);
    // Both sides take the lift, because it is the centre line they share that moves.
    o.lift = i.lift = lift;
    out.inner = inner;
}

std::string curveName(const CurveSuper& c) {
    return c.name.empty() ? std::string("曲线") : c.name;
}

} // namespace

Built<Superelevation> Superelevation::make(std::vector<CurveSuper> curves, const Formation& formation,
                                           SuperelevationSettings settings) {
    Built<Superelevation> out;
    // k is a place in the sorted curves; the row and line come from the curve itself and so still
    // name the row it was given in.
    auto refuse = [&](std::size_t k, std::string text) {
        out.errors.push_back(
            {Table::Superelevation, curves[k].row, curves[k].line, "", curveName(curves[k]) + "：" + text});
    };
    // Sorted before the checks, since the pairs compared below must be neighbours along the road
    // and at searches by entryStart.
    std::sort(curves.begin(), curves.end(),
              [](const CurveSuper& a, const CurveSuper& b) { return a.entryStart < b.entryStart; });
    // Both widths are divisors when turning about the inner edge.
    for (const FormationSide* s : {&formation.left, &formation.right})
        if (!(s->carriageway() > 0))
            out.errors.push_back({Table::Formation, -1, 0, "", "标准横断面的行车道宽度须大于 0"});
    for (std::size_t k = 0; k < curves.size(); ++k) {
        const CurveSuper& c = curves[k];
        const double values[] = {c.rate,
                                 c.entryStart,
                                 c.entryLength,
                                 c.exitStart,
                                 c.exitLength,
                                 c.widening,
                                 c.wideningEntryStart,
                                 c.wideningEntryLength,
                                 c.wideningExitStart,
                                 c.wideningExitLength};
        if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); })) {
            refuse(k, "超高或加宽的数值不是数");
            // The comparisons below mean nothing with such values, so the curve's other checks are
            // skipped; the other faults of a curve are reported together.
            continue;
        }
        if (c.turn != 1 && c.turn != -1) refuse(k, "没有转向（左或右）");
        if (c.rate < 0) refuse(k, "超高横坡度不能为负（" + plainNumber(c.rate) + "%）");
        if (c.widening < 0) refuse(k, "加宽值不能为负（" + plainNumber(c.widening) + " m）");
        // A rate of 0 is allowed, for a curve that only widens; its run-off lengths are then not
        // checked. A rate below the crown is refused because the outer side would end short of the
        // inner crown slope: with 2% and 1.5%, the critical progress would be 4 / 3.5, beyond 1.
        if (c.rate > 0) {
            for (const FormationSide* s : {&formation.left, &formation.right})
                if (c.rate < s->crown)
                    refuse(k, "超高横坡度 " + plainNumber(c.rate) + "% 小于路拱横坡 " +
                                  plainNumber(s->crown) + "%");
            if (!(c.entryLength > 0) || !(c.exitLength > 0)) refuse(k, "超高缓和段长度须大于 0");
            // The exit may begin right where the entry ends; full superelevation is then held at a
            // single point.
            if (c.exitStart < c.entryStart + c.entryLength)
                refuse(k, "超高缓和段（出）在（入）结束之前开始：两段重叠");
            if (formation.divided() && c.axis != RotationAxis::MedianEdge)
                refuse(k, "有中央分隔带的路基须绕中央分隔带边缘旋转");
        }
        if (c.widening > 0 && (!(c.wideningEntryLength > 0) || !(c.wideningExitLength > 0)))
            refuse(k, "加宽过渡段长度须大于 0");
    }
    Superelevation se;
    se.joinedToNext_.assign(curves.size(), false);
    for (std::size_t k = 0; k + 1 < curves.size(); ++k) {
        const CurveSuper& a = curves[k];
        const CurveSuper& b = curves[k + 1];
        // The stretch between the two run-offs; negative when they overlap.
        const double gap = b.entryStart - (a.exitStart + a.exitLength);
        const bool reverse = a.turn != b.turn && a.rate > 0 && b.rate > 0;
        // Reverse curves may join even when their run-offs overlap, as long as the second's full
        // superelevation comes after the first's exit begins, which gives the common transition a
        // positive length, and the second's entry does not start within the first's. Other
        // superelevated neighbours that overlap are refused.
        if (reverse && gap < settings.joinWithin + 1e-9 && b.entryStart + b.entryLength > a.exitStart &&
            b.entryStart >= a.entryStart + a.entryLength)
            se.joinedToNext_[k] = true;
        else if (gap < -1e-9 && a.rate > 0 && b.rate > 0)
            refuse(k + 1, "超高缓和段与前一曲线 " + curveName(a) + " 的重叠 " + formatFixed(-gap, 3) + " m");
    }
    if (!out.errors.empty()) return out;
    se.curves_ = std::move(curves);
    se.formation_ = formation;
    se.settings_ = settings;
    out.value = std::move(se);
    return out;
}

SectionSlopes Superelevation::at(double distance) const {
    SectionSlopes out = normalSlopes(formation_);
    if (curves_.empty()) return out;
    const double lead = settings_.shoulderLead;
    // Finds the last curve whose entry, brought forward by the shoulder lead, is not past the
    // distance. curves_.size() stands for none, before the first curve.
    auto it = std::upper_bound(curves_.begin(), curves_.end(), distance,
                               [&](double d, const CurveSuper& c) { return d < c.entryStart - lead; });
    const std::size_t c =
        it == curves_.begin() ? curves_.size() : static_cast<std::size_t>(it - curves_.begin()) - 1;

    // Joined reverse curves: from the first's full superelevation to the second's.
    auto joined = [&](std::size_t k) {
        const CurveSuper& a = curves_[k];
        const CurveSuper& b = curves_[k + 1];
        const double from = a.exitStart, to = b.entryStart + b.entryLength;
        // The transition takes its shape from the first curve and runs over its exit, the gap and
        // the second's entry as one stretch.
        const double t = shaped(a.shape, (distance - from) / (to - from));
        const Widths l = widths(formation_.left), r = widths(formation_.right);
        out.curve = curveName(a) + "–" + curveName(b);
        out.stage = "反向曲线过渡";
        if (a.axis == RotationAxis::MedianEdge) {
            // Rise of one carriageway at a curve's full superelevation. Each carriageway then goes
            // from its rise in the first curve to that in the second, and the lower one counts as
            // inner.
            auto full = [&](const CurveSuper& k2, int side) {
                const Turned f = turnCurve(k2.axis, widths(sideAt(formation_, -k2.turn)),
                                           widths(sideAt(formation_, k2.turn)), k2.rate / 100, 1);
                return side == k2.turn ? f.inner : f.outer;
            };
            const double left = full(a, -1) + (full(b, -1) - full(a, -1)) * t;
            const double right = full(a, 1) + (full(b, 1) - full(a, 1)) * t;
            const int inner = left >= right ? 1 : -1;
            place(out, formation_, inner, inner > 0 ? left : right, inner > 0 ? right : left, 0);
            return;
        }
        // The plane's rise towards the left: + where the left is the outer side.
        const double ta = a.turn * a.rate / 100, tb = b.turn * b.rate / 100;
        // A right turn tilts positive. From 6% right to 4% left, the tilt is 0.01 at t = 0.5 and
        // passes 0 at t = 0.6, where the lower side changes from right to left.
        const double tilt = ta + (tb - ta) * t;
        const int inner = tilt >= 0 ? 1 : -1; // the lower side
        const Widths& low = inner > 0 ? r : l;
        const double m = std::abs(tilt);
        // Holds the lower edge at its normal height, so the lift is negative while the tilt is
        // below the crown: with 3.5 m, 2% and a tilt of 1% it is 0.035 - 0.07 = -0.035 m.
        const double lift = a.axis == RotationAxis::InnerEdge ? low.b * m - low.b * low.g : 0;
        place(out, formation_, inner, m, -m, lift);
    };
    if (c < curves_.size()) {
        // A joined stretch is met from both of its curves: once the second is the one found, its
        // entry belongs to the transition, and until then the first's exit does. This comes before
        // the single-curve case, which would return to the normal crown between them.
        if (c > 0 && joinedToNext_[c - 1] && distance <= curves_[c].entryStart + curves_[c].entryLength) {
            joined(c - 1);
        } else if (joinedToNext_[c] && distance >= curves_[c].exitStart) {
            joined(c);
        } else {
            const CurveSuper& k = curves_[c];
            const double exitEnd = k.exitStart + k.exitLength;
            if (k.rate > 0 && distance <= exitEnd + lead) {
                const int inner = k.turn;
                const Widths o = widths(sideAt(formation_, -inner)), i = widths(sideAt(formation_, inner));
                if (distance < k.entryStart || distance > exitEnd) {
                    // Raising the outer shoulder before the run-off (or lowering it after).
                    const double x = distance < k.entryStart ? distance - (k.entryStart - lead)
                                                             : exitEnd + lead - distance;
                    SideSlopes& os = sideAt(out, -inner);
                    // x runs from 0 at the outer end of the lead to `lead` at the run-off, where
                    // the shoulder meets the crown slope and place takes over without a step. With
                    // a 3% shoulder, 2% crown and a 10 m lead, 4 m in gives 3 - 0.4 = 2.6%. A lead
                    // of 0 leaves this branch no distance, so nothing is divided by it.
                    os.shoulder = o.j * 100 + (o.g - o.j) * 100 * (x / lead);
                    out.stage = "提肩";
                    out.inner = inner;
                } else {
                    // The exit is the entry mirrored: t falls from 1 to 0 at its end, and is 1
                    // between the two.
                    const double t = distance < k.entryStart + k.entryLength
                                         ? (distance - k.entryStart) / k.entryLength
                                     : distance > k.exitStart ? (exitEnd - distance) / k.exitLength
                                                              : 1;
                    const Turned turned = turnCurve(k.axis, o, i, k.rate / 100, shaped(k.shape, t));
                    place(out, formation_, inner, turned.outer, turned.inner, turned.lift);
                    out.stage = turned.stage;
                }
                out.curve = curveName(k);
            }
        }
    }
    // Widening, on the inner side of each curve near by.
    const std::size_t first = c < curves_.size() && c > 0 ? c - 1 : 0;
    // The neighbours are looked at as well, since widening has its own limits and may begin before
    // the superelevation of its curve or end after it.
    for (std::size_t k = first; k < curves_.size() && k <= first + 2; ++k) {
        const CurveSuper& w = curves_[k];
        if (!(w.widening > 0)) continue;
        const double inEnd = w.wideningEntryStart + w.wideningEntryLength;
        const double outEnd = w.wideningExitStart + w.wideningExitLength;
        if (distance < w.wideningEntryStart || distance > outEnd) continue;
        const double k2 = distance < inEnd ? (distance - w.wideningEntryStart) / w.wideningEntryLength
                          : distance > w.wideningExitStart ? (outEnd - distance) / w.wideningExitLength
                                                           : 1;
        // Added, not set: where the widenings of two curves overlap on one side, both count.
        sideAt(out, w.turn).widening += wideningAt(w.wideningKind, w.widening, k2);
        // The name and inner side already set by superelevation stay; widening gives them only
        // where there is none.
        if (out.inner == 0) {
            out.inner = w.turn;
            out.curve = curveName(w);
        }
    }
    return out;
}

namespace {
// The progress at which the outer side's rise reaches `rise` (fraction); nullopt
// outside [0, 1] or for the median edges' axis when asked for the critical section.
std::optional<double> progressOfOuterRise(const Formation& f, const CurveSuper& c, double rise,
                                          bool critical) {
    const Widths o = widths(sideAt(f, -c.turn)), i = widths(sideAt(f, c.turn));
    const double h = c.rate / 100;
    std::optional<double> s;
    if (c.axis == RotationAxis::InnerEdge) {
        const double normal = i.b * i.g - o.b * o.g;
        // The inverse of turnCurve's relation before the critical section: the edge height that
        // belongs to the rise asked for, or at the critical section the whole width at the inner
        // crown slope.
        const double rel = critical ? (i.b + o.b) * i.g : i.b * i.g + o.b * rise;
        s = (rel - normal) / ((i.b + o.b) * h - normal);
    } else if (c.axis == RotationAxis::CentreLine || !critical) {
        s = ((critical ? i.g : rise) + o.g) / (o.g + h);
    }
    // Written as a negation so that a NaN, as from 0 / 0 with neither crown nor rate, is refused
    // as well.
    if (!s || !(*s >= 0 && *s <= 1)) return std::nullopt;
    return s;
}

std::optional<double> distanceOfProgress(const CurveSuper& c, std::optional<double> s, bool entry) {
    if (!s || !(c.rate > 0)) return std::nullopt;
    const double t = unshaped(c.shape, *s);
    // On the exit, progress is measured back from its end. With linear run-offs of 60 m, s = 0.25
    // lies at 115 for an entry from 100 and at 545 for an exit from 500.
    return entry ? c.entryStart + t * c.entryLength : c.exitStart + c.exitLength - t * c.exitLength;
}
} // namespace

std::optional<std::size_t> Superelevation::joinedAt(const CurveSuper& c, bool entry) const {
    // The curve is recognised by its address, so it must be an element of curves_ itself; a copy
    // with equal values counts as not joined. The result is the first curve of the joined pair.
    if (curves_.empty() || &c < curves_.data() || &c >= curves_.data() + curves_.size()) return std::nullopt;
    const auto k = static_cast<std::size_t>(&c - curves_.data());
    if (entry && k > 0 && joinedToNext_[k - 1]) return k - 1;
    if (!entry && joinedToNext_[k]) return k;
    return std::nullopt;
}

std::optional<double> Superelevation::levelOuterSide(const CurveSuper& c, bool entry) const {
    if (const std::optional<std::size_t> k = joinedAt(c, entry)) {
        // One plane from the first's full superelevation to the second's: level where
        // the tilt, ta + (tb − ta)·s, passes 0 (each carriageway alike about the median).
        const CurveSuper& a = curves_[*k];
        const CurveSuper& b = curves_[*k + 1];
        const double ta = a.turn * a.rate, tb = b.turn * b.rate;
        const double from = a.exitStart, to = b.entryStart + b.entryLength;
        // The turns are opposite and both rates positive, so the fraction lies between 0 and 1.
        // Rates of 6 right and 4 left give 6 / 10, which on a linear transition from 500 to 630 is
        // 578. The first's exit and the second's entry give the same point.
        return from + unshaped(a.shape, ta / (ta - tb)) * (to - from);
    }
    return distanceOfProgress(c, progressOfOuterRise(formation_, c, 0, false), entry);
}

std::optional<double> Superelevation::criticalSection(const CurveSuper& c, bool entry) const {
    if (joinedAt(c, entry)) return std::nullopt; // one plane throughout
    return distanceOfProgress(c, progressOfOuterRise(formation_, c, 0, true), entry);
}

RunoffCheck runoffCheck(double width, double changePercent, double gradient, double multiple) {
    RunoffCheck r;
    r.width = width;
    r.change = changePercent;
    r.gradient = gradient;
    // The edge's height change divided by the gradient, a fraction that must not be 0: 3.5 m
    // turning through 8% at 0.005 needs 0.28 / 0.005 = 56 m, rounded up to 60 for a multiple of 5.
    // A multiple of 0 or less leaves the length unrounded.
    r.needed = width * (changePercent / 100) / gradient;
    // A length that is a multiple to its rounding stays that multiple.
    r.rounded = multiple > 0 ? std::ceil(r.needed / multiple - 1e-9) * multiple : r.needed;
    return r;
}

RunoffCheck runoffCheck(const Formation& f, const CurveSuper& c, double gradient, double multiple) {
    const FormationSide& outer = sideAt(f, -c.turn);
    const FormationSide& inner = sideAt(f, c.turn);
    // About the inner edge the whole width turns, by the rate alone. Otherwise it is the outer
    // carriageway, from its crown slope down to the rate up: a 2% crown and a 6% rate make a
    // change of 8%.
    if (c.axis == RotationAxis::InnerEdge)
        return runoffCheck(outer.carriageway() + inner.carriageway(), c.rate, gradient, multiple);
    return runoffCheck(outer.carriageway(), outer.crown + c.rate, gradient, multiple);
}

} // namespace cheheng::route
