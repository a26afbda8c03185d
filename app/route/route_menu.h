#pragma once
// The main window's menu 线路(&R) and the route window behind it, made the first
// time it is needed.
#include <QObject>

#include "core/dialogue.h"
#include "environment.h"

class QAction;
class QMenu;
class QWidget;

namespace cheheng {

class RouteWindow;

class RouteMenu : public QObject {
    Q_OBJECT
  public:
    // `log` is the main window's dialogue, `window` the main window.
    RouteMenu(Environment env, Dialogue& log, QWidget* window);

    QMenu* menu() const { return menu_; }
    // The route window, made on the first call.
    RouteWindow* routeWindow();
    RouteWindow* existingRouteWindow() const { return routeWindow_; }

    // Before the program closes: asks about a changed route; false when the user
    // keeps it (the program stays open). Otherwise the route window is hidden.
    bool closeForExit();
    // The program ends (its record saved): the route window goes without asking.
    // Where nobody was asked about a changed route (`asked` false: a signal, the
    // session's end), the route is first kept in a workbook in `keepDir`, and the
    // result log says where.
    void programEnding(bool asked, const QString& keepDir);

  private:
    void fillRecent();

    Environment env_;
    Dialogue& log_;
    QWidget* window_;
    QMenu* menu_;
    QMenu* recent_;
    QList<QAction*> shared_;             // the items the route window's own menu shows too
    RouteWindow* routeWindow_ = nullptr; // a child of the main window
};

} // namespace cheheng
