/*
 * Turns set-out structures into painter paths and name labels in the plan's scene coordinates, and
 * for the screen into one graphics item. structureDrawing walks each structure's points in runs
 * that share a part index and draws each run by its part's kind; structuresPlanItem calls it and
 * groups the resulting paths and labels. Nothing is kept between calls, so a changed set-out needs
 * a fresh call and a fresh item.
 */
#include <QBrush>
#include <QFont>
#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <map>
#include <string>

#include "structures_plan.h"

#include "plan_view.h"
#include "shown_text.h"

namespace cheheng {
namespace {

// The radius of a pile's circle on the plan, metres: a bored pile's order of size.
constexpr double kPileRadius = 0.6;
// How far the drawn axis runs beyond the structure's outermost points, metres.
constexpr double kAxisBeyond = 3;

QPen pen(Qt::PenStyle style = Qt::SolidLine, double width = 1.5) {
    QPen p(kStructureColour, width, style);
    // A cosmetic pen keeps its width in pixels at every zoom; otherwise 1.5 would mean one and a
    // half metres of the scene.
    p.setCosmetic(true);
    return p;
}

} // namespace

StructureDrawing structureDrawing(const std::vector<structures::StructureSetout>& setouts,
                                  const PlanDrawing& drawing) {
    StructureDrawing out;
    QPainterPath &outlines = out.outlines, &axes = out.axes, &piles = out.piles;
    for (const structures::StructureSetout& s : setouts) {
        // A structure without a frame or points adds neither axis nor name, so front() below has a
        // point to return.
        if (!s.frame || s.points.empty()) continue;
        const structures::Frame& f = *s.frame;
        const auto scene = [&](route::Point p) { return drawing.toScene(p); };
        // Both limits start at 0, so the axis takes in the frame's origin even when the points lie
        // to one side: points at d1 4 and 10 give an axis from -3 to 13.
        double least = 0, most = 0;
        for (const structures::SetoutPoint& p : s.points) {
            least = std::min(least, p.at.d1);
            most = std::max(most, p.at.d1);
        }
        axes.moveTo(scene(f.place({least - kAxisBeyond, 0})));
        axes.lineTo(scene(f.place({most + kAxisBeyond, 0})));
        // The points of each part in their order, drawn by the part's kind.
        std::size_t k = 0;
        // Each pass takes the run from k up to end. Part indices 0, 0, 0, 0, 1, 1 give the runs 0
        // to 3 and 4 to 5. This relies on a part's points lying next to each other; a part split
        // in two would be judged by the count of each piece.
        while (k < s.points.size()) {
            const int index = s.points[k].partIndex;
            std::size_t end = k;
            while (end < s.points.size() && s.points[end].partIndex == index)
                ++end;
            const auto at = [&](std::size_t i) { return scene(s.points[k + i].point); };
            const std::size_t count = end - k;
            // A point with a negative index belongs to no part: it stretches the axis but draws no
            // shape, and must not index parts.
            if (index >= 0) {
                switch (s.structure->parts[static_cast<std::size_t>(index)].kind) {
                case structures::PartKind::Piles:
                    for (std::size_t i = 0; i < count; ++i)
                        piles.addEllipse(at(i), kPileRadius, kPileRadius);
                    break;
                case structures::PartKind::Cap:
                case structures::PartKind::Footing:
                    // The first corner is repeated because addPolygon leaves its path open. The
                    // points must come in order round the edge; a count other than four draws
                    // nothing.
                    if (count == 4) outlines.addPolygon(QPolygonF{at(0), at(1), at(2), at(3), at(0)});
                    break;
                case structures::PartKind::BackWall:
                case structures::PartKind::WingLine:
                    if (count == 2) {
                        outlines.moveTo(at(0));
                        outlines.lineTo(at(1));
                    }
                    break;
                case structures::PartKind::Culvert: {
                    // The barrel's sides and ends, and each wing wall from its
                    // corner, found by their names (setout.h).
                    std::map<std::string, QPointF> named;
                    // Should two points share a name, the later one is kept.
                    for (std::size_t i = 0; i < count; ++i)
                        named[s.points[k + i].name] = at(i);
                    const std::string n = s.structure->name;
                    const auto line = [&](const std::string& a, const std::string& b) {
                        const auto from = named.find(a), to = named.find(b);
                        // A name not found just leaves its line out, so a culvert without wing
                        // wall points still gets its barrel.
                        if (from == named.end() || to == named.end()) return;
                        outlines.moveTo(from->second);
                        outlines.lineTo(to->second);
                    };
                    // For a structure named A, side -1 joins A-进口-1 to A-出口-1, then A-进口-1 to
                    // A-进口八字墙-1, and likewise at the outlet.
                    for (const std::string side : {"-1", "-2"}) {
                        line(n + "-进口" + side, n + "-出口" + side);
                        for (const std::string which : {"进口", "出口"})
                            line(n + "-" + which + side, n + "-" + which + "八字墙" + side);
                    }
                    for (const std::string which : {"进口", "出口"})
                        line(n + "-" + which + "-1", n + "-" + which + "-2");
                    break;
                }
                }
            }
            k = end;
        }
        // One name goes in for each structure drawn, which is why empty() can judge the whole
        // drawing by the names.
        out.names.push_back({scene(s.points.front().point), qs(s.structure->name)});
    }
    return out;
}

// The group comes back without a scene or parent, so the caller owns it until it is added to a
// scene; deleting it deletes its children.
QGraphicsItem* structuresPlanItem(const std::vector<structures::StructureSetout>& setouts,
                                  const PlanDrawing& drawing) {
    const StructureDrawing d = structureDrawing(setouts, drawing);
    if (d.empty()) return nullptr;
    auto* group = new QGraphicsItemGroup;
    for (const StructureDrawing::Name& name : d.names) {
        auto* label = new QGraphicsSimpleTextItem(name.text);
        label->setBrush(QBrush(kStructureColour));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        // The label keeps its size on screen while its position still follows the scene.
        label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        label->setPos(name.at);
        // This value ranks the label among the group's children, above the paths at 0; the group's
        // own 5 ranks it against the scene's other items.
        label->setZValue(6);
        group->addToGroup(label);
    }
    auto* axisItem = new QGraphicsPathItem(d.axes);
    axisItem->setPen(pen(Qt::DashDotLine, 1));
    auto* outlineItem = new QGraphicsPathItem(d.outlines);
    outlineItem->setPen(pen());
    auto* pileItem = new QGraphicsPathItem(d.piles);
    pileItem->setPen(pen(Qt::SolidLine, 1));
    pileItem->setBrush(
        QBrush(QColor(kStructureColour.red(), kStructureColour.green(), kStructureColour.blue(), 70)));
    group->addToGroup(axisItem);
    group->addToGroup(outlineItem);
    group->addToGroup(pileItem);
    group->setZValue(5);
    return group;
}

} // namespace cheheng
