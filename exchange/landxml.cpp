#include "landxml.h"
#include "landxml_numbers.h"
#include "landxml_superelevation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <utility>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"
#include "route/alignment.h"
#include "route/stationing.h"
#include "text_encoding.h"
#include "text_file.h"
#include "xml_prune.h"

namespace cheheng::exchange {
namespace {

using route::Point;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
constexpr double kArcSecond = kDegree / 3600;
// How far the file's own values may disagree with the geometry before it is said.
constexpr double kPositionTolerance = 1e-3;
// An element whose own numbers disagree by more than this, or two elements that
// leave a gap as wide, are no road: refused.
constexpr double kRefusedDisagreement = 0.1;
// Shorter than this an element is no element (a zero Curve, Start = End): skipped.
constexpr double kShortestElement = 1e-3;
// Joints closer than these are the rounding of the file's coordinates: not said.
constexpr double kJointGapSaid = 1e-4;
constexpr double kJointBreakSaid = 1.0 / 3600; // degrees: 1″
// A plan element turning more than this is no road element; it also bounds the
// work of integrating it.
constexpr double kMostTurn = 4 * kPi;
// No coordinate, length, station or elevation of a road comes near this (metres);
// within it a double keeps a micrometre.
constexpr double kLargest = 1e9;
// States kLargest in words, so the two must change together.
const char* const kLargestText = "（绝对值须小于 10 亿米）";

// ---- Numbers ---------------------------------------------------------------------

// The shortest fixed-point text that reads back to the same double: no exponent,
// "." as the point, never "-0".
std::string numberText(double value) {
    if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : (value > 0 ? "INF" : "-INF");
    // Fixed notation of a double can need more than 300 characters (1e300 alone takes 301), hence
    // a buffer far larger than road values ask for.
    std::array<char, 400> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (ec != std::errc()) return plainNumber(value);
    return std::string(buffer.data(), end);
}

std::string metresText(double value) {
    return formatFixed(value, 3) + " m";
}

// Brings a finite angle into [0, 360): -90 gives 270 and 725 gives 5. The last line matters for a
// tiny negative remainder such as -1e-20, which plus 360 rounds to exactly 360 and has to become
// 0.
double reduceDegrees(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360;
    return r >= 360 ? 0 : r;
}

// The difference of two directions in degrees, as radians in [0, π].
double angleApart(double a, double b) {
    // remainder takes the nearest multiple of 360, so the difference lies within ±180 before its
    // sign is dropped: 359 and 1 are 2 degrees apart, not 358. Neither angle has to be reduced
    // first.
    return std::abs(std::remainder(a - b, 360.0)) * kDegree;
}

// The rule for directions: they differ when by more than 1″ and by more than 1 mm
// over `length` metres.
bool directionsDiffer(double apart, double length) {
    // Both limits must be passed. Below about 206 m the millimetre decides, beyond that the second
    // of arc: 2″ over 100 m is 0.97 mm and is let pass, while over 300 m anything above 1″ (1.45
    // mm) counts as different.
    return apart > kArcSecond && apart * length > kPositionTolerance;
}

// With x north and y east, atan2 gets the east difference first, so the angle runs clockwise from
// north: a step of (0, 1) gives 90. Two equal points give 0, which is no direction, so test the
// distance first where that matters.
double azimuthOf(Point from, Point to) {
    return reduceDegrees(std::atan2(to.y - from.y, to.x - from.x) / kDegree);
}

double distanceOf(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Positive when `to` turns right (clockwise) from the direction a→b.
double crossOf(Point a, Point b, Point p, Point q) {
    // The direction tested is p→q. With a→b due north (1, 0) and p→q due east (0, 1) the result is
    // 1·1 − 0·0 = 1, a right turn. Zero means parallel directions or a pair of equal points, and
    // then the side is unknown.
    return (b.x - a.x) * (q.y - p.y) - (b.y - a.y) * (q.x - p.x);
}

Point along(Point from, double azimuthDeg, double length) {
    return {from.x + length * std::cos(azimuthDeg * kDegree),
            from.y + length * std::sin(azimuthDeg * kDegree)};
}

// The length of the UTF-8 sequence at the start of `s` when it is one (strict: no
// overlong forms, no surrogates, nothing past U+10FFFF), else 0.
std::size_t utf8Length(std::string_view s) {
    // The first byte is read without a check, so the text must not be empty. Later bytes go
    // through tail, which stops at the end of the text, so a sequence cut short gives 0.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto tail = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    const unsigned c = b(0);
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, which is why two-byte sequences
    // start at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!tail(1) || !tail(2)) return 0;
        // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one from 0xA0 up would
        // be a surrogate. The limits after 0xF0 and 0xF4 below cut off overlong forms and code
        // points past U+10FFFF in the same way.
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0)) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) return 0;
        if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90)) return 0;
        return 4;
    }
    return 0;
}

// Text of the file for a message or a name: at most `most` characters, each byte
// that is no UTF-8 (a character reference to a surrogate gives some) as U+FFFD.
std::string fileText(std::string_view text, std::size_t most = std::string::npos) {
    std::string out;
    std::size_t characters = 0;
    while (!text.empty() && characters < most) {
        const std::size_t n = utf8Length(text);
        if (n)
            out.append(text.substr(0, n));
        else
            out.append("\xEF\xBF\xBD");
        text.remove_prefix(n ? n : 1);
        ++characters;
    }
    if (!text.empty()) out += "…";
    return out;
}

// ---- Directions written by other programs ------------------------------------------

enum class DirUnit { Radians, Degrees, Grads, PackedDms };
// Where a direction's zero lies and which way it grows. Together with DirUnit this makes 4 × 4
// conventions, and readLandXmlBytes tries them all.
enum class DirFrame { NorthClockwise, EastCounterClockwise, NorthCounterClockwise, EastClockwise };

// Names must match exactly, case included; on nullopt the caller keeps its default unit.
std::optional<DirUnit> dirUnitOf(std::string_view name) {
    if (name == "radians") return DirUnit::Radians;
    if (name == "decimal degrees") return DirUnit::Degrees;
    if (name == "grads") return DirUnit::Grads;
    if (name == "decimal dd.mm.ss") return DirUnit::PackedDms;
    return std::nullopt;
}

std::string dirUnitText(DirUnit u) {
    switch (u) {
    case DirUnit::Radians:
        return "弧度";
    case DirUnit::Degrees:
        return "十进制度";
    case DirUnit::Grads:
        return "百分度";
    case DirUnit::PackedDms:
        return "度.分秒";
    }
    return "";
}

std::string dirFrameText(DirFrame f) {
    switch (f) {
    case DirFrame::NorthClockwise:
        return "自北顺时针";
    case DirFrame::EastCounterClockwise:
        return "自东逆时针";
    case DirFrame::NorthCounterClockwise:
        return "自北逆时针";
    case DirFrame::EastClockwise:
        return "自东顺时针";
    }
    return "";
}

// A direction attribute as an azimuth (degrees from north, clockwise) under a
// convention; nullopt where the text is not of that unit.
// `number` is the text read as a number (readXmlDouble), for the units other than
// dd.mmss.
std::optional<double> azimuthUnder(std::string_view text, const std::optional<double>& number, DirUnit unit,
                                   DirFrame frame) {
    std::optional<double> degrees;
    if (unit == DirUnit::PackedDms) {
        const AngleParse p = parsePackedDms(trimXml(text));
        degrees = p.degrees;
    } else if (const std::optional<double>& v = number; v && std::isfinite(*v)) {
        degrees = unit == DirUnit::Radians ? *v / kDegree : unit == DirUnit::Grads ? *v * 0.9 : *v;
    }
    if (!degrees) return std::nullopt;
    switch (frame) {
    case DirFrame::NorthClockwise:
        return *degrees;
    case DirFrame::EastCounterClockwise:
        return 90 - *degrees;
    case DirFrame::NorthCounterClockwise:
        return -*degrees;
    case DirFrame::EastClockwise:
        return 90 + *degrees;
    }
    return std::nullopt;
}

std::optional<double> azimuthUnder(std::string_view text, DirUnit unit, DirFrame frame) {
    return azimuthUnder(text, readXmlDouble(text), unit, frame);
}

// A direction the file states, with the one its geometry gives.
struct DirSample {
    // Index into LandXmlRead::alignments, by which a warning about this direction finds the
    // alignment it belongs to.
    std::size_t alignment = 0;
    int line = 0;
    std::string where; // "线路“A”：Line（第2个线元，桩号 K0+100.000）的 dir"
    std::string text;
    double azimuth = 0; // from the geometry, degrees
    double length = 0;  // of the element, for the tolerance
};

// The convention of a file's directions: a unit and a frame, and whether any
// direction agreed with the geometry under it.
struct DirConvention {
    DirUnit unit = DirUnit::Radians;
    DirFrame frame = DirFrame::NorthClockwise;
    bool found = false;

    // Whether the direction is not one under this convention or not the geometry's.
    bool misses(std::string_view text, const std::optional<double>& number, double azimuth,
                double length) const {
        const std::optional<double> a = azimuthUnder(text, number, unit, frame);
        return !a || directionsDiffer(angleApart(*a, azimuth), length);
    }
    bool misses(std::string_view text, double azimuth, double length) const {
        return misses(text, readXmlDouble(text), azimuth, length);
    }
};

// The convention under which most of the directions agree with the geometry, the
// declared unit first on a tie.
DirConvention conventionOf(const std::vector<DirSample>& dirs, DirUnit declared) {
    std::vector<DirUnit> units{declared};
    for (const DirUnit u : {DirUnit::Degrees, DirUnit::Radians, DirUnit::Grads, DirUnit::PackedDms})
        if (u != declared) units.push_back(u);
    DirConvention best{declared, DirFrame::NorthClockwise, false};
    std::size_t bestCount = 0;
    for (const DirUnit u : units)
        for (const DirFrame f : {DirFrame::NorthClockwise, DirFrame::EastCounterClockwise,
                                 DirFrame::NorthCounterClockwise, DirFrame::EastClockwise}) {
            const DirConvention c{u, f, true};
            std::size_t count = 0;
            for (const DirSample& d : dirs)
                if (!c.misses(d.text, d.azimuth, d.length)) ++count;
            if (count > bestCount) {
                bestCount = count;
                best = c;
            }
        }
    return best;
}

// The file's convention is decided on this many of its first directions and then
// applied to the rest, each of which is only checked under it.
constexpr std::size_t kConventionSamples = 32;

// ---- The source file -------------------------------------------------------------

struct Source {
    std::string file;
    std::vector<std::size_t> lineStarts{0};
    std::vector<std::string> prefixes; // prefixes bound to a LandXML namespace
    double scale = 1;                  // metres per unit of the file
    DirUnit declaredDirUnit = DirUnit::Radians;
    std::map<std::string, std::string, std::less<>> cgPoints; // name → "n e [z]"
    bool cgPointsUsed = false;
    std::set<std::string, std::less<>> cgPointsTwice; // names given to two different points
    std::vector<std::pair<std::string, int>> skipped; // kinds of content skipped, with counts
    std::optional<DirConvention> convention;          // once the first directions decided it
    mutable std::size_t lastLine_ = 0;                // the line lineOf found last, counted from 0

    // Nodes are mostly asked for in the document's order: the search starts from
    // the line found last, going forward in widening steps, so that a file's
    // elements cost a few steps each and not a search of every line.
    int lineOf(const pugi::xml_node& node) const {
        const std::ptrdiff_t offset = node.offset_debug();
        if (offset < 0) return 0;
        const auto at = static_cast<std::size_t>(offset);
        auto from = lineStarts.begin();
        auto to = lineStarts.end();
        if (lastLine_ < lineStarts.size() && lineStarts[lastLine_] <= at) {
            from = lineStarts.begin() + static_cast<std::ptrdiff_t>(lastLine_);
            for (std::size_t step = 1;; step *= 2) {
                if (static_cast<std::size_t>(to - from) <= step) break;
                if (from[static_cast<std::ptrdiff_t>(step)] > at) {
                    to = from + static_cast<std::ptrdiff_t>(step);
                    break;
                }
                from += static_cast<std::ptrdiff_t>(step);
            }
        }
        const auto it = std::upper_bound(from, to, at);
        lastLine_ = static_cast<std::size_t>(it - lineStarts.begin()) - 1;
        return static_cast<int>(it - lineStarts.begin());
    }

    // The element's name, a LandXML prefix taken off.
    std::string_view local(const pugi::xml_node& node) const {
        // Names are short: measured and searched for the colon in one loop.
        const char* const text = node.name();
        std::size_t size = 0, colon = std::string_view::npos;
        for (; text[size]; ++size)
            if (text[size] == ':' && colon == std::string_view::npos) colon = size;
        const std::string_view name(text, size);
        if (colon == std::string_view::npos) return name;
        const std::string_view prefix = name.substr(0, colon);
        for (const std::string& p : prefixes)
            if (p == prefix) return name.substr(colon + 1);
        return name;
    }

    // A repeat raises the count instead of adding an entry, so the closing warning lists each kind
    // once, in the order first met. The second argument replaces the element's name where the name
    // alone would mislead, as for a second ProfAlign.
    void skip(const pugi::xml_node& node, std::string what = "") {
        if (what.empty()) what = fileText(node.name(), 40);
        for (auto& [name, count] : skipped)
            if (name == what) {
                ++count;
                return;
            }
        skipped.emplace_back(std::move(what), 1);
    }

    FileDiagnostic at(int line, std::string text) const { return {file, "", line, "", std::move(text)}; }
};

// Leaves out text, comments and processing instructions. The nodes are handles into the document,
// which has to stay alive while they are used.
std::vector<pugi::xml_node> elementsOf(const pugi::xml_node& node) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.push_back(c);
    return out;
}

// The first child element of that local name.
pugi::xml_node childOf(const Source& src, const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && src.local(c) == name) return c;
    // The null node: pugixml lets it be tested as false and read like an empty element, so the
    // caller needs no special case before asking it for attributes.
    return {};
}

std::string inQuotes(std::string_view text) {
    return "“" + fileText(text, 40) + "”";
}

// ---- One alignment ---------------------------------------------------------------

enum class Kind { Line, Curve, Spiral };

// A direction attribute as written, where given, and read as a number.
struct DirText {
    bool given = false;
    std::string_view text;
    std::optional<double> number;
};

DirText dirTextOf(const pugi::xml_attribute& a) {
    if (!a) return {};
    const std::string_view text = a.value();
    return {true, text, readXmlDouble(text)};
}

const char* tagOf(Kind kind) {
    return kind == Kind::Line ? "Line" : (kind == Kind::Curve ? "Curve" : "Spiral");
}

// The direction attributes of an element, in this order.
constexpr std::array<std::string_view, 3> kDirNames = {"dir", "dirStart", "dirEnd"};

// An element as the file writes it.
struct RawElement {
    Kind kind = Kind::Line;
    int index = 0; // from 1
    int line = 0;
    std::optional<double> sta; // staStart, internal, metres
    std::optional<Point> start, end, center, pi;
    std::optional<double> length, radius, radiusStart, radiusEnd, constant;
    int rot = 0;       // 1 cw, -1 ccw, 0 not given
    bool sound = true; // false where a value of it was refused already
    // Those of kDirNames, each with its reading as a number, taken while the
    // element is at hand: the checks come after the whole plan is built.
    std::array<DirText, 3> dirs{};
};

// What an element of the plan is read from, found in one pass over its attributes
// and one over its children: the first attribute of each name, the first child of
// each point's name (as pugixml's lookups by name give them).
struct ElementParts {
    pugi::xml_attribute staStart, length, radius, radiusStart, radiusEnd, constant, spiType, rot, dir,
        dirStart, dirEnd;
    pugi::xml_node start, end, center, pi;
    bool otherChildren = false; // children besides the points, which the reader skips
};

// The attributes and the children of ElementParts by their names; the attributes
// grouped by their first letter (c, d, l, r, s), which picks the group an
// attribute is sought in.
using ElementAttribute = std::pair<std::string_view, pugi::xml_attribute ElementParts::*>;
constexpr ElementAttribute kElementAttributes[] = {{"constant", &ElementParts::constant},
                                                   {"dir", &ElementParts::dir},
                                                   {"dirStart", &ElementParts::dirStart},
                                                   {"dirEnd", &ElementParts::dirEnd},
                                                   {"length", &ElementParts::length},
                                                   {"radius", &ElementParts::radius},
                                                   {"radiusStart", &ElementParts::radiusStart},
                                                   {"radiusEnd", &ElementParts::radiusEnd},
                                                   {"rot", &ElementParts::rot},
                                                   {"staStart", &ElementParts::staStart},
                                                   {"spiType", &ElementParts::spiType}};

std::span<const ElementAttribute> attributesStartingWith(char first) {
    const std::span<const ElementAttribute> all(kElementAttributes);
    switch (first) {
    case 'c':
        return all.subspan(0, 1);
    case 'd':
        return all.subspan(1, 3);
    case 'l':
        return all.subspan(4, 1);
    case 'r':
        return all.subspan(5, 4);
    case 's':
        return all.subspan(9, 2);
    default:
        return {};
    }
}

// How many first bytes each name of kElementAttributes shares with the one before
// it: a name found to agree with that one so far agrees with this one as far.
constexpr auto kSharedWithBefore = [] {
    std::array<std::size_t, std::size(kElementAttributes)> shared{};
    for (std::size_t i = 1; i < shared.size(); ++i) {
        const std::string_view a = kElementAttributes[i - 1].first, b = kElementAttributes[i].first;
        while (shared[i] < a.size() && shared[i] < b.size() && a[shared[i]] == b[shared[i]])
            ++shared[i];
    }
    return shared;
}();

constexpr std::pair<std::string_view, pugi::xml_node ElementParts::*> kElementPoints[] = {
    {"Start", &ElementParts::start},
    {"End", &ElementParts::end},
    {"Center", &ElementParts::center},
    {"PI", &ElementParts::pi}};

// How many first bytes of the name (pugixml's, ended by a NUL) agree with `known`,
// those before `from` known to agree; `whole` where the name is `known`. The name
// is not measured, nor read past its end.
std::size_t agreement(const char* name, std::string_view known, std::size_t from, bool& whole) {
    std::size_t i = from;
    while (i < known.size() && name[i] == known[i])
        ++i;
    whole = i == known.size() && name[i] == '\0';
    return i;
}

ElementParts partsOf(const Source& src, const pugi::xml_node& n) {
    ElementParts p;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char* const name = a.name();
        const std::span<const ElementAttribute> group = attributesStartingWith(name[0]);
        // The group's names share the first byte with the name; each compared from
        // where the one before stopped agreeing, or where the two part.
        std::size_t agreed = 1;
        for (std::size_t k = 0; k < group.size(); ++k) {
            const auto index = static_cast<std::size_t>(&group[k] - kElementAttributes);
            if (k > 0) agreed = std::min(agreed, kSharedWithBefore[index]);
            bool whole = false;
            agreed = agreement(name, group[k].first, agreed, whole);
            if (whole) {
                if (!(p.*group[k].second)) p.*group[k].second = a;
                break;
            }
        }
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const std::string_view name = src.local(c);
        bool point = false;
        for (const auto& [known, member] : kElementPoints)
            if (name == known) {
                if (!(p.*member)) p.*member = c;
                point = true;
                break;
            }
        p.otherChildren = p.otherChildren || !point;
    }
    return p;
}

// The element as the route takes it, with what its checks need.
struct Shape {
    Point start;
    double azimuth = 0; // degrees
    double length = 0;
    double startRadius = route::kStraightRadius, endRadius = route::kStraightRadius;
    int turn = 0;
    double arcSweep = 0;  // arcs: the angle turned, radians
    std::size_t raw = 0;  // index into the elements as the file writes them
    bool skipped = false; // shorter than 1 mm: no element of the route
};

// Where an element's own numbers disagree with each other most: metres, and what.
struct Disagreement {
    double metres = 0;
    int line = 0;
    std::string text;
};

class AlignmentReader;

// Who a message is about: a text, or an element whose label (its tag, number and
// station, formatted) is made only when a message is.
class Owner {
  public:
    Owner(const std::string& text) : text_(text) {}
    Owner(const char* text) : text_(text) {}
    Owner(const AlignmentReader& reader, const RawElement& element) : reader_(&reader), element_(&element) {}
    std::string text() const;

  private:
    std::string_view text_;
    const AlignmentReader* reader_ = nullptr;
    const RawElement* element_ = nullptr;
};
std::string operator+(const Owner& owner, const char* more) {
    return owner.text().append(more);
}
std::string operator+(const Owner& owner, const std::string& more) {
    return owner.text().append(more);
}

class AlignmentReader {
  public:
    AlignmentReader(Source& src, const pugi::xml_node& node, std::size_t number)
        : src_(src), node_(node), number_(number) {}

    LandXmlAlignment read(std::vector<DirSample>& dirs, std::size_t alignmentIndex);

  private:
    void refuse(int line, const std::string& text) {
        out_.tables.errors.push_back(src_.at(line, prefix_ + text));
    }
    // Compared before and after a group of reads, to tell whether any of them was refused.
    std::size_t errorCount() const { return out_.tables.errors.size(); }
    void warn(int line, const std::string& text) {
        out_.tables.warnings.push_back(src_.at(line, prefix_ + text));
    }

    std::optional<double> linear(const pugi::xml_node& node, const char* attribute, const Owner& owner,
                                 bool required, bool allowInfinite = false) {
        return linear(node, node.attribute(attribute), attribute, owner, required, allowInfinite);
    }
    // The same of the attribute `a` of `node`, found already (none where not given).
    std::optional<double> linear(const pugi::xml_node& node, const pugi::xml_attribute& a,
                                 const char* attribute, const Owner& owner, bool required,
                                 bool allowInfinite = false);
    // The point that the child `p` of an element gives (none where not given).
    std::optional<Point> point(const pugi::xml_node& p, std::string_view name, const Owner& owner);
    void readEquations(const std::vector<pugi::xml_node>& nodes);
    void readElements(const pugi::xml_node& coordGeom);
    std::optional<Shape> shapeOf(const RawElement& e, double previousEndAzimuth);
    // Notes the disagreement of an element's own numbers; refuses it beyond 0.1 m.
    // False when refused.
    template <class What> bool disagree(const RawElement& e, double metres, const What& what);
    void useFileStations(std::vector<route::ElementRow>& rows);
    void readProfile(const pugi::xml_node& profile);
    std::string labelOf(const RawElement& e, std::optional<double> distance) const;
    std::string label(const RawElement& e) const { return labelOf(e, std::nullopt); }
    friend class Owner;
    std::string stationText(double distance) const {
        return stationing_ ? stationing_->format(distance) : formatStation(distance);
    }
    void check(const route::Route& route, std::vector<DirSample>& dirs, std::size_t alignmentIndex);

    Source& src_;
    pugi::xml_node node_;
    std::size_t number_;
    std::string prefix_;
    LandXmlAlignment out_;
    std::optional<double> staStart_;
    std::optional<double> lengthAttribute_;
    std::vector<std::pair<route::EquationRow, std::optional<double>>> equations_; // with staInternal
    std::optional<route::Stationing> stationing_;
    std::deque<RawElement> raw_; // large records, many of them: kept where they are made
    std::vector<Shape> shapes_;
    Disagreement largest_;
    route::ProfileTable profile_;
    int profileLine_ = 0;
    std::optional<double> profileFrom_; // where a profile cut at the start began
};

std::optional<double> AlignmentReader::linear(const pugi::xml_node& node, const pugi::xml_attribute& a,
                                              const char* attribute, const Owner& owner, bool required,
                                              bool allowInfinite) {
    if (!a) {
        if (required) refuse(src_.lineOf(node), owner + "缺少 " + attribute);
        return std::nullopt;
    }
    const std::optional<double> v = readXmlDouble(a.value());
    if (!v || (!allowInfinite && !std::isfinite(*v))) {
        refuse(src_.lineOf(node), owner + "的 " + attribute + " 不是数：" + inQuotes(a.value()));
        return std::nullopt;
    }
    if (!std::isfinite(*v)) return *v;
    // A finite radius past the bound is refused as well: a straight end is INF.
    if (std::abs(*v * src_.scale) >= kLargest) {
        refuse(src_.lineOf(node), owner + "的 " + attribute + " 大得不合理：" + inQuotes(a.value()) +
                                      kLargestText + (allowInfinite ? "（直线的一端应写 INF）" : ""));
        return std::nullopt;
    }
    return *v * src_.scale;
}

std::optional<Point> AlignmentReader::point(const pugi::xml_node& p, std::string_view name,
                                            const Owner& owner) {
    if (!p) return std::nullopt;
    std::string_view text = p.text().get();
    if (const pugi::xml_attribute ref = p.attribute("pntRef"); ref && trimXml(text).empty()) {
        const auto it = src_.cgPoints.find(trimXml(ref.value()));
        if (it == src_.cgPoints.end()) {
            refuse(src_.lineOf(p), owner + "的 " + std::string(name) + " 引用的点 " + inQuotes(ref.value()) +
                                       " 在 CgPoints 中没有");
            return std::nullopt;
        }
        if (src_.cgPointsTwice.count(it->first) > 0) {
            refuse(src_.lineOf(p), owner + "的 " + std::string(name) + " 引用的点 " + inQuotes(ref.value()) +
                                       " 在 CgPoints 中有两个坐标不同的点同名");
            return std::nullopt;
        }
        src_.cgPointsUsed = true;
        text = it->second;
    }
    XmlNumbers values;
    if (!readXmlNumbers(text, values) || values.count < 2 || values.count > 3) {
        refuse(src_.lineOf(p),
               owner + "的 " + std::string(name) + " 不是“北坐标 东坐标”两个数：" + inQuotes(text));
        return std::nullopt;
    }
    const Point out{values[0] * src_.scale, values[1] * src_.scale};
    if (std::abs(out.x) >= kLargest || std::abs(out.y) >= kLargest) {
        refuse(src_.lineOf(p),
               owner + "的 " + std::string(name) + " 的坐标大得不合理：" + inQuotes(text) + kLargestText);
        return std::nullopt;
    }
    return out;
}

std::string Owner::text() const {
    return element_ ? reader_->label(*element_) : std::string(text_);
}

std::string AlignmentReader::labelOf(const RawElement& e, std::optional<double> distance) const {
    std::string s = tagOf(e.kind) + std::string("（第") + std::to_string(e.index) + "个线元";
    if (!distance) distance = e.sta;
    if (distance) s += "，桩号 " + stationText(*distance);
    return s + "）";
}

void AlignmentReader::readEquations(const std::vector<pugi::xml_node>& nodes) {
    int number = 0;
    for (const pugi::xml_node& n : nodes) {
        // Numbered as the file has them, before any sorting, and counting those that are refused,
        // so the user can find the place.
        const std::string owner = "第" + std::to_string(++number) + "个断链 StaEquation";
        const std::optional<double> back = linear(n, "staBack", owner, true);
        const std::optional<double> ahead = linear(n, "staAhead", owner, true);
        // Optional, and used only for sorting and for the comparison in check; the stationing
        // itself is made from staBack and staAhead.
        const std::optional<double> internal = linear(n, "staInternal", owner, false);
        if (back && ahead)
            equations_.push_back({route::EquationRow{*back, *ahead, src_.lineOf(n)}, internal});
    }
    // Along the alignment where every equation says where it lies.
    if (std::all_of(equations_.begin(), equations_.end(), [](const auto& e) { return e.second.has_value(); }))
        std::stable_sort(equations_.begin(), equations_.end(),
                         [](const auto& a, const auto& b) { return *a.second < *b.second; });
}

void AlignmentReader::readElements(const pugi::xml_node& coordGeom) {
    // Each element read where it is kept: it is large.
    int index = 0;
    for (pugi::xml_node n = coordGeom.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        const std::string_view tag = src_.local(n);
        RawElement& e = raw_.emplace_back();
        e.index = ++index;
        e.line = src_.lineOf(n);
        if (tag == "Line") {
            e.kind = Kind::Line;
        } else if (tag == "Curve") {
            e.kind = Kind::Curve;
        } else if (tag == "Spiral") {
            e.kind = Kind::Spiral;
        } else {
            std::string where;
            if (const std::optional<double> v = readXmlDouble(n.attribute("staStart").value());
                v && std::isfinite(*v))
                where = "（桩号 " + formatStation(*v * src_.scale) + "）";
            refuse(e.line, "平面线形中第" + std::to_string(e.index) + "个线元" + where + "是 " +
                               fileText(tag, 40) + "，本程序只读直线 Line、圆曲线 Curve 和回旋线 Spiral");
            raw_.pop_back();
            continue;
        }
        const ElementParts parts = partsOf(src_, n);
        // The station first, for the label of every later message.
        if (parts.staStart) {
            if (const std::optional<double> v = readXmlDouble(parts.staStart.value());
                v && std::isfinite(*v) && std::abs(*v * src_.scale) < kLargest)
                e.sta = *v * src_.scale;
        }
        const Owner owner(*this, e);
        const std::size_t errorsBefore = errorCount();
        if (parts.staStart && !e.sta)
            refuse(e.line, owner + "的 staStart 不是数或大得不合理：" + inQuotes(parts.staStart.value()));
        e.start = point(parts.start, "Start", owner);
        e.end = point(parts.end, "End", owner);
        e.center = point(parts.center, "Center", owner);
        e.pi = point(parts.pi, "PI", owner);
        if (!parts.start) refuse(e.line, owner + "缺少起点 Start");
        e.length = linear(n, parts.length, "length", owner, false);
        if (e.kind == Kind::Curve) e.radius = linear(n, parts.radius, "radius", owner, false, true);
        if (e.kind == Kind::Spiral) {
            e.radiusStart = linear(n, parts.radiusStart, "radiusStart", owner, true, true);
            e.radiusEnd = linear(n, parts.radiusEnd, "radiusEnd", owner, true, true);
            e.constant = linear(n, parts.constant, "constant", owner, false);
            const std::string_view type = trimXml(parts.spiType.value());
            if (!type.empty() && type != "clothoid")
                refuse(e.line, owner + "是 " + fileText(type, 40) + " 型缓和曲线，本程序只读回旋线 clothoid");
        }
        if (e.kind != Kind::Line) {
            if (const pugi::xml_attribute a = parts.rot) {
                const std::string_view r = trimXml(a.value());
                if (r == "cw")
                    e.rot = 1;
                else if (r == "ccw")
                    e.rot = -1;
                else
                    refuse(e.line, owner + "的 rot 不是 cw（右转）或 ccw（左转）：" + inQuotes(a.value()));
            }
        }
        e.dirs = {dirTextOf(parts.dir), dirTextOf(parts.dirStart), dirTextOf(parts.dirEnd)};
        if (parts.otherChildren)
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                const std::string_view name = src_.local(c);
                if (name != "Start" && name != "End" && name != "Center" && name != "PI") src_.skip(c);
            }
        e.sound = errorCount() == errorsBefore;
    }
    if (index == 0) refuse(src_.lineOf(coordGeom), "平面线形 CoordGeom 中没有线元");
}

template <class What> bool AlignmentReader::disagree(const RawElement& e, double metres, const What& what) {
    if (!(metres > kPositionTolerance)) return true;
    if (metres > kRefusedDisagreement) {
        refuse(e.line, what() + "，超过 " + metresText(kRefusedDisagreement) + "：线元自身的数据互相矛盾");
        return false;
    }
    if (metres > largest_.metres) largest_ = {metres, e.line, what()};
    return true;
}

namespace {

// The end of a clothoid (or arc) laid out from the origin heading north: its chord
// in its own frame, for a spiral whose start tangent only its Start and End give.
std::optional<route::PlanPoint> localEnd(const Shape& s) {
    route::ElementTable own;
    own.rows.push_back(
        {route::StationValue{0, 0}, Point{0, 0}, 0.0, s.length, s.startRadius, s.endRadius, s.turn, 0});
    const route::Built<route::Alignment> local = route::Alignment::fromElements(own, route::Stationing());
    if (!local.ok()) return std::nullopt;
    return local.value->endOf(0);
}

// The angle swept from `from` to `to` about `centre` turning `turn` (1 clockwise),
// radians in [0, 2π).
double sweptAngle(Point centre, Point from, Point to, int turn) {
    return std::fmod(turn * (azimuthOf(centre, to) - azimuthOf(centre, from)) + 720, 360) * kDegree;
}

} // namespace

// The element's geometry from its own points: a Line from Start to End; a Curve
// from Start, Center, End and rot (by PI, or by radius and chord, where it has no
// Center); a Spiral from Start, its start tangent (to PI, else along the chord to
// End), its radii and length (or constant). Its other numbers are checks
// (disagree). `previousEndAzimuth` is NaN where the element before has none.
// Nullopt, with the reasons told, where they give no element.
std::optional<Shape> AlignmentReader::shapeOf(const RawElement& e, double previousEndAzimuth) {
    if (!e.start || !e.sound) return std::nullopt;
    const Owner who(*this, e);
    Shape s;
    s.start = *e.start;
    auto fail = [&](const std::string& why) { refuse(e.line, who + why); };
    auto skipped = [&] {
        s.skipped = true;
        return std::optional<Shape>(s);
    };
    if (e.length && *e.length < 0) {
        fail("的长度为 " + formatFixed(*e.length, 4) + "：线元长度须为正数");
        return std::nullopt;
    }

    if (e.kind == Kind::Line) {
        if (!e.end) {
            fail("缺少终点 End");
            return std::nullopt;
        }
        const double apart = distanceOf(*e.start, *e.end);
        if (e.length && !disagree(e, std::abs(apart - *e.length), [&] {
                return who + "的长度 length " + formatFixed(*e.length, 4) + " 与起点到终点的距离 " +
                       formatFixed(apart, 4) + " 相差 " + metresText(std::abs(apart - *e.length));
            }))
            return std::nullopt;
        if (apart < kShortestElement) return skipped();
        s.azimuth = azimuthOf(*e.start, *e.end);
        s.length = apart;
        return s;
    }

    if (e.kind == Kind::Curve) {
        if (e.radius && !(*e.radius > 0 && std::isfinite(*e.radius))) {
            fail("的半径 radius 须为正数（现为 " + numberText(*e.radius / src_.scale) + "）");
            return std::nullopt;
        }
        const std::string rotText = e.rot > 0 ? "cw" : "ccw";
        auto against = [&](int fromPoints) {
            fail("的转向 rot=\"" + rotText + "\"（" + (e.rot > 0 ? "右转" : "左转") + "）与点位（" +
                 (fromPoints > 0 ? "右转" : "左转") + "）不符");
        };
        int turn = e.rot;
        Point centre;
        double R = 0;
        if (e.center) {
            centre = *e.center;
            R = distanceOf(*e.start, centre);
            if (!(R > 0)) {
                fail("的圆心与起点重合");
                return std::nullopt;
            }
            if (e.radius && !disagree(e, std::abs(*e.radius - R), [&] {
                    return who + "的半径 radius " + formatFixed(*e.radius, 4) +
                           " 与起点到圆心 Center 的距离 " + formatFixed(R, 4) + " 相差 " +
                           metresText(std::abs(*e.radius - R));
                }))
                return std::nullopt;
            // The centre on the right of the start tangent (towards the PI) turns right.
            if (e.pi) {
                const double c = crossOf(*e.start, *e.pi, *e.start, centre);
                const int fromPi = c > 0 ? 1 : (c < 0 ? -1 : 0);
                if (turn == 0)
                    turn = fromPi;
                else if (fromPi != 0 && fromPi != turn) {
                    against(fromPi);
                    return std::nullopt;
                }
            }
            if (turn == 0 && e.end) {
                // The points alone: the turn whose sweep gives the length, else the
                // one whose start tangent goes on from the element before (the two
                // are opposite), else the shorter way round.
                const double cw = sweptAngle(centre, *e.start, *e.end, 1);
                const double ccw = sweptAngle(centre, *e.start, *e.end, -1);
                const double radial = azimuthOf(centre, *e.start);
                if (e.length)
                    turn = std::abs(R * cw - *e.length) <= std::abs(R * ccw - *e.length) ? 1 : -1;
                else if (std::isfinite(previousEndAzimuth))
                    turn = angleApart(radial + 90, previousEndAzimuth) <=
                                   angleApart(radial - 90, previousEndAzimuth)
                               ? 1
                               : -1;
                else
                    turn = cw <= ccw ? 1 : -1;
            }
        } else if (e.pi && e.end) {
            // By the tangents' intersection: the deflection between them, the radius
            // given or from the tangent length T = R·tan(Δ/2).
            const double in = azimuthOf(*e.start, *e.pi), out = azimuthOf(*e.pi, *e.end);
            const double deflection = std::remainder(out - in, 360.0) * kDegree;
            const int fromPi = deflection > 0 ? 1 : (deflection < 0 ? -1 : 0);
            if (fromPi == 0 || !(distanceOf(*e.start, *e.pi) > 0)) {
                fail("的 PI 与起点、终点在一条直线上，定不出圆曲线");
                return std::nullopt;
            }
            if (turn == 0)
                turn = fromPi;
            else if (fromPi != turn) {
                against(fromPi);
                return std::nullopt;
            }
            R = e.radius ? *e.radius : distanceOf(*e.start, *e.pi) / std::tan(std::abs(deflection) / 2);
            centre = along(*e.start, in + 90.0 * turn, R);
        } else if (e.end && e.radius && turn != 0) {
            // By radius, chord and rot: the shorter arc, unless its length says the
            // longer.
            R = *e.radius;
            const double chord = distanceOf(*e.start, *e.end);
            if (!disagree(e, chord - 2 * R, [&] {
                    return who + "的弦长 " + formatFixed(chord, 4) + " 比直径 " + formatFixed(2 * R, 4) +
                           " 长 " + metresText(chord - 2 * R);
                }))
                return std::nullopt;
            double sweep = 2 * std::asin(std::min(1.0, chord / (2 * R)));
            if (e.length && std::abs(R * (2 * kPi - sweep) - *e.length) < std::abs(R * sweep - *e.length))
                sweep = 2 * kPi - sweep;
            centre =
                along(*e.start, azimuthOf(*e.start, *e.end) - turn * sweep / 2 / kDegree + 90.0 * turn, R);
        } else {
            fail("缺少圆心 Center（也没有 PI，或半径 radius、终点 End 与转向 rot），定不出圆曲线");
            return std::nullopt;
        }
        if (turn == 0) {
            fail("缺少转向 rot，点位也定不出转向");
            return std::nullopt;
        }
        s.turn = turn;
        s.startRadius = s.endRadius = R;
        s.azimuth = reduceDegrees(azimuthOf(centre, *e.start) + 90.0 * turn);
        if (e.end) {
            double sweep = sweptAngle(centre, *e.start, *e.end, turn);
            // A full circle and none have the same points: the length tells them apart.
            if (e.length && std::abs(R * (sweep + 2 * kPi) - *e.length) < std::abs(R * sweep - *e.length))
                sweep += 2 * kPi;
            s.length = R * sweep;
            if (e.rot != 0 && e.length && std::abs(s.length - *e.length) > kRefusedDisagreement &&
                std::abs(R * sweptAngle(centre, *e.start, *e.end, -turn) - *e.length) <=
                    kRefusedDisagreement) {
                against(-turn);
                return std::nullopt;
            }
            const double off = std::abs(distanceOf(centre, *e.end) - R);
            if (!disagree(e, off, [&] {
                    return who + "的终点 End 到圆心的距离与半径 " + formatFixed(R, 4) + " 相差 " +
                           metresText(off);
                }))
                return std::nullopt;
            if (e.length && !disagree(e, std::abs(s.length - *e.length), [&] {
                    return who + "的长度 length " + formatFixed(*e.length, 4) + " 与起点到终点所转的弧长 " +
                           formatFixed(s.length, 4) + " 相差 " + metresText(std::abs(s.length - *e.length));
                }))
                return std::nullopt;
        } else if (e.length) {
            s.length = *e.length;
        } else {
            fail("缺少长度 length，也没有终点 End");
            return std::nullopt;
        }
        if (s.length < kShortestElement) return skipped();
        s.arcSweep = s.length / R;
        if (s.arcSweep > kMostTurn) {
            fail("转过 " + formatFixed(s.arcSweep / kDegree, 1) + "°，超过两整圈，不是道路线元");
            return std::nullopt;
        }
        return s;
    }

    // Spiral
    if (!e.radiusStart || !e.radiusEnd) return std::nullopt;
    const auto curvature = [&](double r, const char* name) -> std::optional<double> {
        if (r < 0) {
            fail(std::string("的 ") + name + " 为负数（" + numberText(r / src_.scale) +
                 "）：转向由 rot 给出");
            return std::nullopt;
        }
        if (r == 0 || !std::isfinite(r) || r >= route::kStraightRadiusFrom) return 0.0;
        return 1 / r;
    };
    const std::optional<double> k0 = curvature(*e.radiusStart, "radiusStart");
    const std::optional<double> k1 = curvature(*e.radiusEnd, "radiusEnd");
    if (!k0 || !k1) return std::nullopt;
    if (*k0 == 0 && *k1 == 0) {
        fail("两端半径都是无穷大（INF），不是缓和曲线");
        return std::nullopt;
    }
    if (*k0 == *k1) {
        fail("两端半径相同（" + formatFixed(*e.radiusStart, 4) + "），不是缓和曲线");
        return std::nullopt;
    }
    s.startRadius = *k0 == 0 ? route::kStraightRadius : *e.radiusStart;
    s.endRadius = *k1 == 0 ? route::kStraightRadius : *e.radiusEnd;
    // A² = L·R1·R2 / |R1 − R2|, that is L = A²·|1/R2 − 1/R1|.
    const std::optional<double> fromConstant =
        e.constant ? std::optional<double>(*e.constant * *e.constant * std::abs(*k1 - *k0)) : std::nullopt;
    if (e.length) {
        s.length = *e.length;
        if (fromConstant && !disagree(e, std::abs(*fromConstant - s.length), [&] {
                return who + "的长度 length " + formatFixed(s.length, 4) + " 与由参数 constant " +
                       formatFixed(*e.constant, 4) + " 和两端半径算得的 " + formatFixed(*fromConstant, 4) +
                       " 相差 " + metresText(std::abs(*fromConstant - s.length));
            }))
            return std::nullopt;
    } else if (fromConstant) {
        s.length = *fromConstant;
    } else {
        fail("缺少长度 length（也没有参数 constant）");
        return std::nullopt;
    }
    if (!std::isfinite(s.length)) {
        fail("的长度大得不合理");
        return std::nullopt;
    }
    if (s.length < kShortestElement) return skipped();
    const double turned = s.length * (*k0 + *k1) / 2;
    if (turned > kMostTurn) {
        fail("转过 " + formatFixed(turned / kDegree, 1) + "°，超过两整圈，不是道路线元");
        return std::nullopt;
    }
    int fromPoints = 0;
    if (e.pi && e.end) {
        const double deflection =
            std::remainder(azimuthOf(*e.pi, *e.end) - azimuthOf(*e.start, *e.pi), 360.0);
        // A PI behind the start (a turn beyond 180°) says nothing of the turn, nor
        // one whose deflection is not the turn that the radii and length give (the
        // PI of a spiral of a millimetre, rounded with coordinates of millions).
        const double apart = std::abs(deflection) * kDegree;
        if (directionsDiffer(apart, s.length) && turned < kPi && apart > turned / 2 && apart < turned * 1.5)
            fromPoints = deflection > 0 ? 1 : -1;
    }
    // Without rot or a PI, Start and End fit a spiral turning either way: the one
    // that leaves the element before along its own end tangent (within the angle
    // breaks of a design, far less than the chord's angle) turns as the file means.
    if (e.rot == 0 && fromPoints == 0 && !e.pi && e.end && std::isfinite(previousEndAzimuth) &&
        distanceOf(*e.start, *e.end) > 0) {
        s.turn = 1;
        if (const std::optional<route::PlanPoint> end = localEnd(s)) {
            const double chord = azimuthOf(*e.start, *e.end), angle = azimuthOf({0, 0}, end->centre);
            const double right = angleApart(chord - angle, previousEndAzimuth);
            const double left = angleApart(chord + angle, previousEndAzimuth);
            if (std::min(right, left) * 4 < std::max(right, left)) fromPoints = right < left ? 1 : -1;
        }
    }
    int turn = e.rot;
    if (turn == 0) {
        if (fromPoints == 0) {
            fail("缺少转向 rot，点位也定不出转向");
            return std::nullopt;
        }
        turn = fromPoints;
    } else if (fromPoints != 0 && fromPoints != turn) {
        fail(std::string("的转向 rot=\"") + (turn > 0 ? "cw" : "ccw") + "\"（" +
             (turn > 0 ? "右转" : "左转") + "）与点位（" + (fromPoints > 0 ? "右转" : "左转") + "）不符");
        return std::nullopt;
    }
    s.turn = turn;
    // The start tangent: towards the PI; without one (or with one behind the start,
    // on a spiral turning 180° or more), the chord to End turned back by the chord's
    // own angle; without End, the previous element's end tangent.
    if (e.pi && distanceOf(*e.start, *e.pi) > 0 && turned < kPi) {
        s.azimuth = azimuthOf(*e.start, *e.pi);
    } else if (e.end && distanceOf(*e.start, *e.end) > 0) {
        const std::optional<route::PlanPoint> end = localEnd(s);
        if (!end) {
            fail("定不出起点方向");
            return std::nullopt;
        }
        s.azimuth = reduceDegrees(azimuthOf(*e.start, *e.end) - azimuthOf({0, 0}, end->centre));
    } else if (std::isfinite(previousEndAzimuth)) {
        s.azimuth = previousEndAzimuth;
    } else {
        fail("缺少 PI 和终点 End，定不出起点方向");
        return std::nullopt;
    }
    return s;
}

void AlignmentReader::readProfile(const pugi::xml_node& profile) {
    pugi::xml_node design;
    int designs = 0;
    for (const pugi::xml_node& c : elementsOf(profile)) {
        if (src_.local(c) == "ProfAlign") {
            if (!design)
                design = c;
            else
                src_.skip(c, "ProfAlign（第二条起的纵断面设计线）");
            ++designs;
        } else {
            src_.skip(c);
        }
    }
    if (!design) return;
    profileLine_ = src_.lineOf(design);
    if (designs > 1)
        warn(src_.lineOf(design), "纵断面有 " + std::to_string(designs) + " 条设计线 ProfAlign，读入第一条" +
                                      inQuotes(design.attribute("name").value()));
    struct Raw {
        double distance = 0, elevation = 0;
        std::string tag;
        std::optional<double> length, radius, lengthIn, lengthOut;
        int line = 0;
    };
    std::vector<Raw> rows;
    bool sound = true;
    int number = 0;
    for (const pugi::xml_node& c : elementsOf(design)) {
        const std::string_view tag = src_.local(c);
        if (tag != "PVI" && tag != "ParaCurve" && tag != "CircCurve" && tag != "UnsymParaCurve") {
            src_.skip(c);
            continue;
        }
        Raw r;
        r.tag = std::string(tag);
        r.line = src_.lineOf(c);
        const std::string owner = "纵断面第" + std::to_string(++number) + "个变坡点 " + r.tag;
        const std::string_view text = c.text().get();
        XmlNumbers values;
        if (!readXmlNumbers(text, values) || values.count != 2) {
            refuse(r.line, owner + "不是“桩号 高程”两个数：" + inQuotes(text));
            sound = false;
            continue;
        }
        r.distance = values[0] * src_.scale;
        r.elevation = values[1] * src_.scale;
        if (std::abs(r.distance) >= kLargest || std::abs(r.elevation) >= kLargest) {
            refuse(r.line, owner + "的桩号或高程大得不合理：" + inQuotes(text) + kLargestText);
            sound = false;
            continue;
        }
        if (tag == "UnsymParaCurve") {
            r.lengthIn = linear(c, "lengthIn", owner, true);
            r.lengthOut = linear(c, "lengthOut", owner, true);
            if (!r.lengthIn || !r.lengthOut || !(*r.lengthIn > 0) || !(*r.lengthOut > 0)) {
                if (r.lengthIn && r.lengthOut) refuse(r.line, owner + "的 lengthIn、lengthOut 须为正数");
                sound = false;
            }
        } else if (tag != "PVI") {
            // A parabola by its length, or by its radius as some programs write it;
            // a circle by either.
            r.radius = linear(c, "radius", owner, false);
            r.length = linear(c, "length", owner, tag == "ParaCurve" && !r.radius);
            if (tag == "ParaCurve" && !r.length && !r.radius) sound = false;
            if (r.length && *r.length < 0) {
                refuse(r.line, owner + "的竖曲线长度 length 为负数");
                sound = false;
            }
            if (r.radius && !(*r.radius > 0)) {
                refuse(r.line, owner + "的竖曲线半径 radius 须为正数");
                sound = false;
            }
            if (tag == "CircCurve" && !r.length && !r.radius) {
                refuse(r.line, owner + "缺少半径 radius 和长度 length");
                sound = false;
            }
        }
        rows.push_back(std::move(r));
    }
    if (!sound) return;
    if (rows.empty()) {
        warn(src_.lineOf(design), "纵断面设计线 ProfAlign 中没有变坡点，未读入纵断面");
        return;
    }
    const auto shown = [&](double distance) {
        return stationing_ ? stationing_->toStation(distance) : route::StationValue{distance, 0};
    };
    // The first profile row each PVI of the file gives (an UnsymParaCurve gives two).
    std::vector<std::size_t> firstRow(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        firstRow[i] = profile_.rows.size();
        const Raw& r = rows[i];
        route::PviRow row;
        row.station = shown(r.distance);
        row.elevation = r.elevation;
        row.line = r.line;
        if (r.tag != "PVI") {
            const std::string owner = "纵断面第" + std::to_string(i + 1) + "个变坡点 " + r.tag;
            if (i == 0 || i + 1 == rows.size()) {
                refuse(r.line, owner + "在纵断面的" + (i == 0 ? "起点" : "终点") + "，那里不设竖曲线");
                continue;
            }
            const double run1 = r.distance - rows[i - 1].distance, run2 = rows[i + 1].distance - r.distance;
            if (!(run1 > 0) || !(run2 > 0)) {
                refuse(r.line, owner + "的桩号与相邻变坡点的不是逐个增大，定不出坡度");
                continue;
            }
            const double i1 = (r.elevation - rows[i - 1].elevation) / run1;
            const double i2 = (rows[i + 1].elevation - r.elevation) / run2;
            if (r.tag == "UnsymParaCurve") {
                // Two parabolas meeting at the PVI's station on the grade
                // gm = (i1·l1 + i2·l2) / (l1 + l2): the first from PVI − l1 between
                // the grades i1 and gm (its own PVI at PVI − l1/2), the second to
                // PVI + l2 between gm and i2 (its PVI at PVI + l2/2).
                const double l1 = *r.lengthIn, l2 = *r.lengthOut;
                if (l1 > run1 || l2 > run2) {
                    refuse(r.line, owner + "的 lengthIn 或 lengthOut 越过相邻的变坡点");
                    continue;
                }
                if (!(std::abs(i2 - i1) > 1e-12)) {
                    warn(r.line, owner + "两侧坡度相同，不成曲线，按不设竖曲线读入");
                    profile_.rows.push_back(row);
                    continue;
                }
                const double gm = (i1 * l1 + i2 * l2) / (l1 + l2);
                route::PviRow in = row, out = row;
                in.station = shown(r.distance - l1 / 2);
                in.elevation = r.elevation - i1 * l1 / 2;
                in.radius = l1 / std::abs(gm - i1);
                out.station = shown(r.distance + l2 / 2);
                out.elevation = r.elevation + i2 * l2 / 2;
                out.radius = l2 / std::abs(i2 - gm);
                profile_.rows.push_back(in);
                profile_.rows.push_back(out);
                warn(r.line, owner + "（不对称竖曲线）按在其桩号 " + stationText(r.distance) +
                                 " 处相接的两段抛物线读入：变坡点 " + stationText(r.distance - l1 / 2) +
                                 "（R=" + formatFixed(in.radius, 3) + "）与 " +
                                 stationText(r.distance + l2 / 2) + "（R=" + formatFixed(out.radius, 3) +
                                 "）");
                continue;
            }
            if (r.tag == "ParaCurve" && !r.length) {
                row.kind = route::VerticalCurveKind::Parabola;
                row.radius = *r.radius;
            } else if (r.tag == "ParaCurve") {
                row.kind = route::VerticalCurveKind::Parabola;
                const double change = std::abs(i2 - i1);
                if (*r.length > 0 && !(change > 1e-12)) {
                    warn(r.line, owner + "两侧坡度相同，竖曲线长度 " + metresText(*r.length) +
                                     " 不成曲线，按不设竖曲线读入");
                } else if (*r.length > 0) {
                    row.radius = *r.length / change;
                }
            } else {
                row.kind = route::VerticalCurveKind::Circle;
                if (r.radius) {
                    row.radius = *r.radius;
                } else if (*r.length > 0) {
                    const double change = std::abs(std::atan(i2) - std::atan(i1));
                    if (change > 1e-12) row.radius = *r.length / change;
                }
            }
        }
        profile_.rows.push_back(row);
    }
    // PVIs before the alignment's start: the grade line from the last of them is
    // cut at the start, where no vertical curve reaches so far (else the road
    // model refuses the stations before the start).
    std::size_t j = 0;
    while (j < rows.size() && rows[j].distance < *staStart_)
        ++j;
    if (j == 0 || j == rows.size() || !out_.tables.errors.empty() || !stationing_) return;
    const Raw& a = rows[j - 1];
    const Raw& b = rows[j];
    const double grade = (b.elevation - a.elevation) / (b.distance - a.distance);
    double reach = a.distance;
    if (a.lengthOut) {
        reach += *a.lengthOut;
    } else if (j > 1 && profile_.rows[firstRow[j - 1]].radius > 0) {
        const double before = (a.elevation - rows[j - 2].elevation) / (a.distance - rows[j - 2].distance);
        reach += profile_.rows[firstRow[j - 1]].radius * std::abs(grade - before) / 2;
    }
    if (reach > *staStart_) return;
    route::PviRow first;
    first.station = stationing_->toStation(*staStart_);
    first.elevation = a.elevation + grade * (*staStart_ - a.distance);
    first.line = a.line;
    profileFrom_ = rows.front().distance;
    profile_.rows.erase(profile_.rows.begin(),
                        profile_.rows.begin() + static_cast<std::ptrdiff_t>(firstRow[j]));
    profile_.rows.insert(profile_.rows.begin(), first);
}

LandXmlAlignment AlignmentReader::read(std::vector<DirSample>& dirs, std::size_t alignmentIndex) {
    out_.line = src_.lineOf(node_);
    if (const pugi::xml_attribute n = node_.attribute("name"); n && !trimXml(n.value()).empty())
        out_.name = fileText(trimXml(n.value()));
    else
        out_.name = "第" + std::to_string(number_) + "条线路";
    prefix_ = "线路“" + out_.name + "”：";

    lengthAttribute_ = linear(node_, "length", "Alignment ", false);
    staStart_ = linear(node_, "staStart", "Alignment ", false);

    pugi::xml_node coordGeom, profile;
    std::vector<pugi::xml_node> equations, superelevation;
    // A child read here must be one that unusedPart keeps: the others are emptied.
    for (const pugi::xml_node& c : elementsOf(node_)) {
        const std::string_view name = src_.local(c);
        if (name == "CoordGeom" && !coordGeom)
            coordGeom = c;
        else if (name == "CoordGeom")
            refuse(src_.lineOf(c), "有第二个平面线形 CoordGeom");
        else if (name == "StaEquation")
            equations.push_back(c);
        else if (name == "Superelevation" &&
                 landxml::holdsSuperelevation(c, [&](const pugi::xml_node& n) { return src_.local(n); }))
            superelevation.push_back(c);
        else if (name == "Profile" && !profile)
            profile = c;
        else if (name == "Profile")
            src_.skip(c, "Profile（第二个起的纵断面）");
        else
            src_.skip(c);
    }
    if (!coordGeom) {
        refuse(out_.line, "没有平面线形 CoordGeom");
        return std::move(out_);
    }
    // Equations first: the stations of every later message pass through them.
    readEquations(equations);
    readElements(coordGeom);
    if (!staStart_ && !node_.attribute("staStart")) {
        if (!raw_.empty() && raw_.front().sta)
            staStart_ = raw_.front().sta;
        else if (!raw_.empty())
            refuse(out_.line, "缺少起点桩号 staStart");
    }
    if (staStart_) {
        route::EquationTable table;
        for (const auto& [row, internal] : equations_)
            table.rows.push_back(row);
        route::Built<route::Stationing> s = route::Stationing::make(*staStart_, table);
        for (const route::Diagnostic& d : s.errors)
            refuse(d.line, d.text);
        stationing_ = std::move(s.value);
    }
    // From here on the labels show stations through the stationing.

    // The previous element's end tangent, NaN where there is none.
    double previousEnd = std::numeric_limits<double>::quiet_NaN();
    bool failed = false;
    std::string skippedList;
    int skippedLine = 0;
    shapes_.reserve(raw_.size());
    for (std::size_t i = 0; i < raw_.size(); ++i) {
        const RawElement& e = raw_[i];
        std::optional<Shape> s = shapeOf(e, previousEnd);
        if (s && !(s->length < kLargest)) {
            refuse(e.line, label(e) + "的长度 " + numberText(s->length) + " m 大得不合理" + kLargestText);
            s.reset();
        }
        if (!s) {
            failed = true;
            previousEnd = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        s->raw = i;
        if (s->skipped) {
            skippedList += (skippedList.empty() ? "" : "、") + label(e);
            if (skippedLine == 0) skippedLine = e.line;
            continue;
        }
        const double k0 = std::isfinite(s->startRadius) ? 1 / s->startRadius : 0;
        const double k1 = std::isfinite(s->endRadius) ? 1 / s->endRadius : 0;
        previousEnd = reduceDegrees(s->azimuth + s->turn * s->length * (k0 + k1) / 2 / kDegree);
        shapes_.push_back(*s);
    }
    if (!skippedList.empty()) warn(skippedLine, skippedList + "长度不足 1 mm，不是线元，未读入");
    if (!failed && shapes_.empty() && !raw_.empty())
        refuse(out_.line, "平面线形中没有长度不小于 1 mm 的线元");
    if (profile) readProfile(profile);
    if (!out_.tables.errors.empty() || failed || shapes_.empty() || !stationing_) {
        out_.tables.value.reset();
        return std::move(out_);
    }

    route::RouteTables tables;
    tables.name = out_.name;
    route::ElementTable elements;
    elements.rows.reserve(shapes_.size());
    // Each element on its own start point and direction: what the element before
    // left of a gap or an angle break is the design's, reported once below.
    elements.jointsReported = true;
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        const Shape& s = shapes_[i];
        route::ElementRow row;
        if (i == 0) row.station = route::StationValue{*staStart_, 0};
        row.start = s.start;
        row.azimuth = s.azimuth;
        row.length = s.length;
        row.startRadius = s.startRadius;
        row.endRadius = s.endRadius;
        row.turn = s.turn;
        row.line = raw_[s.raw].line;
        elements.rows.push_back(row);
    }
    useFileStations(elements.rows);
    tables.plan = std::move(elements);
    tables.profile = profile_;
    for (const auto& [row, internal] : equations_)
        tables.equations.rows.push_back(row);
    std::vector<std::pair<int, std::string>> superFaults, superNotes;
    tables.superelevation.rows = landxml::readSuperelevation(
        superelevation, *stationing_, [&](const pugi::xml_node& n) { return src_.local(n); },
        [&](const pugi::xml_node& n) { return src_.lineOf(n); }, superFaults, superNotes);
    for (const auto& [line, text] : superFaults)
        refuse(line, text);
    for (const auto& [line, text] : superNotes)
        warn(line, text);
    if (!superFaults.empty()) return std::move(out_);

    // Taken whole or refused: what the road model refuses, the import refuses.
    // Built for the checks below and then let go: its plan without the key points
    // and the index of locate.
    route::Built<route::Route> built = route::Route::build(tables, route::AlignmentParts::Elements);
    for (const route::Diagnostic& d : built.errors)
        refuse(d.line, d.text);
    if (!built.ok()) return std::move(out_);
    check(*built.value, dirs, alignmentIndex);
    if (!out_.tables.errors.empty()) return std::move(out_);
    out_.tables.value = std::move(tables);
    return std::move(out_);
}

// A point's station is its element's staStart plus the distance along it: the
// file's element stations are given to the rows where they agree, each with the
// element before it, within 0.1 m (else every station is chained from the
// lengths, and that is warned). Where they part from the running length by more
// than 1 mm, one note says so.
void AlignmentReader::useFileStations(std::vector<route::ElementRow>& rows) {
    double running = *staStart_, expected = *staStart_;
    double largest = 0;
    std::size_t largestAt = 0;
    std::vector<double> used(shapes_.size());
    for (std::size_t j = 0; j < shapes_.size(); ++j) {
        const RawElement& e = raw_[shapes_[j].raw];
        double at = expected;
        if (e.sta) {
            const double interval = std::abs(*e.sta - expected);
            if (interval > kRefusedDisagreement) {
                warn(e.line, label(e) + "的 staStart " + formatFixed(*e.sta, 4) +
                                 " 与上一线元的起点桩号加其长度 " + formatFixed(expected, 4) + " 相差 " +
                                 metresText(interval) + "，超过 " + metresText(kRefusedDisagreement) +
                                 "：各线元的桩号按线元长度推算");
                return;
            }
            // Where a short element leaves no room between two staStarts, the
            // running length.
            if (j > 0 && *e.sta > used[j - 1]) at = *e.sta;
            if (std::abs(*e.sta - running) > largest) {
                largest = std::abs(*e.sta - running);
                largestAt = j;
            }
        }
        used[j] = at;
        running += shapes_[j].length;
        expected = at + shapes_[j].length;
    }
    for (std::size_t j = 1; j < rows.size(); ++j)
        rows[j].station = stationing_->toStation(used[j]);
    if (largest > kPositionTolerance) {
        const RawElement& e = raw_[shapes_[largestAt].raw];
        warn(e.line, "各线元的 staStart 与由线元长度累计的桩号最多相差 " + metresText(largest) + "（" +
                         label(e) + "）；点的桩号按各线元的 staStart 加线元上的距离计算");
    }
}

// The file's own values against the geometry built from them, the joints between
// the elements, and the alignment's length and equations.
void AlignmentReader::check(const route::Route& route, std::vector<DirSample>& dirs,
                            std::size_t alignmentIndex) {
    const route::Alignment& plan = route.plan();
    const std::span<const route::Element> elements = plan.elements();
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const route::Element& el = elements[k];
        const Shape& s = shapes_[k];
        const RawElement& e = raw_[s.raw];
        const route::PlanPoint endPoint = plan.endOf(k);
        const Point end = endPoint.centre;
        const double endAzimuth = endPoint.azimuth;
        const auto who = [&] { return labelOf(e, el.start); };
        // A Curve ends where its End lies seen from the Center: only a spiral's End
        // is a check here.
        if (e.kind == Kind::Spiral && e.end) {
            const double off = distanceOf(end, *e.end);
            disagree(e, off, [&] {
                return who() + "的终点 End 与由起点、方向、半径和长度算得的终点（" + formatFixed(end.x, 4) +
                       " " + formatFixed(end.y, 4) + "）相差 " + metresText(off);
            });
        }
        // The PI of a turn under 180°: on both tangents.
        const bool piAhead = e.kind == Kind::Spiral
                                 ? s.length *
                                           ((std::isfinite(s.startRadius) ? 1 / s.startRadius : 0) +
                                            (std::isfinite(s.endRadius) ? 1 / s.endRadius : 0)) /
                                           2 <
                                       kPi * 0.97
                                 : s.arcSweep < kPi * 0.97;
        if (e.kind != Kind::Line && e.pi && piAhead) {
            // Its distance from each tangent line, in metres.
            const auto offLine = [&](Point from, double azimuth) {
                const double dx = e.pi->x - from.x, dy = e.pi->y - from.y;
                return std::abs(dx * std::sin(azimuth * kDegree) - dy * std::cos(azimuth * kDegree));
            };
            const double offStart = offLine(s.start, s.azimuth), offEnd = offLine(end, endAzimuth);
            disagree(e, offStart, [&] {
                return who() + "的 PI 不在起点切线上：离起点切线（方向 " + formatDms(s.azimuth) + "）" +
                       metresText(offStart);
            });
            disagree(e, offEnd, [&] {
                return who() + "的 PI 不在终点切线上：离终点切线（方向 " + formatDms(endAzimuth) + "）" +
                       metresText(offEnd);
            });
        }
        for (std::size_t d = 0; d < e.dirs.size(); ++d) {
            if (!e.dirs[d].given) continue;
            const std::string_view name = kDirNames[d], text = e.dirs[d].text;
            const double geometric = name == "dirEnd" ? endAzimuth : s.azimuth;
            // Under the file's convention once decided, only a direction that misses
            // is kept for its warning, and only then labelled.
            if (src_.convention && !src_.convention->misses(text, e.dirs[d].number, geometric, s.length))
                continue;
            dirs.push_back({alignmentIndex, e.line,
                            prefix_ + labelOf(e, el.start) + "的 " + std::string(name), std::string(text),
                            geometric, s.length});
            if (!src_.convention && dirs.size() == kConventionSamples)
                src_.convention = conventionOf(dirs, src_.declaredDirUnit);
        }
    }
    // The joints: where each element ends and the next one starts on its own points.
    double widest = 0, sharpest = 0;
    std::size_t widestAt = 0, sharpestAt = 0;
    for (std::size_t k = 0; k + 1 < elements.size(); ++k) {
        const route::PlanPoint end = plan.endOf(k);
        const double gap = distanceOf(end.centre, shapes_[k + 1].start);
        const double turn = angleApart(end.azimuth, shapes_[k + 1].azimuth) / kDegree;
        const auto between = [&] {
            return "第" + std::to_string(raw_[shapes_[k].raw].index) + "、" +
                   std::to_string(raw_[shapes_[k + 1].raw].index) + "个线元之间";
        };
        if (gap > kRefusedDisagreement) {
            refuse(raw_[shapes_[k + 1].raw].line,
                   labelOf(raw_[shapes_[k].raw], elements[k].start) + "的终点与下一线元 " +
                       labelOf(raw_[shapes_[k + 1].raw], elements[k + 1].start) + "的起点相距 " +
                       metresText(gap) + "，超过 " + metresText(kRefusedDisagreement) + "：线形在" +
                       between() + "断开");
            continue;
        }
        if (gap > widest) {
            widest = gap;
            widestAt = k;
        }
        if (turn > sharpest) {
            sharpest = turn;
            sharpestAt = k;
        }
    }
    if (widest > kJointGapSaid || sharpest > kJointBreakSaid) {
        const auto at = [&](std::size_t k) {
            return "（第" + std::to_string(raw_[shapes_[k].raw].index) + "、" +
                   std::to_string(raw_[shapes_[k + 1].raw].index) + "个线元之间，" +
                   stationText(elements[k + 1].start) + "）";
        };
        warn(raw_[shapes_[(widest > kJointGapSaid ? widestAt : sharpestAt) + 1].raw].line,
             "相邻线元最大间隙 " + formatFixed(widest, 4) + " m" + at(widestAt) + "，最大折角 " +
                 formatDms(sharpest, 1) + at(sharpestAt) + "；各线元按自身的点位计算，间隙与折角不向后累积");
    }
    if (largest_.metres > 0)
        warn(largest_.line, "线元自身数据的最大不符：" + largest_.text + "（在 " +
                                metresText(kRefusedDisagreement) + " 以内，按点位计算）");
    // A profile that starts elsewhere than the alignment: no refusal, a note.
    if (const route::Profile* profile = route.profile()) {
        std::string said;
        const double from = profileFrom_ ? *profileFrom_ : profile->startDistance();
        if (from > plan.startDistance() + kPositionTolerance)
            said += "从 " + stationText(from) + " 起，在线路起点 " + stationText(plan.startDistance()) +
                    " 之后，此前没有设计高程";
        else if (from < plan.startDistance() - kPositionTolerance)
            said += "从 " + formatStation(from) + " 起，在线路起点 " + stationText(plan.startDistance()) +
                    " 之前，起点以前的部分未用";
        if (!said.empty()) warn(profileLine_, "纵断面" + said);
    }
    const double total = plan.endDistance() - plan.startDistance();
    if (lengthAttribute_ && std::abs(*lengthAttribute_ - total) > kPositionTolerance)
        warn(out_.line, "Alignment 的 length " + formatFixed(*lengthAttribute_, 4) + " 与线元长度之和 " +
                            formatFixed(total, 4) + " 相差 " +
                            metresText(std::abs(*lengthAttribute_ - total)));
    const std::span<const route::Equation> placed = route.stationing().equations();
    for (std::size_t i = 0; i < equations_.size() && i < placed.size(); ++i) {
        const std::optional<double>& internal = equations_[i].second;
        if (internal && std::abs(*internal - placed[i].distance) > kPositionTolerance)
            warn(equations_[i].first.line, "断链 " + formatStation(placed[i].back) + " = " +
                                               formatStation(placed[i].ahead) + " 的 staInternal " +
                                               formatFixed(*internal, 4) + " 与由桩号推算的 " +
                                               formatFixed(placed[i].distance, 4) + " 相差 " +
                                               metresText(std::abs(*internal - placed[i].distance)));
    }
}

// ---- The file --------------------------------------------------------------------

struct Metres {
    // The factor from the file's unit to metres; the name is for the warning that tells the user
    // of the conversion.
    double scale;
    const char* name;
};

// An empty name means metre or international foot, depending on the system. An unknown one gives
// nullopt and the file is refused, because a guessed factor would spoil every coordinate.
std::optional<Metres> linearUnit(std::string_view name, bool imperial) {
    if (!imperial) {
        if (name.empty() || name == "meter") return Metres{1, "米"};
        if (name == "kilometer") return Metres{1000, "千米"};
        if (name == "centimeter") return Metres{0.01, "厘米"};
        if (name == "millimeter") return Metres{0.001, "毫米"};
        return std::nullopt;
    }
    if (name.empty() || name == "foot" || name == "internationalFoot" || name == "IntnlFoot")
        return Metres{0.3048, "国际英尺（0.3048 m）"};
    // Longer than the international foot by two millionths, which comes to about 1 m in a
    // coordinate of 500 000 m, so the two must be kept apart.
    if (name == "USSurveyFoot") return Metres{1200.0 / 3937.0, "美国测量英尺（1200/3937 m）"};
    if (name == "inch") return Metres{0.0254, "英寸（0.0254 m）"};
    return std::nullopt;
}

std::string statusText(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_out_of_memory:
        return "内存不足";
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
        return "标签写错了";
    case pugi::status_bad_pi:
        return "处理指令（<?…?>）写错了";
    case pugi::status_bad_comment:
        return "注释（<!--…-->）写错了";
    case pugi::status_bad_cdata:
        return "CDATA 段写错了";
    case pugi::status_bad_doctype:
        return "文档类型声明写错了";
    case pugi::status_bad_pcdata:
        return "文字内容写错了";
    case pugi::status_bad_attribute:
        return "属性写错了";
    case pugi::status_bad_end_element:
        return "结束标签写错了";
    case pugi::status_end_element_mismatch:
        return "开始标签与结束标签不配对（文件可能不完整）";
    case pugi::status_no_document_element:
        return "没有根元素（文件是空的，或不是 XML）";
    default:
        return "无法解析";
    }
}

// Whether the bytes are strict UTF-8 (text_encoding.h), the ASCII between the
// other characters passed over four words at a time, then one: an ASCII byte ends
// every UTF-8 sequence, so each run of other bytes is checked on its own.
bool strictUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        for (std::array<std::uint64_t, 4> words; i + 32 <= bytes.size(); i += 32) {
            std::memcpy(words.data(), bytes.data() + i, 32);
            if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) break;
        }
        for (std::uint64_t word; i + 8 <= bytes.size(); i += 8) {
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0x8080808080808080u) break;
        }
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
            ++i;
        std::size_t run = i;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) >= 0x80)
            ++run;
        if (!isStrictUtf8(bytes.substr(i, run - i))) return false;
        i = run;
    }
    return true;
}

// The bytes made UTF-8 text in place, by byte order mark, declaration and
// content; bytes that are UTF-8 already stay as they are.
void makeUtf8(FileBytes& buffer, std::vector<int>& badLines) {
    const std::string_view bytes = buffer.view();
    const bool bom16 =
        bytes.size() >= 2 &&
        ((static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) ||
         (static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF));
    const bool bom8 = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (!bom16 && !bom8) {
        // ISO-8859-1 where the declaration says so: each byte its code point.
        const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 200));
        const std::size_t end = head.find("?>");
        std::string declaration(head.substr(0, end == std::string_view::npos ? 0 : end));
        for (char& c : declaration)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (declaration.rfind("<?xml", 0) == 0 && (declaration.find("iso-8859-1") != std::string::npos ||
                                                   declaration.find("latin1") != std::string::npos ||
                                                   declaration.find("latin-1") != std::string::npos)) {
            std::string out;
            out.reserve(bytes.size());
            for (const char ch : bytes) {
                const auto c = static_cast<unsigned char>(ch);
                if (c < 0x80) {
                    out += ch;
                } else {
                    out += static_cast<char>(0xC0 | (c >> 6));
                    out += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            buffer = FileBytes(out);
            return;
        }
        if (strictUtf8(bytes)) return;
    }
    DecodedText decoded = decodeText(bytes);
    badLines = std::move(decoded.badLines);
    buffer = FileBytes(decoded.text);
}

// What a reading takes of a file: every alignment, the one named, or only the
// alignments' names.
enum class Reading { All, Named, Names };

// Elements of the document that no reading uses, or that this one does not: emptied
// before parsing (xml_prune.h), each still seen, and said where skipped, by its tag.
// The test is by name without prefix, a superset of what the reader skips, so that
// nothing read is emptied. An alignment not chosen is emptied only where its name
// is written plainly (no reference, no white space that parsing would change).
bool unusedPart(const XmlElementSeen& e, Reading reading, std::string_view chosen) {
    const auto among = [](std::string_view name, std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    const std::string_view name = xmlLocalName(e.path.back());
    switch (e.path.size()) {
    case 2:
        return !among(name, {"Units", "CgPoints", "Alignments"});
    case 3:
        if (xmlLocalName(e.path[1]) != "Alignments") return false;
        if (name != "Alignment" || reading == Reading::Names) return true;
        if (reading == Reading::Named) {
            std::string_view written;
            if (!xmlRawAttribute(e.startTag, "name", written) ||
                written.find_first_of("&\t\r\n") != std::string_view::npos)
                return false;
            written = trimXml(written);
            return !written.empty() && fileText(written) != chosen;
        }
        return false;
    case 4:
        return xmlLocalName(e.path[1]) == "Alignments" && xmlLocalName(e.path[2]) == "Alignment" &&
               !among(name, {"CoordGeom", "StaEquation", "Profile", "Superelevation"});
    default:
        return false;
    }
}

struct Parsed {
    Source src;
    FileBytes text; // the file's text, which the document is parsed in and points into
    pugi::xml_document doc;
    pugi::xml_node root;
    std::vector<FileDiagnostic> errors, warnings;
};

// The document, its units and its points; errors set where it is no LandXML file
// that can be read.
void parse(FileBytes bytes, const std::string& file, Parsed& p, Reading reading = Reading::All,
           std::string_view chosen = {}) {
    p.src.file = file;
    std::vector<int> badLines;
    p.text = std::move(bytes);
    makeUtf8(p.text, badLines);
    const std::string_view text = p.text.view();
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
        p.src.lineStarts.push_back(i + 1);
    pruneXml(std::span(p.text.data(), p.text.size()),
             [&](const XmlElementSeen& e) { return unusedPart(e, reading, chosen); });
    // Parsed where it lies: the document's names and values point into the text.
    const pugi::xml_parse_result result =
        p.doc.load_buffer_inplace(p.text.data(), p.text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        const auto it =
            std::upper_bound(p.src.lineStarts.begin(), p.src.lineStarts.end(),
                             static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)));
        // Without a root element there is no place to name: the file as a whole.
        const int line = result.status == pugi::status_no_document_element
                             ? 0
                             : static_cast<int>(it - p.src.lineStarts.begin());
        p.errors.push_back(p.src.at(line, "不是可读的 XML 文件：" + statusText(result.status)));
        return;
    }
    if (!badLines.empty())
        p.warnings.push_back(p.src.at(badLines.front(), "文件中有无法按其编码读出的字节（共 " +
                                                            std::to_string(badLines.size()) +
                                                            " 行），已换作 �"));
    p.root = p.doc.document_element();
    // Prefixes bound to a LandXML namespace on the root.
    for (const pugi::xml_attribute& a : p.root.attributes()) {
        const std::string_view name = a.name();
        if (name.rfind("xmlns:", 0) == 0 &&
            std::string_view(a.value()).find("landxml.org/schema/LandXML") != std::string_view::npos)
            p.src.prefixes.emplace_back(name.substr(6));
    }
    if (p.src.local(p.root) != "LandXML") {
        p.errors.push_back(p.src.at(p.src.lineOf(p.root), "不是 LandXML 文件：根元素是" +
                                                              inQuotes(p.root.name()) + "，而不是 LandXML"));
        return;
    }
    const pugi::xml_node units = childOf(p.src, p.root, "Units");
    pugi::xml_node system;
    bool imperial = false;
    if (units) {
        system = childOf(p.src, units, "Metric");
        if (!system) {
            system = childOf(p.src, units, "Imperial");
            imperial = static_cast<bool>(system);
        }
    }
    if (!system) {
        p.warnings.push_back(
            p.src.at(units ? p.src.lineOf(units) : 0, "文件没有写明单位（Units/Metric），按米读入"));
    } else {
        const std::string_view name = trimXml(system.attribute("linearUnit").value());
        const std::optional<Metres> m = linearUnit(name, imperial);
        if (!m) {
            p.errors.push_back(
                p.src.at(p.src.lineOf(system), "长度单位 linearUnit " + inQuotes(name) + " 无法识别"));
            return;
        }
        p.src.scale = m->scale;
        if (m->scale != 1)
            p.warnings.push_back(
                p.src.at(p.src.lineOf(system), std::string("文件的长度单位是") + m->name +
                                                   "，坐标、长度、半径、桩号和高程已换算为米"));
        if (const std::optional<DirUnit> u = dirUnitOf(trimXml(system.attribute("directionUnit").value())))
            p.src.declaredDirUnit = *u;
    }
    // Every CgPoints group of the file; a name given twice with other coordinates
    // says nothing of which point an element means.
    for (const pugi::xml_node& cg : elementsOf(p.root)) {
        if (p.src.local(cg) != "CgPoints") continue;
        for (const pugi::xml_node& c : elementsOf(cg))
            if (p.src.local(c) == "CgPoint")
                if (const pugi::xml_attribute n = c.attribute("name")) {
                    const auto [it, added] =
                        p.src.cgPoints.emplace(std::string(trimXml(n.value())), c.text().get());
                    if (!added) {
                        XmlNumbers a, b;
                        if (!readXmlNumbers(it->second, a) || !readXmlNumbers(c.text().get(), b) ||
                            a.count < 2 || b.count < 2 || a[0] != b[0] || a[1] != b[1])
                            p.src.cgPointsTwice.insert(it->first);
                    }
                }
    }
}

// The alignments of the document, in its order.
std::vector<pugi::xml_node> alignmentNodes(Parsed& p, bool noteSkipped) {
    // Several Alignments elements are joined in document order. CgPoints is not counted as skipped
    // here, because whether it was used is known only after the alignments have been read.
    std::vector<pugi::xml_node> out;
    for (const pugi::xml_node& c : elementsOf(p.root)) {
        const std::string_view name = p.src.local(c);
        if (name == "Alignments") {
            for (const pugi::xml_node& a : elementsOf(c)) {
                if (p.src.local(a) == "Alignment")
                    out.push_back(a);
                else if (noteSkipped)
                    p.src.skip(a);
            }
        } else if (noteSkipped && name != "Units" && name != "CgPoints" && name != "Project" &&
                   name != "Application" && name != "Author") {
            p.src.skip(c);
        }
    }
    return out;
}

// Has to build names exactly as AlignmentReader::read does, because callers may pass a listed name
// back to choose an alignment. The number counts from 1.
std::string nameOf(const pugi::xml_node& alignment, std::size_t number) {
    const std::string_view n = trimXml(alignment.attribute("name").value());
    return n.empty() ? "第" + std::to_string(number) + "条线路" : fileText(n);
}

} // namespace

namespace {

// The alignments given, each with its number in the file (from 1), read from the
// parsed document; with the file's convention of directions and its note of what
// was skipped.
LandXmlRead readAlignments(Parsed& p, std::span<const std::pair<pugi::xml_node, std::size_t>> nodes) {
    LandXmlRead out;
    out.warnings = p.warnings;
    std::vector<DirSample> dirs;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        AlignmentReader reader(p.src, nodes[i].first, nodes[i].second);
        out.alignments.push_back(reader.read(dirs, i));
    }

    // The convention of the directions: decided on the first of them (all of them
    // where the file has fewer), the rest kept only where they missed under it.
    if (!dirs.empty()) {
        const DirConvention c =
            p.src.convention ? *p.src.convention : conventionOf(dirs, p.src.declaredDirUnit);
        if (c.found) out.directions = dirFrameText(c.frame) + "，" + dirUnitText(c.unit);
        const std::string convention = "（按" + dirFrameText(c.frame) + "、" + dirUnitText(c.unit) + "读）";
        for (const DirSample& d : dirs) {
            const std::optional<double> a = azimuthUnder(d.text, c.unit, c.frame);
            Read<route::RouteTables>& t = out.alignments[d.alignment].tables;
            if (!a) {
                t.warnings.push_back(
                    p.src.at(d.line, d.where + " 不是方向值：" + inQuotes(d.text) + convention));
            } else if (const double apart = angleApart(*a, d.azimuth); directionsDiffer(apart, d.length)) {
                t.warnings.push_back(p.src.at(
                    d.line, d.where + " " + fileText(trimXml(d.text), 40) + " 即方位角 " +
                                formatDms(reduceDegrees(*a)) + "，与点位定出的 " + formatDms(d.azimuth) +
                                " 相差 " + formatDms(apart / kDegree) + convention));
            }
        }
    }
    if (!p.src.cgPointsUsed && childOf(p.src, p.root, "CgPoints"))
        p.src.skip(childOf(p.src, p.root, "CgPoints"));
    if (!p.src.skipped.empty()) {
        std::string list;
        for (const auto& [name, count] : p.src.skipped) {
            if (!list.empty()) list += "、";
            list += name + "（" + std::to_string(count) + " 处）";
        }
        out.warnings.push_back(p.src.at(0, "未读入本程序不用的内容：" + list));
    }
    return out;
}

// The document's alignments; where it has none, that is said in `errors`.
std::vector<pugi::xml_node> alignmentsOf(Parsed& p, bool noteSkipped, std::vector<FileDiagnostic>& errors) {
    std::vector<pugi::xml_node> nodes = alignmentNodes(p, noteSkipped);
    if (nodes.empty())
        errors.push_back(p.src.at(p.src.lineOf(p.root), "文件中没有线路（Alignments/Alignment）"));
    return nodes;
}

LandXmlRead readLandXmlText(FileBytes text, const std::string& file) {
    Parsed p;
    parse(std::move(text), file, p);
    LandXmlRead out;
    if (!p.errors.empty()) {
        out.warnings = p.warnings;
        out.errors = p.errors;
        return out;
    }
    const std::vector<pugi::xml_node> nodes = alignmentsOf(p, true, out.errors);
    if (!out.ok()) {
        out.warnings = p.warnings;
        return out;
    }
    std::vector<std::pair<pugi::xml_node, std::size_t>> numbered;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        numbered.emplace_back(nodes[i], i + 1);
    return readAlignments(p, numbered);
}

Read<std::vector<std::string>> listAlignmentsText(FileBytes text, const std::string& file) {
    Read<std::vector<std::string>> out;
    Parsed p;
    parse(std::move(text), file, p, Reading::Names);
    out.warnings = p.warnings;
    if (!p.errors.empty()) {
        out.errors = p.errors;
        return out;
    }
    const std::vector<pugi::xml_node> nodes = alignmentsOf(p, false, out.errors);
    if (!out.errors.empty()) return out;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        names.push_back(nameOf(nodes[i], i + 1));
    out.value = std::move(names);
    return out;
}

// The names first, then only the alignment chosen read: the others are neither
// read nor, where named plainly, parsed.
LandXmlChoice chooseAlignmentText(FileBytes text, const std::string& file, std::string_view name) {
    LandXmlChoice choice;
    Read<route::RouteTables>& out = choice.alignment;
    Parsed p;
    parse(std::move(text), file, p, name.empty() ? Reading::All : Reading::Named, name);
    out.warnings = p.warnings;
    if (!p.errors.empty()) {
        out.errors = p.errors;
        return choice;
    }
    const std::vector<pugi::xml_node> nodes = alignmentsOf(p, true, out.errors);
    if (!out.errors.empty()) return choice;
    std::string names;
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        choice.names.push_back(nameOf(nodes[i], i + 1));
        names += (names.empty() ? "" : "、") + inQuotes(choice.names.back());
        if (name.empty() || choice.names.back() == name) chosen.push_back(i);
    }
    if (chosen.empty()) {
        out.errors.push_back({file, "", 0, "", "文件中没有名为" + inQuotes(name) + "的线路；有：" + names});
        return choice;
    }
    if (chosen.size() > 1) {
        out.errors.push_back(
            {file, "", 0, "",
             name.empty() ? "文件中有 " + std::to_string(chosen.size()) + " 条线路，请指明一条：" + names
                          : "文件中有 " + std::to_string(chosen.size()) + " 条线路都名为" + inQuotes(name) +
                                "，无法区分"});
        return choice;
    }
    const std::pair<pugi::xml_node, std::size_t> one{nodes[chosen.front()], chosen.front() + 1};
    LandXmlRead all = readAlignments(p, std::span(&one, 1));
    out.warnings = std::move(all.warnings);
    Read<route::RouteTables>& t = all.alignments.front().tables;
    out.errors = std::move(t.errors);
    out.warnings.insert(out.warnings.end(), t.warnings.begin(), t.warnings.end());
    out.value = std::move(t.value);
    return choice;
}

// The file's bytes handed to `read`, or its refusal where they cannot be had.
template <class Result, class ReadText> Result fromFile(const std::filesystem::path& file, ReadText read) {
    std::string why;
    std::optional<FileBytes> bytes = readFileBuffer(file, why);
    if (!bytes) {
        Result out;
        out.errors.push_back({pathText(file), "", 0, "", why});
        return out;
    }
    return read(std::move(*bytes), pathText(file));
}

} // namespace

LandXmlRead readLandXmlBytes(std::string_view bytes, const std::string& file) {
    return readLandXmlText(FileBytes(bytes), file);
}

LandXmlRead readLandXml(const std::filesystem::path& file) {
    return fromFile<LandXmlRead>(file, readLandXmlText);
}

Read<std::vector<std::string>> listAlignmentsBytes(std::string_view bytes, const std::string& file) {
    return listAlignmentsText(FileBytes(bytes), file);
}

Read<std::vector<std::string>> listAlignments(const std::filesystem::path& file) {
    return fromFile<Read<std::vector<std::string>>>(file, listAlignmentsText);
}

Read<route::RouteTables> readLandXmlAlignmentBytes(std::string_view bytes, const std::string& file,
                                                   std::string_view name) {
    return chooseAlignmentText(FileBytes(bytes), file, name).alignment;
}

LandXmlChoice readLandXmlChoice(const std::filesystem::path& file, std::string_view name) {
    std::string why;
    std::optional<FileBytes> bytes = readFileBuffer(file, why);
    if (!bytes) {
        LandXmlChoice out;
        out.alignment.errors.push_back({pathText(file), "", 0, "", why});
        return out;
    }
    return chooseAlignmentText(std::move(*bytes), pathText(file), name);
}

Read<route::RouteTables> readLandXmlAlignment(const std::filesystem::path& file, std::string_view name) {
    return readLandXmlChoice(file, name).alignment;
}

// ---- Writing ---------------------------------------------------------------------

namespace {

// Written at a fixed precision, whatever the double's last bits: lengths and
// coordinates to 1e-8 m, angles to 1e-10° (some 2e-12 rad); "." as the point,
// never "-0".
constexpr int kLinearDecimals = 8;
constexpr int kAngleDecimals = 10;

std::string fixedText(double value, int decimals) {
    if (!std::isfinite(value)) return value > 0 ? "INF" : "-INF";
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    if (ec != std::errc()) return plainNumber(value);
    std::string out(buffer.data(), end);
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

std::string linearText(double value) {
    return fixedText(value, kLinearDecimals);
}

std::string angleText(double degrees) {
    return fixedText(degrees, kAngleDecimals);
}

std::string pointText(Point p) {
    return linearText(p.x) + " " + linearText(p.y);
}

// LandXML's direction: counter-clockwise from east, decimal degrees, [0, 360).
std::string directionText(double azimuth) {
    const std::string text = angleText(reduceDegrees(90 - azimuth));
    return text == angleText(360) ? angleText(0) : text;
}

std::string radiusText(double curvature) {
    return curvature == 0 ? "INF" : linearText(1 / std::abs(curvature));
}

// XML has no way to write a control character: a name holding one (typed into a
// table) is written with a blank in its place.
void setAttribute(pugi::xml_node node, const char* name, std::string value) {
    for (char& c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    node.append_attribute(name).set_value(value.c_str());
}

void addPoint(pugi::xml_node node, const char* name, Point p) {
    node.append_child(name).text().set(pointText(p).c_str());
}

// The intersection of the tangents at both ends of an element that turns under
// 180°, found from its chord: `start`, `end` and both azimuths (degrees) and the
// element's whole turn in radians; none for a turn of 180° or more, whose tangents
// meet behind the start.
std::optional<Point> tangentsMeet(Point start, double startAzimuth, Point end, double endAzimuth,
                                  double turn) {
    // Near 0 the tangents coincide and near 180° they are parallel. In both cases sin(turn)
    // vanishes, and the division below would have no meaning.
    if (std::abs(turn) < 1e-12 || std::abs(turn) >= kPi - 1e-9) return std::nullopt;
    const double chord = distanceOf(start, end);
    const double chordAzimuth = azimuthOf(start, end) * kDegree;
    // For a right turn of 90° at R = 100, from (0, 0) heading north to (100, 100), the chord is
    // 141.42 long at 45°, and 141.42 · sin 45° / sin 90° = 100 puts the PI at (100, 0). In a left
    // turn both sines are negative, so t stays positive.
    const double t = chord * std::sin(endAzimuth * kDegree - chordAzimuth) / std::sin(turn);
    if (!(t > 0) || !std::isfinite(t)) return std::nullopt;
    return along(start, startAzimuth, t);
}

// A spiral laid out again from the origin heading north, so that coordinates of
// millions do not swamp a short spiral's few millimetres: its end, in that frame.
// Nullopt only where the route's own element would not build alone.
std::optional<route::PlanPoint> spiralFromOrigin(const route::Element& e) {
    const int turn = e.startCurvature + e.endCurvature > 0 ? 1 : -1;
    const auto radius = [](double k) { return k == 0 ? route::kStraightRadius : 1 / std::abs(k); };
    route::ElementTable own;
    own.rows.push_back({route::StationValue{0, 0}, route::Point{0, 0}, 0.0, e.length,
                        radius(e.startCurvature), radius(e.endCurvature), turn, 0});
    const route::Built<route::Alignment> local = route::Alignment::fromElements(own, route::Stationing());
    if (!local.ok()) return std::nullopt;
    return local.value->endOf(0);
}

// What LandXML says of a spiral beyond its points, all from its end in its own
// frame (x along the start tangent, y square to it towards the turn).
struct SpiralValues {
    std::optional<Point> pi;
    double totalX = 0, totalY = 0;             // from the straight end (the start of a partial spiral)
    double tanLong = 0, tanShort = 0;          // from the PI to either end, the longer first
    double chord = 0, theta = 0, constant = 0; // theta the whole turn, degrees
};

SpiralValues spiralValues(const route::Element& e) {
    SpiralValues v;
    const std::optional<route::PlanPoint> end = spiralFromOrigin(e);
    if (!end) return v;
    const route::PlanPoint& local = *end;
    const double turned = std::abs(e.length * (e.startCurvature + e.endCurvature) / 2);
    const int turn = e.startCurvature + e.endCurvature > 0 ? 1 : -1;
    v.theta = turned / kDegree;
    v.constant = std::sqrt(e.length / std::abs(e.endCurvature - e.startCurvature));
    v.chord = std::hypot(local.centre.x, local.centre.y);
    // In its own frame: y towards the turn.
    const double x = local.centre.x, y = turn * local.centre.y;
    if (e.endCurvature == 0) {
        // Leaving a curve: measured from the end, back along the end tangent.
        const double c = std::cos(turned), s = std::sin(turned);
        v.totalX = x * c + y * s;
        v.totalY = x * s - y * c;
    } else {
        v.totalX = x;
        v.totalY = y;
    }
    if (const std::optional<Point> pi = tangentsMeet({0, 0}, 0, local.centre, local.azimuth,
                                                     e.length * (e.startCurvature + e.endCurvature) / 2)) {
        const double c = std::cos(e.azimuth * kDegree), s = std::sin(e.azimuth * kDegree);
        v.pi = Point{e.origin.x + pi->x * c - pi->y * s, e.origin.y + pi->x * s + pi->y * c};
        const double toStart = std::hypot(pi->x, pi->y);
        const double toEnd = std::hypot(local.centre.x - pi->x, local.centre.y - pi->y);
        v.tanLong = std::max(toStart, toEnd);
        v.tanShort = std::min(toStart, toEnd);
    }
    return v;
}

void writeAlignment(pugi::xml_node alignments, const route::Route& route) {
    const route::Alignment& plan = route.plan();
    const route::Stationing& stationing = route.stationing();
    pugi::xml_node a = alignments.append_child("Alignment");
    setAttribute(a, "name", route.tables().name.empty() ? "路线" : route.tables().name);
    setAttribute(a, "length", linearText(plan.endDistance() - plan.startDistance()));
    setAttribute(a, "staStart", linearText(plan.startDistance()));

    pugi::xml_node geometry = a.append_child("CoordGeom");
    const std::span<const route::Element> elements = plan.elements();
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const route::Element& e = elements[k];
        // The element's own end: at() at a join answers with the next one's start.
        const route::PlanPoint end = plan.endOf(k);
        const double startAzimuth = e.azimuth, endAzimuth = end.azimuth;
        switch (e.kind()) {
        case route::ElementKind::Straight: {
            pugi::xml_node n = geometry.append_child("Line");
            setAttribute(n, "staStart", linearText(e.start));
            setAttribute(n, "length", linearText(e.length));
            setAttribute(n, "dir", directionText(startAzimuth));
            addPoint(n, "Start", e.origin);
            addPoint(n, "End", end.centre);
            break;
        }
        case route::ElementKind::Arc: {
            const double k0 = e.startCurvature;
            const double r = 1 / std::abs(k0);
            const double delta = e.length / r; // radians
            const int turn = k0 > 0 ? 1 : -1;
            pugi::xml_node n = geometry.append_child("Curve");
            setAttribute(n, "rot", turn > 0 ? "cw" : "ccw");
            setAttribute(n, "crvType", "arc");
            setAttribute(n, "radius", linearText(r));
            setAttribute(n, "length", linearText(e.length));
            setAttribute(n, "delta", angleText(delta / kDegree));
            setAttribute(n, "chord", linearText(2 * r * std::sin(delta / 2)));
            // The tangent length to the PI, for an arc that has one ahead.
            if (delta < kPi * 0.97) setAttribute(n, "tangent", linearText(r * std::tan(delta / 2)));
            setAttribute(n, "staStart", linearText(e.start));
            setAttribute(n, "dirStart", directionText(startAzimuth));
            setAttribute(n, "dirEnd", directionText(endAzimuth));
            addPoint(n, "Start", e.origin);
            addPoint(n, "Center", along(e.origin, startAzimuth + 90.0 * turn, r));
            addPoint(n, "End", end.centre);
            // The PI on the start tangent at R·tan(Δ/2).
            if (delta < kPi * 0.97) addPoint(n, "PI", along(e.origin, startAzimuth, r * std::tan(delta / 2)));
            break;
        }
        case route::ElementKind::Transition: {
            const double k0 = e.startCurvature, k1 = e.endCurvature;
            const int turn = (k0 + k1) > 0 ? 1 : -1;
            const SpiralValues v = spiralValues(e);
            pugi::xml_node n = geometry.append_child("Spiral");
            setAttribute(n, "rot", turn > 0 ? "cw" : "ccw");
            setAttribute(n, "spiType", "clothoid");
            setAttribute(n, "length", linearText(e.length));
            setAttribute(n, "radiusStart", radiusText(k0));
            setAttribute(n, "radiusEnd", radiusText(k1));
            setAttribute(n, "constant", linearText(v.constant));
            setAttribute(n, "theta", angleText(v.theta));
            setAttribute(n, "totalX", linearText(v.totalX));
            setAttribute(n, "totalY", linearText(v.totalY));
            setAttribute(n, "chord", linearText(v.chord));
            if (v.pi) {
                setAttribute(n, "tanLong", linearText(v.tanLong));
                setAttribute(n, "tanShort", linearText(v.tanShort));
            }
            setAttribute(n, "staStart", linearText(e.start));
            setAttribute(n, "dirStart", directionText(startAzimuth));
            setAttribute(n, "dirEnd", directionText(endAzimuth));
            addPoint(n, "Start", e.origin);
            // A spiral always has a PI in LandXML; one turning 180° or more has
            // none that lies ahead, and its chord gives its direction.
            if (v.pi) addPoint(n, "PI", *v.pi);
            addPoint(n, "End", end.centre);
            break;
        }
        }
    }
    for (const route::Equation& q : stationing.equations()) {
        pugi::xml_node n = a.append_child("StaEquation");
        setAttribute(n, "staInternal", linearText(q.distance));
        setAttribute(n, "staBack", linearText(q.back));
        setAttribute(n, "staAhead", linearText(q.ahead));
    }
    if (route.profile()) {
        const std::vector<route::PviRow>& rows = route.tables().profile.rows;
        std::vector<double> distance;
        for (const route::PviRow& r : rows)
            distance.push_back(stationing.toDistance(r.station));
        pugi::xml_node p = a.append_child("Profile");
        setAttribute(p, "name", route.tables().name.empty() ? "路线" : route.tables().name);
        pugi::xml_node design = p.append_child("ProfAlign");
        setAttribute(design, "name", "设计线");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const route::PviRow& r = rows[i];
            const std::string text = linearText(distance[i]) + " " + linearText(r.elevation);
            double gradeIn = 0, gradeOut = 0;
            const bool inner = i > 0 && i + 1 < rows.size();
            if (inner) {
                gradeIn = (r.elevation - rows[i - 1].elevation) / (distance[i] - distance[i - 1]);
                gradeOut = (rows[i + 1].elevation - r.elevation) / (distance[i + 1] - distance[i]);
            }
            if (!inner || !(r.radius > 0) || gradeIn == gradeOut) {
                design.append_child("PVI").text().set(text.c_str());
            } else if (r.kind == route::VerticalCurveKind::Parabola) {
                pugi::xml_node c = design.append_child("ParaCurve");
                setAttribute(c, "length", linearText(r.radius * std::abs(gradeOut - gradeIn)));
                c.text().set(text.c_str());
            } else {
                pugi::xml_node c = design.append_child("CircCurve");
                setAttribute(c, "length",
                             linearText(r.radius * std::abs(std::atan(gradeOut) - std::atan(gradeIn))));
                setAttribute(c, "radius", linearText(r.radius));
                c.text().set(text.c_str());
            }
        }
    }
    landxml::writeSuperelevation(a, route);
}

// Pads values below 10 for the fixed two-digit fields of dates and times.
std::string twoDigits(unsigned value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

} // namespace

std::string landXml(std::span<const route::Route* const> routes) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = doc.append_child("LandXML");
    root.append_attribute("xmlns").set_value("http://www.landxml.org/schema/LandXML-1.2");
    root.append_attribute("xmlns:xsi").set_value("http://www.w3.org/2001/XMLSchema-instance");
    root.append_attribute("xsi:schemaLocation")
        .set_value("http://www.landxml.org/schema/LandXML-1.2 "
                   "http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd");
    root.append_attribute("version").set_value("1.2");
    // system_clock counts in UTC, so the date and time written are UTC and not local time. Both
    // are taken from this one reading, so they cannot fall on either side of midnight.
    const auto now = std::chrono::system_clock::now();
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss<std::chrono::seconds> clock{
        std::chrono::duration_cast<std::chrono::seconds>(now - day)};
    setAttribute(root, "date",
                 std::to_string(static_cast<int>(ymd.year())) + "-" +
                     twoDigits(static_cast<unsigned>(ymd.month())) + "-" +
                     twoDigits(static_cast<unsigned>(ymd.day())));
    setAttribute(root, "time",
                 twoDigits(static_cast<unsigned>(clock.hours().count())) + ":" +
                     twoDigits(static_cast<unsigned>(clock.minutes().count())) + ":" +
                     twoDigits(static_cast<unsigned>(clock.seconds().count())));
    pugi::xml_node metric = root.append_child("Units").append_child("Metric");
    metric.append_attribute("linearUnit").set_value("meter");
    metric.append_attribute("areaUnit").set_value("squareMeter");
    metric.append_attribute("volumeUnit").set_value("cubicMeter");
    metric.append_attribute("angularUnit").set_value("decimal degrees");
    // Has to agree with directionText, which writes decimal degrees.
    metric.append_attribute("directionUnit").set_value("decimal degrees");
    root.append_child("Application").append_attribute("name").set_value("澈衡测量综合程序");
    // The pointers are followed without a check below, so the span must hold no null.
    pugi::xml_node alignments = root.append_child("Alignments");
    for (const route::Route* r : routes)
        writeAlignment(alignments, *r);
    // The declaration above names UTF-8, so the encoding given to save must change together with
    // it.
    std::ostringstream text;
    doc.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    return text.str();
}

std::string landXml(const route::Route& route) {
    const route::Route* one[] = {&route};
    return landXml(std::span<const route::Route* const>(one));
}

void writeLandXml(const std::filesystem::path& file, const route::Route& route) {
    // The text is finished before writing begins, so a failure while composing it does not touch
    // the file.
    const std::string text = landXml(route);
    writeFileReplacing(file, [&](std::ostream& out) { out << text; });
}

} // namespace cheheng::exchange
