#pragma once
// The profile of a route: grade lines between PVIs and a vertical curve at each PVI
// that has a radius. Distances are internal distances (types.h); elevations metres;
// grades are ratios (rise per metre, positive rising with the station).
#include <span>
#include <string>
#include <vector>

#include "stationing.h"
#include "tables.h"
#include "types.h"

namespace cheheng::route {

// A vertical curve. For a parabola T is the horizontal half-length and the curve
// runs from PVI − T to PVI + T. For a circle T is the tangent length measured along
// the grade lines, R·tan(Δ/2) with Δ the angle between them, so that its start and
// end lie T·cos of each grade's angle before and after the PVI. E is in both cases
// the vertical distance between the PVI and the curve at the PVI's station.
struct VerticalCurve {
    std::string name; // "变坡点2"
    int row = -1;
    VerticalCurveKind kind = VerticalCurveKind::Parabola;
    double pviDistance = 0, pviElevation = 0;
    double radius = 0;
    double gradeIn = 0, gradeOut = 0;                 // i1, i2
    double tangent = 0;                               // T
    double external = 0;                              // E
    double startDistance = 0, startElevation = 0;     // 竖曲线起点
    double endDistance = 0, endElevation = 0;         // 竖曲线终点
    bool crest() const { return gradeOut < gradeIn; } // 凸
};

// A named point of the profile: the first and last PVI (起点, 终点), each PVI
// between them, and the start and end of each vertical curve, with the design
// elevation there (at a PVI with a curve: on the curve, E away from the PVI's
// own elevation, which the curve keeps).
struct ProfileKeyPoint {
    std::string name;  // "变坡点", "竖曲线起点", "竖曲线终点", "起点", "终点"
    std::string owner; // "变坡点2"
    double distance = 0;
    double elevation = 0;
};

struct ProfilePoint {
    double elevation = 0;
    double grade = 0;
};

class Profile {
  public:
    // Refused, naming the PVIs: fewer than two rows, stations not increasing, a
    // radius on the first or last PVI, a negative radius, vertical curves that
    // overlap (or reach past the neighbouring PVI).
    static Built<Profile> make(const ProfileTable& table, const Stationing& stationing);

    double startDistance() const;
    double endDistance() const;
    std::span<const VerticalCurve> curves() const;
    std::span<const ProfileKeyPoint> keyPoints() const; // in rising distance

    // The design elevation and grade at a distance. Throws OutOfRoute outside
    // [start, end].
    ProfilePoint at(double distance) const;

    // Whether a distance lies within [start, end].
    bool covers(double distance) const;

  private:
    explicit Profile(const Stationing& stationing) : stationing_(stationing) {}

    // One PVI row as built: its distance and elevation, and the index into curves_
    // of its vertical curve (-1: none).
    struct Pvi {
        double distance = 0;
        double elevation = 0;
        int curve = -1;
    };

    Stationing stationing_; // for the stations named in the messages of at()
    std::vector<Pvi> pvis_;
    std::vector<VerticalCurve> curves_;
    std::vector<ProfileKeyPoint> keyPoints_;
};

} // namespace cheheng::route
