#pragma once
// Dialogue steps that the horizontal-alignment commands share.
#include <initializer_list>
#include <string_view>

#include "core/context.h"
#include "core/prompts.h"
#include "geometry.h"

namespace cheheng {

inline constexpr std::string_view kZeroRadius = "输入有误,曲线半径不能为0,请重输!";

// Asks the turning sense n with "1顺,2逆？", keeping the entry as typed; a refused
// entry logs "输入有误,1顺,2逆,请重输!" and is asked again.
Turn promptTurn(Context& c);

// Asks the width c with "宽？", then the side "1左,2右？" (asked afresh every run).
Side promptWidthAndSide(Context& c);

// Stores a centre-line point in x and y and logs it: CR LF xLabel x, CR LF yLabel y.
void logCentrePoint(Context& c, Point at, std::string_view xLabel, std::string_view yLabel);

// Stores a side-line point in px and py and logs it as logCentrePoint does, then
// one more CR LF.
void logSidePoint(Context& c, Point at, std::string_view xLabel, std::string_view yLabel);

} // namespace cheheng
