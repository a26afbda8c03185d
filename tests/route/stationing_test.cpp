#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/number_text.h"
#include "core/station_text.h"
#include "route/stationing.h"

namespace cheheng::route {
namespace {

Stationing made(double start, std::vector<EquationRow> rows) {
    Built<Stationing> built = Stationing::make(start, EquationTable{std::move(rows)});
    EXPECT_TRUE(built.ok()) << (built.errors.empty() ? "" : built.errors.front().text);
    return built.ok() ? *built.value : Stationing();
}

std::string refusal(const Stationing& s, StationValue v) {
    try {
        s.toDistance(v);
    } catch (const OutOfRoute& e) {
        return e.what();
    }
    return "accepted";
}

// K1+060 = K1+040: a 长链 of 20 m, so K1+040 to K1+060 exist twice. K2+000 =
// K2+050: a 短链 of 50 m, so K2+000 to K2+050 do not exist.
Stationing longAndShort() {
    return made(500, {{1060, 1040, 3}, {2000, 2050, 4}});
}

TEST(Stationing, WithoutEquationsTheStationIsTheDistance) {
    const Stationing s = made(7000, {});
    EXPECT_EQ(s.toDistance({8552.052, 0}), 8552.052);
    EXPECT_EQ(s.toStation(8552.052), (StationValue{8552.052, 0}));
    EXPECT_EQ(s.format(8552.052), "K8+552.052");
    EXPECT_EQ(s.format(9999.9996), "K10+000.000"); // rounded first, then split
    EXPECT_EQ(s.format(-50), "K0-050.000");
    EXPECT_EQ(s.format(-0.0004), "K0+000.000");
    EXPECT_EQ(s.format(1234.5, 1), "K1+234.5");
    EXPECT_EQ(refusal(s, {6999, 0}), "桩号 K6+999.000 在线路起点 K7+000.000 之前");
}

TEST(Stationing, ALongChainRepeatsStationsAndZonesTellThemApart) {
    const Stationing s = longAndShort();
    ASSERT_EQ(s.equations().size(), 2u);
    EXPECT_EQ(s.equations()[0].distance, 1060);
    EXPECT_TRUE(s.equations()[0].isLong());
    EXPECT_EQ(s.equations()[1].distance, 1060 + (2000 - 1040));
    EXPECT_FALSE(s.equations()[1].isLong());

    // A value of the first zone is shown without its zone, but where it repeats,
    // it reads back only with its zone given.
    struct Case {
        double distance;
        StationValue station;
        const char* shown;
        int typedZone;
    };
    const Case cases[] = {
        {1000, {1000, 0}, "K1+000.000", 0},   // only in zone 1
        {1050, {1050, 0}, "K1+050.000", 1},   // zone 1 of a value that repeats
        {1060, {1040, 2}, "K1+040.000#2", 2}, // the equation's ground point, ahead
        {1070, {1050, 2}, "K1+050.000#2", 2},
        {1080, {1060, 2}, "K1+060.000#2", 2}, // K1+060 of zone 1 is the ground point of the equation
        {1081, {1061, 0}, "K1+061.000", 0},   // past the repeated values: no zone needed
        {1980, {1960, 0}, "K1+960.000", 0},
        {2020, {2050, 0}, "K2+050.000", 0}, // the 短链's ground point, ahead
        {2030, {2060, 0}, "K2+060.000", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.toStation(c.distance), c.station) << c.shown;
        EXPECT_EQ(s.format(c.distance), c.shown);
        EXPECT_DOUBLE_EQ(s.toDistance({c.station.value, c.typedZone}), c.distance) << c.shown;
    }
    // A 长链's back value and a 短链's back value are readings of the ground point.
    EXPECT_EQ(s.toDistance({2000, 0}), 2020);
    EXPECT_EQ(s.toDistance({1060, 1}), 1060);
    EXPECT_EQ(s.readings(1050), (std::vector<double>{1050, 1070}));
    EXPECT_EQ(s.readings(1040), (std::vector<double>{1040, 1060}));
    EXPECT_EQ(s.readings(2010), std::vector<double>{});
    // The zone is decided on the value as shown: 1060.0004 shows K1+060.000,
    // which zone 1 holds too.
    EXPECT_EQ(s.format(1080.0004), "K1+060.000#2");
    EXPECT_EQ(s.format(1080.0006), "K1+060.001");
}

TEST(Stationing, RefusesStationsItCannotPlace) {
    const Stationing s = longAndShort();
    struct Case {
        StationValue station;
        const char* message;
    };
    const Case cases[] = {
        {{1050, 0}, "K1+050.000 有两处：K1+050.000（第1段）、K1+050.000#2（第2段），请写明所在段"},
        {{1040, 0}, "K1+040.000 有两处：K1+040.000（第1段）、K1+040.000#2（第2段），请写明所在段"},
        {{2010, 0}, "桩号 K2+010.000 落在短链 K2+000.000=K2+050.000 跳过的范围内，线路上没有这个桩号"},
        {{400, 0}, "桩号 K0+400.000 在线路起点 K0+500.000 之前"},
        {{2010, 2}, "桩号 K2+010.000#2 不在第2段（K1+040.000～K2+000.000）内"},
        {{2010, 3}, "桩号 K2+010.000#3 不在第3段（K2+050.000～线路终点）内"},
        {{1050, 4}, "桩号 K1+050.000#4 的段号不存在：线路共 3 段"},
        {{std::nan(""), 0}, "桩号不是数字"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(s, c.station), c.message);
    // Three zones hold a value after two 长链.
    const Stationing twice = made(0, {{200, 150, 0}, {300, 180, 0}});
    EXPECT_EQ(refusal(twice, {190, 0}), "K0+190.000 有三处：K0+190.000（第1段）、K0+190.000#2（第2段）、"
                                        "K0+190.000#3（第3段），请写明所在段");
    EXPECT_EQ(twice.format(200 + 150 + 10), "K0+190.000#3");
}

// Many equations of every kind a design shows: 短链 and 长链 of a fraction of a
// millimetre up to 50 m, 长链 that fall back over several earlier zones, and zones
// as short as a millimetre. Every answer is checked against the zones read one by
// one from their definition (zone 1 from the start station to the first back
// station, zone z + 1 from ahead station z to the next back station).
TEST(Stationing, ManyEquationsAnswerAsTheZonesOneByOne) {
    std::uint64_t x = 2027;
    auto next = [&] { // in [0, 1)
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(x >> 11) / 9007199254740992.0;
    };
    struct Zone {
        double low, high, distance; // its values and the internal distance of its start
    };
    std::vector<EquationRow> rows;
    std::vector<Zone> zones{{10000, 0, 10000}};
    double ahead = 10000;
    for (int k = 0; k < 600; ++k) {
        const double length = next() < 0.05 ? 0.001 : std::round(next() * 300000) / 1000;
        const double back = ahead + length;
        const double pick = next();
        const double change = pick < 0.1   ? 0.0004
                              : pick < 0.5 ? std::round(next() * 50000) / 1000 + 0.001
                              : pick < 0.6 ? -0.0004
                              : pick < 0.9 ? -(std::round(next() * 30000) / 1000 + 0.001)
                                           : -(100 + std::round(next() * 600000) / 1000);
        rows.push_back({back, back + change, k + 2});
        zones.back().high = back;
        zones.push_back({back + change, std::numeric_limits<double>::infinity(),
                         zones.back().distance + (back - zones.back().low)});
        ahead = back + change;
    }
    const Stationing s = made(10000, rows);
    ASSERT_EQ(s.equations().size(), rows.size());

    const auto holds = [](const Zone& z, double v) { return v >= z.low && v <= z.high; };
    const auto readings = [&](double v) {
        std::vector<double> out;
        for (const Zone& z : zones) {
            const double d = z.distance + (v - z.low);
            if (holds(z, v) && (out.empty() || out.back() != d)) out.push_back(d);
        }
        return out;
    };
    const auto rounded = [](double v) { return *parseNumber(formatFixed(v, 3)); };
    const auto shown = [&](double d) { // the zone of a distance and its text
        std::size_t zone = 0;
        while (zone + 1 < zones.size() && zones[zone + 1].distance <= d)
            ++zone;
        const double v = zones[zone].low + (d - zones[zone].distance);
        bool earlier = false, earlierShown = false;
        for (std::size_t e = 0; e < zone; ++e) {
            earlier = earlier || holds(zones[e], v);
            earlierShown =
                earlierShown || (rounded(v) >= rounded(zones[e].low) && rounded(v) <= rounded(zones[e].high));
        }
        const std::string mark = "#" + std::to_string(zone + 1);
        return std::pair{StationValue{v, earlier ? static_cast<int>(zone) + 1 : 0},
                         formatStation(v) + (earlierShown ? mark : "")};
    };

    std::vector<double> values;
    for (const Zone& z : zones) {
        for (const double v : {z.low, z.low - 0.0001, z.low + 0.0001, z.low + 0.5})
            values.push_back(v);
        if (std::isfinite(z.high)) values.push_back(z.high);
    }
    for (int k = 0; k < 2000; ++k)
        values.push_back(10000 + next() * (zones.back().low - 9000));
    int repeated = 0, skipped = 0;
    for (const double v : values) {
        const std::vector<double> expected = readings(v);
        ASSERT_EQ(s.readings(v), expected) << v;
        // The reading nearest a distance: near the first, the last, and halfway
        // between the first two (a tie, which the first wins).
        for (const double near :
             {expected.empty() ? v : expected.front() - 3, expected.empty() ? v : expected.back() + 0.25,
              expected.size() < 2 ? v : (expected[0] + expected[1]) / 2}) {
            std::optional<double> nearest;
            for (const double d : expected)
                if (!nearest || std::abs(d - near) < std::abs(*nearest - near)) nearest = d;
            EXPECT_EQ(s.nearestReading(v, near), nearest) << v << " near " << near;
        }
        repeated += expected.size() > 1;
        skipped += expected.empty();
        if (expected.size() == 1)
            EXPECT_EQ(s.toDistance({v, 0}), expected.front()) << v;
        else
            EXPECT_NE(refusal(s, {v, 0}), "accepted") << v;
    }
    // The table shows what it is meant to: values held twice and values skipped.
    EXPECT_GT(repeated, 100);
    EXPECT_GT(skipped, 100);

    for (std::size_t z = 0; z < zones.size(); ++z) {
        const double end = std::isfinite(zones[z].high) ? zones[z].high : zones[z].low + 1000;
        for (const double v : {zones[z].low, (zones[z].low + end) / 2}) {
            const double d = zones[z].distance + (v - zones[z].low);
            const auto [station, text] = shown(d);
            EXPECT_EQ(s.toStation(d), station) << d;
            EXPECT_EQ(s.format(d), text) << d;
            EXPECT_EQ(s.toDistance({v, static_cast<int>(z) + 1}), d) << d;
        }
    }
}

// Twelve 长链 each falling back to K1+000: K1+000 to K1+010 exist thirteen times,
// more readings than a lookup holds without allocating.
TEST(Stationing, AValueHeldByManyZonesHasEveryReading) {
    std::vector<EquationRow> rows;
    for (int k = 0; k < 12; ++k)
        rows.push_back({1010, 1000, k + 2});
    const Stationing s = made(0, rows);
    std::vector<double> expected;
    for (int zone = 0; zone < 13; ++zone)
        expected.push_back(1005 + 10 * zone); // zone 1 at 1005, each later zone 10 m further along
    EXPECT_EQ(s.readings(1005), expected);
    EXPECT_EQ(s.nearestReading(1005, 1093), 1095);
    EXPECT_EQ(s.nearestReading(1005, 0), 1005);
    EXPECT_EQ(s.nearestReading(1011, 0), 1131);       // past the end of every zone but the last
    EXPECT_EQ(s.nearestReading(-5, 0), std::nullopt); // before the start
    // Distance 1105 lies 5 m into zone 11, which starts at 1100.
    EXPECT_EQ(s.toStation(1105), (StationValue{1005, 11}));
    EXPECT_EQ(s.format(1105), "K1+005.000#11");
}

TEST(Stationing, RefusesEquationsOutOfOrder) {
    struct Case {
        std::vector<EquationRow> rows;
        int row;
        const char* column;
        const char* message;
    };
    const Case cases[] = {
        {{{100, 100, 7}}, 0, "断后桩号", "断链第1行的断前桩号与断后桩号相同（K0+100.000），不是断链"},
        {{{-10, 20, 7}},
         0,
         "断前桩号",
         "断链第1行的断前桩号 K0-010.000 不在线路起点 K0+000.000 之后：断链须沿线路依次排列"},
        {{{100, 120, 7}, {110, 90, 8}},
         1,
         "断前桩号",
         "断链第2行的断前桩号 K0+110.000 不在上一断链的断后桩号 K0+120.000 之后：断链须沿线路依次排列"},
        {{{std::nan(""), 120, 7}}, 0, "断前桩号", "断链第1行的断前桩号不是数字"},
    };
    for (const Case& c : cases) {
        const Built<Stationing> built = Stationing::make(0, EquationTable{c.rows});
        EXPECT_FALSE(built.ok());
        ASSERT_EQ(built.errors.size(), 1u) << c.message;
        EXPECT_EQ(built.errors[0].table, Table::Equations);
        EXPECT_EQ(built.errors[0].row, c.row);
        EXPECT_EQ(built.errors[0].line, c.rows[static_cast<std::size_t>(c.row)].line);
        EXPECT_EQ(built.errors[0].column, c.column);
        EXPECT_EQ(built.errors[0].text, c.message);
    }
}

} // namespace
} // namespace cheheng::route
