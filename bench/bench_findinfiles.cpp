// Links: strix-editor strix-testing
// The find-in-files dialog under many hits, with the real finder behind the
// in-process portal over generated files:
//  - a search that reports [hits] hits: its total time and the longest turns
//    of the event loop, in wall and processor time (goal: no turn over
//    100 ms), as a zero-interval timer measures the gaps, the dialog shown
//    and its results sorted by name;
//  - a stop in the middle of such a search: the time from the press of the
//    button to the next turn of the event loop (goal: under 200 ms), and
//    that no hit arrives after it;
//  - the results model alone: [hits] hits added in batches of 2,000, the
//    longest batch.
// Each figure is the best of several rounds. Run with the offscreen platform
// (QT_QPA_PLATFORM=offscreen) where there is no display.
//
// Usage: findinfiles [hits] [files] [rounds]

#include "benchutil.h"
#include "common/editor/findinfilesdialog.h"
#include "common/editor/findinfilesmodel.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "testing/inprocessportal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct SearchResult
{
    double seconds = 0;
    TurnTimes turns;
    int rows = 0;
};

SearchResult fullSearch(FindInFilesDialog &dialog)
{
    SearchResult result;
    QEventLoop loop;
    QObject::connect(&dialog, &FindInFilesDialog::searchFinished, &loop, &QEventLoop::quit);
    TurnMeter turns;
    QElapsedTimer total;
    total.start();
    turns.start();
    dialog.startSearchForString(QStringLiteral("needle"));
    turns.turn();
    loop.exec();
    turns.stop();
    result.seconds = msSince(total) / 1000.0;
    result.turns = turns;
    result.rows = dialog.resultsModel()->rowCount();
    return result;
}

struct StopResult
{
    double stopMs = -1;
    int rowsAtStop = 0;
    int rowsAfter = 0;
};

// Stops the search once it has reported about half of the hits.
StopResult stopHalfway(FindInFilesDialog &dialog, int expectedHits)
{
    StopResult result;
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("mSearchButton"));
    QEventLoop loop;
    QElapsedTimer sinceStop;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        FindInFilesModel *model = dialog.resultsModel();
        if (!dialog.isSearching() || model->rowCount() + model->pendingHits() < expectedHits / 2)
            return;
        watch.stop();
        sinceStop.start();
        button->click();
        result.rowsAtStop = model->rowCount();
        // The next turn of the event loop ends the measure.
        QTimer::singleShot(0, &loop, [&] {
            result.stopMs = msSince(sinceStop);
            // Let whatever the stopped finder still had queued run.
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
        });
    });
    QObject::connect(&dialog, &FindInFilesDialog::searchFinished, &loop, &QEventLoop::quit);
    watch.start();
    dialog.startSearchForString(QStringLiteral("needle"));
    loop.exec();
    watch.stop();
    result.rowsAfter = dialog.resultsModel()->rowCount();
    return result;
}

double modelBatches(int hits)
{
    FindInFilesModel model;
    model.sort(FindInFilesModel::NameColumn);
    double longest = 0;
    const int batch = 2000;
    for (int done = 0; done < hits;) {
        const int count = std::min(batch, hits - done);
        for (int i = 0; i < count; ++i, ++done)
            model.addHit(QStringLiteral("/src/dir%1/file%2.c").arg(done % 37).arg(done % 1013),
                         done, QStringLiteral("    int needle = %1;").arg(done));
        QElapsedTimer timer;
        timer.start();
        model.commit();
        longest = std::max(longest, msSince(timer));
    }
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int hits = argument(argc, argv, 1, 100000);
    const int files = argument(argc, argv, 2, 200);
    const int rounds = argument(argc, argv, 3, 3);

    if (!Portal::setLocalPortal(new InProcessPortal)) {
        std::fprintf(stderr, "cannot install the in-process portal\n");
        return 1;
    }
    QTemporaryDir dir;
    ProjectFilesIndex index;
    const int perFile = std::max(1, hits / files);
    int written = 0;
    for (int f = 0; f < files && written < hits; ++f) {
        const QString path = dir.filePath(QStringLiteral("d%1/source%2.c").arg(f % 10).arg(f));
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        const int here = f == files - 1 ? hits - written : std::min(perFile, hits - written);
        QByteArray content;
        for (int line = 0; line < here; ++line)
            content += "    value = compute(needle, " + QByteArray::number(line) + ");\n"
                       "    // no match here\n";
        out.write(content);
        written += here;
        index.addFile(path, path);
    }
    std::printf("find in files: %d hits in %d files, best of %d rounds\n", written, files, rounds);

    FindInFilesDialog dialog(&index);
    dialog.show();

    SearchResult best;
    StopResult bestStop;
    double bestModel = -1;
    for (int round = 0; round < rounds; ++round) {
        const SearchResult search = fullSearch(dialog);
        if (round == 0 || search.turns.longestWallMs() < best.turns.longestWallMs())
            best = search;
        const StopResult stop = stopHalfway(dialog, written);
        if (round == 0 || (stop.stopMs >= 0 && stop.stopMs < bestStop.stopMs))
            bestStop = stop;
        const double model = modelBatches(written);
        if (bestModel < 0 || model < bestModel)
            bestModel = model;
    }
    std::printf("  search: %.2f s, %d rows, %s (goal: under 100 ms)\n", best.seconds, best.rows,
                best.turns.text().c_str());
    if (bestStop.stopMs < 0)
        std::printf("  stop: the search ended before half of its hits were seen\n");
    else
        std::printf("  stop: %.1f ms to the next turn (goal: under 200 ms), %d rows at the "
                    "stop, %d after\n",
                    bestStop.stopMs, bestStop.rowsAtStop, bestStop.rowsAfter);
    std::printf("  model alone: longest batch of 2000 hits %.1f ms\n", bestModel);
    return best.rows == written && bestStop.rowsAtStop == bestStop.rowsAfter ? 0 : 1;
}
