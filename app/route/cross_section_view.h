#pragma once
// The formation's cross-section at one station: the surface through its break
// points (left to right, looking towards rising stations), each break point with
// its name and design elevation, each part with its width and crossfall, the
// profile's design elevation as a dashed line, and the side slopes leaving the
// edges. Heights are exaggerated to fit; the title names the station, the stage
// of the superelevation and the curve.
//
// CrossSectionPanel puts the view under a station field with buttons stepping
// by a station interval, for a route with a template.
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "route/route.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cheheng {

class CrossSectionView : public QWidget {
    Q_OBJECT
  public:
    explicit CrossSectionView(QWidget* parent = nullptr);

    // The side slopes (1:m) leaving one edge, where the template gives them.
    struct SlopeRatios {
        std::optional<double> fill, cut;
    };
    // The section to draw with its station's text, its profile elevation and each
    // side's slope ratios; nullopt draws `why` instead.
    void setSection(std::optional<route::FormationSection> section, QString station, double profileElevation,
                    SlopeRatios left, SlopeRatios right, QString why = {});
    const std::optional<route::FormationSection>& section() const { return section_; }

    // Where a signed offset and an elevation are drawn (for the tests).
    QPointF toWidget(double offset, double elevation) const;
    // The x of each break point's labels, left edge to right edge: at the point, or
    // spread at least a line's height apart where points crowd.
    std::vector<double> labelColumns() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRectF plotArea() const;

    std::optional<route::FormationSection> section_;
    QString station_, why_;
    double profile_ = 0;
    SlopeRatios left_, right_;
    double x0_ = -1, x1_ = 1, z0_ = 0, z1_ = 1;
};

class CrossSectionPanel : public QWidget {
    Q_OBJECT
  public:
    explicit CrossSectionPanel(QWidget* parent = nullptr);

    void setRoute(std::shared_ptr<const route::Route> route);
    // Shows the station typed in the field; a wrong one is told in the view.
    void showStation();
    // One interval ahead (+1) or back (-1), kept within the route.
    void step(int direction);
    CrossSectionView* view() const { return view_; }
    QLineEdit* stationField() const { return station_; }

  private:
    void show(double distance);

    std::shared_ptr<const route::Route> route_;
    std::optional<double> distance_;
    QLineEdit* station_ = nullptr;
    QLineEdit* interval_ = nullptr;
    CrossSectionView* view_ = nullptr;
};

} // namespace cheheng
