#include "profile_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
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

// A PVI as drawn: where the grade lines meet, and its vertical curve if any.
struct Pvi {
    QString name;
    double distance = 0, elevation = 0;
    const route::VerticalCurve* curve = nullptr;
};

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

} // namespace

ProfileView::ProfileView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profileView"));
    setMouseTracking(true);
    setMinimumSize(200, 120);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(252, 252, 248));
    setPalette(pal);
}

void ProfileView::setRoute(std::shared_ptr<const route::Route> route, bool stale) {
    if (route != route_) stakes_.reset();
    route_ = std::move(route);
    stale_ = stale;
    findRange();
    update();
}

void ProfileView::setStakes(std::shared_ptr<const StakeMarks> stakes) {
    stakes_ = route_ ? std::move(stakes) : nullptr;
    update();
}

void ProfileView::markDistance(std::optional<double> distance) {
    mark_ = distance;
    update();
}

void ProfileView::findRange() {
    const route::Profile* profile = route_ ? route_->profile() : nullptr;
    if (!profile) return;
    d0_ = profile->startDistance();
    d1_ = profile->endDistance();
    z0_ = INFINITY;
    z1_ = -INFINITY;
    for (const Pvi& p : pvisOf(*profile)) {
        z0_ = std::min(z0_, p.elevation);
        z1_ = std::max(z1_, p.elevation);
    }
    const int n = 400;
    for (int k = 0; k <= n; ++k) {
        const double z = profile->at(d0_ + (d1_ - d0_) * k / n).elevation;
        z0_ = std::min(z0_, z);
        z1_ = std::max(z1_, z);
    }
    const double span = std::max(z1_ - z0_, 1.0);
    z0_ -= span * 0.12;
    z1_ += span * 0.30; // room for the PVIs' labels
}

QRectF ProfileView::plotArea() const {
    return QRectF(70, 12, std::max(10, width() - 90), std::max(10, height() - 12 - 42));
}

QPointF ProfileView::toWidget(double distance, double elevation) const {
    const QRectF a = plotArea();
    return {a.left() + (distance - d0_) / (d1_ - d0_) * a.width(),
            a.bottom() - (elevation - z0_) / (z1_ - z0_) * a.height()};
}

double ProfileView::distanceAt(double x) const {
    const QRectF a = plotArea();
    return d0_ + (x - a.left()) / a.width() * (d1_ - d0_);
}

void ProfileView::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPointSizeF(8.5);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const route::Profile* profile = route_ ? route_->profile() : nullptr;
    if (!profile) {
        painter.setPen(QColor(120, 120, 120));
        painter.drawText(rect(), Qt::AlignCenter,
                         route_ ? QStringLiteral("没有纵断面：在竖曲线表中输入变坡点")
                                : QStringLiteral("没有线路"));
        return;
    }
    const QRectF area = plotArea();

    // Grid and axes: round stations below, elevations on the left.
    const double stationStep = niceStep((d1_ - d0_) / std::max(1.0, area.width() / 110));
    painter.setPen(QPen(kGridColour, 1));
    for (const auto& [d, value] : roundStations(*route_, stationStep, d0_, d1_)) {
        (void)value;
        const double x = toWidget(d, 0).x();
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(Qt::black);
        const QString text = QString::fromStdString(route_->format(d, 0));
        painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2.0, area.bottom() + 16), text);
    }
    const double zStep = niceStep((z1_ - z0_) / std::max(1.0, area.height() / 40));
    for (double z = std::ceil(z0_ / zStep) * zStep; z <= z1_; z += zStep) {
        const double y = toWidget(d0_, z).y();
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(Qt::black);
        const QString text = QString::number(z, 'f', zStep < 1 ? 1 : 0);
        painter.drawText(
            QPointF(area.left() - 6 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2.0 - 1), text);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    painter.drawText(QPointF(area.left() - 62, area.top() + metrics.ascent()), QStringLiteral("高程"));
    painter.drawText(
        QPointF(area.right() - metrics.horizontalAdvance(QStringLiteral("桩号")), area.bottom() + 34),
        QStringLiteral("桩号"));

    painter.save();
    painter.setClipRect(area.adjusted(-1, -1, 1, 1));
    // Grade lines, dashed, through the PVIs; each grade's slope and length.
    const std::vector<Pvi> pvis = pvisOf(*profile);
    QPen gradePen(kGradeColour, 1, Qt::DashLine);
    for (std::size_t i = 0; i + 1 < pvis.size(); ++i) {
        const Pvi& a = pvis[i];
        const Pvi& b = pvis[i + 1];
        const QPointF pa = toWidget(a.distance, a.elevation), pb = toWidget(b.distance, b.elevation);
        painter.setPen(gradePen);
        painter.drawLine(pa, pb);
        const double grade = b.curve   ? b.curve->gradeIn
                             : a.curve ? a.curve->gradeOut
                                       : profile->at((a.distance + b.distance) / 2).grade;
        const QString text = QString::fromStdString((grade >= 0 ? "+" : "") + formatFixed(grade * 100, 3)) +
                             QStringLiteral("%  L=") + f3(b.distance - a.distance);
        const QPointF mid = (pa + pb) / 2;
        if (std::abs(pb.x() - pa.x()) > metrics.horizontalAdvance(text) + 8) {
            painter.setPen(Qt::black);
            painter.save();
            painter.translate(mid);
            painter.rotate(std::atan2(pb.y() - pa.y(), pb.x() - pa.x()) * 180 / 3.14159265358979323846);
            painter.drawText(QPointF(-metrics.horizontalAdvance(text) / 2.0, -5), text);
            painter.restore();
        }
    }

    // The design line, its vertical curves in their colour.
    const int n = std::max(2, static_cast<int>(area.width()));
    QPainterPath design;
    for (int k = 0; k <= n; ++k) {
        const double d = d0_ + (d1_ - d0_) * k / n;
        const QPointF p = toWidget(d, profile->at(d).elevation);
        if (k == 0)
            design.moveTo(p);
        else
            design.lineTo(p);
    }
    painter.setPen(QPen(kDesignColour, 2));
    painter.drawPath(design);
    for (const route::VerticalCurve& c : profile->curves()) {
        QPainterPath curve;
        const int m =
            std::max(4, static_cast<int>(toWidget(c.endDistance, 0).x() - toWidget(c.startDistance, 0).x()));
        for (int k = 0; k <= m; ++k) {
            const double d =
                std::clamp(c.startDistance + (c.endDistance - c.startDistance) * k / m, d0_, d1_);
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
        for (double d : {c.startDistance, c.endDistance})
            painter.drawEllipse(toWidget(d, profile->at(std::clamp(d, d0_, d1_)).elevation), 3, 3);
    }

    // The centre stakes of the last stake list, on the design line.
    if (stakes_ && !stakes_->elevations.empty()) {
        std::vector<QPointF> dots;
        dots.reserve(stakes_->elevations.size());
        double lastX = -1e9;
        for (const auto& [d, z] : stakes_->elevations) {
            if (d < d0_ || d > d1_) continue;
            const QPointF p = toWidget(d, z);
            if (p.x() - lastX < 0.5 && !dots.empty()) continue; // one dot a half pixel
            lastX = p.x();
            dots.push_back(p);
        }
        painter.setPen(QPen(kCentreStakeColour, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
    }

    // The PVIs: a triangle, a line down to the design line, the label above.
    int row = 0;
    for (const Pvi& p : pvis) {
        const QPointF at = toWidget(p.distance, p.elevation);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::black);
        QPolygonF triangle;
        triangle << at + QPointF(0, -2) << at + QPointF(-5, -10) << at + QPointF(5, -10);
        painter.drawPolygon(triangle);
        const double onLine = toWidget(p.distance, profile->at(p.distance).elevation).y();
        painter.setPen(QPen(kGradeColour, 1, Qt::DotLine));
        painter.drawLine(QPointF(at.x(), at.y()), QPointF(at.x(), onLine));
        QStringList lines{p.name + QLatin1Char(' ') + QString::fromStdString(route_->format(p.distance)),
                          QStringLiteral("H=") + f3(p.elevation)};
        if (p.curve)
            lines.back() += QStringLiteral("  R=") + QString::fromStdString(plainNumber(p.curve->radius));
        const int h = metrics.height();
        // Neighbouring labels alternate in height so that they do not cover each other.
        const double top = at.y() - 14 - h * 2 - (row % 2) * (h * 2 + 2);
        painter.setPen(Qt::black);
        for (int k = 0; k < lines.size(); ++k) {
            const double w = metrics.horizontalAdvance(lines[k]);
            const double x = std::clamp(at.x() - w / 2, area.left() + 2, area.right() - w - 2);
            painter.drawText(QPointF(x, top + metrics.ascent() + k * h), lines[k]);
        }
        ++row;
    }
    if (mark_ && *mark_ >= d0_ && *mark_ <= d1_) {
        const double x = toWidget(*mark_, 0).x();
        painter.setPen(QPen(QColor(200, 0, 160), 1.5));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    painter.restore();

    if (stale_) {
        painter.setPen(QColor(190, 0, 0));
        painter.drawText(QRectF(area.left(), area.top() + 2, area.width(), 18), Qt::AlignHCenter,
                         QStringLiteral("表中有误，图中是上一次算出的线路"));
    }
}

void ProfileView::mouseMoveEvent(QMouseEvent* event) {
    const route::Profile* profile = route_ ? route_->profile() : nullptr;
    const double x = event->position().x();
    const QRectF area = plotArea();
    if (profile && x >= area.left() && x <= area.right())
        emit cursorAt(std::clamp(distanceAt(x), d0_, d1_));
    else
        emit cursorLeft();
}

void ProfileView::leaveEvent(QEvent* event) {
    emit cursorLeft();
    QWidget::leaveEvent(event);
}

} // namespace cheheng
