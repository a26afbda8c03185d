/*
 * Names the kinds and layouts and checks a whole structure table before it is set out. check goes
 * through the structures in order and passes each part to checkPart; both report through a
 * Checker, which stamps the position on the problem and appends it to one shared list. Nothing
 * stops at the first fault, so a table can return many problems, and an empty list means none of
 * these tests failed.
 */
#include "structure.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "route/stakes.h"

namespace cheheng::structures {

std::string kindName(PartKind kind) {
    switch (kind) {
    case PartKind::Piles:
        return "桩基";
    case PartKind::Cap:
        return "承台";
    case PartKind::Footing:
        return "基础";
    case PartKind::BackWall:
        return "台背";
    case PartKind::WingLine:
        return "翼墙";
    case PartKind::Culvert:
        return "涵洞";
    }
    // The switch has no default, so a compiler can warn of a kind added without a name; this
    // return covers values outside the enumerators.
    return {};
}

// An unnamed part goes by its kind, and this name also enters point names and the duplicate test
// in check.
std::string partName(const Part& part) {
    return part.name.empty() ? kindName(part.kind) : part.name;
}

std::string layoutName(Layout layout) {
    switch (layout) {
    case Layout::Skewed:
        return "斜交斜做";
    case Layout::Square:
        return "斜交正做";
    case Layout::Radial:
        return "径向";
    }
    return {};
}

namespace {

// A skew this close to the tangent leaves the structure's lines along the road.
constexpr double kLeastSkew = 0.1;

bool finite(FramePoint p) {
    return std::isfinite(p.d1) && std::isfinite(p.d2);
}

// Carries the structure index, part index and source line for the problems it reports; a part
// index of −1 means the structure itself.
struct Checker {
    std::vector<Problem>& out;
    int s = -1, p = -1, line = 0;
    void operator()(std::string column, std::string text) const {
        out.push_back({s, p, line, std::move(column), std::move(text)});
    }
};

void checkPart(const Part& part, const Checker& fault) {
    const std::string what = partName(part);
    // A part as far from its structure as a side stake may be from the road, no further.
    const auto near = [&](FramePoint p, const char* column) {
        // Left to the tests below, which report a value that is not a number in their own words.
        if (!finite(p)) return;
        for (const double d : {p.d1, p.d2})
            if (const std::string far = route::offsetFault(d); !far.empty()) {
                // Only the tail of offsetFault's message is kept, from 须 on. That character has to
                // be in the text, since substr throws when find returns npos. The return limits
                // this to one problem per point, even when d1 and d2 are both too far.
                fault(column, what + "的 d1、d2 离构造物中心过远：" + far.substr(far.find("须")));
                return;
            }
    };
    if (const auto* g = std::get_if<PileGrid>(&part.shape)) near(g->centre, "d1");
    if (const auto* r = std::get_if<Rectangle>(&part.shape)) near(r->centre, "d1");
    if (const auto* w = std::get_if<WallLine>(&part.shape)) {
        near(w->from, "d1");
        near(w->to, "d1终");
    }
    if (const auto* g = std::get_if<PileGrid>(&part.shape)) {
        if (g->rows < 1) fault("行数", what + "的行数须为 1 或更多");
        if (g->columns < 1) fault("列数", what + "的列数须为 1 或更多");
        if (!finite(g->centre)) fault("d1", what + "的中心不是数");
        // Spacing matters only between rows, so a single row may leave it at 0. The negated
        // comparison also catches NaN, which a plain <= 0 would let through.
        if (g->rows > 1 && !(g->rowSpacing > 0))
            fault("行距", what + "有 " + std::to_string(g->rows) + " 行，行距须大于 0");
        if (g->columns > 1 && !(g->columnSpacing > 0))
            fault("列距", what + "有 " + std::to_string(g->columns) + " 列，列距须大于 0");
    } else if (const auto* r = std::get_if<Rectangle>(&part.shape)) {
        if (!(r->length > 0) || !std::isfinite(r->length)) fault("长", what + "的长须大于 0");
        if (!(r->width > 0) || !std::isfinite(r->width)) fault("宽", what + "的宽须大于 0");
        if (!finite(r->centre)) fault("d1", what + "的中心不是数");
    } else if (const auto* w = std::get_if<WallLine>(&part.shape)) {
        if (!finite(w->from) || !finite(w->to))
            fault("d1", what + "的端点不是数");
        else if (w->from.d1 == w->to.d1 && w->from.d2 == w->to.d2)
            fault("d1终", what + "的两端是同一点");
    } else if (const auto* c = std::get_if<Culvert>(&part.shape)) {
        if (!std::isfinite(c->inlet) || !std::isfinite(c->outlet))
            fault("进口", what + "的进口或出口不是数");
        else if (c->inlet == c->outlet)
            fault("出口", what + "的进口与出口是同一点");
        if (!(c->width >= 0) || !std::isfinite(c->width)) fault("涵宽", what + "的涵宽须不小于 0");
        // Both ends get the same tests; the end's name is put in front of the column header,
        // giving 进口翼墙长 or 出口翼墙角.
        for (auto [wings, end] : {std::pair{&c->inletWings, "进口"}, std::pair{&c->outletWings, "出口"}}) {
            const std::string e = end;
            if (!(wings->length >= 0) || !std::isfinite(wings->length))
                fault(e + "翼墙长", what + e + "的翼墙长须不小于 0");
            if (!(wings->angle >= 0 && wings->angle < 180))
                fault(e + "翼墙角", what + e + "的翼墙角须在 0° 到 180° 之间");
        }
        if ((c->inletWings.length > 0 || c->outletWings.length > 0) && !(c->width > 0))
            fault("涵宽", what + "有八字墙，须给出涵宽（八字墙自涵洞两侧的角点起）");
    }
    if (part.top && !std::isfinite(*part.top)) fault("顶高程", what + "的顶高程不是数");
    if (part.bottom && !std::isfinite(*part.bottom)) fault("底高程", what + "的底高程不是数");
    // Equal levels pass, and a NaN compares false, so it is not reported a second time here.
    if (part.top && part.bottom && *part.top < *part.bottom) fault("顶高程", what + "的顶高程低于底高程");
}

} // namespace

std::vector<Problem> check(const StructureTable& table) {
    std::vector<Problem> out;
    std::set<std::string> names;
    std::size_t piles = 0; // of the whole table, told once where it passes the bound
    for (std::size_t i = 0; i < table.structures.size(); ++i) {
        const Structure& s = table.structures[i];
        Checker fault{out, static_cast<int>(i), -1, s.line};
        if (s.name.empty()) fault("构造物", "缺少构造物名称");
        // The first holder of a name goes unmarked and each later one is reported.
        if (!names.insert(s.name).second) fault("构造物", "构造物“" + s.name + "”出现两次");
        if (!std::isfinite(s.station.value)) fault("桩号", s.name + "的桩号不是数");
        if (!std::isfinite(s.offset))
            fault("偏距", s.name + "的偏距不是数");
        else if (const std::string far = route::offsetFault(s.offset); !far.empty())
            fault("偏距", s.name + "的" + far);
        // Keeps sin β away from 0, since the skewed frame divides by it: at 0.1 degrees a square
        // distance is already stretched about 573 times. NaN fails the test too.
        if (!(s.skew >= kLeastSkew && s.skew <= 180 - kLeastSkew))
            fault("右夹角", s.name + "的右夹角须在 0° 与 180° 之间（90° 为正交）");
        // The frame takes 90 for a radial structure whatever the table says, so another value
        // would otherwise be dropped without a word.
        if (s.layout == Layout::Radial && s.skew != 90)
            fault("右夹角", s.name + "为径向布置，轴线沿桩号处的法线，右夹角只能是 90°");
        std::set<std::string> parts;
        for (std::size_t k = 0; k < s.parts.size(); ++k) {
            const Checker partFault{out, static_cast<int>(i), static_cast<int>(k), s.parts[k].line};
            checkPart(s.parts[k], partFault);
            // Counting stops once the bound is passed, which keeps the problem to the part that
            // crossed it. Negative counts become 0 first, because the cast to an unsigned type
            // would make them huge.
            if (const auto* g = std::get_if<PileGrid>(&s.parts[k].shape); g && piles <= kMostPiles) {
                piles += static_cast<std::size_t>(std::max(g->rows, 0)) *
                         static_cast<std::size_t>(std::max(g->columns, 0));
                if (piles > kMostPiles)
                    partFault("行数", "到此处构造物表的桩已有 " + std::to_string(piles) + " 根，多于 " +
                                          std::to_string(kMostPiles) + " 根的上限（行数、列数是否写错）");
            }
            // Two parts of one name would give their points one name.
            if (!parts.insert(partName(s.parts[k])).second)
                partFault("名称", s.name + "有两个部件都叫“" + partName(s.parts[k]) + "”，请用名称列区分");
        }
    }
    return out;
}

} // namespace cheheng::structures
