#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTime>

#include "command_button.h"
#include "commands_table.h"
#include "coordinate_menu.h"
#include "core/run.h"
#include "fonts.h"
#include "help_viewer.h"
#include "icon.h"
#include "instance_beacon.h"
#include "log_view.h"
#include "message_box.h"
#include "platform.h"
#include "record/synced_files.h"
#include "record_lock.h"
#include "route_menu.h"
#include "route_window.h"
#include "version.h"

namespace cheheng {
namespace {

using Look = CommandButton::Look;

struct ButtonPlace {
    const char* name;
    const char* caption; // "|" between words: where the caption may wrap
    Look look;
};

// Row 1 (top 8) and row 2 (top 40), lefts 8, 64, 120, ... (step 56).
constexpr ButtonPlace kRow1[] = {
    {"zxfwj", "直线|方位角", Look::Standard}, {"zx", "直线", Look::Standard},
    {"zxbx", "直线|边线", Look::Cyan},        {"yqx", "圆曲线", Look::Standard},
    {"yqxbx", "圆曲线|边线", Look::Cyan},     {"hhqx", "缓和曲线", Look::Standard},
    {"hhqxbx", "缓和曲线|边线", Look::Cyan},  {"szx", "竖直线", Look::Standard},
    {"szxbx", "竖直线|边线", Look::Cyan},     {"syqx", "竖圆曲线", Look::Standard},
    {"syqxbx", "竖圆曲线|边线", Look::Cyan},
};
constexpr ButtonPlace kRow2[] = {
    {"zxbpfy1", "直线|边坡|放样1", Look::Standard},
    {"zxbpfy2", "直线|边坡|放样2", Look::Pink},
    {"yqxbpfy", "圆曲线|边坡|放样", Look::Pink},
    {"zxbxzbfs", "直线|边线|坐标|反算", Look::Standard},
    {"yqxzbfs", "圆曲线|坐标|反算", Look::Pink},
    {"hhqxzbfs1", "缓曲|坐标|反算1", Look::Pink},
    {"zscx1", "正算|程序1", Look::Pink},
    {"fscx1", "反算|程序1", Look::Pink},
};
constexpr int kButtonWidth = 57;
constexpr int kButtonHeight = 33; // 33 1/3 at 96 dpi
constexpr int kButtonStep = 56;

// The log at its first size, and the credit label below it. Beyond the first size
// the log takes all the room the window gives; the label keeps its distance to the
// log's bottom edge.
constexpr QRect kFirstLog(8, 80, 609, 385);
constexpr int kCreditTop = 496;

const QString kCreditCaption =
    QStringLiteral("澈衡测量综合程序开发组制作，欢迎点击访问主页，留下您的意见和建议");

} // namespace

void CreditLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

MainWindow::MainWindow(Environment env, QWidget* parent)
    : QMainWindow(parent), env_(std::move(env)), installed_(isInstalledCopy(env_.programDir)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kAppTitle);
    setWindowIcon(QIcon(iconPicture()));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, platform::inactiveCaptionTextColour());
    client->setPalette(pal);
    setCentralWidget(client);

    buildButtons(client);

    log_ = new LogView(client);
    log_->setGeometry(kFirstLog);

    credit_ = new CreditLabel(kCreditCaption, client);
    credit_->setObjectName(QStringLiteral("Label2"));
    QFont creditFont = songFont(9);
    creditFont.setUnderline(true);
    credit_->setFont(creditFont);
    QPalette creditPalette = credit_->palette();
    creditPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    credit_->setPalette(creditPalette);
    credit_->setCursor(QCursor(iconPicture(), kIconTipX, kIconTipY));
    creditAddress_ =
        env_.settings()->value(kSettingsSection + '/' + kCreditAddressKey, kDefaultCreditAddress).toString();
    credit_->setToolTip(creditAddress_);
    connect(credit_, &CreditLabel::clicked, this, &MainWindow::openCreditAddress);
    credit_->move(8, kCreditTop);
    credit_->adjustSize();

    dialogue_ = new WindowDialogue(this, log_);

    buildMenus();
    buildStatusBar();
    resize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    client->setMinimumSize(kClientWidth, kClientHeight - kStatusBarHeight);
    client->installEventFilter(this);

    // The first place is the middle of the screen: a box shown before the window
    // manager has placed the window (a notice at start, the refusal of a second
    // copy) then stands over it.
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        QRect first(QPoint(), size());
        first.moveCenter(area.center());
        move(qMax(first.left(), area.left()), qMax(first.top(), area.top()));
    }
}

MainWindow::~MainWindow() {
    delete dialogue_;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) layOutClient();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::layOutClient() {
    const QSize room = centralWidget()->size();
    const QSize first(kClientWidth, kClientHeight - kStatusBarHeight);
    const QSize extra = (room - first).expandedTo(QSize(0, 0));
    // Only a change of size is passed on: the log lays out each of its lines anew
    // at every resize it is sent, the same size or not.
    if (const QRect log = kFirstLog.adjusted(0, 0, extra.width(), extra.height()); log != log_->geometry())
        log_->setGeometry(log);
    credit_->move(8, kCreditTop + extra.height());
}

void MainWindow::buildButtons(QWidget* client) {
    auto place = [&](const ButtonPlace& b, int left, int top) {
        auto* button =
            new CommandButton(QString::fromUtf8(b.name), QString::fromUtf8(b.caption), b.look, client);
        button->setGeometry(left, top, kButtonWidth, kButtonHeight);
        if (CommandFn command = findCommand(b.name))
            connect(button, &QPushButton::clicked, this, [this, command] { run(command); });
        return button;
    };
    for (int k = 0; k < static_cast<int>(std::size(kRow1)); ++k)
        place(kRow1[k], 8 + k * kButtonStep, 8);
    for (int k = 0; k < static_cast<int>(std::size(kRow2)); ++k)
        place(kRow2[k], 8 + k * kButtonStep, 40);
    // The element integrator has a button that is never shown: it runs only as a
    // step of the forward and inverse programs.
    CommandButton* hidden = place({"zszcx1", "正算|子程序1", Look::Standard}, 8, 40);
    hidden->setVisible(false);
    hidden->setEnabled(false);
}

CommandButton* MainWindow::button(const QString& name) const {
    return findChild<CommandButton*>(name);
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    auto menu = [&](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromUtf8(name));
        m->menuAction()->setObjectName(QString::fromUtf8(name));
        return m;
    };
    auto item = [&](QMenu* m, const char* name, const QString& text) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };

    QMenu* file = menu("mnuFile", QStringLiteral("文件(&F)"));
    QAction* fileNew = item(file, "mnuFileNew", QStringLiteral("新建(&N)"));
    fileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(fileNew, &QAction::triggered, this, &MainWindow::newRecord);
    connect(item(file, "mnuFileOpen", QStringLiteral("打开(&O)...")), &QAction::triggered, this,
            &MainWindow::openFileDialog);
    QAction* exit = item(file, "mnuFileExit", QStringLiteral("退出(&X)"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menu("mnuView", QStringLiteral("视图(&V)"));
    QAction* toolbar = item(view, "mnuViewToolbar", QStringLiteral("工具栏(&T)"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    toolbar->setEnabled(false);
    statusBarItem_ = item(view, "mnuViewStatusBar", QStringLiteral("状态栏(&B)"));
    statusBarItem_->setCheckable(true);
    statusBarItem_->setChecked(true);
    connect(statusBarItem_, &QAction::triggered, this, &MainWindow::toggleStatusBar);
    item(view, "mnuViewOptions", QStringLiteral("选项(&O)..."))->setEnabled(false);

    routes_ = new RouteMenu(env_, *dialogue_, this);
    bar->addMenu(routes_->menu());

    coordinates_ = new CoordinateMenu(env_, *dialogue_, this);
    bar->addMenu(coordinates_->menu());
    // The route open in the route window, where it names a coordinate system, is
    // what the 坐标 menu's computations are on.
    coordinates_->setRouteSystem([this]() -> std::optional<std::pair<geodesy::CoordinateSystem, QString>> {
        const RouteWindow* w = routes_->existingRouteWindow();
        if (!w || !w->isVisible() || !w->document()->coordinateSystem()) return std::nullopt;
        return std::pair{*w->document()->coordinateSystem(), w->document()->name()};
    });

    QMenu* help = menu("mnuHelp", QStringLiteral("帮助(&H)"));
    connect(item(help, "mnuHelpSearchForHelpOn", QStringLiteral("搜索帮助主题(&S)...")), &QAction::triggered,
            this, &MainWindow::showHelp);
    connect(item(help, "mnuHelpAbout", QStringLiteral("关于(&A) ")), &QAction::triggered, this,
            &MainWindow::showAbout);
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setFixedHeight(kStatusBarHeight);
    auto panel = [&](const char* name) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromUtf8(name));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    };
    QLabel* text = panel("sbrText");
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    bar->addWidget(text, 1);
    datePanel_ = panel("sbrDate");
    timePanel_ = panel("sbrTime");
    for (QLabel* p : {datePanel_, timePanel_}) {
        p->setMinimumWidth(logicalDpiX()); // at least one inch
        bar->addPermanentWidget(p);
    }
    showClock();
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, &MainWindow::showClock);
    clock_.start();
}

void MainWindow::showClock() {
    const QDateTime now = QDateTime::currentDateTime();
    datePanel_->setText(now.toString(QStringLiteral("yyyy/M/d")));
    timePanel_->setText(now.toString(QStringLiteral("H:mm")));
}

void MainWindow::run(CommandFn command) {
    runCommand(params_, *dialogue_, command);
}

bool MainWindow::loadRecord() {
    // One copy of the program at a time on a record: a second one would overwrite
    // the first one's values at exit. The lock lies beside the record, or in the
    // user's data directory when the program's directory cannot be written; an
    // installed copy's record and lock are in the user's data directory.
    const QString lockDir =
        !installed_ && QFileInfo(env_.programDir).isWritable() ? env_.programDir : env_.dataDir;
    QDir().mkpath(lockDir);
    recordLock_ = std::make_unique<RecordLock>(QDir(lockDir).filePath(QStringLiteral("date.xlsx.lock")));
    const QString beaconName = InstanceBeacon::nameFor(lockDir);
    if (!recordLock_->tryLock() && recordLock_->error() == QLockFile::LockFailedError) {
        const QString lockPath = QDir(lockDir).filePath(QStringLiteral("date.xlsx.lock"));
        switch (askAboutForeignLock(recordLock_->file(), lockPath,
                                    QDir(lockDir).filePath(QStringLiteral("date.xlsx")), questions(), this)) {
        case ForeignLock::TakenOver:
            break;
        case ForeignLock::Quit:
            recordLock_.reset();
            return false;
        case ForeignLock::None:
            break;
        }
    }
    if (!recordLock_->isLocked() && recordLock_->error() == QLockFile::LockFailedError) {
        InstanceBeacon::callRunningCopy(beaconName); // its window comes to the front
        showMessage(this,
                    QStringLiteral("澈衡测量综合程序已经在运行，正在使用记录表 %1。\n"
                                   "同一记录表不能同时由两个程序使用，否则退出时会互相覆盖数据。"
                                   "请使用已打开的程序窗口。")
                        .arg(QDir::toNativeSeparators(QDir(lockDir).filePath(QStringLiteral("date.xlsx")))),
                    QMessageBox::Warning);
        recordLock_.reset();
        return false;
    }
    // A lock that cannot be made at all (no writable place) does not stop the program.
    if (recordLock_->isLocked()) {
        beacon_ = new InstanceBeacon(this);
        connect(beacon_, &InstanceBeacon::raiseRequested, this, &MainWindow::bringToFront);
        beacon_->listenAfterFirstFrame(this, beaconName);
    }

    OpenedRecord opened;
    std::shared_ptr<RecordFiles> files =
        env_.recordFiles ? env_.recordFiles : std::make_shared<SyncedFiles>();
    record_.emplace(
        installed_
            ? RecordWorkbook::openInUserDataDir(platform::toPath(env_.dataDir), opened, std::move(files))
            : RecordWorkbook::open(platform::toPath(env_.programDir), platform::toPath(env_.dataDir), opened,
                                   std::move(files)));
    params_ = std::move(opened.params);
    log_->setLogText(opened.log);
    startNotices_ = std::move(opened.notices);
    return true;
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    // The record's lock is forced onto the disk once the first frame is on the
    // screen: before, a slow disk would keep the window waiting. The lock holds
    // from the moment it was made, forced or not.
    if (recordLock_ && !lockSyncQueued_) {
        lockSyncQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            if (recordLock_) recordLock_->sync();
        });
    }
}

void MainWindow::showStartNotices() {
    showNotices(startNotices_);
    startNotices_.clear();
}

void MainWindow::showNotices(const std::vector<std::string>& notices) {
    for (const std::string& notice : notices)
        showMessage(this, QString::fromStdString(notice), QMessageBox::Warning);
}

QString MainWindow::recordPath() const {
    return record_ ? platform::fromPath(record_->path()) : QString();
}

void MainWindow::newRecord() {
    SyncedFiles files;
    // A new workbook in the place of the record in use is no outside edit: the exit
    // save writes the record opened at start over it.
    const std::filesystem::path home = platform::toPath(recordHome());
    showMessage(this, QString::fromStdString(record_ ? record_->createOnRequest(home)
                                                     : createRecordOnRequest(home, files)));
}

QString MainWindow::recordHome() const {
    return installed_ ? env_.dataDir : env_.programDir;
}

void MainWindow::openFileDialog() {
    // In the folder of the record's home: the program's, or for an installed copy
    // the user's data directory.
    QFileDialog dialog(this, QStringLiteral("打开"), recordHome());
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("xlsx文件 (*.xlsx)"), QStringLiteral("所有文件 (*)")});
    dialog.setOption(QFileDialog::HideNameFilterDetails);
#ifndef _WIN32
    // Qt's own dialog, which speaks Chinese whatever the desktop's language; a
    // desktop's native one speaks the desktop's. Windows keeps its common dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    // A chosen name is taken and nothing else happens: the record stays the one opened at start.
    if (dialog.exec() == QDialog::Accepted) (void)dialog.selectedFiles();
}

void MainWindow::toggleStatusBar() {
    // The item's check mark has already been reversed by the click.
    statusBar()->setVisible(statusBarItem_->isChecked());
}

void MainWindow::showHelp() {
    const QString path = QDir(env_.programDir).filePath(kHelpFileName);
    if (!QFileInfo(path).isFile()) {
        showMessage(this, QStringLiteral("无法显示帮助目录，该工程没有相关联的帮助。"),
                    QMessageBox::Information);
        return;
    }
#ifdef _WIN32
    // Notepad shows it, as it always has; the program's own window when Notepad cannot start.
    if (env_.shell->openTextFile(path)) return;
#endif
    // Elsewhere the program shows the help itself: a desktop's handler for text files
    // may be a terminal editor. A second request brings the open help to the front.
    if (auto* open = findChild<HelpViewer*>(QStringLiteral("HelpViewer"))) {
        open->raise();
        open->activateWindow();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(this, QStringLiteral("无法读取帮助文件：") + QDir::toNativeSeparators(path),
                    QMessageBox::Warning);
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1); // the byte order mark the editor wants
    auto* viewer = new HelpViewer(kHelpFileName, text, this);
    viewer->show();
}

void MainWindow::showAbout() {
    showMessage(this, QStringLiteral("版本 %1").arg(QLatin1String(kVersion)));
}

void MainWindow::openCreditAddress() {
    const QUrl address(creditAddress_, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty()) {
        showMessage(this, QStringLiteral("主页地址不是 http 或 https 地址，未打开：") + creditAddress_,
                    QMessageBox::Warning);
        return;
    }
    env_.shell->openAddress(address);
}

void MainWindow::bringToFront() {
    if (closing_ || !isVisible()) return;
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    // An open prompt or message box keeps the input: it comes along, on top.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void MainWindow::storePlacement(const QRect& frame, bool minimized) {
    if (minimized) return;
    // Twentieths of a point: 15 to a pixel at 96 dpi, the unit of the window's places.
    constexpr int kTwipsPerPixel = 15;
    std::unique_ptr<QSettings> settings = env_.settings();
    settings->beginGroup(kSettingsSection);
    settings->setValue(QStringLiteral("MainLeft"), QString::number(frame.left() * kTwipsPerPixel));
    settings->setValue(QStringLiteral("MainTop"), QString::number(frame.top() * kTwipsPerPixel));
    settings->setValue(QStringLiteral("MainWidth"), QString::number(frame.width() * kTwipsPerPixel));
    settings->setValue(QStringLiteral("MainHeight"), QString::number(frame.height() * kTwipsPerPixel));
    settings->endGroup();
    settings->sync();
}

void MainWindow::closingPause() {
    // Pending window events run until the clock reaches its next whole second; the
    // user's input waits, so no command starts while the record is being written.
    QEventLoop pause;
    QTimer::singleShot(1000 - QTime::currentTime().msec(), &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A changed route asks first; kept, the program stays open.
    if (!closing_ && !routes_->closeForExit()) {
        event->ignore();
        return;
    }
    event->accept();
    finish(true, true, true);
}

void MainWindow::finish(bool pause, bool mayAsk, bool routeAsked) {
    if (closing_) return;
    closing_ = true;
    // Past this point nobody is asked about a changed route: the program ends with
    // its record saved (closed by the user, the route was asked about already;
    // otherwise it is kept in the data directory, and the log, saved next, says where).
    routes_->programEnding(routeAsked, env_.dataDir);
    // The placement is the frame as the user closed it; the window goes at once.
    const QRect frame = frameGeometry();
    const bool minimized = isMinimized();
    hide();
    if (pause) closingPause();
    saveRecord(mayAsk);
    storePlacement(frame, minimized);
    clock_.stop();
}

} // namespace cheheng
