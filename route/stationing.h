#pragma once
// Shown stations and the one continuous internal distance of the geometry, through
// the station equations (断链).
//
// Zones: zone 1 runs from the start station to the first equation's back station,
// zone z + 1 from equation z's ahead station to the next back station (or the end).
// The internal distance starts at the start station: in zone 1 it equals the shown
// station. At an equation the back station (end of its zone) and the ahead station
// (start of the next) are the same ground point; that point belongs to the zone
// that starts there, as a boundary station belongs to the element that starts there.
//
// After a 长链 a shown value exists in two (or more) zones. Such a value is written
// with its zone, "K1+040.000#2", wherever its zone is not the first that holds it;
// typed without a zone it is refused with a message that gives every reading.
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sorted_lookup.h"
#include "tables.h"
#include "types.h"

namespace cheheng::route {

struct Equation {
    double back = 0;
    double ahead = 0;
    double distance = 0; // the internal distance of the equation's ground point
    int line = 0;
    bool isLong() const { return ahead < back; } // 长链
};

class Stationing {
  public:
    // A stationing without equations starting at station 0.
    Stationing() = default;

    // Refuses equations that do not follow one another along the route (each back
    // station must lie after the previous ahead station and after the start) and
    // equations with back = ahead, naming the row.
    static Built<Stationing> make(double startStation, const EquationTable& equations);

    double startStation() const;
    std::span<const Equation> equations() const;

    // The internal distance of a shown station. Throws OutOfRoute for a value that
    // no zone holds (skipped by a 短链; before the start), for a zone that does not
    // hold the value, and for a value held by several zones given without its zone
    // (the message lists every reading: "K1+040.000 有两处：K1+040.000（第1段）、
    // K1+040.000#2（第2段），请写明所在段"). Past the last equation a value is
    // always taken in the last zone: the route's end is checked by the queries.
    double toDistance(StationValue station) const;

    // Every internal distance a shown value has, one per zone that holds it, in
    // rising order (a zone holds its start and its end value; the last zone holds
    // every value from its start on). Empty when no zone holds it. The ground point of
    // an equation is one reading, however many of its values name it.
    std::vector<double> readings(double value) const;
    // Of those, the one nearest `near` (the first of two as near); none where no zone
    // holds the value. Found without making the list: a route's checks ask it for
    // every station they are given.
    std::optional<double> nearestReading(double value, double near) const;

    // The shown station of an internal distance; zone set (> 0) only where the value
    // exists in an earlier zone too, 0 otherwise. A value of the first zone that
    // repeats later is returned with zone 0, as it is shown; it reads back through
    // toDistance with zone 1. Before the start, the value continues the first zone.
    StationValue toStation(double distance) const;

    // K-notation of an internal distance with its zone where needed:
    // "K1+040.000", "K1+040.000#2". The value is rounded to `decimals` (0 to 9) first;
    // whether an earlier zone holds it is decided on the rounded value, so that the
    // text typed back means what it shows.
    std::string format(double distance, int decimals = 3) const;

  private:
    double valueStart(std::size_t zone) const; // zone counted from 0 here
    double valueEnd(std::size_t zone) const;   // +infinity for the last zone
    double distanceStart(std::size_t zone) const;
    std::size_t zoneOf(double distance) const;
    std::string formatReading(double value, std::size_t zone, int decimals) const;
    // The zones whose values reach into [low, high], in rising zone order; held
    // without allocating while they are few, as they nearly always are.
    class ZoneList;
    ZoneList zonesTouching(double low, double high) const;
    void indexZones();

    double start_ = 0;
    std::vector<Equation> equations_;
    // The zones by their start value (ties in zone order), their start values in
    // that order, and the highest end value of the zones up to each place in it: the
    // zones holding a value lie before the first start past it, and the search back
    // stops where no zone up to there reaches the value. A lookup costs the
    // logarithm of the zones and the zones it passes that end before the value; on
    // a road, where the values rise with the zones and a 长链 overlaps only its
    // neighbours, that is a few.
    std::vector<std::size_t> byStart_{0};
    SortedLookup startsInOrder_{std::vector<double>{0}};
    SortedLookup distances_; // of the equations' ground points
    std::vector<double> reachUpTo_{std::numeric_limits<double>::infinity()};
    // For each zone, the highest end value of the zones before it: a value above it
    // exists in no earlier zone.
    std::vector<double> reachBefore_{-std::numeric_limits<double>::infinity()};
};

} // namespace cheheng::route
