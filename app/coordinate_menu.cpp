/*
 * Offers the coordinate computations as a menu and connects each entry to a dialog that gathers
 * texts and passes them to a query function. An action's object name is the key throughout:
 * triggering it looks up the dialog under that name, and make() builds it the first time.
 * Computations that depend on a coordinate system ask systemInUse() at each run, which prefers the
 * route's system to the stored default, and their answers open with a line saying which was used.
 * The default is written by the settings dialog and read back through the same item reader that
 * checks its input.
 */
#include "coordinate_menu.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QSettings>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "geodesy/four_parameter.h"
#include "geodesy/projection.h"
#include "geodesy/system_items.h"
#include "point_file_conversion.h"

namespace cheheng {
namespace {

using Kind = CoordinateField::Kind;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}
// Trims as well as converting, so blanks around a typed number or name do not reach the parsers.
// Multi-line fields are converted with toStdString() directly and keep their text whole.
std::string s(const QString& text) {
    return text.trimmed().toStdString();
}

// Holds the default system as a list of strings. The dialogs' own texts lie beside it, under
// "coordinates/" and the action's name.
const QString kSystemKey = QStringLiteral("coordinates/system");

// The answer with the line that names the system's source in front.
CoordinateAnswer namingSource(CoordinateAnswer answer, const std::string& source) {
    // An error, or an answer without lines, passes through unchanged, so the source is named only
    // above an actual result.
    if (answer.error.empty() && !answer.lines.empty()) answer.lines.insert(answer.lines.begin(), source);
    return answer;
}

} // namespace

// The window is the parent of this object, of the menu and of the dialogs, so they are destroyed
// with it.
CoordinateMenu::CoordinateMenu(Environment env, Dialogue& log, QWidget* window)
    : QObject(window), env_(std::move(env)), log_(log), window_(window) {
    menu_ = new QMenu(QStringLiteral("坐标(&C)"), window);
    menu_->setObjectName(QStringLiteral("mnuCoord"));
    menu_->menuAction()->setObjectName(QStringLiteral("mnuCoord"));
    // Entries appear in this order, and an empty name stands for a separator. A name added here
    // needs its own branch in make(), where an unmatched name gets the point file dialog.
    const std::pair<const char*, const char*> items[] = {
        {"mnuCoordSystem", "坐标系设置(&S)..."},
        {"", ""},
        {"mnuCoordForward", "高斯投影正算 B,L→x,y(&F)..."},
        {"mnuCoordInverse", "高斯投影反算 x,y→B,L(&I)..."},
        {"mnuCoordRezone", "换带(&Z)..."},
        {"mnuCoordGround", "平面与地面距离、长度变形(&D)..."},
        {"", ""},
        {"mnuCoordFour", "四参数(&4)..."},
        {"mnuCoordSeven", "七参数(&7)..."},
        {"mnuCoordSevenSolve", "七参数求解(&8)..."},
        {"mnuCoordGeocentric", "大地坐标与空间直角坐标(&G)..."},
        {"", ""},
        {"mnuCoordPointFile", "点文件转换(&P)..."},
    };
    for (const auto& [name, text] : items) {
        if (!*name) {
            menu_->addSeparator();
            continue;
        }
        QAction* a = menu_->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(name));
        const QString key = QString::fromUtf8(name);
        // The key is captured by value because the connection outlives the loop. Raising and
        // activating matter when the dialog is already open behind another window, where show()
        // alone changes nothing.
        connect(a, &QAction::triggered, this, [this, key] {
            CoordinateDialog* d = dialog(key);
            d->show();
            d->raise();
            d->activateWindow();
        });
    }
}

// Falls back to a default-constructed CoordinateSystem when there are no settings or the stored
// items do not make up a system, so callers get a system in either case.
geodesy::CoordinateSystem CoordinateMenu::projectSystem() const {
    std::unique_ptr<QSettings> settings = env_.settings ? env_.settings() : nullptr;
    if (!settings) return {};
    const QStringList stored = settings->value(kSystemKey).toStringList();
    std::vector<geodesy::SystemItem> items;
    for (const QString& pair : stored) {
        // Splits at the first tab: "带宽\t3" gives the name 带宽 and the value 3. The third member, 0,
        // is a placeholder here, as stored items have no source line to give.
        const qsizetype tab = pair.indexOf(QLatin1Char('\t'));
        items.push_back({s(pair.left(tab)), s(pair.mid(tab + 1)), 0});
    }
    const geodesy::SystemReading r = geodesy::readSystemItems(items);
    return r.system.value_or(geodesy::CoordinateSystem{});
}

// Writes one string per item, name and value parted by a tab, which is the form projectSystem()
// splits again. Without settings the call has no effect.
void CoordinateMenu::setProjectSystem(const geodesy::CoordinateSystem& system) {
    QStringList stored;
    for (const geodesy::SystemItem& item : geodesy::systemItems(system))
        stored << q(item.name) + QLatin1Char('\t') + q(item.value);
    if (std::unique_ptr<QSettings> settings = env_.settings ? env_.settings() : nullptr)
        settings->setValue(kSystemKey, stored);
}

CoordinateMenu::SystemInUse CoordinateMenu::systemInUse() const {
    // The route comes first, but both the callback and its result may be empty; either way control
    // falls through to the stored default.
    if (routeSystem_)
        if (const auto route = routeSystem_()) {
            const QString name = route->second.isEmpty() ? QStringLiteral("（未命名）") : route->second;
            return {route->first, "所用坐标系：线路“" + s(name) + "”的坐标系"};
        }
    return {projectSystem(), "所用坐标系：程序的默认坐标系（坐标系设置）"};
}

// Each dialog is made once and then reused, so it keeps what was typed while the window lives. The
// settings dialog therefore shows the stored system as it was at its first opening, and later
// whatever its fields last held.
CoordinateDialog* CoordinateMenu::dialog(const QString& name) {
    auto it = dialogs_.find(name);
    if (it == dialogs_.end()) it = dialogs_.emplace(name, make(name)).first;
    return it->second;
}

CoordinateDialog* CoordinateMenu::make(const QString& name) {
    using F = CoordinateField;
    // Captures by reference, which is sound because it is called only while make() runs. The
    // compute functions live on in the dialogs and so capture this and widthText by value instead.
    const auto dialogOf = [&](const char* title, std::vector<F> fields, CoordinateDialog::Compute compute) {
        auto* d = new CoordinateDialog(QString::fromUtf8(title), QStringLiteral("coordinates/") + name,
                                       std::move(fields), std::move(compute), env_, log_, window_);
        // Replaces the leading "mnu": mnuCoordForward gives dlgCoordForward.
        d->setObjectName(QStringLiteral("dlg") + name.mid(3));
        return d;
    };
    const QStringList widths{QStringLiteral("3°"), QStringLiteral("6°"), QStringLiteral("任意带")};
    // Turns the index of a choice in widths into the zone width as text: "0" gives "3", "1" gives
    // "6", and "2", the free zone, gives "0". The order of widths and these cases must change
    // together.
    const auto widthText = [](const QString& index) {
        return index == QLatin1String("0") ? std::string("3") : index == QLatin1String("1") ? "6" : "0";
    };

    if (name == QLatin1String("mnuCoordSystem")) {
        const geodesy::CoordinateSystem now = projectSystem();
        // Index 4 is the custom entry, kept when the current ellipsoid's name matches none of the
        // named ones. A match uses its index in namedEllipsoids() directly as the choice's index,
        // so the order of that list and of the choices below must agree.
        int ellipsoid = 4;
        const auto& named = geodesy::namedEllipsoids();
        for (std::size_t i = 0; i < named.size(); ++i)
            if (named[i].name == now.ellipsoid.name) ellipsoid = int(i);
        // Writes the shortest digits that read back as the same double, so a field left untouched
        // does not shift the value when the system is set again.
        const auto num = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
        const geodesy::LocalGrid grid = now.localGrid.value_or(geodesy::LocalGrid{});
        // The keys are empty because these values are kept as one system by setProjectSystem(),
        // not as separate dialog texts. The compute function below reads them by position, v[0] to
        // v[14], so adding or moving a field means renumbering it there.
        std::vector<F> fields = {
            {"",
             "椭球",
             QString::number(ellipsoid),
             {"CGCS2000", "WGS 84", "北京54（Krassovsky）", "西安80（IAG 1975）", "自定义"}},
            {"", "长半轴 a（自定义，米）", num(now.ellipsoid.a)},
            {"", "扁率倒数 1/f（自定义）", num(now.ellipsoid.inverseFlattening)},
            {"", "中央子午线（度或度分秒）", num(now.centralMeridian)},
            {"", "带宽",
             QString::number(now.zoneWidth == 3   ? 0
                             : now.zoneWidth == 6 ? 1
                                                  : 2),
             widths},
            {"", "中央子午线比例因子 k0", num(now.scale)},
            {"", "东偏（米）", num(now.falseEasting)},
            {"", "北偏（米）", num(now.falseNorthing)},
            {"", "y 前加带号", now.zoneInY ? "1" : "0", {"否", "是"}},
            {"", "投影面高（米，抵偿面或测区平均高）", num(now.projectionHeight)},
            {"", "局部网（四参数）", now.localGrid ? "1" : "0", {"无", "有"}},
            {"", "局部网 x0（米）", num(grid.x0)},
            {"", "局部网 y0（米）", num(grid.y0)},
            {"", "局部网旋转角 θ（自北向东为正）", num(grid.rotationDeg)},
            {"", "局部网尺度 m", num(grid.scale)},
        };
        CoordinateDialog* d = dialogOf("坐标系设置", std::move(fields), [this](const QStringList& v) {
            const char* ellipsoids[] = {"CGCS2000", "WGS 84", "北京54", "西安80", "自定义"};
            // The item names must be those readSystemItems() knows. The choices are passed on as
            // values of their own rather than by their captions: index 2 of the ellipsoid is sent
            // as 北京54, without the bracketed name shown in the list.
            std::vector<geodesy::SystemItem> items = {{"椭球", ellipsoids[qBound(0, v[0].toInt(), 4)]},
                                                      {"长半轴a", s(v[1])},
                                                      {"扁率倒数", s(v[2])},
                                                      {"中央子午线", s(v[3])},
                                                      {"带宽", v[4] == QLatin1String("0")   ? "3"
                                                               : v[4] == QLatin1String("1") ? "6"
                                                                                            : "任意"},
                                                      {"比例因子", s(v[5])},
                                                      {"东偏", s(v[6])},
                                                      {"北偏", s(v[7])},
                                                      {"y前加带号", v[8] == QLatin1String("1") ? "是" : "否"},
                                                      {"投影面高", s(v[9])}};
            // The four grid values are passed on only when the grid is switched on; otherwise
            // whatever stands in their fields is ignored, even if it is no number.
            if (v[10] == QLatin1String("1"))
                for (const auto& [item, value] : {std::pair{"局部网x0", v[11]},
                                                  {"局部网y0", v[12]},
                                                  {"局部网旋转角", v[13]},
                                                  {"局部网尺度", v[14]}})
                    items.push_back({item, s(value)});
            const geodesy::SystemReading r = geodesy::readSystemItems(items);
            if (!r.system) {
                std::string why;
                // Joins the errors one per line, so that a single message box shows all of them
                // and the user can correct several fields at once.
                for (const auto& e : r.errors)
                    why += (why.empty() ? "" : "\n") + e.text;
                return CoordinateAnswer{why, {}};
            }
            // Reached only with a complete system, so a refused entry leaves the stored one in
            // place. Dialogs already open use the new default at their next run, unless a route
            // supplies its own system.
            setProjectSystem(*r.system);
            return CoordinateAnswer{{}, {"坐标系：" + geodesy::describe(*r.system)}};
        });
        d->setActionText(QStringLiteral("设定"));
        return d;
    }
    if (name == QLatin1String("mnuCoordForward"))
        return dialogOf("高斯投影正算",
                        {{"b", "B（纬度）", "30°00′00″"},
                         {"l", "L（经度）", "117°00′00″"},
                         {"form", "角度写法", "0", {"度分秒或十进制度", "度.分秒（30.45254425）"}}},
                        [this](const QStringList& v) {
                            // Asked inside the compute function and not when the dialog is made,
                            // since the dialog outlives changes of route and of default. One call
                            // supplies both system and source, so the line shown names the system
                            // that was used.
                            const SystemInUse u = systemInUse();
                            return namingSource(
                                forwardQuery(u.system, s(v[0]), s(v[1]), v[2] == QLatin1String("1")),
                                u.source);
                        });
    if (name == QLatin1String("mnuCoordInverse"))
        return dialogOf("高斯投影反算", {{"x", "x（北坐标）", "3320000"}, {"y", "y（东坐标）", "500000"}},
                        [this](const QStringList& v) {
                            const SystemInUse u = systemInUse();
                            return namingSource(inverseQuery(u.system, s(v[0]), s(v[1])), u.source);
                        });
    if (name == QLatin1String("mnuCoordRezone"))
        return dialogOf("换带",
                        {{"meridian", "目标中央子午线", "120"},
                         {"width", "目标带宽", "0", widths},
                         {"x", "x（北坐标）", "3320000"},
                         {"y", "y（东坐标）", "640000"}},
                        [this, widthText](const QStringList& v) {
                            const SystemInUse u = systemInUse();
                            return namingSource(
                                rezoneQuery(u.system, s(v[0]), widthText(v[1]), s(v[2]), s(v[3])), u.source);
                        });
    if (name == QLatin1String("mnuCoordGround"))
        return dialogOf("平面与地面距离、长度变形",
                        {{"x1", "点1 x", "3320000"},
                         {"y1", "点1 y", "500000"},
                         {"h1", "点1 大地高 H（米）", "0"},
                         {"x2", "点2 x", "3321000"},
                         {"y2", "点2 y", "500000"},
                         {"h2", "点2 大地高 H（米）", "0"}},
                        [this](const QStringList& v) {
                            // Hands over the texts in field order: x1, y1, h1, then x2, y2, h2.
                            // Reordering the fields would swap coordinates without any error here.
                            std::vector<std::string> f;
                            for (const QString& t : v)
                                f.push_back(s(t));
                            const SystemInUse u = systemInUse();
                            return namingSource(groundQuery(u.system, f), u.source);
                        });
    // Works from the common points alone, so it captures nothing and names no coordinate system in
    // its answer.
    if (name == QLatin1String("mnuCoordFour"))
        return dialogOf("四参数", {{"points", "公共点（每行：点名,x,y,x′,y′）", "", {}, Kind::Lines}},
                        [](const QStringList& v) { return fourParameterQuery(v[0].toStdString()); });
    if (name == QLatin1String("mnuCoordSeven"))
        // The convention has no settings key: it is chosen in every session, never
        // carried over unseen.
        return dialogOf("七参数（布尔莎）",
                        {{"",
                          "旋转约定",
                          "0",
                          {"（请选择）", "位置矢量（Position Vector）", "坐标框架（Coordinate Frame）"}},
                         {"tx", "tx（米）", "0"},
                         {"ty", "ty（米）", "0"},
                         {"tz", "tz（米）", "0"},
                         {"rx", "rx（角秒）", "0"},
                         {"ry", "ry（角秒）", "0"},
                         {"rz", "rz（角秒）", "0"},
                         {"ppm", "尺度 s（ppm）", "0"},
                         {"X", "X（米）", "0"},
                         {"Y", "Y（米）", "0"},
                         {"Z", "Z（米）", "0"},
                         {"way", "方向", "0", {"正算 X→X′", "反算 X′→X"}}},
                        [](const QStringList& v) {
                            // The positions follow the field list: v[0] is the convention, v[1] to
                            // v[7] are the seven parameters, v[8] to v[10] the point and v[11] the
                            // direction. The convention goes on as its index, where 0 is the
                            // prompt "（请选择）" and means that none was chosen.
                            std::vector<std::string> p, x;
                            for (int i = 1; i <= 7; ++i)
                                p.push_back(s(v[i]));
                            for (int i = 8; i <= 10; ++i)
                                x.push_back(s(v[i]));
                            return sevenParameterQuery(v[0].toInt(), p, x, v[11] == QLatin1String("1"));
                        });
    if (name == QLatin1String("mnuCoordSevenSolve"))
        return dialogOf(
            "七参数求解",
            {{"",
              "旋转约定",
              "0",
              {"（请选择）", "位置矢量（Position Vector）", "坐标框架（Coordinate Frame）"}},
             {"points", "公共点（每行：点名,X,Y,Z,X′,Y′,Z′）", "", {}, Kind::Lines}},
            [](const QStringList& v) { return sevenParameterSolveQuery(v[0].toInt(), v[1].toStdString()); });
    if (name == QLatin1String("mnuCoordGeocentric"))
        return dialogOf("大地坐标与空间直角坐标",
                        {{"way", "方向", "0", {"B,L,H → X,Y,Z", "X,Y,Z → B,L,H"}},
                         {"first", "B（纬度）或 X（米）", "30°00′00″"},
                         {"second", "L（经度）或 Y（米）", "117°00′00″"},
                         {"third", "大地高 H 或 Z（米）", "0"}},
                        [this](const QStringList& v) {
                            // The direction is the first field, so the values begin at v[1]. The
                            // same three fields hold B, L, H or X, Y, Z according to it.
                            const SystemInUse u = systemInUse();
                            return namingSource(geocentricQuery(u.system, s(v[1]), s(v[2]), s(v[3]),
                                                                v[0] == QLatin1String("1")),
                                                u.source);
                        });
    // mnuCoordPointFile
    const QStringList formats = pointFileFormatNames();
    return dialogOf(
        "点文件转换",
        {{"input", "输入点文件", "", {}, Kind::OpenFile},
         {"format", "格式（输入与输出）", "0", formats},
         {"change", "换算", "0", {"换带（经 B,L 到目标带）", "四参数 x′ = x0 + m(x cos θ − y sin θ)…"}},
         {"meridian", "目标中央子午线（换带）", "120"},
         {"width", "目标带宽（换带）", "0", widths},
         {"four", "四参数 x0,y0,θ,m", "0,0,0,1"},
         {"output", "输出点文件", "", {}, Kind::SaveFile}},
        [this, widthText](const QStringList& v) -> CoordinateAnswer {
            const SystemInUse u = systemInUse();
            const geodesy::CoordinateSystem from = u.system;
            try {
                // The target starts as a copy of the system in use, so it keeps the ellipsoid,
                // offsets and scale, and then takes its own meridian and width. The local grid is
                // dropped, since it belongs to the source coordinates.
                if (v[2] == QLatin1String("0")) {
                    geodesy::CoordinateSystem to = from;
                    to.localGrid.reset();
                    const AngleParse m = parseAngle(s(v[3]));
                    // Returns before convertPointFile() is called, so a mistyped meridian touches
                    // no file.
                    if (!m.degrees) return {"目标中央子午线：" + m.error, {}};
                    to.centralMeridian = *m.degrees;
                    // std::stoi cannot fail here, as widthText() returns "3", "6" or "0".
                    to.zoneWidth = std::stoi(widthText(v[4]));
                    if (to.zoneWidth == 0) to.zoneInY = false;
                    // Both projections are built once for the whole file. The function passed
                    // below refers to them by reference, so it must not be kept beyond the call.
                    const geodesy::Projection a(from), b(to);
                    return namingSource(convertPointFile(
                                            v[0], v[6], v[1].toInt(),
                                            [&](double& x, double& y) {
                                                // Both coordinates are computed before either is
                                                // overwritten, because the new y depends on the old
                                                // x.
                                                const geodesy::PlanePoint p = geodesy::changeZone(a, b, x, y);
                                                x = p.x;
                                                y = p.y;
                                            },
                                            q("换带至 " + geodesy::describe(to)),
                                            QApplication::activeWindow()),
                                        u.source);
                }
                // Expects exactly four parts: "0,0,0,1" passes, while "0,0,0" or a number written
                // with a decimal comma is refused. Blanks around a part are trimmed by s() before
                // parsing.
                const QStringList parts = v[5].split(QLatin1Char(','));
                if (parts.size() != 4) return {"四参数应为“x0,y0,θ,m”", {}};
                const auto gx = parseNumber(s(parts[0])), gy = parseNumber(s(parts[1]));
                const AngleParse t = parseAngle(s(parts[2]));
                const auto m = parseNumber(s(parts[3]));
                // The tests for missing values come first, so that *m is read only when it exists.
                // Writing !(*m > 0) also refuses a NaN, which *m <= 0 would let through.
                if (!gx || !gy || !t.degrees || !m || !(*m > 0))
                    return {"四参数应为“x0,y0,θ,m”（m 为正）", {}};
                const geodesy::LocalGrid g{*gx, *gy, *t.degrees, *m};
                // No source line is added here, since this change uses the four typed parameters
                // and not the coordinate system. With "0,0,0,1" the formula in the choice's text
                // gives x′ = 0 + 1·(x·1 − y·0) = x.
                return convertPointFile(
                    v[0], v[6], v[1].toInt(),
                    [&](double& x, double& y) {
                        const geodesy::PlaneXY p = geodesy::applyFourParameter(g, {x, y});
                        x = p.x;
                        y = p.y;
                    },
                    q("四参数 x0=" + plainNumber(g.x0) + " y0=" + plainNumber(g.y0) +
                      " θ=" + formatDms(g.rotationDeg, 5) + " m=" + plainNumber(g.scale)),
                    QApplication::activeWindow());
            } catch (const geodesy::GeodesyError& e) {
                // Makes a geodesy failure an ordinary error of the dialog, shown in its message
                // box. Exceptions of other types are not caught here or in
                // CoordinateDialog::compute().
                return {e.what(), {}};
            }
        });
}

} // namespace cheheng
