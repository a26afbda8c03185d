#pragma once
// The route window's two queries, from the texts of their fields to what the panel
// shows and the lines that go into the result log.
//
// Log lines follow the log's style: each is appended as CR LF and the line, values
// "0.000", azimuths "0.000000" in decimal degrees, offsets written 左/右 and their
// size (nothing for an offset that shows as 0.000):
//   station → point:  "K8+000.000 左7.500: x=39134.211, y=71442.595, H=109.850, 方位角=257.874672"
//                     (" 斜交角=60.000000" after the offset where the skew is not 90;
//                     ", H=" only where the route has an elevation there)
//   point → station:  "x=39134.211, y=71442.595, H=110.000: K8+000.000 左7.500, 设计H=109.850, 高差=0.150"
//                     (", H=" only where a measured elevation is given; 设计H and 高差 where
//                     known, 高差 = measured − design; with several solutions each has
//                     its line, "解1/2 " before the station)
//                     "x=…, y=…: 不在线路上, 起点K7+000.000之前12.345, 左3.000" beyond an end.
#include <QString>
#include <QStringList>
#include <optional>

#include "route/route.h"

namespace cheheng {

struct QueryAnswer {
    QString error;     // the query could not be answered: why (nothing is logged)
    QString panel;     // what the panel shows
    QStringList lines; // the log lines, without the CR LF before each
    // The point found (station → point) or the point asked (point → station), and
    // the internal distance of the answer (the first solution's).
    std::optional<route::Point> point;
    std::optional<double> distance;
};

// 桩号 (K-notation or metres, "#zone" after a 长链), 偏距 (metres, right positive;
// also 左7.5 / 右7.5), 斜交角 (degrees, DMS accepted; blank is 90).
QueryAnswer stationQuery(const route::Route& route, const QString& station, const QString& offset,
                         const QString& skew, bool dms);

// X, Y (metres) and a measured elevation H (blank: none).
QueryAnswer pointQuery(const route::Route& route, const QString& x, const QString& y, const QString& h,
                       bool dms);

// "左7.500", "右7.500", "" for an offset that shows as 0.000.
QString offsetText(double offset);

} // namespace cheheng
