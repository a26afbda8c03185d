/*
 * Turns a coordinate system into named text items and reads such items back into a system. Reading
 * first indexes the rows by blank-free name, then takes each setting through small lookup helpers
 * that record errors rather than stop, so one pass reports many mistakes. The finished system is
 * checked as a whole only if no row failed, and the result holds either a system or at least one
 * error.
 */
#include "system_items.h"

#include <charconv>
#include <map>

#include "core/angle_text.h"
#include "core/number_text.h"

namespace cheheng::geodesy {
namespace {

// Drops spaces, tabs and the ideographic space U+3000, which is three bytes in UTF-8; other
// whitespace stays. Near the end of the text compare looks only at the bytes left, so it cannot
// run past them.
std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '\t') continue;
        if (text.compare(i, 3, "\u3000") == 0) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The shortest text that reads back to the same double, so that a system kept
// and read again is the same to the last bit; without an exponent where it fits
// (500000, not 5e+05, as a surveyor writes a false easting).
std::string exact(double value) {
    // Fixed notation can outgrow the buffer: 1e300 needs 301 digits. The call then reports an
    // error and the second one, free to use an exponent, fits.
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (written.ec != std::errc{}) written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

// The names accepted on reading. They must stay identical to the literals in systemItems and in
// the lookups below, or a written item would be refused when read back.
const char* const kNames[] = {"椭球",     "长半轴a",  "扁率倒数",     "中央子午线", "带宽",
                              "比例因子", "东偏",     "北偏",         "y前加带号",  "投影面高",
                              "局部网x0", "局部网y0", "局部网旋转角", "局部网尺度"};

} // namespace

std::vector<SystemItem> systemItems(const CoordinateSystem& s) {
    std::vector<SystemItem> out = {
        {"椭球", s.ellipsoid.name.empty() ? "自定义" : s.ellipsoid.name},
        {"长半轴a", exact(s.ellipsoid.a)},
        {"扁率倒数", exact(s.ellipsoid.inverseFlattening)},
        {"中央子午线", exact(s.centralMeridian)},
        {"带宽", s.zoneWidth == 0 ? "任意" : std::to_string(s.zoneWidth)},
        {"比例因子", exact(s.scale)},
        {"东偏", exact(s.falseEasting)},
        {"北偏", exact(s.falseNorthing)},
        {"y前加带号", s.zoneInY ? "是" : "否"},
        {"投影面高", exact(s.projectionHeight)},
    };
    if (const auto& g = s.localGrid) {
        out.push_back({"局部网x0", exact(g->x0)});
        out.push_back({"局部网y0", exact(g->y0)});
        out.push_back({"局部网旋转角", exact(g->rotationDeg)});
        out.push_back({"局部网尺度", exact(g->scale)});
    }
    return out;
}

SystemReading readSystemItems(const std::vector<SystemItem>& items) {
    SystemReading out;
    // Points into the caller's items, which outlive this call; the keys are the names without
    // blanks.
    std::map<std::string, const SystemItem*> found;
    for (const SystemItem& item : items) {
        const std::string name = withoutBlanks(item.name);
        // A wholly blank row is skipped, but a value without a name goes on and is refused as
        // unknown.
        if (name.empty() && withoutBlanks(item.value).empty()) continue;
        bool known = false;
        for (const char* k : kNames)
            known = known || name == k;
        if (!known) {
            out.errors.push_back({item.line, item.name, "不认识的项目“" + item.name + "”"});
            continue;
        }
        if (found.count(name)) {
            out.errors.push_back({item.line, item.name, "项目“" + name + "”出现了两次"});
            continue;
        }
        found[name] = &item;
    }
    // An absent item and a blank value both give nullopt, so either means "not given". The value
    // is returned with its blanks, so messages quote it as typed.
    const auto text = [&](const char* name) -> std::optional<std::string> {
        const auto it = found.find(name);
        if (it == found.end()) return std::nullopt;
        const std::string v = withoutBlanks(it->second->value);
        if (v.empty()) return std::nullopt;
        return it->second->value;
    };
    const auto fail = [&](const char* name, std::string why) {
        const auto it = found.find(name);
        out.errors.push_back({it == found.end() ? 0 : it->second->line, name, std::move(why)});
    };
    const auto number = [&](const char* name, double fallback) {
        const auto v = text(name);
        if (!v) return fallback;
        if (const auto n = parseNumber(*v)) return *n;
        fail(name, std::string(name) + "不是数：“" + *v + "”");
        return fallback;
    };
    // Here nullopt means only "not given". A malformed angle is reported and yields 0.0, so the
    // caller does not also report it as missing.
    const auto angle = [&](const char* name) -> std::optional<double> {
        const auto v = text(name);
        if (!v) return std::nullopt;
        const AngleParse a = parseAngle(*v);
        if (a.degrees) return a.degrees;
        fail(name, std::string(name) + "：" + a.error);
        return 0.0;
    };

    CoordinateSystem s;
    const auto ellipsoid = text("椭球");
    if (!ellipsoid) {
        fail("椭球", "没有椭球（CGCS2000、WGS 84、北京54、西安80 或 自定义）");
    } else if (withoutBlanks(*ellipsoid) == "自定义") {
        if (!text("长半轴a") || !text("扁率倒数")) fail("椭球", "自定义椭球须给出长半轴a和扁率倒数");
        // The empty name marks a custom ellipsoid, which systemItems writes as 自定义 again.
        s.ellipsoid = {"", number("长半轴a", 0), number("扁率倒数", 0)};
    } else if (const auto e = ellipsoidByName(*ellipsoid)) {
        // For a named ellipsoid the axis and flattening rows are not read, so edits to them have
        // no effect.
        s.ellipsoid = *e;
    } else {
        fail("椭球", "不认识的椭球“" + *ellipsoid + "”");
    }
    if (const auto l0 = angle("中央子午线"))
        s.centralMeridian = *l0;
    else if (!text("中央子午线"))
        fail("中央子午线", "没有中央子午线");
    if (const auto w = text("带宽")) {
        const std::string v = withoutBlanks(*w);
        if (v == "任意" || v == "0" || v == "任意带")
            s.zoneWidth = 0;
        else if (v == "3" || v == "3°")
            s.zoneWidth = 3;
        else if (v == "6" || v == "6°")
            s.zoneWidth = 6;
        else
            fail("带宽", "带宽应为 3、6 或 任意：“" + *w + "”");
    }
    s.scale = number("比例因子", 1);
    s.falseEasting = number("东偏", 500000);
    s.falseNorthing = number("北偏", 0);
    if (const auto z = text("y前加带号")) {
        const std::string v = withoutBlanks(*z);
        if (v == "是" || v == "1")
            s.zoneInY = true;
        else if (v == "否" || v == "0")
            s.zoneInY = false;
        else
            fail("y前加带号", "应为 是 或 否：“" + *z + "”");
    }
    s.projectionHeight = number("投影面高", 0);
    // Blank values count as not given: x0, y0 and a rotation with an empty scale make 3, which is
    // refused.
    const int gridItems = (text("局部网x0") ? 1 : 0) + (text("局部网y0") ? 1 : 0) +
                          (text("局部网旋转角") ? 1 : 0) + (text("局部网尺度") ? 1 : 0);
    if (gridItems == 4) {
        LocalGrid g;
        g.x0 = number("局部网x0", 0);
        g.y0 = number("局部网y0", 0);
        g.rotationDeg = angle("局部网旋转角").value_or(0);
        g.scale = number("局部网尺度", 1);
        s.localGrid = g;
    } else if (gridItems != 0) {
        fail("局部网x0", "局部网须给齐 x0、y0、旋转角、尺度四项（或都不给）");
    }
    // After an error the system may hold fallback values, such as a semi-major axis of 0, so
    // checking it would only add misleading messages.
    if (out.errors.empty()) {
        const std::string why = checkCoordinateSystem(s);
        if (!why.empty())
            out.errors.push_back({0, "", why});
        else
            out.system = s;
    }
    return out;
}

} // namespace cheheng::geodesy
