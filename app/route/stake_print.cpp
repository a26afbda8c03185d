#include "stake_print.h"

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
    const char* header;
    double width;
    bool number;
};
constexpr Column kColumns[] = {{"点名", 34, false},  {"桩号", 26, true}, {"偏距", 18, true},
                               {"X", 26, true},      {"Y", 26, true},    {"设计高程", 18, true},
                               {"方位角", 22, true}, {"标签", 16, false}};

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

// A segment and a rectangle meet.
bool meets(QLineF segment, const QRectF& r) {
    if (r.contains(segment.p1()) || r.contains(segment.p2())) return true;
    const QLineF edges[] = {{r.topLeft(), r.topRight()},
                            {r.topRight(), r.bottomRight()},
                            {r.bottomRight(), r.bottomLeft()},
                            {r.bottomLeft(), r.topLeft()}};
    for (const QLineF& e : edges)
        if (segment.intersects(e) == QLineF::BoundedIntersection) return true;
    return false;
}

} // namespace

StakeDocument::StakeDocument(StakePrintRequest request, std::shared_ptr<const route::Route> route,
                             std::optional<route::StakeList> list, std::size_t rows, PlanDrawing drawing,
                             std::shared_ptr<const StakeMarks> marks)
    : request_(std::move(request)), route_(std::move(route)), list_(std::move(list)), rows_(rows),
      drawing_(std::move(drawing)), marks_(std::move(marks)) {
    if (!list_) request_.table = false;
    if (!route_) request_.plan = false;
    setPageLayouts(a4(QPageLayout::Portrait), a4(QPageLayout::Landscape));
}

void StakeDocument::setPageLayouts(const QPageLayout& table, const QPageLayout& plan) {
    tableLayout_ = table;
    planLayout_ = plan;
    const QRectF page = tableLayout_.paintRect(QPageLayout::Millimeter);
    const double body = page.height() - kTitleHeight - kFooterGap - kHeaderHeight;
    rowsPerPage_ = std::max(1, static_cast<int>(std::floor(body / kRowHeight)));
    const QRectF planPage = planLayout_.paintRect(QPageLayout::Millimeter);
    planArea_ =
        QRectF(0, kTitleHeight + kFooterGap, planPage.width(), planPage.height() - kTitleHeight - kFooterGap);
    findTiles();
}

int StakeDocument::tablePages() const {
    return std::max<int>(1, static_cast<int>((rows_ + rowsPerPage_ - 1) / rowsPerPage_));
}

void StakeDocument::findTiles() {
    tiles_.clear();
    if (!request_.plan || drawing_.bounds.isEmpty()) return;
    // A page shows this many metres across and down.
    const double w = planArea_.width() * request_.scale / 1000.0;
    const double h = planArea_.height() * request_.scale / 1000.0;
    const QRectF b = drawing_.bounds;
    // The grid centred on the route, so that a route smaller than a page sits in its middle.
    const int across = std::max(1, static_cast<int>(std::ceil(b.width() / w)));
    const int down = std::max(1, static_cast<int>(std::ceil(b.height() / h)));
    const QPointF corner(b.center().x() - across * w / 2, b.center().y() - down * h / 2);
    auto tileOf = [&](int i, int j) { return QRectF(corner.x() + i * w, corner.y() + j * h, w, h); };
    std::vector<bool> taken(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), false);
    // In the order the route passes the pages: each segment of the centre line in
    // turn, from the start.
    const QPolygonF& line = drawing_.polyline;
    for (int n = 1; n < line.size(); ++n) {
        const QLineF segment(line[n - 1], line[n]);
        const QRectF box = QRectF(segment.p1(), segment.p2()).normalized();
        const int i0 = std::clamp(static_cast<int>(std::floor((box.left() - corner.x()) / w)), 0, across - 1);
        const int i1 =
            std::clamp(static_cast<int>(std::floor((box.right() - corner.x()) / w)), 0, across - 1);
        const int j0 = std::clamp(static_cast<int>(std::floor((box.top() - corner.y()) / h)), 0, down - 1);
        const int j1 = std::clamp(static_cast<int>(std::floor((box.bottom() - corner.y()) / h)), 0, down - 1);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) {
                const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(across) +
                                      static_cast<std::size_t>(i);
                if (taken[k] || !meets(segment, tileOf(i, j))) continue;
                taken[k] = true;
                tiles_.push_back(tileOf(i, j));
            }
    }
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

void StakeDocument::paintTablePage(QPainter& p, const QRectF& page, route::StakeList& list, std::size_t first,
                                   std::size_t count, double mm) const {
    (void)first;
    double total = 0;
    for (const Column& c : kColumns)
        total += c.width;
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
        if (row.centre() && k > 0) p.drawLine(line.topLeft(), line.topRight());
        p.setPen(Qt::black);
        x = page.left();
        int c = 0;
        const QFontMetricsF metrics(p.font(), p.device());
        for (const Column& col : kColumns) {
            const double w = col.width * mm * scale;
            const QRectF cell(x + 1.2 * mm, line.top(), w - 2.4 * mm, line.height());
            p.drawText(cell, (col.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       metrics.elidedText(cells[c++], Qt::ElideRight, cell.width()));
            x += w;
        }
    }
    p.setPen(QPen(Qt::black, 0.25 * mm));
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

void StakeDocument::paintPlanPage(QPainter& p, const QRectF& page, const QRectF& tile, double mm) const {
    const QRectF area(page.left() + planArea_.left() * mm, page.top() + planArea_.top() * mm,
                      planArea_.width() * mm, planArea_.height() * mm);
    const double k = mm * 1000.0 / request_.scale; // device units per metre
    const QTransform toPage(k, 0, 0, k, area.left() - tile.left() * k, area.top() - tile.top() * k);
    p.save();
    p.setClipRect(area);
    // The centre line by kind, the tangents dashed.
    p.setTransform(toPage);
    auto pen = [&](const QColor& colour, double widthMm, Qt::PenStyle style = Qt::SolidLine) {
        QPen pn(colour, widthMm * mm, style);
        pn.setCosmetic(true);
        return pn;
    };
    p.setBrush(Qt::NoBrush);
    if (!drawing_.tangents.isEmpty()) {
        p.setPen(pen(kPlanTangentColour, 0.2, Qt::DashLine));
        p.drawPath(drawing_.tangents);
    }
    for (int kind = 0; kind < 3; ++kind) {
        p.setPen(pen(planColour(static_cast<route::ElementKind>(kind)), 0.5));
        p.drawPath(drawing_.lines[kind]);
    }
    p.resetTransform();
    const QRectF room =
        tile.adjusted(-tile.width() * 0.05, -tile.height() * 0.05, tile.width() * 0.05, tile.height() * 0.05);
    // The stakes.
    if (marks_) {
        auto dots = [&](const std::vector<route::Point>& points, const QColor& colour, double sizeMm) {
            std::vector<QPointF> shown;
            for (const route::Point& q : points) {
                const QPointF s = drawing_.toScene(q);
                if (room.contains(s)) shown.push_back(toPage.map(s));
            }
            p.setPen(QPen(colour, sizeMm * mm, Qt::SolidLine, Qt::RoundCap));
            if (!shown.empty()) p.drawPoints(shown.data(), static_cast<int>(shown.size()));
        };
        dots(marks_->side, kSideStakeColour, 0.9);
        dots(marks_->centre, kCentreStakeColour, 1.1);
    }
    // Ticks, JDs and key points, their labels where they do not cover one another
    // nor the north arrow and the scale bar.
    std::vector<QRectF> taken{QRectF(area.right() - 16 * mm, area.top(), 16 * mm, 22 * mm),
                              QRectF(area.left(), area.bottom() - 15 * mm, 95 * mm, 15 * mm)};
    auto label = [&](const PlanDrawing::Mark& m, const QColor& colour, double points) {
        const QPointF at = toPage.map(m.at);
        p.setFont(fontOf(points));
        const QFontMetricsF metrics(p.font(), p.device());
        const QRectF r0 = metrics.boundingRect(m.label);
        const QPointF gap = m.normal * 2.5 * mm;
        const double dx = m.normal.x() < -0.3 ? -r0.width() : (m.normal.x() > 0.3 ? 0 : -r0.width() / 2);
        const double dy = m.normal.y() < -0.3 ? -r0.height() : (m.normal.y() > 0.3 ? 0 : -r0.height() / 2);
        const QRectF r(at + gap + QPointF(dx, dy), r0.size());
        for (const QRectF& t : taken)
            if (t.intersects(r)) return;
        taken.push_back(r);
        p.setPen(colour);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m.label);
    };
    for (const PlanDrawing::Mark& m : drawing_.keys) {
        if (!room.contains(m.at)) continue;
        const QPointF at = toPage.map(m.at);
        p.setPen(QPen(kPlanKeyColour, 0.3 * mm));
        p.setBrush(Qt::white);
        p.drawEllipse(at, 0.9 * mm, 0.9 * mm);
        label(m, kPlanKeyColour, 7);
    }
    for (const PlanDrawing::Mark& m : drawing_.jds) {
        if (!room.contains(m.at)) continue;
        const QPointF at = toPage.map(m.at);
        p.setPen(QPen(kPlanTangentColour, 0.25 * mm));
        p.setBrush(Qt::white);
        p.drawEllipse(at, 0.8 * mm, 0.8 * mm);
        label(m, kPlanTangentColour, 7);
    }
    for (const PlanDrawing::Mark& m : drawing_.ticks) {
        if (!room.contains(m.at)) continue;
        const QPointF at = toPage.map(m.at);
        const double half = (m.priority == 1 ? 2.2 : 1.4) * mm;
        p.setPen(QPen(kPlanStationColour, (m.priority == 1 ? 0.35 : 0.2) * mm));
        p.drawLine(at - m.normal * half, at + m.normal * half);
        label(m, kPlanStationColour, m.priority == 1 ? 7 : 6.5);
    }
    p.restore();

    // The frame, the north arrow (top right) and the scale bar (bottom left).
    p.setPen(QPen(Qt::black, 0.3 * mm));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    const QPointF tip(area.right() - 10 * mm, area.top() + 4 * mm);
    QPolygonF arrow;
    arrow << tip << tip + QPointF(3 * mm, 10 * mm) << tip + QPointF(0, 7.5 * mm)
          << tip + QPointF(-3 * mm, 10 * mm);
    p.setBrush(Qt::black);
    p.setPen(QPen(Qt::black, 0.2 * mm));
    p.drawPolygon(arrow);
    p.setFont(fontOf(9, true));
    p.drawText(QRectF(tip.x() - 5 * mm, tip.y() + 10.5 * mm, 10 * mm, 5 * mm), Qt::AlignCenter,
               QStringLiteral("北"));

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
}

void StakeDocument::paint(QPagedPaintDevice& device, JobControl& control,
                          const std::function<void()>& onCancel) {
    const int pages = pageCount();
    int done = 0;
    QPainter painter;
    auto begin = [&](const QPageLayout& layout) {
        device.setPageLayout(layout);
        if (!painter.isActive()) {
            if (!painter.begin(&device)) throw std::runtime_error("无法开始打印");
        } else if (!device.newPage()) {
            throw std::runtime_error("无法开始新的一页");
        }
        painter.setRenderHint(QPainter::Antialiasing);
        const double mm = device.logicalDpiX() / 25.4;
        const QRectF page = layout.paintRectPixels(device.logicalDpiX());
        return std::pair{mm, QRectF(0, 0, page.width(), page.height())};
    };
    auto step = [&] {
        ++done;
        control.progress(pages > 0 ? static_cast<double>(done) / pages : 1);
        if (control.cancel.load()) {
            if (onCancel) onCancel();
            painter.end();
            throw JobCancelled{};
        }
    };
    if (request_.table) {
        route::StakeList list = *list_;
        const int n = tablePages();
        for (int k = 0; k < n; ++k) {
            const auto [mm, page] = begin(tableLayout_);
            titleBlock(painter, page, QStringLiteral("逐桩坐标表"), done + 1, mm);
            paintTablePage(painter, page, list, static_cast<std::size_t>(k) * rowsPerPage_,
                           static_cast<std::size_t>(rowsPerPage_), mm);
            step();
        }
    }
    if (request_.plan) {
        for (const QRectF& tile : tiles_) {
            const auto [mm, page] = begin(planLayout_);
            titleBlock(painter, page, QStringLiteral("平面图  1:%1").arg(request_.scale), done + 1, mm);
            paintPlanPage(painter, page, tile, mm);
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
    explicit StreamDevice(std::ostream& out) : out_(out) { open(QIODevice::WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        out_.write(data, static_cast<std::streamsize>(size));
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
        QPdfWriter pdf(&device);
        pdf.setResolution(300);
        pdf.setCreator(kAppTitle);
        pdf.setTitle(QFileInfo(file).completeBaseName());
        document.paint(pdf, control);
    });
}

} // namespace cheheng
