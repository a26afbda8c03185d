#include <QApplication>
#include <QTimer>

#include "main_window.h"
#include "message_box.h"
#include "session_end.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(cheheng::kAppTitle);
    cheheng::MainWindow window(cheheng::Environment::desktop());
    cheheng::saveAtEveryWayOut(app, window);
    if (!window.loadRecord()) return 0;
    window.show();
    QTimer::singleShot(0, &window, &cheheng::MainWindow::showStartNotices);
    return app.exec();
}
