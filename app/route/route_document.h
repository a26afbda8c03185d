#pragma once
// The route the window edits: its tables as typed, one undo stack for every change,
// and the route built from them after each change.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "route/route.h"
#include "route_models.h"

class QUndoStack;

namespace cheheng {

// A finding on the tables, as the window lists it.
struct RouteProblem {
    RouteTableKind table = RouteTableKind::Jd;
    int row = -1;    // model row; -1: the table as a whole
    int column = -1; // model column; -1: the row (or table) as a whole
    bool error = true;
    QString text;  // the reader's or the route library's text
    QString place; // "交点表 第3行 R 列：" and the text, as a file's message names its place
};

class RouteDocument : public QObject {
    Q_OBJECT
  public:
    explicit RouteDocument(QObject* parent = nullptr);
    ~RouteDocument() override;

    QUndoStack* undoStack() const { return undo_; }
    RouteTableModel* table(RouteTableKind kind) const;
    // The plan is given either by its JD table or by its element table.
    RouteTableKind planKind() const { return planKind_; }
    RouteTableModel* planTable() const { return table(planKind_); }
    void setPlanKind(RouteTableKind kind); // undoable
    QString name() const { return name_; }
    void setName(const QString& name); // undoable
    // The route's coordinate system (the workbook's sheet 坐标系); none where the
    // route does not name one.
    const std::optional<geodesy::CoordinateSystem>& coordinateSystem() const { return coordinateSystem_; }
    void setCoordinateSystem(const std::optional<geodesy::CoordinateSystem>& system); // undoable

    // Replaces everything by a route as read from a file (or a new, empty one); the
    // undo stack starts afresh and the route counts as unchanged.
    void load(const route::RouteTables& tables);
    void clear();

    // The route built from the tables as they are now; null while the plan table is
    // blank or any table is refused.
    std::shared_ptr<const route::Route> route() const { return route_; }
    // The last route that was built (the one shown while the tables are refused).
    std::shared_ptr<const route::Route> lastBuilt() const { return lastBuilt_; }
    const std::vector<RouteProblem>& problems() const { return problems_; }
    // The tables as read from the cells, when every cell reads (whether or not the
    // route builds from them): what a route file keeps.
    const std::optional<route::RouteTables>& readTables() const { return readTables_; }
    int errorCount() const;

    // Changed since it was loaded (or last saved).
    bool isModified() const;
    void markSaved();

    // Used by the undo commands.
    void setPlanKindNow(RouteTableKind kind);
    void setNameNow(const QString& name);
    void setCoordinateSystemNow(const std::optional<geodesy::CoordinateSystem>& system);

  signals:
    // After every check of the tables: the route, the problems and the marks are new.
    void checked();
    void nameChanged(const QString& name);
    void coordinateSystemChanged();
    void planKindChanged(RouteTableKind kind);
    void modifiedChanged(bool modified);

  private:
    void recheck();

    QUndoStack* undo_;
    std::vector<RouteTableModel*> tables_; // by RouteTableKind
    RouteTableKind planKind_ = RouteTableKind::Jd;
    QString name_;
    std::optional<geodesy::CoordinateSystem> coordinateSystem_; // the workbook's 坐标系, carried through
    bool loading_ = false;
    std::shared_ptr<const route::Route> route_, lastBuilt_;
    std::optional<route::RouteTables> readTables_;
    // The element table came from a design file that reports its joints itself
    // (route::ElementTable::jointsReported): kept while the document holds it.
    bool jointsReported_ = false;
    std::vector<RouteProblem> problems_;
};

} // namespace cheheng
