#pragma once
// The profile of a route: design elevation against station, the grade lines
// between the PVIs dashed, the vertical curves in their own colour, each PVI with
// its station, elevation and radius in a band at the top of the frame, and each
// grade with its slope and length in a band at its foot, as many as there is room
// for (labels never leave the frame nor cover one another). The stations shown
// zoom about the cursor with the wheel and pan by dragging; fit() shows the whole
// profile again. The elevations always fill the frame for the stations shown: the
// vertical exaggeration this gives is written below the frame.
#include <QWidget>
#include <memory>
#include <optional>

#include "label_layout.h"
#include "route/route.h"

namespace cheheng {

struct StakeMarks;

class ProfileView : public QWidget {
    Q_OBJECT
  public:
    explicit ProfileView(QWidget* parent = nullptr);

    // A new route keeps the stations shown where they still lie on its profile
    // and the user has zoomed or panned; otherwise it is fitted.
    void setRoute(std::shared_ptr<const route::Route> route, bool stale);
    // The station of a query, marked with a line; nullopt removes it.
    void markDistance(std::optional<double> distance);
    // The design elevations of the last stake list's centre stakes, as dots on the
    // design line; null removes them. A new route removes them.
    void setStakes(std::shared_ptr<const StakeMarks> stakes);
    const StakeMarks* stakes() const { return stakes_.get(); }

    // The whole profile in the frame.
    void fit();
    // Zooms the stations by a factor (> 1 in) about a point of the widget, as the
    // wheel does; pans by pixels, as a drag does.
    void zoomAbout(double factor, double x);
    void panBy(double pixels);
    // The stations shown.
    double shownFrom() const { return v0_; }
    double shownTo() const { return v1_; }

    // Where a distance and an elevation are drawn, and back (for the tests).
    QPointF toWidget(double distance, double elevation) const;
    double distanceAt(double x) const;
    // The frame the profile is drawn in, and the labels placed in it now.
    QRectF frame() const;
    std::vector<PlacedLabel> pviLabels() const;
    std::vector<PlacedLabel> gradeLabels() const;
    // Vertical exaggeration: pixels a metre of height over pixels a metre of length.
    double exaggeration() const;
    QString exaggerationText() const;

  signals:
    // The distance under the cursor, within the profile.
    void cursorAt(double distance);
    void cursorLeft();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct Bands {
        QRectF labels, drawing, grades;
        int labelRows = 1, labelLines = 1;
    };
    Bands bands() const;
    QRectF drawingArea() const { return bands().drawing; }
    void showStations(double from, double to);
    void findElevations();
    QFont labelFont() const;

    std::shared_ptr<const route::Route> route_;
    bool stale_ = false;
    std::optional<double> mark_;
    std::shared_ptr<const StakeMarks> stakes_;
    double d0_ = 0, d1_ = 1; // the profile's stations
    double v0_ = 0, v1_ = 1; // the stations shown
    double z0_ = 0, z1_ = 1; // the elevations shown
    bool fitted_ = true;     // the user has not zoomed or panned since the last fit
    std::optional<double> dragFrom_;
    double lineHeight_ = 14; // of the labels' font
};

} // namespace cheheng
