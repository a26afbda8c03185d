/*
 * Turns the rows of a superelevation table into curves placed on the plan's internal distances and
 * hands them to Superelevation::make. Each row takes one of two paths: by its own stations,
 * converted through the plan's stationing, or by its JD, laid out from that curve's first and last
 * key points. Both fill the same CurveSuper, with the turn read from the plan. Refusals gather in
 * one list across the rows, and make runs only when that list is empty.
 */
#include "superelevation_design.h"

#include <cmath>
#include <set>

#include "core/number_text.h"

namespace cheheng::route {

namespace {

// A row placed by its stations: the run-off in and out between them, the turn of
// the plan in the middle of the full superelevation.
template <class Refuse>
std::optional<CurveSuper> byStations(const Alignment& plan, const SuperelevationRow& r, int index,
                                     Refuse refuse) {
    const std::optional<StationValue> given[] = {r.runoffStart, r.fullStart, r.fullEnd, r.runoffEnd};
    const char* columns[] = {"超高起点桩号", "全超高起点桩号", "全超高终点桩号", "超高终点桩号"};
    double d[4] = {0, 0, 0, 0};
    // Kept as a flag instead of returning at once, so one pass reports every missing or off-route
    // station of the row.
    bool whole = true;
    for (int k = 0; k < 4; ++k) {
        if (!given[k]) {
            refuse(columns[k], std::string("按桩号给出的超高须有") + columns[k]);
            whole = false;
            continue;
        }
        try {
            d[k] = plan.stationing().toDistance(*given[k]);
        } catch (const OutOfRoute& e) {
            refuse(columns[k], std::string(columns[k]) + "：" + e.what());
            whole = false;
        }
    }
    if (!whole) return std::nullopt;
    // Equal neighbours pass and give a run-off or a full stretch of zero length; only a decrease
    // is refused, at the first one found.
    for (int k = 1; k < 4; ++k)
        if (d[k] < d[k - 1]) {
            refuse(columns[k], std::string(columns[k]) + "小于" + columns[k - 1] + "：四个桩号须依次不减");
            return std::nullopt;
        }
    // The turn is sampled at the middle of the full stretch because its ends may touch a straight,
    // where the curvature has no sign. Full from 1050 to 1250 is sampled at 1150.
    const double middle = (d[1] + d[2]) / 2;
    double curvature = 0;
    try {
        curvature = plan.at(middle).curvature;
    } catch (const OutOfRoute& e) {
        refuse(columns[1], e.what());
        return std::nullopt;
    }
    if (curvature == 0) {
        refuse(columns[1], "全超高段的中点 " + plan.stationing().format(middle) + " 不在曲线上，定不出内侧");
        return std::nullopt;
    }
    CurveSuper c;
    c.name = r.curve.empty() ? plan.stationing().format(d[1]) : r.curve;
    c.row = index;
    c.line = r.line;
    c.turn = curvature > 0 ? 1 : -1;
    c.rate = r.rate;
    c.axis = r.axis;
    c.shape = r.shape;
    c.entryStart = d[0];
    c.entryLength = d[1] - d[0];
    c.exitStart = d[2];
    c.exitLength = d[3] - d[2];
    c.widening = r.widening;
    c.wideningKind = r.wideningKind;
    // The widening is full where the superelevation is, its transitions before and after.
    c.wideningEntryLength = r.widening1.value_or(c.entryLength);
    // Counted back from the start of full superelevation: with that at 1050 and a widening length
    // of 30, the widening starts at 1020 even if the run-off starts at 1000.
    c.wideningEntryStart = d[1] - c.wideningEntryLength;
    c.wideningExitLength = r.widening2.value_or(c.exitLength);
    c.wideningExitStart = d[2];
    return c;
}

} // namespace

// Needs both sides of the formation present, since they are dereferenced once the rows have
// passed.
Built<Superelevation> superelevationOnPlan(const Alignment& plan, const FormationTable& formation,
                                           const SuperelevationTable& table) {
    Built<Superelevation> out;
    auto refuse = [&](std::size_t i, const char* column, std::string text) {
        out.errors.push_back(
            {Table::Superelevation, static_cast<int>(i), table.rows[i].line, column, std::move(text)});
    };
    std::vector<CurveSuper> curves;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const SuperelevationRow& r = table.rows[i];
        // One station is enough to choose this path, and the other three are then required. The
        // row's JD serves only as a label here and is not looked up.
        if (r.runoffStart || r.fullStart || r.fullEnd || r.runoffEnd) {
            std::optional<CurveSuper> c =
                byStations(plan, r, static_cast<int>(i),
                           [&](const char* column, std::string text) { refuse(i, column, std::move(text)); });
            if (c) curves.push_back(*c);
            continue;
        }
        const CurveElements* found = nullptr;
        for (const CurveElements& c : plan.curves())
            if (c.name == r.curve) found = &c;
        if (!found) {
            refuse(i, "交点号",
                   plan.curves().empty() ? "超高加宽表按交点号给出曲线，线元法的线路没有交点"
                                         : "线路没有交点 " + r.curve);
            continue;
        }
        if (!seen.insert(r.curve).second) {
            refuse(i, "交点号", "交点 " + r.curve + " 在超高加宽表中出现两次");
            continue;
        }
        // Written as a negation so that a NaN radius is refused too.
        if (!(found->radius > 0)) {
            refuse(i, "交点号", "交点 " + r.curve + " 没有曲线");
            continue;
        }
        // The curve's first and last key points.
        double begin = 0, end = 0;
        bool any = false;
        // The first and last key points owned by the JD bound the curve, so this relies on the
        // plan listing them in rising distance.
        for (const KeyPoint& k : plan.keyPoints())
            if (k.owner == r.curve) {
                if (!any) begin = k.distance;
                end = k.distance;
                any = true;
            }
        const std::string name = "交点 " + r.curve;
        // A given length wins over the transition's. The 0 returned after a refusal only lets the
        // row's other checks go on; the recorded error keeps the curve from being used. Where
        // nothing changes, the length passes unchecked.
        auto length = [&](const std::optional<double>& given, double transition, const char* column,
                          bool needed) -> double {
            const double v = given.value_or(transition);
            if (needed && !(std::isfinite(v) && v > 0)) {
                refuse(i, column,
                       name + (given ? "的" + std::string(column) + "须大于 0（现为 " + plainNumber(v) + "）"
                                     : "没有缓和曲线，须给出" + std::string(column)));
                return 0;
            }
            return v;
        };
        CurveSuper c;
        c.name = r.curve;
        c.row = static_cast<int>(i);
        c.line = r.line;
        c.turn = found->deflection >= 0 ? 1 : -1;
        c.rate = r.rate;
        c.axis = r.axis;
        c.shape = r.shape;
        c.widening = r.widening;
        c.wideningKind = r.wideningKind;
        const bool super = r.rate > 0, widened = r.widening > 0;
        c.entryLength = length(r.runoff1, found->ls1, "超高缓和段长度", super);
        c.exitLength = length(r.runoff2, found->ls2, "超高缓和段长度", super);
        // Without a transition the whole run-off lies on the straight: ZY at 1000 and a length of
        // 40 give 960 to 1000. With a transition of 50 from ZH at 1000 it runs from 1000 to 1050.
        const double before1 = r.before1.value_or(found->ls1 > 0 ? 0 : c.entryLength);
        const double before2 = r.before2.value_or(found->ls2 > 0 ? 0 : c.exitLength);
        c.entryStart = begin - before1;
        // Mirrors the entry, fixing the run-off's end first: HZ at 1300 and a length of 50 give
        // 1250 to 1300; YZ at 1300 without a transition and a length of 40 give 1300 to 1340.
        c.exitStart = end + before2 - c.exitLength;
        const double w1 =
            length(r.widening1, found->ls1 > 0 ? found->ls1 : c.entryLength, "加宽过渡段长度", widened);
        const double w2 =
            length(r.widening2, found->ls2 > 0 ? found->ls2 : c.exitLength, "加宽过渡段长度", widened);
        // The full widening holds on the whole circular curve, wherever the run-off
        // lies: its transition ends at HY (ZY) and starts again at YH (YZ).
        c.wideningEntryStart = begin + found->ls1 - w1;
        c.wideningEntryLength = w1;
        c.wideningExitStart = end - found->ls2;
        c.wideningExitLength = w2;
        curves.push_back(c);
    }
    if (!out.errors.empty()) return out;
    SuperelevationSettings settings;
    settings.shoulderLead = formation.shoulderLead;
    settings.joinWithin = formation.joinWithin;
    return Superelevation::make(std::move(curves),
                                Formation{*formation.left, *formation.right, formation.level}, settings);
}

} // namespace cheheng::route
