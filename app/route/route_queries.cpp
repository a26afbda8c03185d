/*
 * Turns the texts of the query fields into answers. Each query trims and parses its fields, stops
 * at the first one that does not read, asks the route, and writes the result twice: as compact
 * lines for the log and as a roomier text for the panel. A failure travels in the answer's error
 * while lines, panel, point and distance stay empty, so an empty error means success. The route is
 * only read, and its OutOfRoute exception becomes an error text here.
 */
#include "route_queries.h"

#include <cmath>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"
#include "route_models.h"
#include "shown_text.h"

namespace cheheng {
namespace {

QString f6(double v) {
    return qs(formatFixed(v, 6));
}

QString inQuotes(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// A number field: nullopt with `error` set when it does not read.
std::optional<double> numberField(const QString& text, const QString& what, QString& error) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        error = QStringLiteral("请输入") + what;
        return std::nullopt;
    }
    const std::optional<double> v = parseNumber(t.toStdString());
    if (!v) error = what + inQuotes(t) + QStringLiteral("不是数字");
    return v;
}

// An offset field: metres, right positive; 左 or 右 before the size says the side.
std::optional<double> offsetField(const QString& text, QString& error) {
    QString t = text.trimmed();
    // A blank offset means the centre line, where numberField() would report a blank as missing.
    if (t.isEmpty()) return 0.0;
    double sign = 1;
    if (t.startsWith(QStringLiteral("左")) || t.startsWith(QStringLiteral("右"))) {
        // 左7.5 gives sign -1 and the rest 7.5, so -7.5; blanks between the side and the size are
        // dropped.
        sign = t.startsWith(QStringLiteral("左")) ? -1 : 1;
        t = t.mid(1).trimmed();
        // The side already settles the sign, so 左-7.5 could be read two ways and is refused; a
        // plus sign is refused too.
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
            error = QStringLiteral("偏距") + inQuotes(text.trimmed()) +
                    QStringLiteral("：写了左右就不要再写正负号");
            return std::nullopt;
        }
    }
    const std::optional<double> v = parseNumber(t.toStdString());
    if (!v) {
        error = QStringLiteral("偏距") + inQuotes(text.trimmed()) +
                QStringLiteral("不是数字（右为正、左为负，也可写 左7.5、右7.5）");
        return std::nullopt;
    }
    const double offset = sign * *v;
    // 左0 makes -1 * 0 = -0.0, which still compares equal to 0, so a plain 0.0 is handed on instead
    // of a negative zero.
    return offset == 0 ? 0.0 : offset;
}

QString kindText(const route::Element& e) {
    switch (e.kind()) {
    case route::ElementKind::Straight:
        return QStringLiteral("直线");
    case route::ElementKind::Arc:
        return QStringLiteral("圆曲线");
    case route::ElementKind::Transition:
        return QStringLiteral("缓和曲线");
    }
    return {};
}

QString radiusText(double curvature) {
    // The test for zero also keeps the division below from running on it.
    if (curvature == 0) return QStringLiteral("∞");
    // Curvature is signed, negative to the left: -0.0025 becomes a radius of 400 marked as a left
    // turn.
    return f3(1 / std::abs(curvature)) +
           (curvature < 0 ? QStringLiteral("（左转）") : QStringLiteral("（右转）"));
}

QString pointLabel(route::Point p, const std::optional<double>& h) {
    QString s = QStringLiteral("x=") + f3(p.x) + QStringLiteral(", y=") + f3(p.y);
    if (h) s += QStringLiteral(", H=") + f3(*h);
    return s;
}

} // namespace

QString offsetText(double offset) {
    const std::string size = formatFixed(std::abs(offset), 3);
    // The decision is made on the rounded text, not on the number: -0.0004 formats as 0.000 and so
    // gets no side, where a test against 0 would give a left offset of no size.
    if (size == formatFixed(0, 3)) return {};
    return (offset < 0 ? QStringLiteral("左") : QStringLiteral("右")) + qs(size);
}

QueryAnswer stationQuery(const route::Route& route, const QString& station, const QString& offset,
                         const QString& skew, bool dms) {
    QueryAnswer a;
    const QString st = station.trimmed();
    if (st.isEmpty()) {
        a.error = QStringLiteral("请输入桩号");
        return a;
    }
    const StationParse sp = parseStation(st.toStdString());
    if (!sp.station) {
        a.error = QStringLiteral("桩号") + inQuotes(st) + QStringLiteral("不能识别：") + qs(sp.error);
        return a;
    }
    // offsetField() writes its message straight into the answer, so a failure needs no more than a
    // return.
    const std::optional<double> off = offsetField(offset, a.error);
    if (!off) return a;
    double skewDeg = 90;
    if (!skew.trimmed().isEmpty()) {
        const AngleParse ap = parseAngle(skew.trimmed().toStdString());
        if (!ap.degrees) {
            a.error = QStringLiteral("斜交角") + inQuotes(skew.trimmed()) + QStringLiteral("不能识别：") +
                      qs(ap.error);
            return a;
        }
        skewDeg = *ap.degrees;
    }
    route::RoutePoint r;
    try {
        // The route may refuse a station that parsed well but that it does not reach; its own
        // words are then shown to the user.
        r = route.at(*sp.station, *off, skewDeg);
    } catch (const route::OutOfRoute& e) {
        a.error = qs(e.what());
        return a;
    }
    const QString k = qs(route.format(r.distance));
    const QString side = offsetText(*off);
    // A point that shows as lying on the centre line takes the centre line's elevation. Off it,
    // the elevation at the offset is needed, and that may be missing even where the centre line
    // has one.
    const std::optional<double> h = side.isEmpty() ? r.centreElevation : r.elevation;

    QString head = k;
    if (!side.isEmpty()) head += QLatin1Char(' ') + side;
    // Compared as the log would print it, so a skew of 90.0000001 counts as square and the log
    // does not say 90.000000.
    const bool skewed = formatFixed(skewDeg, 6) != formatFixed(90, 6);
    QString line = head;
    if (skewed) line += QStringLiteral(" 斜交角=") + f6(skewDeg);
    line +=
        QStringLiteral(": ") + pointLabel(r.plan.point, h) + QStringLiteral(", 方位角=") + f6(r.plan.azimuth);
    a.lines << line;

    // The element index counts from 0; the panel adds 1 for the reader.
    const route::Element& e = route.plan().elements()[r.plan.element];
    QStringList panel;
    panel << head + (skewed ? QStringLiteral("  斜交角 ") + angleText(skewDeg, dms) : QString());
    panel << QStringLiteral("X = ") + f3(r.plan.point.x) + QStringLiteral("    Y = ") + f3(r.plan.point.y);
    panel << QStringLiteral("切线方位角 = ") + angleText(r.plan.azimuth, dms);
    // The panel always gives the centre line's elevation where there is one and adds the point's
    // own beside it for an offset, whereas the log line carries just the one chosen above.
    if (r.centreElevation) {
        QString elev = QStringLiteral("中线设计高程 = ") + f3(*r.centreElevation);
        if (!side.isEmpty())
            elev += QStringLiteral("    该点设计高程 = ") +
                    (r.elevation ? f3(*r.elevation) : QStringLiteral("无（横断面未覆盖）"));
        panel << elev;
    } else {
        panel << QStringLiteral("设计高程：无（纵断面未覆盖此桩号）");
    }
    panel << QStringLiteral("线元 %1：").arg(r.plan.element + 1) + kindText(e) + QStringLiteral("，半径 ") +
                 radiusText(r.plan.curvature);
    a.panel = panel.join(QLatin1Char('\n'));
    a.point = r.plan.point;
    a.distance = r.distance;
    return a;
}

QueryAnswer pointQuery(const route::Route& route, const QString& x, const QString& y, const QString& h,
                       bool dms) {
    QueryAnswer a;
    const std::optional<double> px = numberField(x, QStringLiteral("X"), a.error);
    if (!px) return a;
    const std::optional<double> py = numberField(y, QStringLiteral("Y"), a.error);
    if (!py) return a;
    std::optional<double> measured;
    // The blank case is settled before numberField(), which would turn an empty height into an
    // error although the height is optional.
    if (!h.trimmed().isEmpty()) {
        measured = numberField(h, QStringLiteral("实测高程"), a.error);
        if (!measured) return a;
    }
    const route::Point p{*px, *py};
    route::Location where;
    try {
        where = route.locate(p, measured);
    } catch (const route::OutOfRoute& e) {
        a.error = qs(e.what());
        return a;
    }
    const QString label = pointLabel(p, measured);
    QStringList panel;
    panel << QStringLiteral("X = ") + f3(p.x) + QStringLiteral("    Y = ") + f3(p.y) +
                 (measured ? QStringLiteral("    实测高程 = ") + f3(*measured) : QString());
    // No foot on the route is still a good answer if the route says which end the point lies
    // beyond; without that it is an error.
    if (where.feet.empty()) {
        if (!where.outside) {
            a.error = QStringLiteral("在线路上找不到此点的垂足");
            return a;
        }
        const route::OutsideRoute& o = *where.outside;
        const QString end = o.beforeStart ? QStringLiteral("起点") : QStringLiteral("终点");
        const QString k = qs(route.format(o.distance));
        const QString side = offsetText(o.offset);
        a.lines << label + QStringLiteral(": 不在线路上, ") + end + k +
                       (o.beforeStart ? QStringLiteral("之前") : QStringLiteral("之后")) + f3(o.beyond) +
                       (side.isEmpty() ? QString() : QStringLiteral(", ") + side);
        panel << QStringLiteral("不在线路上：在") + end + QLatin1Char(' ') + k +
                     (o.beforeStart ? QStringLiteral(" 之前 ") : QStringLiteral(" 之后 ")) + f3(o.beyond) +
                     QStringLiteral(" 米") + (side.isEmpty() ? QString() : QStringLiteral("，") + side);
        a.panel = panel.join(QLatin1Char('\n'));
        a.point = p;
        // The distance stays empty here, since the point has no foot on the route that could be
        // marked in the profile.
        return a;
    }
    const int n = static_cast<int>(where.feet.size());
    for (int i = 0; i < n; ++i) {
        const route::Located& l = where.feet[static_cast<std::size_t>(i)];
        const QString k = qs(route.format(l.foot.distance));
        const QString side = offsetText(l.foot.offset);
        // The numbering appears only with several solutions: two feet give 解1/2 and 解2/2, a single
        // one starts with its station.
        QString answer = (n > 1 ? QStringLiteral("解%1/%2 ").arg(i + 1).arg(n) : QString()) + k;
        if (!side.isEmpty()) answer += QLatin1Char(' ') + side;
        QString line = label + QStringLiteral(": ") + answer;
        if (l.designElevation) line += QStringLiteral(", 设计H=") + f3(*l.designElevation);
        // The difference is absent unless the route could compute it, so it is tested on its own
        // and not inferred from the design elevation.
        if (l.difference) line += QStringLiteral(", 高差=") + f3(*l.difference);
        a.lines << line;

        panel << answer + (side.isEmpty() ? QStringLiteral("（中线上）") : QString());
        QString shown = QStringLiteral("    切线方位角 = ") + angleText(l.foot.azimuth, dms);
        if (l.designElevation) shown += QStringLiteral("    设计高程 = ") + f3(*l.designElevation);
        panel << shown;
        if (l.difference) panel << QStringLiteral("    高差（实测−设计） = ") + f3(*l.difference);
    }
    // This note follows the first solution alone; the others show their elevation or leave it out
    // on their own lines.
    if (!where.feet.front().designElevation) panel << QStringLiteral("设计高程：无（纵断面或横断面未覆盖）");
    a.panel = panel.join(QLatin1Char('\n'));
    a.point = p;
    a.distance = where.feet.front().foot.distance;
    return a;
}

} // namespace cheheng
