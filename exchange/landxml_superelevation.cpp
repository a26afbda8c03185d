/*
 * Turns Superelevation elements into rows of four stations and a rate, and writes a route's curves
 * back as such elements. Reading first gathers an element's values, fills absent ends from its
 * attributes, then converts the stations through the stationing; a problem costs that element its
 * row, and the loop goes on with the next. The names tested in holdsSuperelevation are the child
 * names the reader takes, so the two lists must change together.
 */
#include "landxml_superelevation.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "core/number_text.h"

namespace cheheng::exchange::landxml {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The shortest text that reads back as the same double.
std::string numberText(double v) {
    char buffer[64];
    // The buffer has room for the shortest form of any double, so the error code is not looked at.
    // to_chars writes no terminating zero, hence the end from r.ptr. Negative zero equals 0 and is
    // written as 0.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v == 0 ? 0.0 : v);
    return std::string(buffer, r.ptr);
}

} // namespace

std::vector<route::SuperelevationRow>
readSuperelevation(const std::vector<pugi::xml_node>& nodes, const route::Stationing& stationing,
                   const std::function<std::string_view(const pugi::xml_node&)>& local,
                   const std::function<int(const pugi::xml_node&)>& lineOf,
                   std::vector<std::pair<int, std::string>>& errors,
                   std::vector<std::pair<int, std::string>>& warnings) {
    std::vector<route::SuperelevationRow> out;
    int number = 0;
    for (const pugi::xml_node& node : nodes) {
        // Counted before any check, so the number in a message is the element's place among all
        // the nodes given, those left out included.
        const std::string owner = "第" + std::to_string(++number) + "个超高 Superelevation";
        const int line = lineOf(node);
        std::optional<double> sta[4], rate;
        const char* names[4] = {"BeginRunoutSta", "FullSuperSta", "RunoffSta", "EndofRunoutSta"};
        // Once false, the element gives no row and the checks for missing values below stay quiet,
        // so that a value already reported as no number is not reported again as missing.
        bool sound = true;
        for (const pugi::xml_node& c : node.children()) {
            if (c.type() != pugi::node_element) continue;
            const std::string_view name = local(c);
            std::optional<double>* into = nullptr;
            for (int k = 0; k < 4; ++k)
                if (name == names[k]) into = &sta[k];
            if (name == "FullSuperelev") into = &rate;
            if (!into) continue; // BeginRunoffSta, StartofRunoutSta, AdverseSE: the model's own
            const std::optional<double> v = parseNumber(trimmed(c.child_value()));
            if (!v || !std::isfinite(*v)) {
                errors.emplace_back(lineOf(c), owner + "的 " + std::string(name) + " 不是数");
                sound = false;
            }
            *into = v;
        }
        // Without a BeginRunoutSta the run-off begins at the element's staStart, and
        // ends at its staEnd without an EndofRunoutSta.
        if (!sta[0])
            if (const std::optional<double> v = parseNumber(trimmed(node.attribute("staStart").value())))
                sta[0] = v;
        if (!sta[3])
            if (const std::optional<double> v = parseNumber(trimmed(node.attribute("staEnd").value())))
                sta[3] = v;
        // Names only the first absent station: with FullSuperSta and RunoffSta both missing, the
        // warning is for FullSuperSta.
        for (int k = 0; k < 4; ++k)
            if (!sta[k] && sound) {
                warnings.emplace_back(line, owner + "缺少 " + std::string(names[k]) + "，未读");
                sound = false;
            }
        if (!rate && sound) {
            warnings.emplace_back(line, owner + "缺少超高横坡度 FullSuperelev，未读");
            sound = false;
        }
        if (!sound) continue;
        route::SuperelevationRow row;
        row.line = line;
        // The sign is dropped: -6 and 6 both give a rate of 6.
        row.rate = std::abs(*rate);
        std::optional<route::StationValue>* into[4] = {&row.runoffStart, &row.fullStart, &row.fullEnd,
                                                       &row.runoffEnd};
        try {
            // toStation may throw at any of the four stations; the row, perhaps half filled, is
            // then abandoned before it reaches `out`.
            for (int k = 0; k < 4; ++k)
                *into[k] = stationing.toStation(*sta[k]);
        } catch (const route::OutOfRoute& e) {
            errors.emplace_back(line, owner + "：" + e.what());
            continue;
        }
        out.push_back(row);
    }
    return out;
}

bool holdsSuperelevation(const pugi::xml_node& node,
                         const std::function<std::string_view(const pugi::xml_node&)>& local) {
    for (const pugi::xml_node& c : node.children()) {
        if (c.type() != pugi::node_element) continue;
        const std::string_view name = local(c);
        if (name == "BeginRunoutSta" || name == "FullSuperSta" || name == "RunoffSta" ||
            name == "EndofRunoutSta" || name == "FullSuperelev")
            return true;
    }
    return false;
}

void writeSuperelevation(pugi::xml_node alignment, const route::Route& route) {
    const route::Superelevation* se = route.superelevation();
    if (!se) return;
    for (const route::CurveSuper& c : se->curves()) {
        // The negated comparison skips a NaN rate as well as zero and negative ones.
        if (!(c.rate > 0)) continue;
        pugi::xml_node n = alignment.append_child("Superelevation");
        // With entryStart 100, entryLength 50, exitStart 300 and exitLength 50, the element runs
        // from 100 to 350 and is at full rate from 150 to 300.
        const double end = c.exitStart + c.exitLength;
        n.append_attribute("staStart").set_value(numberText(c.entryStart).c_str());
        n.append_attribute("staEnd").set_value(numberText(end).c_str());
        // A level station the model does not give is left out, not written as an empty element.
        auto add = [&](const char* name, std::optional<double> v) {
            if (v) n.append_child(name).text().set(numberText(*v).c_str());
        };
        add("BeginRunoutSta", c.entryStart);
        add("BeginRunoffSta", se->levelOuterSide(c, true));
        add("FullSuperSta", c.entryStart + c.entryLength);
        add("FullSuperelev", c.rate);
        add("RunoffSta", c.exitStart);
        add("StartofRunoutSta", se->levelOuterSide(c, false));
        add("EndofRunoutSta", end);
    }
}

} // namespace cheheng::exchange::landxml
