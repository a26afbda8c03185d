/*
 * Lays out and paints the stake table and plan of a route on any paged device, and writes the
 * result as a PDF. Paper sizes are held in millimetres and multiplied by `mm`, the device units
 * per millimetre, when something is drawn. setPageLayouts turns the two page layouts into rows per
 * page, the plan area and the plan sheets, so it has to run before pages are counted or painted.
 * paint then goes through the table pages and after them the plan sheets, one shared walk of the
 * stake list feeding the table. Label placement is a pass of its own that can run without a
 * painter, so a layout can be measured as well as drawn.
 */
#include "stake_print.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/number_text.h"
#include "core/station_text.h"
#include "exchange/point_files.h"
#include "exchange/text_file.h"
#include "message_box.h"
#include "platform.h"
#include "route_models.h"
#include "route_queries.h"
#include "shown_text.h"

namespace cheheng {
namespace {

constexpr double kMargin = 12;      // mm
constexpr double kTitleHeight = 22; // mm
constexpr double kFooterGap = 3;    // mm between the title block and what follows
constexpr double kRowHeight = 5;    // mm
constexpr double kHeaderHeight = 6; // mm

// The table's columns: header and width in millimetres (scaled to the page).
struct Column {
    // UTF-8 text, decoded with fromUtf8 where the header row is drawn.
    const char* header;
    // Relative in effect: paintTablePage stretches or shrinks all the widths by one factor so that
    // they fill the page.
    double width;
    // Set for figures, which are aligned right in their cells; the other texts are aligned left.
    bool number;
};
// The order has to match the cells array in paintTablePage, which is read by position: a column
// added or moved here needs the same change there. The widths add up to 187 mm; A4 upright inside
// its margins has 186 mm, so each is drawn at about 0.995 of its width.
constexpr Column kColumns[] = {{"点名", 30, false},  {"桩号", 26, true}, {"偏距", 16, true},
                               {"X", 26, true},      {"Y", 26, true},    {"设计高程", 17, true},
                               {"方位角", 22, true}, {"标签", 24, false}};

// Sizes are in points, which Qt converts with the resolution of the device painted on. Fonts are
// therefore not multiplied by `mm` as the lengths are.
QFont fontOf(double points, bool bold = false) {
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QPageLayout a4(QPageLayout::Orientation orientation) {
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(kMargin, kMargin, kMargin, kMargin),
                       QPageLayout::Millimeter);
}

constexpr double kSheetMargin = 12; // mm of a plan sheet's edge kept free of the route, for its labels

// A direction turned as a transform turns it (its scale left out).
QPointF turned(const QTransform& t, QPointF v) {
    // Subtracting the mapped origin removes the shift of the transform and leaves its turn and
    // scale; the division by the length then removes the scale. A vector that maps to nothing
    // gives straight up the page, so callers get a unit vector in either case.
    const QPointF w = t.map(v) - t.map(QPointF(0, 0));
    const double n = std::hypot(w.x(), w.y());
    return n > 0 ? w / n : QPointF(0, -1);
}

} // namespace

// Parts that cannot be made are switched off in the request itself: no list means no table, no
// route means no plan. The later code tests only those flags before it dereferences list_ or
// route_.
StakeDocument::StakeDocument(StakePrintRequest request, std::shared_ptr<const route::Route> route,
                             std::optional<route::StakeList> list, std::size_t rows, PlanDrawing drawing,
                             std::shared_ptr<const StakeMarks> marks)
    : request_(std::move(request)), route_(std::move(route)), list_(std::move(list)), rows_(rows),
      drawing_(std::move(drawing)), marks_(std::move(marks)) {
    if (!list_) request_.table = false;
    if (!route_) request_.plan = false;
    // Comes last, because it looks for the plan sheets and that depends on the flags settled just
    // above.
    setPageLayouts(a4(QPageLayout::Portrait), a4(QPageLayout::Landscape));
}

// Derives everything that depends on the paper, and can be called again for other paper. On
// upright A4 the printable height is 297 - 24 = 273 mm; less title, gap and header 242 mm remain,
// which at 5 mm a row gives 48 rows. On A4 across, the plan area is 273 by 161 mm, beginning 25 mm
// down.
void StakeDocument::setPageLayouts(const QPageLayout& table, const QPageLayout& plan) {
    tableLayout_ = table;
    planLayout_ = plan;
    const QRectF page = tableLayout_.paintRect(QPageLayout::Millimeter);
    const double body = page.height() - kTitleHeight - kFooterGap - kHeaderHeight;
    // At least one row even on paper too short for it, since tablePages divides by this number.
    rowsPerPage_ = std::max(1, static_cast<int>(std::floor(body / kRowHeight)));
    const QRectF planPage = planLayout_.paintRect(QPageLayout::Millimeter);
    planArea_ =
        QRectF(0, kTitleHeight + kFooterGap, planPage.width(), planPage.height() - kTitleHeight - kFooterGap);
    // The sheets are cut to the size of planArea_, so they are found anew once it has changed.
    findSheets();
}

int StakeDocument::tablePages() const {
    // Rounds up: 97 rows at 48 a page give (97 + 47) / 48 = 3 pages. An empty list still has one
    // page, with the title and an empty grid.
    return std::max<int>(1, static_cast<int>((rows_ + rowsPerPage_ - 1) / rowsPerPage_));
}

// Leaves no sheets when no plan is wanted, there is no route or the drawing is empty. A sheet's
// existence thus implies a route, which planLabels relies on when it dereferences route_.
void StakeDocument::findSheets() {
    sheets_.clear();
    if (!request_.plan || !route_ || drawing_.bounds.isEmpty()) return;
    // A sheet shows this many metres across and down.
    const double metresPerMm = request_.scale / 1000.0;
    // Paper sizes go in as metres on the ground. At 1:2000 a millimetre is 2 m, so a plan area of
    // 273 by 161 mm covers 546 by 322 m and the 12 mm margin becomes 24 m.
    sheets_ = cheheng::planSheets(*route_, drawing_,
                                  QSizeF(planArea_.width() * metresPerMm, planArea_.height() * metresPerMm),
                                  kSheetMargin * metresPerMm);
}

// The title block across the top of a page; returns its height in device units.
double StakeDocument::titleBlock(QPainter& p, const QRectF& page, const QString& what, int pageNumber,
                                 double mm) const {
    const QRectF box(page.left(), page.top(), page.width(), kTitleHeight * mm);
    p.setPen(QPen(Qt::black, 0.35 * mm));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    const double split = box.top() + 12 * mm;
    p.setPen(QPen(Qt::black, 0.2 * mm));
    p.drawLine(QPointF(box.left(), split), QPointF(box.right(), split));
    const QString name = request_.routeName.isEmpty() ? QStringLiteral("未命名线路") : request_.routeName;
    p.setFont(fontOf(14, true));
    p.drawText(QRectF(box.left() + 3 * mm, box.top(), box.width() * 0.62, 12 * mm),
               Qt::AlignVCenter | Qt::AlignLeft, name);
    p.setFont(fontOf(13, true));
    p.drawText(QRectF(box.left(), box.top(), box.width() - 3 * mm, 12 * mm),
               Qt::AlignVCenter | Qt::AlignRight, what);
    // The second row: range, interval, date, page n of m, in four cells.
    const QStringList cells{QStringLiteral("范围 ") + request_.rangeText, request_.intervalText,
                            QStringLiteral("日期 ") + request_.date.toString(QStringLiteral("yyyy-MM-dd")),
                            QStringLiteral("第 %1 页 共 %2 页").arg(pageNumber).arg(pageCount())};
    // Shares of the box width for the four cells above, in the same order; together they make 1,
    // so the last cell ends at the frame.
    const double widths[] = {0.38, 0.27, 0.19, 0.16};
    double x = box.left();
    p.setFont(fontOf(9));
    for (int k = 0; k < cells.size(); ++k) {
        const double cw = box.width() * widths[k];
        if (k > 0) p.drawLine(QPointF(x, split), QPointF(x, box.bottom()));
        p.drawText(QRectF(x + 2 * mm, split, cw - 4 * mm, box.bottom() - split),
                   Qt::AlignVCenter | Qt::AlignLeft, cells[k]);
        x += cw;
    }
    return box.height();
}

// Draws the next rows of `list`, which is taken by reference and moved on: each call continues
// where the previous one stopped, so pages have to be painted in order with the same list object.
void StakeDocument::paintTablePage(QPainter& p, const QRectF& page, route::StakeList& list, std::size_t first,
                                   std::size_t count, double mm) const {
    (void)first;
    double total = 0;
    for (const Column& c : kColumns)
        total += c.width;
    // The factor that makes the columns fill the page exactly, whatever the paper. Every column
    // edge below uses it, so texts and vertical lines stay in step.
    const double scale = page.width() / (total * mm);
    double top = page.top() + (kTitleHeight + kFooterGap) * mm;
    // The header row, shaded.
    p.setPen(QPen(Qt::black, 0.25 * mm));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(page.left(), top, page.width(), kHeaderHeight * mm));
    p.setBrush(Qt::NoBrush);
    p.setFont(fontOf(8.5, true));
    double x = page.left();
    for (const Column& c : kColumns) {
        const double w = c.width * mm * scale;
        p.drawText(QRectF(x, top, w, kHeaderHeight * mm), Qt::AlignCenter, QString::fromUtf8(c.header));
        x += w;
    }
    top += kHeaderHeight * mm;
    p.setFont(fontOf(8));
    route::StakeRow row;
    QPen rule(QColor(170, 170, 170), 0.12 * mm);
    // The count is tested before next() is called. The other way round, a full page would take one
    // more row from the list and drop it: with 48 rows a page, row 49 has to stay for the
    // following page.
    for (std::size_t k = 0; k < count && list.next(row); ++k) {
        const QRectF line(page.left(), top + static_cast<double>(k) * kRowHeight * mm, page.width(),
                          kRowHeight * mm);
        const QString cells[] = {qs(exchange::stakePointName(row.station.station, row.offset)),
                                 qs(formatStation(row.station.station, 3)),
                                 row.centre() ? QString() : offsetText(row.offset),
                                 qs(formatFixed(row.point.x, 3)),
                                 qs(formatFixed(row.point.y, 3)),
                                 row.elevation ? qs(formatFixed(*row.elevation, 3)) : QString(),
                                 angleText(row.azimuth, request_.dms),
                                 qs(row.station.tag)};
        // A light rule under every row, a darker one under each station's last stake.
        p.setPen(row.centre() ? QPen(Qt::black, 0.1 * mm) : rule);
        // The first row of a page needs no line here, as its top edge is the lower edge of the
        // header.
        if (row.centre() && k > 0) p.drawLine(line.topLeft(), line.topRight());
        p.setPen(Qt::black);
        x = page.left();
        int c = 0;
        for (const Column& col : kColumns) {
            const double w = col.width * mm * scale;
            const QRectF cell(x + 1.2 * mm, line.top(), w - 2.4 * mm, line.height());
            const QString& text = cells[c++];
            // A text too long for its cell is set smaller, and at the smallest size
            // broken over two lines: never cut.
            int flags = (col.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            for (const double points : {8.0, 7.0, 6.5, 6.0}) {
                p.setFont(fontOf(points));
                // Measured for the painter's device, so the advance and the cell width are in the
                // same units. The loop leaves the painter with the first size that fits, or with 6
                // points and wrapping switched on.
                if (QFontMetricsF(p.font(), p.device()).horizontalAdvance(text) <= cell.width()) break;
                if (points == 6.0) flags |= Qt::TextWrapAnywhere;
            }
            p.drawText(cell, flags, text);
            x += w;
        }
        p.setFont(fontOf(8));
    }
    p.setPen(QPen(Qt::black, 0.25 * mm));
    // Reckoned from the rows asked for, not the rows drawn, so a last page with a few stakes still
    // has a grid of full height.
    const double bottom = top + static_cast<double>(count) * kRowHeight * mm;
    p.drawLine(QPointF(page.left(), bottom), QPointF(page.right(), bottom));
    x = page.left();
    p.drawLine(QPointF(x, top - kHeaderHeight * mm), QPointF(x, bottom));
    for (const Column& c : kColumns) {
        x += c.width * mm * scale;
        p.setPen(QPen(Qt::black, 0.12 * mm));
        p.drawLine(QPointF(x, top - kHeaderHeight * mm), QPointF(x, bottom));
    }
}

// Height kept free for the legend, which paintPlanPage draws with rows of 4.2 mm and 3 mm besides.
// Three entries need 15.6 mm of the 17, five need 24 of the 26, and the structures add one row to
// either. A new legend entry has to be allowed for here, or labels may be set under the box.
double StakeDocument::legendMm() const {
    return (marks_ ? 26 : 17) + (structures_.empty() ? 0 : 4.2);
}

QRectF StakeDocument::planAreaOn(const QRectF& page, double mm) const {
    return QRectF(page.left() + planArea_.left() * mm, page.top() + planArea_.top() * mm,
                  planArea_.width() * mm, planArea_.height() * mm);
}

// The labels of one sheet without painting it: a PDF writer over a memory buffer serves only as
// the device whose font metrics are used. Its 300 dpi is the resolution writeStakePdf sets, about
// 11.8 units to a millimetre. The index has to be that of an existing sheet.
StakeDocument::PlanPageLayout StakeDocument::planPageLayout(int sheet) const {
    // Measured as a PDF of the program measures them.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&bytes);
    pdf.setResolution(300);
    pdf.setPageLayout(planLayout_);
    const double mm = pdf.logicalDpiX() / 25.4;
    const QRectF page = planLayout_.paintRectPixels(pdf.logicalDpiX());
    return planLabels(nullptr, &pdf, QRectF(0, 0, page.width(), page.height()), sheet, mm);
}

// Places the labels one by one, each keeping clear of what is already in `taken`, so the order of
// the calls is the order of importance. With a null painter the same choices are made and recorded
// but nothing is drawn; any drawing added here must stay behind the test of `p`.
StakeDocument::PlanPageLayout StakeDocument::planLabels(QPainter* p, QPaintDevice* device, const QRectF& page,
                                                        int index, double mm) const {
    const PlanSheet& sheet = sheets_[static_cast<std::size_t>(index)];
    const QRectF area = planAreaOn(page, mm);
    // The second argument is device units per metre: at 300 dpi and 1:2000, 11.81 * 1000 / 2000 is
    // about 5.9.
    const QTransform toPage = sheet.toPage(area, mm * 1000.0 / request_.scale);
    const QRectF inside = area.adjusted(mm, mm, -mm, -mm);
    PlanPageLayout out;
    out.area = area;
    // The north arrow (top right), the scale bar (bottom left) and the legend (bottom right).
    out.furniture = {
        QRectF(area.right() - 20 * mm, area.top(), 20 * mm, 24 * mm),
        QRectF(area.left(), area.bottom() - 15 * mm, 95 * mm, 15 * mm),
        QRectF(area.right() - 32 * mm, area.bottom() - legendMm() * mm, 32 * mm, legendMm() * mm)};
    std::vector<QRectF> taken = out.furniture;
    // The marks' circles and the centre line, every 1.5 mm of paper, are kept clear too.
    auto shown = [&](QPointF scene) { return inside.contains(toPage.map(scene)); };
    for (const auto* marks : {&drawing_.jds, &drawing_.keys})
        for (const PlanDrawing::Mark& m : *marks)
            if (shown(m.at)) {
                const QPointF at = toPage.map(m.at);
                taken.push_back(QRectF(at - QPointF(1.2 * mm, 1.2 * mm), QSizeF(2.4 * mm, 2.4 * mm)));
            }
    const QPolygonF line = toPage.map(drawing_.polyline);
    for (int k = 1; k < line.size(); ++k) {
        const QLineF segment(line[k - 1], line[k]);
        // The rectangle is widened by one unit each way because QRectF::intersects reports false
        // for one without width or height, which is what a level or upright segment gives.
        if (!area.intersects(QRectF(segment.p1(), segment.p2()).normalized().adjusted(-1, -1, 1, 1)))
            continue;
        // Rounded down, so the points are not closer than 1.5 mm unless the whole segment is
        // shorter. 30 mm gives 20 steps, while 4 mm gives 2 steps of 2 mm. A very short segment
        // still gets one step and so both its ends.
        const int steps = std::max(1, static_cast<int>(segment.length() / (1.5 * mm)));
        for (int j = 0; j <= steps; ++j) {
            const QPointF q = segment.pointAt(static_cast<double>(j) / steps);
            if (area.contains(q)) taken.push_back(QRectF(q - QPointF(0.5 * mm, 0.5 * mm), QSizeF(mm, mm)));
        }
    }
    // A label in the first of its places that is inside the frame and free; left
    // out where none is. `leader`: from where a line runs to a label set further out.
    auto place = [&](const std::vector<QRectF>& places, const QString& text, const QFont& font,
                     const QColor& colour, std::optional<QPointF> leader = std::nullopt) {
        for (std::size_t k = 0; k < places.size(); ++k) {
            const QRectF& r = places[k];
            if (!inside.contains(r)) continue;
            if (std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(r); }))
                continue;
            taken.push_back(r);
            out.labels.push_back(r);
            out.texts << text;
            if (p) {
                p->setFont(font);
                p->setPen(colour);
                p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
                // The first two places lie close beside the mark and explain themselves. From the
                // third on, the label is far enough away to need a line, which runs to the point
                // of its rectangle nearest the mark.
                if (leader && k >= 2) {
                    p->setPen(QPen(colour, 0.1 * mm));
                    const QPointF to(std::clamp(leader->x(), r.left(), r.right()),
                                     std::clamp(leader->y(), r.top(), r.bottom()));
                    p->drawLine(*leader, to);
                }
            }
            return;
        }
    };
    // Beside its mark, on the side its normal points to, else the other side, else
    // further out.
    auto label = [&](QPointF at, QPointF normal, const QString& text, const QColor& colour, double points) {
        // The font here must be the one the text is drawn with, as the rectangle measured from it
        // is both the space reserved and the space written in.
        const QFont font = fontOf(points);
        const QSizeF size = QFontMetricsF(font, device).boundingRect(text).size();
        std::vector<QRectF> places;
        // Distances from the mark in millimetres; a negative one means the opposite side.
        for (const double away : {2.5, -2.5, 6.0, -6.0, 10.0}) {
            const QPointF n = away > 0 ? normal : -normal;
            // Sets the rectangle so that it grows away from the mark: left of the point when the
            // direction leads left, right of it when it leads right, centred when it is nearly
            // upright. For a normal of (0, -1) the text stands centred above the point, its lower
            // edge on it.
            const double dx = n.x() < -0.3 ? -size.width() : (n.x() > 0.3 ? 0 : -size.width() / 2);
            const double dy = n.y() < -0.3 ? -size.height() : (n.y() > 0.3 ? 0 : -size.height() / 2);
            places.push_back(QRectF(at + n * std::abs(away) * mm + QPointF(dx, dy), size));
        }
        place(places, text, font, colour, at);
    };
    // Where the sheet's run begins and ends (not at the route's ends): the sheet it joins.
    const route::Alignment& plan = route_->plan();
    std::vector<std::function<void()>> matchTexts;
    for (const auto& [d, other] : {std::pair{sheet.from, index - 1}, std::pair{sheet.to, index + 1}}) {
        // The first sheet has no neighbour before it and the last none after it, so no match line
        // is drawn at the ends of the route.
        if (other < 0 || other >= planPages()) continue;
        const route::PlanPoint q = plan.at(d);
        const QPointF at = toPage.map(drawing_.toScene(q.point));
        // Degrees to radians. An azimuth of 0 runs north, up the scene, and gives (1, 0), to the
        // right; 90 runs east and gives (0, 1), which is down the scene and so again on the right
        // hand.
        const double az = q.azimuth * 3.14159265358979323846 / 180;
        const QPointF across =
            turned(toPage, QPointF(std::cos(az), std::sin(az))); // to the right, scene y down
        if (p) {
            p->setPen(QPen(Qt::black, 0.3 * mm, Qt::DashDotLine));
            p->drawLine(at - across * 9 * mm, at + across * 9 * mm);
        }
        // Thirteen squares 1.5 mm apart reach from -9 to 9 mm, the length of the match line drawn
        // above. They are reserved without a painter too, so that a measured layout agrees with a
        // painted one.
        for (int j = -6; j <= 6; ++j) // the line kept clear of the other labels
            taken.push_back(QRectF(at + across * 1.5 * j * mm - QPointF(0.5 * mm, 0.5 * mm), QSizeF(mm, mm)));
        // The text on the sheet's side of the line, by either end of it, after the
        // JDs' and key points' own.
        const int firstPlanPage = (request_.table ? tablePages() : 0) + 1;
        const QString text = QStringLiteral("接图 %1 见第 %2 页")
                                 .arg(qs(route_->format(d)), QString::number(firstPlanPage + other));
        const QFont font = fontOf(7);
        const QSizeF size = QFontMetricsF(font, device).boundingRect(text).size();
        std::vector<QRectF> places;
        for (const double end : {9.0, -9.0}) {
            const QPointF base = at + across * end * mm;
            // At the join with the previous sheet the text begins 1 mm right of the line's end, at
            // the join with the next it stops 1 mm left of it. This counts on the run going from
            // left to right across the page.
            const double x = other < index ? base.x() + mm : base.x() - mm - size.width();
            places.push_back(QRectF(QPointF(x, base.y() - size.height() / 2), size));
        }
        // Kept for later so that the labels of JDs, key points and structures get their places
        // first. The loop's values are copied because they are gone by then; `place` is still
        // alive, as the calls are made within this function.
        matchTexts.push_back([=, &place] { place(places, text, font, Qt::black); });
    }
    for (const PlanDrawing::Mark& m : drawing_.jds)
        if (shown(m.at)) label(toPage.map(m.at), turned(toPage, m.normal), m.label, kPlanTangentColour, 7.5);
    for (const PlanDrawing::Mark& m : drawing_.keys)
        if (shown(m.at)) label(toPage.map(m.at), turned(toPage, m.normal), m.label, kPlanKeyColour, 7);
    for (const StructureDrawing::Name& n : structures_.names)
        if (shown(n.at)) label(toPage.map(n.at), QPointF(0, -1), n.text, kStructureColour, 7.5);
    for (const auto& write : matchTexts)
        write();
    // Station labels come last and so are the first to be left out on a crowded sheet. They start
    // a little out along the tick: with priority 1 the first place is 1.5 + 2.5 = 4 mm from the
    // line, otherwise 3.3 mm.
    for (const PlanDrawing::Mark& m : drawing_.ticks) {
        if (!shown(m.at)) continue;
        label(toPage.map(m.at) + turned(toPage, m.normal) * (m.priority == 1 ? 1.5 : 0.8) * mm,
              turned(toPage, m.normal), m.label, kPlanStationColour, m.priority == 1 ? 7 : 6.5);
    }
    return out;
}

// Works from the bottom up: lines, structures, stakes, marks, labels, and then the frame and
// furniture over them. The index has to be that of an existing sheet.
void StakeDocument::paintPlanPage(QPainter& p, const QRectF& page, int index, double mm) const {
    const PlanSheet& sheet = sheets_[static_cast<std::size_t>(index)];
    const QRectF area = planAreaOn(page, mm);
    const double k = mm * 1000.0 / request_.scale; // device units per metre
    const QTransform toPage = sheet.toPage(area, k);
    p.save();
    // Set before the transform, so the rectangle is in page units. It holds until restore(), which
    // has to come before the frame is drawn, or the outer half of the frame's stroke would be cut
    // off.
    p.setClipRect(area);
    // The centre line by kind, the tangents dashed.
    p.setTransform(toPage);
    auto pen = [&](const QColor& colour, double widthMm, Qt::PenStyle style = Qt::SolidLine) {
        QPen pn(colour, widthMm * mm, style);
        // Keeps the width in device units while the painter scales metres to the page. Without it
        // a 0.5 mm line would be multiplied by the scale of the plan as well.
        pn.setCosmetic(true);
        return pn;
    };
    p.setBrush(Qt::NoBrush);
    if (!drawing_.tangents.isEmpty()) {
        p.setPen(pen(kPlanTangentColour, 0.2, Qt::DashLine));
        p.drawPath(drawing_.tangents);
    }
    for (int kind = 0; kind < 3; ++kind) {
        // The element kind doubles as the index into drawing_.lines, so the values 0 to 2 have to
        // agree with the order in which those paths were filled.
        p.setPen(pen(planColour(static_cast<route::ElementKind>(kind)), 0.5));
        p.drawPath(drawing_.lines[kind]);
    }
    // The structures over it, their piles at their size.
    if (!structures_.empty()) {
        p.setPen(pen(kStructureColour, 0.2, Qt::DashDotLine));
        p.drawPath(structures_.axes);
        p.setPen(pen(kStructureColour, 0.35));
        p.drawPath(structures_.outlines);
        p.setPen(pen(kStructureColour, 0.2));
        p.setBrush(QColor(kStructureColour.red(), kStructureColour.green(), kStructureColour.blue(), 70));
        p.drawPath(structures_.piles);
        p.setBrush(Qt::NoBrush);
    }
    // From here on points are mapped by hand and drawn in page units, so that dots, circles and
    // ticks have a size on paper that does not change with the scale.
    p.resetTransform();
    // A twentieth larger than the plan area on each side: a mark centred just outside still shows
    // the part that reaches in, and the clip cuts the rest. Marks further off are skipped.
    const QRectF room =
        area.adjusted(-area.width() * 0.05, -area.height() * 0.05, area.width() * 0.05, area.height() * 0.05);
    // The stakes.
    if (marks_) {
        auto dots = [&](const std::vector<route::Point>& points, const QColor& colour, double sizeMm) {
            std::vector<QPointF> shown;
            for (const route::Point& q : points) {
                const QPointF s = toPage.map(drawing_.toScene(q));
                if (room.contains(s)) shown.push_back(s);
            }
            // A point is drawn as a disc as wide as the pen because of the round cap.
            p.setPen(QPen(colour, sizeMm * mm, Qt::SolidLine, Qt::RoundCap));
            if (!shown.empty()) p.drawPoints(shown.data(), static_cast<int>(shown.size()));
        };
        // Side stakes first, so that a centre stake stays visible where the two overlap.
        dots(marks_->side, kSideStakeColour, 0.9);
        dots(marks_->centre, kCentreStakeColour, 1.1);
    }
    // The key points and JDs as circles, the station ticks across the line.
    for (const PlanDrawing::Mark& m : drawing_.keys) {
        const QPointF at = toPage.map(m.at);
        if (!room.contains(at)) continue;
        p.setPen(QPen(kPlanKeyColour, 0.3 * mm));
        p.setBrush(Qt::white);
        p.drawEllipse(at, 0.9 * mm, 0.9 * mm);
    }
    for (const PlanDrawing::Mark& m : drawing_.jds) {
        const QPointF at = toPage.map(m.at);
        if (!room.contains(at)) continue;
        p.setPen(QPen(kPlanTangentColour, 0.25 * mm));
        p.setBrush(Qt::white);
        p.drawEllipse(at, 0.8 * mm, 0.8 * mm);
    }
    for (const PlanDrawing::Mark& m : drawing_.ticks) {
        const QPointF at = toPage.map(m.at);
        if (!room.contains(at)) continue;
        const QPointF n = turned(toPage, m.normal);
        const double half = (m.priority == 1 ? 2.2 : 1.4) * mm;
        p.setPen(QPen(kPlanStationColour, (m.priority == 1 ? 0.35 : 0.2) * mm));
        p.drawLine(at - n * half, at + n * half);
    }
    // Their labels, and the match lines.
    planLabels(&p, p.device(), page, index, mm);
    p.restore();

    // The frame, the north arrow turned to north (top right), the scale bar (bottom
    // left) and the legend (bottom right).
    p.setPen(QPen(Qt::black, 0.3 * mm));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    // North is up in the scene, (0, -1), turned with the sheet. East is north turned a quarter:
    // (0, -1) gives (1, 0). The arrow is built from these two alone and so follows any turn of the
    // sheet.
    const QPointF north = turned(toPage, QPointF(0, -1)), east(-north.y(), north.x());
    const QPointF middle(area.right() - 10 * mm, area.top() + 10 * mm);
    const QPointF tip = middle + north * 6 * mm;
    QPolygonF arrow;
    arrow << tip << middle - north * 5 * mm + east * 3 * mm << middle - north * 2.5 * mm
          << middle - north * 5 * mm - east * 3 * mm;
    p.setBrush(Qt::black);
    p.setPen(QPen(Qt::black, 0.2 * mm));
    p.drawPolygon(arrow);
    p.setFont(fontOf(9, true));
    const QPointF letter = middle - north * 8.5 * mm;
    p.drawText(QRectF(letter.x() - 3 * mm, letter.y() - 2.5 * mm, 6 * mm, 5 * mm), Qt::AlignCenter,
               QStringLiteral("北"));

    // At 1:2000 the 40 mm stand for 80 m, and niceStep picks the length used. The bar is then
    // drawn from that length, so it is true to scale even when it is not 4 cm long.
    const double metres = niceStep(40.0 * request_.scale / 1000.0); // about 4 cm of paper
    const double length = metres * k;
    const QPointF left(area.left() + 6 * mm, area.bottom() - 7 * mm);
    const double bar = 1.6 * mm;
    for (int s = 0; s < 4; ++s) {
        const QRectF piece(left.x() + length * s / 4, left.y() - bar, length / 4, bar);
        p.setBrush(s % 2 ? Qt::white : Qt::black);
        p.setPen(QPen(Qt::black, 0.15 * mm));
        p.drawRect(piece);
    }
    p.setFont(fontOf(7.5));
    p.setPen(Qt::black);
    const QFontMetricsF metrics(p.font(), p.device());
    for (double part : {0.0, 0.5, 1.0}) {
        const QString t = qs(plainNumber(metres * part)) + (part == 1.0 ? QStringLiteral(" m") : QString());
        p.drawText(QPointF(left.x() + length * part - metrics.horizontalAdvance(t) / 2, left.y() + 4 * mm),
                   t);
    }
    p.setFont(fontOf(8.5, true));
    p.drawText(QPointF(left.x() + length + 4 * mm, left.y()), QStringLiteral("1:%1").arg(request_.scale));

    struct Entry {
        QColor colour;
        QString text;
        bool dot;
    };
    std::vector<Entry> legend{
        {planColour(route::ElementKind::Straight), QStringLiteral("直线"), false},
        {planColour(route::ElementKind::Arc), QStringLiteral("圆曲线"), false},
        {planColour(route::ElementKind::Transition), QStringLiteral("缓和曲线"), false}};
    if (marks_) {
        legend.push_back({kCentreStakeColour, QStringLiteral("中桩"), true});
        legend.push_back({kSideStakeColour, QStringLiteral("边桩"), true});
    }
    if (!structures_.empty()) legend.push_back({kStructureColour, QStringLiteral("构造物"), false});
    const double rowMm = 4.2;
    // Grows upwards from the lower right corner. With five entries the box begins 24 mm above the
    // edge and is 22.5 mm high, leaving 1.5 mm below it and 2 mm to its right. It has to fit the
    // 32 mm by legendMm() that planLabels reserves.
    const QRectF box(area.right() - 30 * mm, area.bottom() - (legend.size() * rowMm + 3) * mm, 28 * mm,
                     (legend.size() * rowMm + 1.5) * mm);
    p.setPen(QPen(Qt::black, 0.15 * mm));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setFont(fontOf(7));
    for (std::size_t e = 0; e < legend.size(); ++e) {
        const double y = box.top() + (0.75 + rowMm * (static_cast<double>(e) + 0.5)) * mm;
        if (legend[e].dot) {
            p.setPen(QPen(legend[e].colour, 1.1 * mm, Qt::SolidLine, Qt::RoundCap));
            p.drawPoint(QPointF(box.left() + 5 * mm, y));
        } else {
            p.setPen(QPen(legend[e].colour, 0.5 * mm));
            p.drawLine(QPointF(box.left() + 2 * mm, y), QPointF(box.left() + 8 * mm, y));
        }
        p.setPen(Qt::black);
        p.drawText(QRectF(box.left() + 10 * mm, y - 2 * mm, 18 * mm, 4 * mm),
                   Qt::AlignLeft | Qt::AlignVCenter, legend[e].text);
    }
}

// Paints the whole document, reporting progress and looking for a cancel after each page, so a
// page once begun is finished. Leaves by an exception when the device fails or the job is
// cancelled; JobCancelled tells the second case from the first.
void StakeDocument::paint(QPagedPaintDevice& device, JobControl& control,
                          const std::function<void()>& onCancel) {
    const int pages = pageCount();
    int done = 0;
    QPainter painter;
    auto begin = [&](const QPageLayout& layout) {
        // Set before the page is begun, since a layout applies to pages started after it. This is
        // how upright table pages and plan pages across can share one document.
        device.setPageLayout(layout);
        if (!painter.isActive()) {
            if (!painter.begin(&device)) throw std::runtime_error("无法开始打印");
        } else if (!device.newPage()) {
            throw std::runtime_error("无法开始新的一页");
        }
        painter.setRenderHint(QPainter::Antialiasing);
        const double mm = device.logicalDpiX() / 25.4;
        const QRectF page = layout.paintRectPixels(device.logicalDpiX());
        // The rectangle starts at 0, 0 because the painter's origin is already the corner inside
        // the margins; adding the margin offset would shift everything twice.
        return std::pair{mm, QRectF(0, 0, page.width(), page.height())};
    };
    auto step = [&] {
        ++done;
        control.progress(pages > 0 ? static_cast<double>(done) / pages : 1);
        if (control.cancel.load()) {
            // Called while the painter is still active, before end() completes the output, so the
            // caller can act on the device first.
            if (onCancel) onCancel();
            painter.end();
            throw JobCancelled{};
        }
    };
    if (request_.table) {
        // A copy, declared outside the loop: it carries the walk from page to page, while list_
        // itself is not moved on by the painting.
        route::StakeList list = *list_;
        const int n = tablePages();
        for (int k = 0; k < n; ++k) {
            const auto [mm, page] = begin(tableLayout_);
            // `done` still counts the pages finished before this one, so done + 1 is the page's
            // number through both parts of the document.
            titleBlock(painter, page, QStringLiteral("逐桩坐标表"), done + 1, mm);
            paintTablePage(painter, page, list, static_cast<std::size_t>(k) * rowsPerPage_,
                           static_cast<std::size_t>(rowsPerPage_), mm);
            step();
        }
    }
    if (request_.plan) {
        for (int k = 0; k < planPages(); ++k) {
            const auto [mm, page] = begin(planLayout_);
            const PlanSheet& sheet = sheets_[static_cast<std::size_t>(k)];
            titleBlock(painter, page,
                       QStringLiteral("平面图  1:%1  %2～%3")
                           .arg(QString::number(request_.scale), qs(route_->format(sheet.from)),
                                qs(route_->format(sheet.to))),
                       done + 1, mm);
            paintPlanPage(painter, page, k, mm);
            step();
        }
    }
    if (painter.isActive()) painter.end();
}

namespace {

// The PDF writer's device over the stream of the one output writer, so that a PDF
// goes where every other output goes: a regular file replaced whole, a link
// followed, a device or FIFO written into, the new file gone on a cancel or a signal.
class StreamDevice : public QIODevice {
  public:
    // Opened at once, as the PDF writer needs a device it can write to. The stream is held by
    // reference and has to outlive this object.
    explicit StreamDevice(std::ostream& out) : out_(out) { open(QIODevice::WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        out_.write(data, static_cast<std::streamsize>(size));
        // A failed stream is reported as -1, the QIODevice sign for an error, instead of claiming
        // that the bytes were written.
        return out_ ? size : -1;
    }

  private:
    std::ostream& out_;
};

} // namespace

void writeStakePdf(const QString& file, StakeDocument& document, JobControl& control) {
    // A cancel throws out of the painting: the target stays as it was.
    exchange::writeFileReplacing(platform::toPath(file), [&](std::ostream& out) {
        StreamDevice device(out);
        // Declared after the device it writes to, and so destroyed before it.
        QPdfWriter pdf(&device);
        // planPageLayout measures at the same resolution; changing one without the other would let
        // the measured labels differ from those in the file.
        pdf.setResolution(300);
        pdf.setCreator(kAppTitle);
        pdf.setTitle(QFileInfo(file).completeBaseName());
        document.paint(pdf, control);
    });
}

} // namespace cheheng
