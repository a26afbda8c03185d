#pragma once
// A road defined once: plan, stationing, and where given, profile and
// cross-section, built together from a route's tables and then answering any
// station and any surveyed point on the whole road.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "alignment.h"
#include "cross_section.h"
#include "profile.h"
#include "stationing.h"
#include "superelevation.h"
#include "tables.h"
#include "types.h"

namespace cheheng::route {

// A station (+ offset, skew) answered.
struct RoutePoint {
    double distance = 0;
    StationValue station;
    double offset = 0;
    double skew = 90;
    PlanPoint plan;
    std::optional<double> centreElevation; // where a profile is given
    std::optional<double> elevation;       // at the offset, where a cross-section holds it
};

// A surveyed point answered: one foot on the route.
struct Located {
    Foot foot;
    StationValue station;
    std::optional<double> designElevation; // at the point's offset, where the profile and section hold it
    std::optional<double> difference;      // measured − design, where both are known
};

struct Location {
    std::vector<Located> feet;           // nearest first
    std::optional<OutsideRoute> outside; // set when the point lies beyond an end (Feet's rule); feet empty
};

class Route {
  public:
    // Builds every part; refused when any part is, with all the parts' diagnostics
    // (errors and warnings) together. A profile or cross-section that does not
    // cover the plan is no refusal: elevations are then missing where they are not
    // covered.
    // With AlignmentParts::Elements the plan is made only as far as checking the
    // tables needs (Alignment::fromElements; a JD table's plan and a route with a
    // template are made whole) and tables() is empty: for a reader that checks what
    // it read and passes on the tables, never for a route that is queried.
    static Built<Route> build(const RouteTables& tables, AlignmentParts parts = AlignmentParts::Whole);

    const RouteTables& tables() const;
    const Alignment& plan() const;
    const Stationing& stationing() const;
    const Profile* profile() const;       // nullptr when none is given
    const CrossSection* sections() const; // nullptr when none is given
    // The template with its superelevation and widening; nullptr where the route has
    // no template (its cross-section rows, if any, then give the heights).
    const Superelevation* superelevation() const;

    // The formation at a distance, every break point with its design elevation;
    // nullopt without a template or where the profile does not reach.
    std::optional<FormationSection> formationAt(double distance) const;

    // Shown station to internal distance and back (Stationing's rules).
    double toDistance(StationValue station) const;
    std::string format(double distance, int decimals = 3) const;

    // Forward: throws OutOfRoute for a station outside the route. The elevation at
    // a skewed offset is that of the point's own foot on the centre line, which lies
    // ahead of or behind the given station.
    RoutePoint at(double distance, double offset = 0, double skew = 90) const;
    RoutePoint at(StationValue station, double offset = 0, double skew = 90) const;

    // Inverse: every foot, nearest first, each with design elevation and, where
    // `measured` is given, the difference.
    Location locate(Point p, std::optional<double> measured = std::nullopt) const;

    // The design elevation at a distance and a square offset. With a template: the
    // formation's (formation.h), from wherever the design elevation lies, missing
    // beyond the formation's edge. Without one: the centre line's from the profile,
    // less the cross-section's drop at the offset, missing off the centre line where
    // the cross-section does not reach (before its first row, beyond the width of
    // the side). Missing wherever the profile does not reach.
    std::optional<double> designElevation(double distance, double offset) const;

    // The crossfall at a distance and offset, percent, positive falling away from
    // the centre line; missing where designElevation is (and on the centre line
    // itself, the right side's).
    std::optional<double> crossfall(double distance, double offset) const;

  private:
    Route(RouteTables tables, Stationing stationing, Alignment plan, std::optional<Profile> profile,
          std::optional<CrossSection> sections, std::optional<Superelevation> superelevation);

    RouteTables tables_;
    Stationing stationing_;
    Alignment plan_;
    std::optional<Profile> profile_;
    std::optional<CrossSection> sections_;
    std::optional<Superelevation> superelevation_;
};

} // namespace cheheng::route
