// Links: strix-debugger-mainwindow strix-mainwindow strix-debugger-session strix-testing strix-launch strix-config
// A large job's start-up completion and end in the debugger window: the
// shell's completion with the debugger's sessionStarting (groups of the
// panel, one per executable), a later finishStartup of every rank, and
// sessionEnding. Beside them, a plain peer groups the same ranks by their
// program in a std::map of rank vectors. finishStartup auto-saves the
// session (a synced write: its wall time follows the disk's load, its
// processor time does not).
// Goals: finishStartup and sessionStarting with 100,000 ranks and 1,000
// executables under 1 s; sessionEnding under 500 ms.
//
// Usage: kivmainguilife [processes] [executables] [runs]

#include "bench/benchutil.h"
#include "bench/kivmainguibench.h"
#include "bench/mainguibench.h"
#include "bench/sessionbench.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "testing/scriptedlaunch.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int processes = argument(argc, argv, 1, 100000);
    const int executables = argument(argc, argv, 2, 1000);
    const int runs = argument(argc, argv, 3, 3);
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    Portal::getInstance();
    for (int run = 0; run < runs; ++run) {
        ScriptedLaunch launch(0);
        auto session = makeJobSession(launch, processes, executables);
        auto logic = std::make_unique<KIVBenchLogic>(session.get());
        // Every run starts as the first: no session auto-saved by an earlier
        // one (or an earlier benchmark) is restored.
        const QStringList targets = targetsOf(processes, executables);
        const QString autoSaved = logic->autoSaveSessionFileName(targets);
        if (!autoSaved.isEmpty())
            QFile::remove(autoSaved);

        PhaseClock clock;
        logic->finishStartup();
        const double starting = clock.wallMs();
        const double startingCpu = clock.cpuMs();
        clock.restart();
        CompactSet<int> all;
        all.insertRange(Range<int>(0, processes));
        logic->finishStartup(all);
        const double joined = clock.wallMs();
        const double joinedCpu = clock.cpuMs();
        clock.restart();
        logic->end();
        const double ending = clock.wallMs();
        const double endingCpu = clock.cpuMs();

        // The peer: the same grouping by program, nothing else.
        clock.restart();
        std::map<QString, std::vector<int>> peer;
        for (int i = 0; i < processes; ++i)
            peer[VProcess::getVProcessByRank(i)->getTarget()].push_back(i);
        const double plain = clock.wallMs();
        const double plainCpu = clock.cpuMs();

        std::printf("%d processes, %d executables (%d groups made):\n", processes, executables,
                    int(peer.size()));
        std::printf("  finishStartup with sessionStarting: %.1f ms wall, %.1f ms CPU "
                    "(goal < 1000 ms)\n",
                    starting, startingCpu);
        std::printf("  finishStartup of every rank again: %.1f ms wall, %.1f ms CPU "
                    "(goal < 1000 ms)\n",
                    joined, joinedCpu);
        std::printf("  sessionEnding: %.1f ms wall, %.1f ms CPU (goal < 500 ms)\n", ending,
                    endingCpu);
        std::printf("  plain peer grouping by program: %.1f ms wall, %.1f ms CPU; ratio %.1f "
                    "(CPU %.1f)\n",
                    plain, plainCpu, plain > 0 ? starting / plain : 0.0,
                    plainCpu > 0 ? startingCpu / plainCpu : 0.0);

        if (!autoSaved.isEmpty())
            QFile::remove(autoSaved);
        endRun(logic, session);
    }
    return 0;
}
