// The file dialog's model over one large directory (100,000 files by
// default), on the offscreen platform. Timed from setRootPath:
//   first rows  - until the first rows of the directory are in the model;
//   sorted      - until every entry is in and the model has sorted them;
// then a full re-report of the same directory (the gatherer lists it again
// and every entry comes back unchanged), timed from the request until the
// model has applied the last report (the time the GUI thread was busy with it
// is given too: the rest is the gatherer thread's); then a sort by size and
// one by name, each until the rows are in their new order. Throughout, the
// longest time the GUI thread went without serving its event loop is
// recorded, in wall and processor time (a timer that should fire every
// 5 ms). Last, the dialog's proxy over the model sorted by date, which it
// does in one go on the GUI thread (not counted in the stalls).
//
// Goals: first rows within 200 ms, sorted within 3 s, a re-report within
// 1 s, and the GUI thread never blocked for more than 50 ms.
//
// Usage: remotefilesystemmodel [entries]

#include "bench/cputime.h"
#include "gui-util/remotefileinfogatherer.h"
#include "gui-util/remotefilesystemmodel.h"
#include "gui-util/remotefilesystemmodel_p.h"
#include "gui-util/remoteproxymodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Runs the event loop until `done` holds or `limitMs` passes.
template <typename Done>
bool spin(Done done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        // Sleeps until something happens (at least the stall timer).
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = std::max(1, argc > 1 ? std::atoi(argv[1]) : 100000);

    QTemporaryDir dir;
    for (int i = 0; i < entries; ++i) {
        QFile f(dir.path() + QStringLiteral("/file%1.txt").arg(i));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    const int rows = entries; // "." and ".." are filtered out

    RemoteFileSystemModel model;
    // The GUI thread's turns, as a timer that should fire every 5 ms sees them.
    TurnMeter stalls(5);
    bool sortedSinceInsert = false;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { sortedSinceInsert = false; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { sortedSinceInsert = true; });
    int loaded = 0;
    QObject::connect(&model, &RemoteFileSystemModel::directoryLoaded, [&] { ++loaded; });

    QElapsedTimer timer;
    timer.start();
    stalls.start();
    const QModelIndex root = model.setRootPath(dir.path());
    if (!spin([&] { return model.rowCount(root) > 0; }, 60000)) {
        std::fprintf(stderr, "no rows arrived\n");
        return 1;
    }
    const double firstRowsMs = msSince(timer);
    if (!spin([&] { return model.rowCount(root) == rows && sortedSinceInsert; }, 120000)) {
        std::fprintf(stderr, "the directory did not settle: %d of %d rows\n", model.rowCount(root), rows);
        return 1;
    }
    const double sortedMs = msSince(timer);
    const TurnTimes stallFirst = stalls;

    // Every entry reported again, unchanged.
    const int updatesBefore = loaded;
    int updateSignals = 0;
    RemoteFileInfoGatherer *gatherer = model.findChild<RemoteFileInfoGatherer *>();
    QObject::connect(gatherer, &RemoteFileInfoGatherer::updates, [&] { ++updateSignals; });
    QCoreApplication::processEvents();
    stalls.start();
    timer.restart();
    const double cpuBefore = threadCpuMs();
    gatherer->list(model.filePath(root));
    // The model takes the gatherer's reports in its own slots, connected
    // before ours, so every report has reached it once the loaded signal is
    // handled; a large one is applied in slices afterwards, until none is
    // left pending.
    const RemoteFileSystemModelPrivate *d = model.d_func();
    spin([&] { return loaded > updatesBefore && d->pendingReports.isEmpty(); }, 120000);
    const double reReportMs = msSince(timer);
    const double reReportGuiMs = threadCpuMs() - cpuBefore;
    const TurnTimes stallReReport = stalls;

    // One sort of the whole directory by size, then by name, each until the
    // rows are in their new order.
    int layouts = 0;
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    stalls.start();
    timer.restart();
    model.sort(1);
    spin([&] { return layouts == 1; }, 60000);
    const double sortBySizeMs = msSince(timer);
    timer.restart();
    model.sort(0);
    spin([&] { return layouts == 2; }, 60000);
    const double sortByNameMs = msSince(timer);
    const TurnTimes stallSort = stalls;

    // The dialog's views sort through its proxy, on the GUI thread.
    RemoteProxyModel proxy;
    proxy.setLocation(RemoteFileDialog::LocalFileSystem);
    proxy.setSourceModel(&model);
    const QModelIndex proxyRoot = proxy.mapFromSource(root);
    if (proxy.rowCount(proxyRoot) != rows) {
        std::fprintf(stderr, "the proxy shows %d of %d rows\n", proxy.rowCount(proxyRoot), rows);
        return 1;
    }
    timer.restart();
    proxy.sort(3);
    const double proxySortByDateMs = msSince(timer);

    std::printf("entries:             %d\n", entries);
    std::printf("first rows:          %8.1f ms  (goal 200)\n", firstRowsMs);
    std::printf("sorted:              %8.1f ms  (goal 3000)\n", sortedMs);
    std::printf("re-report:           %8.1f ms  (goal 1000; %d update signals; GUI thread busy %.1f ms)\n",
                reReportMs, updateSignals, reReportGuiMs);
    std::printf("sort by size, name:  %8.1f ms, %.1f ms\n", sortBySizeMs, sortByNameMs);
    std::printf("proxy sort by date:  %8.1f ms  (on the GUI thread)\n", proxySortByDateMs);
    TurnTimes stallsAll;
    for (const TurnTimes *phase : {&stallFirst, &stallReReport, &stallSort})
        stallsAll.add(*phase);
    std::printf("GUI thread:          %s  (goal 50)\n", stallsAll.text("stall").c_str());
    std::printf("  loading:           %s\n", stallFirst.text("stall").c_str());
    std::printf("  re-reporting:      %s\n", stallReReport.text("stall").c_str());
    std::printf("  sorting:           %s\n", stallSort.text("stall").c_str());
    return 0;
}
