// Links: strix-debugger-control strix-debugger-memory strix-testing strix-config strix-startup
// Process control under load: one pause wait counting many single-rank stop
// reports, many stops of one key merged into one stop box, and the memory
// debugging settings sent to a large job with a ragged subset. Each prints
// a plain peer on the same data (a byte per rank, a sorted vector of ranks)
// and the ratio.
//
// Usage: processcontrol [stops] [ranks] [ranges]

#include "bench/cputime.h"
#include "common/config/kivconfig.h"
#include "debugger/control/pausequery.h"
#include "debugger/control/signalmessagebox.h"
#include "debugger/memory/memorydebugger.h"
#include "debugger/session/tests/sessionfixture.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Answers OK at once, so that only the wait is timed.
class AgreeingQuery : public PauseQuery
{
public:
    using PauseQuery::PauseQuery;

protected:
    bool queryPause(const QString &) const override { return true; }
};

void pauseWait(SessionFixture &fixture, int stops)
{
    CompactSet<int> running;
    running.insertRange(Range<int>(0, stops));
    VProcess::setRunning(running, true);
    AgreeingQuery query(nullptr);
    double ms = 0;
    // The stops come while the wait's dialog is up, one report per rank.
    QTimer::singleShot(0, [&fixture, stops, &ms] {
        PhaseClock clock;
        for (int rank = 0; rank < stops; ++rank) {
            emit fixture.session->stopResponse(CompactSet<int>(rank), nullptr);
            if (!qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
                break;
        }
        ms = clock.wallMs();
        if (auto *left = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
            left->cancel();
    });
    const bool done = query.pauseAllAndContinue(false);
    PhaseClock peerClock;
    std::vector<unsigned char> stopped(std::size_t(stops), 0);
    int count = 0;
    for (int rank = 0; rank < stops; ++rank) {
        if (!stopped[std::size_t(rank)]) {
            stopped[std::size_t(rank)] = 1;
            ++count;
        }
    }
    const double peer = std::max(peerClock.wallMs(), 1e-6);
    std::printf("pause wait, %d single-rank stops: %.2f ms (goal: under 500 ms for 100000), "
                "%s; peer %.3f ms (%d counted); ratio %.0f\n",
                stops, ms, done ? "completed" : "NOT completed", peer, count, ms / peer);
    VProcess::setRunning(running, false);
}

void mergedStops(int stops)
{
    QWidget window;
    PhaseClock clock;
    for (int rank = 0; rank < stops; ++rank) {
        LogStop stop(QStringLiteral("<what> received SIGUSR1"), CompactSet<int>(rank * 2));
        stop.setStopReason(LogStop::Signal);
        SignalMessageBox::showStop(&window, stop, false);
    }
    // The one coalesced redraw of the text.
    SignalMessageBox::openBoxes().first()->updateFromModel();
    const double ms = clock.wallMs();
    const QList<SignalMessageBox *> boxes = SignalMessageBox::openBoxes();
    const qint64 ranks = boxes.isEmpty() ? 0 : qint64(boxes.first()->processes().totalSize());
    PhaseClock peerClock;
    std::vector<int> peerRanks;
    for (int rank = 0; rank < stops; ++rank) {
        const int r = rank * 2;
        auto it = std::lower_bound(peerRanks.begin(), peerRanks.end(), r);
        if (it == peerRanks.end() || *it != r)
            peerRanks.insert(it, r);
    }
    const double peer = std::max(peerClock.wallMs(), 1e-6);
    std::printf("%d stops of one key: %.2f ms (goal: under 1000 ms for 100000), %d box(es) "
                "naming %lld ranks; peer %.3f ms (%zu ranks); ratio %.1f\n",
                stops, ms, int(boxes.size()), ranks, peer, peerRanks.size(), ms / peer);
    qDeleteAll(boxes);
}

// The stops as the session delivers them, one per turn of the event loop:
// no turn may keep the window from answering for long.
void heartbeat(int stops)
{
    QWidget window;
    TurnMeter meter;
    int delivered = 0;
    // Each stop posts the next, as reports reach the session one by one.
    std::function<void()> deliver = [&] {
        LogStop stop(QStringLiteral("<what> received SIGUSR2"), CompactSet<int>(delivered * 2));
        stop.setStopReason(LogStop::Signal);
        SignalMessageBox::showStop(&window, stop, false);
        if (++delivered < stops)
            QMetaObject::invokeMethod(&window, deliver, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&window, deliver, Qt::QueuedConnection);
    meter.start();
    PhaseClock clock;
    while (delivered < stops)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    meter.stop();
    std::printf("%d stops, one per turn: %.2f ms in all; %s (goal: no turn over 100 ms)\n",
                stops, clock.wallMs(), meter.text().c_str());
    qDeleteAll(SignalMessageBox::openBoxes());
}

void sendSettings(KIVConfig &config, int ranks, int ranges)
{
    CompactSet<int> subset;
    const int step = std::max(1, ranks / std::max(1, ranges));
    for (int i = 0; i < ranges; ++i)
        subset.insertRange(Range<int>(i * step, i * step + step / 2 + 1));
    config.setMemoryDebuggingSubset(subset);
    CompactSet<int> all;
    all.insertRange(Range<int>(0, ranks));
    QWidget parent;
    MemoryDebugger memory(&parent);
    PhaseClock clock;
    memory.sendSettings(all);
    const double ms = clock.wallMs();
    PhaseClock peerClock;
    std::vector<unsigned char> inSubset(std::size_t(ranks), 0);
    for (const Range<int> &range : subset) {
        for (int r = range.first; r < range.end && r < ranks; ++r)
            inSubset[std::size_t(r)] = 1;
    }
    long long with = 0;
    for (unsigned char in : inSubset)
        with += in;
    const double peer = std::max(peerClock.wallMs(), 1e-6);
    std::printf("settings for %d ranks, %d-range subset: %.3f ms (goal: under 10 ms); "
                "peer %.3f ms (%lld ranks with settings); ratio %.2f\n",
                ranks, ranges, ms, peer, with, ms / peer);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    const int stops = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int ranks = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int ranges = argc > 3 ? std::atoi(argv[3]) : 1000;
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    SessionFixture fixture(4);
    pauseWait(fixture, stops);
    mergedStops(stops);
    heartbeat(stops);
    sendSettings(config, ranks, ranges);
    return 0;
}
