#include "landxml_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cheheng::exchange {
namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> kExactPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Digits with a point between them ("3000155.88457268", the form of nearly every
// number of a file) whose digits make an integer of at most 2^53 and whose
// fraction has at most 22 digits: the integer and the power of ten are exact
// doubles, and one division rounds their quotient correctly, to the double strtod
// gives. False for any other text, which from_chars reads.
bool readPlainDecimal(std::string_view s, double& value) {
    const char* p = s.data();
    const char* const end = p + s.size();
    const auto digitAt = [&] { return p < end && static_cast<unsigned char>(*p - '0') <= 9; };
    // Wraps past 19 digits, which are refused below.
    std::uint64_t digits = 0;
    for (; digitAt(); ++p)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    const auto integerDigits = static_cast<std::size_t>(p - s.data());
    std::size_t fractionDigits = 0;
    if (p < end) {
        if (*p != '.') return false;
        const char* const fraction = ++p;
        for (; digitAt(); ++p)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
        fractionDigits = static_cast<std::size_t>(p - fraction);
        if (fractionDigits == 0 || p < end) return false;
    }
    constexpr std::uint64_t kExactInteger = std::uint64_t{1} << 53;
    if (integerDigits == 0 || integerDigits + fractionDigits > 19 || digits > kExactInteger ||
        fractionDigits >= kExactPowers.size())
        return false;
    value = static_cast<double>(digits) / kExactPowers[fractionDigits];
    return true;
}

} // namespace

bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimXml(std::string_view s) {
    while (!s.empty() && isXmlBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isXmlBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<double> readXmlDouble(std::string_view text) {
    std::string_view s = trimXml(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    double value = 0;
    if (readPlainDecimal(s, value)) return value == 0 ? 0.0 : (negative ? -value : value);
    if (equalsNoCase(s, "INF") || equalsNoCase(s, "Infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (!(s.front() >= '0' && s.front() <= '9') && s.front() != '.') return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    if (value == 0) return 0.0;
    return negative ? -value : value;
}

bool readXmlNumbers(std::string_view text, XmlNumbers& out) {
    out.count = 0;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && isXmlBlank(text[i]))
            ++i;
        if (i == text.size()) return true;
        std::size_t n = i;
        while (n < text.size() && !isXmlBlank(text[n]))
            ++n;
        const std::optional<double> v = readXmlDouble(text.substr(i, n - i));
        if (!v || !std::isfinite(*v)) return false;
        if (out.count < out.values.size()) out.values[out.count] = *v;
        ++out.count;
        i = n;
    }
}

} // namespace cheheng::exchange
