#include "plan_view.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/station_text.h"

namespace cheheng {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;
// Zoom limits, pixels per metre.
constexpr double kMostPixelsPerMetre = 500;
constexpr double kFewestPixelsPerMetre = 1e-5;
// A press that moves less than this is a click.
constexpr int kClickSlack = 4;
// The most cells a paint of the stakes keeps a map of (an A4 page at 600 dpi has
// 35 million pixels).
constexpr double kMostMappedPixels = 40e6;

const QColor kStraightColour(30, 30, 30);
const QColor kArcColour(210, 30, 30);
const QColor kTransitionColour(20, 110, 220);

QPen cosmeticPen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, width, style);
    pen.setCosmetic(true);
    return pen;
}

// The screen direction square to the right of an azimuth (north up, east right).
QPointF rightNormal(double azimuthDeg) {
    const double a = azimuthDeg * kDegree;
    return {std::cos(a), std::sin(a)};
}

// The scene an item of marks drawn a few pixels wide claims around the bounds
// of its marks: the marks keep their size in pixels whatever the zoom, so room
// for them is taken in paint(), and the item claims the scene around them.
QRectF roomAround(const QRectF& bounds) {
    const double room = std::max({bounds.width(), bounds.height(), 100.0});
    return bounds.adjusted(-room, -room, room, room);
}

// The exposed part of a paint widened by a margin of `pixels` device pixels,
// none where the painter's transform shrinks the scene to nothing.
std::optional<QRectF> exposedWithin(const QTransform& t, const QStyleOptionGraphicsItem* option,
                                    double pixels) {
    const double ppm = std::hypot(t.m11(), t.m12());
    if (!(ppm > 0)) return std::nullopt;
    const double m = pixels / ppm;
    return option->exposedRect.adjusted(-m, -m, m, m);
}

// The centre line, each element in the colour of its kind. Drawn from the points
// within the exposed part only, and of those only the ones that lie at least a
// pixel from the last one drawn, so that a frame of the whole route strokes about
// as many segments as it has pixels of line, not every point of every element.
class CentreLineItem : public QGraphicsItem {
  public:
    explicit CentreLineItem(const PlanDrawing& drawing) : line_(drawing.polyline), runs_(drawing.runs) {
        bounds_ = line_.boundingRect();
    }
    QRectF boundingRect() const override { return roomAround(bounds_); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        const QTransform t = painter->worldTransform();
        const std::optional<QRectF> within = exposedWithin(t, option, 4);
        if (!within) return;
        const QRectF exposed = *within;
        painter->save();
        painter->resetTransform();
        for (int kind = 0; kind < 3; ++kind) {
            QPen pen(planColour(static_cast<route::ElementKind>(kind)), 2.2);
            pen.setCosmetic(true);
            painter->setPen(pen);
            for (const PlanDrawing::Run& run : runs_) {
                if (static_cast<int>(run.kind) != kind) continue;
                shown_.clear();
                for (int k = run.first; k < run.last; ++k) {
                    const QPointF a = line_[k], b = line_[k + 1];
                    const QRectF box = QRectF(a, b).normalized();
                    if (!exposed.intersects(box.adjusted(-1e-9, -1e-9, 1e-9, 1e-9))) {
                        flush(painter); // the line leaves the exposed part
                        continue;
                    }
                    if (shown_.empty()) shown_.push_back(t.map(a));
                    const QPointF q = t.map(b);
                    const QPointF step = q - shown_.back();
                    if (std::abs(step.x()) + std::abs(step.y()) >= 1.0 || k + 1 == run.last)
                        shown_.push_back(q);
                }
                flush(painter);
            }
        }
        painter->restore();
    }

  private:
    void flush(QPainter* painter) {
        if (shown_.size() >= 2) painter->drawPolyline(shown_.data(), static_cast<int>(shown_.size()));
        shown_.clear();
    }
    QPolygonF line_;
    std::vector<PlanDrawing::Run> runs_;
    QRectF bounds_;
    std::vector<QPointF> shown_; // the device points of one stretch under way
};

// The stakes of a stake list: a single item that draws every stake within the
// exposed part as a dot of a few pixels, whatever the zoom.
class StakesItem : public QGraphicsItem {
  public:
    StakesItem(const StakeMarks& marks, const PlanDrawing& drawing) {
        setFlag(ItemUsesExtendedStyleOption);
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        auto place = [&](const std::vector<route::Point>& from, std::vector<QPointF>& to) {
            to.reserve(from.size());
            for (const route::Point& p : from) {
                const QPointF s = drawing.toScene(p);
                to.push_back(s);
                x0 = std::min(x0, s.x());
                y0 = std::min(y0, s.y());
                x1 = std::max(x1, s.x());
                y1 = std::max(y1, s.y());
            }
        };
        place(marks.side, side_);
        place(marks.centre, centre_);
        if (x0 <= x1) bounds_ = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
    QRectF boundingRect() const override { return roomAround(bounds_); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        const QTransform t = painter->worldTransform();
        const std::optional<QRectF> within = exposedWithin(t, option, 6);
        if (!within) return;
        const QRectF exposed = *within;
        painter->save();
        painter->resetTransform();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // A dot a cell of the dot's width less a pixel: a stake whose cell already
        // has a dot adds nothing to the picture (the dots overlap), so that a list of
        // millions of stakes seen whole draws about as many dots as the route has
        // cells along it (side stakes alternate left and right, so the stake before
        // is seldom in the same cell). Where the device has more pixels than the map
        // may hold (a page at a printer's resolution), the cells are larger.
        const QRect area = t.mapRect(exposed).toAlignedRect();
        const double pixels = static_cast<double>(area.width()) * static_cast<double>(area.height());
        const double least = pixels > kMostMappedPixels ? std::sqrt(pixels / kMostMappedPixels) : 1;
        auto draw = [&](const std::vector<QPointF>& points, const QColor& colour, double size) {
            const double cell = std::max(least, size - 1);
            const int columns = static_cast<int>(area.width() / cell) + 1;
            const int rows = static_cast<int>(area.height() / cell) + 1;
            shown_.clear();
            taken_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), false);
            // The view's transform is affine (north up, no perspective): written
            // out, with the cell's reciprocal, for the millions of stakes a frame
            // may go through.
            const double x0 = exposed.left(), x1 = exposed.right(), y0 = exposed.top(), y1 = exposed.bottom();
            const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22(), dx = t.dx(), dy = t.dy();
            const double perCell = 1 / cell, left = area.left(), top = area.top();
            for (const QPointF& p : points) {
                const double px = p.x(), py = p.y();
                if (!(px >= x0 && px <= x1 && py >= y0 && py <= y1)) continue;
                const QPointF q(m11 * px + m21 * py + dx, m12 * px + m22 * py + dy);
                const int column = static_cast<int>((q.x() - left) * perCell);
                const int row = static_cast<int>((q.y() - top) * perCell);
                if (column >= 0 && column < columns && row >= 0 && row < rows) {
                    const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                           static_cast<std::size_t>(column);
                    if (taken_[at]) continue;
                    taken_[at] = true;
                }
                shown_.push_back(q);
            }
            if (shown_.empty()) return;
            QPen pen(colour, size, Qt::SolidLine, Qt::RoundCap);
            painter->setPen(pen);
            painter->drawPoints(shown_.data(), static_cast<int>(shown_.size()));
        };
        draw(side_, kSideStakeColour, 4);
        draw(centre_, kCentreStakeColour, 5);
        painter->restore();
    }

  private:
    std::vector<QPointF> centre_, side_;
    std::vector<QPointF> shown_; // the points of one paint, in device pixels
    std::vector<bool> taken_;    // the cells of one paint that have a dot
    QRectF bounds_;
};

} // namespace

QColor planColour(route::ElementKind kind) {
    switch (kind) {
    case route::ElementKind::Straight:
        return kStraightColour;
    case route::ElementKind::Arc:
        return kArcColour;
    case route::ElementKind::Transition:
        return kTransitionColour;
    }
    return kStraightColour;
}

PlanDrawing planDrawing(const route::Route& route) {
    PlanDrawing d;
    const route::Alignment& plan = route.plan();
    const auto elements = plan.elements();
    d.origin = elements.front().origin;

    // The centre line: one path for each kind of element.
    for (const route::Element& e : elements) {
        const double turn = std::max(std::abs(e.startCurvature), std::abs(e.endCurvature)) * e.length;
        int n = 1;
        if (e.kind() != route::ElementKind::Straight)
            n = static_cast<int>(
                std::clamp(std::max(std::ceil(turn / 0.004), std::ceil(e.length / 5)), 4.0, 4000.0));
        QPainterPath& path = d.lines[static_cast<int>(e.kind())];
        path.moveTo(d.toScene(e.origin));
        if (d.polyline.isEmpty()) d.polyline << d.toScene(e.origin);
        d.runs.push_back({e.kind(), static_cast<int>(d.polyline.size()) - 1, 0});
        for (int k = 1; k <= n; ++k) {
            const double at = k == n ? e.end() : e.start + e.length * k / n;
            const QPointF p = d.toScene(plan.at(std::min(at, plan.endDistance())).centre);
            path.lineTo(p);
            d.polyline << p;
        }
        d.runs.back().last = static_cast<int>(d.polyline.size()) - 1;
    }
    d.bounds = d.lines[0].boundingRect() | d.lines[1].boundingRect() | d.lines[2].boundingRect();

    // Tangents through the JDs, and the JDs of the curves.
    if (const auto* jd = std::get_if<route::JdTable>(&route.tables().plan)) {
        for (std::size_t i = 0; i < jd->rows.size(); ++i) {
            const QPointF p = d.toScene(jd->rows[i].point);
            if (i == 0)
                d.tangents.moveTo(p);
            else
                d.tangents.lineTo(p);
        }
        d.bounds |= d.tangents.boundingRect();
        for (const route::CurveElements& c : plan.curves())
            d.jds.push_back({d.toScene(c.point), QPointF(0, -1), QString::fromStdString(c.name), 0});
    }

    // Every 100 m, labelled on the right; each kilometre before the hundreds.
    for (const auto& [distance, value] :
         roundStations(route, 100, plan.startDistance(), plan.endDistance())) {
        const route::PlanPoint at = plan.at(distance);
        const bool km = std::fmod(std::abs(value), 1000) < 1e-6;
        d.ticks.push_back({d.toScene(at.centre), rightNormal(at.azimuth),
                           QString::fromStdString(route.format(distance, 0)), km ? 1 : 2});
    }

    // The key points, labelled on the left.
    for (const route::KeyPoint& k : plan.keyPoints())
        d.keys.push_back({d.toScene(k.point), -rightNormal(k.azimuth),
                          QString::fromStdString(k.name) + QLatin1Char(' ') +
                              QString::fromStdString(route.format(k.distance)),
                          0});
    return d;
}

double niceStep(double least) {
    if (!(least > 0) || !std::isfinite(least)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= least) return m * power;
    return 10 * power;
}

std::vector<std::pair<double, double>> roundStations(const route::Route& route, double step, double from,
                                                     double to) {
    std::vector<std::pair<double, double>> out;
    if (!(step > 0) || !(to >= from)) return out;
    const route::Stationing& st = route.stationing();
    double lo = st.toStation(from).value, hi = st.toStation(to).value;
    for (const route::Equation& e : st.equations())
        if (e.distance >= from && e.distance <= to) {
            lo = std::min({lo, e.ahead, e.back});
            hi = std::max({hi, e.ahead, e.back});
        }
    const double first = std::ceil(lo / step), last = std::floor(hi / step);
    if (!(last - first < 200000)) return out; // more than the view could ever show
    for (double k = first; k <= last; ++k) {
        const double value = k * step;
        for (double d : st.readings(value))
            if (d >= from - 1e-9 && d <= to + 1e-9) out.emplace_back(d, value);
    }
    std::sort(out.begin(), out.end());
    return out;
}

PlanView::PlanView(QWidget* parent) : QGraphicsView(parent), scene_(new QGraphicsScene(this)) {
    setObjectName(QStringLiteral("planView"));
    setScene(scene_);
    setRenderHint(QPainter::Antialiasing);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    // The north arrow and the scale bar stand still on the viewport: the whole
    // viewport is drawn again, never scrolled.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setBackgroundBrush(QColor(252, 252, 248));
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::CrossCursor);
    setMinimumSize(200, 150);
}

QPointF PlanView::toScene(route::Point p) const {
    return drawing_.toScene(p);
}

route::Point PlanView::fromScene(QPointF s) const {
    return drawing_.fromScene(s);
}

double PlanView::pixelsPerMetre() const {
    return transform().m11();
}

void PlanView::setRoute(std::shared_ptr<const route::Route> route, bool stale) {
    const bool same = route == route_;
    stale_ = stale;
    if (!same) {
        route_ = std::move(route);
        rebuild();
        if (followFit_) fit();
    }
    viewport()->update();
}

void PlanView::rebuild() {
    labels_.clear();
    hundredTicks_.clear();
    mark_ = nullptr;
    overlay_ = nullptr;
    stakesItem_ = nullptr;
    stakes_.reset();
    scene_->clear();
    if (!route_) {
        drawing_ = {};
        bounds_ = {};
        return;
    }
    drawing_ = planDrawing(*route_);
    const PlanDrawing& d = drawing_;
    auto* line = new CentreLineItem(d);
    line->setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    line->setZValue(2);
    scene_->addItem(line);
    bounds_ = d.bounds;

    // Tangents dashed, with the JDs marked.
    if (!d.tangents.isEmpty())
        scene_->addPath(d.tangents, cosmeticPen(kPlanTangentColour, 1, Qt::DashLine))->setZValue(1);
    for (const PlanDrawing::Mark& m : d.jds) {
        auto* dot = scene_->addEllipse(-3, -3, 6, 6, cosmeticPen(kPlanTangentColour, 1), QBrush(Qt::white));
        dot->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        dot->setPos(m.at);
        dot->setZValue(3);
        addLabel(m.label, m.at, m.normal, 0, kPlanTangentColour);
    }

    // Every 100 m a tick across the line, longer at each kilometre.
    for (const PlanDrawing::Mark& m : d.ticks) {
        const bool km = m.priority == 1;
        const double half = km ? 8 : 5;
        auto* tick = scene_->addLine(QLineF(-m.normal * half, m.normal * half),
                                     cosmeticPen(kPlanStationColour, km ? 1.6 : 1));
        tick->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        tick->setPos(m.at);
        tick->setZValue(3);
        if (!km) hundredTicks_.push_back(tick);
        addLabel(m.label, m.at, m.normal, m.priority, kPlanStationColour);
    }

    for (const PlanDrawing::Mark& m : d.keys) {
        auto* dot = scene_->addEllipse(-3.5, -3.5, 7, 7, cosmeticPen(kPlanKeyColour, 1.4), QBrush(Qt::white));
        dot->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        dot->setPos(m.at);
        dot->setZValue(4);
        addLabel(m.label, m.at, m.normal, 0, kPlanKeyColour);
    }

    // Room around the route to pan into.
    const double size = std::max({bounds_.width(), bounds_.height(), 50.0});
    bounds_ = bounds_.adjusted(-1, -1, 1, 1);
    scene_->setSceneRect(bounds_.adjusted(-2 * size, -2 * size, 2 * size, 2 * size));
    scheduleDeclutter();
}

void PlanView::setStakes(std::shared_ptr<const StakeMarks> stakes) {
    if (stakesItem_) {
        scene_->removeItem(stakesItem_);
        delete stakesItem_;
        stakesItem_ = nullptr;
    }
    stakes_ = route_ ? std::move(stakes) : nullptr;
    if (stakes_) {
        stakesItem_ = new StakesItem(*stakes_, drawing_);
        stakesItem_->setZValue(3.5);
        scene_->addItem(stakesItem_);
    }
    viewport()->update();
}

void PlanView::addLabel(const QString& text, QPointF at, QPointF normal, int priority, const QColor& colour) {
    auto* label = scene_->addSimpleText(text);
    label->setBrush(colour);
    QFont font = label->font();
    font.setPointSizeF(priority == 2 ? 8 : 9);
    label->setFont(font);
    label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    label->setPos(at);
    // Away from the line along the normal, the text on the side it points to.
    const QRectF r = label->boundingRect();
    const QPointF gap = normal * 10;
    const double dx = normal.x() < -0.3 ? -r.width() : (normal.x() > 0.3 ? 0 : -r.width() / 2);
    const double dy = normal.y() < -0.3 ? -r.height() : (normal.y() > 0.3 ? 0 : -r.height() / 2);
    label->setTransform(QTransform::fromTranslate(gap.x() + dx, gap.y() + dy));
    label->setZValue(5);
    labels_.push_back({label, priority});
}

QStringList PlanView::shownLabels() const {
    QStringList out;
    for (const Label& l : labels_)
        if (l.item->isVisible()) out << static_cast<QGraphicsSimpleTextItem*>(l.item)->text();
    return out;
}

QRect PlanView::labelRect(const Label& l) const {
    const QPoint anchor = mapFromScene(l.item->pos());
    return l.item->transform()
        .mapRect(l.item->boundingRect())
        .toAlignedRect()
        .translated(anchor)
        .adjusted(-2, -1, 2, 1);
}

std::vector<QRect> PlanView::shownLabelRects() const {
    std::vector<QRect> out;
    for (const Label& l : labels_)
        if (l.item->isVisible()) out.push_back(labelRect(l));
    return out;
}

void PlanView::scheduleDeclutter() {
    if (declutterPending_) return;
    declutterPending_ = true;
    QTimer::singleShot(0, this, [this] {
        declutterPending_ = false;
        declutter();
    });
}

// Shows the labels that do not cover one shown before them, by priority and then
// along the route; ticks of every 100 m only while they stand apart.
QRect PlanView::legendRect(QPoint corner) const {
    const int rows = 3 + (stakes_ ? 2 : 0);
    const QSize size(96, rows * 16 + 8);
    const QRect view = viewport()->rect();
    return corner.x() == 0
               ? QRect(view.topLeft(), size)
               : QRect(QPoint(view.right() - size.width(), view.bottom() - size.height() - 34), size);
}

void PlanView::placeLegend() {
    // Top left unless the route passes there more than at the bottom right (above the
    // cursor's line of the status text).
    const QRect topLeft = legendRect({0, 0}), bottomRight = legendRect({1, 1});
    int there[2] = {0, 0};
    for (const QPointF& p : drawing_.polyline) {
        const QPoint at = mapFromScene(p);
        there[0] += topLeft.contains(at);
        there[1] += bottomRight.contains(at);
    }
    for (const PlanDrawing::Mark& m : drawing_.keys) { // a key point's label weighs more than the line
        const QPoint at = mapFromScene(m.at);
        there[0] += 50 * topLeft.adjusted(-60, -20, 60, 20).contains(at);
        there[1] += 50 * bottomRight.adjusted(-60, -20, 60, 20).contains(at);
    }
    legend_ = there[1] < there[0] ? bottomRight : topLeft;
}

void PlanView::declutter() {
    const double ppm = pixelsPerMetre();
    for (QGraphicsItem* tick : hundredTicks_)
        tick->setVisible(ppm * 100 >= 6);
    const QRect view = viewport()->rect();
    placeLegend();
    // No label under the legend.
    std::vector<QRect> taken{legend_};
    for (int priority = 0; priority <= 2; ++priority) {
        for (const Label& l : labels_) {
            if (l.priority != priority) continue;
            const QRect r = labelRect(l);
            bool show = view.intersects(r);
            if (show && priority == 2) show = ppm * 100 >= 6;
            for (const QRect& t : taken)
                if (show && t.intersects(r)) show = false;
            l.item->setVisible(show);
            if (show) taken.push_back(r);
        }
    }
}

void PlanView::fit() {
    if (!route_) return;
    const double margin = std::max({bounds_.width(), bounds_.height(), 50.0}) * 0.06;
    fitInView(bounds_.adjusted(-margin, -margin, margin, margin), Qt::KeepAspectRatio);
    followFit_ = true;
    scheduleDeclutter();
    viewport()->update();
}

void PlanView::zoomAbout(double factor, QPoint at) {
    const double ppm = pixelsPerMetre();
    factor = std::clamp(ppm * factor, kFewestPixelsPerMetre, kMostPixelsPerMetre) / ppm;
    if (factor == 1) return;
    followFit_ = false;
    const QPointF before = mapToScene(at);
    scale(factor, factor);
    // Keep the scene point under the cursor where it was.
    const QPointF moved = mapFromScene(before) - QPointF(at);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    static_cast<int>(std::lround(moved.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(std::lround(moved.y())));
    scheduleDeclutter();
    viewport()->update();
}

void PlanView::setOverlay(QGraphicsItem* item) {
    if (overlay_) {
        scene_->removeItem(overlay_);
        delete overlay_;
    }
    overlay_ = item;
    if (item) scene_->addItem(item);
}

void PlanView::markPoint(std::optional<route::Point> point) {
    if (mark_) {
        scene_->removeItem(mark_);
        delete mark_;
        mark_ = nullptr;
    }
    if (!point || !route_) return;
    QPainterPath cross;
    cross.moveTo(-7, -7);
    cross.lineTo(7, 7);
    cross.moveTo(-7, 7);
    cross.lineTo(7, -7);
    auto* item = scene_->addPath(cross, cosmeticPen(QColor(200, 0, 160), 2));
    item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    item->setPos(toScene(*point));
    item->setZValue(10);
    mark_ = item;
}

void PlanView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    zoomAbout(std::pow(1.0015, delta), event->position().toPoint());
    event->accept();
}

void PlanView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QGraphicsView::mousePressEvent(event);
    pressed_ = true;
    dragged_ = false;
    pressAt_ = event->position().toPoint();
    event->accept();
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (pressed_) {
        const QPoint moved = at - pressAt_;
        if (!dragged_ && moved.manhattanLength() >= kClickSlack) {
            dragged_ = true;
            followFit_ = false;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        if (dragged_) {
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
            pressAt_ = at;
        }
    }
    if (route_) emit cursorAt(fromScene(mapToScene(at)));
    event->accept();
}

void PlanView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QGraphicsView::mouseReleaseEvent(event);
    pressed_ = false;
    viewport()->setCursor(Qt::CrossCursor);
    if (!dragged_ && route_) emit clicked(fromScene(mapToScene(event->position().toPoint())));
    dragged_ = false;
    event->accept();
}

void PlanView::leaveEvent(QEvent* event) {
    emit cursorLeft();
    QGraphicsView::leaveEvent(event);
}

void PlanView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    scheduleDeclutter();
}

void PlanView::scrollContentsBy(int dx, int dy) {
    QGraphicsView::scrollContentsBy(dx, dy);
    scheduleDeclutter();
}

void PlanView::drawForeground(QPainter* painter, const QRectF& rect) {
    (void)rect;
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect view = viewport()->rect();
    QFont font = painter->font();
    font.setPointSizeF(9);
    painter->setFont(font);
    const QFontMetrics metrics(font);

    if (!route_) {
        painter->setPen(QColor(120, 120, 120));
        painter->drawText(view, Qt::AlignCenter,
                          QStringLiteral("没有线路：在左边的表中输入，或从“线路”菜单打开"));
        painter->restore();
        return;
    }

    // North arrow, top right.
    const QPointF tip(view.right() - 30, view.top() + 14);
    QPolygonF arrow;
    arrow << tip << tip + QPointF(8, 26) << tip + QPointF(0, 20) << tip + QPointF(-8, 26);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::black);
    painter->drawPolygon(arrow);
    painter->drawText(QRectF(tip.x() - 20, tip.y() + 28, 40, 18), Qt::AlignCenter, QStringLiteral("北"));

    // Scale bar, bottom left: a round length about 120 px long.
    const double ppm = pixelsPerMetre();
    const double metres = niceStep(120 / ppm);
    const double px = metres * ppm;
    const QPointF left(view.left() + 16, view.bottom() - 18);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::black, 1.5));
    painter->drawLine(left, left + QPointF(px, 0));
    for (double x : {0.0, px / 2, px})
        painter->drawLine(left + QPointF(x, 0), left + QPointF(x, x == px / 2 ? -4 : -7));
    const QString length = metres >= 1000 ? QString::number(metres / 1000) + QStringLiteral(" km")
                                          : QString::number(metres) + QStringLiteral(" m");
    painter->drawText(QPointF(left.x() + px + 6, left.y() + metrics.ascent() / 2.0 - 1), length);

    // What the colours mean, where the route leaves room (placeLegend).
    const QRect legendBox = legend_.isEmpty() ? legendRect({0, 0}) : legend_;
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 215));
    painter->drawRect(legendBox.adjusted(2, 2, -2, -2));
    int y = legendBox.top() + 8;
    const struct {
        QColor colour;
        const char* text;
    } legend[] = {{kStraightColour, "直线"}, {kArcColour, "圆曲线"}, {kTransitionColour, "缓和曲线"}};
    for (const auto& l : legend) {
        painter->setPen(QPen(l.colour, 2.5));
        painter->drawLine(QPointF(legendBox.left() + 10, y + 7), QPointF(legendBox.left() + 34, y + 7));
        painter->setPen(Qt::black);
        painter->drawText(QPointF(legendBox.left() + 40, y + 7 + metrics.ascent() / 2.0 - 1),
                          QString::fromUtf8(l.text));
        y += 16;
    }
    if (stakes_) {
        for (const auto& [colour, text] : {std::pair{kCentreStakeColour, QStringLiteral("中桩")},
                                           std::pair{kSideStakeColour, QStringLiteral("边桩")}}) {
            painter->setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
            painter->drawPoint(QPointF(legendBox.left() + 22, y + 7));
            painter->setPen(Qt::black);
            painter->drawText(QPointF(legendBox.left() + 40, y + 7 + metrics.ascent() / 2.0 - 1), text);
            y += 16;
        }
    }
    if (stale_) {
        painter->setPen(QColor(190, 0, 0));
        painter->drawText(QRect(view.left(), view.top() + 6, view.width(), 20), Qt::AlignHCenter,
                          QStringLiteral("表中有误，图中是上一次算出的线路"));
    }
    painter->restore();
}

} // namespace cheheng
