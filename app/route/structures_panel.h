#pragma once
// The route window's 构造物 tab: a structure table read from its file (a CSV table
// or a workbook's sheet 构造物), set out on the route the window shows; the list of
// structures, the points of the one chosen with its checks, and the export of the
// 构造物放样表 (CSV or workbook) or of the points (CASS .dat).
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/route_workbook.h"
#include "route/route.h"
#include "structures/setout.h"
#include "structures_plan.h"

class QGraphicsItem;
class QLabel;
class QPushButton;
class QTableWidget;

namespace cheheng {

struct PlanDrawing;

class StructuresPanel : public QWidget {
    Q_OBJECT
  public:
    explicit StructuresPanel(QWidget* parent = nullptr);

    // The route to set the structures out on; null where the tables build none (the
    // structures are then listed but not set out).
    void setRoute(std::shared_ptr<const route::Route> route);

    // Reads a structure table; false (the table as it was, every fault listed in
    // the tab) when the file is refused.
    bool loadTable(const QString& file);
    // Reads the structure table of a route workbook where it has a sheet 构造物;
    // false (nothing changed) where it has none.
    bool loadFromRouteWorkbook(const QString& file);
    // Drops the table (a new route, another route opened).
    void clear();
    // Writes the set-out: .xlsx the workbook, .dat the points for CASS, any other
    // name the CSV table. False (told why in the tab) where nothing is set out or
    // the file cannot be written.
    bool exportTo(const QString& file);
    // Shows the points and checks of the structure in the list's row `index`.
    void showStructure(int index);

    const std::vector<structures::StructureSetout>& setouts() const { return setouts_; }
    // The structure table as the route workbook carries it (its sheet 构造物), so
    // that a route saved keeps the table read with it; empty where none is read.
    std::vector<exchange::CarriedSheet> carriedSheets() const;
    const QString& tableFile() const { return file_; }
    QTableWidget* structureList() const { return list_; }
    QTableWidget* pointTable() const { return points_; }
    QLabel* status() const { return status_; }

  signals:
    // The set-out changed (a table read, a new route): the plan redraws them.
    void setoutChanged();
    // A structure chosen in the list: its reference point.
    void structureChosen(route::Point point);

  private:
    void recompute();
    void fillList();
    void chooseFile();
    void chooseExport();

    std::shared_ptr<const route::Route> route_;
    std::optional<structures::StructureTable> table_;
    std::vector<structures::StructureSetout> setouts_;
    QString file_;
    QTableWidget* list_ = nullptr;
    QTableWidget* points_ = nullptr;
    QLabel* checks_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* export_ = nullptr;
};

} // namespace cheheng
