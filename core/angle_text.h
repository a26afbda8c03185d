#pragma once
// Angles as surveyors type them: decimal degrees, degrees-minutes-seconds with
// marks or blanks, and the packed 度.分秒 form of total stations.
//
// All values are decimal degrees. Nothing is reduced to a range: 400 reads as 400,
// -30°15′ as -30.25; the caller reduces an azimuth where it needs one. The readers
// work on the typed digits, never on a double split afterwards: 度.分秒 "2.01" is
// 2°01′, where the double 2.01 (2.00999...) would split into 2°00′59.99...″.
#include <optional>
#include <string>
#include <string_view>

namespace cheheng {

// The reading of an angle text: the angle, or why not.
struct AngleParse {
    std::optional<double> degrees; // set when the text reads as an angle; finite, never -0
    std::string error;             // when degrees is empty: why, in Chinese, ready to show
};

// Reads an angle typed where any angle is asked:
// - decimal degrees, any number parseNumber reads: 30.256, -12.5;
// - degrees, minutes, seconds with marks: 30°15′23.5″, with the marks º ˚ 度, ' ’ 分,
//   " '' ” 秒 or the letters d, m, s in either case (30d15m23.5s); blanks after a
//   number or a mark allowed (30° 15′ 23.5″); the parts in the order d, m, s, each
//   at most once, any of them left out (30°, 30°15′, 15′30″); a last number without
//   its mark takes the unit after the previous one (30°15′23.5 is 30°15′23.5″,
//   30°15 is 30°15′);
// - two or three numbers separated by blanks: "30 15 23.5" (d m s), "30 15.5" (d m).
// Only the last part may have decimals. Minutes and seconds of 60 or more are
// refused. A sign before the whole text applies to the whole angle ("-30 15 0" is
// -30.25); a sign anywhere else is refused. Blanks around the text are ignored;
// full-width digits, point and signs read as their ASCII forms.
AngleParse parseAngle(std::string_view text);

// Reads the packed 度.分秒 form, only for a field labelled 度.分秒: [sign] degrees
// [. mm ss [decimals of seconds]]. The first two digits after the point are the
// minutes, the next two the seconds, any more the decimals of the seconds; missing
// digits are zeros: 30.1523 is 30°15′23″, 30.1 is 30°10′ (not 30°01′), 212.0805 is
// 212°08′05″, 30.15235 is 30°15′23.5″. Minutes or seconds of 60 or more (30.6,
// 30.0060) are refused. No exponent. Blanks around the text and full-width forms as
// for parseAngle.
AngleParse parsePackedDms(std::string_view text);

// Degrees, minutes and seconds with the marks ° ′ ″ (U+00B0, U+2032, U+2033) and
// `secondDecimals` decimals of seconds (negative counts as 0):
// formatDms(30.25639, 1) is "30°15′23.0″". The total seconds are rounded first (the
// 15-digit form, half away from zero, as formatFixed), then split, so minutes and
// seconds never show 60: 29.99999999 gives "30°00′00.0″". Minutes and seconds have
// two digits before the point. A negative angle has a leading "-" unless it rounds
// to zero. Magnitudes from 1e15° up are written as whole degrees with 00′00″; a
// value that is not finite gives the text formatFixed gives it ("NaN", "Infinity").
std::string formatDms(double degrees, int secondDecimals = 1);

// The packed 度.分秒 form that parsePackedDms reads back: degrees, ".", two digits
// of minutes, two of seconds and `secondDecimals` decimals of seconds, rounded as
// formatDms rounds: formatPackedDms(30.25652777, 0) is "30.1523", with 1 decimal
// "30.15235". Always all four digits, so that the text reads back as written.
std::string formatPackedDms(double degrees, int secondDecimals = 0);

} // namespace cheheng
