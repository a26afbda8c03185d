// The result log: one result appended to a log of 1 KB and to a log of 4 MB, in the
// window's own text box, shown on a headless screen. Each append is followed by the
// pending window events, so that the relayout and the repaint it causes count.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <cstdlib>
#include <memory>

#include "bench/full_record.h"
#include "bench/ratio_report.h"
#include "core/prompts.h"
#include "log_view.h"
#include "main_window.h"

namespace cheheng {
namespace {

// Counts the paint events of the log's viewport, to show that appends repaint.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    PaintCounter counter;
    Window() {
        Environment env;
        env.programDir = dir.path();
        env.dataDir = dir.filePath(QStringLiteral("data"));
        const QString settings = dir.filePath(QStringLiteral("settings.ini"));
        env.settings = [settings] { return std::make_unique<QSettings>(settings, QSettings::IniFormat); };
        window = std::make_unique<MainWindow>(std::move(env));
        window->log()->viewport()->installEventFilter(&counter);
        window->show();
        QApplication::processEvents();
    }
};
// Made at first use, after the application; gone before it (see main).
std::unique_ptr<Window> gWindow;
Window& window() {
    if (!gWindow) gWindow = std::make_unique<Window>();
    return *gWindow;
}

// The log back to `base` characters, without counting as the user's edit.
void cutTo(LogView* log, int base) {
    QTextDocument* doc = log->document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cut(doc);
    cut.setPosition(base);
    cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    doc->setUndoRedoEnabled(true);
    QApplication::processEvents();
}

void appendTo(benchmark::State& state, std::size_t bytes) {
    LogView* log = window().window->log();
    log->setLogText(bench::resultLogOfBytes(bytes));
    log->moveCaretToEnd();
    QApplication::processEvents();
    const int base = log->document()->characterCount() - 1;
    const std::string result = resultLine("测点桩号P=", 1234.567) +
                               resultLine("测点离主圆曲线距离(-左+右)=", -5.25) + std::string(kCrLf);
    // The log grows by at most this many results before it is cut back.
    constexpr int kBetweenCuts = 32;
    int sinceCut = 0;
    const int paintsBefore = window().counter.paints;
    for (auto _ : state) {
        log->append(result, true);
        QApplication::processEvents();
        if (++sinceCut == kBetweenCuts) {
            state.PauseTiming();
            cutTo(log, base);
            sinceCut = 0;
            state.ResumeTiming();
        }
    }
    state.counters["log_bytes"] = static_cast<double>(bytes);
    state.counters["paints_per_append"] =
        static_cast<double>(window().counter.paints - paintsBefore) / static_cast<double>(state.iterations());
}

void BM_AppendTo1KB(benchmark::State& state) {
    appendTo(state, 1024);
}
void BM_AppendTo4MB(benchmark::State& state) {
    appendTo(state, std::size_t{4} << 20);
}

BENCHMARK(BM_AppendTo1KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendTo4MB)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace cheheng

int main(int argc, char** argv) {
    // Headless unless the caller names a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    using cheheng::bench::Goal;
    const int status = cheheng::bench::runWithRatios(
        argc, argv,
        {{"append to 4 MB log / to 1 KB log", "BM_AppendTo4MB", "BM_AppendTo1KB", Goal::AtMost, 1.5}});
    cheheng::gWindow.reset(); // the window goes before the application
    return status;
}
