#pragma once
// The plan of a route, north up: the centre line coloured by element kind, the
// tangents through the JDs dashed, the key points and every 100 m labelled, a north
// arrow and a scale bar. The wheel zooms about the cursor, a drag pans, a click
// gives the point clicked.
//
// The scene's x is the easting and its y the northing turned down (screen y grows
// downwards), both measured from the route's start, so that the scene's numbers
// stay small however large the coordinates of the survey.
#include <QGraphicsView>
#include <QPainterPath>
#include <memory>
#include <optional>
#include <vector>

#include "route/route.h"

class QGraphicsItem;
class QGraphicsScene;

namespace cheheng {

// The round stations of a route: every `step` metres of shown station, zone by
// zone across station equations, between two internal distances: (distance, value).
std::vector<std::pair<double, double>> roundStations(const route::Route& route, double step, double from,
                                                     double to);

// A step of 1, 2 or 5 times a power of ten at least `least`.
double niceStep(double least);

// What the plan shows of a route, in scene coordinates (metres: x the easting and y
// the northing turned down, from `origin`): the screen's view and the printed plan
// are drawn from it alike.
struct PlanDrawing {
    struct Mark {
        QPointF at;     // on the line
        QPointF normal; // the side its label goes to (a unit vector, screen y down)
        QString label;
        int priority = 0; // 0 key points and JDs, 1 kilometres, 2 hundreds
    };
    route::Point origin;
    QPainterPath lines[3]; // the centre line, by route::ElementKind
    QPolygonF polyline;    // the same points, the whole centre line in its order
    struct Run {
        route::ElementKind kind;
        int first = 0, last = 0; // of polyline, both included: one element
    };
    std::vector<Run> runs;
    QPainterPath tangents;   // through the JDs (a JD table only)
    std::vector<Mark> jds;   // the JDs of the curves
    std::vector<Mark> ticks; // every 100 m of shown station (priority 1 at each kilometre)
    std::vector<Mark> keys;  // the key points, labelled with name and station
    QRectF bounds;           // of the lines and tangents

    QPointF toScene(route::Point p) const { return {p.y - origin.y, -(p.x - origin.x)}; }
    route::Point fromScene(QPointF s) const { return {origin.x - s.y(), origin.y + s.x()}; }
};
PlanDrawing planDrawing(const route::Route& route);

// The colours of the plan, on screen and on paper.
QColor planColour(route::ElementKind kind);
inline const QColor kPlanTangentColour(120, 120, 120);
inline const QColor kPlanKeyColour(0, 110, 40);
inline const QColor kPlanStationColour(60, 60, 60);
inline const QColor kCentreStakeColour(230, 120, 0);
inline const QColor kSideStakeColour(150, 60, 200);

// The stakes of a stake list as the plan shows them: centre stakes and side stakes,
// and the centre stakes' design elevations for the profile.
struct StakeMarks {
    std::vector<route::Point> centre, side;
    std::vector<std::pair<double, double>> elevations; // (internal distance, design elevation)
    QString title;                                     // what list they come from, for the legend
};

class PlanView : public QGraphicsView {
    Q_OBJECT
  public:
    explicit PlanView(QWidget* parent = nullptr);

    // The route to show; `stale` when the tables no longer build it (it is drawn
    // with a notice). A new route is fitted to the window until the user zooms or
    // pans; fit() brings that back.
    void setRoute(std::shared_ptr<const route::Route> route, bool stale);
    const route::Route* route() const { return route_.get(); }

    // The whole route in the window.
    void fit();
    // Zooms by a factor about a point of the viewport, as the wheel does.
    void zoomAbout(double factor, QPoint at);
    double pixelsPerMetre() const;
    // The point of a query, marked with a cross; nullopt removes the mark.
    void markPoint(std::optional<route::Point> point);
    // The stakes of the last stake list; null removes them. They go with their
    // route: a new route removes them.
    void setStakes(std::shared_ptr<const StakeMarks> stakes);
    const StakeMarks* stakes() const { return stakes_.get(); }
    // A drawing of the window's own over the plan (the structures), in the scene's
    // coordinates (drawing()); the view takes it, drops the one before, and drops it
    // with its route. Null removes it.
    void setOverlay(QGraphicsItem* item);
    QGraphicsItem* overlay() const { return overlay_; }
    const PlanDrawing& drawing() const { return drawing_; }

    QPointF toScene(route::Point p) const;
    route::Point fromScene(QPointF s) const;
    // The labels now shown, for the tests: their texts, and where each is.
    QStringList shownLabels() const;
    std::vector<QRect> shownLabelRects() const;
    // Where the legend is drawn: the top left corner of the view, or the bottom
    // right where the route passes the top left more.
    QRect legend() const { return legend_; }

  signals:
    void cursorAt(route::Point point);
    void cursorLeft();
    void clicked(route::Point point);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

  private:
    struct Label {
        QGraphicsItem* item;
        int priority; // 0 shown first (key points, JDs), then kilometres, then hundreds
    };
    void rebuild();
    void addLabel(const QString& text, QPointF at, QPointF normal, int priority, const QColor& colour);
    void declutter();
    QRect legendRect(QPoint corner) const; // corner (0, 0) top left, (1, 1) bottom right
    void placeLegend();
    QRect labelRect(const Label& label) const; // in the viewport
    void scheduleDeclutter();

    QGraphicsScene* scene_;
    std::shared_ptr<const route::Route> route_;
    bool stale_ = false;
    PlanDrawing drawing_;
    QRectF bounds_;
    std::shared_ptr<const StakeMarks> stakes_;
    QGraphicsItem* stakesItem_ = nullptr;
    std::vector<Label> labels_;
    std::vector<QGraphicsItem*> hundredTicks_;
    QGraphicsItem* mark_ = nullptr;
    QGraphicsItem* overlay_ = nullptr;
    QPoint pressAt_;
    bool pressed_ = false, dragged_ = false;
    bool declutterPending_ = false;
    QRect legend_;
    bool followFit_ = true; // fit each new route: the user has not zoomed or panned since the last fit
};

} // namespace cheheng
