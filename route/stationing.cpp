/*
 * Converts between the stations shown along a route and one continuous distance, across station
 * equations. make checks the equation rows in order, adds up the distance of each equation's point
 * and, only when nothing was refused, has indexZones build the lookups the queries read.
 * zonesTouching is the shared search: the queries that start from a shown value ask it which zones
 * hold that value, then measure the offset from the zone's start. Zones are counted from 0 inside,
 * but from 1 in the texts and in StationValue, where 0 means no zone is named.
 */
#include "stationing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"

namespace cheheng::route {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Inside, zones count from 0, so zone 1 is written "#2".
std::string zoneMark(std::size_t zone) {
    return "#" + std::to_string(zone + 1);
}

std::string countWord(std::size_t n) {
    // The index is the count itself, with 两 for two as it reads before 处; counts past ten are
    // written in digits.
    static const char* const words[] = {"零", "一", "两", "三", "四", "五", "六", "七", "八", "九", "十"};
    return n < std::size(words) ? words[n] : std::to_string(n);
}

// A value as `decimals` decimals show it: the shown text read back, so that the
// zone is decided on exactly what the station text says.
double rounded(double value, int decimals) {
    // A text that does not parse back leaves the value unrounded.
    return parseNumber(formatFixed(value, decimals)).value_or(value);
}

Diagnostic equationError(std::size_t row, const EquationRow& given, std::string column, std::string text) {
    return {Table::Equations, static_cast<int>(row), given.line, std::move(column), std::move(text)};
}

} // namespace

Built<Stationing> Stationing::make(double startStation, const EquationTable& table) {
    Built<Stationing> out;
    if (!std::isfinite(startStation)) {
        out.errors.push_back({Table::Equations, -1, 0, "", "线路起点桩号不是数字"});
        return out;
    }
    Stationing made;
    made.start_ = startStation;
    double previousAhead = startStation; // where the zone of the next equation starts
    double distance = startStation;
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
        const EquationRow& row = table.rows[k];
        const std::string name = "断链第" + std::to_string(k + 1) + "行";
        if (!std::isfinite(row.back)) {
            out.errors.push_back(equationError(k, row, "断前桩号", name + "的断前桩号不是数字"));
            continue;
        }
        if (!std::isfinite(row.ahead)) {
            out.errors.push_back(equationError(k, row, "断后桩号", name + "的断后桩号不是数字"));
            continue;
        }
        if (row.back == row.ahead) {
            out.errors.push_back(equationError(k, row, "断后桩号",
                                               name + "的断前桩号与断后桩号相同（" + formatStation(row.back) +
                                                   "），不是断链"));
            continue;
        }
        // Equal is refused too, as the zone would have no length: after 1100 = 1000 a back station
        // of 1000 is refused and 1000.5 is taken. This keeps the equations' distances rising,
        // which the search by distance relies on.
        if (!(row.back > previousAhead)) {
            out.errors.push_back(
                equationError(k, row, "断前桩号",
                              name + "的断前桩号 " + formatStation(row.back) + " 不在" +
                                  (k == 0 ? "线路起点 " + formatStation(startStation)
                                          : "上一断链的断后桩号 " + formatStation(previousAhead)) +
                                  " 之后：断链须沿线路依次排列"));
            // Going on from this row's ahead station keeps one misplaced row from making the rows
            // after it look misplaced. The distance is not advanced, which has no effect because
            // an error already keeps `made` from being handed out.
            previousAhead = row.ahead;
            continue;
        }
        // The zone's length is added. From start 0, the row 1100 = 1000 lies at 1100; a next back
        // station of 1500 lies at 1100 + (1500 - 1000) = 1600.
        distance += row.back - previousAhead;
        made.equations_.push_back({row.back, row.ahead, distance, row.line});
        previousAhead = row.ahead;
    }
    if (out.errors.empty()) {
        // Only now, with the equations complete: the index is computed from them through
        // valueStart and valueEnd, and would be stale if one were added later.
        made.indexZones();
        out.value = std::move(made);
    }
    return out;
}

// Builds two orders of the same zones: by start value, for finding the zones that hold a value,
// and along the route, for knowing what earlier zones reach. The start values need not rise along
// the route, since an ahead station may fall back below earlier starts.
void Stationing::indexZones() {
    const std::size_t zones = equations_.size() + 1;
    byStart_.resize(zones);
    for (std::size_t zone = 0; zone < zones; ++zone)
        byStart_[zone] = zone;
    std::stable_sort(byStart_.begin(), byStart_.end(),
                     [this](std::size_t a, std::size_t b) { return valueStart(a) < valueStart(b); });
    std::vector<double> starts(zones), distances(equations_.size());
    reachUpTo_.resize(zones);
    reachBefore_.resize(zones);
    double reach = -kInfinity;
    for (std::size_t k = 0; k < zones; ++k) {
        starts[k] = valueStart(byStart_[k]);
        // A running maximum, since a zone that starts later may end earlier. From the place of the
        // last zone on it is infinite, because that zone has no end.
        reach = std::max(reach, valueEnd(byStart_[k]));
        reachUpTo_[k] = reach;
    }
    startsInOrder_ = SortedLookup(std::move(starts));
    for (std::size_t e = 0; e < equations_.size(); ++e)
        distances[e] = equations_[e].distance;
    distances_ = SortedLookup(std::move(distances));
    reach = -kInfinity;
    for (std::size_t zone = 0; zone < zones; ++zone) {
        // Stored before the zone's own end is taken in, so zone 0 gets minus infinity and is never
        // found to repeat an earlier value.
        reachBefore_[zone] = reach;
        reach = std::max(reach, valueEnd(zone));
    }
}

// A small list of zones: up to eight lie in the fixed array, and the ninth moves them all to the
// vector, which holds the list from then on.
class Stationing::ZoneList {
  public:
    void push(std::size_t zone) {
        if (many_.empty() && count_ < few_.size()) {
            few_[count_++] = zone;
            return;
        }
        if (many_.empty()) many_.assign(few_.begin(), few_.end());
        many_.push_back(zone);
    }
    std::span<std::size_t> zones() {
        // The span is made anew at each call, so that a list returned or copied by value points
        // into its own array and not into that of its source.
        return many_.empty() ? std::span<std::size_t>(few_.data(), count_) : std::span<std::size_t>(many_);
    }
    std::size_t* begin() { return zones().data(); }
    std::size_t* end() { return zones().data() + zones().size(); }
    bool empty() { return zones().empty(); }
    std::size_t front() { return zones().front(); }

  private:
    std::array<std::size_t, 8> few_{};
    std::size_t count_ = 0;
    std::vector<std::size_t> many_;
};

// With low = high = value this gives the zones that hold the value, both ends included. With 1100
// = 1000, the value 1040 touches zones 0 and 1, and 1150 only zone 1.
Stationing::ZoneList Stationing::zonesTouching(double low, double high) const {
    ZoneList out;
    // The first place in start order whose zone starts past `high`.
    std::size_t k = startsInOrder_.countAtOrBelow(high);
    // Going back in start order, the first place whose running maximum falls short of `low` ends
    // the search: no zone from there down reaches it.
    while (k-- > 0 && reachUpTo_[k] >= low) {
        if (valueEnd(byStart_[k]) >= low) out.push(byStart_[k]);
    }
    // They were met in falling start order; callers rely on zone order, both for rising distances
    // and for taking the front as the earliest zone.
    std::sort(out.begin(), out.end());
    return out;
}

double Stationing::startStation() const {
    return start_;
}

std::span<const Equation> Stationing::equations() const {
    return equations_;
}

double Stationing::valueStart(std::size_t zone) const {
    return zone == 0 ? start_ : equations_[zone - 1].ahead;
}

double Stationing::valueEnd(std::size_t zone) const {
    // The last zone is open, so a value past the last equation is held there.
    return zone < equations_.size() ? equations_[zone].back : kInfinity;
}

double Stationing::distanceStart(std::size_t zone) const {
    return zone == 0 ? start_ : equations_[zone - 1].distance;
}

std::size_t Stationing::zoneOf(double distance) const {
    // The last zone whose start lies at or before the distance: an equation's ground
    // point belongs to the zone that starts there. Before the start: the first zone.
    return distances_.countAtOrBelow(distance);
}

// With start 0 and 1100 = 1000, the value 1040 reads as 1040 in zone 0 and as 1100 + 40 = 1140 in
// zone 1.
std::vector<double> Stationing::readings(double value) const {
    std::vector<double> out;
    if (!std::isfinite(value)) return out;
    for (const std::size_t zone : zonesTouching(value, value)) {
        const double d = distanceStart(zone) + (value - valueStart(zone));
        // The end of one zone and the start of the next are one ground point.
        if (out.empty() || out.back() != d) out.push_back(d);
    }
    return out;
}

std::optional<double> Stationing::nearestReading(double value, double near) const {
    std::optional<double> best, previous;
    if (!std::isfinite(value)) return best;
    for (const std::size_t zone : zonesTouching(value, value)) {
        const double d = distanceStart(zone) + (value - valueStart(zone));
        if (previous && *previous == d) continue; // the end of one zone and the start of the next
        previous = d;
        // Strictly nearer, so the earlier of two equally near readings stays.
        if (!best || std::abs(d - near) < std::abs(*best - near)) best = d;
    }
    return best;
}

std::string Stationing::formatReading(double value, std::size_t zone, int decimals) const {
    // The zone is written where an earlier zone holds the value as shown.
    if (zone == 0) return formatStation(value, decimals);
    const double shown = rounded(value, decimals);
    // A zone whose rounded range holds the shown value reaches to within half a unit
    // of the last decimal of it (a unit, to be safe).
    const double unit = std::max(std::pow(10.0, -decimals), std::abs(shown) * 1e-14);
    // Above everything the earlier zones reach, no search is needed. The margin grows with the
    // value so that it does not vanish in a double's rounding when many decimals are asked for.
    if (shown - unit > reachBefore_[zone]) return formatStation(value, decimals);
    for (const std::size_t earlier : zonesTouching(shown - unit, shown + unit)) {
        if (earlier >= zone) break;
        // Both ends are rounded like the value. With 1100 = 1000, the value 1100.0002 of zone 1
        // lies past zone 0's end, yet at three decimals it shows as 1100.000, which zone 0 holds,
        // so it is marked "#2". An earlier zone is not the last, so its end is finite.
        if (shown >= rounded(valueStart(earlier), decimals) && shown <= rounded(valueEnd(earlier), decimals))
            return formatStation(value, decimals) + zoneMark(zone);
    }
    return formatStation(value, decimals);
}

double Stationing::toDistance(StationValue station) const {
    if (!std::isfinite(station.value)) throw OutOfRoute("桩号不是数字");
    const std::size_t zones = equations_.size() + 1;
    // With a zone named, only that zone is tried, both its ends included: 1040 in zone 2 gives
    // 1100 + 40 = 1140 where 1100 = 1000.
    if (station.zone > 0) {
        const std::size_t zone = static_cast<std::size_t>(station.zone) - 1;
        const auto typed = [&] { return formatStation(station.value) + zoneMark(zone); };
        if (zone >= zones)
            throw OutOfRoute("桩号 " + typed() + " 的段号不存在：线路共 " + std::to_string(zones) + " 段");
        if (station.value < valueStart(zone) || station.value > valueEnd(zone)) {
            const std::string range =
                formatStation(valueStart(zone)) + "～" +
                (zone + 1 < zones ? formatStation(valueEnd(zone)) : std::string("线路终点"));
            throw OutOfRoute("桩号 " + typed() + " 不在第" + std::to_string(zone + 1) + "段（" + range +
                             "）内");
        }
        return distanceStart(zone) + (station.value - valueStart(zone));
    }
    // Kept in step: holding[k] is the zone in which the value has distances[k].
    std::vector<std::size_t> holding;
    std::vector<double> distances;
    for (const std::size_t zone : zonesTouching(station.value, station.value)) {
        const double d = distanceStart(zone) + (station.value - valueStart(zone));
        if (!distances.empty() && distances.back() == d) continue; // an equation's ground point
        holding.push_back(zone);
        distances.push_back(d);
    }
    if (distances.size() == 1) return distances.front();
    const std::string typed = formatStation(station.value);
    if (distances.empty()) {
        if (station.value < start_)
            throw OutOfRoute("桩号 " + typed + " 在线路起点 " + formatStation(start_) + " 之前");
        // A gap is open at both ends, since the back and ahead stations themselves are on the
        // route.
        for (const Equation& e : equations_) {
            if (station.value > e.back && station.value < e.ahead)
                throw OutOfRoute("桩号 " + typed + " 落在短链 " + formatStation(e.back) + "=" +
                                 formatStation(e.ahead) + " 跳过的范围内，线路上没有这个桩号");
        }
        throw OutOfRoute("线路上没有桩号 " + typed);
    }
    std::string list;
    for (std::size_t k = 0; k < holding.size(); ++k) {
        if (k > 0) list += "、";
        // The first zone is listed without its mark, as toStation and format would write that
        // reading; the later ones carry theirs.
        list += (k == 0 ? typed : typed + zoneMark(holding[k])) + "（第" + std::to_string(holding[k] + 1) +
                "段）";
    }
    throw OutOfRoute(typed + " 有" + countWord(holding.size()) + "处：" + list + "，请写明所在段");
}

StationValue Stationing::toStation(double distance) const {
    const std::size_t zone = zoneOf(distance);
    const double value = valueStart(zone) + (distance - distanceStart(zone));
    // The search runs only where an earlier zone could reach the value. With 1100 = 1000, distance
    // 1140 is 1040 and gets zone 2, while distance 1250 is 1150, above 1100, and gets zone 0.
    if (value <= reachBefore_[zone]) {
        ZoneList holding = zonesTouching(value, value);
        if (!holding.empty() && holding.front() < zone) return {value, static_cast<int>(zone) + 1};
    }
    return {value, 0};
}

std::string Stationing::format(double distance, int decimals) const {
    decimals = std::clamp(decimals, 0, 9);
    const std::size_t zone = zoneOf(distance);
    // This goes by formatReading and not by toStation, whose zone is decided on the unrounded
    // value and could disagree with the text.
    return formatReading(valueStart(zone) + (distance - distanceStart(zone)), zone, decimals);
}

} // namespace cheheng::route
