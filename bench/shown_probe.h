#pragma once
// The end of a start-up probe: once the window has painted itself on the screen
// and the events that came with it have run, the probe prints the moment
// (CLOCK_MONOTONIC, nanoseconds) and the window's size, then ends at once, so that
// its peak memory is the memory of the shown window.
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace cheheng::bench {

class ShownProbe : public QObject {
  public:
    explicit ShownProbe(QWidget& window) : window_(window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

  private:
    void report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld %d %d\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    window_.width(), window_.height());
        std::fflush(stdout);
        _exit(0);
    }

    QWidget& window_;
    bool painted_ = false;
};

} // namespace cheheng::bench
