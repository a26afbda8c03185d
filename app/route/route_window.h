#pragma once
// The route window: the route's tables to edit, what they compute, the plan, the
// profile and the two queries, whose answers go into the main window's result log.
#include <QDateTime>
#include <QMainWindow>
#include <memory>
#include <optional>
#include <vector>

#include "core/dialogue.h"
#include "environment.h"
#include "route_document.h"
#include "route_files.h"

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
class PlanView;
class StakeListDialog;
class ProfileView;
class RouteTableView;

inline const QString kRecentRoutesKey = QStringLiteral("RouteRecent");
inline const QString kRouteAnglesDmsKey = QStringLiteral("RouteAnglesDms");
inline const QString kRouteWindowPlaceKey = QStringLiteral("RouteWindowGeometry");
constexpr int kRecentRoutes = 8;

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

    // Shows the window in front.
    void showInFront();
    // The menu's commands. Each that would drop a changed route asks first.
    void newRoute();
    void openRoute();
    // Opens a route from its source; false (the route as it was, the reason told)
    // when the source cannot be read.
    bool openSource(const RouteSource& source);
    // 保存线路: to the route workbook it was read from or last saved to, otherwise as
    // 另存为 (a LandXML file or CSV tables are not written over). 另存为: to a route
    // workbook chosen. Both false when nothing was saved (told why).
    bool saveRoute();
    bool saveRouteAs();
    bool saveRouteTo(const QString& file);
    void exportLandXml();
    // Writes the route to a LandXML file; false (told why) when it cannot.
    bool exportLandXmlTo(const QString& file);

    // Asks, where the route has changed since it was opened or saved, whether to
    // save it first, drop the changes or stay; true when the route may go.
    bool confirmDiscard();

    // The program is ending without a user to answer (a signal, the session's end
    // after the record was saved): the window then closes without asking.
    void setProgramEnding() { programEnding_ = true; }

    // Where the program ends with nobody asked about a changed route: writes the
    // route as it stands into a new workbook "未保存的线路-<date>-<time>.xlsx" in
    // `dir` and gives its path; empty when nothing is changed, the tables do not
    // read, or the file cannot be written.
    QString keepUnsaved(const QString& dir);

    // The angles of the computed tables and the panel: DMS or decimal degrees.
    bool anglesDms() const { return dms_; }
    void setAnglesDms(bool dms);

    // The two queries, as their 计算 buttons run them.
    void runStationQuery();
    void runPointQuery();

    // The recent routes as stored, newest first.
    static QList<RouteSource> recentRoutes(const Environment& env);

    // The 逐桩坐标表 dialog and the batch check, made the first time and shown.
    StakeListDialog* showStakeList();
    BatchCheckDialog* showBatchCheck();
    StakeListDialog* stakeListDialog() const { return stakeList_; }

    // The files the route was read from: where one has changed on disk since (its
    // time or size), asks whether to read the route again; the window's route stays
    // unless the user says so. Done each time the window becomes active. True when
    // the route was read again.
    bool checkChangedOnDisk();
    // Where the route came from, while it is the one read from there.
    const std::optional<RouteSource>& source() const { return source_; }

  signals:
    void recentChanged();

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
    void rememberRecent(const RouteSource& source);
    void storePlace();
    RouteTableView* currentTableView() const;
    void appendLog(const QStringList& lines);
    bool queryRoute(QLabel* answer);
    void showCursorAt(route::Point p);
    void forgetAnswers(); // the last answers and their marks, which belong to the route before
    void rememberStamps();

    struct FileStamp {
        QString file;
        bool exists = false;
        QDateTime modified;
        qint64 size = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& file);

    Environment env_;
    Dialogue& log_;
    RouteDocument* doc_;
    bool dms_ = false;

    QLineEdit* name_ = nullptr;
    QComboBox* planKind_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    RouteTableView* planTable_ = nullptr;
    RouteTableView* profileTable_ = nullptr;
    RouteTableView* sectionsTable_ = nullptr;
    RouteTableView* equationsTable_ = nullptr;
    ComputedTableModel* curves_ = nullptr;
    ComputedTableModel* keyPoints_ = nullptr;
    ComputedTableModel* verticalCurves_ = nullptr;
    QListWidget* problems_ = nullptr;
    PlanView* plan_ = nullptr;
    ProfileView* profile_ = nullptr;
    QLabel* cursor_ = nullptr;
    QLabel* state_ = nullptr;
    QAction* dmsAction_ = nullptr;

    QLineEdit *station_ = nullptr, *offset_ = nullptr, *skew_ = nullptr;
    QLineEdit *x_ = nullptr, *y_ = nullptr, *h_ = nullptr;
    QLabel *stationAnswer_ = nullptr, *pointAnswer_ = nullptr;

    StakeListDialog* stakeList_ = nullptr;
    BatchCheckDialog* batchCheck_ = nullptr;
    std::optional<RouteSource> source_;
    std::vector<FileStamp> stamps_;
    bool askingAboutDisk_ = false;
    bool programEnding_ = false;
};

} // namespace cheheng
