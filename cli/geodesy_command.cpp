/*
 * Turns coordinates between geodetic, plane and geocentric form, measures grid distortion and
 * solves or applies transformation parameters. runGeodesy parses the words into an Args and hands
 * it to one function for the command, which reads its options and then passes a lambda to eachRow
 * or eachPlanePoint for the points. The command's `status` goes to those readers by reference: a
 * bad row sets it to 1 and the next row is still answered. A fault of the command line is thrown
 * as Usage and ends in runGeodesy with status 2. The solving modes hold their points, because the
 * residuals need them all.
 */
#include "geodesy_command.h"

#include "geodesy_input.h"

#include <cmath>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <set>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "exchange/point_files.h"
#include "exchange/route_workbook.h"
#include "geodesy/distortion.h"
#include "geodesy/four_parameter.h"
#include "geodesy/projection.h"
#include "geodesy/seven_parameter.h"
#include "route/route.h"
#include "route/stakes.h"

namespace cheheng::cli {
namespace {

using namespace geodesy;
using namespace geo;

// Printed as it stands, so its line breaks and columns are part of the output. The option names
// and defaults told here are set separately in geodesy_input.cpp, and a change there has to be
// made here too.
const char kHelp[] = R"(用法：cheheng-route 坐标系子命令 [坐标系] [选项]

坐标系子命令（不要线路）：
  bl2xy       高斯投影正算：从标准输入逐行读“[点名,]B,L[,H]”，输出 CSV：
              name,x,y,h,convergence,scale（子午线收敛角 γ、点比例 k）
  xy2bl       高斯投影反算：逐行读“[点名,]x,y[,H]”或用 --points 读点文件；
              输出 CSV：name,B,L,h,convergence,scale
  rezone      换带：x,y 由 坐标系 经 B,L 换到 目标坐标系；输出 name,x,y,h,convergence,scale
  ground      平面距离与地面距离：逐行读“x1,y1,H1,x2,y2,H2”（H 为大地高）；
              输出 CSV：line,grid,ground,cm_per_km,limit
  distortion  长度变形：逐行读“[点名,]x,y,H”或用 --points 读点文件（如逐桩坐标），
              或用 --route 路线.xlsx 沿线路中线每隔 --interval 米（默认 20）取点，
              高程取纵断面（没有时为 0），坐标系可取该工作簿的“坐标系”；
              输出 CSV：name,x,y,h,scale,factor,cm_per_km,limit，最大者写在标准错误
  four-param  四参数 x′ = x0 + m·(x·cos θ − y·sin θ)，y′ = y0 + m·(x·sin θ + y·cos θ)，
              θ 自北向东（顺时针）为正：--solve 由公共点“点名,x,y,x′,y′”（至少两个）
              按最小二乘求参数并列出各点残差；--params x0,y0,θ,m 换算点（--inverse 反向）
  seven-param 七参数（布尔莎）空间直角坐标转换，须用 --convention 指明旋转约定：
              --solve 由公共点“点名,X,Y,Z,X′,Y′,Z′”（至少三个）求参数和残差；
              --params tx,ty,tz,rx,ry,rz,ppm（米、角秒、ppm）换算“[点名,]X,Y,Z”
              （--inverse 反向）；每个结果都写明旋转约定
  geocentric  大地坐标与空间直角坐标：“[点名,]B,L,H” → name,X,Y,Z（--inverse 反向）

坐标系（坐标系子命令的选项）：
  --system 路线.xlsx       用路线工作簿的“坐标系”工作表
  --ellipsoid 椭球         CGCS2000（默认）、WGS84、北京54、西安80，或“a,1/f”
  --meridian 中央子午线    度，可写度分秒；须给出（用 --system 时不用）；auto：
                           bl2xy 按各点经度取其所在的带，xy2bl 按 y 前的带号
                           （两者的 y 前都有带号）
  --zone-width 带宽        3（默认）、6 或 0（任意带）
  --scale k0               中央子午线比例因子，默认 1
  --false-easting 东偏     默认 500000
  --false-northing 北偏    默认 0
  --zone-in-y              y 前加带号（带号×1000000）
  --height 投影面高        米，抵偿投影面或测区平均高，默认 0
  --local x0,y0,θ,m        其上另加四参数局部网
  --to-system 路线.xlsx    rezone 的目标坐标系；或用 --to-meridian 中央子午线、
  --to-zone-width 带宽     给出目标带（其余同 坐标系）
  --angles 形式            角度的输入输出形式：dms（默认，度分秒 30°45′25.44250″，
                           输入也可写十进制度）、packed（度.分秒 30.452544250）、
                           decimal（十进制度）
  --convention 约定        七参数旋转约定：pv（位置矢量，Position Vector）或
                           cf（坐标框架，Coordinate Frame），不给不算
  --solve、--params、--inverse  见 four-param、seven-param
  -o 文件 --format 格式    bl2xy、rezone、four-param 的结果写成点文件（cass、csv、
                           pnezd、penzd、pne、pen），默认 CSV 到标准输出
  输出：坐标 4 位小数，角度按 --angles，比例 10 位小数；限差 2.5 cm/km（1/40000）。
)";

// Must agree with the comparisons in runGeodesy. A word added here without a branch there would
// run geocentric, which takes whatever the comparisons leave.
const std::set<std::string> kCommands = {"bl2xy",      "xy2bl",      "rezone",      "ground",
                                         "distortion", "four-param", "seven-param", "geocentric"};

// The common points of a solution are held (for their residuals): control points,
// some tens; past this bound standard input is a point list given by mistake.
constexpr std::size_t kMostCommonPoints = 10000;
// Called before a point is added, with the number already held: the 10000th point is still taken
// and the next one throws. It throws Usage because eachRow catches RowFault and would merely go on
// to the next line.
void commonPointRoom(std::size_t held) {
    if (held >= kMostCommonPoints)
        throw Usage{"公共点多于 " + std::to_string(kMostCommonPoints) +
                    " 个：求参数用的是公共点（控制点），换算点请用 --params"};
}

// One Projection serves every row, except under --meridian auto, where a row's longitude chooses
// its zone and a Projection is built for that row.
int bl2xy(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const CoordinateSystem system = systemOption(a);
    // Under --meridian auto this is built on the provisional meridian of systemOption; the rows
    // then use their own Projection instead.
    const Projection p(system);
    const bool each = autoZone(a);
    const AngleForm form = angleForm(a);
    PlaneOutput output(a, out);
    int status = 0;
    eachRow(in, err, status, {2, 3}, "[点名,]B,L[,H]", [&](const Row& r) {
        const Geographic g{readAngle(r.fields[0], form, "B"), readAngle(r.fields[1], form, "L")};
        const PlanePoint q =
            each ? Projection(zoneOfLongitude(system, g.longitude)).forward(g) : p.forward(g);
        exchange::PointRecord rec{r.name, "", q.x, q.y, std::nullopt, r.line};
        // An empty third field leaves the height unset, so a point without a height is not given
        // one of zero.
        if (r.fields.size() == 3 && !r.fields[2].empty()) rec.h = readNumber(r.fields[2], "H");
        output.add(rec, q.convergence, q.scale, form);
    });
    return output.finish(err, status);
}

// The inverse of bl2xy, but the points may also come from a point file. With --meridian auto, a y
// without a zone number makes zoneOfY throw GeodesyError, which costs that one point and sets
// status 1.
int xy2bl(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const CoordinateSystem system = systemOption(a);
    const Projection p(system);
    const bool each = autoZone(a);
    const AngleForm form = angleForm(a);
    out << "name,B,L,h,convergence,scale\n";
    int status = 0;
    eachPlanePoint(a, in, err, status, [&](const exchange::PointRecord& q) {
        // The zone number in y chooses the meridian: with 3° zones, y = 39500000 gives zone 39 and
        // 117°. The full y still goes to inverse, because the system has zoneInY set under auto.
        const GeographicPoint g =
            each ? Projection(zoneOfY(system, q.y)).inverse(q.x, q.y) : p.inverse(q.x, q.y);
        out << csvField(q.name) << ',' << angleText(g.position.latitude, form) << ','
            << angleText(g.position.longitude, form) << ',' << heightText(q.h) << ','
            << angleText(g.convergence, form) << ',' << formatFixed(g.scale, 10) << '\n';
    });
    return status;
}

// The target is derived from the source system, so both are settled before a point is read, and a
// missing target is told as a fault of the command line.
int rezone(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const CoordinateSystem fromSystem = systemOption(a);
    const Projection from(fromSystem), to(targetOption(a, fromSystem));
    const AngleForm form = angleForm(a);
    PlaneOutput output(a, out);
    int status = 0;
    eachPlanePoint(a, in, err, status, [&](const exchange::PointRecord& q) {
        const PlanePoint r = changeZone(from, to, q.x, q.y);
        // Copied whole so that the name, the height and the line number go on to the output; the
        // zone change replaces only x and y.
        exchange::PointRecord moved = q;
        moved.x = r.x;
        moved.y = r.y;
        output.add(moved, r.convergence, r.scale, form);
    });
    return output.finish(err, status);
}

// Takes two points a row, each with its height. Six is the one count allowed, so a seventh field
// in front is the line's name even where it is a number.
int ground(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const Projection p(systemOption(a));
    out << "line,grid,ground,cm_per_km,limit\n";
    int status = 0;
    eachRow(in, err, status, {6}, "x1,y1,H1,x2,y2,H2", [&](const Row& r) {
        // Filled in the order of the row: 0 to 2 are the first point's x, y and H, 3 to 5 the
        // second's. The parallel names are for the message when a field is no number.
        double v[6];
        const char* names[] = {"x1", "y1", "H1", "x2", "y2", "H2"};
        for (int i = 0; i < 6; ++i)
            v[i] = readNumber(r.fields[static_cast<std::size_t>(i)], names[i]);
        const GroundDistance d = groundDistance(p, {v[0], v[1], v[2]}, {v[3], v[4], v[5]});
        // A line without a name is told by its input line number. The limit is tested on the
        // unrounded value, so 2.504 prints as 2.50 and is still 超限; the sign does not matter.
        out << (r.name.empty() ? std::to_string(r.line) : csvField(r.name)) << ',' << coordinate(d.grid)
            << ',' << coordinate(d.ground) << ',' << formatFixed(d.distortionCmPerKm, 2) << ','
            << (std::abs(d.distortionCmPerKm) <= kDistortionLimitCmPerKm ? "未超限" : "超限") << '\n';
    });
    return status;
}

// The distortion along a route workbook's centre line: a point every --interval
// metres (default 20) from the start and at the end, each at the profile's height
// (0 where the route has no profile there).
int routeDistortionRun(const Args& a, const Projection& p, std::ostream& out, std::ostream& err) {
    // Dereferenced without a test: distortion calls this function only where --route was given.
    const std::string file = *a.get("--route");
    const exchange::RouteRead read = exchange::readRouteWorkbook(file);
    // systemOption may already have taken the coordinate system from this same workbook, which it
    // does even if other sheets have errors. The route itself needs a reading without them.
    if (!read.ok()) {
        for (const exchange::FileDiagnostic& d : read.errors)
            err << exchange::describe(d) << '\n';
        return 2;
    }
    const route::Built<route::Route> built = route::Route::build(read.tables);
    if (!built.ok()) {
        for (const auto& d : built.errors)
            err << file << "：" << d.text << '\n';
        return 2;
    }
    const route::Route& r = *built.value;
    const double interval = numberOption(a, "--interval", 20);
    // The loop below steps by this value and would not reach the end with zero or less. The
    // negated comparison refuses a NaN as well.
    if (!(interval > 0)) throw Usage{"选项 --interval 须为正"};
    const double start = r.plan().startDistance(), end = r.plan().endDistance();
    // The stake list's bound on its stations, told before any point is made.
    if (const double count = std::floor((end - start) / interval) + 2; !(count <= route::kMostStations))
        throw Usage{"选项 --interval：线路按此间距约有 " + plainNumber(count) + " 个点，多于 " +
                    std::to_string(route::kMostStations) + " 个的上限，请加大间距"};
    // Each point told as it is made, none held: only the worst is kept.
    out << "name,x,y,h,scale,factor,cm_per_km,limit\n";
    std::string worstName;
    double worst = 0;
    bool within = true;
    // Has no condition of its own: the step past the end is cut back to the end, answered, and
    // then leaves by the break. At 300 m over 1000 m, d = 1200 becomes 1000.
    for (double d = start;; d += interval) {
        const double at = std::min(d, end);
        const route::RoutePoint q = r.at(at);
        // A height missing here is both reckoned and printed as 0, whereas distortion leaves the
        // column blank for a listed point without one.
        const GroundPoint g{q.plan.point.x, q.plan.point.y, q.centreElevation.value_or(0)};
        const GridFactor f = gridFactor(p, g);
        const std::string name = r.format(at);
        out << name << ',' << coordinate(g.x) << ',' << coordinate(g.y) << ',' << coordinate(g.h) << ','
            << formatFixed(f.pointScale, 10) << ',' << formatFixed(f.factor, 10) << ','
            << formatFixed(f.distortionCmPerKm, 2) << ',' << (f.withinLimit() ? "未超限" : "超限") << '\n';
        within = within && f.withinLimit();
        // The empty name marks that no point has been taken yet, so the first one counts even with
        // a distortion of zero. Sizes are compared without sign, but the signed value is kept for
        // the report; of equals the first stays.
        if (worstName.empty() || std::abs(f.distortionCmPerKm) > std::abs(worst)) {
            worstName = name;
            worst = f.distortionCmPerKm;
        }
        if (at >= end) break;
    }
    // Goes to the error stream so that standard output holds nothing but the CSV table.
    err << "最大长度变形：" << worstName << " " << formatFixed(worst, 2) << " cm/km；" << limitText(within)
        << '\n';
    return 0;
}

int distortion(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const Projection p(systemOption(a));
    // Branches off before the header is written, because routeDistortionRun writes its own once
    // the route and the interval have passed their checks.
    if (a.has("--route")) return routeDistortionRun(a, p, out, err);
    out << "name,x,y,h,scale,factor,cm_per_km,limit\n";
    int status = 0;
    std::optional<std::pair<std::string, double>> worst;
    bool within = true;
    eachPlanePoint(a, in, err, status, [&](const exchange::PointRecord& q) {
        // A point without a height is reckoned at 0, but its h column stays empty, so the table
        // shows which heights were given.
        const GridFactor f = gridFactor(p, {q.x, q.y, q.h.value_or(0)});
        out << csvField(q.name) << ',' << coordinate(q.x) << ',' << coordinate(q.y) << ',' << heightText(q.h)
            << ',' << formatFixed(f.pointScale, 10) << ',' << formatFixed(f.factor, 10) << ','
            << formatFixed(f.distortionCmPerKm, 2) << ',' << (f.withinLimit() ? "未超限" : "超限") << '\n';
        within = within && f.withinLimit();
        // Being an optional, `worst` takes the first point whatever its value. A point without a
        // name is told by its line number.
        if (!worst || std::abs(f.distortionCmPerKm) > std::abs(worst->second))
            worst = {q.name.empty() ? "第 " + std::to_string(q.line) + " 行" : q.name, f.distortionCmPerKm};
    });
    // With no point answered there is no greatest distortion, and nothing is said about the limit.
    if (worst)
        err << "最大长度变形：" << worst->first << " " << formatFixed(worst->second, 2) << " cm/km；"
            << limitText(within) << '\n';
    return status;
}

// Has two modes: --solve finds the parameters from common points, --params applies given ones.
// Where both are given, --solve is taken and --params is not read.
int fourParam(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    int status = 0;
    if (a.flags.count("--solve")) {
        std::vector<CommonPoint2> points;
        eachRow(in, err, status, {4}, "点名,x,y,x′,y′", [&](const Row& r) {
            commonPointRoom(points.size());
            // The numbers are read while the point is being built, so a faulty field throws before
            // anything is added. Such a row is left out, the solution is made from the others, and
            // the status returned is 1.
            points.push_back({r.name.empty() ? std::to_string(r.line) : r.name,
                              {readNumber(r.fields[0], "x"), readNumber(r.fields[1], "y")},
                              {readNumber(r.fields[2], "x′"), readNumber(r.fields[3], "y′")}});
        });
        // Runs outside eachRow, so a GeodesyError thrown here is no row's fault: it reaches
        // runGeodesy and ends the command with status 2, before any result is printed.
        const FourParameterSolution s = solveFourParameter(points);
        const LocalGrid& g = s.parameters;
        // Gives the rotation in degrees, minutes and seconds and again in decimal degrees, and the
        // scale also as its departure from 1: m = 1.00001 is 10 ppm.
        out << "四参数：" << fourParameterForm() << '\n'
            << "x0=" << coordinate(g.x0) << ",y0=" << coordinate(g.y0) << ",θ=" << formatDms(g.rotationDeg, 5)
            << " (" << formatFixed(g.rotationDeg, 10) << "°),m=" << formatFixed(g.scale, 12) << " ("
            << formatFixed((g.scale - 1) * 1e6, 4) << " ppm)\n"
            << "公共点 " << points.size() << " 个，单位权中误差 σ=" << formatFixed(s.sigma, 4) << " m\n"
            << "name,vx,vy,v\n";
        for (const Residual2& r : s.residuals)
            out << csvField(r.name) << ',' << coordinate(r.vx) << ',' << coordinate(r.vy) << ','
                << coordinate(r.length()) << '\n';
        // Written in the order and form that --params reads, so the line can be given back to this
        // command to convert points.
        out << "--params " << plainNumber(g.x0) << ',' << plainNumber(g.y0) << ','
            << plainNumber(g.rotationDeg) << ',' << plainNumber(g.scale) << '\n';
        return status;
    }
    if (!a.get("--params")) throw Usage{"four-param 须给出 --solve 或 --params x0,y0,θ,m"};
    // Index 2 is θ, which is read as an angle and so may be written in degrees, minutes and
    // seconds; the other three must be plain numbers.
    const std::vector<double> v = listOption(a, "--params", 4, {2});
    const LocalGrid g{v[0], v[1], v[2], v[3]};
    // The scale is also a divisor when --inverse reports 1/m, so zero cannot be let through.
    if (!(g.scale > 0)) throw Usage{"四参数的尺度 m 须为正"};
    const bool inverse = a.flags.count("--inverse") > 0;
    PlaneOutput output(a, out);
    eachPlanePoint(a, in, err, status, [&](const exchange::PointRecord& q) {
        const PlaneXY r = inverse ? invertFourParameter(g, {q.x, q.y}) : applyFourParameter(g, {q.x, q.y});
        exchange::PointRecord moved = q;
        moved.x = r.x;
        moved.y = r.y;
        // The two last columns carry the rotation and the scale of the transformation in place of
        // a projection's. For --inverse they are those of the way back: θ = 2° and m = 1.25 are
        // told as −2° and 0.8. The angle is written in Dms whatever --angles says.
        output.add(moved, inverse ? -g.rotationDeg : g.rotationDeg, inverse ? 1 / g.scale : g.scale,
                   AngleForm::Dms);
    });
    return output.finish(err, status);
}

// The convention is settled before either mode is chosen, since the same three rotations mean
// opposite turns under the two conventions and no default could be told from the numbers.
int sevenParam(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const auto name = a.get("--convention");
    if (!name)
        throw Usage{
            "七参数须用 --convention 指明旋转约定：pv（位置矢量）或 cf（坐标框架）；两者旋转的符号相反，"
            "不能猜"};
    const auto convention = conventionByName(*name);
    if (!convention) throw Usage{"选项 --convention 应为 pv 或 cf，不能识别“" + *name + "”"};
    const std::string said = conventionName(*convention);
    int status = 0;
    if (a.flags.count("--solve")) {
        std::vector<CommonPoint3> points;
        eachRow(in, err, status, {6}, "点名,X,Y,Z,X′,Y′,Z′", [&](const Row& r) {
            commonPointRoom(points.size());
            double v[6];
            const char* names[] = {"X", "Y", "Z", "X′", "Y′", "Z′"};
            for (int i = 0; i < 6; ++i)
                v[i] = readNumber(r.fields[static_cast<std::size_t>(i)], names[i]);
            // Reached only when all six numbers have been read, so a faulty row adds nothing to
            // the solution, though it leaves the status at 1.
            points.push_back(
                {r.name.empty() ? std::to_string(r.line) : r.name, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
        });
        const SevenParameterSolution s = solveSevenParameter(points, *convention);
        const SevenParameters& q = s.parameters;
        out << "七参数（布尔莎）：X′ = T + (1 + s)·R·X，旋转约定 " << said << '\n'
            << "tx=" << coordinate(q.tx) << ",ty=" << coordinate(q.ty) << ",tz=" << coordinate(q.tz)
            << " m,rx=" << formatFixed(q.rx, 6) << ",ry=" << formatFixed(q.ry, 6)
            << ",rz=" << formatFixed(q.rz, 6) << "″,s=" << formatFixed(q.ppm, 6) << " ppm\n"
            << "公共点 " << points.size() << " 个，单位权中误差 σ=" << formatFixed(s.sigma, 4) << " m\n"
            << "name,vX,vY,vZ,v,convention\n";
        for (const Residual3& r : s.residuals)
            out << csvField(r.name) << ',' << coordinate(r.vx) << ',' << coordinate(r.vy) << ','
                << coordinate(r.vz) << ',' << coordinate(r.length()) << ',' << said << '\n';
        // The convention is printed along with the parameters because they hold under that one
        // alone; the line can be given back as the options of this command.
        out << "--convention " << (*convention == RotationConvention::PositionVector ? "pv" : "cf")
            << " --params " << plainNumber(q.tx) << ',' << plainNumber(q.ty) << ',' << plainNumber(q.tz)
            << ',' << plainNumber(q.rx) << ',' << plainNumber(q.ry) << ',' << plainNumber(q.rz) << ','
            << plainNumber(q.ppm) << '\n';
        return status;
    }
    if (!a.get("--params")) throw Usage{"seven-param 须给出 --solve 或 --params tx,ty,tz,rx,ry,rz,ppm"};
    // No index is named as an angle: rx, ry and rz are plain numbers of arc-seconds, not angles in
    // degrees, minutes and seconds.
    const std::vector<double> v = listOption(a, "--params", 7);
    const SevenParameters p{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    const bool inverse = a.flags.count("--inverse") > 0;
    out << "name,X,Y,Z,convention\n";
    eachRow(in, err, status, {3}, "[点名,]X,Y,Z", [&](const Row& r) {
        const Geocentric g{readNumber(r.fields[0], "X"), readNumber(r.fields[1], "Y"),
                           readNumber(r.fields[2], "Z")};
        const Geocentric t =
            inverse ? invertSevenParameter(p, *convention, g) : applySevenParameter(p, *convention, g);
        // The row's own numbers were bounded by readNumber, but listOption puts no bound on the
        // parameters, so the result is tested again. Written as a negation so that a NaN, which
        // fails every comparison, is refused too.
        if (!(std::abs(t.x) < 1e9 && std::abs(t.y) < 1e9 && std::abs(t.z) < 1e9))
            throw RowFault{"换算得的坐标大得不合理（绝对值须小于 10 亿米），请检查参数"};
        out << csvField(r.name) << ',' << coordinate(t.x) << ',' << coordinate(t.y) << ',' << coordinate(t.z)
            << ',' << said << '\n';
    });
    return status;
}

// Needs an ellipsoid and no projection, so it does not call systemOption, which would demand a
// meridian.
int geocentric(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const Ellipsoid e = ellipsoidOption(a);
    // Serves only to put the ellipsoid, which may be typed as “a,1/f”, through the check of a
    // whole system; the other fields keep their defaults and are not used afterwards.
    CoordinateSystem check;
    check.ellipsoid = e;
    if (const std::string why = checkCoordinateSystem(check); !why.empty()) throw Usage{why};
    const AngleForm form = angleForm(a);
    int status = 0;
    if (a.flags.count("--inverse")) {
        out << "name,B,L,h\n";
        eachRow(in, err, status, {3}, "[点名,]X,Y,Z", [&](const Row& r) {
            const GeodeticPoint g =
                fromGeocentric(e, {readNumber(r.fields[0], "X"), readNumber(r.fields[1], "Y"),
                                   readNumber(r.fields[2], "Z")});
            out << csvField(r.name) << ',' << angleText(g.latitude, form) << ','
                << angleText(g.longitude, form) << ',' << coordinate(g.height) << '\n';
        });
        return status;
    }
    out << "name,X,Y,Z\n";
    // The height is required here, unlike in bl2xy, because X, Y and Z all depend on it.
    eachRow(in, err, status, {3}, "[点名,]B,L,H", [&](const Row& r) {
        const double b = readAngle(r.fields[0], form, "B");
        // Tested by hand before the conversion and thrown as RowFault, so a latitude such as 91°
        // costs its own row and the following rows are still answered.
        if (std::abs(b) > 90) throw RowFault{"B 不在 −90°～90° 之内"};
        const Geocentric g =
            toGeocentric(e, b, readAngle(r.fields[1], form, "L"), readNumber(r.fields[2], "H"));
        out << csvField(r.name) << ',' << coordinate(g.x) << ',' << coordinate(g.y) << ',' << coordinate(g.z)
            << '\n';
    });
    return status;
}

} // namespace

bool isGeodesyCommand(const std::string& word) {
    return kCommands.count(word) > 0;
}

const char* geodesyHelp() {
    return kHelp;
}

int runGeodesy(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Looked for among all the words before parsing, so help is given even where the rest of the
    // command line is wrong or a value is missing.
    for (const std::string& w : args)
        if (w == "--help") {
            out << kHelp;
            return 0;
        }
    try {
        // An empty list makes parse throw from at(0), which the last handler turns into status 2.
        const Args a = parse(args);
        if (a.command == "bl2xy") return bl2xy(a, in, out, err);
        if (a.command == "xy2bl") return xy2bl(a, in, out, err);
        if (a.command == "rezone") return rezone(a, in, out, err);
        if (a.command == "ground") return ground(a, in, out, err);
        if (a.command == "distortion") return distortion(a, in, out, err);
        if (a.command == "four-param") return fourParam(a, in, out, err);
        if (a.command == "seven-param") return sevenParam(a, in, out, err);
        // No comparison is left: a word that is none of those above runs as geocentric, so callers
        // ask isGeodesyCommand first.
        return geocentric(a, in, out, err);
    } catch (const Usage& e) {
        err << "cheheng-route：" << e.text << "（用 --help 查看用法）\n";
    } catch (const GeodesyError& e) {
        err << "cheheng-route：" << e.what() << '\n';
    } catch (const std::bad_alloc&) {
        // This handler must stand before the one for std::exception, from which bad_alloc derives,
        // or running out of memory would be reported here and end in status 2.
        throw;                          // told by runCli as the other commands' are
    } catch (const std::exception& e) { // the library's own refusals, a disk that fails
        err << "cheheng-route：" << e.what() << '\n';
    }
    // Reached from the handlers that report a message. Rows written before the throw stay in the
    // output, so a status of 2 does not mean that nothing was printed.
    return 2;
}

} // namespace cheheng::cli
