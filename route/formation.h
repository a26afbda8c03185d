#pragma once
// The formation of a road (路基): its standard cross-section (标准横断面) per side and
// the design elevation of every break point of it at a station.
//
// Conventions (the same as the cross-section rows of cross_section.h):
// - Offsets are signed across the route, right positive, left negative.
// - A crossfall is in percent and POSITIVE WHERE THE SURFACE FALLS AWAY FROM THE
//   CENTRE LINE: the normal crown (路拱) is +2 % on both sides; on a curve the outer
//   side rises (negative crossfall) and the inner side falls (positive).
// - Each side, from the centre line outward: half of the median (中央分隔带, divided
//   roads only), the kerb strip beside it (左侧路缘带), the lanes (行车道, widened on a
//   curve's inner side), the hard shoulder (硬路肩), the earth shoulder (土路肩). The
//   kerb strip, the lanes and the hard shoulder are the carriageway: they lie in one
//   plane per side and are what the superelevation turns. The earth shoulder has its
//   own slope. The median is flat at the height of its edges.
// - The side slopes (1:m, fill and cut) start at the outer edge of the earth
//   shoulder (路基边缘).
#include <optional>
#include <string>
#include <vector>

namespace cheheng::route {

struct FormationSide {
    double median = 0;        // this side's half of the median, metres
    double kerbStrip = 0;     // 路缘带 beside the median
    double lanes = 0;         // 行车道, before widening
    double hardShoulder = 0;  // 硬路肩
    double earthShoulder = 0; // 土路肩
    double crown = 2;         // 路拱横坡 of the carriageway, percent
    double shoulder = 3;      // 土路肩横坡, percent
    std::optional<double> fill, cut;

    double carriageway() const { return kerbStrip + lanes + hardShoulder; }
    double width() const { return median + carriageway() + earthShoulder; }
};

// Where the profile's elevation lies, as the design states it.
enum class DesignLevel {
    CentreLine, // 中线: the centre line (the median edges, on a divided road)
    InnerEdge,  // 路基内边缘: the subgrade edge of the normal section (new two-lane roads);
                // the centre line is then higher by the earth shoulder's and the
                // carriageway's fall (of the right side, where the sides differ)
    MedianEdge  // 中央分隔带边缘: both median edges (divided roads)
};

struct Formation {
    FormationSide left, right;
    DesignLevel level = DesignLevel::CentreLine;
    bool divided() const { return left.median > 0 || right.median > 0; }
};

// How one side lies at a station: what the superelevation and widening make of it.
struct SideSlopes {
    double lanes = 0;    // crossfall of the carriageway, percent
    double shoulder = 0; // of the earth shoulder, percent
    double widening = 0; // metres added to the lanes
    double lift = 0;     // height of the side's inner carriageway point (centre line or median
                         // edge) above where the normal section has it, metres
};

struct SectionSlopes {
    SideSlopes left, right;
    int inner = 0; // the curve's inner side: 1 right, -1 left, 0 on a straight
    std::string stage; // 正常路拱, 提肩, 双坡阶段, 单坡阶段, 全超高, 超高过渡, 反向曲线过渡
    std::string curve; // the curve (JD) whose superelevation holds, empty on a straight
};

// The normal section of a template: crown and shoulder slopes, no lift, no widening.
SectionSlopes normalSlopes(const Formation& formation);

// A break point of the section: a named edge at a signed offset.
struct BreakPoint {
    std::string name; // 中桩, 中央分隔带边缘, 路缘带边缘, 行车道边缘, 硬路肩边缘, 路基边缘
    double offset = 0;
    double elevation = 0;
};

struct FormationSection {
    BreakPoint centre;                   // 中桩
    std::vector<BreakPoint> left, right; // from the centre line outward, parts of width 0 left out
    SectionSlopes slopes;
};

// The section at a station whose profile elevation is `profileElevation`.
FormationSection formationSection(const Formation& formation, const SectionSlopes& slopes,
                                  double profileElevation);

// The elevation and the crossfall (percent, as above) at a signed offset, linear
// between break points; nullopt beyond the outer edge of the side (路基边缘), with a
// tolerance of 1e-6 m for a point found there by an inverse.
std::optional<double> elevationAt(const FormationSection& section, double offset);
std::optional<double> crossfallAt(const FormationSection& section, double offset);

} // namespace cheheng::route
