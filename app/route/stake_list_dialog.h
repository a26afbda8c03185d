#pragma once
// The 逐桩坐标表 dialog of the route window: the stake list's options, its preview,
// export to point files and the stake table, print and PDF. Long work (export,
// print) runs beside the window with a progress bar and a cancel button.
#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "environment.h"
#include "stake_list.h"
#include "stake_print.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace cheheng {

class RouteDocument;

inline const QString kStakeOptionsKey = QStringLiteral("StakeList");  // the options, as a group of keys
inline const QString kStakeExportKey = QStringLiteral("StakeExport"); // the export defaults
inline const QString kStakePrintKey = QStringLiteral("StakePrint");   // the print defaults

class StakeListDialog : public QDialog {
    Q_OBJECT
  public:
    StakeListDialog(Environment env, RouteDocument* document, QWidget* parent);
    ~StakeListDialog() override;

    StakePreviewModel* model() const { return model_; }
    QTableView* preview() const { return preview_; }
    BackgroundJob* job() const { return job_; }

    // The options in the fields, and the preview made from them; false (the reason
    // shown) when they make no list.
    bool applyOptions();
    StakeListFields fields() const;
    void setFields(const StakeListFields& fields);
    StakeFileSettings fileSettings() const;
    void setFileSettings(const StakeFileSettings& settings);
    StakePrintRequest printRequest() const;
    void setAnglesDms(bool dms);
    // Where exports go until the user has chosen a folder: the route's own.
    void setRouteFolder(std::function<QString()> folder) { routeFolder_ = std::move(folder); }
    // The structures set out on the route, drawn on the printed plan.
    using StructureSource = std::function<StructureDrawing(const PlanDrawing& drawing)>;
    void setStructureSource(StructureSource source) { structureSource_ = std::move(source); }

    // Starts writing the list to `file` beside the window; false when it cannot
    // start (no list, a job under way). The outcome is told in the dialog's status
    // line and, for a failure, a message box.
    bool exportTo(const QString& file);
    bool printPdfTo(const QString& file);
    // The same with a file dialog first; print with the printer dialog.
    void exportFile();
    void exportPdf();
    void print();
    void cancelJob();

    // The status line's text (for the tests).
    QString statusText() const;
    // Closing stops a job under way (its file is not written).
    void reject() override;

  signals:
    // The stakes of a list whose walk is done, for the plan and the profile.
    void stakesReady(std::shared_ptr<const StakeMarks> marks);

  private:
    std::shared_ptr<StakeDocument> printDocument(const StakePrintRequest& request) const;
    QWidget* buildOptions();
    QWidget* buildOutput();
    void routeChecked();
    void showCount();
    void showFormat();
    void jobStarted(const QString& what);
    void jobFinished(bool cancelled, const QString& error);
    void storeOptions() const;
    void storeExport(const QString& folder) const;
    QString suggestedFile(const QString& suffix) const;
    bool haveList();

    Environment env_;
    RouteDocument* doc_;
    StakePreviewModel* model_;
    BackgroundJob* job_;
    bool dms_ = false;
    QString jobDone_;   // what the status line says when the job ends well
    QString jobFile_;   // the file the job writes
    QString listError_; // why the fields make no list, empty when they do

    QLineEdit *from_ = nullptr, *to_ = nullptr, *interval_ = nullptr, *extra_ = nullptr;
    QRadioButton *whole_ = nullptr, *fromStart_ = nullptr;
    QCheckBox* keyPoints_ = nullptr;
    QRadioButton *noSides_ = nullptr, *offsetSides_ = nullptr, *edgeSides_ = nullptr;
    QLineEdit *offsets_ = nullptr, *skew_ = nullptr;
    QTableView* preview_ = nullptr;
    std::function<QString()> routeFolder_;
    StructureSource structureSource_;
    QLabel* count_ = nullptr;
    QComboBox *format_ = nullptr, *separator_ = nullptr, *encoding_ = nullptr, *scale_ = nullptr;
    QSpinBox* decimals_ = nullptr;
    QCheckBox *printTable_ = nullptr, *printPlan_ = nullptr;
    QPushButton *export_ = nullptr, *pdf_ = nullptr, *print_ = nullptr, *cancel_ = nullptr, *close_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* poll_ = nullptr;
    QElapsedTimer countShown_;
};

} // namespace cheheng
