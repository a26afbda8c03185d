#pragma once
// The stake list on paper, printed or as a PDF file: the stake table across pages,
// then the plan at a stated scale (1:500 ... 1:10000) on sheets laid along the route
// in its order (plan_sheets.h), each page with its title block (route, range,
// interval, date, page n of m); the plan pages with a north arrow turned to north,
// a scale bar, a legend and match lines where the sheet's run begins and ends, the
// labels placed off each other, off the marks and the centre line where they can
// be, and never over the arrow, the bar or the legend.
//
// The pages are painted from the route's stream and the plan's drawing alone, with
// no widget, so that a long table is painted beside the window (the job's thread),
// the window answering meanwhile.
#include <QDate>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "plan_sheets.h"
#include "plan_view.h"
#include "route/stakes.h"
#include "stake_list.h"
#include "structures_plan.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace cheheng {

struct StakePrintRequest {
    bool table = true;
    bool plan = true;
    int scale = 1000; // the plan at 1:scale
    bool dms = false; // azimuths in the table
    QString routeName, rangeText, intervalText;
    QDate date;
};

// The scales offered for the plan.
inline const std::vector<int> kPlanScales{500, 1000, 2000, 5000, 10000};

class StakeDocument {
  public:
    // `list` from its start (copied), `rows` its rows (StakeList::countRows);
    // `marks` the stakes drawn on the plan (may be null).
    StakeDocument(StakePrintRequest request, std::shared_ptr<const route::Route> route,
                  std::optional<route::StakeList> list, std::size_t rows, PlanDrawing drawing,
                  std::shared_ptr<const StakeMarks> marks);

    // The page layouts: the table's (portrait) and the plan's (landscape); A4 with
    // 12 mm margins unless set. The pages are counted anew.
    void setPageLayouts(const QPageLayout& table, const QPageLayout& plan);

    int tablePages() const;
    int planPages() const { return static_cast<int>(sheets_.size()); }
    int pageCount() const { return (request_.table ? tablePages() : 0) + (request_.plan ? planPages() : 0); }
    int rowsPerPage() const { return rowsPerPage_; }
    // The plan's sheets, in the order the route passes them.
    const std::vector<PlanSheet>& planSheets() const { return sheets_; }
    // The labels of the plan's page `sheet` as a PDF paints them (its units), the
    // rectangles of its north arrow, scale bar and legend, and its drawing area;
    // for the tests.
    struct PlanPageLayout {
        std::vector<QRectF> labels, furniture;
        QStringList texts;
        QRectF area;
    };
    PlanPageLayout planPageLayout(int sheet) const;

    // The structures drawn on the plan's pages, named in their legend (none before).
    void setStructures(StructureDrawing structures) { structures_ = std::move(structures); }

    // Paints the plan's page `sheet` within `page` (device units, `mm` of them a
    // millimetre), as paint() does; for the tests too.
    void paintPlanPage(QPainter& p, const QRectF& page, int sheet, double mm) const;

    // Paints every page onto `device`, which has not begun. Throws JobCancelled when
    // the control asks to stop (after `onCancel`, which may abort a printer), with
    // the painter ended.
    void paint(QPagedPaintDevice& device, JobControl& control, const std::function<void()>& onCancel = {});

  private:
    void findSheets();
    double titleBlock(QPainter& p, const QRectF& page, const QString& what, int page1, double mm) const;
    void paintTablePage(QPainter& p, const QRectF& page, route::StakeList& list, std::size_t first,
                        std::size_t count, double mm) const;
    // Places (and, with a painter, paints) the labels of a plan page.
    PlanPageLayout planLabels(QPainter* p, QPaintDevice* device, const QRectF& page, int sheet,
                              double mm) const;
    QRectF planAreaOn(const QRectF& page, double mm) const;
    double legendMm() const; // the legend's height, millimetres

    StakePrintRequest request_;
    std::shared_ptr<const route::Route> route_;
    std::optional<route::StakeList> list_;
    std::size_t rows_ = 0;
    PlanDrawing drawing_;
    std::shared_ptr<const StakeMarks> marks_;
    StructureDrawing structures_;
    QPageLayout tableLayout_, planLayout_;
    int rowsPerPage_ = 1;
    QRectF planArea_; // millimetres, within the plan page's paint rectangle
    std::vector<PlanSheet> sheets_;
};

// Writes the document as a PDF file, whole or not at all (a cancel or a failure
// leaves what was there before). Throws JobCancelled, std::runtime_error (Chinese).
void writeStakePdf(const QString& file, StakeDocument& document, JobControl& control);

} // namespace cheheng
