#pragma once
// The stake list of a route (逐桩坐标表): stations along a range, and at each the
// centre stake and its side stakes with coordinates, design elevation and tangent
// azimuth, produced one by one.
//
// Which stations:
// - the interval stations: 整桩号 (IntervalMode::WholeStations), every shown
//   station that is a multiple of the interval, zone by zone across the station
//   equations (after a 长链 the repeated stretch has its own multiples, after a 短链
//   the skipped ones are missing); or 整桩距 (IntervalMode::FromStart), every
//   interval of distance along the road from the range's start;
// - the range's start and end, always;
// - both labels of each station equation within the range (the back station,
//   ending its stretch, and the ahead station, starting the next: one ground
//   point), always, tagged "断链";
// - on request, the key points of the plan (BP, ZH, HY, QZ, YH, HZ, ZY, YZ, GQ, EP:
//   tagged with their names) and of the profile (变坡点, 竖曲线起点, 竖曲线终点; the
//   profile's first and last PVI as 纵断面起点 and 纵断面终点);
// - the extra stations given (加桩).
// Stations that show as one station are one: the shown values are rounded to
// `decimals` first (as K-notation rounds them), and two stations of one zone
// whose rounded values agree are listed once, with every tag they carry (joined
// by "/", in the order key points, 断链, 加桩). Such a station stands where its key
// point, equation, range end or extra station lies, not at the interval
// station's value: a key point 0.4 mm from an interval station is listed once,
// at the key point. "加桩" is kept only for a station that is nothing else (no
// interval station, key point or equation). The two labels of an equation are two
// stations (two rows each), in the order back, ahead.
//
// Each station gives its centre stake and then its side stakes: at the offsets
// given (signed: left negative), in their order, or at the cross-section's edges
// (left, then right; a side of width 0 has none), each set out square to the
// route or at the skew angle given (clockwise from the forward tangent, 90
// square). A row's offset is measured along its offset line: a skewed edge stake
// lies where the skewed line crosses the edge, width / sin(skew) out on a straight,
// found so that its square offset is the width at its own foot on a curve. Every stake has its point, the
// tangent azimuth at its station, and its design elevation where the profile and the cross-section hold it
// (the centre needs the profile only; a side stake beyond the formation's width has none). A skewed side
// stake's elevation is that of its own foot on the centre line, as Route::at gives it.
//
// The list is a stream: StakeList::next fills one row a call and holds nothing of
// the rows before. What it keeps is the few stations that are not interval
// stations (key points, equations, extra stations: as many as the route and the
// options have), so a list of 10⁵ stations costs the memory of one row. A caller
// can estimate or count the rows beforehand, follow the progress and stop when it
// likes; a copy of a list is a list from where the copy was taken.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "route.h"
#include "tables.h"
#include "types.h"

namespace cheheng::route {

enum class IntervalMode {
    WholeStations, // 整桩号: multiples of the interval in shown stations
    FromStart      // 整桩距: every interval from the range's start
};

struct StakeListOptions {
    std::optional<StationValue> from, to; // the range; unset: the route's start, its end
    double interval = 20;                 // metres, at least one unit of `decimals`
    IntervalMode mode = IntervalMode::WholeStations;
    bool keyPoints = false;          // the key points of the plan and of the profile
    std::vector<StationValue> extra; // 加桩, within the range
    std::vector<double> offsets;     // side stakes, signed (left negative), none 0
    bool edges = false;              // side stakes at the cross-section's edges instead (on a route with
                                     // a template, at every break point of it, by name: left from the
                                     // centre outward, then right)
    double skew = 90;                // of the side stakes, degrees, between 0.1 and 179.9
    int decimals = 3;                // of the shown stations, 0 to 6
};

// The ranges every command keeps to, so that a mistyped value is told rather than
// answered with a point kilometres away: a side stake's offset within ±10⁴ m, a
// skew between 0.1° and 179.9°, a list of at most 10⁷ stations.
inline constexpr double kLargestOffset = 1e4;
inline constexpr double kLeastSkew = 0.1, kMostSkew = 179.9;
inline constexpr std::size_t kMostStations = 10'000'000;
// Why an offset or a skew is outside its range, in Chinese; empty when it is within.
std::string offsetFault(double offset);
std::string skewFault(double skew);

// Options that make no list: a range outside the route or the wrong way round, an
// extra station the route does not hold, an interval that is no positive length,
// an offset of 0, not a number or beyond kLargestOffset, a skew outside its range,
// edges without a cross-section, more than kMostStations stations (by the estimate,
// before any is made). The message is Chinese and complete.
class StakeListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One station of the list.
struct StakeStation {
    std::size_t index = 0; // its place in the list, from 0
    double distance = 0;   // internal distance
    StationValue station;  // the label: value, and zone where an earlier zone shows the same value
    std::string tag;       // "ZH", "HZ/ZH", "断链", "加桩", "变坡点", ...; empty for a plain station
    bool interval = false; // an interval station (整桩), possibly with a tag besides
};

// One stake.
struct StakeRow {
    StakeStation station;            // the station it belongs to, shared by its side stakes
    std::size_t side = 0;            // 0 the centre stake; 1, 2, ... the side stakes of the station
    double offset = 0;               // along the offset line, signed, 0 for the centre stake
    double skew = 90;                // of the offset line
    Point point;                     // the stake
    double azimuth = 0;              // the tangent azimuth at the station, degrees [0, 360)
    std::optional<double> elevation; // design elevation of the stake
    std::string edge;                // with edges on a route with a template: the break point's name
    bool centre() const { return side == 0; }
};

// The stations alone, without geometry: what StakeList walks, and what counts it.
class StationList {
  public:
    // Throws StakeListError.
    StationList(const Route& route, const StakeListOptions& options);

    // The next station, false after the last.
    bool next(StakeStation& station);

    double startDistance() const { return from_; }
    double endDistance() const { return to_; }
    // The share of the range's length behind the last station given, 0 to 1.
    double progress() const;
    // About how many stations the whole list has, in constant time: the interval
    // stations by the range's length and every other station, so that it is more
    // than the count by those falling on interval stations (or on one another), at
    // most the number of key points, equation labels and extra stations, give or
    // take one at each end.
    std::size_t estimate() const;

  private:
    struct Zone {
        double valueStart = 0, valueEnd = 0, distanceStart = 0, distanceEnd = 0;
        double roundedStart = 0, roundedEnd = 0;
    };
    struct Candidate {
        double distance = 0;
        std::size_t zone = 0;
        double value = 0;
        int order = 0;   // key points first, then equations, then extra stations
        std::string tag; // empty for interval stations and range ends
        bool interval = false;
        bool extra = false;
    };

    std::size_t zoneOf(double distance) const;
    double rounded(double value) const;
    StationValue label(std::size_t zone, double value) const;
    Candidate special(double distance, int order, std::string tag) const;
    bool nextInterval(Candidate& out);
    bool nextCandidate(Candidate& out);
    bool sameStation(const Candidate& a, const Candidate& b) const;

    std::vector<Zone> zones_;
    double from_ = 0, to_ = 0, interval_ = 20, unit_ = 0.001;
    int decimals_ = 3;
    IntervalMode mode_ = IntervalMode::WholeStations;
    std::vector<Candidate> specials_; // in rising (distance, zone, order)
    std::size_t nextSpecial_ = 0;
    // The interval generator: zone and multiple (整桩号), or step (整桩距).
    std::size_t intervalZone_ = 0;
    double multiple_ = 0;
    bool intervalStarted_ = false, intervalDone_ = false;
    std::optional<Candidate> intervalAhead_, ahead_;
    std::size_t given_ = 0;
    double lastDistance_ = 0;
};

class StakeList {
  public:
    // Keeps a reference to `route`, which must outlive the list. Throws
    // StakeListError.
    StakeList(const Route& route, StakeListOptions options);

    // The next stake, false after the last.
    bool next(StakeRow& row);

    const StakeListOptions& options() const { return options_; }
    // The share of the range behind the station under way, 0 to 1.
    double progress() const { return stations_.progress(); }
    // Stakes a station gives with the offsets given; with edges 3 (fewer where a
    // side has width 0).
    std::size_t stakesPerStation() const;
    // With edges on a route with a template: the side stakes' names in their order
    // ("左行车道边缘", ..., "右路基边缘"), the same at every station; else empty.
    std::vector<std::string> edgeNames() const;
    // About how many rows the whole list has, in constant time.
    std::size_t estimatedRows() const;
    // Exactly how many rows the whole list (from its start) has: the stations run
    // through without geometry, in time growing with them and no memory.
    std::size_t countRows() const;
    // The same for the stations.
    std::size_t countStations() const;
    std::size_t rowsGiven() const { return given_; }

  private:
    std::size_t sidesAt(double distance) const;
    double edgeAlongSkew(double width, std::size_t edge) const;
    // The template's break points at a distance, left then right, centre outward.
    std::vector<BreakPoint> templateEdges(double distance) const;
    void placeStation();

    const Route* route_;
    StakeListOptions options_;
    StationList start_;    // as it was made, for countRows
    StationList stations_; // under way
    StakeStation station_;
    bool haveStation_ = false;
    std::size_t nextSide_ = 0, sides_ = 0;
    double sideOffsets_[2] = {0, 0};        // the edges' offsets at the station under way
    std::vector<BreakPoint> templateEdges_; // with a template: its break points at the station under way
    Point centre_;
    double azimuth_ = 0, normalX_ = 0, normalY_ = 0;
    std::optional<double> centreElevation_;
    std::size_t given_ = 0;
};

} // namespace cheheng::route
