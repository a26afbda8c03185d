/*
 * Turns the texts typed into the coordinate dialogs into finished log lines, or into one error
 * text. Each query hands a lambda to answer(), which runs it on an empty list of lines and turns a
 * Refused or a std::exception into an answer without lines. Inside the lambda the fields are
 * parsed first, through number() and angle(), then the geodesy library computes, and the lines are
 * formatted last. Nothing is kept between calls, so the queries can be called in any order.
 */
#include "coordinate_queries.h"

#include <cmath>
#include <sstream>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "geodesy/distortion.h"
#include "geodesy/four_parameter.h"
#include "geodesy/projection.h"
#include "geodesy/seven_parameter.h"

namespace cheheng {
namespace {

using namespace geodesy;

// Input that the queries themselves turn down. It does not derive from std::exception, so it needs
// its own handler in answer(), and the helpers that throw it must run inside an answer() lambda.
struct Refused {
    std::string text;
};

// Unreadable text gets no substitute value: the throw ends the whole query, so only the first bad
// field is reported, by its label and the text as typed.
double number(const std::string& text, const char* what) {
    if (const auto v = parseNumber(text)) return *v;
    throw Refused{std::string(what) + "不是数：“" + text + "”"};
}

// The same digits mean different angles to the two parsers: 30.4525 is 30.4525 degrees as a plain
// angle, but 30°45′25″ when packed. The reason for a refusal comes from the parser.
double angle(const std::string& text, const char* what, bool packed = false) {
    const AngleParse a = packed ? parsePackedDms(text) : parseAngle(text);
    if (a.degrees) return *a.degrees;
    throw Refused{std::string(what) + "：" + a.error};
}

std::string dms(double degrees) {
    return formatDms(degrees, 5);
}

std::string systemLine(const char* what, const CoordinateSystem& s) {
    return std::string(what) + "（" + describe(s) + "）";
}

// Runs the computation at once and returns either its lines or an error. Exceptions of other types
// pass through to the caller.
template <class Compute> CoordinateAnswer answer(Compute compute) {
    CoordinateAnswer out;
    try {
        compute(out.lines);
    } catch (const Refused& e) {
        // The answer is replaced whole, so lines pushed before the throw are dropped and a
        // half-finished computation cannot reach the log.
        out = {e.text, {}};
    } catch (const std::exception& e) { // GeodesyError, or the library's own refusal
        out = {e.what(), {}};
    }
    return out;
}

// The plane point's two lines: x, y, then γ and k.
void planeLines(std::vector<std::string>& lines, const PlanePoint& p) {
    lines.push_back("x=" + fixed3(p.x) + ", y=" + fixed3(p.y));
    lines.push_back("γ=" + dms(p.convergence) + ", k=" + formatFixed(p.scale, 10));
}

} // namespace

CoordinateAnswer forwardQuery(const CoordinateSystem& system, const std::string& b, const std::string& l,
                              bool packed) {
    // Capturing by reference works because answer() runs the lambda before it returns; a lambda
    // kept for later would refer to arguments that are gone.
    return answer([&](std::vector<std::string>& lines) {
        const Projection p(system);
        // Braces evaluate from left to right, so when both fields are bad it is B that is
        // reported.
        const Geographic g{angle(b, "B", packed), angle(l, "L", packed)};
        const PlanePoint q = p.forward(g);
        lines.push_back(systemLine("高斯投影正算", system));
        // Logs the angles as parsed, not as typed, so a text read in the wrong form shows up
        // beside the result.
        lines.push_back("B=" + dms(g.latitude) + ", L=" + dms(g.longitude));
        planeLines(lines, q);
    });
}

CoordinateAnswer inverseQuery(const CoordinateSystem& system, const std::string& x, const std::string& y) {
    return answer([&](std::vector<std::string>& lines) {
        const Projection p(system);
        const double px = number(x, "x"), py = number(y, "y");
        const GeographicPoint g = p.inverse(px, py);
        lines.push_back(systemLine("高斯投影反算", system));
        lines.push_back("x=" + fixed3(px) + ", y=" + fixed3(py));
        lines.push_back("B=" + dms(g.position.latitude) + ", L=" + dms(g.position.longitude));
        lines.push_back("γ=" + dms(g.convergence) + ", k=" + formatFixed(g.scale, 10));
    });
}

CoordinateAnswer rezoneQuery(const CoordinateSystem& system, const std::string& meridian,
                             const std::string& width, const std::string& x, const std::string& y) {
    return answer([&](std::vector<std::string>& lines) {
        // Starts from a copy so that whatever is not changed below, such as the ellipsoid, is the
        // same on both sides of the change of zone.
        CoordinateSystem target = system;
        // Only the target loses the local grid; the source projection below is built from the
        // untouched system and keeps its own.
        target.localGrid.reset();
        target.centralMeridian = angle(meridian, "目标中央子午线");
        const std::string w = width == "任意" ? "0" : width;
        // Compares the exact text, so "3.0" is refused as well as "4". Past this line std::stoi
        // can only meet 0, 3 or 6 and cannot throw.
        if (w != "0" && w != "3" && w != "6") throw Refused{"目标带宽应为 3、6 或 任意"};
        target.zoneWidth = std::stoi(w);
        // A freely chosen meridian belongs to no numbered zone, so the flag copied from the source
        // is cleared; for widths 3 and 6 it stays as the source had it.
        if (target.zoneWidth == 0) target.zoneInY = false;
        const Projection from(system), to(target);
        const double px = number(x, "x"), py = number(y, "y");
        const PlanePoint q = changeZone(from, to, px, py);
        lines.push_back(systemLine("换带 自", system));
        lines.push_back(systemLine("换带 至", target));
        lines.push_back("自 x=" + fixed3(px) + ", y=" + fixed3(py));
        planeLines(lines, q);
    });
}

CoordinateAnswer groundQuery(const CoordinateSystem& system, const std::vector<std::string>& f) {
    return answer([&](std::vector<std::string>& lines) {
        // Must come before the loop, which reads f[0] to f[5] without checking.
        if (f.size() != 6) throw Refused{"须给出两点的 x、y、H"};
        const char* names[] = {"x1", "y1", "H1", "x2", "y2", "H2"};
        double v[6];
        for (std::size_t i = 0; i < 6; ++i)
            v[i] = number(f[i], names[i]);
        const Projection p(system);
        const GroundPoint a{v[0], v[1], v[2]}, b{v[3], v[4], v[5]};
        const GroundDistance d = groundDistance(p, a, b);
        const GridFactor fa = gridFactor(p, a), fb = gridFactor(p, b);
        // All three tests are needed: distortions of opposite sign at the two ends can cancel
        // along the line, so a small value for the distance does not show that both points keep
        // the limit.
        const bool within =
            fa.withinLimit() && fb.withinLimit() && std::abs(d.distortionCmPerKm) <= kDistortionLimitCmPerKm;
        lines.push_back(systemLine("平面与地面距离", system));
        lines.push_back("平面距离=" + fixed3(d.grid) + ", 地面距离=" + fixed3(d.ground) +
                        ", 变形=" + formatFixed(d.distortionCmPerKm, 2) + " cm/km");
        lines.push_back("点1 变形=" + formatFixed(fa.distortionCmPerKm, 2) +
                        " cm/km (k=" + formatFixed(fa.pointScale, 10) +
                        "), 点2 变形=" + formatFixed(fb.distortionCmPerKm, 2) +
                        " cm/km (k=" + formatFixed(fb.pointScale, 10) + ")");
        lines.push_back(limitText(within));
    });
}

namespace {

// The rows of a text of common points: each line's fields (commas, tabs or blanks
// between them), a name first (the line's number where the row has none), and
// `count` numbers after it.
std::vector<std::vector<std::string>> commonRows(const std::string& text, std::size_t count,
                                                 const char* shape) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    // Blank lines are counted too, so the number in an error matches the text as typed: a bad row
    // after one good and one blank line is reported as row 3.
    for (int n = 1; std::getline(in, line); ++n) {
        // std::getline leaves the CR of a CR LF ending in the line, so it is blanked with the
        // separators. Runs of blanks then count as one, and an empty field between two commas
        // disappears instead of being kept.
        for (char& c : line)
            if (c == ',' || c == '\t' || c == '\r') c = ' ';
        std::istringstream row(line);
        std::vector<std::string> f;
        for (std::string w; row >> w;)
            f.push_back(w);
        if (f.empty()) continue;
        if (f.size() == count) f.insert(f.begin(), std::to_string(n));
        // Every row returned therefore has count + 1 fields, which lets the callers index f[0] to
        // f[count] unchecked.
        if (f.size() != count + 1) throw Refused{"第 " + std::to_string(n) + " 行应为“" + shape + "”"};
        rows.push_back(std::move(f));
    }
    // A text without rows gives an empty list, not a refusal; the solvers receive it as it is.
    return rows;
}

// Both seven-parameter queries call this first, so a missing choice is reported before any fault
// in the fields.
RotationConvention chosenConvention(int convention) {
    if (convention != 1 && convention != 2)
        throw Refused{"请选择旋转约定：位置矢量（Position Vector）或坐标框架（Coordinate "
                      "Frame）。两者旋转的符号相反，用错会差出数米到数十米。"};
    return convention == 1 ? RotationConvention::PositionVector : RotationConvention::CoordinateFrame;
}

} // namespace

CoordinateAnswer fourParameterQuery(const std::string& commonPoints) {
    return answer([&](std::vector<std::string>& lines) {
        std::vector<CommonPoint2> points;
        for (const auto& f : commonRows(commonPoints, 4, "点名,x,y,x′,y′"))
            points.push_back(
                {f[0], {number(f[1], "x"), number(f[2], "y")}, {number(f[3], "x′"), number(f[4], "y′")}});
        // The number of points is not checked here; a std::exception from the solver becomes the
        // error text.
        const FourParameterSolution s = solveFourParameter(points);
        const LocalGrid& g = s.parameters;
        lines.push_back("四参数：" + fourParameterForm());
        // The scale is also given as its departure from 1 in millionths: 1.000025 is logged as
        // 25.0000 ppm.
        lines.push_back("x0=" + fixed3(g.x0) + ", y0=" + fixed3(g.y0) + ", θ=" + dms(g.rotationDeg) + ", m=" +
                        formatFixed(g.scale, 12) + " (" + formatFixed((g.scale - 1) * 1e6, 4) + " ppm)");
        for (const Residual2& r : s.residuals)
            lines.push_back(r.name + ": vx=" + fixed3(r.vx) + ", vy=" + fixed3(r.vy) +
                            ", v=" + fixed3(r.length()));
        lines.push_back("公共点 " + std::to_string(points.size()) + " 个, σ=" + fixed3(s.sigma));
    });
}

CoordinateAnswer sevenParameterQuery(int convention, const std::vector<std::string>& parameters,
                                     const std::vector<std::string>& point, bool inverse) {
    return answer([&](std::vector<std::string>& lines) {
        const RotationConvention c = chosenConvention(convention);
        // Checked before the fixed indexes below, which read seven parameters and three
        // coordinates.
        if (parameters.size() != 7 || point.size() != 3) throw Refused{"须给出七个参数和一点的 X、Y、Z"};
        const char* names[] = {"tx", "ty", "tz", "rx", "ry", "rz", "尺度"};
        double v[7];
        for (std::size_t i = 0; i < 7; ++i)
            v[i] = number(parameters[i], names[i]);
        const SevenParameters p{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
        const Geocentric g{number(point[0], "X"), number(point[1], "Y"), number(point[2], "Z")};
        // The parameters are passed on unchanged in both directions; for the inverse, the library
        // does the inverting, so the user must not negate them.
        const Geocentric t = inverse ? invertSevenParameter(p, c, g) : applySevenParameter(p, c, g);
        lines.push_back(std::string("七参数") + (inverse ? "反算" : "") + "（旋转约定 " + conventionName(c) +
                        "）: tx=" + plainNumber(p.tx) + ", ty=" + plainNumber(p.ty) + ", tz=" +
                        plainNumber(p.tz) + ", rx=" + plainNumber(p.rx) + "″, ry=" + plainNumber(p.ry) +
                        "″, rz=" + plainNumber(p.rz) + "″, s=" + plainNumber(p.ppm) + " ppm");
        lines.push_back("X=" + fixed3(g.x) + ", Y=" + fixed3(g.y) + ", Z=" + fixed3(g.z) +
                        " → X=" + fixed3(t.x) + ", Y=" + fixed3(t.y) + ", Z=" + fixed3(t.z) + " (" +
                        conventionName(c) + ")");
    });
}

CoordinateAnswer sevenParameterSolveQuery(int convention, const std::string& commonPoints) {
    return answer([&](std::vector<std::string>& lines) {
        const RotationConvention c = chosenConvention(convention);
        std::vector<CommonPoint3> points;
        for (const auto& f : commonRows(commonPoints, 6, "点名,X,Y,Z,X′,Y′,Z′"))
            points.push_back({f[0],
                              {number(f[1], "X"), number(f[2], "Y"), number(f[3], "Z")},
                              {number(f[4], "X′"), number(f[5], "Y′"), number(f[6], "Z′")}});
        const SevenParameterSolution s = solveSevenParameter(points, c);
        const SevenParameters& p = s.parameters;
        lines.push_back("七参数求解（旋转约定 " + conventionName(c) + "）：X′ = T + (1 + s)·R·X");
        // These decimals stay below the log's millimetre: at the earth's radius, 0.000001″ is
        // about 0.03 mm and 0.000001 ppm less than 0.01 mm.
        lines.push_back("tx=" + formatFixed(p.tx, 4) + ", ty=" + formatFixed(p.ty, 4) +
                        ", tz=" + formatFixed(p.tz, 4) + ", rx=" + formatFixed(p.rx, 6) +
                        "″, ry=" + formatFixed(p.ry, 6) + "″, rz=" + formatFixed(p.rz, 6) +
                        "″, s=" + formatFixed(p.ppm, 6) + " ppm");
        for (const Residual3& r : s.residuals)
            lines.push_back(r.name + ": vX=" + fixed3(r.vx) + ", vY=" + fixed3(r.vy) +
                            ", vZ=" + fixed3(r.vz) + ", v=" + fixed3(r.length()));
        lines.push_back("公共点 " + std::to_string(points.size()) + " 个, σ=" + fixed3(s.sigma) + " (" +
                        conventionName(c) + ")");
    });
}

CoordinateAnswer geocentricQuery(const CoordinateSystem& system, const std::string& first,
                                 const std::string& second, const std::string& third, bool inverse) {
    return answer([&](std::vector<std::string>& lines) {
        const std::string frame = "空间直角坐标（" + ellipsoidText(system.ellipsoid) + "）";
        if (inverse) {
            const Geocentric g{number(first, "X"), number(second, "Y"), number(third, "Z")};
            // In metres, so the bound is 100 km, against some 6,400 km to the ground. It stops 0,
            // 0, 0, which has no latitude, and coordinates typed in kilometres, such as 6378.
            if (std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z) < 1e5)
                throw Refused{"点离地心太近，不是地面上的点"};
            const GeodeticPoint p = fromGeocentric(system.ellipsoid, g);
            lines.push_back(frame + ": X=" + fixed3(g.x) + ", Y=" + fixed3(g.y) + ", Z=" + fixed3(g.z));
            lines.push_back("B=" + dms(p.latitude) + ", L=" + dms(p.longitude) + ", H=" + fixed3(p.height));
            // Leaves only the lambda; answer() still returns the lines pushed above.
            return;
        }
        const double lat = angle(first, "B"), lon = angle(second, "L"), height = number(third, "H");
        // Exactly 90 passes, as the poles are valid. The longitude is handed on without a range
        // check.
        if (std::abs(lat) > 90) throw Refused{"B 不在 −90°～90° 之内"};
        const Geocentric g = toGeocentric(system.ellipsoid, lat, lon, height);
        lines.push_back(frame + ": B=" + dms(lat) + ", L=" + dms(lon) + ", H=" + fixed3(height));
        lines.push_back("X=" + fixed3(g.x) + ", Y=" + fixed3(g.y) + ", Z=" + fixed3(g.z));
    });
}

} // namespace cheheng
