#pragma once
// Dialogue steps that the horizontal-alignment commands share.
#include <initializer_list>
#include <string_view>

#include "geometry.h"
#include "store/context.h"

namespace cheheng {

inline constexpr std::string_view kZeroRadius = "输入有误,曲线半径不能为0,请重输!";

// Ends the command after the message box `message`, the caret moved to the end of
// the log, as the line azimuth ends on its rejection. Values already entered stay.
[[noreturn]] void refuse(Context& c, std::string_view message);

// A result that is not a finite number (an entry so large or so small that the
// arithmetic overflows) ends the command with a message box. Called on every result
// of a computation before any of them is stored or logged.
void requireFinite(Context& c, std::initializer_list<double> results);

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
