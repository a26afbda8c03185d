#pragma once
// The sheets of a plan on paper, laid along the route: the route cut into runs in
// its own order, each run on a sheet turned so that it crosses the sheet from left
// to right (its chord along the sheet's width), as long as the sheet holds it
// within a margin. Where the last run would come out short, the runs are made of
// equal length when each still fits, so that no sheet holds only a sliver.
#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <vector>

#include "plan_view.h"
#include "route/route.h"

namespace cheheng {

struct PlanSheet {
    double from = 0, to = 0; // the run of the route it shows, internal distances
    QPointF centre;          // the sheet's middle, scene coordinates (metres, y down)
    double angle = 0;        // radians: the scene direction that runs to the right across the sheet
    QSizeF size;             // metres across and down

    // A scene point in the sheet's frame: metres right and down from its centre.
    QPointF toSheet(QPointF scene) const;
    // From the scene to a page whose drawing area `area` shows the sheet at `unitsPerMetre`.
    QTransform toPage(const QRectF& area, double unitsPerMetre) const;
};

// The sheets of `size` metres for the route drawn as `drawing`; `margin` metres of
// each sheet's edge left free of the route (for the labels).
std::vector<PlanSheet> planSheets(const route::Route& route, const PlanDrawing& drawing, QSizeF size,
                                  double margin);

} // namespace cheheng
