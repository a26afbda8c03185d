#pragma once
// Dialogue steps that the horizontal-alignment commands share.
#include <initializer_list>
#include <string_view>

#include "geometry.h"
#include "store/context.h"

namespace cheheng {

// Ends the command after the message box `message`, the caret moved to the end of
// the log, as the line azimuth ends on its rejection. Values already entered stay.
[[noreturn]] void refuse(Context& c, std::string_view message);

// A result that is not a finite number (an entry so large or so small that the
// arithmetic overflows) ends the command with a message box, before any of the
// results is stored or logged.
void requireFinite(Context& c, std::initializer_list<double> results);

// Asks the turning sense n with "1顺,2逆？", keeping the entry as typed; a refused
// entry logs "输入有误,1顺,2逆,请重输!" and is asked again.
Turn promptTurn(Context& c);

} // namespace cheheng
