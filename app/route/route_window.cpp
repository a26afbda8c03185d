#include "route_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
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
#include "core/number_text.h"
#include "exchange/file_diagnostic.h"
#include "exchange/landxml.h"
#include "exchange/route_workbook.h"
#include "message_box.h"
#include "plan_view.h"
#include "platform.h"
#include "profile_view.h"
#include "route_queries.h"
#include "shown_text.h"
#include "stake_list_dialog.h"

namespace cheheng {

// A table of the route that the user edits: spreadsheet keys for copy, paste and
// clearing, all through the model's undo stack.
class RouteTableView : public QTableView {
  public:
    using QTableView::QTableView;

    RouteTableModel* routeModel() const { return static_cast<RouteTableModel*>(model()); }

    void copySelection() const {
        if (!model()) return;
        QApplication::clipboard()->setText(routeModel()->copy(selectionModel()->selectedIndexes()));
    }
    QString pasteClipboard() {
        if (!model()) return {};
        const QModelIndexList chosen = selectionModel()->selectedIndexes();
        QModelIndex at = currentIndex();
        if (!chosen.isEmpty()) {
            at = chosen.front();
            for (const QModelIndex& i : chosen)
                if (i.row() < at.row() || (i.row() == at.row() && i.column() < at.column())) at = i;
        }
        if (!at.isValid()) at = model()->index(model()->rowCount(), 0);
        return routeModel()->paste(at.isValid() ? at : QModelIndex(), QApplication::clipboard()->text(),
                                   chosen);
    }
    void clearSelection() {
        if (model()) routeModel()->clearCells(selectionModel()->selectedIndexes());
    }
    void insertRow() {
        if (!model()) return;
        const int row = currentIndex().isValid() ? currentIndex().row() : model()->rowCount();
        routeModel()->insertBlankRows(row, 1);
        setCurrentIndex(model()->index(row, std::max(0, currentIndex().column())));
    }
    void appendRow() {
        if (!model()) return;
        routeModel()->insertBlankRows(model()->rowCount(), 1);
        setCurrentIndex(model()->index(model()->rowCount() - 1, 0));
    }
    void deleteRows() {
        if (!model()) return;
        std::vector<int> rows;
        for (const QModelIndex& i : selectionModel()->selectedIndexes())
            rows.push_back(i.row());
        if (rows.empty() && currentIndex().isValid()) rows.push_back(currentIndex().row());
        routeModel()->removeRowList(rows);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (state() != QAbstractItemView::EditingState) {
            if (event->matches(QKeySequence::Copy)) return copySelection();
            if (event->matches(QKeySequence::Paste)) {
                pasteClipboard();
                return;
            }
            if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier)
                return clearSelection();
        }
        QTableView::keyPressEvent(event);
    }
};

namespace {

// At most this many messages in one box; the rest are counted.
constexpr int kMessagesShown = 15;

QString messageList(const QStringList& messages) {
    QStringList shown = messages.mid(0, kMessagesShown);
    if (messages.size() > kMessagesShown)
        shown << QStringLiteral("……另有 %1 条").arg(messages.size() - kMessagesShown);
    return shown.join(QLatin1Char('\n'));
}

QTableView* computedView(QAbstractItemModel* model, QWidget* parent, const QString& name) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->verticalHeader()->setDefaultSectionSize(22);
    return view;
}

QFileDialog::Options dialogOptions() {
#ifdef _WIN32
    return {};
#else
    // Qt's own dialog speaks Chinese whatever the desktop's language.
    return QFileDialog::DontUseNativeDialog;
#endif
}

} // namespace

RouteWindow::RouteWindow(Environment env, Dialogue& log, const QList<QAction*>& routeActions, QWidget* parent)
    : QMainWindow(parent, Qt::Window), env_(std::move(env)), log_(log), doc_(new RouteDocument(this)) {
    setObjectName(QStringLiteral("RouteWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    {
        std::unique_ptr<QSettings> settings = env_.settings();
        settings->beginGroup(kSettingsSection);
        dms_ = settings->value(kRouteAnglesDmsKey, false).toBool();
        const QByteArray place = settings->value(kRouteWindowPlaceKey).toByteArray();
        settings->endGroup();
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

    buildMenus(routeActions);

    connect(doc_, &RouteDocument::checked, this, &RouteWindow::showChecked);
    connect(doc_, &RouteDocument::planKindChanged, this, &RouteWindow::showPlanKind);
    connect(doc_, &RouteDocument::nameChanged, this, [this](const QString& name) {
        if (name_->text() != name) name_->setText(name);
        setWindowTitle(QStringLiteral("线路 - %1[*] - %2")
                           .arg(name.isEmpty() ? QStringLiteral("未命名线路") : name, kAppTitle));
    });
    connect(doc_, &RouteDocument::modifiedChanged, this, &QWidget::setWindowModified);
    connect(plan_, &PlanView::cursorAt, this, &RouteWindow::showCursorAt);
    connect(plan_, &PlanView::cursorLeft, cursor_, &QLabel::clear);
    connect(plan_, &PlanView::clicked, this, [this](route::Point p) {
        x_->setText(qs(formatFixed(p.x, 3)));
        y_->setText(qs(formatFixed(p.y, 3)));
        h_->setFocus();
    });
    connect(profile_, &ProfileView::cursorLeft, cursor_, &QLabel::clear);
    connect(profile_, &ProfileView::cursorAt, this, [this](double d) {
        const route::Route* r = plan_->route();
        if (!r || !r->profile()) return;
        const route::ProfilePoint p = r->profile()->at(d);
        cursor_->setText(qs(r->format(d)) + QStringLiteral("    设计高程 ") +
                         qs(formatFixed(p.elevation, 3)) + QStringLiteral("    纵坡 ") +
                         qs(formatFixed(p.grade * 100, 3)) + QLatin1Char('%'));
    });
    setWindowTitle(QStringLiteral("线路 - 未命名线路[*] - %1").arg(kAppTitle));
    showPlanKind();
    showChecked();
}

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
    for (QAction* a : routeActions)
        routeMenu->addAction(a);
    routeMenu->addSeparator();
    QAction* close = routeMenu->addAction(QStringLiteral("关闭线路窗口(&C)"));
    close->setObjectName(QStringLiteral("routeWindowClose"));
    connect(close, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("routeWindowEditMenu"));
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
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        tabs_->addAction(a);
        connect(a, &QAction::triggered, this, [this, slot] {
            if (RouteTableView* v = currentTableView()) slot(v);
        });
        return a;
    };
    tableAction("routeCopy", QStringLiteral("复制(&C)"), QKeySequence::Copy,
                [](RouteTableView* v) { v->copySelection(); });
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
    dmsAction_ = view->addAction(QStringLiteral("角度以度分秒显示(&D)"));
    dmsAction_->setObjectName(QStringLiteral("routeAnglesDms"));
    dmsAction_->setCheckable(true);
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
    for (const char* name : {"routeInsertRow", "routeAppendRow", "routeDeleteRows"})
        bar->addAction(findChild<QAction*>(QString::fromUtf8(name)));
    bar->addSeparator();
    bar->addAction(fit);
    bar->addAction(dmsAction_);
    bar->addSeparator();
    bar->addAction(stakes);
    bar->addAction(batch);
}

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
    planKind_->addItems({QStringLiteral("交点法（交点表）"), QStringLiteral("线元法（线元表）")});
    head->addWidget(planKind_);
    layout->addLayout(head);
    connect(name_, &QLineEdit::editingFinished, this, [this] { doc_->setName(name_->text().trimmed()); });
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
    planTable_ = tableView("planTable", doc_->planTable());
    profileTable_ = tableView("profileTable", doc_->table(RouteTableKind::Profile));
    sectionsTable_ = tableView("sectionsTable", doc_->table(RouteTableKind::Sections));
    equationsTable_ = tableView("equationsTable", doc_->table(RouteTableKind::Equations));
    tabs_->addTab(planTable_, QStringLiteral("交点"));
    tabs_->addTab(profileTable_, QStringLiteral("竖曲线"));
    tabs_->addTab(sectionsTable_, QStringLiteral("横断面"));
    tabs_->addTab(equationsTable_, QStringLiteral("断链"));
    curves_ = new ComputedTableModel(this);
    keyPoints_ = new ComputedTableModel(this);
    verticalCurves_ = new ComputedTableModel(this);
    tabs_->addTab(computedView(curves_, tabs_, QStringLiteral("curvesTable")), QStringLiteral("曲线要素"));
    tabs_->addTab(computedView(keyPoints_, tabs_, QStringLiteral("keyPointsTable")), QStringLiteral("主点"));
    tabs_->addTab(computedView(verticalCurves_, tabs_, QStringLiteral("verticalCurvesTable")),
                  QStringLiteral("竖曲线要素"));
    layout->addWidget(tabs_, 1);

    auto* problemsTitle = new QLabel(QStringLiteral("检查结果（双击转到单元格）"), box);
    layout->addWidget(problemsTitle);
    problems_ = new QListWidget(box);
    problems_->setObjectName(QStringLiteral("routeProblems"));
    problems_->setMaximumHeight(130);
    layout->addWidget(problems_);
    connect(problems_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int k = problems_->row(item);
        if (k < 0 || k >= static_cast<int>(doc_->problems().size())) return;
        const RouteProblem& p = doc_->problems()[static_cast<std::size_t>(k)];
        RouteTableView* view = p.table == RouteTableKind::Profile     ? profileTable_
                               : p.table == RouteTableKind::Sections  ? sectionsTable_
                               : p.table == RouteTableKind::Equations ? equationsTable_
                                                                      : planTable_;
        tabs_->setCurrentWidget(view);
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
    for (QLineEdit* e : {station_, offset_, skew_})
        connect(e, &QLineEdit::returnPressed, this, &RouteWindow::runStationQuery);
    for (QLineEdit* e : {x_, y_, h_})
        connect(e, &QLineEdit::returnPressed, this, &RouteWindow::runPointQuery);
    return box;
}

void RouteWindow::showPlanKind() {
    const bool elements = doc_->planKind() == RouteTableKind::Elements;
    planKind_->setCurrentIndex(elements ? 1 : 0);
    planTable_->setModel(doc_->planTable());
    tabs_->setTabText(tabs_->indexOf(planTable_), elements ? QStringLiteral("线元") : QStringLiteral("交点"));
}

void RouteWindow::showChecked() {
    const std::shared_ptr<const route::Route> route = doc_->route();
    const std::shared_ptr<const route::Route> shown = route ? route : doc_->lastBuilt();
    plan_->setRoute(shown, !route && shown);
    profile_->setRoute(shown, !route && shown);
    if (!route) plan_->markPoint(std::nullopt);
    fillComputed();

    problems_->clear();
    for (const RouteProblem& p : doc_->problems()) {
        auto* item = new QListWidgetItem(
            (p.error ? QStringLiteral("错误：") : QStringLiteral("提示：")) + p.place, problems_);
        item->setBackground(p.error ? kErrorBackground : kWarningBackground);
    }
    const int errors = doc_->errorCount();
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
    if (!route) {
        for (ComputedTableModel* m : {curves_, keyPoints_, verticalCurves_})
            m->setTable({}, {}, {});
        return;
    }
    set(curves_, curveElementsTable(*route, dms_));
    set(keyPoints_, keyPointsTable(*route, dms_));
    set(verticalCurves_, verticalCurvesTable(*route));
}

void RouteWindow::setAnglesDms(bool dms) {
    if (dmsAction_->isChecked() != dms) dmsAction_->setChecked(dms);
    if (dms == dms_) return;
    dms_ = dms;
    std::unique_ptr<QSettings> settings = env_.settings();
    settings->beginGroup(kSettingsSection);
    settings->setValue(kRouteAnglesDmsKey, dms_);
    settings->endGroup();
    settings->sync();
    fillComputed();
    if (stakeList_) stakeList_->setAnglesDms(dms_);
}

RouteTableView* RouteWindow::currentTableView() const {
    return dynamic_cast<RouteTableView*>(tabs_->currentWidget());
}

void RouteWindow::showCursorAt(route::Point p) {
    const route::Route* r = plan_->route();
    if (!r) return;
    QString text;
    try {
        const route::Location where = r->locate(p);
        if (!where.feet.empty()) {
            const route::Located& l = where.feet.front();
            const QString side = offsetText(l.foot.offset);
            text = qs(r->format(l.foot.distance)) + (side.isEmpty() ? QString() : QLatin1Char(' ') + side);
        } else {
            text = QStringLiteral("线路外");
        }
    } catch (const route::OutOfRoute&) {
        text = QStringLiteral("线路外");
    }
    cursor_->setText(text + QStringLiteral("    X=") + qs(formatFixed(p.x, 3)) + QStringLiteral("  Y=") +
                     qs(formatFixed(p.y, 3)));
}

// ---- Queries --------------------------------------------------------------------------

bool RouteWindow::queryRoute(QLabel* answer) {
    if (doc_->route()) return true;
    answer->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
    answer->setText(doc_->errorCount() > 0
                        ? QStringLiteral("表中有 %1 处错误，请先改正标红的单元格。").arg(doc_->errorCount())
                        : QStringLiteral("还没有线路：请在%1中输入，或从“线路”菜单打开。")
                              .arg(routeTableName(doc_->planKind())));
    return false;
}

void RouteWindow::appendLog(const QStringList& lines) {
    for (const QString& line : lines)
        log_.appendLog(QStringLiteral("\r\n").append(line).toStdString());
}

void RouteWindow::runStationQuery() {
    if (!queryRoute(stationAnswer_)) return;
    const QueryAnswer a =
        stationQuery(*doc_->route(), station_->text(), offset_->text(), skew_->text(), dms_);
    stationAnswer_->setStyleSheet(a.error.isEmpty() ? QString() : QStringLiteral("color: rgb(190, 0, 0);"));
    stationAnswer_->setText(a.error.isEmpty() ? a.panel : a.error);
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
    profile_->markDistance(a.distance);
}

// ---- Files ------------------------------------------------------------------------------

void RouteWindow::showInFront() {
    show();
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

bool RouteWindow::confirmDiscard() {
    if (!doc_->isModified()) return true;
    const QString name = doc_->name().isEmpty() ? QStringLiteral("未命名线路") : doc_->name();
    MessageBox box(QMessageBox::Question, kAppTitle, QStringLiteral("线路“%1”已修改，尚未保存。").arg(name),
                   QMessageBox::NoButton, isVisible() ? this : parentWidget());
    box.setObjectName(QStringLiteral("UnsavedRouteQuestion"));
    box.setInformativeText(QStringLiteral("要先把线路保存到线路工作簿（.xlsx）吗？不保存，这些修改将丢失。"));
    QPushButton* save = box.addButton(QStringLiteral("保存(&S)"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    QPushButton* discard = box.addButton(QStringLiteral("放弃修改"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discard"));
    QPushButton* keep = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(save);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == save) return saveRoute();
    return box.clickedButton() == discard;
}

void RouteWindow::forgetAnswers() {
    plan_->markPoint(std::nullopt);
    profile_->markDistance(std::nullopt);
    stationAnswer_->clear();
    pointAnswer_->clear();
}

void RouteWindow::newRoute() {
    if (!confirmDiscard()) return;
    doc_->clear();
    source_.reset();
    stamps_.clear();
    forgetAnswers();
    showInFront();
    tabs_->setCurrentWidget(planTable_);
    planTable_->setFocus();
    planTable_->setCurrentIndex(planTable_->model()->index(0, 0));
}

void RouteWindow::openRoute() {
    if (!confirmDiscard()) return;
    QFileDialog dialog(isVisible() ? this : parentWidget(), QStringLiteral("打开线路"));
    dialog.setObjectName(QStringLiteral("OpenRouteDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("线路文件 (*.xlsx *.xml *.csv)"),
                           QStringLiteral("线路工作簿 (*.xlsx)"), QStringLiteral("LandXML 文件 (*.xml)"),
                           QStringLiteral("CSV 线路表 (*.csv)"), QStringLiteral("所有文件 (*)")});
    dialog.setOptions(dialogOptions());
    const QList<RouteSource> recent = recentRoutes(env_);
    if (!recent.isEmpty()) dialog.setDirectory(QFileInfo(recent.front().mainFile()).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QStringList files = dialog.selectedFiles();
    QStringList xml, csv, xlsx;
    for (const QString& f : files) {
        const QString suffix = QFileInfo(f).suffix().toLower();
        (suffix == QLatin1String("csv") ? csv : suffix == QLatin1String("xlsx") ? xlsx : xml) << f;
    }
    if ((!xml.isEmpty() || !xlsx.isEmpty()) && (files.size() > 1)) {
        showMessage(this, QStringLiteral("线路工作簿和 LandXML 文件请单独打开；CSV 线路表可以几个一起选。"),
                    QMessageBox::Warning);
        return;
    }
    RouteSource source;
    if (!xlsx.isEmpty()) {
        source.kind = RouteSource::Kind::Workbook;
        source.file = xlsx.front();
    } else if (!xml.isEmpty()) {
        source.kind = RouteSource::Kind::LandXml;
        source.file = xml.front();
        QStringList errors;
        const QStringList names = landXmlAlignments(source.file, errors);
        if (!errors.isEmpty()) {
            showMessage(isVisible() ? this : parentWidget(),
                        QStringLiteral("不能打开此文件，当前线路未改动。\n") + messageList(errors),
                        QMessageBox::Warning);
            return;
        }
        if (names.size() > 1) {
            bool ok = false;
            const QString name = QInputDialog::getItem(
                isVisible() ? this : parentWidget(), QStringLiteral("选择线路"),
                QStringLiteral("文件中有 %1 条线路，请选择要打开的一条：").arg(names.size()), names, 0, false,
                &ok);
            if (!ok) return;
            source.alignment = name;
        } else if (names.size() == 1) {
            source.alignment = names.front();
        }
    } else {
        CsvTablesDialog tables(csv, QFileInfo(csv.front()).absolutePath(),
                               isVisible() ? this : parentWidget());
        if (tables.exec() != QDialog::Accepted) return;
        source = tables.source();
    }
    openSource(source);
}

bool RouteWindow::openSource(const RouteSource& source) {
    QWidget* over = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    const RouteRead read = readRoute(source);
    if (!read.tables) {
        showMessage(over,
                    QStringLiteral("不能打开线路“%1”，当前线路未改动。\n").arg(source.title()) +
                        messageList(read.errors),
                    QMessageBox::Warning);
        return false;
    }
    route::RouteTables tables = *read.tables;
    if (tables.name.empty()) tables.name = QFileInfo(source.mainFile()).completeBaseName().toStdString();
    // The route's own findings, placed in the files they came from; the tables will
    // mark them too, by their rows.
    QStringList errors, warnings = read.warnings;
    const route::Built<route::Route> built = route::Route::build(tables);
    auto fileOf = [&](route::Table t) -> QString {
        if (source.kind != RouteSource::Kind::Csv) return QFileInfo(source.file).fileName();
        switch (t) {
        case route::Table::Jd:
        case route::Table::Elements:
            return QFileInfo(source.plan).fileName();
        case route::Table::Profile:
            return QFileInfo(source.profile).fileName();
        case route::Table::Sections:
            return QFileInfo(source.sections).fileName();
        case route::Table::Equations:
            return QFileInfo(source.equations).fileName();
        }
        return {};
    };
    auto placed = [&](const route::Diagnostic& d) {
        return qs(exchange::describe(read.places ? read.places->place(d)
                                                 : exchange::inFile(d, fileOf(d.table).toStdString())));
    };
    for (const route::Diagnostic& d : built.errors)
        errors << placed(d);
    for (const route::Diagnostic& d : built.warnings)
        warnings << placed(d);

    doc_->load(tables);
    source_ = source;
    rememberStamps();
    for (QTableView* v : {planTable_, profileTable_, sectionsTable_, equationsTable_})
        v->resizeColumnsToContents();
    forgetAnswers();
    rememberRecent(source);
    showInFront();
    plan_->fit();
    if (!errors.isEmpty())
        showMessage(this,
                    QStringLiteral("线路已读入，但有 %1 处错误，已在表中标红，改正后才能计算：\n")
                            .arg(errors.size()) +
                        messageList(errors + warnings),
                    QMessageBox::Warning);
    else if (!warnings.isEmpty())
        showMessage(this, QStringLiteral("线路已读入。请留意：\n") + messageList(warnings),
                    QMessageBox::Information);
    return true;
}

bool RouteWindow::saveRoute() {
    if (source_ && source_->kind == RouteSource::Kind::Workbook) return saveRouteTo(source_->file);
    return saveRouteAs();
}

bool RouteWindow::saveRouteAs() {
    QWidget* over = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    if (!doc_->readTables()) return saveRouteTo({}); // says why there is nothing to save
    const QString suggested = doc_->name().isEmpty() ? QStringLiteral("线路") : doc_->name();
    const QList<RouteSource> recent = recentRoutes(env_);
    const QString folder = source_            ? QFileInfo(source_->mainFile()).absolutePath()
                           : recent.isEmpty() ? QDir::homePath()
                                              : QFileInfo(recent.front().mainFile()).absolutePath();
    QFileDialog dialog(over, QStringLiteral("线路另存为"),
                       QDir(folder).filePath(suggested + QStringLiteral(".xlsx")));
    dialog.setObjectName(QStringLiteral("SaveRouteDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("线路工作簿 (*.xlsx)")});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setOptions(dialogOptions());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    return saveRouteTo(dialog.selectedFiles().front());
}

bool RouteWindow::saveRouteTo(const QString& file) {
    QWidget* over = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    const std::optional<route::RouteTables>& read = doc_->readTables();
    if (!read) {
        showMessage(over,
                    doc_->errorCount() > 0
                        ? QStringLiteral("表中有 %1 处错误（标红的单元格读不出），改正后才能保存。")
                              .arg(doc_->errorCount())
                        : QStringLiteral("还没有线路可以保存：平面表是空的。"),
                    QMessageBox::Warning);
        return false;
    }
    route::RouteTables tables = *read;
    tables.name = doc_->name().toStdString();
    try {
        exchange::writeRouteWorkbook(platform::toPath(file), tables);
    } catch (const std::exception& e) {
        showMessage(over, QStringLiteral("保存线路失败，文件未改动：") + qs(e.what()), QMessageBox::Warning);
        return false;
    }
    RouteSource saved;
    saved.kind = RouteSource::Kind::Workbook;
    saved.file = file;
    source_ = saved;
    rememberStamps();
    doc_->markSaved();
    rememberRecent(saved);
    statusBar()->showMessage(
        QStringLiteral("已保存线路：") + QDir::toNativeSeparators(file) +
            (doc_->route() ? QString() : QStringLiteral("（线路有误，已按表中原样保存）")),
        10000);
    return true;
}

void RouteWindow::exportLandXml() {
    const std::shared_ptr<const route::Route> route = doc_->route();
    QWidget* over = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    if (!route) {
        showMessage(over,
                    doc_->errorCount() > 0
                        ? QStringLiteral("表中有 %1 处错误，改正后才能导出。").arg(doc_->errorCount())
                        : QStringLiteral("还没有线路可以导出。"),
                    QMessageBox::Warning);
        return;
    }
    QString suggested = doc_->name().isEmpty() ? QStringLiteral("线路") : doc_->name();
    const QList<RouteSource> recent = recentRoutes(env_);
    QString folder =
        recent.isEmpty() ? QDir::homePath() : QFileInfo(recent.front().mainFile()).absolutePath();
    QFileDialog dialog(over, QStringLiteral("导出 LandXML"),
                       QDir(folder).filePath(suggested + QStringLiteral(".xml")));
    dialog.setObjectName(QStringLiteral("ExportLandXmlDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("LandXML 文件 (*.xml)")});
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setOptions(dialogOptions());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    exportLandXmlTo(dialog.selectedFiles().front());
}

bool RouteWindow::exportLandXmlTo(const QString& file) {
    const std::shared_ptr<const route::Route> route = doc_->route();
    QWidget* over = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    if (!route) return false;
    try {
        exchange::writeLandXml(platform::toPath(file), *route);
    } catch (const std::exception& e) {
        showMessage(over, QStringLiteral("导出 LandXML 失败：") + qs(e.what()), QMessageBox::Warning);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("已导出 LandXML：") + QDir::toNativeSeparators(file) +
                                 (route->sections() ? QStringLiteral("（横断面不写入 LandXML）") : QString()),
                             10000);
    return true;
}

QList<RouteSource> RouteWindow::recentRoutes(const Environment& env) {
    std::unique_ptr<QSettings> settings = env.settings();
    settings->beginGroup(kSettingsSection);
    const QStringList texts = settings->value(kRecentRoutesKey).toStringList();
    settings->endGroup();
    QList<RouteSource> out;
    for (const QString& t : texts)
        if (std::optional<RouteSource> s = RouteSource::fromText(t)) out << *s;
    return out;
}

void RouteWindow::rememberRecent(const RouteSource& source) {
    QList<RouteSource> recent = recentRoutes(env_);
    recent.removeAll(source);
    recent.prepend(source);
    QStringList texts;
    for (int k = 0; k < std::min<qsizetype>(recent.size(), kRecentRoutes); ++k)
        texts << recent[k].toText();
    std::unique_ptr<QSettings> settings = env_.settings();
    settings->beginGroup(kSettingsSection);
    settings->setValue(kRecentRoutesKey, texts);
    settings->endGroup();
    settings->sync();
    emit recentChanged();
}

void RouteWindow::storePlace() {
    std::unique_ptr<QSettings> settings = env_.settings();
    settings->beginGroup(kSettingsSection);
    settings->setValue(kRouteWindowPlaceKey, saveGeometry());
    settings->endGroup();
    settings->sync();
}

QString RouteWindow::keepUnsaved(const QString& dir) {
    if (!doc_->isModified()) return {};
    const std::optional<route::RouteTables>& read = doc_->readTables();
    if (!read) return {};
    route::RouteTables tables = *read;
    tables.name = doc_->name().toStdString();
    const QString file = QDir(dir).filePath(
        QStringLiteral("未保存的线路-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".xlsx"));
    try {
        QDir().mkpath(dir);
        exchange::writeRouteWorkbook(platform::toPath(file), tables);
    } catch (const std::exception&) {
        return {};
    }
    return file;
}

void RouteWindow::closeEvent(QCloseEvent* event) {
    if (!programEnding_ && !confirmDiscard()) {
        event->ignore();
        return;
    }
    storePlace();
    // Closing the window closes its route, and the dialogs that work on it.
    if (stakeList_) stakeList_->reject();
    if (batchCheck_) batchCheck_->reject();
    doc_->clear();
    source_.reset();
    stamps_.clear();
    forgetAnswers();
    event->accept();
}

// ---- Stake lists and the batch check ----------------------------------------------------------

StakeListDialog* RouteWindow::showStakeList() {
    if (!stakeList_) {
        stakeList_ = new StakeListDialog(env_, doc_, this);
        stakeList_->setAnglesDms(dms_);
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
    if (!batchCheck_) batchCheck_ = new BatchCheckDialog(env_, doc_, this);
    batchCheck_->show();
    batchCheck_->raise();
    batchCheck_->activateWindow();
    return batchCheck_;
}

// ---- Files changed on disk ----------------------------------------------------------------------

RouteWindow::FileStamp RouteWindow::stampOf(const QString& file) {
    const QFileInfo info(file);
    FileStamp s;
    s.file = file;
    s.exists = info.exists();
    if (s.exists) {
        s.modified = info.lastModified().toUTC();
        s.size = info.size();
    }
    return s;
}

void RouteWindow::rememberStamps() {
    stamps_.clear();
    if (!source_) return;
    for (const QString& f : source_->files())
        stamps_.push_back(stampOf(f));
}

void RouteWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !stamps_.empty())
        // After the activation is done, outside the event that brings it.
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow()) checkChangedOnDisk();
        });
}

bool RouteWindow::checkChangedOnDisk() {
    if (askingAboutDisk_ || !source_ || stamps_.empty()) return false;
    QStringList changed, gone;
    for (FileStamp& s : stamps_) {
        const FileStamp now = stampOf(s.file);
        if (now == s) continue;
        (now.exists ? changed : gone) << QDir::toNativeSeparators(s.file);
    }
    if (changed.isEmpty() && gone.isEmpty()) return false;
    askingAboutDisk_ = true;
    const RouteSource source = *source_;
    bool reload = false;
    if (!changed.isEmpty()) {
        const QString names = changed.size() == 1
                                  ? QStringLiteral("“%1”").arg(changed.front())
                                  : QStringLiteral("“%1”等 %2 个").arg(changed.front()).arg(changed.size());
        MessageBox box(QMessageBox::Question, kAppTitle,
                       QStringLiteral("线路文件%1已被其他程序修改。").arg(names), QMessageBox::NoButton,
                       this);
        box.setObjectName(QStringLiteral("RouteChangedOnDisk"));
        box.setInformativeText(doc_->isModified()
                                   ? QStringLiteral("窗口中的线路有尚未保存的修改，重新读入将丢失这些修改。"
                                                    "要重新读入文件中的线路吗？")
                                   : QStringLiteral("要重新读入文件中的线路吗？"));
        QPushButton* again = box.addButton(QStringLiteral("重新读入"), QMessageBox::AcceptRole);
        again->setObjectName(QStringLiteral("reload"));
        QPushButton* keep = box.addButton(QStringLiteral("保留窗口中的线路"), QMessageBox::RejectRole);
        keep->setObjectName(QStringLiteral("keep"));
        box.setDefaultButton(doc_->isModified() ? keep : again);
        box.setEscapeButton(keep);
        box.exec();
        reload = box.clickedButton() == again;
    } else {
        showMessage(this,
                    QStringLiteral("线路文件“%1”已被删除或移走。窗口中的线路保持不变。").arg(gone.front()),
                    QMessageBox::Warning);
    }
    // Asked once for this change: the files as they are now are the ones known.
    rememberStamps();
    bool done = false;
    if (reload) done = openSource(source);
    askingAboutDisk_ = false;
    return done;
}

} // namespace cheheng
