// Fuzz target: the number reader of the prompts and the number text it feeds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/number_text.h"

namespace {

[[noreturn]] void fail(const char* what) {
    (void)what;
    std::abort();
}

bool mentionsNonFinite(const std::string& text) {
    return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos ||
           text.find("NaN") != std::string::npos || text.find("Inf") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entry(reinterpret_cast<const char*>(data), size);
    const std::optional<double> value = cheheng::parseNumber(entry);
    if (!value) return 0;
    const double v = *value;
    if (!std::isfinite(v)) fail("a refused value was accepted");
    if (v == 0 && std::signbit(v)) fail("negative zero");

    // What a prompt offers next time reads back as the same value to 15 digits.
    const std::string offered = cheheng::plainNumber(v);
    const std::optional<double> back = cheheng::parseNumber(offered);
    if (!back) fail("the offered text does not read back");
    if (std::fabs(*back - v) > std::fabs(v) * 1e-14) fail("the offered text reads back as another value");
    if (cheheng::plainNumber(*back) != offered) fail("the offered text is not stable");

    // The log's formats never show a non-number and stay within half a unit.
    for (int decimals : {3, 6}) {
        const std::string shown = cheheng::formatFixed(v, decimals);
        if (mentionsNonFinite(shown)) fail("a log format shows a non-number");
        const std::optional<double> read = cheheng::parseNumber(shown);
        if (!read) fail("a log format does not read back");
        const double unit = decimals == 3 ? 0.0005 : 0.0000005;
        if (std::fabs(*read - v) > unit * (1 + 1e-9) + std::fabs(v) * 1e-14) fail("a log format is off");
    }
    return 0;
}
