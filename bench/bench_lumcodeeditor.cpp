// The profiler's source view on a large file: opening it with the glyphs of
// many lines (the view, the file's per-line model of the selection, the line
// colours and the first paint), then scrolling it a page at a time, each
// page painted. Beside it a plain text edit opens and scrolls the same
// text.
//
// Usage: lumcodeeditor [lines] [lines with glyphs] [pages]
// Links: strix-profiler-views strix-testing

#include "bench/generatedsource.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumcodeeditor.h"
#include "testing/profilegenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Both figures are in milliseconds and stay 0 when no page was scrolled.
struct Scrolling
{
    double median = 0;
    double worst = 0;
};

// Pages down from the top, each painted before the next.
Scrolling scrollPages(QWidget &painted, QScrollBar &bar, int pages)
{
    std::vector<double> times;
    QElapsedTimer timer;
    // The timer restarts for each page, so a time covers one move of the bar and one paint, not
    // the bookkeeping between pages. Once the bar is at its maximum, setValue changes nothing and
    // the remaining rounds time a repaint of the same page.
    for (int i = 0; i < pages; ++i) {
        timer.start();
        bar.setValue(bar.value() + bar.pageStep());
        // repaint() paints before it returns; update() would only queue the work, and no event
        // loop runs here to carry it out.
        painted.repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    Scrolling result;
    if (!times.empty()) {
        // With an even count this is the upper of the two middle times: 200 pages give index 100,
        // the 101st smallest.
        result.median = times[times.size() / 2];
        result.worst = times.back();
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the default has to be in
    // place before that. A platform already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int glyphLines = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int pages = argc > 3 ? std::atoi(argv[3]) : 200;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    // Set before the editor exists. Folded blocks would leave the view less text to scroll than
    // the plain text edit, which shows every line.
    config.getLUMConfig()->setAutoFoldUnsampledBlocks(false);
    const QString path = dir.filePath(QStringLiteral("big.c"));
    if (!writeGeneratedSource(path, lines))
        return 1;

    // One thread per sampled line, every line of the file with glyphs.
    ProfileGenerator::Options options;
    // One sample of one rank, with as many threads as glyph lines, so the loop below has to supply
    // one stack per thread.
    options.samples = 1;
    options.ranks = 1;
    options.threadsPerRank = glyphLines;
    options.stacks.clear();
    const int step = qMax(1, lines / qMax(1, glyphLines));
    for (int i = 0; i < glyphLines; ++i)
        options.stacks.append(QStringLiteral("main@%1:1;work@%1:%2").arg(path).arg(1 + i * step));
    auto profile = ProfileGenerator::profile(options);
    LUMNomenclature nomenclature;
    // The selection gets plain pointers to the nomenclature and the profile. Both are declared
    // earlier, so they are destroyed after it.
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    if (!selection.setProfilerData(profile.get()))
        return 1;

    QElapsedTimer timer;
    timer.start();
    LUMCodeEditor editor(nullptr, path, path, true, QString(), nullptr, false, nullptr);
    // The editor lives on the stack, so a close must not delete it.
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    editor.resize(900, 700);
    const double constructMs = timer.nsecsElapsed() / 1e6;
    editor.profilerDataChanged(&selection, true, false);
    // The timer keeps running from before the constructor, hence the subtraction; openMs below is
    // the total, first paint included.
    const double profileMs = timer.nsecsElapsed() / 1e6 - constructMs;
    editor.show();
    editor.getBaseEditor()->viewport()->repaint();
    editor.getBaseEditor()->extraArea()->repaint();
    const double openMs = timer.nsecsElapsed() / 1e6;
    CodeEditorBaseWidget *base = editor.getBaseEditor();
    const bool coloured = base->lineHighlight(1 + step).isValid();
    const Scrolling view = scrollPages(*base, *base->verticalScrollBar(), pages);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // Reading and decoding the file fall inside the peer's time, because the editor was given only
    // a path and its time covers the loading too.
    timer.restart();
    QPlainTextEdit plain;
    plain.resize(900, 700);
    plain.setPlainText(QString::fromUtf8(file.readAll()));
    plain.show();
    plain.viewport()->repaint();
    const double plainOpenMs = timer.nsecsElapsed() / 1e6;
    const Scrolling peer = scrollPages(plain, *plain.verticalScrollBar(), pages);

    std::printf("open %d lines with glyphs on %d (%s): %.1f ms; plain text edit %.1f ms "
                "(ratio %.1f; goal: under 500 ms)\n",
                lines, glyphLines, coloured ? "coloured" : "NOT coloured", openMs, plainOpenMs,
                plainOpenMs > 0 ? openMs / plainOpenMs : 0.0);
    std::printf("  of which the file read into the view %.1f ms, the profile's glyphs and "
                "colours %.1f ms\n",
                constructMs, profileMs);
    std::printf("page scrolled and painted: median %.2f ms, worst %.2f ms; plain text edit "
                "median %.2f ms, worst %.2f ms (ratio %.1f; goal: under 16 ms)\n",
                view.median, view.worst, peer.median, peer.worst,
                peer.median > 0 ? view.median / peer.median : 0.0);
    // The goals are only printed: a slow run still exits with 0, and 1 means that the setup
    // failed.
    return 0;
}
