#pragma once
// The batch check of the route window: a file of surveyed points (any point-file
// format, through exchange's readers), each point located on the route with its
// station, offset, design elevation and difference; differences beyond a tolerance
// coloured. A point within the formation (between the edges of the cross-section)
// is checked against the formation; a point beyond an edge where the cross-section
// gives that side's slopes gets its slope stake (route::slopeStake): fill or cut,
// the catch point and how far to move, its difference taken against the slope. A
// point farther from the centre line than the check's reach is only flagged, with
// its nearest station. The table goes out as CSV for a spreadsheet.
#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "environment.h"
#include "exchange/point_files.h"
#include "route/route.h"
#include "route/slope_staking.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace cheheng {

class RouteDocument;

// How far from the centre line a point is checked, metres, unless the user sets
// another reach.
inline constexpr double kDefaultCheckReach = 100;

struct BatchCheckRow {
    exchange::PointRecord point;
    std::optional<route::Located> nearest; // the nearest foot
    int solutions = 0;                     // feet found
    QString outside;                       // where the point is off the route: why, as the query says it
    // Set where the point lies beyond the check's reach: how far from the centre
    // line. The row then keeps its station and offset and nothing is checked.
    std::optional<double> far;
    // The design elevation the point is checked against and the difference
    // (measured − design): the formation's within its edges, the slope's beyond.
    std::optional<double> design, difference;
    std::optional<route::SlopeStake> slope; // beyond an edge that has slopes
    QString why; // where the point cannot be checked (a table does not reach, no slope given): why
};

// Every point against the route. `slopeTolerance`: how near the catch point a rod
// counts as at it; `reach`: points farther from the centre line are flagged.
std::vector<BatchCheckRow> batchCheck(const route::Route& route,
                                      const std::vector<exchange::PointRecord>& points, double slopeTolerance,
                                      double reach = kDefaultCheckReach);

// Whether the route's cross-section gives side slopes anywhere.
bool routeHasSlopes(const route::Route& route);

class BatchCheckModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<BatchCheckRow> rows, bool slopes, double tolerance);
    void setTolerance(double tolerance);
    const std::vector<BatchCheckRow>& rows() const { return rows_; }
    bool slopes() const { return slopes_; }
    // How many differences on the formation lie beyond the tolerance (a slope
    // stake's difference is the fill or cut still to come, not a fault).
    int beyondTolerance() const;
    // How many points lie beyond the check's reach.
    int beyondReach() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QString text(int row, int column) const;
    QStringList headers() const;

  private:
    std::vector<BatchCheckRow> rows_;
    bool slopes_ = false;
    double tolerance_ = 0.05;
};

// The colour of a difference beyond the tolerance.
inline const QColor kBeyondTolerance(255, 190, 190);
inline const QColor kWithinTolerance(205, 240, 205);

// Writes the table as CSV (UTF-8 with BOM, CR LF, the headers as shown), whole or
// not at all. Throws std::runtime_error (Chinese).
void writeBatchCsv(const QString& file, const BatchCheckModel& model);

class BatchCheckDialog : public QDialog {
    Q_OBJECT
  public:
    BatchCheckDialog(Environment env, RouteDocument* document, QWidget* parent);

    BatchCheckModel* model() const { return model_; }
    // Reads a point file in the format chosen in the list (by its name's extension
    // when that says 按扩展名) and checks every point; false (the reason shown) when it
    // cannot be read. The lines skipped are listed.
    bool openFile(const QString& file);
    // The formats of the list: 0 by the extension, then CASS, CSV, PNEZD, PENZD, PNE, PEN.
    void setFormat(int index);
    bool exportTo(const QString& file);
    QStringList skipped() const;
    QString statusText() const;
    // Where the file dialogs start until the user has chosen a folder: the route's own.
    void setRouteFolder(std::function<QString()> folder) { routeFolder_ = std::move(folder); }

  private:
    void chooseFile();
    void chooseExport();
    void recheck();
    void applyTolerance();
    std::optional<double> reach() const;

    Environment env_;
    RouteDocument* doc_;
    BatchCheckModel* model_;
    QString file_;
    std::vector<exchange::PointRecord> points_;
    int unread_ = 0; // lines of the file not read
    QComboBox* format_ = nullptr;
    QLineEdit* tolerance_ = nullptr;
    QLineEdit* reach_ = nullptr;
    QTableView* table_ = nullptr;
    QListWidget* skipped_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* export_ = nullptr;
    std::function<QString()> routeFolder_;
};

} // namespace cheheng
