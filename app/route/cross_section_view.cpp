/*
 * Draws one cross-section of the formation and drives it from a station field with stepping
 * buttons. The panel turns typed text or a step into a distance along the route, show() asks the
 * route for the section there, and setSection() fixes the drawing window from that section's
 * extent and repaints. toWidget() maps through this window and the current widget size, so
 * painting and labelColumns() agree and a resize needs no new section. Where no section can be
 * had, the view gets nullopt with a reason, which is painted instead. The panel remembers the last
 * distance shown, and stepping starts from it.
 */
#include "cross_section_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/station_text.h"
#include "shown_text.h"

namespace cheheng {
namespace {

// How far the side slopes are drawn below or above the edge, metres.
constexpr double kSlopeDrop = 1.0;

// The surface from the left edge to the right edge.
std::vector<route::BreakPoint> surface(const route::FormationSection& s) {
    // Both sides are stored from the centre outwards, so the left one is reversed. The centre is
    // added in any case, so the result is not empty, and callers take front() and back() as the
    // two edges.
    std::vector<route::BreakPoint> out(s.left.rbegin(), s.left.rend());
    out.push_back(s.centre);
    out.insert(out.end(), s.right.begin(), s.right.end());
    return out;
}

// Label columns for points at `want` (rising), at least `gap` apart: points that
// crowd are spread as a group around their mean, the groups kept within [lo, hi].
std::vector<double> spread(const std::vector<double>& want, double gap, double lo, double hi) {
    // A run of neighbouring points whose labels are placed together. Keeping the sum of their
    // wanted positions lets two groups merge, mean included, without going back to the points.
    struct Group {
        std::size_t first, count;
        double sum;
    };
    // A group's first column: its labels centred on the mean of their points.
    auto start = [gap](const Group& g) {
        // Two points at 100 and 104 with a gap of 18 have their mean at 102, so the first label
        // stands at 102 - 9 = 93 and the second at 111.
        return g.sum / static_cast<double>(g.count) - static_cast<double>(g.count - 1) * gap / 2;
    };
    std::vector<Group> groups;
    for (std::size_t i = 0; i < want.size(); ++i) {
        groups.push_back({i, 1, want[i]});
        // Merge backwards while the last group runs into the one before it.
        while (groups.size() > 1) {
            Group& a = groups[groups.size() - 2];
            const Group& b = groups.back();
            // Every label takes up one gap, so a group ends at its start plus count times gap. In
            // the example above that is 93 + 36 = 129: a third point at 120 is run into and
            // merged, giving 90, 108 and 126. A merged group may start further left than before,
            // hence the loop back to its new neighbour. The small tolerance keeps rounding from
            // merging groups that just touch.
            if (start(a) + static_cast<double>(a.count) * gap <= start(b) + 1e-9) break;
            a.count += b.count;
            a.sum += b.sum;
            groups.pop_back();
        }
    }
    std::vector<double> out(want.size());
    for (const Group& g : groups) {
        const double width = static_cast<double>(g.count - 1) * gap;
        // The upper bound is raised to at least lo because std::clamp needs its bounds in order. A
        // group wider than the band therefore starts at lo and runs past hi.
        const double first = std::clamp(start(g), lo, std::max(lo, hi - width));
        for (std::size_t k = 0; k < g.count; ++k)
            out[g.first + k] = first + static_cast<double>(k) * gap;
    }
    return out;
}

} // namespace

CrossSectionView::CrossSectionView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("crossSectionView"));
    setMinimumSize(360, 220);
    // The fill takes the palette's Window colour, set to white below, so the drawing has a white
    // ground under any application palette and the white boxes behind the texts blend in with it.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// The window x0_..x1_, z0_..z1_ is worked out here and not while painting, so toWidget() is valid
// as soon as this returns. Without a section the previous window stays as it was, and nothing is
// painted through it.
void CrossSectionView::setSection(std::optional<route::FormationSection> section, QString station,
                                  double profileElevation, SlopeRatios left, SlopeRatios right, QString why) {
    section_ = std::move(section);
    station_ = std::move(station);
    profile_ = profileElevation;
    left_ = left;
    right_ = right;
    why_ = std::move(why);
    if (section_) {
        const std::vector<route::BreakPoint> pts = surface(*section_);
        // Room for the side slopes' run beyond the edges.
        const double run =
            std::max({left_.fill.value_or(0) * kSlopeDrop, right_.fill.value_or(0) * kSlopeDrop,
                      left_.cut.value_or(0) * 0.25, right_.cut.value_or(0) * 0.25, 0.5}) +
            0.3;
        // With a fill ratio of 1.5 as the largest run, run is 1.5 + 0.3 = 1.8, and a left edge at
        // -12 gives x0_ = -13.8. The 0.5 in the maximum leaves some room where no side slope is
        // given.
        x0_ = pts.front().offset - run;
        x1_ = pts.back().offset + run;
        // Starting from the profile's elevation keeps its dashed line inside the window even when
        // no break point lies at that height.
        z0_ = profile_, z1_ = profile_;
        for (const route::BreakPoint& p : pts) {
            z0_ = std::min(z0_, p.elevation);
            z1_ = std::max(z1_, p.elevation);
        }
        // Room for a fill slope falling from the lowest possible edge and a cut slope rising from
        // the highest. It also keeps a level section from having a window of no height.
        z0_ -= kSlopeDrop;
        z1_ += 0.25;
    }
    update();
}

// The fixed strips hold texts of fixed pixel size, so only the plot between them grows with the
// widget. At the minimum size of 360 by 220 it is 320 by 10 pixels; the lower limit of 10 keeps it
// from vanishing or turning negative.
QRectF CrossSectionView::plotArea() const {
    // Above: the title and the elevations standing over the points; below: the names.
    return QRectF(20, 130, std::max(10, width() - 40), std::max(10, height() - 130 - 80));
}

// The two axes are scaled independently, and elevations are measured up from the bottom because
// the widget's y runs down. With a window from -10 to 10 in a widget 400 wide, offset 5 falls at
// 20 + 15 / 20 * 360 = 290.
QPointF CrossSectionView::toWidget(double offset, double elevation) const {
    const QRectF a = plotArea();
    return {a.left() + (offset - x0_) / (x1_ - x0_) * a.width(),
            a.bottom() - (elevation - z0_) / std::max(1e-9, z1_ - z0_) * a.height()};
}

// Painted from back to front: profile line, side slopes, surface, the parts' texts on white, then
// the break points with their labels. The white boxes would wipe out dots and leaders if they came
// after them.
void CrossSectionView::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    if (!section_) {
        g.setPen(QColor(120, 120, 120));
        g.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, why_);
        return;
    }
    const route::FormationSection& s = *section_;
    const route::SectionSlopes& sl = s.slopes;
    QString title = station_ + QStringLiteral("    设计高程 ") + qs(formatFixed(profile_, 3)) +
                    QStringLiteral("    ") + qs(sl.stage);
    if (!sl.curve.empty())
        title += QStringLiteral("    ") + qs(sl.curve) +
                 (sl.inner > 0 ? QStringLiteral("（右转，内侧在右）") : QStringLiteral("（左转，内侧在左）"));
    g.setPen(Qt::black);
    g.drawText(QRectF(8, 4, width() - 16, 18), Qt::AlignLeft | Qt::AlignVCenter, title);
    QString slopes = QStringLiteral("左横坡 ") + qs(formatFixed(sl.left.lanes, 3)) +
                     QStringLiteral("%    右横坡 ") + qs(formatFixed(sl.right.lanes, 3)) +
                     QStringLiteral("%（正为向外下降）");
    // The earth shoulders' slopes, where the template has them: too narrow to be
    // written on the drawing, and they differ from the lanes' on a run-off.
    auto hasShoulder = [](const std::vector<route::BreakPoint>& side) {
        // The shoulder is taken to be the outermost part, between a side's last two break points.
        // One of zero width counts as absent, and the size test comes first because two points are
        // read.
        return side.size() >= 2 && std::abs(side.back().offset - side[side.size() - 2].offset) > 1e-9;
    };
    // A third line, so that a narrow view does not cut them off.
    QString more;
    if (hasShoulder(s.left) && hasShoulder(s.right))
        more = QStringLiteral("土路肩横坡 左 ") + qs(formatFixed(sl.left.shoulder, 3)) +
               QStringLiteral("%  右 ") + qs(formatFixed(sl.right.shoulder, 3)) + QLatin1Char('%');
    const double widening = sl.left.widening + sl.right.widening;
    if (widening > 0)
        more += (more.isEmpty() ? QString() : QStringLiteral("    ")) + QStringLiteral("加宽 ") +
                qs(formatFixed(widening, 3)) +
                (sl.right.widening > 0 ? QStringLiteral(" m（右）") : QStringLiteral(" m（左）"));
    g.drawText(QRectF(8, 22, width() - 16, 18), Qt::AlignLeft | Qt::AlignVCenter, slopes);
    g.drawText(QRectF(8, 40, width() - 16, 18), Qt::AlignLeft | Qt::AlignVCenter, more);

    // Heights are drawn larger than widths: say by how much, as the profile does.
    const double across = toWidget(1, 0).x() - toWidget(0, 0).x();
    // Both are pixels per metre; the map is linear, so the origin drops out of the differences.
    // With 12 across and 40 up the note reads 3.3 times. A difference of up to 5 % is not
    // mentioned.
    const double up = toWidget(0, 0).y() - toWidget(0, 1).y();
    if (across > 0 && std::abs(up / across - 1) > 0.05) {
        g.setPen(QColor(90, 90, 90));
        g.drawText(QRectF(8, height() - 20, width() - 16, 18), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("竖向放大 ") + qs(formatFixed(up / across, 1)) + QStringLiteral(" 倍"));
    }

    // The profile's design elevation.
    g.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    g.drawLine(toWidget(x0_, profile_), toWidget(x1_, profile_));

    const std::vector<route::BreakPoint> pts = surface(s);
    // The side slopes, fill (down) and cut (up), a metre of height each.
    g.setPen(QPen(QColor(140, 90, 40), 1.2, Qt::DashDotLine));
    // The sign of the edge's offset picks the side's ratios and sends the line outwards. A ratio
    // is metres out per metre of height: a fill of 1.5 is drawn 1.5 m out and 1 m down, a cut of 1
    // is drawn 0.25 m out and 0.25 m up.
    for (const route::BreakPoint* edge : {&pts.front(), &pts.back()}) {
        const double out = edge->offset < 0 ? -1 : 1;
        const SlopeRatios& m = edge->offset < 0 ? left_ : right_;
        if (m.fill)
            g.drawLine(toWidget(edge->offset, edge->elevation),
                       toWidget(edge->offset + out * *m.fill * kSlopeDrop, edge->elevation - kSlopeDrop));
        if (m.cut)
            g.drawLine(toWidget(edge->offset, edge->elevation),
                       toWidget(edge->offset + out * *m.cut * 0.25, edge->elevation + 0.25));
    }
    // The surface.
    QPainterPath path(toWidget(pts.front().offset, pts.front().elevation));
    for (const route::BreakPoint& p : pts)
        path.lineTo(toWidget(p.offset, p.elevation));
    g.setPen(QPen(QColor(20, 60, 160), 2));
    g.drawPath(path);

    // The parts: width below, crossfall above, at the middle of each.
    g.setPen(QColor(30, 30, 30));
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const route::BreakPoint& a = pts[i - 1];
        const route::BreakPoint& b = pts[i];
        const double width = b.offset - a.offset;
        // Two points at the same offset form a vertical step: it has no width to write, and the
        // crossfall below would divide by zero.
        if (width < 1e-6) continue;
        // Positive falling away from the centre line, as everywhere.
        const double away = b.offset > 0 ? 1 : -1;
        const double fall = (away > 0 ? a.elevation - b.elevation : b.elevation - a.elevation) / width * 100;
        const QPointF mid = toWidget((a.offset + b.offset) / 2, (a.elevation + b.elevation) / 2);
        const QString w = qs(formatFixed(width, 3));
        // A negative zero compares equal to 0 and is replaced by a positive one, so its sign
        // cannot reach the text.
        const QString f = qs(formatFixed(fall == 0 ? 0.0 : fall, 2)) + QLatin1Char('%');
        const double room = toWidget(b.offset, 0).x() - toWidget(a.offset, 0).x();
        // The width's text decides for both: a part too narrow for it on the screen gets neither
        // text.
        if (room < fm.horizontalAdvance(w) + 2) continue;
        // On white, so that the profile's line or the surface does not strike them through.
        for (const auto& [text, top] : {std::pair{f, mid.y() - 20}, std::pair{w, mid.y() + 4}}) {
            const QRectF box(mid.x() - room / 2, top, room, 16);
            g.fillRect(box.center().x() - fm.horizontalAdvance(text) / 2.0 - 1, top + 1,
                       fm.horizontalAdvance(text) + 2, 14, Qt::white);
            g.drawText(box, Qt::AlignCenter, text);
        }
    }
    // The break points: a dot, the elevation above and the name below, turned to
    // stand upright; where points crowd (a median between its kerb strips) their
    // labels are spread apart and led back to their points.
    const std::vector<double> columns = labelColumns();
    const double bottom = plotArea().bottom();
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const route::BreakPoint& p = pts[i];
        const QPointF at = toWidget(p.offset, p.elevation);
        // labelColumns() goes through the same surface() as pts, so index i means the same point
        // in both.
        const double x = columns[i];
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(200, 30, 30));
        g.drawEllipse(at, 3, 3);
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(QColor(150, 150, 150), 1));
        // A label moved aside by more than half a pixel gets two leaders, one up to its elevation
        // and one down to its name.
        if (std::abs(x - at.x()) > 0.5) {
            g.drawLine(QPointF(at.x(), at.y() - 5), QPointF(x, at.y() - 24));
            g.drawLine(QPointF(at.x(), bottom + 2), QPointF(x, bottom + 10));
        }
        g.setPen(QColor(20, 20, 20));
        g.save();
        // After the quarter turn the text runs upwards with its letters to the left of the
        // baseline. Moving the baseline right by a third of the line height roughly centres them
        // on the column.
        g.translate(x + fm.height() / 3.0, at.y() - 26);
        g.rotate(-90);
        g.drawText(QPointF(0, 0), qs(formatFixed(p.elevation, 3)));
        g.restore();
        g.save();
        // The name starts 76 pixels below the plot, within the 80 that plotArea() keeps free, and
        // reads up towards its point.
        g.translate(x + fm.height() / 3.0, bottom + 76);
        g.rotate(-90);
        g.setPen(QColor(90, 90, 90));
        g.drawText(QPointF(0, 0), qs(p.name));
        g.restore();
        g.setPen(QPen(QColor(210, 210, 210), 1, Qt::DotLine));
        g.drawLine(QPointF(at.x(), at.y() + 6), QPointF(at.x(), bottom + 2));
    }
}

// Worked out afresh from the current size and font, and empty without a section. The points run
// from left to right, which gives spread() the rising order it needs.
std::vector<double> CrossSectionView::labelColumns() const {
    if (!section_) return {};
    std::vector<double> want;
    for (const route::BreakPoint& p : surface(*section_))
        want.push_back(toWidget(p.offset, p.elevation).x());
    const QRectF a = plotArea();
    // The labels stand upright, so the height of a line of text is the width each one takes up; 2
    // pixels more keep them apart.
    return spread(want, QFontMetrics(font()).height() + 2, a.left(), a.right());
}

// ---- The panel --------------------------------------------------------------------------

CrossSectionPanel::CrossSectionPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("crossSectionPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("◀ 上一桩"), this);
    back->setObjectName(QStringLiteral("crossSectionBack"));
    auto* ahead = new QPushButton(QStringLiteral("下一桩 ▶"), this);
    ahead->setObjectName(QStringLiteral("crossSectionAhead"));
    station_ = new QLineEdit(this);
    station_->setObjectName(QStringLiteral("crossSectionStation"));
    station_->setPlaceholderText(QStringLiteral("K1+234.567"));
    interval_ = new QLineEdit(QStringLiteral("20"), this);
    interval_->setObjectName(QStringLiteral("crossSectionInterval"));
    interval_->setMaximumWidth(60);
    bar->addWidget(new QLabel(QStringLiteral("桩号"), this));
    bar->addWidget(station_, 1);
    bar->addWidget(back);
    bar->addWidget(ahead);
    bar->addWidget(new QLabel(QStringLiteral("桩距"), this));
    bar->addWidget(interval_);
    layout->addLayout(bar);
    view_ = new CrossSectionView(this);
    layout->addWidget(view_, 1);
    // Typing alone changes nothing: the station is read when Return is pressed.
    connect(station_, &QLineEdit::returnPressed, this, &CrossSectionPanel::showStation);
    connect(back, &QPushButton::clicked, this, [this] { step(-1); });
    connect(ahead, &QPushButton::clicked, this, [this] { step(1); });
    // Comes last because it writes to view_. It puts the message for a missing route in place from
    // the start.
    setRoute(nullptr);
}

// The distance shown is kept when the route is replaced, so an edited route stays at the same
// place. Without a route or a template it is forgotten, and the next usable route opens at its
// start.
void CrossSectionPanel::setRoute(std::shared_ptr<const route::Route> route) {
    route_ = std::move(route);
    if (!route_ || !route_->superelevation()) {
        distance_.reset();
        view_->setSection(std::nullopt, {}, 0, {}, {},
                          route_
                              ? QStringLiteral("线路没有标准横断面：在“标准横断面”表中给出各部分宽度和横坡，"
                                               "在“超高加宽”表中给出各曲线的超高和加宽")
                              : QStringLiteral("没有线路"));
        return;
    }
    const route::Alignment& a = route_->plan();
    // If 1500 was shown and the new route ends at 1200, the section at 1200 is shown.
    show(std::clamp(distance_.value_or(a.startDistance()), a.startDistance(), a.endDistance()));
}

// A refused station leaves distance_ alone, so the buttons go on from the last section shown.
void CrossSectionPanel::showStation() {
    if (!route_ || !route_->superelevation()) return;
    const StationParse p = parseStation(station_->text().trimmed().toStdString());
    try {
        // Parse errors are thrown as the type caught below, so that they and a station beyond the
        // route are told in the same way.
        if (!p.station) throw route::OutOfRoute(p.error);
        const double d = route_->toDistance(*p.station);
        const route::Alignment& a = route_->plan();
        // A distance beyond an end by no more than rounding is accepted here and pulled back onto
        // the route by the clamp below.
        if (d < a.startDistance() - 1e-6 || d > a.endDistance() + 1e-6)
            throw route::OutOfRoute("桩号 " + route_->format(d) + " 在线路范围之外");
        show(std::clamp(d, a.startDistance(), a.endDistance()));
    } catch (const route::OutOfRoute& e) {
        view_->setSection(std::nullopt, {}, 0, {}, {}, qs(e.what()));
    }
}

void CrossSectionPanel::step(int direction) {
    if (!route_ || !route_->superelevation() || !distance_) return;
    const std::optional<double> interval = parseNumber(interval_->text().trimmed().toStdString());
    // An interval that does not parse, or is zero or negative, counts as 20; this also keeps the
    // divisions below from dividing by zero.
    const double by = interval && *interval > 0 ? *interval : 20;
    // To the next multiple of the interval in shown stations, as stake lists count.
    const double shown = route_->stationing().toStation(*distance_).value;
    // From 1234.567 with an interval of 20, ahead gives 61 * 20 + 20 = 1240 and back gives 62 * 20
    // - 20 = 1220. The 1e-9 lets a station a hair off a multiple count as that multiple; without
    // it, 1240 stored slightly low would step ahead to 1240 again.
    double next =
        direction > 0 ? std::floor(shown / by + 1e-9) * by + by : std::ceil(shown / by - 1e-9) * by - by;
    const route::Alignment& a = route_->plan();
    // The move is worked out in stations but added to the internal distance, so no station has to
    // be looked up again. At either end of the route the step is cut short.
    const double d = std::clamp(*distance_ + (next - shown), a.startDistance(), a.endDistance());
    show(d);
}

// Callers have made sure of a route with superelevation and of a distance within the plan, since
// both are used here unchecked.
void CrossSectionPanel::show(double distance) {
    // Stored before the section is known to exist, so that one can also step on from a station
    // without a design elevation.
    distance_ = distance;
    station_->setText(qs(route_->format(distance)));
    const std::optional<route::FormationSection> f = route_->formationAt(distance);
    const route::Formation& t = route_->superelevation()->formation();
    if (!f) {
        view_->setSection(std::nullopt, {}, 0, {}, {},
                          QStringLiteral("桩号 ") + qs(route_->format(distance)) +
                              QStringLiteral(" 在纵断面范围之外，没有设计高程"));
        return;
    }
    // The profile is read only after a section has been found at this distance.
    view_->setSection(f, qs(route_->format(distance)), route_->profile()->at(distance).elevation,
                      {t.left.fill, t.left.cut}, {t.right.fill, t.right.cut});
}

} // namespace cheheng
