#pragma once
// The conversion of a point file by the menu 坐标: read whole, each point changed,
// written whole or not at all, with a progress dialog that may cancel it.
#include <QString>
#include <QStringList>
#include <functional>

#include "coordinate_queries.h"

class QWidget;

namespace cheheng {

// The formats offered, in their order (the `format` index below): CASS .dat,
// spreadsheet CSV, PNEZD, PENZD, PNE, PEN.
QStringList pointFileFormatNames();

// Converts a point file: every point read, changed by `change` (which throws
// geodesy::GeodesyError for a point it cannot take), written whole to `output` or
// not at all, with a progress dialog over `parent` that may cancel it. Gives the
// log lines, or the error.
CoordinateAnswer convertPointFile(const QString& input, const QString& output, int format,
                                  const std::function<void(double& x, double& y)>& change,
                                  const QString& what, QWidget* parent);

} // namespace cheheng
