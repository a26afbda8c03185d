#include "session_end.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "main_window.h"

#ifndef _WIN32
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace cheheng {
namespace {

#ifndef _WIN32
// The signal handler only writes the signal's number here; the window reads it in
// its event loop, where the save may run.
int signalPipe[2] = {-1, -1};
bool ending = false;

void onEndSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void endOnSignals(QApplication& app, MainWindow& window) {
    std::signal(SIGXFSZ, SIG_IGN);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [notifier, &window] {
        char byte = 0;
        if (::read(signalPipe[0], &byte, 1) != 1) return;
        notifier->setEnabled(false); // one ending is enough
        ending = true;
        window.endSession(true);
        // exit, not quit: quit does nothing before the event loop runs, and a
        // question of the start runs its own loop, which exit ends too.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}
#endif

} // namespace

bool endRequested() {
#ifndef _WIN32
    return ending;
#else
    return false;
#endif
}

void saveAtEveryWayOut(QApplication& app, MainWindow& window) {
#ifndef _WIN32
    endOnSignals(app, window);
#endif
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &window,
        [&window](QSessionManager& manager) {
            const bool mayAsk = manager.allowsInteraction();
            window.commitData(mayAsk);
            if (mayAsk) manager.release();
        },
        Qt::DirectConnection);
    // A signal's save ends in quit(), so this one follows it in the same exit.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] { window.endSession(false); });
}

} // namespace cheheng
