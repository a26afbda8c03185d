#pragma once
// Text of the road model's messages: K-notation of a shown value, metres and
// angles. Private to route/; the K-notation here gives way to core's station
// notation once that is there.
#include <string>

namespace cheheng::route::detail {

// "K1+234.567", "K0-050.000": the value rounded to `decimals` first, then split
// into kilometres and exactly three digits of metres.
std::string kText(double value, int decimals = 3);

// Metres with `decimals` decimals ("0.123").
std::string metres(double value, int decimals = 3);

// An angle in degrees as 12°34′56.7″ (the total tenths of a second rounded first),
// with its sign.
std::string dmsText(double degrees);

} // namespace cheheng::route::detail
