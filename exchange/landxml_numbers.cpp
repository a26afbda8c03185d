#include "landxml_numbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

std::uint64_t byteSwapped(std::uint64_t v) {
    std::uint64_t out = 0;
    for (int i = 0; i < 8; ++i, v >>= 8)
        out = (out << 8) | (v & 0xFF);
    return out;
}

// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> kExactPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number written by the digits of a word taken first byte lowest, each byte
// already its digit (0..9): each digit combined with the next into pairs (0..99),
// pairs into fours, fours into eight, no lane carrying into the next.
std::uint64_t wordValue(std::uint64_t v) {
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

constexpr std::array<std::uint64_t, 9> kTens = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};

// The digits from `p` on, at most to `end`, appended to `digits` (which wraps past
// 19 digits: the caller counts them); `p` left after the last. Eight bytes are
// taken at a time: the first byte that is no digit is found in the word, and the
// digits before it moved to the word's top, where the bytes below them count as
// leading zeros. Subtracting '0' and adding 0x76 may carry or borrow between
// bytes, but only into bytes after the first that is no digit, which are not used.
void appendDigits(const char*& p, const char* end, std::uint64_t& digits) {
    while (end - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        if constexpr (std::endian::native != std::endian::little) v = byteSwapped(v);
        const std::uint64_t d = v - 0x3030303030303030u;
        const std::uint64_t notDigits = ((d + 0x7676767676767676u) | d) & 0x8080808080808080u;
        if (notDigits == 0) {
            digits = digits * 100000000u + wordValue(d);
            p += 8;
            continue;
        }
        const auto n = static_cast<unsigned>(std::countr_zero(notDigits)) / 8;
        if (n > 0) {
            digits = digits * kTens[n] + wordValue(d << (64 - 8 * n));
            p += n;
        }
        return;
    }
    for (; p < end && static_cast<unsigned char>(*p - '0') <= 9; ++p)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
}

// Digits with a point between them ("3000155.88457268", the form of nearly every
// number of a file) whose digits make an integer of at most 2^53 and whose
// fraction has at most 22 digits: the integer and the power of ten are exact
// doubles, and one division rounds their quotient correctly, to the double strtod
// gives. False for any other text, which from_chars reads.
// The same of the plain decimal at the start of `s` that ends where `s` does or
// at a blank: the bytes it takes, 0 where it is none.
std::size_t plainDecimalPrefix(std::string_view s, double& value) {
    const char* p = s.data();
    const char* const end = p + s.size();
    std::uint64_t digits = 0;
    appendDigits(p, end, digits);
    const auto integerDigits = static_cast<std::size_t>(p - s.data());
    std::size_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        appendDigits(p, end, digits);
        fractionDigits = static_cast<std::size_t>(p - fraction);
        if (fractionDigits == 0) return 0;
    }
    if (p < end && !isXmlBlank(*p)) return 0;
    constexpr std::uint64_t kExactInteger = std::uint64_t{1} << 53;
    if (integerDigits == 0 || integerDigits + fractionDigits > 19 || digits > kExactInteger ||
        fractionDigits >= kExactPowers.size())
        return 0;
    value = static_cast<double>(digits) / kExactPowers[fractionDigits];
    return static_cast<std::size_t>(p - s.data());
}

bool readPlainDecimal(std::string_view s, double& value) {
    return !s.empty() && plainDecimalPrefix(s, value) == s.size();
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
        // A plain decimal read in one pass; any other text through readXmlDouble.
        if (double plain; const std::size_t used = plainDecimalPrefix(text.substr(i), plain)) {
            if (out.count < out.values.size()) out.values[out.count] = plain == 0 ? 0.0 : plain;
            ++out.count;
            i += used;
            continue;
        }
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
