/*
 * Turns one survey point file into another by reading it into memory and having the writer pull
 * the points back one at a time. Paths are checked first, so a bad request ends before the input
 * is read or the output touched. The callback given to the writer copies the next point, applies
 * the caller's change and drives the progress dialog. A cancel or a refused point leaves that
 * callback as an exception, which becomes the error part of the answer. One table of formats
 * supplies both the names offered and the meaning of the format index.
 */
#include "point_file_conversion.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <cmath>

#include "core/number_text.h"
#include "exchange/point_files.h"
#include "geodesy/projection.h"
#include "message_box.h"
#include "platform.h"

namespace cheheng {
namespace {

// For messages: surrounding blanks go, and the result is UTF-8 like the literals it is joined to.
std::string s(const QString& text) {
    return text.trimmed().toStdString();
}

// The point-file formats the conversion reads and writes, in the order offered.
struct PointFileKind {
    const char* name;
    exchange::PointFormat format;
    exchange::PointOrder order;
};
// A row's position is the `format` index callers pass, and pointFileFormatNames() lists the names
// from the same rows. Moving a row therefore changes what an index held elsewhere selects.
constexpr PointFileKind kPointFiles[] = {
    {"CASS .dat（点名,编码,Y,X,H）", exchange::PointFormat::CassDat, exchange::PointOrder::PNEZD},
    {"表格 CSV（点名,编码,X,Y,H）", exchange::PointFormat::SpreadsheetCsv, exchange::PointOrder::PNEZD},
    {"PNEZD", exchange::PointFormat::Controller, exchange::PointOrder::PNEZD},
    {"PENZD", exchange::PointFormat::Controller, exchange::PointOrder::PENZD},
    {"PNE", exchange::PointFormat::Controller, exchange::PointOrder::PNE},
    {"PEN", exchange::PointFormat::Controller, exchange::PointOrder::PEN},
};

// The column order, the comma and GBK are chosen here just for the controller formats; CASS and
// CSV take their own presets and ignore k.order.
exchange::PointFileOptions writeOptions(const PointFileKind& k) {
    exchange::PointFileOptions o =
        k.format == exchange::PointFormat::CassDat ? exchange::cassDatFile()
        : k.format == exchange::PointFormat::SpreadsheetCsv
            ? exchange::spreadsheetCsvFile()
            : exchange::controllerFile(k.order, exchange::Separator::Comma, exchange::Encoding::Gbk);
    o.decimals = 4;
    return o;
}

// Not derived from std::exception, so a cancel is told apart from a failure by its type.
struct Cancelled {};
} // namespace

QStringList pointFileFormatNames() {
    QStringList out;
    for (const PointFileKind& k : kPointFiles)
        out << QString::fromUtf8(k.name);
    return out;
}

CoordinateAnswer convertPointFile(const QString& input, const QString& output, int format,
                                  const std::function<void(double& x, double& y)>& change,
                                  const QString& what, QWidget* parent) {
    if (input.trimmed().isEmpty() || output.trimmed().isEmpty()) return {"请给出输入点文件和输出点文件", {}};
    // The same file under another name (a link) is the same file too.
    const auto same = [](const QFileInfo& a, const QFileInfo& b) {
        if (a.absoluteFilePath() == b.absoluteFilePath()) return true;
        // canonicalFilePath() is empty for a missing file, so without the exists() tests two
        // missing files would count as the same one.
        return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
    };
    if (same(QFileInfo(input), QFileInfo(output)))
        return {"输出点文件不能就是输入点文件（原有的点会丢失）", {}};
    // Clamped to the table: with its six rows, -1 selects row 0 and 9 selects row 5.
    const PointFileKind& kind = kPointFiles[qBound(0, format, int(std::size(kPointFiles)) - 1)];
    // Reading is one step (shown busy), converting and writing point by point.
    QProgressDialog progress(QStringLiteral("正在读取点文件…"), QStringLiteral("取消"), 0, 0, parent);
    progress.setWindowTitle(kAppTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // Reading blocks this thread, so the dialog gets its chance to appear first. A cancel pressed
    // meanwhile is noticed at the first point written.
    QApplication::processEvents();
    const exchange::PointFileReading read =
        exchange::readPointFile(platform::toPath(input), kind.format, kind.order);
    if (read.failure) return {exchange::describe(*read.failure), {}};
    if (read.points.empty()) return {"点文件“" + s(input) + "”中没有能读的点", {}};
    progress.setLabelText(QStringLiteral("正在转换点文件…"));
    progress.setRange(0, int(read.points.size()));
    std::size_t i = 0;
    try {
        exchange::writePointFile(platform::toPath(output), writeOptions(kind), [&](exchange::PointRecord& p) {
            // Returning false tells the writer that there are no more points.
            if (i == read.points.size()) return false;
            // Points 0, 512, 1024 and so on update the dialog and look for a cancel; doing it at
            // each point would slow the conversion.
            if (i % 512 == 0) {
                progress.setValue(int(i));
                QApplication::processEvents();
                if (progress.wasCanceled()) throw Cancelled{};
            }
            p = read.points[i++];
            try {
                // Just x and y are handed over; the rest of the record goes out as read. The size
                // test below is a negated "less than", so a NaN is refused as well.
                change(p.x, p.y);
                // As the command line's results: a scale or shift out of all proportion.
                if (!(std::abs(p.x) < 1e9 && std::abs(p.y) < 1e9))
                    throw geodesy::GeodesyError("换算得的坐标 x=" + plainNumber(p.x) +
                                                " y=" + plainNumber(p.y) +
                                                " 大得不合理（绝对值须小于 10 亿米），请检查参数");
            } catch (const geodesy::GeodesyError& e) {
                // One refused point ends the whole conversion; the message gives its line in the
                // input and its name, so that the user can find it.
                throw std::runtime_error(s(input) + " 第" + std::to_string(p.line) + "行（点 " + p.name +
                                         "）：" + e.what());
            }
            return true;
        });
    } catch (const Cancelled&) {
        return {"已取消点文件转换，输出点文件“" + s(output) + "”没有改动", {}};
    } catch (const std::exception& e) {
        return {std::string(e.what()) + "\n输出点文件没有改动", {}};
    }
    progress.setValue(int(read.points.size()));
    CoordinateAnswer out;
    out.lines.push_back("点文件转换（" + s(what) + "）：" + s(input) + " → " + s(output) + "，" +
                        std::to_string(read.points.size()) + " 个点");
    // Lines that could not be read do not stop the conversion, so they are listed after the count,
    // which leaves them out.
    for (const exchange::FileDiagnostic& d : read.notes)
        out.lines.push_back("注意：" + exchange::describe(d));
    for (const exchange::FileDiagnostic& d : read.skipped)
        out.lines.push_back("未读：" + exchange::describe(d));
    return out;
}

} // namespace cheheng
