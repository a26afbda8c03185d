#include <QApplication>

#include "main_window.h"
#include "message_box.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(cheheng::kAppTitle);
    cheheng::MainWindow window(cheheng::Environment::desktop());
    window.show();
    return app.exec();
}
