// Fuzz target: the station and angle readers and the texts they write.
// - No text crashes a reader; a reader either gives a value (finite, never -0) or a
//   message, never both or neither.
// - What is written from a read value reads back within half a unit of its last
//   decimal and writes again as the same text.
// The same checks run on the first 8 bytes taken as a double, for any value the
// writers may be given.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/angle_text.h"
#include "core/station_text.h"

namespace {

using namespace cheheng;

[[noreturn]] void fail(const char* what) {
    (void)what;
    std::abort();
}

// Beyond these the written texts hold more digits than a double, and only the
// absence of a crash is checked. Below them a written text is off by at most half a
// unit of its last decimal plus the rounding to 15 significant digits that every
// number text of the program makes (below 1e-14 of the value).
constexpr double kStationLimit = 1e12;
constexpr double kAngleLimit = 1e9;

void checkValue(double v) {
    if (!std::isfinite(v)) fail("a reader gave a value that is not finite");
    if (v == 0 && std::signbit(v)) fail("a reader gave -0");
}

void checkStationText(ShownStation station, std::string_view prefix, int decimals) {
    const std::string text = formatStation(station, decimals, prefix);
    if (!std::isfinite(station.value) || std::fabs(station.value) > kStationLimit) return;
    const StationParse back = parseStation(text);
    if (!back.station || !back.error.empty()) fail("a written station does not read back");
    if (back.prefix != prefix || back.station->zone != station.zone)
        fail("a written station reads as another");
    const double unit = std::pow(10.0, -decimals);
    if (std::fabs(back.station->value - station.value) >
        unit / 2 * (1 + 1e-9) + std::fabs(station.value) * 1e-14)
        fail("a written station is off by more than half a unit");
    if (formatStation(*back.station, decimals, prefix) != text) fail("a written station is not stable");
}

template <typename Format, typename Parse>
void checkAngleText(double degrees, int decimals, Format format, Parse parse) {
    const std::string text = format(degrees, decimals);
    if (!std::isfinite(degrees) || std::fabs(degrees) > kAngleLimit) return;
    const AngleParse back = parse(text);
    if (!back.degrees || !back.error.empty()) fail("a written angle does not read back");
    const double unit = std::pow(10.0, -decimals) / 3600;
    if (std::fabs(*back.degrees - degrees) > unit / 2 * (1 + 1e-9) + std::fabs(degrees) * 1e-14)
        fail("a written angle is off by more than half a unit");
    if (format(*back.degrees, decimals) != text) fail("a written angle is not stable");
}

void checkAngles(double degrees, int decimals) {
    checkAngleText(degrees, decimals, formatDms, parseAngle);
    checkAngleText(degrees, decimals, formatPackedDms, parsePackedDms);
}

void checkRead(const AngleParse& read) {
    if (read.degrees.has_value() == !read.error.empty())
        fail("an angle reading is neither value nor message");
    if (read.degrees) checkValue(*read.degrees);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const StationParse station = parseStation(text);
    if (station.station.has_value() == !station.error.empty())
        fail("a station reading is neither value nor message");
    if (station.station) {
        checkValue(station.station->value);
        if (station.station->zone < 0 || station.station->zone > 9999) fail("a zone out of range");
        for (int decimals : {0, 3, 4})
            checkStationText(*station.station, station.prefix, decimals);
    }
    const StationEntry entry = readStationEntry(text);
    if (entry.metres && !entry.refusal.empty()) fail("a prompt entry both read and refused");
    if (entry.metres) checkValue(*entry.metres);

    for (const AngleParse& read : {parseAngle(text), parsePackedDms(text)}) {
        checkRead(read);
        if (read.degrees)
            for (int decimals : {0, 1, 4})
                checkAngles(*read.degrees, decimals);
    }

    if (size >= 8) {
        double v;
        std::memcpy(&v, data, sizeof v);
        const int decimals = size > 8 ? data[8] % 6 : 3;
        checkStationText({v, size > 9 ? data[9] % 4 : 0}, "K", decimals);
        checkAngles(v, decimals);
    }
    return 0;
}
