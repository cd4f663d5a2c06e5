#pragma once

// A session on the scripted launch system, from init to shutdown, with the
// debugger as the current tool.

#include "sessionfixture.h"

#include "common/launch/mpiversioninfo.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "debugger/session/morphable.h"
#include "testing/scriptedlaunch.h"

class DebuggerTool : public ZorvaneTool
{
public:
    bool isDebugger() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Strix Debugger"); }
};

struct LaunchedSession
{
    explicit LaunchedSession(int backEnds = 4)
        : launch(backEnds)
    {
        LaunchParams params;
        params.numProcesses = backEnds;
        session = std::make_unique<VSystem2>(nullptr, params, QStringLiteral("gdb"), false, false,
                                             false, false, false, 0, 0, nullptr, &launch);
        QObject::connect(session.get(), &VSystem2::reportException, session.get(),
                         [this](Exception *error) {
                             reported << error->getTrace() + QLatin1Char('|')
                                             + error->getMessages().join(QLatin1Char(';'));
                         });
    }
    QStringList sentNames() const
    {
        QStringList names;
        for (const ScriptedBackend::Sent &sent : launch.sent())
            names << sent.name;
        return names;
    }
    ScriptedLaunch launch;
    std::unique_ptr<VSystem2> session;
    QStringList reported;
};

// What every start-up test begins from: no time-out or log switches from the
// environment, process focus outside group mode.
inline void resetStartupSwitches()
{
    qunsetenv("STRIX_NO_TIMEOUT");
    qunsetenv("STRIX_OVERWRITE_LOG");
    discardEnvCache();
    Morphable::setGroupMode(false);
    Morphable::setFocusMode(FocusProcess);
}

// Puts back the modes a start-up may change, so the next test sees defaults.
inline void restoreSessionModes()
{
    Morphable::setThreadsHidden(HideNone);
    Morphable::setCoreMode(false);
    Morphable::setEnableWatches(true);
    Morphable::setSchedulerLockingSupported(true);
}

// An MPI of the given environment name, as the launch system describes it.
inline MPIVersionInfo makeMpi(const QString &envName, bool resourceAllocator = false,
                              bool starterDebugged = false, bool onePerHost = false)
{
    return MPIVersionInfo(envName, envName, QStringLiteral("Test MPI"), "/opt/mpi/bin/mpiexec",
                          "mpirun", {}, QString(), QString(), {}, {},
                          MPIVersionInfo::InputLocation(0), true, false, false, resourceAllocator,
                          starterDebugged, true, false, false, onePerHost, false, false, true,
                          true, true, false, false, false, false, false, false, false, QString());
}

inline void answerMpi(LaunchedSession &run, const MPIVersionInfo &mpi)
{
    run.launch.setLaunchAnswer("getMPIVersionInfo", QVariant::fromValue(mpi));
}
