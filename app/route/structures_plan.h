#pragma once
// The structures on the plan, on screen and on paper, in the plan's scene
// (PlanDrawing's coordinates): each axis through the structure's points, its caps
// and footings, wall lines and culverts as lines, its piles as small circles, its
// name at the reference point.
#include <QColor>
#include <QPainterPath>
#include <QString>
#include <vector>

#include "structures/setout.h"

class QGraphicsItem;

namespace cheheng {

struct PlanDrawing;

inline const QColor kStructureColour(190, 30, 30);

struct StructureDrawing {
    QPainterPath axes, outlines, piles; // scene metres; the piles' circles of their size
    struct Name {
        QPointF at; // the structure's reference point
        QString text;
    };
    std::vector<Name> names;
    bool empty() const { return names.empty(); }
};
StructureDrawing structureDrawing(const std::vector<structures::StructureSetout>& setouts,
                                  const PlanDrawing& drawing);

// The drawing as the screen plan's item; null where nothing is set out.
QGraphicsItem* structuresPlanItem(const std::vector<structures::StructureSetout>& setouts,
                                  const PlanDrawing& drawing);

} // namespace cheheng
