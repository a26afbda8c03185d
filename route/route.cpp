/*
 * Builds a route from its tables and answers stations and surveyed points on it. build makes the
 * stationing first, because the plan, profile and cross-section are all made against it, and the
 * superelevation after the plan it is worked out on; a Route comes out only if no part reported an
 * error. Afterwards both at and locate take their heights from designElevation, which uses the
 * template where there is one and the cross-section rows otherwise.
 */
#include "route.h"

#include "superelevation_design.h"

#include <cmath>
#include <utility>

namespace cheheng::route {
namespace {

// A station typed as the route's end (or start) may land a rounding error beyond
// the end of the summed element lengths: it is the end.
constexpr double kEndTolerance = 1e-6;

constexpr double kDegree = 3.14159265358979323846 / 180;

// The start station of a plan as its table gives it; 0 where it gives none (the
// plan itself then refuses the table).
double startStationOf(const std::variant<JdTable, ElementTable>& plan) {
    if (const auto* jd = std::get_if<JdTable>(&plan)) {
        if (!jd->rows.empty() && jd->rows.front().station) return jd->rows.front().station->value;
    } else if (const auto* el = std::get_if<ElementTable>(&plan)) {
        if (!el->rows.empty() && el->rows.front().station) return el->rows.front().station->value;
    }
    return 0;
}

template <class T>
void take(std::vector<Diagnostic>& errors, std::vector<Diagnostic>& warnings, Built<T>& b) {
    // Copies the diagnostics and leaves b as it was, since build still asks ok() of the stationing
    // and the plan afterwards and moves the values out.
    errors.insert(errors.end(), b.errors.begin(), b.errors.end());
    warnings.insert(warnings.end(), b.warnings.begin(), b.warnings.end());
}

} // namespace

Route::Route(RouteTables tables, Stationing stationing, Alignment plan, std::optional<Profile> profile,
             std::optional<CrossSection> sections, std::optional<Superelevation> superelevation)
    : tables_(std::move(tables)), stationing_(std::move(stationing)), plan_(std::move(plan)),
      profile_(std::move(profile)), sections_(std::move(sections)),
      superelevation_(std::move(superelevation)) {}

Built<Route> Route::build(const RouteTables& tables, AlignmentParts parts) {
    Built<Route> out;
    const double start = startStationOf(tables.plan);
    Built<Stationing> stationing = Stationing::make(start, tables.equations);
    take(out.errors, out.warnings, stationing);
    // Refused equations still leave the other tables to be checked, against the
    // stations without equations, so that every fault is told at once.
    if (!stationing.ok()) {
        // The refused equations' errors are already in `out`, so this substitute serves only to
        // check the other tables; the route is still refused at the end.
        Built<Stationing> plain = Stationing::make(start, {});
        if (!plain.ok()) return out;
        stationing.value = std::move(plain.value);
    }
    // Bound only after the fallback may have replaced the value, and not to be used once the
    // stationing is moved into the Route below.
    const Stationing& s = *stationing.value;

    // The superelevation is worked out on the plan, so a template forces a whole one; `parts`
    // counts only for an element table without a template.
    Built<Alignment> plan =
        std::holds_alternative<JdTable>(tables.plan)
            ? Alignment::fromJdTable(std::get<JdTable>(tables.plan), s)
            : Alignment::fromElements(std::get<ElementTable>(tables.plan), s,
                                      tables.formation.given() ? AlignmentParts::Whole : parts);
    take(out.errors, out.warnings, plan);

    std::optional<Profile> profile;
    if (!tables.profile.rows.empty()) {
        Built<Profile> p = Profile::make(tables.profile, s);
        take(out.errors, out.warnings, p);
        profile = std::move(p.value);
    }
    std::optional<CrossSection> sections;
    if (!tables.sections.rows.empty()) {
        Built<CrossSection> c = CrossSection::make(tables.sections, s);
        take(out.errors, out.warnings, c);
        sections = std::move(c.value);
    }
    std::optional<Superelevation> superelevation;
    // A refused plan may hold no value to dereference, so the superelevation is tried only on an
    // accepted one.
    if (tables.formation.given() && plan.ok()) {
        Built<Superelevation> se = superelevationOnPlan(*plan.value, tables.formation, tables.superelevation);
        take(out.errors, out.warnings, se);
        superelevation = std::move(se.value);
    } else if (!tables.superelevation.rows.empty()) {
        // LandXML's superelevation comes without the template it turns: kept, and
        // used once one is given.
        out.warnings.push_back({Table::Superelevation, -1, 0, "",
                                "有超高加宽表而没有标准横断面：超高未用于高程（请给出标准横断面表）"});
    }
    // Guards the dereferences of the stationing and the plan below. Warnings alone do not refuse
    // the route.
    if (!out.errors.empty()) return out;
    // A route made for checking keeps no copy of the tables it was made from.
    out.value =
        Route(parts == AlignmentParts::Whole ? tables : RouteTables{}, std::move(*stationing.value),
              std::move(*plan.value), std::move(profile), std::move(sections), std::move(superelevation));
    return out;
}

const RouteTables& Route::tables() const {
    return tables_;
}

const Alignment& Route::plan() const {
    return plan_;
}

const Stationing& Route::stationing() const {
    return stationing_;
}

// Points into this Route's own member, so the pointer must not outlive the Route; the same holds
// for sections() and superelevation().
const Profile* Route::profile() const {
    return profile_ ? &*profile_ : nullptr;
}

const CrossSection* Route::sections() const {
    return sections_ ? &*sections_ : nullptr;
}

double Route::toDistance(StationValue station) const {
    return stationing_.toDistance(station);
}

std::string Route::format(double distance, int decimals) const {
    return stationing_.format(distance, decimals);
}

const Superelevation* Route::superelevation() const {
    return superelevation_ ? &*superelevation_ : nullptr;
}

std::optional<FormationSection> Route::formationAt(double distance) const {
    // Coverage is tested first because Profile::at throws outside its range, while here a missing
    // height is an ordinary answer.
    if (!superelevation_ || !profile_ || !profile_->covers(distance)) return std::nullopt;
    return formationSection(superelevation_->formation(), superelevation_->at(distance),
                            profile_->at(distance).elevation);
}

std::optional<double> Route::crossfall(double distance, double offset) const {
    if (superelevation_) {
        const std::optional<FormationSection> f = formationAt(distance);
        if (!f) return std::nullopt;
        return crossfallAt(*f, offset);
    }
    // designElevation is called only as a test, so that a crossfall is missing wherever the height
    // is, for example beyond the side's width.
    if (!sections_ || !designElevation(distance, offset)) return std::nullopt;
    const std::optional<SectionAt> s = sections_->at(distance);
    // Still needed at offset 0, where the height comes from the profile alone and does not show
    // that the first row has been reached.
    if (!s) return std::nullopt;
    return offset < 0 ? s->left.crossfall : s->right.crossfall;
}

std::optional<double> Route::designElevation(double distance, double offset) const {
    if (!profile_ || !profile_->covers(distance)) return std::nullopt;
    // formationAt cannot come back empty here: the template, the profile and its coverage have all
    // been tested.
    if (superelevation_) return elevationAt(*formationAt(distance), offset);
    const double centre = profile_->at(distance).elevation;
    // Answered before the cross-section is looked at, so the centre line has a height even without
    // one.
    if (offset == 0) return centre;
    if (!sections_) return std::nullopt;
    const std::optional<double> drop = sections_->dropAt(distance, offset);
    if (!drop) return std::nullopt;
    return centre - *drop;
}

RoutePoint Route::at(double distance, double offset, double skew) const {
    // NaN would slip through the range test below, since it compares false with both ends.
    if (!std::isfinite(distance) || !std::isfinite(offset) || !std::isfinite(skew))
        throw OutOfRoute("桩号、偏距或斜交角不是数");
    const double first = plan_.startDistance(), last = plan_.endDistance();
    // With the end at 1000, a distance of 1000.0000005 becomes 1000, while 1000.00001 throws.
    if (distance < first && distance >= first - kEndTolerance) distance = first;
    if (distance > last && distance <= last + kEndTolerance) distance = last;
    if (distance < first || distance > last)
        throw OutOfRoute("桩号 " + stationing_.format(distance) + " 在线路范围 " + stationing_.format(first) +
                         "～" + stationing_.format(last) + " 之外");
    RoutePoint r;
    r.distance = distance;
    r.station = stationing_.toStation(distance);
    r.offset = offset;
    r.skew = skew;
    r.plan = plan_.at(distance, offset, skew);
    r.centreElevation = designElevation(distance, 0);
    // With no offset or a square one, the point's foot is at `distance` itself and no search is
    // needed.
    if (offset == 0 || skew == 90) {
        r.elevation = designElevation(distance, offset);
    } else if (profile_) {
        // The skewed point lies square to the centre line at another station: its
        // elevation is that of its own foot, the one nearest the station it was
        // set out from along the skew.
        const double guess = distance + offset * std::cos(skew * kDegree);
        const Feet feet = plan_.locate(r.plan.point, std::abs(offset) + 1);
        // Chosen by station and not by nearness to the point, because where the road bends back a
        // foot on another stretch may be closer.
        const Foot* best = nullptr;
        for (const Foot& f : feet.feet)
            if (!best || std::abs(f.distance - guess) < std::abs(best->distance - guess)) best = &f;
        // Uses the foot's own square offset, 8.66 m in the example on a straight, not the 10 m
        // along the skew. Without a foot the elevation stays missing.
        if (best) r.elevation = designElevation(best->distance, best->offset);
    }
    return r;
}

RoutePoint Route::at(StationValue station, double offset, double skew) const {
    return at(toDistance(station), offset, skew);
}

Location Route::locate(Point p, std::optional<double> measured) const {
    Location out;
    Feet feet = plan_.locate(p);
    out.outside = feet.outside;
    for (const Foot& f : feet.feet) {
        Located l;
        l.foot = f;
        l.station = stationing_.toStation(f.distance);
        // A foot beyond the profile or the formation's edge is still listed, only without a height
        // or a difference.
        l.designElevation = designElevation(f.distance, f.offset);
        // Positive when the measured point lies above the design: 99.98 against 99.94 gives 0.04.
        if (measured && l.designElevation) l.difference = *measured - *l.designElevation;
        out.feet.push_back(l);
    }
    return out;
}

} // namespace cheheng::route
