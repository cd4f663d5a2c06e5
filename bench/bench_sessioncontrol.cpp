// Run control over the ranks of a large job in mixed states: play, pause
// and step over 100,000 ranks of which every fourth runs and every tenth has
// finished, so that the sets hold tens of thousands of ranges. Each figure
// is the time to build the command, update the rank sets and hand the
// command to the session.
// Goal: each under 50 ms.
//
// Usage: sessioncontrol [processes]

#include "bench/sessionbench.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "testing/fakeportal.h"

#include "common/launch/lsystem2.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every fourth rank running, every tenth finished.
void mixStates(int processes)
{
    CompactSet<int> running;
    CompactSet<int> finished;
    for (int rank = 0; rank < processes; ++rank) {
        if (rank % 10 == 9)
            finished.insertRange(Range<int>(rank, rank + 1));
        else if (rank % 4 == 1)
            running.insertRange(Range<int>(rank, rank + 1));
    }
    VProcess::setRunning(running, true);
    VProcess::connectionClosed(finished, false);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int processes = argc > 1 ? std::atoi(argv[1]) : 100000;

    FakePortal portal;
    auto session = makeSession(portal, processes);
    VProcess::resize(processes);
    for (int rank = 0; rank < processes; ++rank) {
        auto *master = new VMaster(QStringLiteral("0.%1").arg(rank));
        master->setRank(rank, false);
        VProcess::at(rank)->setVMaster(master);
    }
    CompactSet<int> all;
    all.insertRange(Range<int>(0, processes));

    mixStates(processes);
    QElapsedTimer timer;
    timer.start();
    VProcess::play(all, true);
    const double playMs = msSince(timer);
    std::printf("play %d ranks in mixed states: %.2f ms (goal < 50 ms)\n", processes, playMs);

    timer.restart();
    VProcess::pause(all, false);
    const double pauseMs = msSince(timer);
    std::printf("pause %d ranks: %.2f ms (goal < 50 ms)\n", processes, pauseMs);

    // Stopped again, then mixed as before for the step.
    VProcess::setRunning(all, false);
    mixStates(processes);
    timer.restart();
    VProcess::stepOver(all, StepSourceLine, 3);
    const double stepMs = msSince(timer);
    std::printf("step over %d ranks in mixed states: %.2f ms (goal < 50 ms)\n", processes,
                stepMs);

    const bool ok = VProcess::getRunningSet().storedSize()
            == VProcess::getAllRanks().subtracted(VProcess::getFinishedSet()).storedSize();
    session.reset();
    return ok ? 0 : 1;
}
