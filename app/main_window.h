#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/params.h"
#include "environment.h"
#include "record/record_workbook.h"
#include "window_dialogue.h"

class QAction;

namespace cheheng {

class CommandButton;
class InstanceBeacon;
class LogView;
class RecordFiles;
class RecordLock;
class RecordQuestions;
class RouteMenu;
class CoordinateMenu;

// The credit label Label2: a click opens the makers' web page.
class CreditLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The main window frmMain: the command buttons, the result log, the credit label,
// the status bar and the menus. It owns the parameter set.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(Environment env, QWidget* parent = nullptr);
    ~MainWindow() override;

    ParameterSet& params() { return params_; }
    LogView* log() const { return log_; }
    // The menu 线路(&R) and its route window.
    RouteMenu* routes() const { return routes_; }
    // The menu 坐标(&C) and its dialogs.
    CoordinateMenu* coordinates() const { return coordinates_; }
    CommandButton* button(const QString& name) const;

    // Runs a command as a click on its button does.
    void run(CommandFn command);

    // The load step, before the window is first shown: the record workbook fills
    // the parameter set and the log. False when another copy of the program is
    // using the same record: it has told the user, and this copy must end.
    bool loadRecord();
    // What the load step has to tell the user, shown over the window.
    void showStartNotices();
    // The full path of the record workbook in use (empty before the load step).
    QString recordPath() const;

    // The client area below the menu bar, in pixels at 96 dpi.
    static constexpr int kClientWidth = 682;
    static constexpr int kClientHeight = 542;
    static constexpr int kStatusBarHeight = 18;

    // The menu and label commands.
    void newRecord();
    void openFileDialog();
    void toggleStatusBar();
    void showHelp();
    void showAbout();
    void openCreditAddress();

    // Stores the outer frame in twentieths of a point, unless the window is minimized.
    void storePlacement(const QRect& frame, bool minimized);

    // Shows the window in front of the others and gives it the focus (or to the
    // dialog open over it), as another copy refused the record asks.
    void bringToFront();

    // The session ends (logout, shutdown, a signal to end): the exit save as closing
    // runs it, without the closing pause, which a session ending does not wait for.
    // `mayAsk`: the user may still be shown messages and asked where to save.
    void endSession(bool mayAsk);
    // The session manager asks for the record to be saved; the program may go on.
    void commitData(bool mayAsk);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void buildButtons(QWidget* client);
    void buildMenus();
    void buildStatusBar();
    void showClock();
    void closingPause();
    void showNotices(const std::vector<std::string>& notices);
    // The exit save (record_saving.cpp): when no usual place takes the record, the
    // user is asked for another one, as long as `mayAsk`.
    void saveRecord(bool mayAsk);
    void saveElsewhere(std::string why, const std::string& log);
    // Ends the program: the record saved, the placement stored. `routeAsked`: the
    // user was asked about a changed route already (the window closed by hand).
    void finish(bool pause, bool mayAsk, bool routeAsked);
    RecordQuestions& questions();
    void layOutClient();
    // Where the record is made at start and by 新建: the program's directory, or
    // the user's data directory for an installed copy.
    QString recordHome() const;

    Environment env_;
    bool installed_ = false; // an installed copy (isInstalledCopy)
    std::optional<RecordWorkbook> record_;
    std::unique_ptr<RecordLock> recordLock_;
    bool lockSyncQueued_ = false; // the lock goes onto the disk after the first frame
    InstanceBeacon* beacon_ = nullptr;
    std::vector<std::string> startNotices_;
    bool closing_ = false;
    QString creditAddress_;
    QAction* statusBarItem_ = nullptr;
    ParameterSet params_;
    LogView* log_ = nullptr;
    CreditLabel* credit_ = nullptr;
    QLabel* datePanel_ = nullptr;
    QLabel* timePanel_ = nullptr;
    QTimer clock_;
    WindowDialogue* dialogue_ = nullptr;
    RouteMenu* routes_ = nullptr;
    CoordinateMenu* coordinates_ = nullptr;
};

} // namespace cheheng
