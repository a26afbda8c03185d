// The peers of the start-up benchmark: a Qt program that shows an empty window of
// the given width and height; with a third argument, the same window showing that
// text in the log's font, which is what showing any Chinese text costs.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdlib>

#include "bench/shown_probe.h"
#include "fonts.h"

int main(int argc, char* argv[]) {
    if (argc < 3) return 2;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    if (argc > 3) {
        auto* label = new QLabel(QString::fromUtf8(argv[3]), &window);
        label->setFont(cheheng::songFont(14.25));
        label->move(8, 8);
    }
    cheheng::bench::ShownProbe probe(window);
    window.show();
    return app.exec();
}
