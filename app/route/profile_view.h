#pragma once
// The profile of a route: design elevation against station, the grade lines
// between the PVIs dashed, the vertical curves in their own colour, each PVI with
// its station, elevation and radius, and each grade with its slope and length.
// The whole profile fills the widget; elevations are exaggerated to fit.
#include <QWidget>
#include <memory>
#include <optional>

#include "route/route.h"

namespace cheheng {

struct StakeMarks;

class ProfileView : public QWidget {
    Q_OBJECT
  public:
    explicit ProfileView(QWidget* parent = nullptr);

    void setRoute(std::shared_ptr<const route::Route> route, bool stale);
    // The station of a query, marked with a line; nullopt removes it.
    void markDistance(std::optional<double> distance);
    // The design elevations of the last stake list's centre stakes, as dots on the
    // design line; null removes them. A new route removes them.
    void setStakes(std::shared_ptr<const StakeMarks> stakes);
    const StakeMarks* stakes() const { return stakes_.get(); }

    // Where a distance and an elevation are drawn, and back (for the tests).
    QPointF toWidget(double distance, double elevation) const;
    double distanceAt(double x) const;

  signals:
    // The distance under the cursor, within the profile.
    void cursorAt(double distance);
    void cursorLeft();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QRectF plotArea() const;
    void findRange();

    std::shared_ptr<const route::Route> route_;
    bool stale_ = false;
    std::optional<double> mark_;
    std::shared_ptr<const StakeMarks> stakes_;
    double d0_ = 0, d1_ = 1, z0_ = 0, z1_ = 1;
};

} // namespace cheheng
