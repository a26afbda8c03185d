#pragma once
// The main window's menu 坐标(&C): the project's coordinate system (the program's
// default, kept in the settings) and one dialog for each computation on it, each
// offering the values last used, appending its results to the result log (and so
// to the record), and the conversion of point files with progress.
#include <QDialog>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "coordinate_queries.h"
#include "core/dialogue.h"
#include "environment.h"

class QMenu;
class QWidget;
class QLabel;
class QPushButton;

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

class CoordinateMenu : public QObject {
    Q_OBJECT
  public:
    CoordinateMenu(Environment env, Dialogue& log, QWidget* window);
    QMenu* menu() const { return menu_; }

    // The program's default coordinate system, from the settings (CGCS2000, 3° zone
    // of 117° before one was set).
    geodesy::CoordinateSystem projectSystem() const;
    void setProjectSystem(const geodesy::CoordinateSystem& system);

    // The dialog of a menu item by its object name (mnuCoordSystem, ...), made on
    // the first call; for the tests and the screenshots.
    CoordinateDialog* dialog(const QString& name);

  private:
    CoordinateDialog* make(const QString& name);

    Environment env_;
    Dialogue& log_;
    QWidget* window_;
    QMenu* menu_;
    std::map<QString, CoordinateDialog*> dialogs_;
};

// Converts a point file: every point read, changed by `change` (which throws
// geodesy::GeodesyError for a point it cannot take), written whole to `output` or
// not at all, with a progress dialog over `parent` that may cancel it. Gives the
// log lines, or the error.
CoordinateAnswer convertPointFile(const QString& input, const QString& output, int format,
                                  const std::function<void(double& x, double& y)>& change,
                                  const QString& what, QWidget* parent);

} // namespace cheheng
