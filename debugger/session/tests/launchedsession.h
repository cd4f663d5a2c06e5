#pragma once

// A session on the scripted launch system, from init to shutdown, with the
// debugger as the current tool.

#include "sessionfixture.h"

#include "common/startup/zorvanetool.h"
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
