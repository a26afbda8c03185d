/*
 * Turns numbers into the text shown in messages. Stations and angles are rounded as a whole before
 * they are split into units, so that a carry reaches the larger unit.
 */
#include "k_text.h"

#include <cmath>
#include <cstdio>

#include "core/number_text.h"

namespace cheheng::route::detail {

std::string kText(double value, int decimals) {
    // formatFixed rounds the whole value first and never writes -0.
    const std::string digits = formatFixed(std::abs(value), decimals);
    const std::size_t point = digits.find('.');
    const std::string whole = digits.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : digits.substr(point);
    // The last three digits are metres and the rest kilometres: 1234.567 splits into "1", "234"
    // and ".567", while 50 has no kilometres and is padded to "050".
    const std::string km = whole.size() > 3 ? whole.substr(0, whole.size() - 3) : "0";
    std::string m = whole.size() > 3 ? whole.substr(whole.size() - 3) : whole;
    m.insert(0, 3 - m.size(), '0');
    const bool negative = value < 0 && formatFixed(value, decimals)[0] == '-';
    return "K" + km + (negative ? "-" : "+") + m + fraction;
}

std::string metres(double value, int decimals) {
    return formatFixed(value, decimals);
}

std::string dmsText(double degrees) {
    // A degree holds 36000 tenths of a second: 12°34′56.7″ is 452967, and 59.96″ becomes 600
    // tenths, a full minute.
    const double tenths = std::round(std::abs(degrees) * 36000);
    const long long t = static_cast<long long>(tenths);
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld°%02lld′%02lld.%lld″", degrees < 0 && t > 0 ? "-" : "", t / 36000,
                  t / 600 % 60, t / 10 % 60, t % 10);
    return text;
}

} // namespace cheheng::route::detail
