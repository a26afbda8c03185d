/*
 * Describes where a route comes from and reads its tables from there. A RouteSource stands for a
 * workbook, one alignment of a LandXML file or a set of CSV tables; it turns into a line of JSON
 * and back for storage, and readRoute() passes it to the reader for its kind. CsvTablesDialog puts
 * together the CSV kind: the constructor spreads the chosen files over the table fields by their
 * names, the user corrects them, accept() insists on a plan file, and source() turns the fields
 * into a RouteSource. The dialog does not look inside the files, so an unsuitable one shows up in
 * readRoute().
 */
#include "route_files.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "exchange/landxml.h"
#include "exchange/route_workbook.h"
#include "file_dialogs.h"
#include "message_box.h"
#include "platform.h"
#include "shown_text.h"

namespace cheheng {
namespace {

// Where a file's name says which table it holds.
enum class Place { None, Jd, Elements, Profile, Sections, Equations, Formation, Superelevation };

// The first group with a matching word wins, so the order of the tests matters:
// "profile_template.csv" is Formation because template is tested before profile. A word may stand
// anywhere in the name, in either case for Latin letters; the folder and the last suffix are not
// searched.
Place placeByName(const QString& file) {
    const QString name = QFileInfo(file).completeBaseName().toLower();
    auto has = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (name.contains(QString::fromUtf8(w))) return true;
        return false;
    };
    if (has({"断链", "equation", "chain"})) return Place::Equations;
    // Before 横断: 标准横断面 is the formation's template, not the sections' table.
    if (has({"标准横断", "formation", "template"})) return Place::Formation;
    if (has({"超高", "加宽", "superelevation", "widening"})) return Place::Superelevation;
    if (has({"横断", "section"})) return Place::Sections;
    if (has({"竖曲线", "纵断", "profile", "pvi"})) return Place::Profile;
    if (has({"线元", "element"})) return Place::Elements;
    if (has({"交点", "jd"})) return Place::Jd;
    return Place::None;
}

} // namespace

// ---- RouteSource ----------------------------------------------------------------------

QString RouteSource::toText() const {
    // The plan's key also records its kind: "elements" or "jd". Optional tables are left out when
    // empty, which fromText() reads back as empty, so the round trip loses nothing.
    QJsonObject o;
    if (kind == Kind::Workbook) {
        o[QStringLiteral("kind")] = QStringLiteral("workbook");
        o[QStringLiteral("file")] = file;
    } else if (kind == Kind::LandXml) {
        o[QStringLiteral("kind")] = QStringLiteral("landxml");
        o[QStringLiteral("file")] = file;
        o[QStringLiteral("alignment")] = alignment;
    } else {
        o[QStringLiteral("kind")] = QStringLiteral("csv");
        o[elements ? QStringLiteral("elements") : QStringLiteral("jd")] = plan;
        if (!profile.isEmpty()) o[QStringLiteral("profile")] = profile;
        if (!sections.isEmpty()) o[QStringLiteral("sections")] = sections;
        if (!equations.isEmpty()) o[QStringLiteral("equations")] = equations;
        if (!formation.isEmpty()) o[QStringLiteral("formation")] = formation;
        if (!superelevation.isEmpty()) o[QStringLiteral("superelevation")] = superelevation;
    }
    // Compact keeps the text on one line without indentation, as one entry of the recent list.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Gives nothing for text that is not a JSON object, for an unknown kind, or where the main path is
// empty. Whether the file still exists is not checked; that shows when the source is read.
std::optional<RouteSource> RouteSource::fromText(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    RouteSource s;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("workbook")) {
        s.kind = Kind::Workbook;
        s.file = o.value(QStringLiteral("file")).toString();
        if (s.file.isEmpty()) return std::nullopt;
        return s;
    }
    if (kind == QLatin1String("landxml")) {
        s.kind = Kind::LandXml;
        s.file = o.value(QStringLiteral("file")).toString();
        s.alignment = o.value(QStringLiteral("alignment")).toString();
        if (s.file.isEmpty()) return std::nullopt;
        return s;
    }
    if (kind != QLatin1String("csv")) return std::nullopt;
    s.kind = Kind::Csv;
    // The presence of the key decides, not its value. With both keys the element table is taken,
    // and if its path is empty the whole text is refused below.
    s.elements = o.contains(QStringLiteral("elements"));
    s.plan = o.value(s.elements ? QStringLiteral("elements") : QStringLiteral("jd")).toString();
    // A missing key gives an undefined value, whose toString() is empty: the mark for a table that
    // is not given.
    s.profile = o.value(QStringLiteral("profile")).toString();
    s.sections = o.value(QStringLiteral("sections")).toString();
    s.equations = o.value(QStringLiteral("equations")).toString();
    s.formation = o.value(QStringLiteral("formation")).toString();
    s.superelevation = o.value(QStringLiteral("superelevation")).toString();
    if (s.plan.isEmpty()) return std::nullopt;
    return s;
}

// The files to watch for changes on disk. A workbook or LandXML source has exactly one; a CSV
// source lists the plan first and skips tables not given.
QStringList RouteSource::files() const {
    if (kind != Kind::Csv) return {file};
    QStringList out;
    for (const QString& f : {plan, profile, sections, equations, formation, superelevation})
        if (!f.isEmpty()) out << f;
    return out;
}

// For messages, so folders are dropped: "road.xml" with alignment "A" gives "road.xml（A）", and two
// CSV tables give "jd.csv + pvi.csv".
QString RouteSource::title() const {
    if (kind == Kind::Workbook) return QFileInfo(file).fileName();
    if (kind == Kind::LandXml)
        return QFileInfo(file).fileName() +
               (alignment.isEmpty() ? QString() : QStringLiteral("（") + alignment + QStringLiteral("）"));
    QStringList names;
    for (const QString& f : {plan, profile, sections, equations, formation, superelevation})
        if (!f.isEmpty()) names << QFileInfo(f).fileName();
    return names.join(QStringLiteral(" + "));
}

// ---- Reading ------------------------------------------------------------------------------

exchange::RouteRead readRoute(const RouteSource& source) {
    // The workbook and LandXML readers return a whole route at once; the CSV kind leaves the
    // switch and is gathered table by table below.
    switch (source.kind) {
    case RouteSource::Kind::Workbook:
        return exchange::readRouteWorkbook(platform::toPath(source.file));
    case RouteSource::Kind::LandXml:
        return exchange::readRouteLandXml(platform::toPath(source.file), source.alignment.toStdString());
    case RouteSource::Kind::Csv:
        break;
    }
    // One RouteRead is passed through every readCsvTable() call, so the tables end up together in
    // one result. The plan is read without a test for an empty path, because both fromText() and
    // the dialog's accept() refuse a CSV source without one.
    exchange::RouteRead read;
    exchange::readCsvTable(read, source.elements ? route::Table::Elements : route::Table::Jd,
                           platform::toPath(source.plan));
    // Pointers, so that the paths are not copied; source outlives the array.
    const std::pair<route::Table, const QString*> others[] = {
        {route::Table::Profile, &source.profile},
        {route::Table::Sections, &source.sections},
        {route::Table::Equations, &source.equations},
        {route::Table::Formation, &source.formation},
        {route::Table::Superelevation, &source.superelevation}};
    for (const auto& [table, file] : others)
        if (!file->isEmpty()) exchange::readCsvTable(read, table, platform::toPath(*file));
    // The name is derived from the plan's path, as the plan is the one table a CSV source must
    // have. Set after the reading, it replaces a name set before.
    read.tables.name = exchange::routeName(platform::toPath(source.plan));
    return read;
}

// Errors are appended to the caller's list, which is not cleared first, so the caller passes an
// empty one to tell failure by it. The names stay empty when the read fails, as the value is used
// only after ok().
QStringList landXmlAlignments(const QString& file, QStringList& errors) {
    const exchange::Read<std::vector<std::string>> read = exchange::listAlignments(platform::toPath(file));
    QStringList names;
    for (const auto& d : read.errors)
        errors << qs(exchange::describe(d));
    if (read.ok())
        for (const std::string& n : *read.value)
            names << qs(n);
    return names;
}

// ---- CsvTablesDialog ------------------------------------------------------------------------

CsvTablesDialog::CsvTablesDialog(const QStringList& files, const QString& folder, QWidget* parent)
    : QDialog(parent), folder_(folder) {
    setObjectName(QStringLiteral("CsvTablesDialog"));
    setWindowTitle(QStringLiteral("打开 CSV 线路表"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        QStringLiteral("每张表一个 CSV 文件（UTF-8 或 GBK），列按表头识别。平面表必须给出，其余可空。"),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Takes the place of the first row's label. The order of the items is relied on elsewhere:
    // index 1 means the element table both in the placing of files below and in source().
    planKind_ = new QComboBox(this);
    planKind_->setObjectName(QStringLiteral("planKind"));
    planKind_->addItems({QStringLiteral("交点表"), QStringLiteral("线元表")});
    plan_ = addRow(grid, 0, QString(), planKind_);
    plan_->setObjectName(QStringLiteral("planFile"));
    profile_ = addRow(grid, 1, QStringLiteral("竖曲线表"));
    profile_->setObjectName(QStringLiteral("profileFile"));
    sections_ = addRow(grid, 2, QStringLiteral("横断面表"));
    sections_->setObjectName(QStringLiteral("sectionsFile"));
    equations_ = addRow(grid, 3, QStringLiteral("断链表"));
    equations_->setObjectName(QStringLiteral("equationsFile"));
    formation_ = addRow(grid, 4, QStringLiteral("标准横断面"));
    formation_->setObjectName(QStringLiteral("formationFile"));
    superelevation_ = addRow(grid, 5, QStringLiteral("超高加宽表"));
    superelevation_->setObjectName(QStringLiteral("superelevationFile"));
    unplaced_ = new QLabel(this);
    unplaced_->setWordWrap(true);
    layout->addWidget(unplaced_);

    // Names of files that found no field, either because no word matched or because an earlier
    // file already took the field.
    QStringList left;
    for (const QString& f : files) {
        QLineEdit* field = nullptr;
        switch (placeByName(f)) {
        case Place::Jd:
        case Place::Elements:
            // Both plan kinds share one field. The combo box follows the first plan file alone:
            // after "jd.csv", a "线元.csv" goes to the leftover list and must not switch the kind of
            // the file already placed.
            field = plan_;
            if (plan_->text().isEmpty())
                planKind_->setCurrentIndex(placeByName(f) == Place::Elements ? 1 : 0);
            break;
        case Place::Profile:
            field = profile_;
            break;
        case Place::Sections:
            field = sections_;
            break;
        case Place::Equations:
            field = equations_;
            break;
        case Place::Formation:
            field = formation_;
            break;
        case Place::Superelevation:
            field = superelevation_;
            break;
        case Place::None:
            break;
        }
        // The first file for a table keeps the field; a later one is listed for the user instead
        // of silently replacing it.
        if (field && field->text().isEmpty())
            field->setText(QDir::toNativeSeparators(f));
        else
            left << QFileInfo(f).fileName();
    }
    // A single file that its name does not place is the plan.
    if (files.size() == 1 && left.size() == 1 && plan_->text().isEmpty()) {
        // Clearing the list hides the notice below. The name told nothing about the kind, so the
        // combo box stays at 交点表 until the user changes it.
        plan_->setText(QDir::toNativeSeparators(files.front()));
        left.clear();
    }
    unplaced_->setText(left.isEmpty() ? QString()
                                      : QStringLiteral("以下文件未能按文件名归入哪张表，请在上面选定：") +
                                            left.join(QStringLiteral("、")));
    unplaced_->setVisible(!left.isEmpty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("打开"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // accept() is virtual, so this connection still runs the override below, with its check for a
    // plan file.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Done last, so that the suggested height takes in the rows and, where it is shown, the notice
    // about leftover files.
    resize(640, sizeHint().height());
}

// Adds label, field and browse button as one grid row and returns the field, which the dialog owns
// as parent. When labelWidget is given, the label text is not used.
QLineEdit* CsvTablesDialog::addRow(QGridLayout* grid, int row, const QString& label, QWidget* labelWidget) {
    grid->addWidget(labelWidget ? labelWidget : new QLabel(label, this), row, 0);
    auto* field = new QLineEdit(this);
    grid->addWidget(field, row, 1);
    auto* browse = new QPushButton(QStringLiteral("浏览..."), this);
    grid->addWidget(browse, row, 2);
    // The field is captured as a pointer, by value, so each button fills the field of its own row.
    // Passing the dialog as context ends the connection with it.
    connect(browse, &QPushButton::clicked, this, [this, field] {
        // Starts at the path already entered, or in the folder of the chosen files when the field
        // is empty.
        QFileDialog dialog(this, QStringLiteral("选择 CSV 表"),
                           field->text().isEmpty() ? folder_ : field->text());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("CSV 表 (*.csv)"), QStringLiteral("所有文件 (*)")});
        prepareFileDialog(dialog);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            field->setText(QDir::toNativeSeparators(dialog.selectedFiles().front()));
    });
    return field;
}

// Undoes what the constructor did for display: on Windows "C:\r\jd.csv" becomes "C:/r/jd.csv"
// again. A field of blanks gives an empty path, which readRoute() takes as a table not given.
RouteSource CsvTablesDialog::source() const {
    RouteSource s;
    s.kind = RouteSource::Kind::Csv;
    s.elements = planKind_->currentIndex() == 1;
    auto path = [](QLineEdit* e) {
        const QString t = e->text().trimmed();
        return t.isEmpty() ? QString() : QDir::fromNativeSeparators(t);
    };
    s.plan = path(plan_);
    s.profile = path(profile_);
    s.sections = path(sections_);
    s.equations = path(equations_);
    s.formation = path(formation_);
    s.superelevation = path(superelevation_);
    return s;
}

// Trims as source() does, so a field of blanks counts as missing in both. Returning without
// calling the base method keeps the dialog open with its entries.
void CsvTablesDialog::accept() {
    if (plan_->text().trimmed().isEmpty()) {
        showMessage(this, QStringLiteral("请给出平面表（交点表或线元表）的文件。"), QMessageBox::Warning);
        return;
    }
    QDialog::accept();
}

} // namespace cheheng
