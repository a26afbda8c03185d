/*
 * Keeps a route as editable tables and builds the route from them again whenever a table in use is
 * edited. A change of plan kind, name or coordinate system is pushed as a command on the undo
 * stack, which runs its redo at once; the command calls the matching method ending in Now, so
 * doing, undoing and redoing share one path. Loading bypasses the stack and replaces everything.
 * recheck() is where the tables become a route: it reads them, builds, and turns what went wrong
 * into a list of problems and marks on the cells. The current route is empty after a failure,
 * while the last one built is kept.
 */
#include "route_document.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <map>

#include "exchange/file_diagnostic.h"

namespace cheheng {
namespace {

// The constructor makes the tables in this order and table() finds them by the enumerator's value,
// so the order must be that of the enum, with no kind left out.
constexpr RouteTableKind kKinds[] = {RouteTableKind::Jd,
                                     RouteTableKind::Elements,
                                     RouteTableKind::Profile,
                                     RouteTableKind::Sections,
                                     RouteTableKind::Equations,
                                     RouteTableKind::Formation,
                                     RouteTableKind::Superelevation};

RouteTableKind kindOf(route::Table table) {
    switch (table) {
    case route::Table::Jd:
        return RouteTableKind::Jd;
    case route::Table::Elements:
        return RouteTableKind::Elements;
    case route::Table::Profile:
        return RouteTableKind::Profile;
    case route::Table::Sections:
        return RouteTableKind::Sections;
    case route::Table::Equations:
        return RouteTableKind::Equations;
    case route::Table::Formation:
        return RouteTableKind::Formation;
    case route::Table::Superelevation:
        return RouteTableKind::Superelevation;
    }
    // Reached only by a value that is none of the enumerators.
    return RouteTableKind::Jd;
}

// A table that has no rows is shown with this many blank ones to type into.
constexpr int kBlankRows = 8;

// The rows of a table read back as cells for the window: the exchange writer's
// cells without its header row; blank rows for a table without any.
std::vector<QStringList> cellsOf(const std::vector<exchange::TableRow>& written) {
    // Counting starts at 1 to pass over the header. A header and three rows give three rows; a
    // header alone, or nothing at all, gives kBlankRows empty ones.
    std::vector<QStringList> rows;
    for (std::size_t r = 1; r < written.size(); ++r) {
        QStringList row;
        for (const exchange::TableCell& cell : written[r])
            row << QString::fromStdString(exchange::cellText(cell));
        rows.push_back(row);
    }
    if (rows.empty()) rows.assign(kBlankRows, QStringList());
    return rows;
}

// Holds both kinds, so it can be run in either direction any number of times. The plain pointer is
// enough: the document owns the undo stack, and the stack owns its commands.
class PlanKindCommand : public QUndoCommand {
  public:
    PlanKindCommand(RouteDocument* doc, RouteTableKind before, RouteTableKind after)
        : QUndoCommand(QStringLiteral("改变平面表")), doc_(doc), before_(before), after_(after) {}
    void redo() override { doc_->setPlanKindNow(after_); }
    void undo() override { doc_->setPlanKindNow(before_); }

  private:
    RouteDocument* doc_;
    RouteTableKind before_, after_;
};

class NameCommand : public QUndoCommand {
  public:
    NameCommand(RouteDocument* doc, QString before, QString after)
        : QUndoCommand(QStringLiteral("改变线路名称")), doc_(doc), before_(std::move(before)),
          after_(std::move(after)) {}
    void redo() override { doc_->setNameNow(after_); }
    void undo() override { doc_->setNameNow(before_); }

  private:
    RouteDocument* doc_;
    QString before_, after_;
};

// The system is optional, so going back to none can be undone and redone like any other change.
class CoordinateSystemCommand : public QUndoCommand {
  public:
    using System = std::optional<geodesy::CoordinateSystem>;
    CoordinateSystemCommand(RouteDocument* doc, System before, System after)
        : QUndoCommand(QStringLiteral("改变线路坐标系")), doc_(doc), before_(std::move(before)),
          after_(std::move(after)) {}
    void redo() override { doc_->setCoordinateSystemNow(after_); }
    void undo() override { doc_->setCoordinateSystemNow(before_); }

  private:
    RouteDocument* doc_;
    System before_, after_;
};

} // namespace

RouteDocument::RouteDocument(QObject* parent) : QObject(parent), undo_(new QUndoStack(this)) {
    for (RouteTableKind kind : kKinds) {
        auto* model = new RouteTableModel(kind, undo_, this);
        tables_.push_back(model);
        // Each edit of a table that counts leads to a full check. While loading_ is set nothing is
        // checked, since the tables are then a mixture of old and new.
        connect(model, &RouteTableModel::edited, this, [this, kind] {
            // The plan table not in use is kept as typed but not read.
            if (!loading_ &&
                (kind == planKind_ || (kind != RouteTableKind::Jd && kind != RouteTableKind::Elements)))
                recheck();
        });
    }
    // The stack reports clean, listeners want modified, hence the negation.
    connect(undo_, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
    // Needs the tables made above, and leaves a new document empty, checked and unmodified.
    clear();
}

RouteDocument::~RouteDocument() = default;

RouteTableModel* RouteDocument::table(RouteTableKind kind) const {
    return tables_[static_cast<std::size_t>(kind)];
}

void RouteDocument::setPlanKind(RouteTableKind kind) {
    // Only the two plan tables can be chosen. Choosing the one already in use must not leave an
    // empty step on the undo stack.
    if (kind == planKind_ || (kind != RouteTableKind::Jd && kind != RouteTableKind::Elements)) return;
    undo_->push(new PlanKindCommand(this, planKind_, kind));
}

// The other plan table now counts, so the route has to be built from it. Called by
// PlanKindCommand; calling it directly would bypass undo.
void RouteDocument::setPlanKindNow(RouteTableKind kind) {
    planKind_ = kind;
    emit planKindChanged(kind);
    recheck();
}

void RouteDocument::setName(const QString& name) {
    // Setting the same name again must not make the document look modified.
    if (name == name_) return;
    undo_->push(new NameCommand(this, name_, name));
}

void RouteDocument::setNameNow(const QString& name) {
    name_ = name;
    emit nameChanged(name);
}

void RouteDocument::setCoordinateSystem(const std::optional<geodesy::CoordinateSystem>& system) {
    undo_->push(new CoordinateSystemCommand(this, coordinateSystem_, system));
}

void RouteDocument::setCoordinateSystemNow(const std::optional<geodesy::CoordinateSystem>& system) {
    coordinateSystem_ = system;
    // The tables already read are brought up to date directly, as no cell has changed and no
    // recheck follows.
    if (readTables_) readTables_->coordinateSystem = system;
    emit coordinateSystemChanged();
}

// Replaces the whole document. The order matters: checking is held off while the tables are
// filled, signals are sent when all fields are set, and one recheck at the end does the work for
// all of them.
void RouteDocument::load(const route::RouteTables& tables) {
    loading_ = true;
    // The old commands refer to rows and values about to be replaced. An emptied stack is also
    // clean, so the document counts as unmodified.
    undo_->clear();
    const auto* elements = std::get_if<route::ElementTable>(&tables.plan);
    // No cell shows this flag, so it is kept aside here and put back by recheck(). It is false for
    // a JD plan, where `elements` is null.
    jointsReported_ = elements && elements->jointsReported;
    if (const auto* jd = std::get_if<route::JdTable>(&tables.plan)) {
        planKind_ = RouteTableKind::Jd;
        table(RouteTableKind::Jd)->setRows(cellsOf(exchange::jdTableRows(*jd)));
        // The plan table not in use is reset as well, or rows of the previous document would
        // reappear on a change of plan kind.
        table(RouteTableKind::Elements)->setRows(cellsOf(exchange::elementTableRows({})));
    } else {
        planKind_ = RouteTableKind::Elements;
        table(RouteTableKind::Elements)
            ->setRows(cellsOf(exchange::elementTableRows(std::get<route::ElementTable>(tables.plan))));
        table(RouteTableKind::Jd)->setRows(cellsOf(exchange::jdTableRows({})));
    }
    table(RouteTableKind::Profile)->setRows(cellsOf(exchange::profileTableRows(tables.profile)));
    table(RouteTableKind::Sections)->setRows(cellsOf(exchange::sectionTableRows(tables.sections)));
    table(RouteTableKind::Equations)->setRows(cellsOf(exchange::equationTableRows(tables.equations)));
    table(RouteTableKind::Formation)->setRows(cellsOf(exchange::formationTableRows(tables.formation)));
    table(RouteTableKind::Superelevation)
        ->setRows(cellsOf(exchange::superelevationTableRows(tables.superelevation)));
    name_ = QString::fromStdString(tables.name);
    coordinateSystem_ = tables.coordinateSystem; // no table of its own: kept as read
    loading_ = false;
    // The last good route belonged to the previous document and must not stand in for this one.
    lastBuilt_.reset();
    emit planKindChanged(planKind_);
    emit nameChanged(name_);
    emit coordinateSystemChanged();
    recheck();
}

void RouteDocument::clear() {
    load(route::RouteTables{});
}

int RouteDocument::errorCount() const {
    int n = 0;
    for (const RouteProblem& p : problems_)
        n += p.error ? 1 : 0;
    return n;
}

bool RouteDocument::isModified() const {
    // Measured by the stack's clean state, so undoing back to the point of saving makes the
    // document unmodified again.
    return !undo_->isClean();
}

void RouteDocument::markSaved() {
    undo_->setClean();
}

// Works in three steps: read the tables that are not blank, build the route if a plan was given
// and all of them could be read, then hand the marks to the tables. Everything from the previous
// check is thrown away first, so the result depends on the present cells and not on earlier
// checks.
void RouteDocument::recheck() {
    problems_.clear();
    std::map<RouteTableKind, std::map<std::pair<int, int>, CellMark>> cellMarks;
    std::map<RouteTableKind, std::map<int, CellMark>> rowMarks;

    auto note = [&](RouteTableKind kind, int line, const std::string& column, bool error,
                    const std::string& text, const std::string& place) {
        RouteProblem p;
        p.table = kind;
        p.row = line > 0 ? line - 1 : -1;
        p.column = column.empty() ? -1 : table(kind)->columnOf(QString::fromStdString(column));
        p.error = error;
        p.text = QString::fromStdString(text);
        p.place = QString::fromStdString(place);
        if (p.row >= 0) {
            CellMark& m = p.column >= 0 ? cellMarks[kind][{p.row, p.column}] : rowMarks[kind][p.row];
            // An error outweighs a warning on the same cell; every text is told.
            if (m.text.isEmpty()) {
                m.error = error;
            } else {
                m.error = m.error || error;
                m.text += QLatin1Char('\n');
            }
            m.text += p.text;
        }
        problems_.push_back(std::move(p));
    };
    auto noteFile = [&](RouteTableKind kind, const exchange::FileDiagnostic& d, bool error) {
        note(kind, d.line, d.column, error, d.text, exchange::describe(d));
    };

    // Each table read as a file's cells are read; a blank table is a table not given.
    route::RouteTables tables;
    tables.name = name_.toStdString();
    tables.coordinateSystem = coordinateSystem_;
    bool readable = true;
    // Tells whether the table was given, not whether it could be read: a failure is noted in
    // `readable`. A blank table leaves `into` at its defaults and is no failure.
    auto read = [&](RouteTableKind kind, auto reader, auto& into) {
        RouteTableModel* model = table(kind);
        if (model->isBlank()) return false;
        auto result = reader(model->sheet());
        for (const auto& d : result.errors)
            noteFile(kind, d, true);
        for (const auto& d : result.warnings)
            noteFile(kind, d, false);
        if (result.ok())
            into = std::move(*result.value);
        else
            readable = false;
        return true;
    };
    bool hasPlan = false;
    if (planKind_ == RouteTableKind::Jd) {
        route::JdTable jd;
        hasPlan = read(RouteTableKind::Jd, exchange::jdTableFromCells, jd);
        tables.plan = std::move(jd);
    } else {
        route::ElementTable elements;
        hasPlan = read(RouteTableKind::Elements, exchange::elementTableFromCells, elements);
        // Set after reading, because a successful read replaces the whole table and the flag with
        // it.
        elements.jointsReported = jointsReported_;
        tables.plan = std::move(elements);
    }
    read(RouteTableKind::Profile, exchange::profileTableFromCells, tables.profile);
    read(RouteTableKind::Sections, exchange::sectionTableFromCells, tables.sections);
    read(RouteTableKind::Equations, exchange::equationTableFromCells, tables.equations);
    read(RouteTableKind::Formation, exchange::formationTableFromCells, tables.formation);
    read(RouteTableKind::Superelevation, exchange::superelevationTableFromCells, tables.superelevation);

    // Emptied before anything can fail, so that a document with errors offers no route that
    // contradicts its tables.
    route_.reset();
    readTables_.reset();
    // Kept even if the build below fails: the tables could be read, though they may not make a
    // route.
    if (hasPlan && readable) readTables_ = tables;
    if (hasPlan && readable) {
        route::Built<route::Route> built = route::Route::build(tables);
        // Errors are noted before warnings, so they come first in the list and in a shared cell's
        // text.
        for (bool error : {true, false})
            for (const route::Diagnostic& d : error ? built.errors : built.warnings) {
                const RouteTableKind kind = kindOf(d.table);
                note(kind, d.line, d.column, error, d.text,
                     exchange::describe(exchange::inFile(d, routeTableName(kind).toStdString())));
                // A station out of order is found on the row after the one that is not
                // in order: where the user has just typed that one, above it, it is
                // marked too.
                const std::optional<std::pair<int, int>> edited = table(kind)->lastEdit();
                const int column =
                    d.column.empty() ? -1 : table(kind)->columnOf(QString::fromStdString(d.column));
                // Blank rows are passed over, because they do not count as neighbours: with row 1
                // empty, the row above row 2 is row 0. Gives -1 if there is none.
                auto above = [&](int row) { // the row before `row` that holds anything
                    const std::vector<QStringList>& rows = table(kind)->rows();
                    for (int r = row - 1; r >= 0; --r)
                        if (r < static_cast<int>(rows.size()) &&
                            std::any_of(rows[r].begin(), rows[r].end(),
                                        [](const QString& c) { return !c.trimmed().isEmpty(); }))
                            return r;
                    return -1;
                };
                if (error && edited && d.column == "桩号" && edited->second == column &&
                    (kind == RouteTableKind::Profile || kind == RouteTableKind::Sections) &&
                    edited->first == above(d.line - 1)) {
                    // Only a mark is added; the problem is already in the list and must not be
                    // counted twice.
                    CellMark& m = cellMarks[kind][*edited];
                    m.error = true;
                    m.text += (m.text.isEmpty() ? QString() : QStringLiteral("\n")) +
                              QString::fromStdString(d.text);
                }
            }
        if (built.ok()) {
            route_ = std::make_shared<const route::Route>(std::move(*built.value));
            // Left alone when the build fails, so the last good route stays available while the
            // user corrects the tables.
            lastBuilt_ = route_;
        }
    }
    // Goes through all kinds, not only those with marks: a table without problems gets empty maps,
    // which replace its earlier marks.
    for (RouteTableKind kind : kKinds)
        table(kind)->setMarks(std::move(cellMarks[kind]), std::move(rowMarks[kind]));
    // Comes last, when problems, marks and route all belong to the same check.
    emit checked();
}

} // namespace cheheng
