// The program as its main() runs it, on the directories given, for the tests of how
// it ends (session_end_test) and of where an installed copy keeps its record
// (installed_copy_test):
//
//     session_helper PROGRAM_DIR DATA_DIR [long-log] [quit | close] [unprivileged] [asking]
//
// It loads the record, shows what the start has to tell, gives p the value 4321.5
// and appends a line to the log, prints "ready" and runs until it is ended: by a
// signal; with "quit" by its event loop ending while the window is open, as on
// Windows at the end of a session; with "close" by the window closing. "long-log"
// appends 30,000 digits that do not compress. Every dialog is answered and printed
// as "dialog: <text>" (line breaks as " | "): message boxes with OK or "不保存",
// file dialogs cancelled. With "unprivileged", run by root, it first becomes the
// user nobody (uid 65534 where no user bears that name), for whom a directory of
// mode 0555 refuses writes as it does for every user but root; it ends with status 4
// and the reason when it cannot, or when PROGRAM_DIR still takes its writes. With
// "asking" it prints "asking" once a question of the start is open, and leaves it
// open; ended by a signal meanwhile, it ends with status 0.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <random>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#endif

#include "log_view.h"
#include "main_window.h"
#include "message_box.h"
#include "record_questions.h"
#include "session_end.h"

namespace {

class NoShell : public cheheng::Shell {
  public:
    bool openAddress(const QUrl&) override { return true; }
    bool openTextFile(const QString&) override { return true; }
};

void answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property("answered").toBool()) return;
    modal->setProperty("answered", true);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        std::printf("dialog: %s\n",
                    box->text().replace(QLatin1Char('\n'), QStringLiteral(" | ")).toUtf8().constData());
        std::fflush(stdout);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == cheheng::kDoNotSaveButton || box->buttons().size() == 1) {
                button->click();
                return;
            }
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        std::printf("dialog: %s\n", dialog->windowTitle().toUtf8().constData());
        std::fflush(stdout);
        dialog->reject();
    }
}

// Becomes a user for whom `programDir` refuses writes; the reason when it cannot.
const char* becomeUnprivileged(const char* programDir) {
#ifndef _WIN32
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody && nobody->pw_uid != 0 ? nobody->pw_uid : 65534;
        const gid_t gid = nobody && nobody->pw_gid != 0 ? nobody->pw_gid : 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            return "running as root, and cannot become an unprivileged user";
    }
    if (::access(programDir, W_OK) == 0) return "the program's directory takes this user's writes";
    return nullptr;
#else
    (void)programDir;
    return "no unprivileged user to become on Windows";
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "unprivileged") != 0) continue;
        if (const char* why = becomeUnprivileged(argv[1])) {
            std::printf("%s\n", why);
            return 4;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) return 2;
    cheheng::Environment env;
    env.programDir = args[1];
    env.dataDir = args[2];
    env.shell = std::make_shared<NoShell>();
    const QString settings = args[2] + QStringLiteral("/settings.ini");
    env.settings = [settings] { return std::make_unique<QSettings>(settings, QSettings::IniFormat); };

    cheheng::MainWindow window(env);
    cheheng::saveAtEveryWayOut(app, window);
    // "asking": tells when a question of the start is open, unanswered.
    QTimer asking;
    if (args.contains(QStringLiteral("asking"))) {
        QObject::connect(&asking, &QTimer::timeout, [&asking] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                asking.stop();
                std::printf("asking\n");
                std::fflush(stdout);
            }
        });
        asking.start(20);
    }
    const bool loaded = window.loadRecord();
    asking.stop();
    if (cheheng::endRequested()) return 0;
    if (!loaded) return 3;
    window.show();
    window.params()[cheheng::P::p] = 4321.5;
    std::string log = "\r\n会话结束之前的一行";
    if (args.contains(QStringLiteral("long-log"))) {
        std::mt19937 random(20251218);
        log += "\r\n";
        for (int i = 0; i < 30000; ++i)
            log += static_cast<char>('0' + random() % 10);
    }
    window.log()->append(log, true);

    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, &answer);
    answering.start(20);
    window.showStartNotices();
    if (args.contains(QStringLiteral("quit")))
        QTimer::singleShot(200, &app, [] { QCoreApplication::exit(0); });
    if (args.contains(QStringLiteral("close"))) QTimer::singleShot(200, &window, &QWidget::close);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
