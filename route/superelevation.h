#pragma once
// Superelevation (超高) and widening (加宽) per curve, as a design's 超高加宽表 states
// them, turned into the slopes of each side at any distance (formation.h's
// SectionSlopes; crossfalls in percent, positive falling away from the centre line).
//
// The rule behind every stage: the edge that moves rises against the rotation axis
// by the same amount per metre along the whole run-off (uniform relative gradient).
// With s the run-off's progress (0 normal crown, 1 full superelevation; x / L_c
// for the linear transition, 3t² − 2t³ of t = x / L_c for the cubic one), i_G the
// crown, i_h the rate and B_o, B_i the outer and inner carriageway widths before
// widening (rises below are positive upward, away from the centre line):
// - about the centre line (绕中线旋转): the outer side rises −i_G + (i_G + i_h)·s; the
//   inner keeps −i_G (双坡阶段) until the outer has reached +i_G, then the section is
//   one plane (单坡阶段). The centre line keeps its height.
// - about the inner edge (绕内边线旋转, the inner carriageway edge before widening):
//   the outer edge's height above the inner edge goes linearly from its normal
//   (B_i − B_o)·i_G to (B_i + B_o)·i_h. While it has not reached (B_i + B_o)·i_G the
//   outer side turns about the centre line and the inner side keeps −i_G; then the
//   whole section, one plane, turns about the inner edge (the centre line rises).
//   For two lanes of B/2 this is i_out = −i_G + 2·i_h·s, then i = i_h·s from the
//   critical section s₀ = i_G / i_h on.
// - about the median edges (绕中央分隔带边缘旋转): each carriageway turns about its own
//   median edge, the outer from −i_G to +i_h, the inner from −i_G to −i_h, both
//   linear in s.
// Earth shoulders: the outer side's is brought to the lanes' slope at the start of
// the run-off (提肩; over `shoulderLead` metres before it, where that is given) and
// then follows the lanes; the inner side's keeps its own slope until the lanes fall
// more steeply, then follows them.
// Reverse curves whose run-offs meet (or are less than `joinWithin` metres apart)
// turn in one continuous change from the full superelevation of the first to that
// of the second, through a level section, the plane turning as the axis says.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formation.h"
#include "types.h"
#include "widening.h"

namespace cheheng::route {

enum class RotationAxis { CentreLine, InnerEdge, MedianEdge };
enum class RunoffShape { Linear, Cubic };

// One curve's superelevation and widening, placed on the route's internal
// distances.
struct CurveSuper {
    std::string name;                       // the curve's JD, for messages and output
    int turn = 1;                           // 1 turning right (the inner side is the right), -1 left
    double rate = 0;                        // i_h, percent, >= 0
    double entryStart = 0, entryLength = 0; // run-off in: normal crown at entryStart, full at its end
    double exitStart = 0, exitLength = 0;   // run-off out: full at exitStart, normal at its end
    RotationAxis axis = RotationAxis::InnerEdge;
    RunoffShape shape = RunoffShape::Linear;
    double widening = 0; // b, metres
    WideningKind wideningKind = WideningKind::Proportional;
    double wideningEntryStart = 0, wideningEntryLength = 0;
    double wideningExitStart = 0, wideningExitLength = 0;
    int row = -1, line = 0; // the 超高加宽表 row it comes from, for diagnostics
};

struct SuperelevationSettings {
    double shoulderLead = 0; // metres before a run-off over which the outer shoulder is raised
    double joinWithin = 0;   // reverse curves' run-offs nearer than this are joined
};

class Superelevation {
  public:
    // Refused, naming the curve: a rate or a widening that is not a number or is
    // negative; a rate flatter than a side's crown; a run-off or widening
    // transition of no length where there is something to change; the run-off out
    // before the run-off in; curves in rising distance whose run-offs overlap
    // (except reverse curves, which are joined); an axis other than the median edges
    // on a divided road.
    static Built<Superelevation> make(std::vector<CurveSuper> curves, const Formation& formation,
                                      SuperelevationSettings settings = {});

    // The slopes at a distance: the normal section away from every curve.
    SectionSlopes at(double distance) const;

    std::span<const CurveSuper> curves() const { return curves_; }
    const Formation& formation() const { return formation_; }

    // Where on a curve's run-off in (entry) or out the outer side's crossfall passes
    // 0, and where it reaches the inner side's crown (the critical section, 临界断面,
    // from which the section is one plane); nullopt where the axis has no such
    // section (the median edges) or the rate never reaches it. Where reverse curves
    // are joined, their common change is one plane throughout: the level section
    // lies where it passes level, and there is no critical section. `curve` is one
    // of curves().
    std::optional<double> levelOuterSide(const CurveSuper& curve, bool entry) const;
    std::optional<double> criticalSection(const CurveSuper& curve, bool entry) const;

  private:
    // The index of the first of two joined curves whose common change holds this
    // curve's run-off in (entry) or out; nullopt where the run-off is its own.
    std::optional<std::size_t> joinedAt(const CurveSuper& curve, bool entry) const;

    std::vector<CurveSuper> curves_; // in rising distance
    std::vector<bool> joinedToNext_;
    Formation formation_;
    SuperelevationSettings settings_;
};

// The run-off length a change of crossfall implies (超高渐变率 p, the rise of the
// moving edge against the axis per metre): L = B′·Δi / p, and that rounded up to a
// multiple of `multiple` metres. B′ in metres, Δi in percent, p as a fraction
// (1/250).
struct RunoffCheck {
    double width = 0;  // B′
    double change = 0; // Δi, percent
    double gradient = 0;
    double needed = 0;  // B′·Δi / p
    double rounded = 0; // rounded up to the multiple
};
RunoffCheck runoffCheck(double width, double changePercent, double gradient, double multiple = 5);

// The same for a curve on a template: B′ and Δi as the axis makes them (the centre
// line: the outer carriageway, i_G + i_h; the inner edge: both carriageways, i_h;
// the median edge: the outer carriageway, i_G + i_h).
RunoffCheck runoffCheck(const Formation& formation, const CurveSuper& curve, double gradient,
                        double multiple = 5);

} // namespace cheheng::route
