/*
 * Builds the route menu and passes its items on to a route window that does not exist until one of
 * them needs it. The handlers go through routeWindow(), so the first use makes the window and
 * hands it the actions its own menu shows too. The list of recent routes is rebuilt whenever its
 * submenu opens or the window's file controller reports a change. At the end of the program
 * closeForExit asks about a changed route, and programEnding lets the window go, keeping the route
 * if nobody was asked.
 */
#include "route_menu.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "route_window.h"

namespace cheheng {

RouteMenu::RouteMenu(Environment env, Dialogue& log, QWidget* window)
    : QObject(window), env_(std::move(env)), log_(log), window_(window) {
    menu_ = new QMenu(QStringLiteral("线路(&R)"), window);
    menu_->setObjectName(QStringLiteral("mnuRoute"));
    menu_->menuAction()->setObjectName(QStringLiteral("mnuRoute"));
    menu_->setToolTipsVisible(true);
    // Only makes and names the action; its place in the menu comes from the addAction calls below.
    auto item = [&](const char* name, const QString& text) {
        QAction* a = new QAction(text, menu_);
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };

    QAction* newRoute = item("mnuRouteNew", QStringLiteral("新建线路(&N)"));
    connect(newRoute, &QAction::triggered, this, [this] { routeWindow()->newRoute(); });
    QAction* open = item("mnuRouteOpen", QStringLiteral("打开线路(&O)..."));
    open->setToolTip(QStringLiteral("打开线路工作簿（.xlsx）、LandXML 文件中的一条线路，或一组 CSV 线路表"));
    connect(open, &QAction::triggered, this, [this] { routeWindow()->files()->openRoute(); });
    recent_ = new QMenu(QStringLiteral("最近打开的线路"), menu_);
    recent_->setObjectName(QStringLiteral("mnuRouteRecent"));
    recent_->menuAction()->setObjectName(QStringLiteral("mnuRouteRecent"));
    connect(recent_, &QMenu::aboutToShow, this, &RouteMenu::fillRecent);
    QAction* save = item("mnuRouteSave", QStringLiteral("保存线路(&S)"));
    QAction* saveAs = item("mnuRouteSaveAs", QStringLiteral("另存为(&A)..."));
    save->setToolTip(QStringLiteral("保存到线路工作簿（.xlsx）：打开的是线路工作簿时写回原文件，否则另存"));
    saveAs->setToolTip(QStringLiteral("把线路保存为一个新的线路工作簿（.xlsx）"));
    connect(save, &QAction::triggered, this, [this] { routeWindow()->files()->saveRoute(); });
    connect(saveAs, &QAction::triggered, this, [this] { routeWindow()->files()->saveRouteAs(); });
    QAction* exportXml = item("mnuRouteExportLandXml", QStringLiteral("导出 LandXML(&E)..."));
    connect(exportXml, &QAction::triggered, this, [this] { routeWindow()->files()->exportLandXml(); });
    QAction* show = item("mnuRouteShowWindow", QStringLiteral("显示线路窗口(&W)"));
    connect(show, &QAction::triggered, this, [this] { routeWindow()->showInFront(); });

    menu_->addAction(newRoute);
    menu_->addAction(open);
    menu_->addMenu(recent_);
    menu_->addSeparator();
    menu_->addAction(save);
    menu_->addAction(saveAs);
    menu_->addAction(exportXml);
    menu_->addSeparator();
    menu_->addAction(show);
    // Has to be filled before the first routeWindow() call, which passes the list to the window's
    // constructor.
    shared_ = {newRoute, open, recent_->menuAction(), save, saveAs, exportXml};
    fillRecent();
}

RouteWindow* RouteMenu::routeWindow() {
    if (!routeWindow_) {
        routeWindow_ = new RouteWindow(env_, log_, shared_, window_);
        // Connected where the window is made, so the signal is connected once however often
        // routeWindow() is called.
        connect(routeWindow_->files(), &RouteFileController::recentChanged, this, &RouteMenu::fillRecent);
    }
    return routeWindow_;
}

void RouteMenu::fillRecent() {
    recent_->clear();
    const QList<RouteSource> recent = RouteFileController::recentRoutes(env_);
    for (int k = 0; k < recent.size(); ++k) {
        // A copy, captured by value below: the handler runs long after this function's list is
        // gone.
        const RouteSource source = recent[k];
        QAction* a = recent_->addAction(QStringLiteral("&%1 ").arg(k + 1) + source.title());
        a->setToolTip(source.mainFile());
        connect(a, &QAction::triggered, this, [this, source] {
            RouteWindow* w = routeWindow();
            // The current route is dealt with first; if the user refuses, it stays open and
            // nothing is read.
            if (w->files()->confirmDiscard()) w->files()->openSource(source);
        });
    }
    if (recent.isEmpty()) recent_->addAction(QStringLiteral("（无）"))->setEnabled(false);
}

bool RouteMenu::closeForExit() {
    // A window that was never made holds no route to lose, and asking must not make one.
    if (!routeWindow_) return true;
    if (!routeWindow_->files()->confirmDiscard()) return false;
    // Hidden, not deleted: programEnding still uses the window afterwards.
    routeWindow_->hide();
    return true;
}

void RouteMenu::programEnding(bool asked, const QString& keepDir) {
    if (!routeWindow_) return;
    // Told in both cases, so this comes before the return for a user already asked.
    routeWindow_->setProgramEnding();
    if (asked) return;
    const QString kept = routeWindow_->files()->keepUnsaved(keepDir);
    if (!kept.isEmpty())
        log_.appendLog("\r\n未保存的线路已存为--" + QDir::toNativeSeparators(kept).toStdString());
}

} // namespace cheheng
