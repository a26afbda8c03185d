#pragma once
// The main window's menu 坐标(&C): the project's coordinate system (the program's
// default, kept in the settings) and one dialog for each computation on it, each
// offering the values last used, appending its results to the result log (and so
// to the record), and the conversion of point files with progress.
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "coordinate_dialog.h"
#include "core/dialogue.h"
#include "environment.h"

class QMenu;
class QWidget;

namespace cheheng {

class CoordinateMenu : public QObject {
    Q_OBJECT
  public:
    CoordinateMenu(Environment env, Dialogue& log, QWidget* window);
    QMenu* menu() const { return menu_; }

    // The program's default coordinate system, from the settings (CGCS2000, 3° zone
    // of 117° before one was set).
    geodesy::CoordinateSystem projectSystem() const;
    void setProjectSystem(const geodesy::CoordinateSystem& system);

    // The open route's coordinate system and the route's name, where a route is
    // open that names one: the computations then work on it instead of the
    // default, and their first logged line says which of the two they used.
    using RouteSystem = std::function<std::optional<std::pair<geodesy::CoordinateSystem, QString>>()>;
    void setRouteSystem(RouteSystem routeSystem) { routeSystem_ = std::move(routeSystem); }
    struct SystemInUse {
        geodesy::CoordinateSystem system;
        std::string source; // the log line naming where it comes from
    };
    SystemInUse systemInUse() const;

    // The dialog of a menu item by its object name (mnuCoordSystem, ...), made on
    // the first call; for the tests and the screenshots.
    CoordinateDialog* dialog(const QString& name);

  private:
    CoordinateDialog* make(const QString& name);

    Environment env_;
    Dialogue& log_;
    QWidget* window_;
    QMenu* menu_;
    std::map<QString, CoordinateDialog*> dialogs_;
    RouteSystem routeSystem_;
};

} // namespace cheheng
