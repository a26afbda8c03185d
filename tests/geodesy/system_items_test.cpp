// A coordinate system as the items of the route workbook's sheet 坐标系: written in
// plain decimals, as a surveyor reads and types them, and read back to the same
// doubles to the last bit.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "geodesy/system_items.h"

namespace cheheng::geodesy {
namespace {

TEST(SystemItems, PlainDecimalsThatReadBackExactly) {
    CoordinateSystem s;
    s.ellipsoid = {"", 6378245.5, 298.3000000001}; // 自定义
    s.centralMeridian = 114.5;
    s.zoneWidth = 0;
    s.scale = 0.9996;
    s.falseEasting = 500000;
    s.falseNorthing = 1e-7;
    s.projectionHeight = 1234.5678;
    s.localGrid = LocalGrid{3400123.456789, 500987.654321, 0.1 + 0.2, 1.0000123456789012};
    std::map<std::string, std::string> text;
    for (const SystemItem& item : systemItems(s))
        text[item.name] = item.value;
    // As typed: no exponents, the shortest digits of each double.
    const std::map<std::string, std::string> expected = {{"长半轴a", "6378245.5"},
                                                         {"扁率倒数", "298.3000000001"},
                                                         {"比例因子", "0.9996"},
                                                         {"东偏", "500000"},
                                                         {"北偏", "0.0000001"},
                                                         {"投影面高", "1234.5678"},
                                                         {"局部网x0", "3400123.456789"},
                                                         {"局部网旋转角", "0.30000000000000004"},
                                                         {"局部网尺度", "1.0000123456789012"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(text[name], value) << name;

    const SystemReading back = readSystemItems(systemItems(s));
    ASSERT_TRUE(back.system) << (back.errors.empty() ? "" : back.errors.front().text);
    EXPECT_EQ(back.system->ellipsoid.a, s.ellipsoid.a);
    EXPECT_EQ(back.system->ellipsoid.inverseFlattening, s.ellipsoid.inverseFlattening);
    EXPECT_EQ(back.system->scale, s.scale);
    EXPECT_EQ(back.system->falseEasting, s.falseEasting);
    EXPECT_EQ(back.system->falseNorthing, s.falseNorthing);
    EXPECT_EQ(back.system->projectionHeight, s.projectionHeight);
    ASSERT_TRUE(back.system->localGrid);
    EXPECT_EQ(back.system->localGrid->rotationDeg, s.localGrid->rotationDeg);
    EXPECT_EQ(back.system->localGrid->scale, s.localGrid->scale);
}

} // namespace
} // namespace cheheng::geodesy
