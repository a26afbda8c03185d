#pragma once
// The route window's stake list (逐桩坐标表): the options as the dialog's fields
// hold them, the preview table over the library's stream, the files it is written
// to, and the work that runs beside the window (export, print) with its progress
// and a way to stop it.
//
// The preview is virtual. It never holds the list: it keeps copies of the stream
// taken every `stride` rows (a copy of a route::StakeList carries on from where it
// was taken) and the few blocks of rows last shown, each computed from the copy
// before it. The copies are taken by a walk through the whole list that runs in
// slices of the event loop, a few milliseconds each, so that the window answers
// throughout; a row the walk has not reached yet shows "…" until it has. The walk
// also gathers the stakes for the plan and the profile.
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/point_files.h"
#include "route/route.h"
#include "route/stakes.h"

class QThread;
class QTimer;

namespace cheheng {

struct StakeMarks;

// ---- Options ------------------------------------------------------------------------------

// The side stakes: none, at the offsets listed, or at the cross-section's edges.
enum class SideStakes { None, Offsets, Edges };

// The dialog's fields as typed.
struct StakeListFields {
    QString from, to; // K-notation or metres; empty: the route's start, its end
    QString interval = QStringLiteral("20");
    bool fromStart = false; // 整桩距 instead of 整桩号
    bool keyPoints = true;
    QString extra; // 加桩: stations separated by commas, 、 or blanks
    SideStakes sides = SideStakes::None;
    QString offsets; // "-7.5, 7.5", "左3.75 右3.75"
    QString skew = QStringLiteral("90");
};

// The options of the library's list, or nullopt with `error` saying in Chinese
// which field does not read and why. What only the route can judge (a range
// outside it, edges without a cross-section) the list itself refuses.
std::optional<route::StakeListOptions> stakeListOptions(const StakeListFields& fields, QString& error);

// ---- Files ------------------------------------------------------------------------------

enum class StakeFileFormat {
    StakeTable, // 逐桩坐标表 CSV: name,station,offset,x,y,z,azimuth,tag (UTF-8 with BOM, CR LF)
    CassDat,    // CASS .dat
    PointCsv,   // spreadsheet point CSV: 点名,编码,X,Y,H
    Pnezd,
    Penzd,
    Pne,
    Pen,
    Workbook // the 逐桩坐标表 workbook (.xlsx): one row a station
};

struct StakeFileSettings {
    StakeFileFormat format = StakeFileFormat::CassDat;
    exchange::Separator separator = exchange::Separator::Comma; // controller text
    exchange::Encoding encoding = exchange::Encoding::Gbk;      // controller text: Gbk or Utf8
    int decimals = 3;                                           // point files
    bool kNotation = true;                                      // the stake table's stations
    bool dms = false;                                           // the stake table's azimuths
};

// "CASS 坐标数据（*.dat）", ... as the format list shows them, in StakeFileFormat's order.
QStringList stakeFileFormatNames();
// The file name's extension: "dat", "csv", "txt".
QString stakeFileSuffix(StakeFileFormat format);
// Point files: exchange's options for the settings (not for the stake table).
exchange::PointFileOptions pointFileOptions(const StakeFileSettings& settings);

// What a job beside the window shares with the window: how far it is, and whether
// it should stop.
struct JobControl {
    std::atomic<bool> cancel{false};
    std::atomic<int> permille{0};
    void progress(double share) { permille.store(static_cast<int>(std::clamp(share, 0.0, 1.0) * 1000)); }
};

// Stopped by the user: nothing was written.
struct JobCancelled {};

// Writes every row of `list` to `file` in the settings' form, whole or not at all:
// the file is written beside its place and put there when whole, so that a failure
// or a cancel leaves what was there before. Throws JobCancelled when `control` asks
// to stop, std::exception (message in Chinese) when a point cannot be written or the
// disk fails. Returns the number of rows.
std::size_t writeStakeFile(const QString& file, const StakeFileSettings& settings, route::StakeList list,
                           JobControl& control);

// ---- Work beside the window ---------------------------------------------------------------

// Runs a task on a thread of its own; finished() comes on the window's thread. The
// task sees the control, reports progress through it and throws JobCancelled when
// asked to stop.
class BackgroundJob : public QObject {
    Q_OBJECT
  public:
    explicit BackgroundJob(QObject* parent = nullptr);
    ~BackgroundJob() override; // asks a running task to stop and waits for it

    bool running() const { return thread_ != nullptr; }
    // Starts the task; false when one is still running.
    bool start(std::function<void(JobControl&)> task);
    void cancel() { control_.cancel.store(true); }
    double progress() const { return control_.permille.load() / 1000.0; }
    // Waits for the running task (for the end of the window); true when none is left.
    bool wait(int milliseconds);

  signals:
    // `error` empty and `cancelled` false: done.
    void finished(bool cancelled, const QString& error);

  private:
    void ended();

    QThread* thread_ = nullptr;
    JobControl control_;
    bool cancelled_ = false;
    QString error_;
};

// ---- The preview ----------------------------------------------------------------------------

class StakePreviewModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Name, Station, Offset, X, Y, Elevation, Azimuth, Tag, Columns };

    explicit StakePreviewModel(QObject* parent = nullptr);

    // A new list over the route: its rows counted at once, the walk begun. Throws
    // route::StakeListError for options the route refuses (the model is then empty).
    void setList(std::shared_ptr<const route::Route> route, const route::StakeListOptions& options);
    void clear();
    void setAnglesDms(bool dms);

    std::shared_ptr<const route::Route> route() const { return route_; }
    const std::optional<route::StakeList>& list() const { return start_; } // the list from its start
    std::size_t rows() const { return total_; }
    std::size_t stations() const { return stations_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A row of the list, computed from the copy of the stream before it; nullptr
    // while the walk has not reached it (it is then asked for, and dataChanged
    // follows when it is there).
    const route::StakeRow* row(std::size_t index) const;
    // The walk: done, and how far (0 to 1).
    bool walked() const { return !walking_; }
    double walkProgress() const;
    // The stakes gathered by the walk, once it is done.
    std::shared_ptr<const StakeMarks> marks() const { return marks_; }
    // The copies of the stream kept, and the rows between them (for the tests).
    std::size_t checkpoints() const { return checkpoints_.size(); }
    std::size_t stride() const { return stride_; }

  signals:
    void walkAdvanced();
    void walkDone();

  private:
    struct Block {
        std::size_t index = 0;
        std::vector<route::StakeRow> rows;
    };
    void walkSlice();
    QString text(const route::StakeRow& row, int column) const;

    std::shared_ptr<const route::Route> route_;
    std::optional<route::StakeList> start_;
    std::size_t total_ = 0, stations_ = 0, stride_ = 256;
    bool dms_ = false;
    // The walk: the stream under way, the copies taken, what it has gathered.
    std::optional<route::StakeList> walker_;
    std::size_t walkedRows_ = 0;
    bool walking_ = false;
    std::vector<route::StakeList> checkpoints_; // checkpoints_[k] stands before row k·stride
    std::shared_ptr<StakeMarks> gathering_;
    std::shared_ptr<const StakeMarks> marks_;
    QTimer* slice_;
    // Rows asked for beyond the walk, to be told about when it gets there.
    mutable std::optional<std::pair<std::size_t, std::size_t>> waiting_;
    mutable std::deque<Block> blocks_; // the blocks last computed, newest first
};

} // namespace cheheng
