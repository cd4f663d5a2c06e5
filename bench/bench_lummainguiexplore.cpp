// Links: strix-profiler-mainwindow strix-mainwindow strix-config strix-startup strix-utils strix-testing
// A saved profile opened in the profiler window, the whole road a user
// waits through: the load command, the loading page, the read on a worker,
// the explore display with its docks, trees and hottest frame. A timer
// beats every 10 ms meanwhile; its longest gap is the longest the window
// stops answering. A second load is cancelled from the page half-way
// through the read. The peer is the same file read by the profile's reader
// alone on its worker, with no window.
// Goals: the loading page within 100 ms; the heartbeat never late over
// 100 ms; Cancel seen within 100 ms; the explore display usable within 2 s
// of the profile being read.
//
// Usage: lummainguiexplore [megabytes] [runs]     (default: 1024 1)

#include "benchutil.h"
#include "lummainguibench.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/tasks/progressobject.h"
#include "profiler/mainwindow/loadlumfilepage.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/profile/gzip.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QString generate(const QTemporaryDir &dir, int megabytes)
{
    PhaseClock clock;
    int samples = 0;
    const ProfileGenerator::Options options = ProfileGenerator::realisticRun(64, 64);
    const QByteArray document = ProfileGenerator::largeDocument(
            options, qint64(megabytes) * 1000 * 1000, &samples);
    const QByteArray packed = gzip::gzip(document);
    const QString path = dir.filePath(QStringLiteral("run.lum"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(packed) != packed.size())
        return QString();
    std::printf("generated %d samples over 64 ranks: %.1f MB of XML, %.1f MB packed, in %.0f ms\n",
                samples, document.size() / 1e6, packed.size() / 1e6, clock.wallMs());
    return path;
}

// The beat's longest gap while it runs.
struct Heartbeat
{
    Heartbeat()
    {
        beat.setInterval(10);
        QObject::connect(&beat, &QTimer::timeout, [this] {
            longestMs = std::max(longestMs, elapsedMs(since));
            since.restart();
        });
        since.start();
        beat.start();
    }
    QTimer beat;
    QElapsedTimer since;
    double longestMs = 0;
};

struct Road
{
    double pageMs = -1;
    double readMs = -1;
    double exploreMs = -1;
    double treesMs = -1;
    double longestGapMs = 0;
    double cancelSeenMs = -1;
};

// One load from the command to the explore display, or to the cancelled
// load's welcome stack.
Road load(LUMMainGUI &logic, const QString &path, bool cancel)
{
    Road road;
    QEventLoop loop;
    QElapsedTimer wall;
    QElapsedTimer sinceCancel;
    std::vector<QMetaObject::Connection> connections;
    LUMWorkflow *workflow = logic.getWorkflow();
    connections.push_back(QObject::connect(&logic, &LUMMainGUI::loadProfilePhaseStarted,
                                           [&] { road.pageMs = elapsedMs(wall); }));
    connections.push_back(QObject::connect(workflow, &LUMWorkflow::profileLoaded,
                                           [&] { road.readMs = elapsedMs(wall); }));
    // The trees may come after the display, built on a worker: the road
    // ends with them.
    ProfilerDataSelection *selection = logic.profilerDataSelection();
    connections.push_back(QObject::connect(&logic, &LUMMainGUI::explorePhaseStarted, [&] {
        road.exploreMs = elapsedMs(wall);
        if (!selection->isBuilding()) {
            road.treesMs = road.exploreMs;
            loop.quit();
        }
    }));
    connections.push_back(QObject::connect(selection, &ProfilerDataSelection::selectionBuilt,
                                           [&](bool) {
                                               if (road.exploreMs < 0 || road.treesMs >= 0)
                                                   return;
                                               road.treesMs = elapsedMs(wall);
                                               loop.quit();
                                           }));
    connections.push_back(QObject::connect(workflow, &LUMWorkflow::loadFileFailed, [&] {
        if (cancel)
            road.cancelSeenMs = elapsedMs(sinceCancel);
        loop.quit();
    }));
    connections.push_back(QObject::connect(workflow, &LUMWorkflow::exploreAborted, [&] {
        if (cancel)
            road.cancelSeenMs = elapsedMs(sinceCancel);
        loop.quit();
    }));
    if (cancel) {
        connections.push_back(QObject::connect(
                workflow, &LUMWorkflow::loadingFile,
                [&](ProgressObject *current, ProgressObject *) {
                    QObject::connect(current, &ProgressObject::progressChanged, [&](int percent) {
                        LoadLumFilePage *page = logic.loadLumFilePage();
                        if (percent >= 50 && page && !page->cancelled()) {
                            sinceCancel.start();
                            page->cancel();
                        }
                    });
                }));
    }
    Heartbeat heartbeat;
    wall.start();
    if (!logic.loadProfileFile(path, QString()))
        return road;
    loop.exec();
    road.longestGapMs = heartbeat.longestMs;
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    return road;
}

// The peer: the reader alone, on its worker.
double bareRead(const QString &path)
{
    ProgressObject progress(QStringLiteral("load"), QString());
    QEventLoop loop;
    QElapsedTimer wall;
    wall.start();
    std::unique_ptr<ProfilerData> data;
    ProfilerData::createFromFileInBackground(
            path, &progress, [] { return false; }, &loop, [&](ProfilerData *read) {
                data.reset(read);
                loop.quit();
            });
    loop.exec();
    return data ? elapsedMs(wall) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("STRIX_DISABLE_AUTO_SESSIONS", "1");
    QApplication app(argc, argv);
    const int megabytes = argument(argc, argv, 1, 1024);
    const int runs = argument(argc, argv, 2, 1);

    QTemporaryDir dir;
    Portal::setLocalPortal(new InProcessPortal);
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    const QString path = generate(dir, megabytes);
    if (path.isEmpty()) {
        std::printf("could not write the profile\n");
        return 1;
    }

    InteractiveBenchParser parser;
    bool allMet = true;
    for (int run = 0; run < runs; ++run) {
        MainWindow::getWindow()->show();
        auto logic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
        logic->init();

        const Road road = load(*logic, path, false);
        const double usableMs = road.exploreMs - road.readMs;
        logic->endExplorePhase(true);
        const Road cancelled = load(*logic, path, true);
        logic.reset();
        MainWindow::destroyWindow();
        const double peerMs = bareRead(path);

        const bool pageMet = road.pageMs >= 0 && road.pageMs < 100;
        const bool beatMet = road.longestGapMs <= 100 && cancelled.longestGapMs <= 100;
        const bool cancelMet = cancelled.cancelSeenMs >= 0 && cancelled.cancelSeenMs <= 100;
        const bool usableMet = road.exploreMs >= 0 && usableMs <= 2000;
        allMet = allMet && pageMet && beatMet && cancelMet && usableMet;
        std::printf("%d MB profile:\n", megabytes);
        std::printf("  loading page shown: %.1f ms (goal < 100 ms) %s\n", road.pageMs,
                    goalVerdict(pageMet));
        std::printf("  read: %.0f ms; explore display: %.0f ms, usable %.0f ms after the read "
                    "(goal <= 2000 ms) %s\n",
                    road.readMs, road.exploreMs, usableMs, goalVerdict(usableMet));
        std::printf("  trees in the views: %.0f ms after the read\n", road.treesMs - road.readMs);
        std::printf("  longest heartbeat gap: %.1f ms load and explore, %.1f ms cancelled load "
                    "(goal <= 100 ms) %s\n",
                    road.longestGapMs, cancelled.longestGapMs, goalVerdict(beatMet));
        std::printf("  Cancel seen after %.1f ms (goal <= 100 ms) %s\n", cancelled.cancelSeenMs,
                    goalVerdict(cancelMet));
        std::printf("  plain peer, the reader alone: %.0f ms; ratio %.2f\n", peerMs,
                    peerMs > 0 ? road.exploreMs / peerMs : 0.0);
    }
    return allMet ? 0 : 1;
}
