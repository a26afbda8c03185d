#pragma once
// Copy from the route window's tables as a spreadsheet pastes it: the rectangle
// that holds the cells selected, its column headers in the first line, a tab
// between cells, CR LF after each line, a cell quoted where it holds a tab, a line
// break or a quote ("" inside for one quote). Cells of the rectangle not selected
// are left empty; a cell that is edited goes as typed, not as shown.
#include <QModelIndexList>
#include <QString>
#include <QTableView>

class QAbstractItemModel;

namespace cheheng {

// The cells `cells` of `model`, with their headers, as above; empty for no cell.
QString selectionText(const QAbstractItemModel& model, const QModelIndexList& cells);

// A cell as a spreadsheet's clipboard holds it.
QString clipboardCell(const QString& cell);

// A table whose Ctrl+C copies its selection as above; canCopy() says whether
// there is a selection to copy, copyableChanged() when that changes.
class CopyableTableView : public QTableView {
    Q_OBJECT
  public:
    explicit CopyableTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    bool canCopy() const;
    // Puts the selection on the clipboard; false when nothing is selected.
    bool copySelection() const;
    QString selectedText() const;

  signals:
    void copyableChanged(bool canCopy);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void watchSelection();
    void tellCopyable();
};

} // namespace cheheng
