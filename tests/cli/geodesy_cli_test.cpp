// cheheng-route's coordinate commands, run in-process: the figures of the library's
// tests reached through the command line, the convention refused when missing,
// point files in and out, rows that cannot be answered.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "cli_test_support.h"
#include "core/angle_text.h"
#include "core/number_text.h"
#include "exchange/point_files.h"
#include "exchange/route_workbook.h"

namespace cheheng::cli {
namespace {

using test::lines;
using test::run;

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

double num(const std::string& text) {
    return parseNumber(text).value_or(std::nan(""));
}

const std::vector<std::string> kBeijing6{"--ellipsoid",  "北京54", "--meridian",      "111",
                                         "--zone-width", "6",      "--false-easting", "0"};

std::vector<std::string> with(std::string command, std::vector<std::string> options,
                              const std::vector<std::string>& more = {}) {
    options.insert(options.begin(), std::move(command));
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// The textbook example (孔祥元等《大地测量学基础》, Krassovsky, 6° zone of 111°E):
// B = 21°58′47.0845″, L = 113°25′31.4880″ ↔ x = 2 433 586.692, y = 250 547.403,
// in each angle form, and back.
TEST(GeodesyCli, ForwardAndInverseInEachAngleForm) {
    struct Case {
        const char* form;
        const char* b;
        const char* l;
    } cases[] = {{"dms", "21°58′47.0845″", "113°25′31.4880″"},
                 {"packed", "21.58470845", "113.25314880"},
                 {"decimal", "21.979745694444", "113.425413333333"}};
    for (const Case& c : cases) {
        const auto r = run(with("bl2xy", kBeijing6, {"--angles", c.form}),
                           std::string("P1,") + c.b + "," + c.l + ",12.5\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto out = lines(r.out);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0], "name,x,y,h,convergence,scale");
        const auto f = fields(out[1]);
        EXPECT_EQ(f[0], "P1");
        EXPECT_NEAR(num(f[1]), 2433586.692, 0.001) << c.form;
        EXPECT_NEAR(num(f[2]), 250547.403, 0.001) << c.form;
        EXPECT_EQ(f[3], "12.5000");

        const auto back =
            run(with("xy2bl", kBeijing6, {"--angles", c.form}), "P1," + f[1] + "," + f[2] + "\n");
        ASSERT_EQ(back.status, 0) << back.err;
        const auto g = fields(lines(back.out).at(1));
        const AngleParse b = std::string(c.form) == "packed" ? parsePackedDms(g[1]) : parseAngle(g[1]);
        const AngleParse l = std::string(c.form) == "packed" ? parsePackedDms(g[2]) : parseAngle(g[2]);
        ASSERT_TRUE(b.degrees && l.degrees) << back.out;
        // 0.1 mm of the coordinates written is some 3e-9°.
        EXPECT_NEAR(*b.degrees, 21 + 58 / 60.0 + 47.0845 / 3600, 1e-8) << g[1];
        EXPECT_NEAR(*l.degrees, 113 + 25 / 60.0 + 31.4880 / 3600, 1e-8) << g[2];
    }
}

// rezone against xy2bl then bl2xy in the other zone, through the command line.
TEST(GeodesyCli, RezoneAgreesWithInverseThenForward) {
    const std::vector<std::string> z39{"--meridian", "117"};
    const std::string points = "A,3381234.5679,640123.4568\nB,3400000,420000\n";
    const auto moved = run(with("rezone", z39, {"--to-meridian", "120"}), points);
    ASSERT_EQ(moved.status, 0) << moved.err;
    const auto bl = run(with("xy2bl", z39, {"--angles", "decimal"}), points);
    std::string rows;
    for (std::size_t i = 1; i < lines(bl.out).size(); ++i) {
        const auto f = fields(lines(bl.out)[i]);
        rows += f[0] + "," + f[1] + "," + f[2] + "\n";
    }
    const auto xy = run({"bl2xy", "--meridian", "120", "--angles", "decimal"}, rows);
    ASSERT_EQ(lines(moved.out).size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        const auto a = fields(lines(moved.out)[i]), b = fields(lines(xy.out)[i]);
        EXPECT_EQ(a[0], b[0]);
        EXPECT_NEAR(num(a[1]), num(b[1]), 0.002); // B, L written to 1e-10°: 0.01 mm
        EXPECT_NEAR(num(a[2]), num(b[2]), 0.002);
    }
}

// --meridian auto: each point in the zone that holds it, y with that zone's number
// in front: 114.9°E lies in 3° zone 38 (114°), 115.6°E in zone 39 (117°), and in
// 6° zone 20 (117°); the same points given their zone's meridian agree, and xy2bl
// takes the zone from y back.
TEST(GeodesyCli, AutomaticZonesFollowEachPoint) {
    struct Case {
        const char* width;
        double longitude;
        const char* meridian;
        const char* zone;
    } cases[] = {{"3", 114.9, "114", "38"}, {"3", 115.6, "117", "39"}, {"6", 114.9, "117", "20"}};
    for (const Case& c : cases) {
        const std::string row = "P,30.25," + formatFixed(c.longitude, 6) + "\n";
        const auto automatic = run({"bl2xy", "--meridian", "auto", "--zone-width", c.width}, row);
        const auto given =
            run({"bl2xy", "--meridian", c.meridian, "--zone-width", c.width, "--zone-in-y"}, row);
        ASSERT_EQ(automatic.status, 0) << automatic.err;
        const auto a = fields(lines(automatic.out).at(1)), g = fields(lines(given.out).at(1));
        EXPECT_EQ(a[1], g[1]);
        EXPECT_EQ(a[2], g[2]);
        EXPECT_EQ(a[2].substr(0, 2), c.zone) << a[2];
        const auto back = run({"xy2bl", "--meridian", "auto", "--zone-width", c.width, "--angles", "decimal"},
                              "P," + a[1] + "," + a[2] + "\n");
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_NEAR(num(fields(lines(back.out).at(1))[2]), c.longitude, 1e-8);
    }
    const auto bare = run({"xy2bl", "--meridian", "auto"}, "3320000,400000\n");
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.err.find("前没有带号"), std::string::npos) << bare.err;
}

TEST(GeodesyCli, SevenParameterNeedsItsConventionAndPrintsIt) {
    const std::string point = "A,3657660.66,255768.55,5201382.11\n";
    const auto refused = run({"seven-param", "--params", "0,0,4.5,0,0,0.554,0.219"}, point);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--convention"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    // The published example (EPSG Guidance Note 7-2): Y′ = 255 778.43, Z′ = 5 201 387.75;
    // the coordinate-frame form of the same transformation has rz = −0.554″.
    const auto pv = run({"seven-param", "--convention", "pv", "--params", "0,0,4.5,0,0,0.554,0.219"}, point);
    const auto cf = run({"seven-param", "--convention", "cf", "--params", "0,0,4.5,0,0,-0.554,0.219"}, point);
    const auto wrong =
        run({"seven-param", "--convention", "cf", "--params", "0,0,4.5,0,0,0.554,0.219"}, point);
    for (const auto* r : {&pv, &cf}) {
        ASSERT_EQ(r->status, 0) << r->err;
        const auto f = fields(lines(r->out).at(1));
        EXPECT_NEAR(num(f[2]), 255778.43, 0.005);
        EXPECT_NEAR(num(f[3]), 5201387.75, 0.005);
    }
    EXPECT_EQ(fields(lines(pv.out)[1])[4], "位置矢量（Position Vector）");
    EXPECT_EQ(fields(lines(cf.out)[1])[4], "坐标框架（Coordinate Frame）");
    // The wrong convention: some 19.7 m away in Y (2·rz·X).
    EXPECT_NEAR(num(fields(lines(pv.out)[1])[2]) - num(fields(lines(wrong.out)[1])[2]),
                2 * 0.554 / 3600 * 3.14159265358979323846 / 180 * 3657660.66, 0.01);
}

// four-param --solve on points made with x0 = 100, y0 = −50, θ = 0°30′, m = 1 + 20 ppm
// (x′, y′ written out by the form), one of them moved by 5 cm.
TEST(GeodesyCli, FourParameterSolveReportsItsFormParametersAndResiduals) {
    const double t = 0.5 * 3.14159265358979323846 / 180, m = 1.00002;
    const double pts[][2] = {{3380000, 500000}, {3382000, 501000}, {3381000, 503500}, {3379000, 502500}};
    const auto rowsOf = [&](double moveK3) {
        std::string rows;
        int i = 0;
        for (const auto& p : pts) {
            double x = 100 + m * (p[0] * std::cos(t) - p[1] * std::sin(t));
            const double y = -50 + m * (p[0] * std::sin(t) + p[1] * std::cos(t));
            if (++i == 3) x += moveK3;
            rows += "K" + std::to_string(i) + "," + formatFixed(p[0], 4) + "," + formatFixed(p[1], 4) + "," +
                    formatFixed(x, 6) + "," + formatFixed(y, 6) + "\n";
        }
        return rows;
    };
    const auto exact = run({"four-param", "--solve"}, rowsOf(0));
    ASSERT_EQ(exact.status, 0) << exact.err;
    const auto clean = lines(exact.out);
    EXPECT_NE(clean[0].find("θ 自北（+x）向东（+y）即顺时针为正"), std::string::npos);
    // The inputs' last digit (1 µm) over baselines of 2 km leaves θ uncertain by some
    // 5e-10 rad, which at 3.4e6 m from the origin moves x0, y0 by about 2 mm.
    const auto after = [&](const char* key) {
        const std::size_t at = clean[1].find(key);
        EXPECT_NE(at, std::string::npos) << clean[1];
        const std::string rest = clean[1].substr(at + std::string(key).size());
        return num(rest.substr(0, rest.find_first_of(", °")));
    };
    EXPECT_NEAR(after("x0="), 100, 0.005);
    EXPECT_NEAR(after("y0="), -50, 0.005);
    EXPECT_NEAR(after("("), 0.5, 1e-7);
    EXPECT_NEAR(after("m="), 1.00002, 1e-9);

    const auto r = run({"four-param", "--solve"}, rowsOf(0.05));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = lines(r.out);
    // The moved point has the largest residual.
    double largest = 0;
    std::string worst;
    for (const std::string& line : out)
        if (line.rfind("K", 0) == 0 && num(fields(line)[3]) > largest) {
            largest = num(fields(line)[3]);
            worst = fields(line)[0];
        }
    EXPECT_EQ(worst, "K3");
    // Too few points: refused, status 2.
    EXPECT_EQ(run({"four-param", "--solve"}, "K1,1,2,3,4\n").status, 2);
}

// Point files: xy2bl from a CASS file, bl2xy into a controller file read back.
TEST(GeodesyCli, PointFilesInAndOut) {
    const auto dir = std::filesystem::temp_directory_path() / "cheheng_geodesy_cli";
    std::filesystem::create_directories(dir);
    const auto dat = dir / "pts.dat", out = dir / "out.txt";
    std::ofstream(dat, std::ios::binary) << "1,,250547.4032,2433586.6923,12.5\r\nbad,,x,y\r\n";
    const auto r = run(with("xy2bl", kBeijing6, {"--points", dat.string()}));
    EXPECT_EQ(r.status, 1); // the bad line told, the good one answered
    EXPECT_NE(r.err.find("第2行"), std::string::npos) << r.err;
    ASSERT_EQ(lines(r.out).size(), 2u);
    EXPECT_EQ(fields(lines(r.out)[1])[1].substr(0, 14), "21°58′47.08");

    const auto w = run(with("bl2xy", kBeijing6, {"-o", out.string(), "--format", "pnezd"}),
                       "P1,21°58′47.0845″,113°25′31.4880″,12.5\n");
    ASSERT_EQ(w.status, 0) << w.err;
    const auto read =
        exchange::readPointFile(out, exchange::PointFormat::Controller, exchange::PointOrder::PNEZD);
    ASSERT_EQ(read.points.size(), 1u);
    EXPECT_NEAR(read.points[0].x, 2433586.692, 0.001);
    EXPECT_NEAR(read.points[0].y, 250547.403, 0.001);
    std::filesystem::remove_all(dir);
}

// distortion: each point against the limit, the largest named; a row that is
// not a point told with its line.
TEST(GeodesyCli, DistortionAlongPointsAgainstTheLimit) {
    // x, y of 30°N at 118.5°E and at 117°E in zone 39 (bl2xy), at 0 m and 500 m.
    const auto xy = run({"bl2xy", "--meridian", "117"}, "E,30,118.5\nC,30,117\n");
    const auto e = fields(lines(xy.out).at(1)), c = fields(lines(xy.out).at(2));
    const auto r = run({"distortion", "--meridian", "117"},
                       "E," + e[1] + "," + e[2] + ",0\nC," + c[1] + "," + c[2] + ",500\nX,1,2,3,4\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("第 3 行"), std::string::npos) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(num(fields(out[1])[6]), 25.8, 0.05); // y²/(2R²), y ≈ 144.6 km: 25.8 cm/km
    EXPECT_EQ(fields(out[1])[7], "超限");
    EXPECT_EQ(fields(out[2])[6], "-7.85"); // −H/(R + H) for 500 m: −500/6 371 500 = −7.85 cm/km
    EXPECT_NE(r.err.find("最大长度变形：E 25."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("超限"), std::string::npos) << r.err;
}

// Along a route workbook's straight running east across the meridian of its own
// 坐标系 (zone 39, 117°E), from 60 km west to 60 km east: the distortion is about
// y²/(2R²) (R ≈ 6371 km), 4.43 cm/km at the ends, 0 on the meridian.
TEST(GeodesyCli, DistortionAlongARouteWorkbook) {
    const auto dir = std::filesystem::temp_directory_path() / "cheheng_geodesy_route";
    std::filesystem::create_directories(dir);
    const auto file = dir / "路线.xlsx";
    route::RouteTables tables;
    route::ElementTable plan;
    plan.rows.push_back({route::StationValue{0, 0}, route::Point{3320000, 440000}, 90, 120000,
                         route::kStraightRadius, route::kStraightRadius, 0, 2});
    tables.plan = plan;
    tables.coordinateSystem = geodesy::CoordinateSystem{};
    exchange::writeRouteWorkbook(file, tables);
    const auto r = run({"distortion", "--route", file.string(), "--interval", "20000"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 8u); // the header and 0, 20, ..., 120 km
    const double r2 = 2 * 6371000.0 * 6371000.0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const auto f = fields(out[i]);
        const double y = num(f[2]) - 500000;
        EXPECT_NEAR(num(f[6]), y * y / r2 * 1e5, 0.05) << out[i];
    }
    EXPECT_EQ(fields(out[4])[6], "0.00");
    EXPECT_EQ(fields(out[1])[7], "超限");
    EXPECT_NE(r.err.find("超限"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

TEST(GeodesyCli, WrongCommandLinesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"bl2xy"}, "--meridian"},
        {{"bl2xy", "--meridian", "116"}, "不是 3°带的中央子午线"},
        {{"bl2xy", "--meridian", "117", "--ellipsoid", "克氏"}, "--ellipsoid"},
        {{"bl2xy", "--meridian", "117", "--angles", "grad"}, "--angles"},
        {{"rezone", "--meridian", "117"}, "--to-meridian"},
        {{"four-param", "--params", "1,2,3"}, "4 个"},
        {{"seven-param", "--convention", "xyz", "--params", "0,0,0,0,0,0,0"}, "pv 或 cf"},
        {{"xy2bl", "--meridian", "117", "--bogus"}, "--bogus"},
    };
    for (const Case& c : cases) {
        const auto r = run(c.args, "3400000,500000\n");
        EXPECT_EQ(r.status, 2) << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace cheheng::cli
