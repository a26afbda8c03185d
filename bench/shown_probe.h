#pragma once
// The end of a start-up probe: once the window has painted itself on the screen
// and the events that came with it have run, the probe prints the moment
// (CLOCK_MONOTONIC, nanoseconds), the window's size and what is resident then, in
// KiB: anonymous memory (heap, stacks), mapped files (libraries, fonts) and shared
// memory (the X server's images), then ends at once, so that its peak memory is
// the memory of the shown window.
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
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
    // RssAnon, RssFile and RssShmem of /proc/self/status; zeros where there is none.
    struct Resident {
        long anon = 0;
        long file = 0;
        long shmem = 0;
    };
    static Resident resident() {
        Resident r;
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status)) {
                long kib = 0;
                if (std::sscanf(line, "RssAnon: %ld", &kib) == 1) r.anon = kib;
                if (std::sscanf(line, "RssFile: %ld", &kib) == 1) r.file = kib;
                if (std::sscanf(line, "RssShmem: %ld", &kib) == 1) r.shmem = kib;
            }
            std::fclose(status);
        }
        return r;
    }

    void report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const Resident r = resident();
        std::printf("%lld %d %d %ld %ld %ld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, window_.width(),
                    window_.height(), r.anon, r.file, r.shmem);
        std::fflush(stdout);
        _exit(0);
    }

    QWidget& window_;
    bool painted_ = false;
};

} // namespace cheheng::bench
