/*
 * Draws a route's profile in a widget and turns mouse input into a new range of stations. Nearly
 * everything rests on two ranges: v0_ to v1_, the stations shown, and z0_ to z1_, the elevations
 * found for them; toWidget and distanceAt convert between these and the pixels of the drawing
 * band. Every change of the stations goes through showStations, which clamps them, finds the
 * elevations again and asks for a repaint. Painting and label placement only read this state. Both
 * filter the PVIs by the same test, since a label is matched to its PVI by index.
 */
#include "profile_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/number_text.h"
#include "plan_view.h"
#include "shown_text.h"

namespace cheheng {
namespace {

const QColor kDesignColour(20, 60, 170);
const QColor kCurveColour(210, 30, 30);
const QColor kGradeColour(120, 120, 120);
const QColor kGridColour(225, 225, 225);

constexpr double kLeastShown = 20; // metres of station, the deepest zoom
constexpr double kTriangle = 10;   // pixels, the height of a PVI's mark above its point

// A PVI as drawn: where the grade lines meet, and its vertical curve if any.
struct Pvi {
    QString name;
    double distance = 0, elevation = 0;
    const route::VerticalCurve* curve = nullptr;
};

// Keeps the start, the end and the PVIs among the key points, in the profile's order, which the
// grades between neighbours rely on. Where a curve bears the owner's name, the elevation becomes
// that of the PVI, where the grade lines meet, and not that of the design line rounded off below
// or above it. The curve pointers refer to the profile's own curves, so the result must not
// outlive the profile.
std::vector<Pvi> pvisOf(const route::Profile& profile) {
    std::vector<Pvi> out;
    for (const route::ProfileKeyPoint& k : profile.keyPoints()) {
        if (k.name != "起点" && k.name != "终点" && k.name != "变坡点") continue;
        Pvi p{QString::fromStdString(k.owner.empty() ? k.name : k.owner), k.distance, k.elevation, nullptr};
        for (const route::VerticalCurve& c : profile.curves())
            if (c.name == k.owner && !k.owner.empty()) {
                p.curve = &c;
                p.elevation = c.pviElevation;
            }
        out.push_back(p);
    }
    return out;
}

// Grade of the straight line between two neighbouring PVIs. A curve at either end knows its grade
// exactly; with none, the design line is sampled halfway, for example at 200 between PVIs at 100
// and 300, well away from the change of grade at either end.
double gradeBetween(const route::Profile& profile, const Pvi& a, const Pvi& b) {
    return b.curve   ? b.curve->gradeIn
           : a.curve ? a.curve->gradeOut
                     : profile.at((a.distance + b.distance) / 2).grade;
}

} // namespace

ProfileView::ProfileView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profileView"));
    // Without tracking, moves would arrive only while a button is held, and cursorAt would not
    // follow the bare cursor.
    setMouseTracking(true);
    setMinimumSize(200, 120);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(252, 252, 248));
    setPalette(pal);
    // Measured once, because bands() needs it for each point that is converted to pixels.
    lineHeight_ = QFontMetricsF(labelFont()).height();
}

QFont ProfileView::labelFont() const {
    QFont f = font();
    f.setPointSizeF(8.5);
    return f;
}

void ProfileView::setRoute(std::shared_ptr<const route::Route> route, bool stale) {
    // The comparison must come before route_ is replaced. The same route given again, with only
    // its stale flag changed, keeps its stakes.
    if (route != route_) stakes_.reset();
    route_ = std::move(route);
    stale_ = stale;
    const route::Profile* profile = route_ ? route_->profile() : nullptr;
    if (profile) {
        d0_ = profile->startDistance();
        d1_ = profile->endDistance();
        // A zoomed view is fitted anew only if it lies wholly off the new profile. With 500 to 700
        // shown, a profile of 0 to 400 is fitted, while one of 0 to 600 goes through showStations,
        // which slides the view to 400 to 600.
        if (fitted_ || v1_ <= d0_ || v0_ >= d1_)
            fit();
        else
            showStations(v0_, v1_);
    }
    update();
}

void ProfileView::setStakes(std::shared_ptr<const StakeMarks> stakes) {
    // Without a route there is no design line to put dots on, so the stakes are dropped.
    stakes_ = route_ ? std::move(stakes) : nullptr;
    update();
}

void ProfileView::markDistance(std::optional<double> distance) {
    mark_ = distance;
    update();
}

void ProfileView::fit() {
    showStations(d0_, d1_);
}

// The one place that sets the stations shown. The length asked for is limited first, to between
// kLeastShown (or the whole profile if that is shorter) and the whole profile; only then is the
// start moved inside. So a range pushed past an end keeps its length: on a profile of 0 to 1000,
// asking for -50 to 150 shows 0 to 200.
void ProfileView::showStations(double from, double to) {
    const double whole = std::max(d1_ - d0_, 1e-9);
    double span = std::clamp(to - from, std::min(kLeastShown, whole), whole);
    from = std::clamp(from, d0_, d1_ - span);
    v0_ = from;
    v1_ = from + span;
    // Zooming out until everything shows counts as fitted too, so the next route is fitted to its
    // own length.
    fitted_ = v0_ <= d0_ && v1_ >= d1_;
    // Must follow the new v0_ and v1_, which it reads.
    findElevations();
    update();
}

void ProfileView::zoomAbout(double factor, double x) {
    // Written as a negation so that a NaN factor is turned away as well.
    if (!(factor > 0) || !route_ || !route_->profile()) return;
    // A cursor beside the drawing band counts as being on its nearer edge.
    const double at = std::clamp(distanceAt(x), v0_, v1_);
    const double whole = d1_ - d0_;
    // Limited here as well as in showStations, because the share below must be applied to the
    // length that will really be shown; otherwise the view would creep sideways at the deepest
    // zoom. For example, with 100 to 300 shown, factor 2 and the cursor at 150, the share is 0.25
    // and the length 100, giving 125 to 225, with 150 still a quarter of the way along.
    const double span = std::clamp((v1_ - v0_) / factor, std::min(kLeastShown, whole), whole);
    // The station under the cursor stays under it.
    const double share = (at - v0_) / (v1_ - v0_);
    showStations(at - share * span, at - share * span + span);
}

void ProfileView::panBy(double pixels) {
    const QRectF area = drawingArea();
    if (!route_ || !route_->profile() || area.width() <= 0) return;
    // Dragging right brings in earlier stations, so the drawing moves with the cursor: 80 pixels
    // of an 800 pixel band showing 100 to 500 are 40 metres, and the range becomes 60 to 460.
    const double metres = pixels / area.width() * (v1_ - v0_);
    showStations(v0_ - metres, v1_ - metres);
}

// Finds the elevations to show from the PVIs in view and from 401 samples of the design line. The
// PVIs are needed besides the samples because one with a vertical curve lies off the design line,
// and its mark would otherwise fall outside the band.
void ProfileView::findElevations() {
    const route::Profile* profile = route_ ? route_->profile() : nullptr;
    if (!profile) return;
    z0_ = INFINITY;
    z1_ = -INFINITY;
    for (const Pvi& p : pvisOf(*profile))
        if (p.distance >= v0_ && p.distance <= v1_) {
            z0_ = std::min(z0_, p.elevation);
            z1_ = std::max(z1_, p.elevation);
        }
    const int n = 400;
    for (int k = 0; k <= n; ++k) {
        const double z = profile->at(v0_ + (v1_ - v0_) * k / n).elevation;
        z0_ = std::min(z0_, z);
        z1_ = std::max(z1_, z);
    }
    // At least one metre, so that a level profile leaves no zero height to divide by in toWidget.
    // The range is then widened by a tenth: 100 to 120 becomes 99 to 121, and a level 50 becomes
    // 49.45 to 50.55.
    const double span = std::max(z1_ - z0_, 1.0);
    const double middle = (z0_ + z1_) / 2;
    z0_ = middle - span * 0.55;
    z1_ = middle + span * 0.55;
}

QRectF ProfileView::frame() const {
    // The margins hold what is written outside the frame: elevations on the left, and below it the
    // stations, the axis name and the exaggeration. A tiny widget still gets a frame of 10 by 10.
    return QRectF(70, 8, std::max(10, width() - 90), std::max(10, height() - 8 - 42));
}

// Divides the frame from top to bottom into PVI labels, drawing and grade labels. The heights
// depend on the font and the widget only, not on the route, so toWidget gives steady results while
// a picture is painted.
ProfileView::Bands ProfileView::bands() const {
    const QRectF f = frame();
    const double h = lineHeight_;
    Bands b;
    const double gradeHeight = h + 4;
    // Two rows of three lines where the drawing keeps 60 pixels, one where it keeps
    // 40, else a row of one line.
    const double left = f.height() - gradeHeight;
    if (left - 6 * h - 4 >= 60) {
        b.labelRows = 2;
        b.labelLines = 3;
    } else if (left - 3 * h - 4 >= 40) {
        b.labelRows = 1;
        b.labelLines = 3;
    } else {
        b.labelRows = 1;
        b.labelLines = 1;
    }
    const double labelHeight = b.labelRows * (b.labelLines * h + 1) + 4;
    b.labels = QRectF(f.left(), f.top() + 2, f.width(), labelHeight - 2);
    b.grades = QRectF(f.left(), f.bottom() - gradeHeight, f.width(), gradeHeight - 1);
    // The gap of kTriangle and a little more leaves room for the triangle over a PVI at the very
    // top of the drawing.
    const double top = b.labels.bottom() + kTriangle + 4, bottom = b.grades.top() - 6;
    // A little in from the sides, so that the marks of the first and last PVIs show whole.
    b.drawing = QRectF(f.left() + 6, top, f.width() - 12, std::max(4.0, bottom - top));
    return b;
}

// Linear in both directions, with y turned over because widget pixels count downwards. Nothing is
// clamped: a point out of the ranges shown lands outside the band, which the painting of the grade
// lines relies on. Callers that need only x pass an arbitrary elevation.
QPointF ProfileView::toWidget(double distance, double elevation) const {
    const QRectF a = drawingArea();
    return {a.left() + (distance - v0_) / (v1_ - v0_) * a.width(),
            a.bottom() - (elevation - z0_) / (z1_ - z0_) * a.height()};
}

// Inverse of toWidget for x. Not clamped either, so callers limit the result to the stations
// shown.
double ProfileView::distanceAt(double x) const {
    const QRectF a = drawingArea();
    return v0_ + (x - a.left()) / a.width() * (v1_ - v0_);
}

double ProfileView::exaggeration() const {
    const QRectF a = drawingArea();
    // For example, 200 pixels for 20 metres of height is 10 a metre, and 800 pixels for 1600
    // metres of length is 0.5 a metre: 20 times.
    return (a.height() / (z1_ - z0_)) / (a.width() / (v1_ - v0_));
}

QString ProfileView::exaggerationText() const {
    const double e = exaggeration();
    return QStringLiteral("竖向放大 %1 倍").arg(qs(formatFixed(e, e >= 10 ? 0 : 1)));
}

std::vector<PlacedLabel> ProfileView::pviLabels() const {
    const route::Profile* profile = route_ ? route_->profile() : nullptr;
    if (!profile) return {};
    const Bands b = bands();
    std::vector<LabelWish> wishes;
    for (const Pvi& p : pvisOf(*profile)) {
        // Must stay the same test as the one that fills `shown` in paintEvent: a label's wish
        // index is used there as an index into that list.
        if (p.distance < v0_ || p.distance > v1_) continue;
        const QString station = qs(route_->format(p.distance));
        const QString h = QStringLiteral("H=") + f3(p.elevation);
        LabelWish w;
        w.x = toWidget(p.distance, p.elevation).x();
        QStringList full{p.name + QLatin1Char(' ') + station, h};
        if (p.curve) full << QStringLiteral("R=") + qs(plainNumber(p.curve->radius));
        // From the fullest text to the shortest: name, station, elevation and radius, then without
        // name and radius, then the station alone.
        w.forms = {full, {station, h}, {station}};
        wishes.push_back(std::move(w));
    }
    return placeLabels(wishes, b.labels, b.labelRows, b.labelLines, QFontMetricsF(labelFont()), true);
}

std::vector<PlacedLabel> ProfileView::gradeLabels() const {
    const route::Profile* profile = route_ ? route_->profile() : nullptr;
    if (!profile) return {};
    const std::vector<Pvi> pvis = pvisOf(*profile);
    std::vector<LabelWish> wishes;
    for (std::size_t i = 0; i + 1 < pvis.size(); ++i) {
        const Pvi &a = pvis[i], &b = pvis[i + 1];
        // A grade counts as shown when any part of it is in view, even if both its PVIs lie
        // outside.
        if (b.distance < v0_ || a.distance > v1_) continue;
        const double grade = gradeBetween(*profile, a, b);
        // The minus sign comes with the number, so only a plus has to be added; a level grade gets
        // one too. A grade of 0.0125 reads +1.250%.
        const QString g = qs((grade >= 0 ? "+" : "") + formatFixed(grade * 100, 3)) + QLatin1Char('%');
        LabelWish w;
        // The ends of the grade line in pixels, which may lie beyond the frame when a PVI is out
        // of view.
        w.left = toWidget(a.distance, 0).x();
        w.right = toWidget(b.distance, 0).x();
        w.x = (*w.left + *w.right) / 2;
        w.forms = {{g + QStringLiteral("  L=") + f3(b.distance - a.distance)}, {g}};
        wishes.push_back(std::move(w));
    }
    return placeLabels(wishes, bands().grades, 1, 1, QFontMetricsF(labelFont()), false);
}

void ProfileView::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    const QFontMetricsF metrics(labelFont());
    const route::Profile* profile = route_ ? route_->profile() : nullptr;
    if (!profile) {
        painter.setPen(QColor(120, 120, 120));
        painter.drawText(rect(), Qt::AlignCenter,
                         route_ ? QStringLiteral("没有纵断面：在竖曲线表中输入变坡点")
                                : QStringLiteral("没有线路"));
        return;
    }
    const Bands b = bands();
    const QRectF f = frame(), area = b.drawing;

    // Grid and axes: round stations below, elevations on the left.
    const double stationStep = niceStep((v1_ - v0_) / std::max(1.0, area.width() / 110));
    for (const auto& [d, value] : roundStations(*route_, stationStep, v0_, v1_)) {
        (void)value;
        const double x = toWidget(d, 0).x();
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(Qt::black);
        const QString text = qs(route_->format(d, 0));
        const double w = metrics.horizontalAdvance(text);
        // Centred under its line, but pushed inwards at the frame's sides so that the first and
        // last texts are not cut.
        painter.drawText(QPointF(std::clamp(x - w / 2, f.left(), f.right() - w), f.bottom() + 16), text);
    }
    const double zStep = niceStep((z1_ - z0_) / std::max(1.0, area.height() / 40));
    // Starts at the first multiple of the step not below z0_: from 99 with a step of 5, at 100.
    for (double z = std::ceil(z0_ / zStep) * zStep; z <= z1_; z += zStep) {
        const double y = toWidget(v0_, z).y();
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(Qt::black);
        const QString text = QString::number(z, 'f', zStep < 1 ? 1 : 0);
        painter.drawText(
            QPointF(f.left() - 6 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2.0 - 1), text);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(f);
    painter.setPen(QPen(kGridColour, 1));
    painter.drawLine(QPointF(f.left(), b.grades.top()), QPointF(f.right(), b.grades.top()));
    painter.setPen(Qt::black);
    painter.drawText(QPointF(f.left() - 62, f.top() + metrics.ascent()), QStringLiteral("高程"));
    painter.drawText(QPointF(f.right() - metrics.horizontalAdvance(QStringLiteral("桩号")), f.bottom() + 34),
                     QStringLiteral("桩号"));
    painter.drawText(QPointF(f.left(), f.bottom() + 34), exaggerationText());

    painter.save();
    // Holds until restore(). The grade lines run on to PVIs out of view, and the clip cuts them
    // just inside the frame's border.
    painter.setClipRect(f.adjusted(1, 1, -1, -1));
    // Grade lines, dashed, through the PVIs.
    const std::vector<Pvi> pvis = pvisOf(*profile);
    painter.setPen(QPen(kGradeColour, 1, Qt::DashLine));
    for (std::size_t i = 0; i + 1 < pvis.size(); ++i)
        painter.drawLine(toWidget(pvis[i].distance, pvis[i].elevation),
                         toWidget(pvis[i + 1].distance, pvis[i + 1].elevation));

    // The design line, its vertical curves in their colour.
    const int n = std::max(2, static_cast<int>(area.width()));
    QPainterPath design;
    for (int k = 0; k <= n; ++k) {
        const double d = v0_ + (v1_ - v0_) * k / n;
        const QPointF p = toWidget(d, profile->at(d).elevation);
        if (k == 0)
            design.moveTo(p);
        else
            design.lineTo(p);
    }
    painter.setPen(QPen(kDesignColour, 2));
    painter.drawPath(design);
    for (const route::VerticalCurve& c : profile->curves()) {
        if (c.endDistance < v0_ || c.startDistance > v1_) continue;
        // Only the visible part is sampled, so the points are not wasted outside the frame when a
        // long curve is zoomed into.
        const double from = std::max(c.startDistance, v0_), to = std::min(c.endDistance, v1_);
        QPainterPath curve;
        const int m = std::max(4, static_cast<int>(toWidget(to, 0).x() - toWidget(from, 0).x()));
        for (int k = 0; k <= m; ++k) {
            const double d = from + (to - from) * k / m;
            const QPointF p = toWidget(d, profile->at(d).elevation);
            if (k == 0)
                curve.moveTo(p);
            else
                curve.lineTo(p);
        }
        painter.setPen(QPen(kCurveColour, 2.4));
        painter.drawPath(curve);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(kCurveColour, 1.2));
        // Tests the curve's own ends, not the cut ones, so no circle appears where the curve
        // merely leaves the view.
        for (double d : {c.startDistance, c.endDistance})
            if (d >= v0_ && d <= v1_) painter.drawEllipse(toWidget(d, profile->at(d).elevation), 3, 3);
    }

    // The centre stakes of the last stake list, on the design line.
    if (stakes_ && !stakes_->elevations.empty()) {
        std::vector<QPointF> dots;
        double lastX = -1e9;
        for (const auto& [d, z] : stakes_->elevations) {
            if (d < v0_ || d > v1_) continue;
            const QPointF p = toWidget(d, z);
            // Relies on the elevations running by ascending distance, as a dot to the left of the
            // last one would be skipped too. With stakes every 0.4 pixels, each second one is
            // drawn.
            if (p.x() - lastX < 0.5 && !dots.empty()) continue; // one dot a half pixel
            lastX = p.x();
            dots.push_back(p);
        }
        painter.setPen(QPen(kCentreStakeColour, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
    }

    // The PVIs: a triangle over the point, a dotted line down to the design line
    // and up to the label, where it has one.
    std::vector<const Pvi*> shown;
    for (const Pvi& p : pvis)
        if (p.distance >= v0_ && p.distance <= v1_) shown.push_back(&p);
    const std::vector<PlacedLabel> labels = pviLabels();
    // Stays null for a PVI that found no room for its label; its triangle is drawn all the same.
    std::vector<const PlacedLabel*> labelOf(shown.size(), nullptr);
    for (const PlacedLabel& l : labels)
        labelOf[l.wish] = &l;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const Pvi& p = *shown[k];
        const QPointF at = toWidget(p.distance, p.elevation);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::black);
        QPolygonF triangle;
        triangle << at + QPointF(0, -2) << at + QPointF(-5, -kTriangle) << at + QPointF(5, -kTriangle);
        painter.drawPolygon(triangle);
        // The design line passes below or above a PVI that has a vertical curve; the dotted line
        // bridges that distance.
        const double onLine = toWidget(p.distance, profile->at(p.distance).elevation).y();
        painter.setPen(QPen(kGradeColour, 1, Qt::DotLine));
        painter.drawLine(at, QPointF(at.x(), onLine));
        if (const PlacedLabel* l = labelOf[k])
            painter.drawLine(QPointF(std::clamp(at.x(), l->rect.left(), l->rect.right()), l->rect.bottom()),
                             QPointF(at.x(), at.y() - kTriangle));
    }
    painter.setPen(Qt::black);
    // drawText takes the baseline, hence the ascent added to the top of each line.
    for (const PlacedLabel& l : labels)
        for (int k = 0; k < l.lines.size(); ++k)
            painter.drawText(QPointF(l.rect.left(), l.rect.top() + metrics.ascent() + k * metrics.height()),
                             l.lines[k]);
    for (const PlacedLabel& l : gradeLabels())
        painter.drawText(QPointF(l.rect.left(), l.rect.top() + metrics.ascent()), l.lines.front());

    // Drawn last inside the clip, so the line lies over the profile and its labels.
    if (mark_ && *mark_ >= v0_ && *mark_ <= v1_) {
        const double x = toWidget(*mark_, 0).x();
        painter.setPen(QPen(QColor(200, 0, 160), 1.5));
        painter.drawLine(QPointF(x, f.top()), QPointF(x, f.bottom()));
    }
    painter.restore();

    if (stale_) {
        painter.setPen(QColor(190, 0, 0));
        painter.drawText(QRectF(area.left(), area.top() + 2, area.width(), 18), Qt::AlignHCenter,
                         QStringLiteral("表中有误，图中是上一次算出的线路"));
    }
}

void ProfileView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragFrom_ = event->position().x();
    event->accept();
}

// Pans first and reports the cursor afterwards, so the distance sent is the one under the cursor
// in the moved view.
void ProfileView::mouseMoveEvent(QMouseEvent* event) {
    const route::Profile* profile = route_ ? route_->profile() : nullptr;
    const double x = event->position().x();
    if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
        setCursor(Qt::ClosedHandCursor);
        panBy(x - *dragFrom_);
        // panBy takes the step since the last move, not since the press, so the starting point has
        // to move along.
        dragFrom_ = x;
    }
    const QRectF area = drawingArea();
    if (profile && x >= area.left() && x <= area.right())
        emit cursorAt(std::clamp(distanceAt(x), v0_, v1_));
    else
        emit cursorLeft();
}

void ProfileView::mouseReleaseEvent(QMouseEvent* event) {
    dragFrom_.reset();
    unsetCursor();
    QWidget::mouseReleaseEvent(event);
}

// The base class would treat a double click as another press; leaving it out means that the second
// press starts no drag.
void ProfileView::mouseDoubleClickEvent(QMouseEvent* event) {
    (void)event;
    fit();
}

void ProfileView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    // A power makes equal turns in and out cancel. The usual wheel notch of 120 gives a factor of
    // about 1.2, and -120 its inverse.
    zoomAbout(std::pow(1.0015, delta), event->position().x());
    event->accept();
}

void ProfileView::leaveEvent(QEvent* event) {
    // No more moves arrive once the cursor is outside, so a station shown elsewhere for it has to
    // be withdrawn here.
    emit cursorLeft();
    QWidget::leaveEvent(event);
}

} // namespace cheheng
