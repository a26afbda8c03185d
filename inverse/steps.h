#pragma once
// Dialogue steps that several inverse and slope-staking commands share.
#include <array>
#include <string_view>

#include "core/context.h"
#include "core/prompts.h"
#include "geometry.h"

namespace cheheng {

inline constexpr std::string_view kStraightPointsEqual = "输入有误,x0y0,x1y1相等,请重输!";
inline constexpr std::string_view kZeroGradient = "输入有误,放坡坡度不能为0,请重输!";
inline constexpr std::string_view kZeroMainCurveRadius = "输入有误,主圆曲线半径r不能为0!";
inline constexpr std::string_view kPointAtCentre = "测点位于圆心,无法反算!";

// Asks x0, y0, x1, y1 with the four prompts given, in that order, until the two
// points differ: two coincident points (a line without direction) append CR LF +
// "输入有误,x0y0,x1y1相等,请重输!" to the log, move the caret and ask the four
// again, offering the values just entered.
void askStraight(Context& c, const std::array<std::string_view, 4>& prompts);

// A slope gradient asked as promptValue or promptNumberText asks it, refused with
// the message box "输入有误,放坡坡度不能为0,请重输!" while it is 0 and asked again,
// offering the refused entry (which the parameter holds meanwhile).
void promptGradient(Context& c, std::string_view prompt, NumberParam target);
void promptGradientText(Context& c, std::string_view prompt, LooseParam target);

// A circular curve and a surveyed point, as both curve inverses ask them.
struct CurveEntry {
    Point surveyed;
    Point start;
    double radius = 0;
    double startAzimuth = 0;
    Turn turn = Turn::Clockwise;
};

// Asks px2 "实测北px2？", py2 "实测东py2？", x0 "主圆曲线段开始点x0？",
// y0 "主圆曲线段开始点y0？", r "主圆曲线半径r？", g "主圆曲线段开始点方位角g？"
// and the sense n with `turnPrompt` (promptChoice with "输入有误,1顺,2逆,请重输!",
// moving the caret or not). A radius of 0 ends the command at once with the
// message box "输入有误,主圆曲线半径r不能为0!".
CurveEntry askCurve(Context& c, std::string_view turnPrompt, Caret caret);

} // namespace cheheng
