#pragma once
// The route window's 坐标系 tab: the route's coordinate system as the route
// workbook's sheet keeps it, item and value, the values edited in place. A set of
// values that reads becomes the route's system (undoable, saved with the route);
// one that does not is marked on its cells and the route keeps the system it had.
// All values cleared: the route names no system.
#include <QStandardItemModel>

#include "table_copy.h"

class QLabel;

namespace cheheng {

class RouteDocument;

class CoordinateSystemTab : public QWidget {
    Q_OBJECT
  public:
    CoordinateSystemTab(RouteDocument* document, QWidget* parent);
    CopyableTableView* table() const { return view_; }
    QStandardItemModel* model() const { return model_; }
    // What the tab says of the values: the system in force, or why they are refused.
    QLabel* status() const { return status_; }

  private:
    void fill();     // from the document's system
    void takeEdit(); // the values as typed, to the document when they read

    RouteDocument* doc_;
    QStandardItemModel* model_;
    CopyableTableView* view_;
    QLabel* status_;
    bool filling_ = false;
};

} // namespace cheheng
