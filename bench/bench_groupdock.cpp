// Links: strix-debugger-mainwindow strix-testing
// The process-control dock recomputing its controls for a large group: a
// session of n ranks on the scripted back end (made as a real start-up
// makes it), the group of all ranks current and in focus, every other rank
// running and every seventh finished, so that the state sets are as
// fragmented as they get. Timed: one realUpdate (play, pause, steps, Add
// Breakpoint and Run To Line from the group's running, ready and finished
// counts), the best, median and worst of the rounds, and the longest of 1,000
// notifications of a played rank, each of which marks the rank in the
// panel and only restarts the update timer. The peer keeps one state byte per rank in a plain vector, counts
// the three states in one pass and sets the same actions; the ratio is the
// dock's median time over the peer's.
//
// Goal at 100,000 ranks: one realUpdate within 10 ms; no call holds the GUI
// thread for more than 100 ms.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: groupdock [ranks] [rounds]

#include "benchutil.h"

#include "debugger/session/tests/sessionfixture.h"

#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"

#include <QAction>
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

class ReadyTool : public ZorvaneTool
{
public:
    bool isLogicInitialised() const override { return true; }
};

class StartedLogic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    void setStarted(bool started) { mSessionStarted = started; }
};

enum PeerState : unsigned char { PeerReady, PeerRunning, PeerFinished };

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argument(argc, argv, 1, 100000);
    const int rounds = argument(argc, argv, 2, 20);

    ReadyTool tool;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    RecordingListener listener;
    VProcess::setVProcessListener(&listener);
    PhaseClock made;
    auto fixture = std::make_unique<SessionFixture>(count);
    std::printf("session of %d ranks made in %.0f ms\n", count, made.wallMs());

    auto *all = new VProcessGroup(QStringLiteral("All"), QColor());
    CompactSet<int> members;
    members.insertRange(Range<int>(0, count));
    all->addProcesses(members);
    VProcessGroup::setCurrent(all);
    all->setCurrentProcessByIndex(0);

    CompactSet<int> running;
    CompactSet<int> finished;
    std::vector<unsigned char> peerStates(size_t(count), PeerReady);
    for (int rank = 1; rank < count; rank += 2) {
        running.insertRange(Range<int>(rank, rank + 1));
        peerStates[size_t(rank)] = PeerRunning;
    }
    for (int rank = 0; rank < count; rank += 7) {
        if (peerStates[size_t(rank)] == PeerRunning)
            continue;
        finished.insertRange(Range<int>(rank, rank + 1));
        peerStates[size_t(rank)] = PeerFinished;
    }
    VProcess::setRunning(running, true);
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, finished, 1)).data());

    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.setStarted(true);
    Morphable::setFocusMode(FocusGroup);
    Morphable::updateNow();
    auto *dock = new KIVGroupDockWindow(&logic, MainWindow::getWindow(), nullptr);
    dock->setEnabled(true);

    std::vector<double> times;
    TurnTimes updates;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        dock->realUpdate();
        times.push_back(clock.wallMs());
        updates.add(clock.wallMs(), clock.cpuMs());
    }
    std::sort(times.begin(), times.end());
    const double best = times.front();
    const double median = times[times.size() / 2];
    const double worst = times.back();
    QAction *play = logic.findChild<QAction *>(QStringLiteral("play"));
    QAction *addBreakpoint = logic.findChild<QAction *>(QStringLiteral("addBreakpoint"));
    if (!play || !play->isEnabled() || addBreakpoint->isEnabled()) {
        std::fprintf(stderr, "the controls do not show the mixed group\n");
        return 1;
    }

    // Each notification arrives in a turn of its own; the longest counts.
    TurnTimes notifications;
    for (int i = 0; i < 1000; ++i) {
        PhaseClock clock;
        dock->processesPlayed(CompactSet<int>(1 + 2 * (i % (count / 2))));
        notifications.add(clock.wallMs(), clock.cpuMs());
    }
    const double burst = notifications.longestWallMs();

    // The peer: one pass over the state bytes, then the same actions.
    QAction peerPlay, peerPause, peerStep, peerBreakpoint;
    double peer = 1e300;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        int runningCount = 0, readyCount = 0, finishedCount = 0;
        for (unsigned char state : peerStates) {
            runningCount += state == PeerRunning;
            readyCount += state == PeerReady;
            finishedCount += state == PeerFinished;
        }
        const bool active = count > 0 && finishedCount < count;
        peerPlay.setEnabled(active && runningCount != count);
        peerPause.setEnabled(active && runningCount != 0);
        peerStep.setEnabled(active && readyCount > 0);
        peerBreakpoint.setEnabled(active && readyCount == count);
        peer = std::min(peer, clock.wallMs());
    }

    std::printf("one realUpdate over %d ranks: best %.3f ms, median %.3f ms, worst %.3f ms "
                "(plain state vector %.3f ms, ratio %.2f)\n",
                count, best, median, worst, peer, peer > 0 ? median / peer : 0.0);
    std::printf("realUpdate rounds: %s\n", updates.text("round").c_str());
    std::printf("1,000 notifications of a played rank: %s\n",
                notifications.text("notification").c_str());
    // The worst round is usually the first, with cold caches.
    std::printf("realUpdate bound 10 ms (median): %s\n", median <= 10.0 ? "met" : "MISSED");
    std::printf("GUI thread bound 100 ms: %s\n",
                std::max(worst, burst) <= 100.0 ? "met" : "MISSED");

    delete dock;
    logic.setStarted(false);
    VProcessGroup::destroy();
    fixture.reset();
    VProcess::setVProcessListener(nullptr);
    VProcess::destroy();
    VMaster::destroy();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    return 0;
}
