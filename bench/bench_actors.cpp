// Links: strix-mainwindow
// Registering and unregistering many actions on one actor.
//
// Usage: actors [actions]

#include "bench/cputime.h"
#include "debugger/session/actorbase.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Times how an actor copes with many actions: each run creates them all on one fresh actor, then
// deletes them in the order of creation. The actor counts its busy notifications, and the run
// prints that count beside the times.
class CountingActor : public ActorBase
{
public:
    // The flag is ignored, so calls with true and with false both count.
    void busyChanged(bool) override { ++changes; }
    int changes = 0;
};

void run(int count, bool waiting, bool simultaneous)
{
    CountingActor actor;
    actor.setSimultaneousActionsAllowed(simultaneous);
    std::vector<ActorAction *> actions;
    actions.reserve(std::size_t(count));
    CompactSet<int> rank(0);
    // Started after the reserve, so growth of the vector stays out of the times.
    PhaseClock clock;
    for (int i = 0; i < count; ++i) {
        actions.push_back(new ActorAction(&actor, false));
        if (waiting)
            actions.back()->addRanks(rank);
    }
    for (ActorAction *action : actions) {
        // Answered before it goes, as the session deletes it.
        if (waiting)
            action->cancelRanks(rank);
        delete action;
    }
    // The clock is read while the arguments are evaluated, before anything is printed.
    std::printf("%d %s actions registered and unregistered (%s): %.2f ms, %.2f ms CPU "
                "(goal: under 500 ms for 10000); %d busy changes\n",
                count, waiting ? "waiting" : "unsent",
                simultaneous ? "simultaneous" : "one at a time", clock.wallMs(), clock.cpuMs(),
                actor.changes);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0, and the loops then do nothing.
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    run(count, true, true);
    run(count, false, true);
    run(count, false, false);
    return 0;
}
