/*
 * Builds and runs the route window: editable tables on the left, plan, profile and queries on the
 * right. Edits go through the table models to the document, which checks the tables and signals
 * back; showChecked() then hands the new route to the views, computed tables and problem list.
 * While the tables hold errors, plan and profile go on showing the last route built, but queries
 * and computed tables need a current one. The constructor builds the tables and views before the
 * menus, whose actions attach to them, and calls the show functions once to fill the first state.
 */
#include "route_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

#include "batch_check.h"
#include "coordinate_system_tab.h"
#include "core/number_text.h"
#include "cross_section_view.h"
#include "exchange/formation_sheet.h"
#include "message_box.h"
#include "plan_view.h"
#include "platform.h"
#include "profile_view.h"
#include "route_queries.h"
#include "shown_text.h"
#include "stake_list_dialog.h"
#include "structures_panel.h"
#include "table_copy.h"

namespace cheheng {

// A table of the route that the user edits: spreadsheet keys for paste and
// clearing, all through the model's undo stack, besides the copy of every table.
class RouteTableView : public CopyableTableView {
  public:
    using CopyableTableView::CopyableTableView;

    // The cast is unchecked, so a view of this class must never be given any other kind of model.
    RouteTableModel* routeModel() const { return static_cast<RouteTableModel*>(model()); }

    QString pasteClipboard() {
        if (!model()) return {};
        // Selected indexes come in no promised order, so the paste position is searched for: the
        // topmost row, and in it the leftmost cell. From (3,1), (2,4) and (2,2) it picks (2,2).
        const QModelIndexList chosen = selectionModel()->selectedIndexes();
        QModelIndex at = currentIndex();
        if (!chosen.isEmpty()) {
            at = chosen.front();
            for (const QModelIndex& i : chosen)
                if (i.row() < at.row() || (i.row() == at.row() && i.column() < at.column())) at = i;
        }
        // A row past the last has no valid index in a table model, so with neither a selection nor
        // a current cell paste() receives an invalid index.
        if (!at.isValid()) at = model()->index(model()->rowCount(), 0);
        return routeModel()->paste(at.isValid() ? at : QModelIndex(), QApplication::clipboard()->text(),
                                   chosen);
    }
    // Empties the selected cells. It hides the function of the same name in QAbstractItemView,
    // which merely drops the selection and is not virtual, so a call through a base class pointer
    // does that instead.
    void clearSelection() {
        if (model()) routeModel()->clearCells(selectionModel()->selectedIndexes());
    }
    void insertRow() {
        if (!model()) return;
        // The row is taken before the insertion, because inserting above the current cell moves
        // the current index down with its row. Without a current cell the new row goes to the end.
        const int row = currentIndex().isValid() ? currentIndex().row() : model()->rowCount();
        routeModel()->insertBlankRows(row, 1);
        // An invalid index has column -1, which max() turns into the first column.
        setCurrentIndex(model()->index(row, std::max(0, currentIndex().column())));
    }
    void appendRow() {
        if (!model()) return;
        routeModel()->insertBlankRows(model()->rowCount(), 1);
        // The row count is asked again here because it has grown by the insertion.
        setCurrentIndex(model()->index(model()->rowCount() - 1, 0));
    }
    void deleteRows() {
        if (!model()) return;
        std::vector<int> rows;
        // This collects one entry per selected cell, so three cells chosen in row 4 put 4 into the
        // list three times.
        for (const QModelIndex& i : selectionModel()->selectedIndexes())
            rows.push_back(i.row());
        if (rows.empty() && currentIndex().isValid()) rows.push_back(currentIndex().row());
        routeModel()->removeRowList(rows);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // While a cell editor is open, paste and Delete belong to the text being typed and must
        // not reach the table's cells.
        if (state() != QAbstractItemView::EditingState) {
            if (event->matches(QKeySequence::Paste)) {
                pasteClipboard();
                return;
            }
            // Delete counts only without modifiers; with Ctrl it is the shortcut for deleting
            // whole rows. What pasteClipboard() has to tell is not shown on this path, only on the
            // menu action's.
            if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier)
                return clearSelection();
        }
        CopyableTableView::keyPressEvent(event);
    }
};

namespace {

// The per-curve superelevation check (exchange/formation_sheet.h) as a computed
// table; the names, stations and words are texts.
ComputedTable superelevationCheckTable(const route::Route& route) {
    const std::vector<std::vector<std::string>> rows = exchange::superelevationCheckRows(route);
    ComputedTable t;
    // Without a superelevation the table stays empty, and the header row below is not touched.
    if (!route.superelevation()) return t;
    for (const std::string& h : rows.front())
        t.headers << qs(h);
    // Row 0 holds the headers, so the data starts at 1.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        QStringList row;
        for (const std::string& cell : rows[r])
            row << qs(cell);
        t.rows.push_back(row);
    }
    // These positions depend on the column order of superelevationCheckRows(): a column added or
    // moved there must be followed here, or a number is aligned as text. Those not listed, such as
    // 3 and 6, are right-aligned.
    t.textColumns = {0, 1, 2, 4, 5, 7, 11, 12, 13, 14, 15, 17};
    return t;
}

} // namespace

namespace {

// The view belongs to the parent given, the model does not. Being no RouteTableView, it is passed
// over by currentTableView(), which is how the editing actions come to be disabled on its tab.
QTableView* computedView(QAbstractItemModel* model, QWidget* parent, const QString& name) {
    auto* view = new CopyableTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->verticalHeader()->setDefaultSectionSize(22);
    return view;
}

} // namespace

RouteWindow::RouteWindow(Environment env, Dialogue& log, const QList<QAction*>& routeActions, QWidget* parent)
    : QMainWindow(parent, Qt::Window), env_(std::move(env)), log_(log), doc_(new RouteDocument(this)),
      files_(new RouteFileController(env_, doc_, this)) {
    setObjectName(QStringLiteral("RouteWindow"));
    // Closing only hides the window; the object stays and can be shown again with its document and
    // dialogs.
    setAttribute(Qt::WA_DeleteOnClose, false);
    {
        std::unique_ptr<QSettings> settings = env_.settings();
        settings->beginGroup(kSettingsSection);
        // The angle setting is read before anything is built, since the menu's check mark and the
        // computed tables start from it.
        dms_ = settings->value(kRouteAnglesDmsKey, false).toBool();
        const QByteArray place = settings->value(kRouteWindowPlaceKey).toByteArray();
        settings->endGroup();
        // A first run has nothing stored and restoreGeometry() returns false on data it cannot
        // use; both cases end in the default size.
        if (place.isEmpty() || !restoreGeometry(place)) resize(1280, 820);
    }

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("routeSplit"));
    split->addWidget(buildTables());
    auto* right = new QSplitter(Qt::Vertical, split);
    plan_ = new PlanView(right);
    profile_ = new ProfileView(right);
    right->addWidget(plan_);
    right->addWidget(profile_);
    right->addWidget(buildQueries());
    // When the window grows, plan and profile share the extra height 5 to 3, while the queries
    // with stretch 0 keep theirs.
    right->setStretchFactor(0, 5);
    right->setStretchFactor(1, 3);
    right->setStretchFactor(2, 0);
    right->setSizes({420, 290, 240});
    split->addWidget(right);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 5);
    split->setSizes({560, 720});
    setCentralWidget(split);

    cursor_ = new QLabel(this);
    cursor_->setObjectName(QStringLiteral("routeCursor"));
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("routeState"));
    statusBar()->addWidget(cursor_, 1);
    statusBar()->addPermanentWidget(state_);

    // Comes after the tables and views, because the actions are added to the tabs and connected to
    // the plan and profile.
    buildMenus(routeActions);
    // Sets the first enabled state of the copy and editing actions, which exist only from here on.
    showEditable();
    doc_->table(RouteTableKind::Elements)->setAnglesDms(dms_);

    connect(doc_, &RouteDocument::checked, this, &RouteWindow::showChecked);
    connect(doc_, &RouteDocument::planKindChanged, this, &RouteWindow::showPlanKind);
    connect(doc_, &RouteDocument::nameChanged, this, [this](const QString& name) {
        // Setting the text moves the caret to the end of the field, so it is left alone when the
        // name came from the field itself.
        if (name_->text() != name) name_->setText(name);
        // Qt puts its mark for unsaved changes in place of [*] when setWindowModified() is called.
        // Both texts go in with one arg() call, so a route name that contains %2 is not taken for
        // a place marker.
        setWindowTitle(QStringLiteral("线路 - %1[*] - %2")
                           .arg(name.isEmpty() ? QStringLiteral("未命名线路") : name, kAppTitle));
    });
    connect(doc_, &RouteDocument::modifiedChanged, this, &QWidget::setWindowModified);
    connect(files_, &RouteFileController::opened, this, &RouteWindow::showOpened);
    // The workbook carries the structure table too.
    files_->setCarriedSheets([this] { return structures_->carriedSheets(); });
    connect(files_, &RouteFileController::status, statusBar(), &QStatusBar::showMessage);
    // The overlay is made from the plan's drawing as it is when the signal arrives, so it is built
    // anew each time.
    connect(structures_, &StructuresPanel::setoutChanged, this,
            [this] { plan_->setOverlay(structuresPlanItem(structures_->setouts(), plan_->drawing())); });
    connect(structures_, &StructuresPanel::structureChosen, this,
            [this](route::Point p) { plan_->markPoint(p); });
    connect(plan_, &PlanView::cursorAt, this, &RouteWindow::showCursorAt);
    connect(plan_, &PlanView::cursorLeft, cursor_, &QLabel::clear);
    // A click fills in the position but leaves the height as it was. The caret goes to the height
    // field, where Enter runs the query.
    connect(plan_, &PlanView::clicked, this, [this](route::Point p) {
        x_->setText(qs(formatFixed(p.x, 3)));
        y_->setText(qs(formatFixed(p.y, 3)));
        h_->setFocus();
    });
    connect(profile_, &ProfileView::cursorLeft, cursor_, &QLabel::clear);
    connect(profile_, &ProfileView::cursorAt, this, [this](double d) {
        // Asks the plan for the route being shown, which may be the last one built, so that the
        // readout matches the drawing under the cursor.
        const route::Route* r = plan_->route();
        if (!r || !r->profile()) return;
        const route::ProfilePoint p = r->profile()->at(d);
        // The grade is a ratio: 0.025 is shown as 2.500%.
        cursor_->setText(qs(r->format(d)) + QStringLiteral("    设计高程 ") +
                         qs(formatFixed(p.elevation, 3)) + QStringLiteral("    纵坡 ") +
                         qs(formatFixed(p.grade * 100, 3)) + QLatin1Char('%'));
    });
    // The document's signals report later changes only, so the title, the plan table and the
    // checked state are set by hand once.
    setWindowTitle(QStringLiteral("线路 - 未命名线路[*] - %1").arg(kAppTitle));
    showPlanKind();
    showChecked();
}

// The child search is recursive, so fields deep inside the panels are reached too, and the lambdas
// connected with this window as their context are cut along with the member functions.
RouteWindow::~RouteWindow() {
    // The children go after this window's own part: a field that loses the focus
    // as it goes must not call back into it.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void RouteWindow::buildMenus(const QList<QAction*>& routeActions) {
    QMenu* routeMenu = menuBar()->addMenu(QStringLiteral("线路(&R)"));
    routeMenu->setObjectName(QStringLiteral("routeWindowRouteMenu"));
    routeMenu->setToolTipsVisible(true);
    // Adding an action to a menu does not hand over its ownership, so these stay the caller's and
    // may appear in other menus as well.
    for (QAction* a : routeActions)
        routeMenu->addAction(a);
    routeMenu->addSeparator();
    QAction* close = routeMenu->addAction(QStringLiteral("关闭线路窗口(&C)"));
    close->setObjectName(QStringLiteral("routeWindowClose"));
    connect(close, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("routeWindowEditMenu"));
    // Actions made by the undo stack follow it: they are enabled only when there is something to
    // undo or redo.
    QAction* undo = doc_->undoStack()->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("routeUndo"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction* redo = doc_->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("routeRedo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    // Table keys act where a table has the focus; a field being edited keeps its own.
    auto tableAction = [&](const char* name, const QString& text, QKeySequence key, auto slot) {
        QAction* a = edit->addAction(text);
        a->setObjectName(QString::fromUtf8(name));
        a->setShortcut(key);
        // With this context the shortcut works only while the focus is in a widget that carries
        // the action or in a child of it, hence the addAction() on the tabs below. Without that
        // the key would do nothing inside the tables.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        tabs_->addAction(a);
        // showEditable() enables and disables whatever is collected here, so an action that
        // changes cells should be made through this helper.
        editActions_ << a;
        // The table is looked up when the action fires, not when it is made, so one action serves
        // whichever tab is in front.
        connect(a, &QAction::triggered, this, [this, slot] {
            if (RouteTableView* v = currentTableView()) slot(v);
        });
        return a;
    };
    // Copy works in every table, the computed ones too.
    copyAction_ = edit->addAction(QStringLiteral("复制(&C)"));
    copyAction_->setObjectName(QStringLiteral("routeCopy"));
    copyAction_->setShortcut(QKeySequence::Copy);
    copyAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tabs_->addAction(copyAction_);
    connect(copyAction_, &QAction::triggered, this, [this] {
        if (CopyableTableView* v = currentCopyView()) v->copySelection();
    });
    // Paste reports columns that did not fit; the note stays in the status bar for 8 seconds.
    tableAction("routePaste", QStringLiteral("粘贴(&P)"), QKeySequence::Paste, [this](RouteTableView* v) {
        const QString note = v->pasteClipboard();
        if (!note.isEmpty()) statusBar()->showMessage(note, 8000);
    });
    tableAction("routeClear", QStringLiteral("清除(&D)"), QKeySequence(Qt::Key_Delete),
                [](RouteTableView* v) { v->clearSelection(); });
    edit->addSeparator();
    tableAction("routeInsertRow", QStringLiteral("插入行(&I)"), QKeySequence(Qt::CTRL | Qt::Key_I),
                [](RouteTableView* v) { v->insertRow(); });
    tableAction("routeAppendRow", QStringLiteral("在末尾添加行(&A)"), QKeySequence(Qt::CTRL | Qt::Key_Return),
                [](RouteTableView* v) { v->appendRow(); });
    tableAction("routeDeleteRows", QStringLiteral("删除行(&L)"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                [](RouteTableView* v) { v->deleteRows(); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    view->setObjectName(QStringLiteral("routeWindowViewMenu"));
    QAction* fit = view->addAction(QStringLiteral("平面图适合窗口(&F)"));
    fit->setObjectName(QStringLiteral("routeFit"));
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(fit, &QAction::triggered, plan_, &PlanView::fit);
    QAction* fitProfile = view->addAction(QStringLiteral("纵断面适合窗口(&P)"));
    fitProfile->setObjectName(QStringLiteral("routeFitProfile"));
    fitProfile->setToolTip(QStringLiteral("纵断面图可用滚轮缩放、拖动平移，双击也显示全线"));
    connect(fitProfile, &QAction::triggered, profile_, &ProfileView::fit);
    dmsAction_ = view->addAction(QStringLiteral("角度以度分秒显示(&D)"));
    dmsAction_->setObjectName(QStringLiteral("routeAnglesDms"));
    dmsAction_->setCheckable(true);
    // The check mark is set before the signal is connected, so showing the stored setting does not
    // run setAnglesDms() while the window is being built.
    dmsAction_->setChecked(dms_);
    connect(dmsAction_, &QAction::toggled, this, &RouteWindow::setAnglesDms);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(QStringLiteral("routeWindowToolsMenu"));
    QAction* stakes = tools->addAction(QStringLiteral("逐桩坐标表(&T)..."));
    stakes->setObjectName(QStringLiteral("routeStakeList"));
    stakes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    stakes->setToolTip(QStringLiteral("按桩距、主点、加桩列出中桩和边桩坐标，导出点文件、打印或导出 PDF"));
    connect(stakes, &QAction::triggered, this, &RouteWindow::showStakeList);
    QAction* batch = tools->addAction(QStringLiteral("批量检核(&B)..."));
    batch->setObjectName(QStringLiteral("routeBatchCheck"));
    batch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    batch->setToolTip(QStringLiteral("读入实测点文件，逐点求桩号、偏距、设计高程和高差，有坡率时求边坡放样"));
    connect(batch, &QAction::triggered, this, &RouteWindow::showBatchCheck);

    QToolBar* bar = addToolBar(QStringLiteral("线路"));
    bar->setObjectName(QStringLiteral("routeToolBar"));
    bar->setMovable(false);
    bar->addAction(undo);
    bar->addAction(redo);
    bar->addSeparator();
    // The actions are found again by object name, as the results of tableAction() are not kept. A
    // name changed above must be changed here too, or the search gives null.
    for (const char* name : {"routeInsertRow", "routeAppendRow", "routeDeleteRows"})
        bar->addAction(findChild<QAction*>(QString::fromUtf8(name)));
    bar->addSeparator();
    bar->addAction(fit);
    bar->addAction(dmsAction_);
    bar->addSeparator();
    bar->addAction(stakes);
    bar->addAction(batch);
}

// Builds the left side and sets the table, tab and panel members that the constructor and
// buildMenus() rely on later.
QWidget* RouteWindow::buildTables() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("线路名称"), box));
    name_ = new QLineEdit(box);
    name_->setObjectName(QStringLiteral("routeName"));
    head->addWidget(name_, 1);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("平面"), box));
    planKind_ = new QComboBox(box);
    planKind_->setObjectName(QStringLiteral("routePlanKind"));
    // The order matters: index 0 is the JD table and 1 the element table, both in the handler
    // below and in showPlanKind().
    planKind_->addItems({QStringLiteral("交点法（交点表）"), QStringLiteral("线元法（线元表）")});
    head->addWidget(planKind_);
    layout->addLayout(head);
    // Fires on Enter and when the field loses the focus, so the document gets the whole name and
    // not every keystroke.
    connect(name_, &QLineEdit::editingFinished, this, [this] { doc_->setName(name_->text().trimmed()); });
    // activated is sent only for a choice by the user, so showPlanKind() can set the index without
    // starting another change of kind.
    connect(planKind_, &QComboBox::activated, this, [this](int index) {
        doc_->setPlanKind(index == 1 ? RouteTableKind::Elements : RouteTableKind::Jd);
    });

    tabs_ = new QTabWidget(box);
    tabs_->setObjectName(QStringLiteral("routeTabs"));
    auto tableView = [&](const char* name, RouteTableModel* model) {
        auto* view = new RouteTableView(tabs_);
        view->setObjectName(QString::fromUtf8(name));
        view->setModel(model);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        view->horizontalHeader()->setDefaultSectionSize(96);
        view->verticalHeader()->setDefaultSectionSize(22);
        return view;
    };
    // One view serves both plan tables; showPlanKind() swaps its model and its tab title.
    planTable_ = tableView("planTable", doc_->planTable());
    profileTable_ = tableView("profileTable", doc_->table(RouteTableKind::Profile));
    sectionsTable_ = tableView("sectionsTable", doc_->table(RouteTableKind::Sections));
    equationsTable_ = tableView("equationsTable", doc_->table(RouteTableKind::Equations));
    formationTable_ = tableView("formationTable", doc_->table(RouteTableKind::Formation));
    superelevationTable_ = tableView("superelevationTable", doc_->table(RouteTableKind::Superelevation));
    addTableTab(planTable_, QStringLiteral("交点"));
    addTableTab(profileTable_, QStringLiteral("竖曲线"));
    addTableTab(sectionsTable_, QStringLiteral("横断面"));
    addTableTab(equationsTable_, QStringLiteral("断链"));
    addTableTab(formationTable_, QStringLiteral("标准横断面"));
    addTableTab(superelevationTable_, QStringLiteral("超高加宽"));
    crossSection_ = new CrossSectionPanel(tabs_);
    tabs_->addTab(crossSection_, QStringLiteral("横断面图"));
    // The computed models are children of the window and not of their views. They start empty and
    // are filled by fillComputed().
    curves_ = new ComputedTableModel(this);
    keyPoints_ = new ComputedTableModel(this);
    verticalCurves_ = new ComputedTableModel(this);
    addTableTab(computedView(curves_, tabs_, QStringLiteral("curvesTable")), QStringLiteral("曲线要素"));
    addTableTab(computedView(keyPoints_, tabs_, QStringLiteral("keyPointsTable")), QStringLiteral("主点"));
    addTableTab(computedView(verticalCurves_, tabs_, QStringLiteral("verticalCurvesTable")),
                QStringLiteral("竖曲线要素"));
    superelevationCheck_ = new ComputedTableModel(this);
    addTableTab(computedView(superelevationCheck_, tabs_, QStringLiteral("superelevationCheckTable")),
                QStringLiteral("超高核对"));
    structures_ = new StructuresPanel(tabs_);
    structures_->setObjectName(QStringLiteral("structuresPanel"));
    tabs_->addTab(structures_, QStringLiteral("构造物"));
    coordinateSystem_ = new CoordinateSystemTab(doc_, tabs_);
    addTableTab(coordinateSystem_, QStringLiteral("坐标系"));
    // Connected after the tabs are added, so the first tab becoming current during the build calls
    // nothing.
    connect(tabs_, &QTabWidget::currentChanged, this, &RouteWindow::showEditable);
    layout->addWidget(tabs_, 1);

    auto* problemsTitle = new QLabel(QStringLiteral("检查结果（双击转到单元格）"), box);
    layout->addWidget(problemsTitle);
    problems_ = new QListWidget(box);
    problems_->setObjectName(QStringLiteral("routeProblems"));
    problems_->setMaximumHeight(130);
    layout->addWidget(problems_);
    connect(problems_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The list row serves as index into the document's problems, which works because
        // showChecked() adds one item per problem in the same order. The bounds test covers a list
        // that no longer matches.
        const int k = problems_->row(item);
        if (k < 0 || k >= static_cast<int>(doc_->problems().size())) return;
        const RouteProblem& p = doc_->problems()[static_cast<std::size_t>(k)];
        // Any kind not named here is one of the two plan tables, and these share a view.
        RouteTableView* view = p.table == RouteTableKind::Profile          ? profileTable_
                               : p.table == RouteTableKind::Sections       ? sectionsTable_
                               : p.table == RouteTableKind::Equations      ? equationsTable_
                               : p.table == RouteTableKind::Formation      ? formationTable_
                               : p.table == RouteTableKind::Superelevation ? superelevationTable_
                                                                           : planTable_;
        tabs_->setCurrentWidget(view);
        // A negative row is a finding on the table as a whole, which only brings its tab to the
        // front; a negative column is one on a whole row and goes to its first cell.
        if (p.row >= 0) {
            const QModelIndex at = view->model()->index(p.row, std::max(0, p.column));
            view->setCurrentIndex(at);
            view->scrollTo(at);
        }
        view->setFocus();
    });
    return box;
}

QWidget* RouteWindow::buildQueries() {
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    auto field = [&](const char* name, const QString& placeholder) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromUtf8(name));
        e->setPlaceholderText(placeholder);
        return e;
    };
    auto answer = [&](const char* name) {
        auto* l = new QLabel(box);
        l->setObjectName(QString::fromUtf8(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        // Five lines are reserved from the start, so the fields above do not jump when a short
        // answer replaces an empty label.
        l->setMinimumHeight(5 * l->fontMetrics().height());
        l->setWordWrap(true);
        return l;
    };

    auto* forward = new QGroupBox(QStringLiteral("桩号 → 坐标"), box);
    auto* f = new QFormLayout(forward);
    station_ = field("queryStation", QStringLiteral("K1+234.567"));
    offset_ = field("queryOffset", QStringLiteral("0；右正左负，或 左7.5"));
    skew_ = field("querySkew", QStringLiteral("90；可写度分秒"));
    // The labels' keys put the caret into their fields (Alt+K, Alt+O, Alt+J).
    f->addRow(QStringLiteral("桩号(&K)"), station_);
    f->addRow(QStringLiteral("偏距(&O)"), offset_);
    f->addRow(QStringLiteral("斜交角(&J)"), skew_);
    auto* runForward = new QPushButton(QStringLiteral("计算"), forward);
    runForward->setObjectName(QStringLiteral("queryStationRun"));
    f->addRow(QString(), runForward);
    stationAnswer_ = answer("queryStationAnswer");
    f->addRow(stationAnswer_);
    layout->addWidget(forward, 1);

    auto* inverse = new QGroupBox(QStringLiteral("坐标 → 桩号"), box);
    auto* g = new QFormLayout(inverse);
    x_ = field("queryX", QStringLiteral("北坐标"));
    y_ = field("queryY", QStringLiteral("东坐标"));
    h_ = field("queryH", QStringLiteral("实测高程，可空"));
    g->addRow(QStringLiteral("X(&X)"), x_);
    g->addRow(QStringLiteral("Y(&Y)"), y_);
    g->addRow(QStringLiteral("实测高程(&H)"), h_);
    auto* runInverse = new QPushButton(QStringLiteral("计算"), inverse);
    runInverse->setObjectName(QStringLiteral("queryPointRun"));
    g->addRow(QString(), runInverse);
    pointAnswer_ = answer("queryPointAnswer");
    g->addRow(pointAnswer_);
    layout->addWidget(inverse, 1);

    connect(runForward, &QPushButton::clicked, this, &RouteWindow::runStationQuery);
    connect(runInverse, &QPushButton::clicked, this, &RouteWindow::runPointQuery);
    // Enter in any field of a group does the same as the group's button.
    for (QLineEdit* e : {station_, offset_, skew_})
        connect(e, &QLineEdit::returnPressed, this, &RouteWindow::runStationQuery);
    for (QLineEdit* e : {x_, y_, h_})
        connect(e, &QLineEdit::returnPressed, this, &RouteWindow::runPointQuery);
    // Scrolled where the window is too low for the answers (a 768-pixel screen).
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("queryScroll"));
    scroll->setWidget(box);
    // The box takes the width of the scroll area, so the answers wrap and no horizontal bar is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

void RouteWindow::showPlanKind() {
    const bool elements = doc_->planKind() == RouteTableKind::Elements;
    planKind_->setCurrentIndex(elements ? 1 : 0);
    // A new model brings a new selection model with it, so the selection and current cell of the
    // former table are gone after this.
    planTable_->setModel(doc_->planTable());
    tabs_->setTabText(tabs_->indexOf(planTable_), elements ? QStringLiteral("线元") : QStringLiteral("交点"));
}

void RouteWindow::showChecked() {
    const std::shared_ptr<const route::Route> route = doc_->route();
    // A typing error must not blank the drawings: with no current route, the last one built is
    // shown instead, and it may be null as well.
    const std::shared_ptr<const route::Route> shown = route ? route : doc_->lastBuilt();
    // The second argument is true only when an outdated route is being drawn.
    plan_->setRoute(shown, !route && shown);
    profile_->setRoute(shown, !route && shown);
    // Cross sections, structures and the computed tables take the current route alone and go empty
    // while the tables have errors. The plan's mark goes too, as it answered a query on a route no
    // longer valid.
    crossSection_->setRoute(route);
    if (!route) plan_->markPoint(std::nullopt);
    structures_->setRoute(route);
    fillComputed();

    problems_->clear();
    // The items must keep the document's order, because the double click finds its problem by list
    // row.
    for (const RouteProblem& p : doc_->problems()) {
        auto* item = new QListWidgetItem(
            (p.error ? QStringLiteral("错误：") : QStringLiteral("提示：")) + p.place, problems_);
        item->setBackground(p.error ? kErrorBackground : kWarningBackground);
    }
    const int errors = doc_->errorCount();
    // Three states are told apart: a built route with its range and element count, tables with
    // errors, and tables with neither errors nor a route, such as blank ones.
    if (route) {
        const route::Alignment& a = route->plan();
        state_->setText(QStringLiteral("线路 %1～%2，%3 个线元")
                            .arg(qs(route->format(a.startDistance())), qs(route->format(a.endDistance())))
                            .arg(a.elements().size()));
        state_->setStyleSheet(QString());
    } else if (errors > 0) {
        state_->setText(QStringLiteral("表中有 %1 处错误（已标红）").arg(errors));
        state_->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
    } else {
        state_->setText(QStringLiteral("没有线路：在%1中输入").arg(routeTableName(doc_->planKind())));
        state_->setStyleSheet(QString());
    }
}

void RouteWindow::fillComputed() {
    const std::shared_ptr<const route::Route> route = doc_->route();
    auto set = [](ComputedTableModel* model, const ComputedTable& t) {
        model->setTable(t.headers, t.rows, t.textColumns);
    };
    // Setting empty tables clears headers as well as rows, so no figures of an earlier route are
    // left on show.
    if (!route) {
        for (ComputedTableModel* m : {curves_, keyPoints_, verticalCurves_, superelevationCheck_})
            m->setTable({}, {}, {});
        return;
    }
    set(superelevationCheck_, superelevationCheckTable(*route));
    set(curves_, curveElementsTable(*route, dms_));
    set(keyPoints_, keyPointsTable(*route, dms_));
    set(verticalCurves_, verticalCurvesTable(*route));
}

void RouteWindow::setAnglesDms(bool dms) {
    // Setting the check mark sends toggled, which calls this function again. That inner call finds
    // the action already set, does the whole change and updates dms_, so the outer call stops at
    // the next test.
    if (dmsAction_->isChecked() != dms) dmsAction_->setChecked(dms);
    if (dms == dms_) return;
    dms_ = dms;
    std::unique_ptr<QSettings> settings = env_.settings();
    settings->beginGroup(kSettingsSection);
    settings->setValue(kRouteAnglesDmsKey, dms_);
    settings->endGroup();
    settings->sync();
    // The angles in the computed tables are ready-made texts, so they must be made again. Answers
    // already in the query panels keep the form they were given.
    fillComputed();
    doc_->table(RouteTableKind::Elements)->setAnglesDms(dms_);
    // The stake list may not have been opened yet; it receives the setting when it is created.
    if (stakeList_) stakeList_->setAnglesDms(dms_);
}

RouteTableView* RouteWindow::currentTableView() const {
    // RouteTableView has no Q_OBJECT macro, so qobject_cast cannot tell it from its base and a
    // dynamic_cast is needed. The result is null on computed and panel tabs.
    return dynamic_cast<RouteTableView*>(tabs_->currentWidget());
}

CopyableTableView* RouteWindow::currentCopyView() const {
    QWidget* tab = tabs_->currentWidget();
    // A tab is either a table itself or a panel; for a panel the first table found inside is
    // taken, and null if it has none.
    if (auto* v = qobject_cast<CopyableTableView*>(tab)) return v;
    return tab ? tab->findChild<CopyableTableView*>() : nullptr;
}

void RouteWindow::addTableTab(QWidget* view, const QString& title) {
    tabs_->addTab(view, title);
    // The view may be a table or a panel around one, like the coordinate system tab. Its signal is
    // needed because what can be copied changes without a change of tab.
    auto* copyable = qobject_cast<CopyableTableView*>(view);
    if (!copyable) copyable = view->findChild<CopyableTableView*>();
    if (auto* v = copyable) connect(v, &CopyableTableView::copyableChanged, this, &RouteWindow::showEditable);
}

void RouteWindow::showEditable() {
    // Before buildMenus() has made the actions there is nothing to update, though the tables'
    // signals are connected already.
    if (!copyAction_) return;
    const CopyableTableView* copyable = currentCopyView();
    // Copying depends on the table's own state, while the editing actions only ask whether the tab
    // holds an editable table.
    copyAction_->setEnabled(copyable && copyable->canCopy());
    const bool editable = currentTableView() != nullptr;
    for (QAction* a : editActions_)
        a->setEnabled(editable);
}

void RouteWindow::showCursorAt(route::Point p) {
    // This is the route drawn, possibly an outdated one, so the station read out fits the line
    // under the cursor.
    const route::Route* r = plan_->route();
    if (!r) return;
    QString text;
    try {
        const route::Location where = r->locate(p);
        if (!where.feet.empty()) {
            // With several feet the readout shows the first solution only; the point query lists
            // them all.
            const route::Located& l = where.feet.front();
            const QString side = offsetText(l.foot.offset);
            text = qs(r->format(l.foot.distance)) + (side.isEmpty() ? QString() : QLatin1Char(' ') + side);
        } else {
            text = QStringLiteral("线路外");
        }
    } catch (const route::OutOfRoute&) {
        // A point too far off may come back without feet or as an exception, and both read the
        // same to the user. Catching it here matters because this runs on mouse movement.
        text = QStringLiteral("线路外");
    }
    cursor_->setText(text + QStringLiteral("    X=") + qs(formatFixed(p.x, 3)) + QStringLiteral("  Y=") +
                     qs(formatFixed(p.y, 3)));
}

// ---- Queries --------------------------------------------------------------------------

bool RouteWindow::queryRoute(QLabel* answer) {
    // Only the current route will do: the last one built may still be on the plan, but an answer
    // from it would contradict the tables. On refusal the reason goes into the given label, in
    // red.
    if (doc_->route()) return true;
    answer->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
    answer->setText(doc_->errorCount() > 0
                        ? QStringLiteral("表中有 %1 处错误，请先改正标红的单元格。").arg(doc_->errorCount())
                        : QStringLiteral("还没有线路：请在%1中输入，或从“线路”菜单打开。")
                              .arg(routeTableName(doc_->planKind())));
    return false;
}

void RouteWindow::appendLog(const QStringList& lines) {
    // The line break comes before each line, so the log is left without one at its end. The text
    // is handed over as UTF-8.
    for (const QString& line : lines)
        log_.appendLog(QStringLiteral("\r\n").append(line).toStdString());
}

void RouteWindow::runStationQuery() {
    // Once this returns true the document has a route, which is what allows the pointer to be
    // dereferenced below.
    if (!queryRoute(stationAnswer_)) return;
    const QueryAnswer a =
        stationQuery(*doc_->route(), station_->text(), offset_->text(), skew_->text(), dms_);
    // The style is set on success too, or the red of an earlier error would stay on a good answer.
    stationAnswer_->setStyleSheet(a.error.isEmpty() ? QString() : QStringLiteral("color: rgb(190, 0, 0);"));
    stationAnswer_->setText(a.error.isEmpty() ? a.panel : a.error);
    // A failed query has no lines, point or distance, so nothing is logged and the two calls below
    // take away the marks of the previous answer.
    appendLog(a.lines);
    plan_->markPoint(a.point);
    profile_->markDistance(a.distance);
}

void RouteWindow::runPointQuery() {
    if (!queryRoute(pointAnswer_)) return;
    const QueryAnswer a = pointQuery(*doc_->route(), x_->text(), y_->text(), h_->text(), dms_);
    pointAnswer_->setStyleSheet(a.error.isEmpty() ? QString() : QStringLiteral("color: rgb(190, 0, 0);"));
    pointAnswer_->setText(a.error.isEmpty() ? a.panel : a.error);
    appendLog(a.lines);
    plan_->markPoint(a.point);
    // A point beyond an end of the route has no distance, so it is marked in the plan while the
    // profile's mark goes.
    profile_->markDistance(a.distance);
}

// ---- Files ------------------------------------------------------------------------------

void RouteWindow::showInFront() {
    show();
    // Taking out only the minimized bit brings the window back as it was, maximized or not.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

// Used wherever the route is replaced or closed: marks and answers speak of the old route and
// would be wrong for the next.
void RouteWindow::forgetAnswers() {
    plan_->markPoint(std::nullopt);
    profile_->markDistance(std::nullopt);
    stationAnswer_->clear();
    pointAnswer_->clear();
}

void RouteWindow::newRoute() {
    // Nothing has been touched yet, so a user who cancels keeps the route and its structures as
    // they were.
    if (!files_->confirmDiscard()) return;
    doc_->clear();
    structures_->clear();
    // With the source forgotten, the new route is no longer tied to the file of the former one.
    files_->forgetSource();
    forgetAnswers();
    showInFront();
    tabs_->setCurrentWidget(planTable_);
    planTable_->setFocus();
    planTable_->setCurrentIndex(planTable_->model()->index(0, 0));
}

void RouteWindow::storePlace() {
    std::unique_ptr<QSettings> settings = env_.settings();
    settings->beginGroup(kSettingsSection);
    // The constructor gives these bytes back to restoreGeometry() under the same key.
    settings->setValue(kRouteWindowPlaceKey, saveGeometry());
    settings->endGroup();
    settings->sync();
}

void RouteWindow::showOpened() {
    for (QTableView* v : {planTable_, profileTable_, sectionsTable_, equationsTable_})
        v->resizeColumnsToContents();
    forgetAnswers();
    // A route workbook may carry its structure table; another route's is dropped.
    const std::optional<RouteSource>& source = files_->source();
    // The tests run from left to right, so the structure table is read only from a workbook; a
    // route without a source, one from another kind of file and a failed load all end in the
    // clearing.
    if (!source || source->kind != RouteSource::Kind::Workbook ||
        !structures_->loadFromRouteWorkbook(source->file))
        structures_->clear();
    showInFront();
    plan_->fit();
    profile_->fit();
}

void RouteWindow::closeEvent(QCloseEvent* event) {
    // When the whole program is ending the question is skipped; otherwise a refusal ignores the
    // event and leaves window, route and dialogs open.
    if (!programEnding_ && !files_->confirmDiscard()) {
        event->ignore();
        return;
    }
    // Stored only once the closing is certain.
    storePlace();
    // Closing the window closes its route, and the dialogs that work on it.
    if (stakeList_) stakeList_->reject();
    if (batchCheck_) batchCheck_->reject();
    // The dialogs are dismissed first, so they are not in front while the document they work on is
    // emptied.
    doc_->clear();
    files_->forgetSource();
    forgetAnswers();
    event->accept();
}

// ---- Stake lists and the batch check ----------------------------------------------------------

StakeListDialog* RouteWindow::showStakeList() {
    // The dialog is made on first use and kept; later calls just bring it forward with its state.
    if (!stakeList_) {
        stakeList_ = new StakeListDialog(env_, doc_, this);
        stakeList_->setAnglesDms(dms_);
        // Passed as functions and not as values, so the dialog finds the folder and the structures
        // as they are when it asks, even after another route has been opened.
        stakeList_->setRouteFolder([this] { return files_->folder(); });
        stakeList_->setStructureSource(
            [this](const PlanDrawing& drawing) { return structureDrawing(structures_->setouts(), drawing); });
        // Connected before applyOptions(), so stakes announced during that call reach the views
        // too. Plan and profile share the same marks through the pointer.
        connect(stakeList_, &StakeListDialog::stakesReady, this,
                [this](std::shared_ptr<const StakeMarks> marks) {
                    plan_->setStakes(marks);
                    profile_->setStakes(marks);
                });
        stakeList_->applyOptions();
    }
    stakeList_->show();
    stakeList_->raise();
    stakeList_->activateWindow();
    return stakeList_;
}

BatchCheckDialog* RouteWindow::showBatchCheck() {
    if (!batchCheck_) {
        batchCheck_ = new BatchCheckDialog(env_, doc_, this);
        // As with the stake list, the folder is looked up at each call and follows the route now
        // open.
        batchCheck_->setRouteFolder([this] { return files_->folder(); });
    }
    batchCheck_->show();
    batchCheck_->raise();
    batchCheck_->activateWindow();
    return batchCheck_;
}

// ---- Files changed on disk ----------------------------------------------------------------------

void RouteWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event comes for losing the focus as well as gaining it, and only gaining it matters
    // here. A route without a source has no file to compare with.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && files_->source())
        // After the activation is done, outside the event that brings it.
        QTimer::singleShot(0, this, [this] {
            // The user may have switched away again before the timer runs, so the window's state
            // is asked once more. The timer is tied to this window and is dropped if the window
            // goes first.
            if (isActiveWindow()) files_->checkChangedOnDisk();
        });
}

} // namespace cheheng
