/*
 * Moves a route between the document and its files: a source is read and loaded into the document,
 * or the document's tables are written out as a workbook or LandXML. Opening ends in openSource()
 * and saving in saveRouteTo(); on success both set source_, the file stamps and the recent list
 * together, so that saving, the dialogs' start folder and the check for changes on disk agree on
 * which files the route belongs to. A failed read or write leaves the document and source_ as they
 * were. openSource() replaces the route without asking, so its caller deals with unsaved changes
 * first, as openRoute() does through confirmDiscard().
 */
#include "route_file_controller.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>
#include <QSettings>

#include "exchange/file_diagnostic.h"
#include "exchange/landxml.h"
#include "exchange/route_workbook.h"
#include "file_dialogs.h"
#include "message_box.h"
#include "platform.h"
#include "route_document.h"
#include "shown_text.h"

namespace cheheng {
namespace {

// At most this many messages in one box; the rest are counted.
constexpr int kMessagesShown = 15;

// For 20 messages the first 15 are joined and a last line counts the other 5; with 15 or fewer no
// counting line is added.
QString messageList(const QStringList& messages) {
    QStringList shown = messages.mid(0, kMessagesShown);
    if (messages.size() > kMessagesShown)
        shown << QStringLiteral("……另有 %1 条").arg(messages.size() - kMessagesShown);
    return shown.join(QLatin1Char('\n'));
}

QStringList described(const std::vector<exchange::FileDiagnostic>& diagnostics) {
    QStringList out;
    for (const exchange::FileDiagnostic& d : diagnostics)
        out << qs(exchange::describe(d));
    return out;
}

} // namespace

// The window is also the QObject parent and so deletes the controller with itself. The document is
// held by plain pointer and must outlive every call made here.
RouteFileController::RouteFileController(Environment env, RouteDocument* document, QWidget* window)
    : QObject(window), env_(std::move(env)), doc_(document), window_(window) {}

QWidget* RouteFileController::over() const {
    return window_->isVisible() ? window_ : window_->parentWidget();
}

// Read afresh from the settings when no source is set; the front entry is the latest because
// rememberRecent() prepends.
QString RouteFileController::folder() const {
    if (source_) return QFileInfo(source_->mainFile()).absolutePath();
    const QList<RouteSource> recent = recentRoutes(env_);
    if (!recent.isEmpty()) return QFileInfo(recent.front().mainFile()).absolutePath();
    return QDir::homePath();
}

// Saving counts as permission only when it succeeds: a cancelled save dialog or a failed write
// makes saveRoute() return false, and the caller then keeps the route.
bool RouteFileController::confirmDiscard() {
    if (!doc_->isModified()) return true;
    const QString name = doc_->name().isEmpty() ? QStringLiteral("未命名线路") : doc_->name();
    MessageBox box(QMessageBox::Question, kAppTitle, QStringLiteral("线路“%1”已修改，尚未保存。").arg(name),
                   QMessageBox::NoButton, over());
    box.setObjectName(QStringLiteral("UnsavedRouteQuestion"));
    box.setInformativeText(QStringLiteral("要先把线路保存到线路工作簿（.xlsx）吗？不保存，这些修改将丢失。"));
    QPushButton* save = box.addButton(QStringLiteral("保存(&S)"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    QPushButton* discard = box.addButton(QStringLiteral("放弃修改"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discard"));
    QPushButton* keep = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(save);
    // Escape or closing the box counts as this button, so confirmDiscard() then returns false and
    // nothing is lost.
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == save) return saveRoute();
    return box.clickedButton() == discard;
}

// Without a source saveRoute() goes to saveRouteAs(), and checkChangedOnDisk() returns at once.
// The document itself is not touched.
void RouteFileController::forgetSource() {
    source_.reset();
    stamps_.clear();
}

// ---- Opening ----------------------------------------------------------------------------------

void RouteFileController::openRoute() {
    // Choosing to drop the changes does not yet drop them: they stay in the document until
    // openSource() loads another route, so cancelling a later dialog still keeps them.
    if (!confirmDiscard()) return;
    QFileDialog dialog(over(), QStringLiteral("打开线路"), folder());
    dialog.setObjectName(QStringLiteral("OpenRouteDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("线路文件 (*.xlsx *.xml *.csv)"),
                           QStringLiteral("线路工作簿 (*.xlsx)"), QStringLiteral("LandXML 文件 (*.xml)"),
                           QStringLiteral("CSV 线路表 (*.csv)"), QStringLiteral("所有文件 (*)")});
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QStringList files = dialog.selectedFiles();
    QStringList xml, csv, xlsx;
    for (const QString& f : files) {
        // Lower case makes "A.XLSX" a workbook too. A suffix other than csv or xlsx, possible
        // through the 所有文件 filter, lands in xml and is read as LandXML.
        const QString suffix = QFileInfo(f).suffix().toLower();
        (suffix == QLatin1String("csv") ? csv : suffix == QLatin1String("xlsx") ? xlsx : xml) << f;
    }
    // A workbook or a LandXML file gives a whole route, so it must be the single file chosen:
    // three CSV files pass, while two workbooks or a workbook with a CSV file are refused.
    if ((!xml.isEmpty() || !xlsx.isEmpty()) && (files.size() > 1)) {
        showMessage(over(), QStringLiteral("线路工作簿和 LandXML 文件请单独打开；CSV 线路表可以几个一起选。"),
                    QMessageBox::Warning);
        return;
    }
    RouteSource source;
    if (!xlsx.isEmpty()) {
        source.kind = RouteSource::Kind::Workbook;
        source.file = xlsx.front();
    } else if (!xml.isEmpty()) {
        source.kind = RouteSource::Kind::LandXml;
        source.file = xml.front();
        QStringList errors;
        const QStringList names = landXmlAlignments(source.file, errors);
        if (!errors.isEmpty()) {
            showMessage(over(), QStringLiteral("不能打开此文件，当前线路未改动。\n") + messageList(errors),
                        QMessageBox::Warning);
            return;
        }
        // One alignment is taken without asking. If the file lists none and gives no error, the
        // alignment stays empty and is passed to the reader like that.
        if (names.size() > 1) {
            bool ok = false;
            const QString name = QInputDialog::getItem(
                over(), QStringLiteral("选择线路"),
                QStringLiteral("文件中有 %1 条线路，请选择要打开的一条：").arg(names.size()), names, 0, false,
                &ok);
            if (!ok) return;
            source.alignment = name;
        } else if (names.size() == 1) {
            source.alignment = names.front();
        }
    } else {
        // csv has at least one entry here, since the selection is not empty and the other two
        // lists are, so front() is valid.
        CsvTablesDialog tables(csv, QFileInfo(csv.front()).absolutePath(), over());
        if (tables.exec() != QDialog::Accepted) return;
        source = tables.source();
    }
    openSource(source);
}

// Reading comes before any change to the document, so the failure path can promise that the
// current route is untouched. Findings from building the route do not make it fail: such tables
// are loaded so that they can be corrected in the window.
bool RouteFileController::openSource(const RouteSource& source) {
    const exchange::RouteRead read = readRoute(source);
    if (!read.ok()) {
        showMessage(over(),
                    QStringLiteral("不能打开线路“%1”，当前线路未改动。\n").arg(source.title()) +
                        messageList(described(read.errors)),
                    QMessageBox::Warning);
        return false;
    }
    // The route's own findings, placed in the files they came from by their own
    // headers; the tables will mark them too, by their rows.
    QStringList errors, warnings = described(read.warnings);
    // Built here for its diagnostics alone, which read.place() can tie to the files; the route
    // object is dropped at the end and the document provides its own.
    const route::Built<route::Route> built = route::Route::build(read.tables);
    for (const route::Diagnostic& d : built.errors)
        errors << qs(exchange::describe(read.place(d)));
    for (const route::Diagnostic& d : built.warnings)
        warnings << qs(exchange::describe(read.place(d)));

    doc_->load(read.tables);
    // The source, stamps and recent list are renewed before opened() is emitted, so a listener
    // that asks for source() gets the new one.
    source_ = source;
    rememberStamps();
    rememberRecent(source);
    emit opened();
    // The number in the text counts errors alone, while the list holds errors and then warnings
    // under one limit. With 12 errors and 10 warnings it says 12, shows the errors and 3 warnings,
    // and counts the other 7.
    if (!errors.isEmpty())
        showMessage(over(),
                    QStringLiteral("线路已读入，但有 %1 处错误，已在表中标红，改正后才能计算：\n")
                            .arg(errors.size()) +
                        messageList(errors + warnings),
                    QMessageBox::Warning);
    else if (!warnings.isEmpty())
        showMessage(over(), QStringLiteral("线路已读入。请留意：\n") + messageList(warnings),
                    QMessageBox::Information);
    return true;
}

// ---- Saving and exporting -----------------------------------------------------------------------

bool RouteFileController::saveRoute() {
    if (source_ && source_->kind == RouteSource::Kind::Workbook) return saveRouteTo(source_->file);
    return saveRouteAs();
}

bool RouteFileController::saveRouteAs() {
    // The empty path is never used: with no readable tables saveRouteTo() shows its message and
    // returns before writing. This spares the user a file dialog that could lead to nothing.
    if (!doc_->readTables()) return saveRouteTo({}); // says why there is nothing to save
    const QString suggested = doc_->name().isEmpty() ? QStringLiteral("线路") : doc_->name();
    QFileDialog dialog(over(), QStringLiteral("线路另存为"),
                       QDir(folder()).filePath(suggested + QStringLiteral(".xlsx")));
    dialog.setObjectName(QStringLiteral("SaveRouteDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("线路工作簿 (*.xlsx)")});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    return saveRouteTo(dialog.selectedFiles().front());
}

// Needs tables whose cells read, not a route that builds, so work with errors of geometry can
// still be saved. On failure source_ and the modified mark stay as they were.
bool RouteFileController::saveRouteTo(const QString& file) {
    const std::optional<route::RouteTables>& read = doc_->readTables();
    if (!read) {
        showMessage(over(),
                    doc_->errorCount() > 0
                        ? QStringLiteral("表中有 %1 处错误（标红的单元格读不出），改正后才能保存。")
                              .arg(doc_->errorCount())
                        : QStringLiteral("还没有线路可以保存：平面表是空的。"),
                    QMessageBox::Warning);
        return false;
    }
    // A copy, because the document hands out its tables as const and keeps the route's name apart
    // from them; the name is put in just before writing.
    route::RouteTables tables = *read;
    tables.name = doc_->name().toStdString();
    try {
        // carried_ may not have been set, and calling an empty std::function throws, so an empty
        // list stands in for it.
        exchange::writeRouteWorkbook(platform::toPath(file), tables,
                                     carried_ ? carried_() : std::vector<exchange::CarriedSheet>{});
    } catch (const std::exception& e) {
        showMessage(over(), QStringLiteral("保存线路失败，文件未改动：") + qs(e.what()),
                    QMessageBox::Warning);
        return false;
    }
    // From here on the route belongs to this workbook, even if it came from LandXML or CSV: the
    // next saveRoute() writes to it without a dialog. The stamps are taken after the write, or
    // checkChangedOnDisk() would report the program's own save as a change.
    RouteSource saved;
    saved.kind = RouteSource::Kind::Workbook;
    saved.file = file;
    source_ = saved;
    rememberStamps();
    doc_->markSaved();
    rememberRecent(saved);
    // route() is null where the tables read but the route does not build; the status line then
    // adds that they were saved as they stand.
    emit status(QStringLiteral("已保存线路：") + QDir::toNativeSeparators(file) +
                    (doc_->route() ? QString() : QStringLiteral("（线路有误，已按表中原样保存）")),
                10000);
    return true;
}

void RouteFileController::exportLandXml() {
    // Stricter than saving: LandXML is written from the built route, so tables that merely read
    // are not enough.
    if (!doc_->route()) {
        showMessage(over(),
                    doc_->errorCount() > 0
                        ? QStringLiteral("表中有 %1 处错误，改正后才能导出。").arg(doc_->errorCount())
                        : QStringLiteral("还没有线路可以导出。"),
                    QMessageBox::Warning);
        return;
    }
    const QString suggested = doc_->name().isEmpty() ? QStringLiteral("线路") : doc_->name();
    QFileDialog dialog(over(), QStringLiteral("导出 LandXML"),
                       QDir(folder()).filePath(suggested + QStringLiteral(".xml")));
    dialog.setObjectName(QStringLiteral("ExportLandXmlDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("LandXML 文件 (*.xml)")});
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    exportLandXmlTo(dialog.selectedFiles().front());
}

// Leaves source_ and the modified mark alone, so an export does not count as a save and unsaved
// changes are still asked about afterwards.
bool RouteFileController::exportLandXmlTo(const QString& file) {
    // The shared pointer keeps this route alive through the write and the status text. When it is
    // null the method returns false without a message; exportLandXml() has told the reason before
    // calling.
    const std::shared_ptr<const route::Route> route = doc_->route();
    if (!route) return false;
    try {
        exchange::writeLandXml(platform::toPath(file), *route);
    } catch (const std::exception& e) {
        showMessage(over(), QStringLiteral("导出 LandXML 失败：") + qs(e.what()), QMessageBox::Warning);
        return false;
    }
    emit status(QStringLiteral("已导出 LandXML：") + QDir::toNativeSeparators(file) +
                    (route->sections() ? QStringLiteral("（横断面不写入 LandXML）") : QString()),
                10000);
    return true;
}

// Shows no box, since nobody may be there to answer: an unchanged route, unreadable tables and a
// failed write all give an empty string. It does not mark the document as saved or change source_,
// as this file is a spare copy.
QString RouteFileController::keepUnsaved(const QString& dir) {
    if (!doc_->isModified()) return {};
    const std::optional<route::RouteTables>& read = doc_->readTables();
    if (!read) return {};
    route::RouteTables tables = *read;
    tables.name = doc_->name().toStdString();
    const QString file = QDir(dir).filePath(
        QStringLiteral("未保存的线路-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".xlsx"));
    try {
        // Creates missing parent folders as well, so dir need not exist beforehand.
        QDir().mkpath(dir);
        exchange::writeRouteWorkbook(platform::toPath(file), tables,
                                     carried_ ? carried_() : std::vector<exchange::CarriedSheet>{});
    } catch (const std::exception&) {
        return {};
    }
    return file;
}

// ---- The recent routes --------------------------------------------------------------------------

QList<RouteSource> RouteFileController::recentRoutes(const Environment& env) {
    // A missing key gives an empty list. Entries that RouteSource::fromText() refuses are skipped
    // one by one, so one bad text does not lose the others.
    std::unique_ptr<QSettings> settings = env.settings();
    settings->beginGroup(kSettingsSection);
    const QStringList texts = settings->value(kRecentRoutesKey).toStringList();
    settings->endGroup();
    QList<RouteSource> out;
    for (const QString& t : texts)
        if (std::optional<RouteSource> s = RouteSource::fromText(t)) out << *s;
    return out;
}

// Removing an equal source before prepending moves a reopened route to the front instead of
// listing it twice. With 8 stored and a new one opened the list has 9, the loop writes the first
// 8, and the oldest drops out.
void RouteFileController::rememberRecent(const RouteSource& source) {
    QList<RouteSource> recent = recentRoutes(env_);
    recent.removeAll(source);
    recent.prepend(source);
    QStringList texts;
    for (int k = 0; k < std::min<qsizetype>(recent.size(), kRecentRoutes); ++k)
        texts << recent[k].toText();
    std::unique_ptr<QSettings> settings = env_.settings();
    settings->beginGroup(kSettingsSection);
    settings->setValue(kRecentRoutesKey, texts);
    settings->endGroup();
    // Writes the list out now, before listeners to recentChanged() read it again through their own
    // settings object.
    settings->sync();
    emit recentChanged();
}

// ---- Files changed on disk ----------------------------------------------------------------------

RouteFileController::FileStamp RouteFileController::stampOf(const QString& file) {
    // A missing file keeps the default time and size, so two stamps of it are equal and its
    // absence is told once, not at each check.
    const QFileInfo info(file);
    FileStamp s;
    s.file = file;
    s.exists = info.exists();
    if (s.exists) {
        s.modified = info.lastModified().toUTC();
        s.size = info.size();
    }
    return s;
}

// Must follow every change of source_, since the stamps are compared with no check that they
// belong to it. A CSV source gets one stamp for each of its files.
void RouteFileController::rememberStamps() {
    stamps_.clear();
    if (!source_) return;
    for (const QString& f : source_->files())
        stamps_.push_back(stampOf(f));
}

bool RouteFileController::checkChangedOnDisk() {
    // The boxes below run their own event loop, in which this method can be called again; the flag
    // stops a second question on top of the first.
    if (askingAboutDisk_ || !source_ || stamps_.empty()) return false;
    QStringList changed, gone;
    // A file that was missing and is back again counts as changed, because its stamp differs and
    // it exists now.
    for (FileStamp& s : stamps_) {
        const FileStamp now = stampOf(s.file);
        if (now == s) continue;
        (now.exists ? changed : gone) << QDir::toNativeSeparators(s.file);
    }
    if (changed.isEmpty() && gone.isEmpty()) return false;
    askingAboutDisk_ = true;
    // A copy, since source_ may be reset or replaced while the box is open, and openSource()
    // assigns to source_ from its argument.
    const RouteSource source = *source_;
    bool reload = false;
    // When some files changed and others are gone, the question about the changed ones is the one
    // shown; the message about missing files appears when none changed.
    if (!changed.isEmpty()) {
        // One file gives “a.csv”; three give “a.csv”等 3 个, naming the first.
        const QString names = changed.size() == 1
                                  ? QStringLiteral("“%1”").arg(changed.front())
                                  : QStringLiteral("“%1”等 %2 个").arg(changed.front()).arg(changed.size());
        MessageBox box(QMessageBox::Question, kAppTitle,
                       QStringLiteral("线路文件%1已被其他程序修改。").arg(names), QMessageBox::NoButton,
                       over());
        box.setObjectName(QStringLiteral("RouteChangedOnDisk"));
        box.setInformativeText(doc_->isModified()
                                   ? QStringLiteral("窗口中的线路有尚未保存的修改，重新读入将丢失这些修改。"
                                                    "要重新读入文件中的线路吗？")
                                   : QStringLiteral("要重新读入文件中的线路吗？"));
        QPushButton* again = box.addButton(QStringLiteral("重新读入"), QMessageBox::AcceptRole);
        again->setObjectName(QStringLiteral("reload"));
        QPushButton* keep = box.addButton(QStringLiteral("保留窗口中的线路"), QMessageBox::RejectRole);
        keep->setObjectName(QStringLiteral("keep"));
        // With unsaved changes Enter keeps them; otherwise it reads the files again. Escape keeps
        // the window's route in both cases.
        box.setDefaultButton(doc_->isModified() ? keep : again);
        box.setEscapeButton(keep);
        box.exec();
        reload = box.clickedButton() == again;
    } else {
        showMessage(over(),
                    QStringLiteral("线路文件“%1”已被删除或移走。窗口中的线路保持不变。").arg(gone.front()),
                    QMessageBox::Warning);
    }
    // Asked once for this change: the files as they are now are the ones known.
    rememberStamps();
    bool done = false;
    // confirmDiscard() is not called, as the box has already warned that changes would be lost.
    // The flag stays set meanwhile because openSource() may show messages too. If reading fails
    // the window's route stays and the result is false.
    if (reload) done = openSource(source);
    askingAboutDisk_ = false;
    return done;
}

} // namespace cheheng
