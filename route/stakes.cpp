/*
 * Lists the stations of a range of the route and, at each one, the centre stake and its side
 * stakes with coordinates and elevation. StationList merges two rising streams, the sorted special
 * stations built in its constructor and the interval stations made on demand, and folds neighbours
 * that show as the same station into one. StakeList takes those stations one at a time, works out
 * the station's shared geometry once in placeStation, then hands out a row per stake. It keeps an
 * unused StationList as a starting state, which the counting methods copy so that they leave the
 * running list where it is. Requests that cannot be met are refused in the constructors with
 * StakeListError.
 */
#include "stakes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/number_text.h"
#include "core/station_text.h"

namespace cheheng::route {
namespace {

// Ends the last zone, so that comparisons against a zone's end need no special case.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kDegree = 3.14159265358979323846 / 180;

// A station given as the route's start or end may land a rounding error beyond the
// summed element lengths: it is the end, as the route's queries take it.
constexpr double kEndTolerance = 1e-6;

// The order of the tags of one station, and of stations at one place.
enum Order { RangeEnd = 0, PlanKey = 1, ProfileKey = 2, EquationLabel = 3, Extra = 4, Interval = 5 };

// The profile's own names for its first and last PVI, in a list beside the plan's.
std::string profileTag(const std::string& name) {
    // StationList::next drops a tag whose text is already in the group, so without new names the
    // profile's ends would vanish into the plan's where both fall on one station.
    if (name == "起点") return "纵断面起点";
    if (name == "终点") return "纵断面终点";
    return name;
}

} // namespace

// ---- The stations ---------------------------------------------------------------------

StationList::StationList(const Route& route, const StakeListOptions& options)
    : decimals_(std::clamp(options.decimals, 0, 6)), mode_(options.mode) {
    // The smallest step the shown text can express: 3 decimals give 0.001. It bounds how far apart
    // two stations may be and still merge.
    unit_ = std::pow(10.0, -decimals_);
    const Stationing& st = route.stationing();
    const std::span<const Equation> equations = st.equations();
    // There is one more zone than there are equations. Zone k runs from equation k − 1, at its
    // ahead value, to equation k, at its back value; the first begins at the route's start and the
    // last is open. special, label and rounding of candidates depend on this list, so it is filled
    // before any candidate is made.
    for (std::size_t k = 0; k <= equations.size(); ++k) {
        Zone z;
        z.valueStart = k == 0 ? st.startStation() : equations[k - 1].ahead;
        z.distanceStart = k == 0 ? st.startStation() : equations[k - 1].distance;
        z.valueEnd = k < equations.size() ? equations[k].back : kInfinity;
        z.distanceEnd = k < equations.size() ? equations[k].distance : kInfinity;
        z.roundedStart = rounded(z.valueStart);
        z.roundedEnd = k < equations.size() ? rounded(z.valueEnd) : kInfinity;
        zones_.push_back(z);
    }

    const Alignment& plan = route.plan();
    const double first = plan.startDistance(), last = plan.endDistance();
    const std::string range = route.format(first, decimals_) + "～" + route.format(last, decimals_);
    auto distanceOf = [&](const std::optional<StationValue>& given, double fallback, const char* what) {
        if (!given) return fallback;
        const std::string typed = formatStation(*given, decimals_);
        double d = 0;
        try {
            d = route.toDistance(*given);
        } catch (const OutOfRoute& e) {
            throw StakeListError(std::string(what) + "：" + e.what());
        }
        // Snaps a value within kEndTolerance of an end onto that end; without it a typed end
        // station could be refused for a rounding error.
        if (d < first && d >= first - kEndTolerance) d = first;
        if (d > last && d <= last + kEndTolerance) d = last;
        if (d < first || d > last)
            throw StakeListError(std::string(what) + " " + typed + " 在线路范围 " + range + " 之外");
        return d;
    };
    from_ = distanceOf(options.from, first, "起点桩号");
    to_ = distanceOf(options.to, last, "终点桩号");
    if (from_ > to_)
        throw StakeListError("起点桩号 " + route.format(from_, decimals_) + " 在终点桩号 " +
                             route.format(to_, decimals_) + " 之后");
    interval_ = options.interval;
    // The unit comes from pow and may not equal the typed interval to the last bit, so a relative
    // slack of 1e-9 lets an interval of exactly one unit pass. NaN fails the finite test.
    if (!(std::isfinite(interval_) && interval_ >= unit_ * (1 - 1e-9)))
        throw StakeListError("桩距须为不小于 " + formatFixed(unit_, decimals_) + " m 的数（现为 " +
                             plainNumber(interval_) + "）");

    const auto inRange = [&](double d) { return d >= from_ && d <= to_; };
    // The range's ends are candidates in their own right, so they are listed even where no
    // interval lands on them. Their empty tag adds nothing to the station's text.
    specials_.push_back(special(from_, RangeEnd, ""));
    specials_.push_back(special(to_, RangeEnd, ""));
    for (std::size_t k = 0; k < equations.size(); ++k) {
        const Equation& e = equations[k];
        if (!inRange(e.distance)) continue;
        // One ground point yields two candidates, the back value in the zone that ends there and
        // the ahead value in the zone that starts there. They are built by hand because special
        // would put both in the later zone; the differing zones also keep sameStation from merging
        // them.
        specials_.push_back({e.distance, k, e.back, EquationLabel, "断链"});
        specials_.push_back({e.distance, k + 1, e.ahead, EquationLabel, "断链"});
    }
    if (options.keyPoints) {
        for (const KeyPoint& key : plan.keyPoints())
            if (inRange(key.distance)) specials_.push_back(special(key.distance, PlanKey, key.name));
        if (const Profile* profile = route.profile()) {
            for (const ProfileKeyPoint& key : profile->keyPoints())
                if (inRange(key.distance))
                    specials_.push_back(special(key.distance, ProfileKey, profileTag(key.name)));
        }
    }
    for (const StationValue& s : options.extra) {
        const std::string typed = formatStation(s, decimals_);
        double d = 0;
        try {
            d = route.toDistance(s);
        } catch (const OutOfRoute& e) {
            throw StakeListError("加桩 " + typed + "：" + e.what());
        }
        if (!inRange(d))
            throw StakeListError("加桩 " + typed + " 不在所列范围 " + route.format(from_, decimals_) + "～" +
                                 route.format(to_, decimals_) + " 之内");
        // An extra station is marked as such so that next can leave out its tag where the station
        // is listed for another reason anyway.
        Candidate c = special(d, Extra, "加桩");
        c.extra = true;
        specials_.push_back(std::move(c));
    }
    // nextCandidate merges on distance and then zone, so the specials must be sorted by the same
    // keys. Zone before order keeps an equation's back station ahead of its ahead station.
    std::stable_sort(specials_.begin(), specials_.end(), [](const Candidate& a, const Candidate& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.zone != b.zone) return a.zone < b.zone;
        return a.order < b.order;
    });
    lastDistance_ = from_;
}

std::size_t StationList::zoneOf(double distance) const {
    // The last zone starting at or before the distance: an equation's ground point
    // belongs to the zone that starts there; before the start, the first zone.
    const auto after = std::upper_bound(zones_.begin() + 1, zones_.end(), distance,
                                        [](double d, const Zone& z) { return d < z.distanceStart; });
    // The search begins at the second zone, so after is at least one past the beginning and the
    // subtraction cannot wrap, even for a distance before the start.
    return static_cast<std::size_t>(after - zones_.begin()) - 1;
}

double StationList::rounded(double value) const {
    // The value as the shown text says it, read back.
    return parseNumber(formatFixed(value, decimals_)).value_or(value);
}

StationValue StationList::label(std::size_t zone, double value) const {
    // The zone is written where an earlier zone shows the same rounded value.
    if (zone == 0) return {value, 0};
    const double shown = rounded(value);
    // With an equation of back 1200 and ahead 1100, the value 1150 in the second zone also occurs
    // in the first, so it is labelled with zone 2; 1300 lies beyond the first zone's end and gets
    // 0, meaning that no zone need be written. Zones are stored from 0 but written from 1.
    for (std::size_t earlier = 0; earlier < zone; ++earlier)
        if (shown >= zones_[earlier].roundedStart && shown <= zones_[earlier].roundedEnd)
            return {value, static_cast<int>(zone) + 1};
    return {value, 0};
}

StationList::Candidate StationList::special(double distance, int order, std::string tag) const {
    const std::size_t zone = zoneOf(distance);
    const Zone& z = zones_[zone];
    // Within a zone, value and distance advance together. If the zone starts at distance 1200 with
    // value 1100, distance 1250 has the value 1150.
    return {distance, zone, z.valueStart + (distance - z.distanceStart), order, std::move(tag)};
}

// Produces the next interval station in rising distance, one per call, keeping its place in
// multiple_ and intervalZone_. FromStart counts steps from the range's start; the other mode takes
// the station values that are multiples of the interval, zone by zone.
bool StationList::nextInterval(Candidate& out) {
    if (intervalDone_) return false;
    // Candidates reach one unit beyond the range: one that shows as the range's end
    // joins it; others are dropped with their group.
    const double low = from_ - unit_, high = to_ + unit_;
    if (mode_ == IntervalMode::FromStart) {
        // Multiplied afresh each time rather than added up, so rounding does not build up along a
        // long range.
        const double d = from_ + multiple_ * interval_;
        if (d > high) {
            intervalDone_ = true;
            return false;
        }
        multiple_ += 1;
        out = special(d, Interval, "");
        out.interval = true;
        return true;
    }
    while (intervalZone_ < zones_.size()) {
        const Zone& z = zones_[intervalZone_];
        if (z.distanceStart > high) break;
        // The part of the zone that lies within the widened range; it is empty for a zone that
        // ends before the range begins.
        const double dLow = std::max(z.distanceStart, low), dHigh = std::min(z.distanceEnd, high);
        if (dLow > dHigh) {
            ++intervalZone_;
            intervalStarted_ = false;
            continue;
        }
        const double vLow = z.valueStart + (dLow - z.distanceStart);
        const double vHigh = z.valueStart + (dHigh - z.distanceStart);
        if (!intervalStarted_) {
            // The first multiple at or above vLow, the quotient's rounding mended.
            multiple_ = std::ceil(vLow / interval_);
            // The quotient may round to either side of a whole number. These two loops settle on
            // the smallest multiple not below vLow, so a station at the very start of a zone is
            // neither missed nor preceded by one outside it.
            while ((multiple_ - 1) * interval_ >= vLow)
                multiple_ -= 1;
            while (multiple_ * interval_ < vLow)
                multiple_ += 1;
            intervalStarted_ = true;
        }
        const double v = multiple_ * interval_;
        // The zone is used up. The next one has its own values, so its first multiple has to be
        // found anew.
        if (v > vHigh) {
            ++intervalZone_;
            intervalStarted_ = false;
            continue;
        }
        multiple_ += 1;
        // The zone is given directly instead of through special: a multiple falling exactly on the
        // zone's end, such as 1200 at a back value of 1200, belongs to this zone, whereas zoneOf
        // would give the next.
        out = Candidate{z.distanceStart + (v - z.valueStart), intervalZone_, v, Interval, ""};
        out.interval = true;
        return true;
    }
    intervalDone_ = true;
    return false;
}

// Merges the two streams. One interval candidate is held in intervalAhead_ until it is the
// smaller, while specials are read through the cursor nextSpecial_.
bool StationList::nextCandidate(Candidate& out) {
    if (!intervalAhead_) {
        Candidate c;
        if (nextInterval(c)) intervalAhead_ = std::move(c);
    }
    const bool haveSpecial = nextSpecial_ < specials_.size();
    if (!intervalAhead_ && !haveSpecial) return false;
    bool takeInterval = intervalAhead_.has_value();
    if (intervalAhead_ && haveSpecial) {
        const Candidate& s = specials_[nextSpecial_];
        const Candidate& i = *intervalAhead_;
        // On equal distance and zone the special goes first, so next takes its position and tag as
        // the group's leader.
        takeInterval = i.distance != s.distance ? i.distance < s.distance : i.zone < s.zone;
    }
    if (takeInterval) {
        out = std::move(*intervalAhead_);
        intervalAhead_.reset();
    } else {
        // Copied, not moved; nextSpecial_ alone marks what has been used, and the list's size
        // still serves progress and estimate.
        out = specials_[nextSpecial_++];
    }
    return true;
}

bool StationList::sameStation(const Candidate& a, const Candidate& b) const {
    // Values further apart than one unit never round to one value.
    if (a.zone != b.zone || std::abs(a.value - b.value) > unit_) return false;
    // Closeness alone is not enough: with 3 decimals, 1.0004 and 1.0006 show as 1.000 and 1.001
    // and stay two stations.
    return rounded(a.value) == rounded(b.value);
}

// Gathers a run of candidates that show as one station, picks the position to list and joins their
// tags. The run ends at the first candidate that differs, which is kept in ahead_ to open the next
// call's group.
bool StationList::next(StakeStation& station) {
    for (;;) {
        Candidate first;
        if (ahead_) {
            first = std::move(*ahead_);
            ahead_.reset();
        } else if (!nextCandidate(first)) {
            lastDistance_ = to_;
            return false;
        }
        // The group of candidates that show as this one station.
        const Candidate* chosen = first.interval ? nullptr : &first;
        bool interval = first.interval, extraOnly = true;
        std::vector<std::pair<int, std::string>> tags;
        auto take = [&](const Candidate& c) {
            if (c.interval) {
                interval = true;
                return;
            }
            // A range end has no tag of its own, so it does not count as a reason to drop the
            // extra station's tag.
            if (!c.extra && c.order != RangeEnd) extraOnly = false;
            if (c.tag.empty()) return;
            for (const auto& t : tags)
                if (t.second == c.tag) return;
            tags.emplace_back(c.order, c.tag);
        };
        take(first);
        Candidate c, keep;
        bool kept = false;
        while (nextCandidate(c)) {
            // Compared with the group's first member, not the previous one, so a chain of close
            // values cannot drift away from it.
            if (!sameStation(first, c)) {
                ahead_ = std::move(c);
                break;
            }
            take(c);
            if (!chosen && !c.interval) {
                keep = c;
                kept = true;
            }
        }
        if (!chosen && kept) chosen = &keep;
        const Candidate& at = chosen ? *chosen : first;
        // Interval candidates may lie up to one unit outside. With an end at 100 and 3 decimals,
        // 100.0004 joins the end's group and is listed at 100, while 100.0008 shows as 100.001,
        // forms its own group and is dropped here.
        if (at.distance < from_ || at.distance > to_) continue;

        // Members arrive by position, so tags of slightly different distances can come out of
        // rank; the sort restores the Order sequence, and stability keeps equal ranks as they
        // came.
        std::stable_sort(tags.begin(), tags.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        station.tag.clear();
        for (const auto& [order, tag] : tags) {
            // A key point that was also asked for as an extra shows only the key point's name, and
            // an extra that falls on an interval station shows no extra tag.
            if (order == Extra && (interval || !extraOnly)) continue;
            if (!station.tag.empty()) station.tag += '/';
            station.tag += tag;
        }
        station.index = given_++;
        station.distance = at.distance;
        station.station = label(at.zone, at.value);
        station.interval = interval;
        lastDistance_ = at.distance;
        return true;
    }
}

double StationList::progress() const {
    // A range of zero length has no fraction to report, so it goes from 0 straight to 1 once both
    // streams are used up.
    if (to_ <= from_) return nextSpecial_ >= specials_.size() && intervalDone_ ? 1 : 0;
    return std::clamp((lastDistance_ - from_) / (to_ - from_), 0.0, 1.0);
}

// Counts without walking the list. Specials are added in full although many may merge with
// interval stations: 0 to 100 at 20 gives 6 + 2 range ends = 8, where 6 are listed.
std::size_t StationList::estimate() const {
    double stations = 0;
    if (mode_ == IntervalMode::FromStart) {
        stations = std::floor((to_ - from_) / interval_) + 1;
    } else {
        for (const Zone& z : zones_) {
            const double dLow = std::max(z.distanceStart, from_), dHigh = std::min(z.distanceEnd, to_);
            if (dLow > dHigh) continue;
            const double vLow = z.valueStart + (dLow - z.distanceStart);
            const double vHigh = z.valueStart + (dHigh - z.distanceStart);
            // Multiples between the two values: from 15 to 95 at 20 they run from the 1st to the
            // 4th, so 4 − 1 + 1 = 4.
            stations += std::max(0.0, std::floor(vHigh / interval_) - std::ceil(vLow / interval_) + 1);
        }
    }
    return static_cast<std::size_t>(stations) + specials_.size();
}

// ---- The stakes -----------------------------------------------------------------------

StakeList::StakeList(const Route& route, StakeListOptions options)
    : route_(&route), options_(std::move(options)), start_(route, options_), stations_(start_) {
    // Settings are checked here, before any row is given out. start_ has been built from options_
    // and stays unadvanced; stations_ is the copy that next consumes.
    for (double offset : options_.offsets) {
        if (!std::isfinite(offset)) throw StakeListError("边桩偏距不是数");
        if (std::abs(offset) < 0.0005) throw StakeListError("边桩偏距不能为 0（偏距 0 即中桩）");
        if (const std::string fault = offsetFault(offset); !fault.empty()) throw StakeListError(fault);
    }
    if (options_.edges && !options_.offsets.empty())
        throw StakeListError("边桩按所给偏距或按路基边缘，只能选一种");
    if (const std::string fault = skewFault(options_.skew); !fault.empty()) throw StakeListError(fault);
    // Uses the estimate, so an enormous list is refused without being generated.
    if (const std::size_t stations = start_.estimate(); stations > kMostStations)
        throw StakeListError("所列范围按此桩距约有 " + std::to_string(stations) + " 个桩号，多于 " +
                             std::to_string(kMostStations) + " 个的上限：请加大桩距或缩小范围");
    // Only the range's start is tested. Where a later station has no formation, templateEdges
    // comes back empty and that station gets its centre stake alone.
    if (options_.edges && route.superelevation()) {
        if (!route.formationAt(start_.startDistance()))
            throw StakeListError("所列范围的起点 " + route.format(start_.startDistance(), options_.decimals) +
                                 " 在纵断面范围之外，求不出路基各点");
    } else if (options_.edges) {
        const CrossSection* sections = route.sections();
        if (!sections) throw StakeListError("线路没有横断面，不能在路基边缘放边桩");
        if (!sections->at(start_.startDistance()))
            throw StakeListError("所列范围的起点 " + route.format(start_.startDistance(), options_.decimals) +
                                 " 在横断面表第一行之前，那里没有路基宽度");
    }
}

// Taken at the range's start, so it is a typical figure for estimates; the number of edges may
// change along the route, and countRows gives the exact total.
std::size_t StakeList::stakesPerStation() const {
    if (options_.edges && route_->superelevation()) return 1 + templateEdges(start_.startDistance()).size();
    return 1 + (options_.edges ? 2 : options_.offsets.size());
}

std::vector<std::string> StakeList::edgeNames() const {
    std::vector<std::string> out;
    if (!options_.edges || !route_->superelevation()) return out;
    for (const BreakPoint& p : templateEdges(start_.startDistance()))
        out.push_back((p.offset < 0 ? "左" : "右") + p.name);
    return out;
}

std::vector<BreakPoint> StakeList::templateEdges(double distance) const {
    std::vector<BreakPoint> out;
    const std::optional<FormationSection> f = route_->formationAt(distance);
    if (!f) return out;
    for (const std::vector<BreakPoint>* side : {&f->left, &f->right})
        for (const BreakPoint& p : *side)
            if (std::abs(p.offset) >= 0.0005 && (out.empty() || p.offset != out.back().offset))
                out.push_back(p);
    return out;
}

std::size_t StakeList::estimatedRows() const {
    return start_.estimate() * stakesPerStation();
}

// Has to apply the same conditions as placeStation, or countRows would disagree with the rows next
// gives. Without superelevation, the constructor has already made sure that the route has
// cross-sections.
std::size_t StakeList::sidesAt(double distance) const {
    if (!options_.edges) return options_.offsets.size();
    if (route_->superelevation()) return templateEdges(distance).size();
    const std::optional<SectionAt> s = route_->sections()->at(distance);
    if (!s) return 0;
    return (s->left.width >= 0.0005 ? 1 : 0) + (s->right.width >= 0.0005 ? 1 : 0);
}

std::string offsetFault(double offset) {
    // An empty text means the offset is accepted; NaN and infinities fall through to the message.
    if (std::isfinite(offset) && std::abs(offset) <= kLargestOffset) return {};
    return "偏距须在 ±" + plainNumber(kLargestOffset) + " m 之内，现为 " + plainNumber(offset) + " m";
}

std::string skewFault(double skew) {
    // The sine of the skew is a divisor in edgeAlongSkew, so angles near 0° and 180° have to stay
    // out.
    if (std::isfinite(skew) && skew >= kLeastSkew && skew <= kMostSkew) return {};
    return "斜交角须在 0.1° 与 179.9° 之间（自前进方向顺时针量，90° 为正交），现为 " + plainNumber(skew) +
           "°";
}

std::size_t StakeList::countStations() const {
    // Runs through a copy of the starting state, so counting neither moves nor depends on the
    // progress of next.
    StationList stations = start_;
    StakeStation s;
    std::size_t count = 0;
    while (stations.next(s))
        ++count;
    return count;
}

std::size_t StakeList::countRows() const {
    StationList stations = start_;
    StakeStation s;
    std::size_t rows = 0;
    while (stations.next(s))
        rows += 1 + sidesAt(s.distance);
    return rows;
}

// Returns the signed distance along the skewed line to the formation's edge. width is the signed
// square offset at this station, negative on the left; edge is the break's index in templateEdges
// and is used only with superelevation.
double StakeList::edgeAlongSkew(double width, std::size_t edge) const {
    const double skew = options_.skew;
    if (skew == 90) return width;
    // Where the skewed line crosses the formation's edge: on a straight at
    // width / sin(skew); on a curve, and where the width changes, mended by the
    // square offset of the point reached and the width at its own foot, until they
    // agree to 1e-6 m (a few steps: each mends by the ratio of the two).
    const Alignment& plan = route_->plan();
    const double d = station_.distance;
    // For a width of 7.5 and a skew of 30° the sine is 0.5, so the first try is 15.
    double along = width / std::sin(skew * kDegree);
    for (int step = 0; step < 8; ++step) {
        const Point p = plan.at(d, along, skew).point;
        // Where the foot would fall on a straight. The route may pass near the point more than
        // once, and the foot closest to this guess is the one on the stretch being staked.
        const double guess = d + along * std::cos(skew * kDegree);
        const Feet feet = plan.locate(p, std::abs(along) + 1);
        const Foot* best = nullptr;
        for (const Foot& f : feet.feet)
            if (!best || std::abs(f.distance - guess) < std::abs(best->distance - guess)) best = &f;
        // A zero offset cannot be scaled, so the search stops with the length reached so far, as
        // it does wherever the width at the foot is not available.
        if (!best || best->offset == 0) break;
        double target = 0;
        if (route_->superelevation()) {
            const std::vector<BreakPoint> there = templateEdges(best->distance);
            if (edge >= there.size()) break;
            target = there[edge].offset;
        } else {
            const std::optional<SectionAt> s = route_->sections()->at(best->distance);
            if (!s) break;
            target = width < 0 ? -s->left.width : s->right.width;
        }
        if (std::abs(best->offset - target) < 1e-6) break;
        // If the try of 15 reaches a square offset of 7.2 where 7.5 is wanted, it becomes 15 × 7.5
        // / 7.2 = 15.625.
        along *= target / best->offset;
    }
    return along;
}

// Works out once what the rows of a station share: centre, azimuth, normal, centre elevation and
// the side offsets. It reads station_, so next must have fetched the station first.
void StakeList::placeStation() {
    const double d = station_.distance;
    const PlanPoint p = route_->plan().at(d);
    centre_ = p.centre;
    azimuth_ = p.azimuth;
    // The direction of positive offsets, 90° clockwise from the azimuth. At azimuth 0 the normal
    // is (0, 1), so an offset of 7.5 adds 7.5 to y.
    const double normal = (p.azimuth + 90) * kDegree;
    normalX_ = std::cos(normal);
    normalY_ = std::sin(normal);
    centreElevation_ = route_->designElevation(d, 0);
    sides_ = 0;
    // next decides by whether this list is empty where to read offsets from, so the previous
    // station's edges must not linger.
    templateEdges_.clear();
    if (options_.edges && route_->superelevation()) {
        templateEdges_ = templateEdges(d);
        for (std::size_t k = 0; k < templateEdges_.size(); ++k)
            templateEdges_[k].offset = edgeAlongSkew(templateEdges_[k].offset, k);
        sides_ = templateEdges_.size();
    } else if (options_.edges) {
        const std::optional<SectionAt> s = route_->sections()->at(d);
        // A side without width takes no slot: if only the right has one, it stands at index 0 and
        // the station has a single side stake.
        if (s && s->left.width >= 0.0005) sideOffsets_[sides_++] = edgeAlongSkew(-s->left.width, 0);
        if (s && s->right.width >= 0.0005) sideOffsets_[sides_++] = edgeAlongSkew(s->right.width, 1);
    } else {
        sides_ = options_.offsets.size();
    }
}

bool StakeList::next(StakeRow& row) {
    // nextSide_ runs from 0 for the centre to sides_ for the last side. With two sides the rows
    // are 0, 1 and 2, and at 3 the next station is fetched.
    if (!haveStation_ || nextSide_ > sides_) {
        if (!stations_.next(station_)) {
            haveStation_ = false;
            return false;
        }
        placeStation();
        haveStation_ = true;
        nextSide_ = 0;
    }
    row.station = station_;
    row.side = nextSide_;
    row.azimuth = azimuth_;
    if (nextSide_ == 0) {
        row.offset = 0;
        // The centre stake lies on the line itself, so it carries the square angle whatever skew
        // was asked for.
        row.skew = 90;
        row.point = centre_;
        row.elevation = centreElevation_;
        row.edge.clear();
    } else {
        const bool named = !templateEdges_.empty();
        const double offset = named            ? templateEdges_[nextSide_ - 1].offset
                              : options_.edges ? sideOffsets_[nextSide_ - 1]
                                               : options_.offsets[nextSide_ - 1];
        row.edge = named ? templateEdges_[nextSide_ - 1].name : std::string();
        row.offset = offset;
        row.skew = options_.skew;
        // Square stakes reuse the station's stored centre and normal; a skewed stake has its foot
        // at another distance, so point and elevation are asked of the route together.
        if (options_.skew == 90) {
            row.point = {centre_.x + offset * normalX_, centre_.y + offset * normalY_};
            row.elevation = route_->designElevation(station_.distance, offset);
        } else {
            const RoutePoint p = route_->at(station_.distance, offset, options_.skew);
            row.point = p.plan.point;
            row.elevation = p.elevation;
        }
    }
    ++nextSide_;
    ++given_;
    return true;
}

} // namespace cheheng::route
