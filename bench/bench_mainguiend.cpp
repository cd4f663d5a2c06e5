// Links: strix-mainwindow strix-debugger-session strix-testing strix-launch
// The end of a large job's session in the main window: from killSession to
// sessionTerminated over a process table of n ranks, on a scripted launch
// system that answers every shutdown step at once. The session's own pause
// between its shutdown phases is waiting, not work: the GUI thread's CPU
// time is the figure that counts.
// Goal: 100,000 processes under 500 ms of GUI-thread time.
//
// Usage: mainguiend [processes] [runs]

#include "bench/benchutil.h"
#include "bench/sessionbench.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "testing/scriptedlaunch.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The shared logic, handed a session made here.
class Logic : public MainGUI
{
public:
    explicit Logic(VSystem2 *session)
        : MainGUI(*MainWindow::getWindow(), nullptr)
    {
        mVSystem2 = session;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int processes = argument(argc, argv, 1, 100000);
    const int runs = argument(argc, argv, 2, 3);
    // The program has its local portal from start-up; making it (which
    // starts a helper process) is not part of ending a session.
    Portal::getInstance();
    for (int run = 0; run < runs; ++run) {
        ScriptedLaunch launch(0);
        LaunchParams params;
        params.numProcesses = processes;
        // Deleted by its own shutdown.
        auto *session = new VSystem2(nullptr, params, QStringLiteral("gdb"), false, false, false,
                                     false, false, 0, 0, nullptr, &launch);
        makeProcessTable(session, processes);
        auto logic = std::make_unique<Logic>(session);
        logic->finishStartup();

        // The benchmark's own wait for the end; the program under test never
        // waits.
        QEventLoop loop;
        QObject::connect(logic.get(), &MainGUI::sessionTerminated, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        PhaseClock clock;
        logic->killSession(true);
        if (logic->hasSession())
            loop.exec();
        const double wall = clock.wallMs();
        const double cpu = clock.cpuMs();
        std::printf("killSession to sessionTerminated, %d processes: %.1f ms wall, %.1f ms CPU "
                    "(goal < 500 ms CPU)%s\n",
                    processes, wall, cpu, logic->hasSession() ? " - did not end" : "");

        logic.reset();
        VProcessGroup::destroy();
        VProcess::destroy();
        VMaster::destroy();
        MainWindow::destroyWindow();
    }
    return 0;
}
