// Links: strix-debugger-mainwindow strix-mainwindow strix-debugger-session strix-testing strix-launch strix-config
// The completion of a large job's start-up in the main window: finishStartup
// over a process table of n ranks (the "All" group, rank 0 current, the idle
// watcher, the exit monitor, the targets and the announcements).
// Goal: 100,000 processes under 500 ms.
// Then the debugger window's own start as the program starts it: built with
// its late docks left for after the first show, shown, and the late docks
// made a turn after the first paint; the longest turn of the event loop from
// the show until the late docks are built and the loop has settled, with
// its processor time. Goal: no turn over 100 ms.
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
#include "common/config/kivconfig.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "testing/fakeportal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// Turns the event loop for the time given, sleeping between turns.
void turnFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    TurnTimes windowTurns;
    for (int run = 0; run < runs; ++run) {
        MainWindow *window = MainWindow::getWindow();
        PhaseClock built;
        MainGUI::setDocksAfterFirstShow(true);
        auto logic = std::make_unique<KIVMainGUI>(*window, nullptr);
        logic->init();
        logic->initMenuBar();
        logic->initWindowLayout();
        MainGUI::setDocksAfterFirstShow(false);
        const double buildWall = built.wallMs();
        const double buildCpu = built.cpuMs();

        TurnMeter meter(1);
        meter.start();
        window->show();
        // As the start-up does: a turn after the first paint.
        QElapsedTimer limit;
        limit.start();
        while (!window->windowHandle() || !window->windowHandle()->isExposed()) {
            if (limit.elapsed() > 10000)
                break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        turnFor(20);
        PhaseClock late;
        logic->windowFirstShown();
        meter.turn();
        const double lateWall = late.wallMs();
        const double lateCpu = late.cpuMs();
        turnFor(300);
        meter.stop();
        windowTurns.add(meter);
        std::printf("debugger window built %.1f ms wall, %.1f ms CPU; late docks %.1f ms wall, "
                    "%.1f ms CPU; from the show until settled: %s\n",
                    buildWall, buildCpu, lateWall, lateCpu, meter.text().c_str());
        logic.reset();
        MainWindow::destroyWindow();
    }
    std::printf("window start, %d runs: %s (goal 100 ms)\n", runs, windowTurns.text().c_str());
    return 0;
}
