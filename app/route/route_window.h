#pragma once
// The route window: the route's tables to edit, what they compute, the plan, the
// profile and the two queries, whose answers go into the main window's result log.
// Its files (open, save, export, the recent list, files changed on disk) are its
// RouteFileController's.
#include <QMainWindow>
#include <memory>
#include <optional>
#include <vector>

#include "core/dialogue.h"
#include "environment.h"
#include "route_document.h"
#include "route_file_controller.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTableView;

namespace cheheng {

class BatchCheckDialog;
class ComputedTableModel;
class CoordinateSystemTab;
class CopyableTableView;
class CrossSectionPanel;
class PlanView;
class StakeListDialog;
class StructuresPanel;
class ProfileView;
class RouteTableView;

inline const QString kRouteAnglesDmsKey = QStringLiteral("RouteAnglesDms");
inline const QString kRouteWindowPlaceKey = QStringLiteral("RouteWindowGeometry");

class RouteWindow : public QMainWindow {
    Q_OBJECT
  public:
    // `log` is the main window's dialogue: the queries' lines go into its result
    // log. `routeActions` are the route menu's items, shown in this window's menu too.
    RouteWindow(Environment env, Dialogue& log, const QList<QAction*>& routeActions, QWidget* parent);
    ~RouteWindow() override;

    RouteDocument* document() const { return doc_; }
    PlanView* planView() const { return plan_; }
    ProfileView* profileView() const { return profile_; }
    StructuresPanel* structuresPanel() const { return structures_; }
    CoordinateSystemTab* coordinateSystemTab() const { return coordinateSystem_; }

    RouteFileController* files() const { return files_; }

    // Shows the window in front.
    void showInFront();
    // 新建线路: an empty route in the window, the caret in its plan table; asks
    // first where a changed route would be dropped.
    void newRoute();

    // The program is ending without a user to answer (a signal, the session's end
    // after the record was saved): the window then closes without asking.
    void setProgramEnding() { programEnding_ = true; }

    // The angles of the computed tables and the panel: DMS or decimal degrees.
    bool anglesDms() const { return dms_; }
    void setAnglesDms(bool dms);

    // The two queries, as their 计算 buttons run them.
    void runStationQuery();
    void runPointQuery();

    // The 逐桩坐标表 dialog and the batch check, made the first time and shown.
    StakeListDialog* showStakeList();
    BatchCheckDialog* showBatchCheck();
    StakeListDialog* stakeListDialog() const { return stakeList_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildMenus(const QList<QAction*>& routeActions);
    QWidget* buildTables();
    QWidget* buildQueries();
    void showChecked();
    void showPlanKind();
    void fillComputed();
    void showOpened();
    void storePlace();
    // The editable table of the tab shown, or nullptr; the table of the tab shown
    // that copies, or nullptr.
    RouteTableView* currentTableView() const;
    CopyableTableView* currentCopyView() const;
    // A tab of a table; a table that copies enables 复制 while it has a selection.
    void addTableTab(QWidget* view, const QString& title);
    // 复制 where the tab shown has cells selected; the edits where it is editable.
    void showEditable();
    void appendLog(const QStringList& lines);
    bool queryRoute(QLabel* answer);
    void showCursorAt(route::Point p);
    void forgetAnswers(); // the last answers and their marks, which belong to the route before

    Environment env_;
    Dialogue& log_;
    RouteDocument* doc_;
    RouteFileController* files_;
    bool dms_ = false;

    QLineEdit* name_ = nullptr;
    QComboBox* planKind_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    RouteTableView* planTable_ = nullptr;
    RouteTableView* profileTable_ = nullptr;
    RouteTableView* sectionsTable_ = nullptr;
    RouteTableView* equationsTable_ = nullptr;
    RouteTableView* formationTable_ = nullptr;
    RouteTableView* superelevationTable_ = nullptr;
    CrossSectionPanel* crossSection_ = nullptr;
    ComputedTableModel* superelevationCheck_ = nullptr;
    ComputedTableModel* curves_ = nullptr;
    ComputedTableModel* keyPoints_ = nullptr;
    ComputedTableModel* verticalCurves_ = nullptr;
    QListWidget* problems_ = nullptr;
    PlanView* plan_ = nullptr;
    ProfileView* profile_ = nullptr;
    StructuresPanel* structures_ = nullptr;
    CoordinateSystemTab* coordinateSystem_ = nullptr;
    QLabel* cursor_ = nullptr;
    QLabel* state_ = nullptr;
    QAction* dmsAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QList<QAction*> editActions_; // paste, clear and the rows: for the editable tables

    QLineEdit *station_ = nullptr, *offset_ = nullptr, *skew_ = nullptr;
    QLineEdit *x_ = nullptr, *y_ = nullptr, *h_ = nullptr;
    QLabel *stationAnswer_ = nullptr, *pointAnswer_ = nullptr;

    StakeListDialog* stakeList_ = nullptr;
    BatchCheckDialog* batchCheck_ = nullptr;
    bool programEnding_ = false;
};

} // namespace cheheng
