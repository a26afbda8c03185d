// The exit save of the main window, and the ways the program can end that run it.
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

#include "log_view.h"
#include "main_window.h"
#include "message_box.h"
#include "platform.h"
#include "record_questions.h"

namespace cheheng {

RecordQuestions& MainWindow::questions() {
    static WindowQuestions dialogs;
    return env_.recordQuestions ? *env_.recordQuestions : dialogs;
}

void MainWindow::saveRecord(bool mayAsk) {
    if (!record_) return;
    const std::string log = log_->logText();
    RecordWorkbook::SaveOutcome outcome = record_->saveRun(params_, log);
    if (!mayAsk) {
        // No one to show it to (the session is going): the messages go to the
        // program's error output.
        if (outcome.nowhere) outcome.notices.push_back(*outcome.nowhere + "\n" + std::string(kNothingSaved));
        for (const std::string& notice : outcome.notices)
            std::fprintf(stderr, "%s\n", notice.c_str());
        return;
    }
    showNotices(outcome.notices);
    if (outcome.nowhere) saveElsewhere(std::move(*outcome.nowhere), log);
}

// Every usual place refused the record (all disks full, say): the user may choose
// another one, a USB stick for example, and again until one takes it.
void MainWindow::saveElsewhere(std::string why, const std::string& log) {
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
                                  .filePath(QStringLiteral("date.xlsx"));
    for (;;) {
        const QString file = questions().chooseSaveFile(this, QString::fromStdString(why), suggested);
        if (file.isEmpty()) return;
        const std::string whyNot = record_->saveCopyTo(platform::toPath(file), params_, log);
        if (whyNot.empty()) {
            showMessage(this, QStringLiteral("本次的数值和日志已保存到--") + QDir::toNativeSeparators(file),
                        QMessageBox::Information);
            return;
        }
        why = "无法保存到--" + QDir::toNativeSeparators(file).toStdString() + "（" + whyNot + "）";
    }
}

void MainWindow::endSession(bool mayAsk) {
    finish(false, mayAsk, false);
}

void MainWindow::commitData(bool mayAsk) {
    if (!closing_) saveRecord(mayAsk);
}

} // namespace cheheng
