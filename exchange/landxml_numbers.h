#pragma once
// Numbers as LandXML writes them: an xs:double in an attribute ("3000155.88457268",
// "INF", "1.5E-3") and blank-separated lists in a point's or a PVI's text
// ("northing easting [elevation]", "station elevation"). Read without the locale and
// correctly rounded: the double nearest the decimal text, as strtod gives it.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace cheheng::exchange {

bool isXmlBlank(char c);
std::string_view trimXml(std::string_view s);

// An xs:double: [sign] digits [. digits] [e [sign] digits], or INF (Infinity);
// blanks around it. NaN and values beyond a double are not numbers here; -0 is 0.
std::optional<double> readXmlDouble(std::string_view text);

// Blank-separated numbers, each finite. `count` is how many the text holds, the
// first four of them in `values`.
struct XmlNumbers {
    std::array<double, 4> values{};
    std::size_t count = 0;
    double operator[](std::size_t i) const { return values[i]; }
};
// False where one of them is not a finite number.
bool readXmlNumbers(std::string_view text, XmlNumbers& out);

} // namespace cheheng::exchange
