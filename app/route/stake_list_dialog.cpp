/*
 * Builds the window where a user sets the options of a stake list, looks through its rows and
 * sends them to a file, a PDF or a printer. A committed change goes through applyOptions, which
 * reads the widgets, hands the options to the preview model and shows either the count or the
 * reason for a refusal. Output starts from the model's list: haveList makes sure that it belongs
 * to the document's present route, jobStarted puts the window in its busy state, and a
 * BackgroundJob works until jobFinished reports. One job runs at a time. Options and output
 * choices are kept in QSettings between uses.
 */
#include "stake_list_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/number_text.h"
#include "file_dialogs.h"
#include "message_box.h"
#include "plan_view.h"
#include "print_module.h"
#include "program_module.h"
#include "route_document.h"
#include "shown_text.h"
#include "table_copy.h"

namespace cheheng {
namespace {

// Marks a refused list or a failed job. The labels are used for ordinary text too, so the code
// that sets such text puts an empty style back first.
const QString kRed = QStringLiteral("color: rgb(190, 0, 0);");

} // namespace

// The order of the steps matters: widgets are built, signals connected, stored values filled in,
// and routeChecked comes last because it may run applyOptions, which reads the option widgets.
// Filling the fields from code does not fire the handlers that make a new list.
StakeListDialog::StakeListDialog(Environment env, RouteDocument* document, QWidget* parent)
    : QDialog(parent), env_(std::move(env)), doc_(document), model_(new StakePreviewModel(this)),
      job_(new BackgroundJob(this)), poll_(new QTimer(this)) {
    setObjectName(QStringLiteral("StakeListDialog"));
    setWindowTitle(QStringLiteral("逐桩坐标表 - %1").arg(kAppTitle));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setModal(false);
    resize(1000, 720);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildOptions());

    preview_ = new CopyableTableView(this);
    preview_->setObjectName(QStringLiteral("stakePreview"));
    preview_->setModel(model_);
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setAlternatingRowColors(true);
    preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With a fixed height the view need not measure rows by their contents, which would ask the
    // model for rows the walk may not have reached.
    preview_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    preview_->verticalHeader()->setDefaultSectionSize(21);
    preview_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // One width for each StakePreviewModel::Column, in that order. The loop runs to Columns, so a
    // new column needs an entry here.
    const int widths[] = {140, 110, 80, 110, 110, 80, 100, 90};
    for (int c = 0; c < StakePreviewModel::Columns; ++c)
        preview_->setColumnWidth(c, widths[c]);
    preview_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(preview_, 1);
    layout->addWidget(buildOutput());

    // The count's line a few times a second while the walk goes on, not at every
    // slice: each new text lays the dialog out again.
    connect(model_, &StakePreviewModel::walkAdvanced, this, [this] {
        // The timer is not valid before its first start, so the first slice shows the line at
        // once.
        if (countShown_.isValid() && countShown_.elapsed() < 250) return;
        countShown_.start();
        showCount();
    });
    connect(model_, &StakePreviewModel::walkDone, this, [this] {
        // Shown regardless of the 250 ms limit, so the line does not stay at its last percentage.
        showCount();
        emit stakesReady(model_->marks());
    });
    connect(doc_, &RouteDocument::checked, this, &StakeListDialog::routeChecked);
    connect(job_, &BackgroundJob::finished, this, &StakeListDialog::jobFinished);
    // The task only stores its progress in an atomic, so the window asks for it 20 times a second.
    // A share of 0.5 becomes 500 on the bar's scale of 0 to 1000.
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this,
            [this] { progress_->setValue(static_cast<int>(job_->progress() * 1000)); });

    // The defaults as last used.
    std::unique_ptr<QSettings> s = env_.settings();
    s->beginGroup(kStakeOptionsKey);
    StakeListFields f;
    f.interval = s->value(QStringLiteral("Interval"), f.interval).toString();
    f.fromStart = s->value(QStringLiteral("FromStart"), f.fromStart).toBool();
    f.keyPoints = s->value(QStringLiteral("KeyPoints"), f.keyPoints).toBool();
    // The stored number is clamped before the cast so that it names a real enumerator: 7 becomes
    // 2, the edges.
    f.sides = static_cast<SideStakes>(std::clamp(s->value(QStringLiteral("Sides"), 0).toInt(), 0, 2));
    f.offsets = s->value(QStringLiteral("Offsets"), QStringLiteral("-7.5, 7.5")).toString();
    f.skew = s->value(QStringLiteral("Skew"), f.skew).toString();
    s->endGroup();
    setFields(f);
    s->beginGroup(kStakeExportKey);
    StakeFileSettings e;
    // Without a stored value this is 1, CassDat. The upper bound is the last enumerator, so it has
    // to move if a format is added after Workbook.
    e.format = static_cast<StakeFileFormat>(std::clamp(s->value(QStringLiteral("Format"), 1).toInt(), 0,
                                                       static_cast<int>(StakeFileFormat::Workbook)));
    // Settings hold the index in the box: 1 stands for blanks here and for UTF-8 below, and
    // another number reads as comma or GBK.
    e.separator = s->value(QStringLiteral("Separator"), 0).toInt() == 1 ? exchange::Separator::Blanks
                                                                        : exchange::Separator::Comma;
    e.encoding = s->value(QStringLiteral("Encoding"), 0).toInt() == 1 ? exchange::Encoding::Utf8
                                                                      : exchange::Encoding::Gbk;
    e.decimals = std::clamp(s->value(QStringLiteral("Decimals"), 3).toInt(), 0, 9);
    s->endGroup();
    setFileSettings(e);
    s->beginGroup(kStakePrintKey);
    printTable_->setChecked(s->value(QStringLiteral("Table"), true).toBool());
    printPlan_->setChecked(s->value(QStringLiteral("Plan"), true).toBool());
    const int scale = s->value(QStringLiteral("Scale"), 1000).toInt();
    s->endGroup();
    // findData returns -1 for a scale the box does not offer; the 1:1000 entry is then chosen.
    const int at = scale_->findData(scale);
    scale_->setCurrentIndex(at >= 0 ? at : scale_->findData(1000));
    // If the document has no route yet, it and the model both hold null, so nothing is listed and
    // no message is shown on opening.
    routeChecked();
}

StakeListDialog::~StakeListDialog() {
    // The job's thread ends before the dialog's parts go.
    if (job_->running()) {
        job_->cancel();
        // -1 waits without limit. No event loop runs between here and the deletion of the job, so
        // jobFinished is not called on a dialog that is going away.
        job_->wait(-1);
    }
}

QWidget* StakeListDialog::buildOptions() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Makes a line edit that applies the options when its editing ends. The edits start as
    // children of `box` and move to their group when its layout takes them.
    auto field = [&](const char* name, const QString& placeholder) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromUtf8(name));
        e->setPlaceholderText(placeholder);
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // editingFinished also comes when a box merely loses focus. Typing sets the modified
            // flag and setText clears it, so an unchanged box does not start the walk over.
            if (e->isModified()) {
                e->setModified(false);
                applyOptions();
            }
        });
        return e;
    };
    auto* stations = new QGroupBox(QStringLiteral("桩号"), box);
    auto* g = new QGridLayout(stations);
    from_ = field("stakeFrom", QStringLiteral("线路起点"));
    to_ = field("stakeTo", QStringLiteral("线路终点"));
    interval_ = field("stakeInterval", QStringLiteral("20"));
    extra_ = field("stakeExtra", QStringLiteral("如 K7+125, K7+433.5"));
    whole_ = new QRadioButton(QStringLiteral("整桩号(&W)"), stations);
    whole_->setObjectName(QStringLiteral("stakeWhole"));
    whole_->setToolTip(QStringLiteral("桩号为桩距的整倍数，断链前后各自取整"));
    fromStart_ = new QRadioButton(QStringLiteral("整桩距(&G)"), stations);
    fromStart_->setObjectName(QStringLiteral("stakeFromStart"));
    fromStart_->setToolTip(QStringLiteral("自起点桩号起每隔一个桩距"));
    auto* mode = new QButtonGroup(stations);
    mode->addButton(whole_);
    mode->addButton(fromStart_);
    keyPoints_ = new QCheckBox(QStringLiteral("加列主点(&K)"), stations);
    keyPoints_->setObjectName(QStringLiteral("stakeKeyPoints"));
    keyPoints_->setToolTip(
        QStringLiteral("平面主点（ZH、HY、QZ、YH、HZ 等）和纵断面主点（变坡点、竖曲线起终点）"));
    // The buddy is what makes the letter after & in the label move the focus to its box.
    auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, stations);
        l->setBuddy(buddy);
        return l;
    };
    g->addWidget(label(QStringLiteral("起点桩号(&F)"), from_), 0, 0);
    g->addWidget(from_, 0, 1);
    g->addWidget(label(QStringLiteral("终点桩号(&T)"), to_), 0, 2);
    g->addWidget(to_, 0, 3);
    g->addWidget(label(QStringLiteral("桩距(&I)"), interval_), 1, 0);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(interval_);
    intervalRow->addWidget(new QLabel(QStringLiteral("米"), stations));
    g->addLayout(intervalRow, 1, 1);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(whole_);
    modeRow->addWidget(fromStart_);
    modeRow->addWidget(keyPoints_);
    modeRow->addStretch(1);
    g->addLayout(modeRow, 1, 2, 1, 2);
    g->addWidget(label(QStringLiteral("加桩(&X)"), extra_), 2, 0);
    g->addWidget(extra_, 2, 1, 1, 3);
    grid->addWidget(stations, 0, 0);

    auto* sides = new QGroupBox(QStringLiteral("边桩"), box);
    auto* h = new QGridLayout(sides);
    noSides_ = new QRadioButton(QStringLiteral("只有中桩(&N)"), sides);
    noSides_->setObjectName(QStringLiteral("stakeNoSides"));
    offsetSides_ = new QRadioButton(QStringLiteral("按偏距(&O)"), sides);
    offsetSides_->setObjectName(QStringLiteral("stakeOffsetSides"));
    edgeSides_ = new QRadioButton(QStringLiteral("路基边缘（横断面）(&E)"), sides);
    edgeSides_->setObjectName(QStringLiteral("stakeEdgeSides"));
    auto* sideGroup = new QButtonGroup(sides);
    for (QRadioButton* b : {noSides_, offsetSides_, edgeSides_})
        sideGroup->addButton(b);
    offsets_ = field("stakeOffsets", QStringLiteral("左负右正，如 -7.5, 7.5 或 左3.75 右3.75"));
    skew_ = field("stakeSkew", QStringLiteral("90；可写度分秒"));
    h->addWidget(noSides_, 0, 0);
    h->addWidget(offsetSides_, 1, 0);
    h->addWidget(offsets_, 1, 1);
    h->addWidget(edgeSides_, 2, 0, 1, 2);
    auto* skewLabel = new QLabel(QStringLiteral("斜交角(&J)"), sides);
    skewLabel->setBuddy(skew_);
    h->addWidget(skewLabel, 0, 2);
    h->addWidget(skew_, 0, 3);
    h->setColumnStretch(1, 1);
    grid->addWidget(sides, 0, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    // clicked comes from the user and not from setChecked, so setFields can set these buttons
    // without a new list for each. For the same reason it has to set the two enabled states
    // itself.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{whole_, fromStart_, keyPoints_,
                                                                      noSides_, offsetSides_, edgeSides_})
        connect(b, &QAbstractButton::clicked, this, [this] {
            offsets_->setEnabled(offsetSides_->isChecked());
            skew_->setEnabled(!noSides_->isChecked());
            applyOptions();
        });

    // Unlike the line edits, this applies the options even when nothing was changed.
    auto* refresh = new QPushButton(QStringLiteral("刷新预览(&R)"), box);
    refresh->setObjectName(QStringLiteral("stakeRefresh"));
    connect(refresh, &QPushButton::clicked, this, &StakeListDialog::applyOptions);
    count_ = new QLabel(box);
    count_->setObjectName(QStringLiteral("stakeCount"));
    // The label shows refusals as well as the count, and those can be long.
    count_->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(refresh);
    row->addWidget(count_, 1);
    grid->addLayout(row, 1, 0, 1, 2);
    return box;
}

QWidget* StakeListDialog::buildOutput() {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);

    auto* files = new QGroupBox(QStringLiteral("导出文件"), box);
    auto* f = new QHBoxLayout(files);
    format_ = new QComboBox(files);
    format_->setObjectName(QStringLiteral("stakeFormat"));
    // The index in this box is the StakeFileFormat value, so the items must not be sorted or
    // filtered.
    format_->addItems(stakeFileFormatNames());
    separator_ = new QComboBox(files);
    separator_->setObjectName(QStringLiteral("stakeSeparator"));
    // Index 0 is the comma and 1 the blank; in the next box 0 is GBK and 1 UTF-8. fileSettings,
    // setFileSettings and the stored settings rely on these positions.
    separator_->addItems({QStringLiteral("逗号"), QStringLiteral("空格")});
    encoding_ = new QComboBox(files);
    encoding_->setObjectName(QStringLiteral("stakeEncoding"));
    encoding_->addItems({QStringLiteral("GBK"), QStringLiteral("UTF-8")});
    decimals_ = new QSpinBox(files);
    decimals_->setObjectName(QStringLiteral("stakeDecimals"));
    // The same range as the clamps on the stored value and in pointFileOptions.
    decimals_->setRange(0, 9);
    auto* formatLabel = new QLabel(QStringLiteral("格式(&M)"), files);
    formatLabel->setBuddy(format_);
    f->addWidget(formatLabel);
    f->addWidget(format_, 1);
    f->addWidget(new QLabel(QStringLiteral("分隔"), files));
    f->addWidget(separator_);
    f->addWidget(new QLabel(QStringLiteral("编码"), files));
    f->addWidget(encoding_);
    f->addWidget(new QLabel(QStringLiteral("小数位"), files));
    f->addWidget(decimals_);
    export_ = new QPushButton(QStringLiteral("导出(&S)..."), files);
    export_->setObjectName(QStringLiteral("stakeExport"));
    f->addWidget(export_);
    connect(format_, &QComboBox::currentIndexChanged, this, &StakeListDialog::showFormat);
    connect(export_, &QPushButton::clicked, this, &StakeListDialog::exportFile);
    v->addWidget(files);

    auto* paper = new QGroupBox(QStringLiteral("打印"), box);
    auto* p = new QHBoxLayout(paper);
    printTable_ = new QCheckBox(QStringLiteral("逐桩坐标表"), paper);
    printTable_->setObjectName(QStringLiteral("stakePrintTable"));
    printPlan_ = new QCheckBox(QStringLiteral("平面图，比例"), paper);
    printPlan_->setObjectName(QStringLiteral("stakePrintPlan"));
    scale_ = new QComboBox(paper);
    scale_->setObjectName(QStringLiteral("stakeScale"));
    // The number travels as item data, so the chosen scale is read with currentData and the text
    // need not be parsed.
    for (int s : kPlanScales)
        scale_->addItem(QStringLiteral("1:%1").arg(s), s);
    p->addWidget(printTable_);
    p->addWidget(printPlan_);
    p->addWidget(scale_);
    p->addStretch(1);
    print_ = new QPushButton(QStringLiteral("打印(&P)..."), paper);
    print_->setObjectName(QStringLiteral("stakePrint"));
    pdf_ = new QPushButton(QStringLiteral("导出 PDF(&D)..."), paper);
    pdf_->setObjectName(QStringLiteral("stakePdf"));
    p->addWidget(print_);
    p->addWidget(pdf_);
    connect(print_, &QPushButton::clicked, this, &StakeListDialog::print);
    connect(pdf_, &QPushButton::clicked, this, &StakeListDialog::exportPdf);
    v->addWidget(paper);

    auto* bottom = new QHBoxLayout;
    progress_ = new QProgressBar(box);
    progress_->setObjectName(QStringLiteral("stakeProgress"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    // The bar and the cancel button are visible only from jobStarted to jobFinished.
    progress_->setVisible(false);
    cancel_ = new QPushButton(QStringLiteral("取消(&C)"), box);
    cancel_->setObjectName(QStringLiteral("stakeCancel"));
    cancel_->setVisible(false);
    connect(cancel_, &QPushButton::clicked, this, &StakeListDialog::cancelJob);
    status_ = new QLabel(box);
    status_->setObjectName(QStringLiteral("stakeStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    close_ = new QPushButton(QStringLiteral("关闭"), box);
    close_->setObjectName(QStringLiteral("stakeClose"));
    connect(close_, &QPushButton::clicked, this, &StakeListDialog::reject);
    bottom->addWidget(status_, 1);
    bottom->addWidget(progress_, 1);
    bottom->addWidget(cancel_);
    bottom->addWidget(close_);
    v->addLayout(bottom);
    return box;
}

// ---- Options and preview ------------------------------------------------------------------

StakeListFields StakeListDialog::fields() const {
    // Text is taken as typed; trimming and checking are left to stakeListOptions, so its messages
    // can quote what the user wrote.
    StakeListFields f;
    f.from = from_->text();
    f.to = to_->text();
    f.interval = interval_->text();
    f.fromStart = fromStart_->isChecked();
    f.keyPoints = keyPoints_->isChecked();
    f.extra = extra_->text();
    f.sides = offsetSides_->isChecked() ? SideStakes::Offsets
              : edgeSides_->isChecked() ? SideStakes::Edges
                                        : SideStakes::None;
    f.offsets = offsets_->text();
    f.skew = skew_->text();
    return f;
}

// Only fills the widgets: the preview keeps its list until applyOptions runs. Exactly one button
// of each group gets checked, and the group unchecks the others.
void StakeListDialog::setFields(const StakeListFields& f) {
    from_->setText(f.from);
    to_->setText(f.to);
    interval_->setText(f.interval);
    (f.fromStart ? fromStart_ : whole_)->setChecked(true);
    keyPoints_->setChecked(f.keyPoints);
    extra_->setText(f.extra);
    (f.sides == SideStakes::Offsets ? offsetSides_
     : f.sides == SideStakes::Edges ? edgeSides_
                                    : noSides_)
        ->setChecked(true);
    offsets_->setText(f.offsets);
    skew_->setText(f.skew);
    offsets_->setEnabled(f.sides == SideStakes::Offsets);
    skew_->setEnabled(f.sides != SideStakes::None);
}

// Makes the list anew from the widgets and returns whether it could. A missing route, a field that
// does not read and options the route refuses all end up as text in listError_, and each leaves
// the model empty, so old rows do not stand under new options.
bool StakeListDialog::applyOptions() {
    const std::shared_ptr<const route::Route> route = doc_->route();
    listError_.clear();
    if (!route) {
        model_->clear();
        // The error count tells a route table with mistakes from a document that has no route yet.
        listError_ =
            doc_->errorCount() > 0
                ? QStringLiteral("线路表中有 %1 处错误，改正后才能列出逐桩坐标。").arg(doc_->errorCount())
                : QStringLiteral("还没有线路：请先在线路窗口中输入或打开线路。");
        showCount();
        return false;
    }
    const std::optional<route::StakeListOptions> options = stakeListOptions(fields(), listError_);
    if (options) {
        try {
            // A short list is walked to its end inside this call, so walkDone, and with it
            // stakesReady, can come before it returns.
            model_->setList(route, *options);
        } catch (const route::StakeListError& e) {
            listError_ = qs(e.what());
        }
    }
    // Needed above all when a field did not read: setList was then not called and the earlier list
    // is still in the model.
    if (!listError_.isEmpty()) model_->clear();
    // Done for refused options too, so the text comes back as typed the next time the dialog is
    // made.
    storeOptions();
    showCount();
    return listError_.isEmpty();
}

void StakeListDialog::routeChecked() {
    // A route is known by its pointer: if it equals the model's, the list and its walk are left
    // alone. After a refusal the model's route is null, so the next check with a route present
    // tries the options again.
    const std::shared_ptr<const route::Route> route = doc_->route();
    if (route) {
        from_->setPlaceholderText(QStringLiteral("线路起点 ") +
                                  qs(route->format(route->plan().startDistance())));
        to_->setPlaceholderText(QStringLiteral("线路终点 ") + qs(route->format(route->plan().endDistance())));
        // Edge stakes need a cross-section; without one the button is disabled and its tooltip
        // gives the reason.
        edgeSides_->setEnabled(route->sections() != nullptr);
        edgeSides_->setToolTip(route->sections() ? QString() : QStringLiteral("线路没有横断面"));
    }
    // A route that changed makes the list anew; an open dialog shows it at once.
    if (route != model_->route()) applyOptions();
}

void StakeListDialog::showCount() {
    // A refusal takes precedence over the count; applyOptions clears listError_ before each new
    // attempt.
    if (!listError_.isEmpty()) {
        count_->setStyleSheet(kRed);
        count_->setText(listError_);
        return;
    }
    count_->setStyleSheet(QString());
    if (!model_->list()) {
        count_->clear();
        return;
    }
    QString text =
        QStringLiteral("共 %1 个桩号、%2 行（中桩和边桩各一行）").arg(model_->stations()).arg(model_->rows());
    // The percentage is cut, not rounded: 1,280 of 10,000 rows show as 12%. It therefore does not
    // reach 100 before the walk has passed the last row.
    if (!model_->walked())
        text += QStringLiteral("；正在计算 %1%").arg(static_cast<int>(model_->walkProgress() * 100));
    count_->setText(text);
}

void StakeListDialog::setAnglesDms(bool dms) {
    // Kept here as well as in the model, because exports and prints take the form of their angles
    // from the dialog.
    dms_ = dms;
    model_->setAnglesDms(dms);
}

void StakeListDialog::storeOptions() const {
    // The start, the end and the extra stations are not stored: they name places on one route and
    // would seldom fit another.
    const StakeListFields f = fields();
    std::unique_ptr<QSettings> s = env_.settings();
    s->beginGroup(kStakeOptionsKey);
    s->setValue(QStringLiteral("Interval"), f.interval);
    s->setValue(QStringLiteral("FromStart"), f.fromStart);
    s->setValue(QStringLiteral("KeyPoints"), f.keyPoints);
    s->setValue(QStringLiteral("Sides"), static_cast<int>(f.sides));
    s->setValue(QStringLiteral("Offsets"), f.offsets);
    s->setValue(QStringLiteral("Skew"), f.skew);
    s->endGroup();
    // Writes the settings out now instead of leaving it to QSettings to do later.
    s->sync();
}

// ---- Output ------------------------------------------------------------------------------

StakeFileSettings StakeListDialog::fileSettings() const {
    StakeFileSettings s;
    s.format = static_cast<StakeFileFormat>(format_->currentIndex());
    s.separator = separator_->currentIndex() == 1 ? exchange::Separator::Blanks : exchange::Separator::Comma;
    s.encoding = encoding_->currentIndex() == 1 ? exchange::Encoding::Utf8 : exchange::Encoding::Gbk;
    s.decimals = decimals_->value();
    // The dialog has no control for this, so stations in the stake table go out in K-notation.
    s.kNotation = true;
    s.dms = dms_;
    return s;
}

void StakeListDialog::setFileSettings(const StakeFileSettings& s) {
    format_->setCurrentIndex(static_cast<int>(s.format));
    separator_->setCurrentIndex(s.separator == exchange::Separator::Blanks ? 1 : 0);
    encoding_->setCurrentIndex(s.encoding == exchange::Encoding::Utf8 ? 1 : 0);
    decimals_->setValue(s.decimals);
    // Called directly because setCurrentIndex sends no signal when the index is already the
    // current one.
    showFormat();
}

void StakeListDialog::showFormat() {
    // Separator and encoding count only for the four controller orders. The stake table and the
    // workbook get no decimals either, since writeStakeFile does not pass the number to their
    // writers.
    const auto format = static_cast<StakeFileFormat>(format_->currentIndex());
    const bool controller = format != StakeFileFormat::StakeTable && format != StakeFileFormat::CassDat &&
                            format != StakeFileFormat::PointCsv && format != StakeFileFormat::Workbook;
    separator_->setEnabled(controller);
    encoding_->setEnabled(controller);
    decimals_->setEnabled(format != StakeFileFormat::StakeTable && format != StakeFileFormat::Workbook);
}

StakePrintRequest StakeListDialog::printRequest() const {
    StakePrintRequest r;
    r.table = printTable_->isChecked();
    r.plan = printPlan_->isChecked();
    r.scale = scale_->currentData().toInt();
    r.dms = dms_;
    r.routeName = doc_->name();
    r.date = QDate::currentDate();
    // Range and interval come from the options the list was made with, not from the boxes, whose
    // text may have changed since. An end left open becomes the route's own start or end distance,
    // so the print names real stations in both cases.
    if (const std::shared_ptr<const route::Route> route = model_->route(); route && model_->list()) {
        const route::StakeListOptions& o = model_->list()->options();
        const double from = o.from ? route->toDistance(*o.from) : route->plan().startDistance();
        const double to = o.to ? route->toDistance(*o.to) : route->plan().endDistance();
        r.rangeText = qs(route->format(from)) + QStringLiteral("～") + qs(route->format(to));
        r.intervalText =
            QStringLiteral("桩距 ") + qs(plainNumber(o.interval)) + QStringLiteral(" m（") +
            (o.mode == route::IntervalMode::FromStart ? QStringLiteral("整桩距") : QStringLiteral("整桩号")) +
            QStringLiteral("）");
    }
    return r;
}

bool StakeListDialog::haveList() {
    // The present list is good enough when it was made from the document's present route. A walk
    // still under way does not matter, as output draws from a copy of the stream at its start.
    if (model_->list() && model_->route() == doc_->route()) return true;
    if (!applyOptions()) {
        showMessage(this, QStringLiteral("不能列出逐桩坐标：") + listError_, QMessageBox::Warning);
        return false;
    }
    return true;
}

QString StakeListDialog::suggestedFile(const QString& suffix) const {
    std::unique_ptr<QSettings> s = env_.settings();
    s->beginGroup(kStakeExportKey);
    QString folder = s->value(QStringLiteral("Folder")).toString();
    s->endGroup();
    // The folder last exported to comes first, then the one routeFolder_ gives if it is set, then
    // the home folder.
    if (folder.isEmpty()) folder = routeFolder_ ? routeFolder_() : QDir::homePath();
    // A document without a name gives, for example, 线路逐桩坐标.dat.
    const QString name = (doc_->name().isEmpty() ? QStringLiteral("线路") : doc_->name()) +
                         QStringLiteral("逐桩坐标.") + suffix;
    return QDir(folder).filePath(name);
}

// Called when an output is about to start, so choices the user abandons in a file dialog are not
// stored. An empty folder, as when printing, keeps the one stored before.
void StakeListDialog::storeExport(const QString& folder) const {
    const StakeFileSettings e = fileSettings();
    std::unique_ptr<QSettings> s = env_.settings();
    s->beginGroup(kStakeExportKey);
    s->setValue(QStringLiteral("Format"), static_cast<int>(e.format));
    s->setValue(QStringLiteral("Separator"), e.separator == exchange::Separator::Blanks ? 1 : 0);
    s->setValue(QStringLiteral("Encoding"), e.encoding == exchange::Encoding::Utf8 ? 1 : 0);
    s->setValue(QStringLiteral("Decimals"), e.decimals);
    if (!folder.isEmpty()) s->setValue(QStringLiteral("Folder"), folder);
    s->endGroup();
    s->beginGroup(kStakePrintKey);
    s->setValue(QStringLiteral("Table"), printTable_->isChecked());
    s->setValue(QStringLiteral("Plan"), printPlan_->isChecked());
    s->setValue(QStringLiteral("Scale"), scale_->currentData().toInt());
    s->endGroup();
    s->sync();
}

void StakeListDialog::exportFile() {
    if (!haveList()) return;
    const StakeFileSettings settings = fileSettings();
    const QString suffix = stakeFileSuffix(settings.format);
    QFileDialog dialog(this, QStringLiteral("导出逐桩坐标"), suggestedFile(suffix));
    dialog.setObjectName(QStringLiteral("ExportStakesDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The first filter joins the format's name and its suffix, such as " (*.dat)", so changing the
    // format means going back to the dialog's box.
    dialog.setNameFilters({format_->currentText() + QStringLiteral(" (*.") + suffix + QLatin1Char(')'),
                           QStringLiteral("所有文件 (*)")});
    dialog.setDefaultSuffix(suffix);
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    exportTo(dialog.selectedFiles().front());
}

bool StakeListDialog::exportTo(const QString& file) {
    // Asked again although exportFile has asked: the file dialog runs an event loop of its own,
    // during which the document's route can change.
    if (job_->running() || !haveList()) return false;
    storeExport(QFileInfo(file).absolutePath());
    const StakeFileSettings settings = fileSettings();
    // The worker gets a copy of the stream at its start, so the model can go on walking, or even
    // take a new list, while the file is written.
    route::StakeList list = *model_->list();
    std::shared_ptr<const route::Route> keep = model_->route(); // the list's route lives while it is written
    const std::size_t rows = model_->rows();
    jobFile_ = file;
    // The closing text is composed now, while the numbers match the list being written. The
    // workbook has one row for each station, so it reports stations where the other formats report
    // rows.
    jobDone_ = settings.format == StakeFileFormat::Workbook
                   ? QStringLiteral("已导出 %1 个桩号：%2")
                         .arg(model_->stations())
                         .arg(QDir::toNativeSeparators(file))
                   : QStringLiteral("已导出 %1 个点：%2").arg(rows).arg(QDir::toNativeSeparators(file));
    // Comes before start so that the window is already busy. The job's finished() is delivered
    // through the event loop, so jobFinished cannot run until this method has returned.
    jobStarted(QStringLiteral("正在导出……"));
    // True means that the job was started, not that the file is written; jobFinished tells how it
    // ended.
    return job_->start(
        [file, settings, list, keep](JobControl& control) { writeStakeFile(file, settings, list, control); });
}

void StakeListDialog::exportPdf() {
    if (!haveList()) return;
    QFileDialog dialog(this, QStringLiteral("导出 PDF"), suggestedFile(QStringLiteral("pdf")));
    dialog.setObjectName(QStringLiteral("ExportPdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PDF 文件 (*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    printPdfTo(dialog.selectedFiles().front());
}

std::shared_ptr<StakeDocument> StakeListDialog::printDocument(const StakePrintRequest& request) const {
    // structureSource_ works from the drawing, so it has to be asked before the drawing is moved
    // into the document.
    PlanDrawing drawing = planDrawing(*model_->route());
    StructureDrawing structures = structureSource_ ? structureSource_(drawing) : StructureDrawing{};
    // marks() is null while the walk is still under way, whereas the list and the row count are
    // complete as soon as setList has returned.
    auto document = std::make_shared<StakeDocument>(request, model_->route(), model_->list(), model_->rows(),
                                                    std::move(drawing), model_->marks());
    document->setStructures(std::move(structures));
    return document;
}

bool StakeListDialog::printPdfTo(const QString& file) {
    if (job_->running() || !haveList()) return false;
    const StakePrintRequest request = printRequest();
    // Checked before anything is stored or started, so a print with neither part leaves the
    // settings as they were.
    if (!request.table && !request.plan) {
        showMessage(this, QStringLiteral("请选择要打印的内容：逐桩坐标表或平面图。"), QMessageBox::Warning);
        return false;
    }
    storeExport(QFileInfo(file).absolutePath());
    // Built on the window's thread because it reads the model and the document. The worker then
    // holds a shared pointer to the result and does not touch the dialog.
    auto document = printDocument(request);
    jobFile_ = file;
    jobDone_ = QStringLiteral("已导出 PDF，共 %1 页：%2")
                   .arg(document->pageCount())
                   .arg(QDir::toNativeSeparators(file));
    jobStarted(QStringLiteral("正在生成 PDF……"));
    return job_->start([file, document](JobControl& control) { writeStakePdf(file, *document, control); });
}

void StakeListDialog::print() {
    if (job_->running() || !haveList()) return;
    const StakePrintRequest request = printRequest();
    if (!request.table && !request.plan) {
        showMessage(this, QStringLiteral("请选择要打印的内容：逐桩坐标表或平面图。"), QMessageBox::Warning);
        return;
    }
    QString error;
    // The print entry is looked up only when the user prints. If it cannot be had, the message
    // carries the reason and nothing has been stored or started.
    const PrintEntry* module =
        programModule<PrintEntry>(QStringLiteral(CHEHENG_PRINT_MODULE), CHEHENG_PRINT_ENTRY, &error);
    if (!module) {
        showMessage(this, QStringLiteral("无法打印。") + error, QMessageBox::Critical);
        return;
    }
    std::shared_ptr<ChosenPrinter> printer =
        module->choosePrinter(this, QStringLiteral("逐桩坐标表"), QStringLiteral("PrintStakesDialog"));
    // Without a chosen printer the method ends quietly, before the choices are stored.
    if (!printer) return;
    storeExport({});
    auto document = printDocument(request);
    // Both layouts take the chosen printer's paper size with margins of 12 mm, one upright and one
    // lying. They are set before pageCount is asked, so that the count is for this paper.
    const QPageSize size = printer->device().pageLayout().pageSize();
    const QMarginsF margins(12, 12, 12, 12);
    document->setPageLayouts(QPageLayout(size, QPageLayout::Portrait, margins, QPageLayout::Millimeter),
                             QPageLayout(size, QPageLayout::Landscape, margins, QPageLayout::Millimeter));
    // An empty name marks the job as a print; jobFinished chooses its wording by it.
    jobFile_.clear();
    jobDone_ = QStringLiteral("已送去打印，共 %1 页").arg(document->pageCount());
    jobStarted(QStringLiteral("正在打印……"));
    // This method returns while the printing goes on, so the captured pointers keep the printer
    // and the document alive until the thread is through. The callback gives the painting a way to
    // abort the print.
    job_->start([printer, document](JobControl& control) {
        document->paint(printer->device(), control, [&] { printer->abort(); });
    });
}

// Puts the window in its busy state, which jobFinished undoes. The three output buttons are
// disabled so that no second job can be asked for, while the close button stays usable because
// reject stops a running job.
void StakeListDialog::jobStarted(const QString& what) {
    status_->setStyleSheet(QString());
    status_->setText(what);
    progress_->setValue(0);
    progress_->setVisible(true);
    cancel_->setVisible(true);
    cancel_->setEnabled(true);
    for (QPushButton* b : {export_, pdf_, print_})
        b->setEnabled(false);
    poll_->start();
}

void StakeListDialog::cancelJob() {
    if (!job_->running()) return;
    // Only a request: the task ends when it next looks at the flag. A task that gets to its end
    // first is reported as done, since only JobCancelled counts as a cancel.
    job_->cancel();
    cancel_->setEnabled(false);
    status_->setText(QStringLiteral("正在取消……"));
}

void StakeListDialog::jobFinished(bool cancelled, const QString& error) {
    // The window is set right before the outcome is shown, so the buttons are usable again by the
    // time a failure opens its message box.
    poll_->stop();
    progress_->setVisible(false);
    cancel_->setVisible(false);
    for (QPushButton* b : {export_, pdf_, print_})
        b->setEnabled(true);
    if (cancelled) {
        status_->setStyleSheet(QString());
        status_->setText(jobFile_.isEmpty()
                             ? QStringLiteral("已取消打印")
                             : QStringLiteral("已取消，没有写入文件 ") + QDir::toNativeSeparators(jobFile_));
    } else if (!error.isEmpty()) {
        // The status line keeps the failure readable, and selectable, after the message box is
        // closed.
        status_->setStyleSheet(kRed);
        status_->setText(QStringLiteral("失败：") + error);
        showMessage(
            this,
            (jobFile_.isEmpty() ? QStringLiteral("打印失败：") : QStringLiteral("导出失败，文件未写入：")) +
                error,
            QMessageBox::Warning);
    } else {
        status_->setStyleSheet(QString());
        status_->setText(jobDone_);
    }
}

QString StakeListDialog::statusText() const {
    return status_->text();
}

// Closing the window or pressing Escape comes here as well as the close button, as QDialog sends
// both to reject.
void StakeListDialog::reject() {
    // Closing stops a job under way: its file is not written.
    if (job_->running()) {
        job_->cancel();
        // Blocks the window until the thread has ended. The job's `ended` is still queued at that
        // point, so jobFinished restores the buttons and the status line a little later, through
        // the event loop.
        job_->wait(-1);
    }
    QDialog::reject();
}

} // namespace cheheng
