#include <QApplication>
#include <QTimer>
#include <QWindow>

#include "main_window.h"
#include "message_box.h"
#include "record/output_file.h"
#include "session_end.h"
#include "translations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(cheheng::kAppTitle);
    // Desktops match the window to its menu entry (cheheng.desktop) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("cheheng"));
    cheheng::installQtChinese(); // without them the standard dialogs speak English
    cheheng::MainWindow window(cheheng::Environment::desktop());
    cheheng::saveAtEveryWayOut(app, window);
    if (!window.loadRecord() || cheheng::endRequested()) return 0;
    window.show();
    // The start notices stand over the window: they wait until the window manager
    // has framed it and it is on the screen (a second at most).
    auto* wait = new QTimer(&window);
    wait->setInterval(10);
    QObject::connect(wait, &QTimer::timeout, &window, [&window, wait, tries = 0]() mutable {
        const QWindow* shown = window.windowHandle();
        if (++tries < 100 && !(shown && shown->isExposed())) return;
        wait->stop();
        wait->deleteLater();
        window.showStartNotices();
    });
    wait->start();
    const int status = app.exec();
    // An export still being written as the program ends goes with it: its new file
    // is removed, the file it was to replace stays as it was.
    cheheng::removePendingOutputs();
    return status;
}
