#pragma once
// Stations as surveyors write them: K-notation, K7+814.190 for 7814.19 m, the
// kilometres before the separator and exactly three digits of metres after it.
//
// A station is a value in metres along the road, as shown (after a station
// equation the shown value is not the distance along the road; route/ maps the
// two). A negative station is written with "-" as the separator: K0-050.000 is
// -50 m, K1-050.500 is -1050.5 m; the sign belongs to the whole station.
//
// A station equation (断链) that makes a shown value exist twice gives each stretch
// of stationing a zone, 1 before the first equation, 2 after it, ...; such a value
// is written with its zone after "#": K1+040.000#2.
//
// Divided roads and ramps put letters before the K (ZK50+200 on the left line,
// AK0+100 on ramp A). The readers return the letters so that a caller can check
// that a station belongs to its route.
#include <optional>
#include <string>
#include <string_view>

namespace cheheng {

// A shown station: the value in metres as written (K1+040 is 1040) and its zone,
// 0 when none is given.
struct ShownStation {
    double value = 0;
    int zone = 0;
    bool operator==(const ShownStation&) const = default;
};

// K-notation with `decimals` decimals (negative counts as 0): formatStation(1234.567)
// is "K1+234.567", -50 gives "K0-050.000", -1050.5 "K1-050.500". The whole station
// is rounded first, as formatFixed rounds (the 15-digit form, half away from zero),
// and the rounded value is split: 999.9996 gives "K1+000.000". A value that rounds
// to zero is "K0+000.000", never with "-". `prefix` is written as given ("ZK",
// "AK"; "" for the bare form 1+234.567). A value that is not finite gives the text
// formatFixed gives it ("NaN", "Infinity", "-Infinity"), with no prefix.
std::string formatStation(double metres, int decimals = 3, std::string_view prefix = "K");

// As above, followed by "#" and the zone when the zone is above 0: "K1+040.000#2".
std::string formatStation(ShownStation station, int decimals = 3, std::string_view prefix = "K");

// The reading of a station text: the station, or why not.
struct StationParse {
    std::optional<ShownStation> station; // set when the text reads as a station
    std::string prefix; // the letters before the kilometres, upper case ("K", "ZK"); "" when none
    std::string error;  // when station is empty: why, in Chinese, ready to show
};

// Reads a station typed or read from a file:
// - K-notation: [letters] km ("+" | "-") mmm [. decimals], where the letters are up
//   to three letters and a K ("K", "ZK", "AK", in either case), km one or more
//   digits and mmm exactly three digits: K1+234.567, k1+234.5, ZK50+200, K0-050,
//   and without letters 1+234.5;
// - plain metres, any number parseNumber reads: 1234.5, -50, 1.2345e3;
// - either followed by "#" and a zone number from 1 to 9999 (blanks around "#"
//   allowed): K1+040#2.
// Blanks around the text are ignored; full-width digits, letters, signs, point and
// "＃" read as their ASCII forms. The value never is -0.
// Refused, each with a message that says why: an empty text; a negative kilometre
// (K-1+950); a sign before a K-notation (-3+034.54, which could mean -2965.46 or
// -3034.54: the message points to the K0-050.000 form); anything but three digits
// of metres after the separator (K1+34.5, K1+1000); letters that do not end in K;
// a zone that is not a whole number from 1 to 9999; any other text.
StationParse parseStation(std::string_view text);

// ---- The prompts of the commands ---------------------------------------------------

// True for a prompt that asks a station: its text contains "桩号".
bool asksStation(std::string_view prompt);

// How a prompt that asks a station reads an entry that is not a plain number.
struct StationEntry {
    std::optional<double> metres; // a K-notation entry, in metres (letters ignored)
    // When metres is empty: the message for an entry written as a station but
    // wrongly (K1+34.5, K-1+950, a zone "#2", which no command uses). Empty for an
    // entry that does not look like a station at all ("abc"), which the prompt
    // refuses as it refuses any entry that is not a number.
    std::string refusal;
};
StationEntry readStationEntry(std::string_view entry);

} // namespace cheheng
