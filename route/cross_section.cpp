/*
 * Turns a table of cross-section rows into sections that can be asked for at a distance along the
 * route. make places each row through the stationing and gathers the refusals of the whole table,
 * handing out a CrossSection only if there are none. at depends on the strictly rising distances
 * make enforces, both for its bisection and for its division; dropAt builds on at.
 */
#include "cross_section.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/number_text.h"

namespace cheheng::route {
namespace {

constexpr double kEdgeTolerance = 1e-6;

// Only width and crossfall vary with t. The fill and cut slopes are copied from a, so they hold
// from their row up to the next one.
SideSection between(const SideSection& a, const SideSection& b, double t) {
    SideSection s = a;
    s.width = a.width + (b.width - a.width) * t;
    s.crossfall = a.crossfall + (b.crossfall - a.crossfall) * t;
    return s;
}

// A row is named by its station as written, the zone added where one is given.
std::string typedStation(const StationValue& s) {
    std::string text = plainNumber(s.value);
    if (s.zone > 0) text += "#" + std::to_string(s.zone);
    return text;
}

} // namespace

Built<CrossSection> CrossSection::make(const SectionTable& table, const Stationing& stationing) {
    Built<CrossSection> out;
    const auto& rows = table.rows;
    if (rows.empty()) {
        out.errors.push_back({Table::Sections, -1, 0, "", "横断面表没有数据行"});
        return out;
    }
    auto refuse = [&](std::size_t row, const char* column, std::string text) {
        out.errors.push_back(
            {Table::Sections, static_cast<int>(row), rows[row].line, column, std::move(text)});
    };
    CrossSection cs;
    std::optional<double> previous; // the last placed row's distance
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SectionRow& r = rows[i];
        std::optional<double> distance;
        std::string name = "桩号 " + typedStation(r.station) + " 一行";
        if (!std::isfinite(r.station.value)) {
            refuse(i, "桩号", "横断面的桩号不是数");
        } else {
            try {
                // A station off the route becomes a refusal of this row; distance then stays
                // empty, which skips the order check but not the checks of the other columns.
                distance = stationing.toDistance(r.station);
                name = "桩号 " + stationing.format(*distance) + " 一行";
            } catch (const OutOfRoute& e) {
                refuse(i, "桩号", "横断面的桩号：" + std::string(e.what()));
            }
        }
        if (distance && previous && *distance <= *previous)
            refuse(i, "桩号",
                   name + "的桩号不大于前一行的 " + stationing.format(*previous) + "：横断面桩号须逐行增大");
        // Moves on even after a refusal, so each row is compared with the last one placed: for
        // 100, 300, 200, 250 only 200 is refused.
        if (distance) previous = distance;

        auto width = [&](double w, const char* column) {
            if (!std::isfinite(w))
                refuse(i, column, name + "的" + column + "不是数");
            else if (w < 0)
                refuse(i, column, name + "的" + column + "不能为负（" + plainNumber(w) + "）");
        };
        auto crossfall = [&](double c, const char* column) {
            if (!std::isfinite(c)) refuse(i, column, name + "的" + column + "不是数");
        };
        // An absent slope passes; only a given one must be finite and above zero.
        auto slope = [&](const std::optional<double>& m, const char* column) {
            if (m && !(std::isfinite(*m) && *m > 0))
                refuse(i, column,
                       name + "的" + column + "须为正数（1:m 的 m，现为 " + plainNumber(*m) + "）");
        };
        width(r.leftWidth, "左宽");
        crossfall(r.leftCrossfall, "左横坡");
        width(r.rightWidth, "右宽");
        crossfall(r.rightCrossfall, "右横坡");
        slope(r.leftFill, "左填方坡率");
        slope(r.leftCut, "左挖方坡率");
        slope(r.rightFill, "右填方坡率");
        slope(r.rightCut, "右挖方坡率");
        if (distance)
            cs.rows_.push_back({*distance,
                                {{r.leftWidth, r.leftCrossfall, r.leftFill, r.leftCut},
                                 {r.rightWidth, r.rightCrossfall, r.rightFill, r.rightCut}}});
    }
    if (out.errors.empty()) out.value = std::move(cs);
    return out;
}

std::optional<SectionAt> CrossSection::at(double distance) const {
    // Written as a negated >= so that a distance that is not a number also gives no section.
    if (rows_.empty() || !(distance >= rows_.front().distance)) return std::nullopt;
    // The last row at or before the distance, by bisection.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), distance,
                               [](double d, const Row& r) { return d < r.distance; });
    const Row& a = *(it - 1);
    // From the last row onwards its section holds unchanged.
    if (it == rows_.end()) return a.section;
    const Row& b = *it;
    // With rows at 100 and 120 and widths 3.5 and 4.5, distance 105 gives t = 0.25 and width 3.75.
    const double t = (distance - a.distance) / (b.distance - a.distance);
    return SectionAt{between(a.section.left, b.section.left, t),
                     between(a.section.right, b.section.right, t)};
}

std::optional<double> CrossSection::dropAt(double distance, double offset) const {
    const std::optional<SectionAt> s = at(distance);
    if (!s) return std::nullopt;
    const SideSection& side = offset < 0 ? s->left : s->right;
    const double across = std::abs(offset);
    // A point found on the edge by an inverse lies there only to its rounding.
    if (across > side.width + kEdgeTolerance) return std::nullopt;
    // The crossfall is in percent and positive downwards from the centre: 2 at offset -3 gives
    // 0.06 on the left side.
    return side.crossfall / 100 * across;
}

} // namespace cheheng::route
