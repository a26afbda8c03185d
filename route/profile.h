#pragma once
// The profile of a route: grade lines between PVIs and a vertical curve at each PVI
// that has a radius. Distances are internal distances (types.h); elevations metres;
// grades are ratios (rise per metre, positive rising with the station).
#include <span>
#include <string>

#include "stationing.h"
#include "tables.h"
#include "types.h"

namespace cheheng::route {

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

// A named point of the profile: each PVI, and the start and end of each vertical
// curve, with its design elevation.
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

  private:
    // The implementation's own.
};

} // namespace cheheng::route
