/*
 * Turns typed text into an ellipsoid and back, decides whether a coordinate system can be used,
 * and ties zone numbers to central meridians. The table of named ellipsoids is the shared base:
 * ellipsoidByName picks its entries by position, and ellipsoidText writes out a name that
 * ellipsoidByName has to recognise again. checkCoordinateSystem gathers the range rules in one
 * place and relies on zoneNumber, whose 0 stands for "no such zone". The Projection constructor
 * runs this check, so the later computations assume its limits hold.
 */
#include "coordinate_system.h"

#include <cmath>

#include "core/number_text.h"

namespace cheheng::geodesy {
namespace {

// The text with ASCII letters in lower case and blanks, "-", "_" and "." left out.
std::string folded(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Only ASCII bytes are dropped or changed. The bytes of a Chinese character in UTF-8 all
        // lie above 127, so they pass through whole and "北京 54" becomes "北京54".
        if (c == ' ' || c == '-' || c == '_' || c == '.' || c == '\t') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool finite(double v) {
    return std::isfinite(v);
}

} // namespace

// The order is fixed: ellipsoidByName returns entries 0 to 3 by index, so a row inserted or moved
// here must be matched there. A changed name also needs its folded form in that function, or text
// written by ellipsoidText would no longer be read back.
const std::vector<Ellipsoid>& namedEllipsoids() {
    static const std::vector<Ellipsoid> kNamed = {
        {"CGCS2000", 6378137, 298.257222101},
        {"WGS 84", 6378137, 298.257223563},
        {"Krassovsky（北京54）", 6378245, 298.3},
        {"IAG 1975（西安80）", 6378140, 298.257},
    };
    return kNamed;
}

std::optional<Ellipsoid> ellipsoidByName(const std::string& text) {
    // The folded copy serves only the name comparison. It has lost its points and minus signs, so
    // the numbers below are cut from the original text: "298.3" would otherwise read as 2983.
    const std::string f = folded(text);
    const auto& named = namedEllipsoids();
    if (f == "cgcs2000" || f == "2000") return named[0];
    if (f == "wgs84") return named[1];
    if (f == "krassovsky" || f == "beijing54" || f == "北京54" || f == "krassovsky（北京54）" || f == "bj54")
        return named[2];
    if (f == "iag1975" || f == "xian80" || f == "西安80" || f == "iag1975（西安80）" || f == "xa80")
        return named[3];
    // "a,1/f" (a comma, ASCII or full-width, or a blank between them).
    std::size_t comma = text.find(',');
    std::size_t skip = 1;
    if (comma == std::string::npos) {
        comma = text.find("，");
        // The full-width comma takes three bytes in UTF-8, and all of them must be skipped before
        // the second number starts.
        skip = 3;
    }
    if (comma == std::string::npos) {
        // The search starts at the first character that is not a blank, so leading blanks are not
        // taken for the separator: " 6378245 298.3" splits after 6378245. In a text of blanks
        // alone both searches find nothing, and the result is nullopt.
        comma = text.find(' ', text.find_first_not_of(' '));
        skip = 1;
    }
    if (comma == std::string::npos) return std::nullopt;
    const auto a = parseNumber(text.substr(0, comma));
    const auto inverseF = parseNumber(text.substr(comma + skip));
    if (!a || !inverseF) return std::nullopt;
    // The empty name marks an ellipsoid given by its numbers. Their ranges are not tested here;
    // that is left to checkCoordinateSystem.
    return Ellipsoid{"", *a, *inverseF};
}

std::string ellipsoidText(const Ellipsoid& e) {
    if (!e.name.empty()) return e.name;
    return plainNumber(e.a) + "," + plainNumber(e.inverseFlattening);
}

namespace {
constexpr double kLargestShift = 1e9;
} // namespace

// The first rule broken decides the message, so the order matters: finiteness is tested ahead of
// each range, since a NaN makes both range comparisons false and would slip through them.
std::string checkCoordinateSystem(const CoordinateSystem& s) {
    const Ellipsoid& e = s.ellipsoid;
    if (!finite(e.a) || e.a < 6.3e6 || e.a > 6.4e6)
        return "椭球长半轴 a=" + plainNumber(e.a) + " 不在 6300000～6400000 m 之内";
    if (!finite(e.inverseFlattening) ||
        (e.inverseFlattening != 0 && (e.inverseFlattening < 250 || e.inverseFlattening > 350)))
        return "椭球扁率倒数 1/f=" + plainNumber(e.inverseFlattening) + " 应为 0（圆球）或在 250～350 之内";
    if (!finite(s.centralMeridian) || s.centralMeridian < -180 || s.centralMeridian > 180)
        return "中央子午线 " + plainNumber(s.centralMeridian) + "° 不在 −180°～180° 之内";
    if (s.zoneWidth != 0 && s.zoneWidth != 3 && s.zoneWidth != 6)
        return "带宽 " + std::to_string(s.zoneWidth) + "° 应为 3°、6° 或 0（任意带）";
    // Tested after the width is known to be 0, 3 or 6, so a 0 from zoneNumber can only mean the
    // meridian does not fit. With 3° zones 117 passes as zone 39, while 118 gives 39.33 and is
    // refused.
    if (s.zoneWidth != 0 && zoneNumber(s) == 0)
        return "中央子午线 " + plainNumber(s.centralMeridian) + "° 不是 " + std::to_string(s.zoneWidth) +
               "°带的中央子午线（" + (s.zoneWidth == 3 ? std::string("3° 的整倍数") : std::string("6n − 3")) +
               "）；任意带请把带宽设为 0";
    if (!finite(s.scale) || s.scale < 0.9 || s.scale > 1.1)
        return "中央子午线比例因子 " + plainNumber(s.scale) + " 不在 0.9～1.1 之内";
    if (!finite(s.falseEasting) || !finite(s.falseNorthing)) return "东偏或北偏不是有限的数";
    // As every coordinate the program reads: nothing of a survey comes near 10⁹ m.
    if (std::abs(s.falseEasting) >= kLargestShift || std::abs(s.falseNorthing) >= kLargestShift)
        return "东偏 " + plainNumber(s.falseEasting) + " 或北偏 " + plainNumber(s.falseNorthing) +
               " 大得不合理（绝对值须小于 10 亿米）";
    if (s.zoneInY && s.zoneWidth == 0) return "任意带没有带号，y 前不能加带号";
    // Projection applies either the local grid or the zone number, not both, so a system asking
    // for both would silently lose its prefix.
    if (s.zoneInY && s.localGrid) return "有局部网（四参数）时 y 前不能加带号";
    if (!finite(s.projectionHeight) || s.projectionHeight < -1000 || s.projectionHeight > 9000)
        return "投影面高 " + plainNumber(s.projectionHeight) + " m 不在 −1000～9000 m 之内";
    if (s.localGrid) {
        const LocalGrid& g = *s.localGrid;
        if (!finite(g.x0) || !finite(g.y0) || !finite(g.rotationDeg)) return "局部网的参数不是有限的数";
        if (std::abs(g.x0) >= kLargestShift || std::abs(g.y0) >= kLargestShift)
            return "局部网的平移 x0=" + plainNumber(g.x0) + " y0=" + plainNumber(g.y0) +
                   " 大得不合理（绝对值须小于 10 亿米）";
        if (!finite(g.scale) || g.scale < 0.9 || g.scale > 1.1)
            return "局部网的尺度 m=" + plainNumber(g.scale) + " 不在 0.9～1.1 之内";
    }
    return {};
}

int zoneNumber(const CoordinateSystem& s) {
    // A meridian belongs to a zone only when the division comes out whole. For 117°, 3° zones give
    // 117/3 = 39 and 6° zones (117 + 3)/6 = 20. At 0° and west of it the result is 0, so
    // checkCoordinateSystem refuses such a meridian for a standard zone.
    const double l0 = s.centralMeridian;
    if (s.zoneWidth == 3) {
        const double n = l0 / 3;
        return n == std::round(n) && n >= 1 && n <= 120 ? static_cast<int>(n) : 0;
    }
    if (s.zoneWidth == 6) {
        const double n = (l0 + 3) / 6;
        return n == std::round(n) && n >= 1 && n <= 60 ? static_cast<int>(n) : 0;
    }
    return 0;
}

double zoneMeridian(double longitude, int zoneWidth) {
    // fmod keeps the sign and leaves a value strictly between −360 and 360, so one turn added or
    // taken away is enough: 243° becomes −117°.
    double l = std::fmod(longitude, 360.0);
    if (l > 180) l -= 360;
    if (l < -180) l += 360;
    if (zoneWidth == 6) return 6 * std::floor(l / 6) + 3;
    // Any width other than 6 is handled as 3. Longitude 118.6° gives round(39.53) = 40 and so
    // 120°, whereas its 6° zone has floor(19.77) = 19 and the meridian 117°.
    return 3 * std::round(l / 3);
}

std::string describe(const CoordinateSystem& s) {
    std::string out = ellipsoidText(s.ellipsoid) + " ";
    if (s.zoneWidth == 0)
        out += "任意带";
    else
        out += std::to_string(s.zoneWidth) + "°带 第 " + std::to_string(zoneNumber(s)) + " 带";
    out += " 中央子午线 " + plainNumber(s.centralMeridian) + "° k0=" + plainNumber(s.scale) + " 东偏 " +
           plainNumber(s.falseEasting) + " 北偏 " + plainNumber(s.falseNorthing);
    if (s.zoneInY) out += " y 前加带号";
    out += " 投影面高 " + plainNumber(s.projectionHeight) + " m";
    if (s.localGrid)
        out += " 局部网 x0=" + plainNumber(s.localGrid->x0) + " y0=" + plainNumber(s.localGrid->y0) +
               " θ=" + plainNumber(s.localGrid->rotationDeg) + "° m=" + plainNumber(s.localGrid->scale);
    return out;
}

} // namespace cheheng::geodesy
