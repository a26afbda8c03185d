// The program's start-up, step for step as main() takes it, with the record and
// its lock in the directory given as the first argument: construct the window,
// load the record, show the window.
#include <QApplication>
#include <QTimer>

#include "bench/shown_probe.h"
#include "main_window.h"
#include "message_box.h"
#include "translations.h"

int main(int argc, char* argv[]) {
    if (argc < 2) return 2;
    QApplication app(argc, argv);
    QApplication::setApplicationName(cheheng::kAppTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("cheheng"));
    cheheng::installQtChinese(); // Qt's own texts in Chinese, as main() installs them
    cheheng::Environment env = cheheng::Environment::desktop();
    env.programDir = QString::fromLocal8Bit(argv[1]);
    env.dataDir = env.programDir + QStringLiteral("/data");
    cheheng::MainWindow window(std::move(env));
    if (!window.loadRecord()) return 1;
    cheheng::bench::ShownProbe probe(window);
    window.show();
    QTimer::singleShot(0, &window, &cheheng::MainWindow::showStartNotices);
    return app.exec();
}
