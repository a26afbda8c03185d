#pragma once
// The models behind the route window's tables.
//
// The tables a user edits hold the cells as typed, one model row to a row of the
// route's table: they are read exactly as a table file's cells are read
// (exchange/table_cells.h), so a cell takes what a file takes (K-notation, DMS, ∞,
// 左/右 ...) and says what a file's reader says when it cannot. The route library
// then checks the tables whole; its findings come back as marks on the cells.
//
// The computed tables are read-only texts made from a built route.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "exchange/table_cells.h"
#include "route/route.h"

class QUndoStack;

namespace cheheng {

enum class RouteTableKind { Jd, Elements, Profile, Sections, Equations, Formation, Superelevation };

// The table's name as the window shows it: "交点表", "线元表", "竖曲线表", "横断面表", "断链表",
// "标准横断面表", "超高加宽表".
QString routeTableName(RouteTableKind kind);

// A finding of the reader or the route library on a cell or a row.
struct CellMark {
    bool error = true; // false: a warning
    QString text;
};

// The marks' backgrounds.
inline const QColor kErrorBackground(255, 190, 190);
inline const QColor kWarningBackground(255, 236, 160);

// One editable table of a route. Every change goes through the undo stack given; the
// model emits edited() after each change (done, undone or redone).
class RouteTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    RouteTableModel(RouteTableKind kind, QUndoStack* undo, QObject* parent = nullptr);

    RouteTableKind kind() const { return kind_; }
    const QStringList& headers() const { return headers_; }
    int columnOf(const QString& header) const; // -1 when the table has no such column

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // A cell as typed (EditRole); shown (DisplayRole) as typed too, but for an
    // azimuth held as a number, which is shown to 8 decimals at most, or in DMS.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void setAnglesDms(bool dms);
    // An edit of one cell, as one step of the undo stack. The last cell so edited
    // is remembered (row, column).
    std::optional<std::pair<int, int>> lastEdit() const { return lastEdit_; }
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Undoable edits. Rows inserted are blank (a blank row is no row of the table).
    void insertBlankRows(int row, int count);
    void removeRowList(std::vector<int> rows);
    void clearCells(const QModelIndexList& cells);
    // A block of cells as spreadsheets put it on the clipboard (tab between cells, a
    // line break between rows, quotes around a cell that holds either), pasted with
    // its first cell at `at`; rows are added where it reaches past the last. A
    // single cell fills every cell of `selection`. A first line that repeats the
    // table's headers (a run of them, as a copy writes them) is left out. Returns
    // what the user should be told (columns beyond the table left out), empty when
    // all went in.
    QString paste(const QModelIndex& at, const QString& text, const QModelIndexList& selection = {});

    // Not undoable: the table as loaded.
    void setRows(std::vector<QStringList> rows);
    const std::vector<QStringList>& rows() const { return rows_; }
    bool isBlank() const; // no row holds anything
    // The cells as the reader takes them: the headers in line 0, row k in line k + 1.
    exchange::CellSheet sheet() const;

    // The findings on cells (row, column) and on whole rows.
    void setMarks(std::map<std::pair<int, int>, CellMark> cells, std::map<int, CellMark> rows);
    const CellMark* markAt(int row, int column) const;

    // Used by the undo commands.
    struct CellChange {
        int row = 0, column = 0;
        QString before, after;
    };
    void applyCells(const std::vector<CellChange>& changes, bool forward);
    void insertRowsNow(int row, const std::vector<QStringList>& contents);
    void removeRowsNow(int row, int count);
    // Holds edited() back until the outermost batch ends: one signal for a command.
    class Batch {
      public:
        explicit Batch(RouteTableModel* model) : model_(model) { ++model_->batch_; }
        ~Batch() {
            if (--model_->batch_ == 0 && model_->pending_) {
                model_->pending_ = false;
                emit model_->edited();
            }
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        RouteTableModel* model_;
    };

  signals:
    void edited();

  private:
    void changed();

    RouteTableKind kind_;
    QUndoStack* undo_;
    int batch_ = 0;
    bool pending_ = false;
    QStringList headers_;
    bool dms_ = false;
    std::optional<std::pair<int, int>> lastEdit_;
    std::vector<QStringList> rows_;
    std::map<std::pair<int, int>, CellMark> cellMarks_;
    std::map<int, CellMark> rowMarks_;
};

// A read-only table of texts: the curve elements, the key points, the vertical curves.
class ComputedTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // `textColumns` are left-aligned, every other column holds a number and is
    // right-aligned.
    void setTable(QStringList headers, std::vector<QStringList> rows, std::vector<int> textColumns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QString text(int row, int column) const;

  private:
    QStringList headers_;
    std::vector<QStringList> rows_;
    std::vector<int> textColumns_;
};

// The computed tables of a route: stations in K-notation, coordinates and lengths
// "0.000", angles in degrees-minutes-seconds or decimal degrees ("0.000000").
struct ComputedTable {
    QStringList headers;
    std::vector<QStringList> rows;
    std::vector<int> textColumns;
};
// 曲线要素: one row per JD between BP and EP (JD tables only; empty for an element table).
ComputedTable curveElementsTable(const route::Route& route, bool dms);
// 主点: the key points of the plan.
ComputedTable keyPointsTable(const route::Route& route, bool dms);
// 竖曲线要素: one row per vertical curve (empty without a profile).
ComputedTable verticalCurvesTable(const route::Route& route);

// An angle as the window shows it: "257°52′28.8″" or "257.874672".
QString angleText(double degrees, bool dms);

} // namespace cheheng
