// Links: strix-mainwindow strix-debugger-session strix-testing strix-launch
// The completion of a large job's start-up in the main window: finishStartup
// over a process table of n ranks (the "All" group, rank 0 current, the idle
// watcher, the exit monitor, the targets and the announcements).
// Goal: 100,000 processes under 500 ms.
//
// Usage: mainguistartup [processes] [runs]

#include "bench/benchutil.h"
#include "bench/mainguibench.h"
#include "bench/sessionbench.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "testing/fakeportal.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int processes = argument(argc, argv, 1, 100000);
    const int runs = argument(argc, argv, 2, 3);
    for (int run = 0; run < runs; ++run) {
        FakePortal portal;
        auto session = makeSession(portal, processes);
        makeProcessTable(session.get(), processes);
        auto logic = std::make_unique<BenchLogic>(session.get());

        PhaseClock clock;
        logic->finishStartup();
        const double wall = clock.wallMs();
        const double cpu = clock.cpuMs();
        const VProcessGroup *all = VProcessGroup::getCurrent();
        std::printf("finishStartup, %d processes: %.1f ms wall, %.1f ms CPU, group of %d "
                    "(goal < 500 ms)\n",
                    VProcess::getTotal(), wall, cpu, all ? all->getSize() : 0);

        endRun(logic, session);
    }
    return 0;
}
