// The peer of the start-up benchmark: a Qt program that shows an empty window of
// the given width and height.
#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "bench/shown_probe.h"

int main(int argc, char* argv[]) {
    if (argc < 3) return 2;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    cheheng::bench::ShownProbe probe(window);
    window.show();
    return app.exec();
}
