#pragma once
// The dialog of a computation of the menu 坐标: its fields offering the values last
// used, "计算", the result appended to the log and shown under the fields.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

#include "coordinate_queries.h"
#include "core/dialogue.h"
#include "environment.h"

class QLabel;
class QPushButton;
class QWidget;

namespace cheheng {

// One field of a computation's dialog.
struct CoordinateField {
    enum class Kind { Text, Lines, OpenFile, SaveFile };
    CoordinateField(QString key_, QString label_, QString initial_, QStringList choices_ = {},
                    Kind kind_ = Kind::Text)
        : key(std::move(key_)), label(std::move(label_)), initial(std::move(initial_)),
          choices(std::move(choices_)), kind(kind_) {}
    QString key;         // its settings key, under the dialog's; empty: not kept between sessions
    QString label;       // shown before it, "B（纬度）"
    QString initial;     // offered before any value was used (a choice's index)
    QStringList choices; // a choice list instead of a text field
    Kind kind;
};

// A computation's dialog: the fields, "计算" and "关闭". 计算 runs `compute` on the
// fields' texts; an error is shown in a message box, a result is appended to the
// log and shown under the fields, and the texts are kept for the next time.
class CoordinateDialog : public QDialog {
    Q_OBJECT
  public:
    using Compute = std::function<CoordinateAnswer(const QStringList& values)>;
    CoordinateDialog(const QString& title, const QString& settingsKey, std::vector<CoordinateField> fields,
                     Compute compute, Environment env, Dialogue& log, QWidget* parent);
    // The fields' current texts (a choice's index as text).
    QStringList values() const;
    void setValue(int field, const QString& text);
    // Runs the computation as 计算 does; true when it was answered.
    bool compute();
    // The text of the button that computes ("计算"; "设定" for the system's dialog).
    void setActionText(const QString& text);

  private:
    QString settingsKey_;
    std::vector<CoordinateField> fields_;
    std::vector<QWidget*> editors_;
    Compute compute_;
    Environment env_;
    Dialogue& log_;
    QLabel* result_;
    QPushButton* action_ = nullptr;
};

} // namespace cheheng
