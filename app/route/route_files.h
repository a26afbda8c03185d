#pragma once
// Where a route comes from: a route workbook (.xlsx, the program's own route file), a
// LandXML file (one of its alignments) or a set of CSV tables, read through
// exchange/. A source is what the list of recent routes keeps.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

#include "exchange/route_files.h"
#include "route/tables.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace cheheng {

struct RouteSource {
    enum class Kind { LandXml, Csv, Workbook };
    Kind kind = Kind::Csv;
    QString file;      // LandXML, workbook: the file
    QString alignment; // LandXML: the alignment's name (empty: the file's only one)
    // CSV: the plan table (JD or element table) and the others, empty where not given.
    bool elements = false; // the plan file is an element table
    QString plan, profile, sections, equations;
    QString formation, superelevation; // 标准横断面, 超高加宽

    // The text the list of recent routes keeps, and back (nullopt for a text that is not one).
    QString toText() const;
    static std::optional<RouteSource> fromText(const QString& text);
    // How the menu names it: "路线.xml（K线）", "jd.csv + profile.csv".
    QString title() const;
    // The file that names it: the workbook, the LandXML file, the plan's table.
    QString mainFile() const { return kind == Kind::Csv ? plan : file; }
    // Every file it is read from.
    QStringList files() const;
    bool operator==(const RouteSource&) const = default;
};

// Reads the route from its source, whichever kind, through exchange's readers (the
// command line's): its tables, or the diagnostics that refuse them, each naming
// the file, the sheet, the row and the column by the file's own header; warnings
// either way; and where each table came from, to place the road model's own
// findings. The route takes the name the workbook gives it, else its file's name.
exchange::RouteRead readRoute(const RouteSource& source);

// The names of a LandXML file's alignments, or its refusal in `errors`.
QStringList landXmlAlignments(const QString& file, QStringList& errors);

// The CSV tables of a route, one file each: the plan as a JD table or an element
// table, and the profile, cross-section, station equations, formation template and
// superelevation where given. Files chosen together are put in their places by
// their names where these say it (交点, jd; 线元, element; 竖曲线, 纵断面, profile;
// 横断面, section; 断链, equation; 标准横断面, formation; 超高, 加宽,
// superelevation); the user puts the rest.
class CsvTablesDialog : public QDialog {
    Q_OBJECT
  public:
    CsvTablesDialog(const QStringList& files, const QString& folder, QWidget* parent);
    RouteSource source() const;

    void accept() override;

  private:
    QLineEdit* addRow(QGridLayout* grid, int row, const QString& label, QWidget* labelWidget = nullptr);

    QComboBox* planKind_ = nullptr;
    QLineEdit *plan_ = nullptr, *profile_ = nullptr, *sections_ = nullptr, *equations_ = nullptr;
    QLineEdit *formation_ = nullptr, *superelevation_ = nullptr;
    QLabel* unplaced_ = nullptr;
    QString folder_;
};

} // namespace cheheng
