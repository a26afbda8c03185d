#pragma once
// The tables a route is given in, as a designer's sheets hold them: plain values,
// read from files by exchange/ or typed into the window's tables. Stations here are
// shown stations (with their zone where a station equation repeats them); lengths,
// widths and elevations are metres; angles decimal degrees; crossfalls percent.
// Each row keeps its line or row number in the source (`line`, 0 when none), which
// the route's diagnostics pass on.
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/station_text.h"
#include "formation.h"
#include "geodesy/coordinate_system.h"
#include "superelevation.h"
#include "types.h"

namespace cheheng::route {

inline constexpr double kStraightRadius = std::numeric_limits<double>::infinity();
// Sources write a straight end as 0, ∞, 1E45 or 99999999.999 (and the
// line-element commands as 1E10): an element table's radius of 0, infinity or
// this value or more is a straight end.
inline constexpr double kStraightRadiusFrom = 99999999;

// A shown station: the value as written (metres, K1+040 is 1040) and, where a
// station equation makes the value exist twice, the zone it lies in (1 before the
// first equation, 2 after it, ...); 0 when no zone is given. The same as core's
// station notation reads and writes (parseStation, formatStation).
using StationValue = cheheng::ShownStation;

// 交点法: BP, JD1 ... JDn, EP. BP gives the start station; BP and EP have no curve.
struct JdRow {
    std::string name;                    // 交点号: "BP", "JD1", ..., "EP"
    Point point;                         // X, Y
    std::optional<StationValue> station; // 桩号: required on BP; elsewhere a check of the chaining
    double radius = 0;                   // R: 0 on BP and EP
    double ls1 = 0;                      // first transition length (entering the curve)
    double ls2 = 0;                      // second transition length (leaving it)
    int line = 0;
};
struct JdTable {
    std::vector<JdRow> rows;
};

// 线元法: one row an element. The first row gives the start station, point and
// azimuth; a later row that gives its own start point and azimuth is laid out from
// them (and one that gives its station is stationed from it), as a design's
// 逐桩坐标表 and the field programs compute each element; a row that leaves them
// empty is chained from the row before. A straight end has radius kStraightRadius
// (or 0, or kStraightRadiusFrom and more, as sources write it); radii are
// positive, the turn apart.
struct ElementRow {
    std::optional<StationValue> station;  // 起点桩号
    std::optional<Point> start;           // X, Y of the start point
    std::optional<double> azimuth;        // 方位角 at the start, degrees
    double length = 0;                    // 长度
    double startRadius = kStraightRadius; // 起点半径
    double endRadius = kStraightRadius;   // 终点半径
    int turn = 0;                         // 转向: -1 left (左), 1 right (右), 0 only for a straight
    int line = 0;
};
struct ElementTable {
    std::vector<ElementRow> rows;
    // Set where the rows are the elements of a design file, each on its own points
    // (LandXML): the gaps and angle breaks between them are the design's and the
    // reader reports them once for the file, so the route does not warn them row by
    // row. Clear for a table typed or kept by hand, where a difference beyond 1 mm
    // or 1″ is how a typing error shows.
    bool jointsReported = false;
};

enum class VerticalCurveKind {
    Parabola, // the quadratic parabola of road design: T = R·|i2 − i1| / 2, E = T² / 2R
    Circle    // an exact circle of radius R, where the source says so
};

// 竖曲线: PVIs in rising stations; the first and the last have no curve (radius 0).
struct PviRow {
    StationValue station; // 桩号
    double elevation = 0; // 高程
    double radius = 0;    // R of the vertical curve, 0 for none
    VerticalCurveKind kind = VerticalCurveKind::Parabola;
    int line = 0;
};
struct ProfileTable {
    std::vector<PviRow> rows;
};

// 横断面: each row holds from its station on, interpolated linearly to the next row
// (which covers superelevation run-off). A positive crossfall falls away from the
// centre line. Side slopes are ratios m of 1:m from the edge of the formation.
struct SectionRow {
    StationValue station;                                         // 桩号
    double leftWidth = 0;                                         // 左宽
    double leftCrossfall = 0;                                     // 左横坡, percent
    double rightWidth = 0;                                        // 右宽
    double rightCrossfall = 0;                                    // 右横坡, percent
    std::optional<double> leftFill, leftCut, rightFill, rightCut; // 左填方坡率 ... (1:m)
    int line = 0;
};
struct SectionTable {
    std::vector<SectionRow> rows;
};

// 断链: back = ahead, the same ground point. ahead < back is a 长链 (stations repeat),
// ahead > back a 短链 (stations skip).
struct EquationRow {
    double back = 0;  // 断前桩号
    double ahead = 0; // 断后桩号
    int line = 0;
};
struct EquationTable {
    std::vector<EquationRow> rows;
};

// 标准横断面: the formation's template, one side each (formation.h), with where the
// profile's elevation lies and the settings of the run-offs. A route has a
// template where both sides are given.
struct FormationTable {
    std::optional<FormationSide> left, right;
    DesignLevel level = DesignLevel::CentreLine; // 设计高程位置
    double shoulderLead = 0;                     // 提肩长度: metres before a run-off
    double joinWithin = 0; // 反向曲线连续过渡: run-offs nearer than this are joined
    double gradient = 0;   // 超高渐变率 p as a fraction (1/250), 0 where not given
    double multiple = 5;   // run-off lengths are rounded up to this, metres
    int line = 0;
    bool given() const { return left.has_value() && right.has_value(); }
};

// 超高加宽表: one row a curve, named by its JD, or placed by its stations (where
// the plan has no JDs, and as LandXML's Superelevation gives it). Lengths default to the curve's
// transitions; a run-off starts `before` metres before ZH (ends that far after HZ
// on the way out), by default 0 where there is a transition and the whole run-off
// (on the straight) where there is none. The widening's transition ends at HY (ZY)
// and starts again at YH (YZ), wherever the run-off lies, so that the whole circular
// curve is fully widened. Rates percent, widening metres.
struct SuperelevationRow {
    std::string curve;                                      // 交点号
    double rate = 0;                                        // 超高横坡度 i_h
    std::optional<double> runoff1, runoff2;                 // 超高缓和段长度 L_c, in and out
    std::optional<double> before1, before2;                 // 超高起点提前
    RotationAxis axis = RotationAxis::InnerEdge;            // 旋转轴
    RunoffShape shape = RunoffShape::Linear;                // 超高过渡方式
    double widening = 0;                                    // 加宽值 b
    std::optional<double> widening1, widening2;             // 加宽过渡段长度
    WideningKind wideningKind = WideningKind::Proportional; // 加宽过渡方式
    // By stations: normal crown at runoffStart, full from fullStart to fullEnd,
    // normal again at runoffEnd (超高起点桩号, 全超高起点桩号, 全超高终点桩号,
    // 超高终点桩号); all four or none. The curve's turn is the plan's there; the widening is
    // full from fullStart to fullEnd, its transitions before and after.
    std::optional<StationValue> runoffStart, fullStart, fullEnd, runoffEnd;
    int line = 0;
};
struct SuperelevationTable {
    std::vector<SuperelevationRow> rows;
};

// A whole route as given. The plan is one of the two tables; the others may be
// empty (no profile, no cross-section, no station equations).
struct RouteTables {
    std::string name;
    std::variant<JdTable, ElementTable> plan;
    ProfileTable profile;
    SectionTable sections;
    EquationTable equations;
    FormationTable formation;
    SuperelevationTable superelevation;
    // The plane the coordinates are on, where the route names one (the route
    // workbook's sheet 坐标系).
    std::optional<geodesy::CoordinateSystem> coordinateSystem;
};

} // namespace cheheng::route
