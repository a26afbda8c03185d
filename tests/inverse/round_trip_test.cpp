// Round trips between the folders: a side point set out by zxbx or yqxbx, its logged
// coordinates typed into zxbxzbfs or yqxzbfs as a surveyor would, gives back the
// station and the offset, on both sides and for both turning senses. The two sides
// of each trip share no code beyond the line azimuth, so that a fault of side or
// sign in either shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/number_text.h"
#include "core/run.h"
#include "horizontal/circular.h"
#include "horizontal/straight.h"
#include "inverse/curve_inverse.h"
#include "inverse/straight_inverse.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::ScriptedDialogue;

// The text logged after `label` up to the end of its line.
std::string logged(const std::string& log, const std::string& label) {
    const auto at = log.find(label);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << label << "\" in the log: " << log;
        return {};
    }
    const auto from = at + label.size();
    return log.substr(from, log.find('\r', from) - from);
}

double number(const std::string& text) {
    const std::optional<double> value = parseNumber(text);
    if (!value) ADD_FAILURE() << "not a number: \"" << text << "\"";
    return value.value_or(NAN);
}

// Coordinates typed to the millimetre put the point within 0.7 mm of the one set
// out; the result is logged to the millimetre again: one unit of the last digit.
constexpr double kMillimetre = 0.001 + 1e-9;

struct Line {
    const char *x0, *y0, *x1, *y1, *what;
};

TEST(RoundTrip, AStraightSidePointSetOutGivesBackItsStationAndOffset) {
    const Line lines[] = {
        {"3412345.678", "512345.678", "3412845.123", "512789.456", "north-east"},
        {"3412345.678", "512345.678", "3411900.5", "512100.25", "south-west"},
        {"3412345.678", "512345.678", "3412845.123", "512340.5", "just west of north"},
        {"3412345.678", "512345.678", "3412845.123", "512350.5", "just east of north"},
        {"2856123.456", "498765.432", "2856000", "499000", "south-east"},
    };
    const char* stations[] = {"12345.600", "12456.789", "13000.001"};
    for (const Line& line : lines) {
        for (const char* station : stations) {
            for (const char* side : {"1", "2"}) {
                SCOPED_TRACE(std::string(line.what) + ", station " + station + ", side " + side);
                ParameterSet s;
                const std::string width = "7.5";
                ScriptedDialogue out{width, side, station, "12345.6", line.x0, line.y0, line.x1, line.y1};
                ASSERT_TRUE(runCommand(s, out, zxbx));
                const std::string x = logged(out.log(), "x(直边线)="), y = logged(out.log(), "y(直边线)=");

                ScriptedDialogue back{x, y, line.x0, line.y0, line.x1, line.y1, "12345.6"};
                ASSERT_TRUE(runCommand(s, back, zxbxzbfs));
                EXPECT_NEAR(number(logged(back.log(), "测点桩号=")), number(station), kMillimetre);
                const std::string where = logged(back.log(), "测点位于");
                const std::string sideText = side == std::string("1") ? "左侧" : "右侧";
                ASSERT_EQ(where.rfind(sideText, 0), 0u) << where;
                EXPECT_NEAR(number(where.substr(sideText.size())), number(width), kMillimetre);
            }
        }
    }
}

struct Curve {
    const char *x0, *y0, *startAzimuth, *radius, *what;
};

TEST(RoundTrip, ACircularSidePointSetOutGivesBackItsStationAndDistanceOutsideOrInside) {
    const Curve curves[] = {
        {"3412345.678", "512345.678", "41.6224437141203", "500", "heading north-east"},
        {"3412345.678", "512345.678", "213.5", "350.25", "heading south-west"},
        {"3412345.678", "512345.678", "350.12345", "800", "across north turning right"},
        {"3412345.678", "512345.678", "9.87654", "800", "across north turning left"},
        {"2856123.456", "498765.432", "135", "1200", "heading south-east"},
    };
    // Stations on the curve, which starts at 12000: 测点桩号P gives the arc length
    // from its start. (A point at the start itself, its coordinates rounded to the
    // millimetre, may lie a hair before it and read as a whole turn round.)
    const char* stations[] = {"12000.5", "12123.456", "12250.5"};
    for (const Curve& curve : curves) {
        for (const char* turn : {"1", "2"}) {
            for (const char* station : stations) {
                for (const char* side : {"1", "2"}) {
                    SCOPED_TRACE(std::string(curve.what) +
                                 (turn == std::string("1") ? ", clockwise" : ", anticlockwise") +
                                 ", station " + station + ", side " + side);
                    ParameterSet s;
                    const std::string width = "12.25";
                    ScriptedDialogue out{width,    side,         station,
                                         "12000",  curve.radius, curve.startAzimuth,
                                         curve.x0, curve.y0,     turn};
                    ASSERT_TRUE(runCommand(s, out, yqxbx));
                    const std::string x = logged(out.log(), "x(圆边线)="),
                                      y = logged(out.log(), "y(圆边线)=");

                    ScriptedDialogue back{x, y, curve.x0, curve.y0, curve.radius, curve.startAzimuth, turn};
                    ASSERT_TRUE(runCommand(s, back, yqxzbfs));
                    EXPECT_NEAR(number(logged(back.log(), "测点桩号P=")), number(station) - 12000,
                                kMillimetre);
                    // The centre lies on the side the curve turns to (right when it
                    // turns clockwise): a point on that side is inside (-), on the
                    // other outside (+).
                    const bool inside = std::string(side) != turn;
                    EXPECT_NEAR(number(logged(back.log(), "测点离主圆曲线距离(+外-内)=")),
                                inside ? -number(width) : number(width), kMillimetre);
                }
            }
        }
    }
}

} // namespace
} // namespace cheheng
