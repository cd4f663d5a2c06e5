// Links: strix-utils
// Building the process tree of a process with many children, and one tick
// of the shared watcher timer over many watched processes.
//
// Usage: processtree [children] [watchers]

#include "common/utils/processtree.h"
#include "common/utils/processwatcher.h"
#include "common/utils/processwatcher_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Forks idle children, times one ProcessTree built from this process, then times one tick of the
// shared poll timer with watchers spread over those children. The children must stay alive through
// both measurements, so they are killed and reaped only at the end. The event loop never runs.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int children = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int watchers = argc > 2 ? std::atoi(argv[2]) : 1000;

    std::vector<pid_t> pids;
    pids.reserve(children);
    for (int i = 0; i < children; ++i) {
        const pid_t pid = ::fork();
        // The child must not leave this branch, or it would carry on the loop and fork children of
        // its own.
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
        if (pid < 0) {
            std::fprintf(stderr, "fork failed after %d children\n", i);
            break;
        }
        pids.push_back(pid);
    }

    QElapsedTimer timer;
    timer.start();
    std::clock_t cpuStart = std::clock();
    ProcessTree tree(int(::getpid()));
    const double treeMs = timer.nsecsElapsed() / 1e6;
    const double treeCpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("process tree of %d processes: %.1f ms, %.1f ms CPU "
                "(goal: under 100 ms for 3000)\n",
                tree.getPids().size(), treeMs, treeCpuMs);

    std::vector<std::unique_ptr<ProcessWatcher>> watching;
    for (int i = 0; i < watchers; ++i) {
        watching.emplace_back(new ProcessWatcher);
        // Watchers wrap round when they outnumber the children: with 400 children, watcher 400
        // shares pids[0] with watcher 0. Without children, they watch this process.
        watching.back()->startWatching(pids.empty() ? int(::getpid()) : int(pids[i % pids.size()]));
    }
    QTimer *poll = processWatcherPollTimer();
    timer.restart();
    cpuStart = std::clock();
    // The direct call runs directly connected slots before it returns, so the elapsed time covers
    // their work.
    if (poll)
        QMetaObject::invokeMethod(poll, "timeout", Qt::DirectConnection);
    const double tickMs = timer.nsecsElapsed() / 1e6;
    const double tickCpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("one watcher tick over %d processes: %.1f ms, %.1f ms CPU "
                "(goal: under 20 ms for 1000)\n",
                watchers, tickMs, tickCpuMs);
    watching.clear();

    for (pid_t pid : pids)
        ::kill(pid, SIGKILL);
    // Signalling all children before the first wait lets them exit side by side; waitpid then
    // removes the zombies.
    for (pid_t pid : pids)
        ::waitpid(pid, nullptr, 0);
    return 0;
}
