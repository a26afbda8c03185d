/*
 * Turns metres into K-notation and station texts back into metres. parseStation brings the text to
 * ASCII, cuts off a zone, tries the rest as a plain number and only then hands it to kNotation.
 * That order matters, because -50 is valid metres while kNotation refuses a leading sign.
 * readStationEntry wraps this for prompts, where a zone is refused. Failures travel as message
 * texts in the result, not as exceptions.
 */
#include "station_text.h"

#include "notation_chars.h"
#include "number_text.h"

#include <cmath>

namespace cheheng {
namespace {

using detail::isAsciiDigit;
using detail::isAsciiLetter;

constexpr std::string_view kEmpty = "桩号为空：请输入桩号，如 K1+234.500 或以米计的 1234.5";
constexpr std::string_view kUnreadable = "桩号格式有误：应写作 K1+234.500，或以米计，如 1234.5";
constexpr std::string_view kMetresAfterPlus = "桩号格式有误：“+”后应为三位米数，如 K1+034.500";
constexpr std::string_view kMetresAfterMinus = "桩号格式有误：“-”后应为三位米数，如 K0-050.000";
constexpr std::string_view kNegativeKm = "桩号格式有误：公里数不能为负；负桩号写作 K0-050.000（即 -50 m）";
constexpr std::string_view kSignBefore =
    "桩号格式有误：正负号不能写在公里数前，含义不明；负桩号写作 K0-050.000（即 -50 m），或以米计，如 -50";
constexpr std::string_view kPrefix =
    "桩号格式有误：字母前缀应以 K 结尾，至多四个字母，如 K1+234.500、ZK50+200.000、AK0+100.000";
constexpr std::string_view kZone = "桩号格式有误：“#”后应为段号（1 至 9999 的整数），如 K1+040.000#2";
constexpr std::string_view kOutOfRange = "桩号超出数值范围";
constexpr std::string_view kNoZoneHere = "桩号格式有误：此处桩号不分段，请去掉“#”及段号";

constexpr int kMaxZone = 9999;
constexpr std::size_t kMaxPrefix = 4;

StationParse refused(std::string_view why) {
    StationParse out;
    out.error = std::string(why);
    return out;
}

// A zone: 1 to kMaxZone, digits only.
std::optional<int> zoneOf(std::string_view digits) {
    // At most four digits keep the sum within 9999, so it cannot overflow; leading zeros are
    // allowed, so "0002" is zone 2.
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int zone = 0;
    for (char ch : digits) {
        if (!isAsciiDigit(ch)) return std::nullopt;
        zone = zone * 10 + (ch - '0');
    }
    if (zone < 1 || zone > kMaxZone) return std::nullopt;
    return zone;
}

// True for an ASCII text written as a station rather than as something else: it has
// a K, a "#", or a "+" or "-" right after a digit.
bool looksLikeStation(std::string_view ascii) {
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const char ch = ascii[i];
        if (ch == 'K' || ch == 'k' || ch == '#') return true;
        // The digit test leaves out a leading sign and an exponent: -50 and 1e-5 are not stations,
        // but 1-050 is.
        if ((ch == '+' || ch == '-') && i > 0 && isAsciiDigit(ascii[i - 1])) return true;
    }
    return false;
}

char upper(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Reads [letters] km (+|-) mmm [. digits] from an ASCII text without blanks around
// it and without its zone.
StationParse kNotation(std::string_view t) {
    // The index only moves forward, and each part starts where the last one stopped: in ZK50+200.5
    // the prefix is ZK, km is 50 and the metres start at 200.5.
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) return refused(kSignBefore);

    std::string prefix;
    while (i < t.size() && isAsciiLetter(t[i]))
        prefix.push_back(upper(t[i++]));
    if (!prefix.empty() && (prefix.back() != 'K' || prefix.size() > kMaxPrefix)) return refused(kPrefix);
    // A minus here follows letters, as in K-1+950, since one at the very start was refused above.
    if (i < t.size() && t[i] == '-') return refused(kNegativeKm);

    const std::size_t kmStart = i;
    while (i < t.size() && isAsciiDigit(t[i]))
        ++i;
    const std::string_view km = t.substr(kmStart, i - kmStart);
    if (km.empty() || i == t.size() || (t[i] != '+' && t[i] != '-')) return refused(kUnreadable);
    const bool negative = t[i] == '-';
    ++i;

    const std::size_t metresStart = i;
    while (i < t.size() && isAsciiDigit(t[i]))
        ++i;
    // Counted before the decimals are passed, so K1+234.567 has three digits and K1+34.567 has
    // two.
    const std::size_t metresDigits = i - metresStart;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isAsciiDigit(t[i]))
            ++i;
    }
    // The digit count is checked before leftover text, so K1+34x gets the hint about three digits
    // and K1+034x the general message.
    if (metresDigits != 3) return refused(negative ? kMetresAfterMinus : kMetresAfterPlus);
    if (i != t.size()) return refused(kUnreadable);

    // The station is the decimal number whose digits are km then mmm: read it as one
    // number, so that it is the nearest double to what was typed.
    std::string digits(km);
    // K12+050.25 becomes "12050.25"; the three metre digits keep the kilometres in the thousands
    // place.
    digits.append(t.substr(metresStart));
    const std::optional<double> value = parseNumber(digits);
    if (!value) return refused(kOutOfRange);
    StationParse out;
    // Zero stays unsigned, so K0-000 gives 0 and not -0. parseStation fills in the zone
    // afterwards.
    out.station = ShownStation{negative && *value != 0 ? -*value : *value, 0};
    out.prefix = std::move(prefix);
    return out;
}

} // namespace

std::string formatStation(double metres, int decimals, std::string_view prefix) {
    // A text such as "NaN" has no digits to split, so it leaves before the kilometres are cut off.
    if (!std::isfinite(metres)) return formatFixed(metres, 0);
    if (decimals < 0) decimals = 0;
    std::string fixed = formatFixed(metres, decimals);
    const bool negative = fixed[0] == '-';
    if (negative) fixed.erase(0, 1);
    const std::size_t point = fixed.find('.');
    std::string whole = fixed.substr(0, point);
    // Four digits are the least that give one for kilometres and three for metres: 50 becomes
    // 0050, then 0 and 050.
    if (whole.size() < 4) whole.insert(0, 4 - whole.size(), '0');
    std::string out(prefix);
    out.append(whole, 0, whole.size() - 3);
    out.push_back(negative ? '-' : '+');
    out.append(whole, whole.size() - 3, 3);
    if (point != std::string::npos) out.append(fixed, point, std::string::npos);
    return out;
}

std::string formatStation(ShownStation station, int decimals, std::string_view prefix) {
    std::string out = formatStation(station.value, decimals, prefix);
    if (station.zone > 0) {
        out.push_back('#');
        out += std::to_string(station.zone);
    }
    return out;
}

StationParse parseStation(std::string_view text) {
    const std::optional<std::string> ascii = detail::notationAscii(text);
    if (!ascii) return refused(kUnreadable);
    if (ascii->empty()) return refused(kEmpty);

    std::string_view body = *ascii;
    int zone = 0;
    // The first "#" divides the text, so a second one lands among the zone digits and zoneOf
    // refuses it.
    if (const auto hash = body.find('#'); hash != std::string_view::npos) {
        std::string_view after = body.substr(hash + 1);
        while (!after.empty() && after.front() == ' ')
            after.remove_prefix(1);
        const std::optional<int> z = zoneOf(after);
        if (!z) return refused(kZone);
        zone = *z;
        body = body.substr(0, hash);
        while (!body.empty() && body.back() == ' ')
            body.remove_suffix(1);
        if (body.empty()) return refused(kEmpty);
    }

    StationParse out;
    if (const std::optional<double> metres = parseNumber(body)) {
        out.station = ShownStation{*metres, zone};
        return out;
    }
    if (!looksLikeStation(body)) return refused(kUnreadable);
    out = kNotation(body);
    if (out.station) out.station->zone = zone;
    return out;
}

bool asksStation(std::string_view prompt) {
    return prompt.find("桩号") != std::string_view::npos;
}

StationEntry readStationEntry(std::string_view entry) {
    const std::optional<std::string> ascii = detail::notationAscii(entry);
    if (!ascii || !looksLikeStation(*ascii)) return {};
    StationParse read = parseStation(*ascii);
    if (!read.station) return {std::nullopt, std::move(read.error)};
    // zoneOf never gives 0, so any other zone was typed; K1+040#2 is refused here although
    // parseStation accepts it.
    if (read.station->zone != 0) return {std::nullopt, std::string(kNoZoneHere)};
    return {read.station->value, {}};
}

} // namespace cheheng
