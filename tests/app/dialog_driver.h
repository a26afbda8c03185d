#pragma once
// Answers the modal dialogs that a command opens, one step per dialog, while the
// command runs inside the click that started it.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "prompt_dialog.h"

namespace cheheng::test {

class DialogDriver : public QObject {
  public:
    using Step = std::function<void(QWidget* modal)>;

    explicit DialogDriver(std::deque<Step> steps) : steps_(std::move(steps)) {
        connect(&poll_, &QTimer::timeout, this, &DialogDriver::tick);
        poll_.start(5);
    }
    ~DialogDriver() override {
        if (!steps_.empty()) qWarning("DialogDriver: %d dialog(s) never appeared", int(steps_.size()));
    }
    // Every expected dialog was met and no other one appeared.
    bool done() const { return steps_.empty() && !unexpected_; }

    // A prompt: checks its question and the value it offers selected, then types
    // the entry over it and presses Return (or Escape to cancel).
    static Step prompt(QString question, QString offered, QString entry, bool cancel = false) {
        return [=](QWidget* modal) {
            PromptDialog* dialog = checkedPrompt(modal, question, offered);
            if (!dialog) return;
            if (cancel) {
                QTest::keyClick(dialog->field(), Qt::Key_Escape);
                return;
            }
            QTest::keyClicks(dialog->field(), entry);
            if (entry.isEmpty()) dialog->field()->clear();
            QTest::keyClick(dialog->field(), Qt::Key_Return);
        };
    }
    // A prompt cancelled with the mouse: checks it as above, types `typed` over the
    // value offered and clicks the button 取消.
    static Step promptCancelledByButton(QString question, QString offered, QString typed) {
        return [=](QWidget* modal) {
            PromptDialog* dialog = checkedPrompt(modal, question, offered);
            if (!dialog) return;
            QTest::keyClicks(dialog->field(), typed);
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
            QVERIFY2(cancel && cancel->isVisible(), "the prompt has no button 取消");
            QCOMPARE(cancel->text(), QStringLiteral("取消"));
            QTest::mouseClick(cancel, Qt::LeftButton);
        };
    }
    // A message box: checks its title and text, then presses its OK button.
    static Step message(QString text) {
        return [=](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY2(box, "expected a message box");
            QCOMPARE(box->windowTitle(), QStringLiteral("澈衡测量综合程序"));
            QCOMPARE(box->text(), text);
            box->button(QMessageBox::Ok)->click();
        };
    }

  private:
    // The prompt dialog with its title, question and the value it offers selected;
    // nullptr (the test failed) when it is not.
    static PromptDialog* checkedPrompt(QWidget* modal, const QString& question, const QString& offered) {
        auto* dialog = qobject_cast<PromptDialog*>(modal);
        [&] {
            QVERIFY2(dialog, "expected the prompt dialog");
            QCOMPARE(dialog->windowTitle(), QStringLiteral("请输入"));
            QCOMPARE(dialog->prompt(), question);
            QCOMPARE(dialog->field()->text(), offered);
            QCOMPARE(dialog->field()->selectedText(), offered);
        }();
        return QTest::currentTestFailed() ? nullptr : dialog;
    }

    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        // Dialogs live on the stack of the command, so a new one may take the place
        // of the last: mark each one met instead of remembering its address.
        if (!modal || !modal->isVisible() || modal->property("driven").toBool()) return;
        // A progress window asks nothing: it comes and goes with the work (and, on a
        // busy machine, stays long enough to be seen here), and is no step's dialog.
        if (qobject_cast<QProgressDialog*>(modal)) return;
        modal->setProperty("driven", true);
        if (!steps_.empty() && !QTest::currentTestFailed()) {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step(modal);
        } else {
            unexpected_ = true;
        }
        // A failed check or an unexpected dialog must not leave the command waiting.
        if (QTest::currentTestFailed() || unexpected_)
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->reject();
    }

    std::deque<Step> steps_;
    QTimer poll_;
    bool unexpected_ = false;
};

} // namespace cheheng::test
