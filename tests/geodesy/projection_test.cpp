// The project plane against published examples and independent computations.
#include <GeographicLib/TransverseMercatorExact.hpp>
#include <functional>
#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/distortion.h"
#include "geodesy/four_parameter.h"
#include "geodesy/projection.h"

namespace cheheng::geodesy {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

double dms(double d, double m, double s) {
    return d + m / 60 + s / 3600;
}

CoordinateSystem zone(const Ellipsoid& e, double meridian, int width) {
    CoordinateSystem s;
    s.ellipsoid = e;
    s.centralMeridian = meridian;
    s.zoneWidth = width;
    return s;
}

const Ellipsoid kCgcs2000{"CGCS2000", 6378137, 298.257222101};
const Ellipsoid kKrassovsky{"", 6378245, 298.3};

// The classical Gauss–Krüger series of the surveying textbooks, written here
// independently of the library: the meridian arc X by the expansion in e², then
//   x = X + N t cos²B l²/2 + N t (5 − t² + 9η² + 4η⁴) cos⁴B l⁴/24 + N t (61 − 58t² + t⁴) cos⁶B l⁶/720
//   y = N cosB l + N (1 − t² + η²) cos³B l³/6 + N (5 − 18t² + t⁴ + 14η² − 58η²t²) cos⁵B l⁵/120
// (t = tan B, η² = e′² cos²B, l = L − L0 in radians). Within 3° of the meridian the
// terms left out are below 0.1 mm.
PlaneXY textbookSeries(const Ellipsoid& el, double b, double l) {
    const double f = 1 / el.inverseFlattening, e2 = f * (2 - f), ep2 = e2 / (1 - e2);
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
    const double a0 = 1 + 3 * e2 / 4 + 45 * e4 / 64 + 175 * e6 / 256 + 11025 * e8 / 16384;
    const double a2 = 3 * e2 / 4 + 15 * e4 / 16 + 525 * e6 / 512 + 2205 * e8 / 2048;
    const double a4 = 15 * e4 / 64 + 105 * e6 / 256 + 2205 * e8 / 4096;
    const double a6 = 35 * e6 / 512 + 315 * e8 / 2048;
    const double a8 = 315 * e8 / 16384;
    const double br = b * kDeg, lr = l * kDeg;
    const double arc = el.a * (1 - e2) *
                       (a0 * br - a2 / 2 * std::sin(2 * br) + a4 / 4 * std::sin(4 * br) -
                        a6 / 6 * std::sin(6 * br) + a8 / 8 * std::sin(8 * br));
    const double s = std::sin(br), c = std::cos(br), t = std::tan(br), n2 = ep2 * c * c;
    const double nr = el.a / std::sqrt(1 - e2 * s * s);
    const double x = arc + nr * t * c * c * lr * lr / 2 +
                     nr * t * (5 - t * t + 9 * n2 + 4 * n2 * n2) * std::pow(c * lr, 4) / 24 +
                     nr * t * (61 - 58 * t * t + std::pow(t, 4)) * std::pow(c * lr, 6) / 720;
    const double y =
        nr * c * lr + nr * (1 - t * t + n2) * std::pow(c * lr, 3) / 6 +
        nr * (5 - 18 * t * t + std::pow(t, 4) + 14 * n2 - 58 * n2 * t * t) * std::pow(c * lr, 5) / 120;
    return {x, y};
}

// Published examples, reproduced to 1 mm.
TEST(Projection, PublishedExamples) {
    struct Case {
        const char* source;
        CoordinateSystem system;
        Geographic point;
        double x, y;
    };
    CoordinateSystem utm38 = zone({"WGS 84", 6378137, 298.257223563}, 45, 6);
    utm38.scale = 0.9996;
    CoordinateSystem krassovsky6 = zone(kKrassovsky, 111, 6);
    krassovsky6.falseEasting = 0;
    const Case cases[] = {
        // GeographicLib's GeoConvert documentation: "33.3 44.4" → "38n 444140.54 3684706.36"
        // (UTM zone 38N: k0 0.9996, central meridian 45°E, false easting 500 km).
        {"GeoConvert", utm38, {33.3, 44.4}, 3684706.36, 444140.54},
        // The worked example of 高斯投影坐标正算 in 孔祥元、郭际明、刘宗泉《大地测量学基础》
        // (武汉大学出版社): Krassovsky ellipsoid, 6° zone of 111°E, y without the 500 km;
        // B = 21°58′47.0845″, L = 113°25′31.4880″ give x = 2 433 586.692, y = 250 547.403.
        {"textbook", krassovsky6, {dms(21, 58, 47.0845), dms(113, 25, 31.4880)}, 2433586.692, 250547.403},
    };
    for (const Case& c : cases) {
        const PlanePoint p = Projection(c.system).forward(c.point);
        // GeoConvert prints centimetres: half a centimetre is its rounding.
        const double tolerance = std::string(c.source) == "GeoConvert" ? 0.005 : 0.001;
        EXPECT_NEAR(p.x, c.x, tolerance) << c.source;
        EXPECT_NEAR(p.y, c.y, tolerance) << c.source;
    }
    // The textbook example by the textbook's own series.
    const PlaneXY series = textbookSeries(kKrassovsky, dms(21, 58, 47.0845), dms(113, 25, 31.4880) - 111);
    EXPECT_NEAR(series.x, 2433586.692, 0.001);
    EXPECT_NEAR(series.y, 250547.403, 0.001);
}

// The library's series form against the classical series and against its exact
// form, over CGCS2000 3° zones; the convergence and scale against the exact form.
TEST(Projection, AgreesWithIndependentForms) {
    const CoordinateSystem s = zone(kCgcs2000, 117, 3);
    const Projection p(s);
    const GeographicLib::TransverseMercatorExact exact(kCgcs2000.a, 1 / kCgcs2000.inverseFlattening, 1);
    for (double b = 18; b <= 54; b += 4.5)
        for (double l = -1.5; l <= 1.5; l += 0.375) {
            const PlanePoint got = p.forward({b, 117 + l});
            const PlaneXY series = textbookSeries(kCgcs2000, b, l);
            EXPECT_NEAR(got.x, series.x, 0.001) << b << " " << l;
            EXPECT_NEAR(got.y - 500000, series.y, 0.001) << b << " " << l;
            double e = 0, n = 0, gamma = 0, k = 0;
            exact.Forward(117, b, 117 + l, e, n, gamma, k);
            EXPECT_NEAR(got.x, n, 1e-7);
            EXPECT_NEAR(got.y - 500000, e, 1e-7);
            EXPECT_NEAR(got.convergence, gamma, 1e-11);
            EXPECT_NEAR(got.scale, k, 1e-13);
            // γ ≈ l·sin B (the first term of its series) and k ≈ 1 + y²/(2R²): the
            // signs and sizes a surveyor checks by eye.
            EXPECT_NEAR(got.convergence, l * std::sin(b * kDeg), 0.01);
            EXPECT_GT(got.scale, 1 - 1e-15);
        }
}

// Forward then inverse, over a grid reaching past the zone's edges, with the
// settings a project uses: a zone number in y, a projection height, a local grid.
TEST(Projection, RoundTripsOverAGrid) {
    CoordinateSystem numbered = zone(kCgcs2000, 114, 3);
    numbered.zoneInY = true;
    CoordinateSystem height = zone({"", 6378140, 298.257}, 105, 6);
    height.projectionHeight = 1850;
    height.scale = 0.9999;
    CoordinateSystem local = zone(kCgcs2000, 113.25, 0);
    local.falseNorthing = -2000000;
    local.localGrid = LocalGrid{1523.1234, -877.005, -1.75, 1.0000123};
    for (const CoordinateSystem& s : {numbered, height, local}) {
        const Projection p(s);
        for (double b = 0.5; b <= 53.5; b += 1.3)
            for (double dl = -3.2; dl <= 3.2; dl += 0.4) {
                const Geographic g{b, s.centralMeridian + dl};
                const PlanePoint q = p.forward(g);
                const GeographicPoint back = p.inverse(q.x, q.y);
                EXPECT_NEAR(back.position.latitude, g.latitude, 1e-9);
                EXPECT_NEAR(back.position.longitude, g.longitude, 1e-9);
                EXPECT_NEAR(back.convergence, q.convergence, 1e-9);
                EXPECT_NEAR(back.scale, q.scale, 1e-12);
                // And the other way, from the plane: 0.1 mm.
                const PlanePoint again = p.forward(back.position);
                EXPECT_NEAR(again.x, q.x, 1e-4);
                EXPECT_NEAR(again.y, q.y, 1e-4);
            }
    }
    // The zone number stands in front of y: 38 500 000 on the meridian of zone 38.
    const PlanePoint onMeridian = Projection(numbered).forward({30, 114});
    EXPECT_NEAR(onMeridian.y, 38500000, 1e-6);
    // A projection height H0 scales the plane by (a + H0)/a about the origin.
    CoordinateSystem flat = height;
    flat.projectionHeight = 0;
    const PlanePoint high = Projection(height).forward({30, 106}), low = Projection(flat).forward({30, 106});
    EXPECT_NEAR(high.x, low.x * (6378140 + 1850) / 6378140, 1e-6);
    EXPECT_NEAR(high.y - 500000, (low.y - 500000) * (6378140 + 1850) / 6378140, 1e-6);
}

TEST(Projection, RefusesWhatItCannotTake) {
    CoordinateSystem offZone = zone(kCgcs2000, 116, 3);
    EXPECT_NE(checkCoordinateSystem(offZone).find("不是 3°带的中央子午线"), std::string::npos);
    EXPECT_THROW(Projection{offZone}, GeodesyError);
    CoordinateSystem anyZone = zone(kCgcs2000, 116, 0);
    EXPECT_EQ(checkCoordinateSystem(anyZone), "");
    anyZone.zoneInY = true;
    EXPECT_NE(checkCoordinateSystem(anyZone), "");
    CoordinateSystem numbered = zone(kCgcs2000, 117, 3);
    numbered.zoneInY = true;
    const Projection p(numbered);
    // A y of zone 40 given to the system of zone 39.
    try {
        p.inverse(3300000, 40500000);
        ADD_FAILURE() << "a y of another zone was taken";
    } catch (const GeodesyError& e) {
        EXPECT_NE(std::string(e.what()).find("带号 40"), std::string::npos) << e.what();
    }
    EXPECT_THROW(p.forward({91, 117}), GeodesyError);
    EXPECT_THROW(p.forward({30, 150}), GeodesyError);
    // A point so far off that the inverse gives no number is refused, not a NaN.
    EXPECT_THROW(Projection(zone(kCgcs2000, 117, 3)).inverse(3000000, 9e8), GeodesyError);

    // Shifts no survey has: 10⁹ m and more in a false easting or northing or a local
    // grid's origin (as every coordinate read), refused with the value.
    struct Shift {
        const char* name;
        std::function<void(CoordinateSystem&)> set;
        const char* says;
    };
    const Shift shifts[] = {
        {"false easting", [](CoordinateSystem& s) { s.falseEasting = 1e308; }, "东偏 1E+308"},
        {"false northing", [](CoordinateSystem& s) { s.falseNorthing = -1e9; }, "北偏 -1000000000"},
        {"local grid x0",
         [](CoordinateSystem& s) {
             s.localGrid = LocalGrid{1e17, 0, 0, 1};
         },
         "x0=1E+17"},
    };
    for (const Shift& c : shifts) {
        CoordinateSystem s = zone(kCgcs2000, 117, 3);
        c.set(s);
        const std::string why = checkCoordinateSystem(s);
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
        EXPECT_NE(why.find("大得不合理"), std::string::npos) << c.name << ": " << why;
    }
    // Just within: 10⁹ − 1 m is taken.
    CoordinateSystem within = zone(kCgcs2000, 117, 3);
    within.falseNorthing = 999999999;
    EXPECT_EQ(checkCoordinateSystem(within), "");
}

TEST(Projection, ZoneMeridians) {
    struct Case {
        double longitude;
        int width;
        double meridian;
    } cases[] = {{116.4, 3, 117}, {115.4, 3, 114},    {118.5001, 3, 120}, {116.4, 6, 117},
                 {114.0, 6, 117}, {113.9999, 6, 111}, {-0.5, 6, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(zoneMeridian(c.longitude, c.width), c.meridian) << c.longitude;
    EXPECT_EQ(zoneNumber(zone(kCgcs2000, 117, 3)), 39);
    EXPECT_EQ(zoneNumber(zone(kCgcs2000, 117, 6)), 20);
}

// 换带 against forward and inverse through B, L: from zone 39 to 38 and to a 6°
// zone, a point near the edge of both.
TEST(Projection, ZoneChangeGoesThroughLatitudeAndLongitude) {
    const Projection z39(zone(kCgcs2000, 117, 3)), z38(zone(kCgcs2000, 114, 3)), z20(zone(kCgcs2000, 117, 6));
    for (const Geographic g :
         {Geographic{31.2345678, 115.51}, Geographic{24.5, 115.4999}, Geographic{40.1, 118.2}}) {
        const PlanePoint a = z39.forward(g);
        for (const Projection* to : {&z38, &z20}) {
            const PlanePoint expected = to->forward(g);
            const PlanePoint got = changeZone(z39, *to, a.x, a.y);
            EXPECT_NEAR(got.x, expected.x, 1e-4);
            EXPECT_NEAR(got.y, expected.y, 1e-4);
        }
        // And back again to where it started.
        const PlanePoint b = changeZone(z39, z38, a.x, a.y), back = changeZone(z38, z39, b.x, b.y);
        EXPECT_NEAR(back.x, a.x, 1e-4);
        EXPECT_NEAR(back.y, a.y, 1e-4);
    }
    const Projection otherDatum(zone(kKrassovsky, 117, 3));
    EXPECT_THROW(changeZone(z39, otherDatum, 3400000, 500000), GeodesyError);
}

// The distortion figures surveyors quote: at 30°N, 1.5° from a 3° zone's meridian,
// y²/(2R²) with y ≈ 1.5°·(π/180)·N·cos 30° ≈ 144.6 km and R ≈ 6371 km is 25.8 cm/km;
// a height of 500 m alone takes off 500/6 371 000 = 7.85 cm/km.
TEST(Distortion, FiguresOfPractice) {
    const Projection p(zone(kCgcs2000, 117, 3));
    const PlanePoint edge = p.forward({30, 118.5});
    const GridFactor atEdge = gridFactor(p, {edge.x, edge.y, 0});
    EXPECT_NEAR(atEdge.distortionCmPerKm, 25.8, 0.05);
    // The first-order form from the point's own y and R.
    const double y = edge.y - 500000;
    EXPECT_NEAR(atEdge.distortionCmPerKm, y * y / (2 * atEdge.radius * atEdge.radius) * 1e5, 0.1);
    EXPECT_FALSE(atEdge.withinLimit());

    const PlanePoint centre = p.forward({30, 117});
    const GridFactor high = gridFactor(p, {centre.x, centre.y, 500});
    EXPECT_NEAR(high.distortionCmPerKm, -7.85, 0.005);
    EXPECT_FALSE(high.withinLimit());

    // A projection surface at the project's height gives the height's share back:
    // on the meridian, the ellipsoid enlarged to a + H0 and the ground at R + H give
    // F = (a + H0)/a · R/(R + H), with R = √(MN) = a√(1 − e²)/(1 − e² sin²B) written
    // out here; at H = H0 = 500 m that is 500·(1/a − 1/(R + 500)) ≈ −0.013 cm/km.
    CoordinateSystem raised = zone(kCgcs2000, 117, 3);
    raised.projectionHeight = 500;
    const Projection r(raised);
    const PlanePoint rc = r.forward({30, 117});
    const double f = 1 / kCgcs2000.inverseFlattening, e2 = f * (2 - f);
    const double radius = kCgcs2000.a * std::sqrt(1 - e2) / (1 - e2 * 0.25);
    const double expected = ((kCgcs2000.a + 500) / kCgcs2000.a * radius / (radius + 500) - 1) * 1e5;
    EXPECT_NEAR(gridFactor(r, {rc.x, rc.y, 500}).distortionCmPerKm, expected, 1e-9);
    EXPECT_NEAR(expected, 0, 0.02);
    EXPECT_TRUE(gridFactor(r, {rc.x, rc.y, 500}).withinLimit());
}

// Grid and ground distances: a 1 km line on the meridian at 500 m is 1000 m on
// the plane and 1000·(R + H)/R on the ground; the reverse gives the plane back.
TEST(Distortion, GridAndGroundDistances) {
    const Projection p(zone(kCgcs2000, 117, 3));
    const PlanePoint a = p.forward({30, 117});
    const GroundPoint from{a.x, a.y, 500}, to{a.x + 1000, a.y, 500};
    const GroundDistance d = groundDistance(p, from, to);
    EXPECT_DOUBLE_EQ(d.grid, 1000);
    const double r = gridFactor(p, from).radius; // R changes by 1e-7 over the kilometre
    EXPECT_NEAR(d.ground, 1000 * (r + 500) / r, 2e-5);
    EXPECT_NEAR(d.distortionCmPerKm, -7.85, 0.005);
    EXPECT_NEAR(gridFromGround(p, from, to, d.ground), 1000, 1e-9);

    // Along a route from the meridian out to 1.5°: the worst point is the last,
    // and the route is over the limit from where y²/(2R²) passes 2.5 cm/km
    // (y ≈ √(2·2.5e-5)·R ≈ 45 km).
    std::vector<GroundPoint> route;
    for (double l = 0; l <= 1.5; l += 0.25) {
        const PlanePoint q = p.forward({30, 117 + l});
        route.push_back({q.x, q.y, 0});
    }
    const RouteDistortion along = routeDistortion(p, route);
    EXPECT_EQ(along.worst, route.size() - 1);
    EXPECT_FALSE(along.withinLimit());
    for (std::size_t i = 0; i < route.size(); ++i)
        EXPECT_EQ(along.points[i].withinLimit(), std::abs(route[i].y - 500000) < 45000) << i;
}

} // namespace
} // namespace cheheng::geodesy
