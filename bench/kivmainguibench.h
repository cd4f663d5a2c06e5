#pragma once

// The debugger window's logic over a session that a benchmark made, its
// docks built; it leaves the session to the benchmark.

#include "bench/sessionbench.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/vsystem2.h"

#include <QStringList>

#include <algorithm>
#include <memory>

class KIVBenchLogic : public KIVMainGUI
{
public:
    // Whether the menu bar and the window's layout are made too, as the
    // debugger does before the window first shows.
    enum class Window { DocksOnly, WithMenusAndLayout };

    explicit KIVBenchLogic(VSystem2 *session, Window window = Window::DocksOnly)
        : KIVMainGUI(*MainWindow::getWindow(), nullptr)
    {
        init();
        if (window == Window::WithMenusAndLayout) {
            initMenuBar();
            initWindowLayout();
        }
        mVSystem2 = session;
    }
    // The session is the benchmark's.
    ~KIVBenchLogic() override { mVSystem2 = nullptr; }
    // The end of the session as the shell's kill reaches the debugger.
    void end()
    {
        mSessionStarted = false;
        sessionEnding();
    }
};

// A large job's ranks in even runs over its executables: the number of
// ranks of one executable, and the executable of a rank.
inline int perExecutable(int processes, int executables)
{
    return std::max(1, processes / std::max(1, executables));
}

inline QString targetOf(int rank, int processes, int executables)
{
    return QStringLiteral("/apps/prog%1").arg(rank / perExecutable(processes, executables));
}

// Every executable of the job, in rank order.
inline QStringList targetsOf(int processes, int executables)
{
    QStringList targets;
    for (int i = 0; i < executables; ++i)
        targets << targetOf(i * perExecutable(processes, executables), processes, executables);
    return targets;
}

// A session of the job on the portal, its back ends connected and its
// process table made.
inline std::unique_ptr<VSystem2> makeJobSession(FakePortal &portal, int processes, int executables)
{
    auto session = makeSession(portal, processes);
    session->makeVProcesses(connectBackEnds(session.get(), processes,
                                            [&](VMaster *master, int i) {
                                                master->setRank(i, false);
                                                master->setTarget(
                                                        targetOf(i, processes, executables));
                                            }),
                            false);
    return session;
}
