#pragma once
// The route window's files: where its route comes from and goes to. Opens a route
// (a route workbook, one alignment of a LandXML file or a set of CSV tables,
// through exchange's readers, the ones the command line uses), saves it as a route
// workbook, exports it as LandXML, keeps the list of recent routes, and notices
// when a file the route was read from has been changed by another program.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "environment.h"
#include "exchange/route_workbook.h"
#include "route_files.h"

class QWidget;

namespace cheheng {

class RouteDocument;

inline const QString kRecentRoutesKey = QStringLiteral("RouteRecent");
constexpr int kRecentRoutes = 8;

class RouteFileController : public QObject {
    Q_OBJECT
  public:
    // `window`: the window whose route it is, over which its dialogs stand (over
    // the window's parent while it is hidden).
    RouteFileController(Environment env, RouteDocument* document, QWidget* window);

    // 打开线路: the files chosen in a dialog, then openSource(). Asks first where a
    // changed route would be dropped.
    void openRoute();
    // Opens a route from its source; false (the route as it was, the reason told)
    // when the source cannot be read. The route's own findings are told, placed in
    // the file, the row and the column (by the file's header) they are about.
    bool openSource(const RouteSource& source);
    // 保存线路: to the route workbook it was read from or last saved to, otherwise as
    // 另存为 (a LandXML file or CSV tables are not written over). 另存为: to a route
    // workbook chosen. Both false when nothing was saved (told why).
    bool saveRoute();
    bool saveRouteAs();
    bool saveRouteTo(const QString& file);
    void exportLandXml();
    // Writes the route to a LandXML file; false (told why) when it cannot.
    bool exportLandXmlTo(const QString& file);

    // Asks, where the route has changed since it was opened or saved, whether to
    // save it first, drop the changes or stay; true when the route may go.
    bool confirmDiscard();
    // The route is no longer the one read from its source (a new route, the
    // window closed).
    void forgetSource();

    // Where the program ends with nobody asked about a changed route: writes the
    // route as it stands into a new workbook "未保存的线路-<date>-<time>.xlsx" in
    // `dir` and gives its path; empty when nothing is changed, the tables do not
    // read, or the file cannot be written.
    QString keepUnsaved(const QString& dir);

    // The sheets a route workbook written carries after the route's own (the
    // structure table).
    void setCarriedSheets(std::function<std::vector<exchange::CarriedSheet>()> sheets) {
        carried_ = std::move(sheets);
    }

    // The recent routes as stored, newest first.
    static QList<RouteSource> recentRoutes(const Environment& env);
    // Where the route's file dialogs start: the folder of its file, else of the
    // last route opened, else the home folder.
    QString folder() const;

    // The files the route was read from: where one has changed on disk since (its
    // time or size), asks whether to read the route again; the window's route stays
    // unless the user says so. True when the route was read again.
    bool checkChangedOnDisk();
    // Where the route came from, while it is the one read from there.
    const std::optional<RouteSource>& source() const { return source_; }

  signals:
    // A route read from its source is in the document (before its findings are told).
    void opened();
    // A line for the window's status bar, shown for `milliseconds`.
    void status(const QString& text, int milliseconds);
    void recentChanged();

  private:
    QWidget* over() const;
    void rememberRecent(const RouteSource& source);
    void rememberStamps();

    struct FileStamp {
        QString file;
        bool exists = false;
        QDateTime modified;
        qint64 size = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& file);

    Environment env_;
    RouteDocument* doc_;
    QWidget* window_;
    std::optional<RouteSource> source_;
    std::vector<FileStamp> stamps_;
    bool askingAboutDisk_ = false;
    std::function<std::vector<exchange::CarriedSheet>()> carried_;
};

} // namespace cheheng
