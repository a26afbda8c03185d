/*
 * Builds a form from a list of fields, runs a supplied function on the texts in it and shows the
 * answer. The constructor makes one editor per field and keeps them in field order, so position i
 * means the same field in fields_, in editors_ and in the list that values() hands to the
 * function. compute() drives a run: an answer goes to the log, the result label and the settings,
 * from which a dialog made later fills its fields.
 */
#include "coordinate_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "message_box.h"

namespace cheheng {
namespace {

using Kind = CoordinateField::Kind;

} // namespace

CoordinateDialog::CoordinateDialog(const QString& title, const QString& settingsKey,
                                   std::vector<CoordinateField> fields, Compute compute, Environment env,
                                   Dialogue& log, QWidget* parent)
    : QDialog(parent), settingsKey_(settingsKey), fields_(std::move(fields)), compute_(std::move(compute)),
      env_(std::move(env)), log_(log) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The body uses env_ and fields_ because the parameters were moved from in the initialiser
    // list. Without settings each field starts from its initial text.
    std::unique_ptr<QSettings> settings = env_.settings ? env_.settings() : nullptr;
    for (const CoordinateField& f : fields_) {
        const QString last = settings && !f.key.isEmpty()
                                 ? settings->value(settingsKey_ + '/' + f.key, f.initial).toString()
                                 : f.initial;
        QWidget* editor = nullptr;
        if (!f.choices.isEmpty()) {
            auto* box = new QComboBox(this);
            box->addItems(f.choices);
            // A choice is stored as its index, and the bound keeps an outdated one usable: with
            // three choices a stored "7" selects index 2, and text that is no number selects 0.
            box->setCurrentIndex(qBound(0, last.toInt(), int(f.choices.size()) - 1));
            editor = box;
        } else if (f.kind == Kind::Lines) {
            auto* text = new QPlainTextEdit(this);
            text->setPlainText(last);
            text->setMinimumSize(420, 120);
            text->setTabChangesFocus(true);
            editor = text;
        } else {
            auto* line = new QLineEdit(last, this);
            line->setMinimumWidth(260);
            editor = line;
            // A file field shows a row of line edit and button, but editors_ gets the line edit
            // itself, since values() and setValue() cast to it. The continue below keeps the field
            // from being added a second time.
            if (f.kind == Kind::OpenFile || f.kind == Kind::SaveFile) {
                auto* row = new QWidget(this);
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(line);
                auto* browse = new QPushButton(QStringLiteral("浏览..."), row);
                h->addWidget(browse);
                const bool save = f.kind == Kind::SaveFile;
                connect(browse, &QPushButton::clicked, this, [this, line, save] {
                    const QString file =
                        save ? QFileDialog::getSaveFileName(this, QStringLiteral("输出点文件"), line->text())
                             : QFileDialog::getOpenFileName(this, QStringLiteral("输入点文件"), line->text());
                    // Cancelling the file dialog returns an empty name, which leaves the path
                    // already entered.
                    if (!file.isEmpty()) line->setText(file);
                });
                form->addRow(f.label, row);
                editors_.push_back(line);
                continue;
            }
        }
        form->addRow(f.label, editor);
        editors_.push_back(editor);
    }
    result_ = new QLabel(this);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result_->setWordWrap(true);
    layout->addWidget(result_);
    auto* buttons = new QDialogButtonBox(this);
    action_ = buttons->addButton(QStringLiteral("计算"), QDialogButtonBox::AcceptRole);
    action_->setObjectName(QStringLiteral("cmdCompute"));
    action_->setDefault(true);
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // The button has the accept role, yet the dialog stays open, as accepted runs the computation
    // and not QDialog::accept. The explicit this-> is needed because the constructor's parameter
    // of the same name hides the method.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { this->compute(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CoordinateDialog::setActionText(const QString& text) {
    action_->setText(text);
}

QStringList CoordinateDialog::values() const {
    QStringList out;
    // What is neither a combo box nor a plain text edit is cast to QLineEdit unchecked, so a new
    // kind of editor in the constructor needs its own branch here and in setValue().
    for (QWidget* w : editors_) {
        if (auto* box = qobject_cast<QComboBox*>(w))
            out << QString::number(box->currentIndex());
        else if (auto* text = qobject_cast<QPlainTextEdit*>(w))
            out << text->toPlainText();
        else
            out << static_cast<QLineEdit*>(w)->text();
    }
    return out;
}

void CoordinateDialog::setValue(int field, const QString& text) {
    // at() throws std::out_of_range for a field that does not exist; a negative number becomes a
    // huge index and throws too.
    QWidget* w = editors_.at(std::size_t(field));
    if (auto* box = qobject_cast<QComboBox*>(w))
        box->setCurrentIndex(text.toInt());
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        t->setPlainText(text);
    else
        static_cast<QLineEdit*>(w)->setText(text);
}

bool CoordinateDialog::compute() {
    const QStringList v = values();
    const CoordinateAnswer a = compute_(v);
    // An error returns before anything is changed: the log, the result shown earlier and the
    // stored texts stay as they were.
    if (!a.error.empty()) {
        showMessage(this, QString::fromStdString(a.error));
        return false;
    }
    QString shown;
    for (const std::string& line : a.lines) {
        log_.appendLog("\r\n" + line);
        shown += (shown.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(line);
    }
    result_->setText(shown);
    adjustSize();
    // Stores the texts the answer was computed from, taken before the run. Fields with an empty
    // key are skipped, so they start from their initial text in the next dialog.
    if (std::unique_ptr<QSettings> settings = env_.settings ? env_.settings() : nullptr)
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (!fields_[i].key.isEmpty()) settings->setValue(settingsKey_ + '/' + fields_[i].key, v[int(i)]);
    return true;
}

} // namespace cheheng
