#pragma once

// A breakpoint model over a session of four ranks on the scripted back end,
// with the groups "All" (0-3) and "Workers" (1-3).

#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QColor>

#include <memory>

struct ModelSession
{
    ModelSession()
    {
        VProcess::setVProcessListener(&listener);
        fixture = std::make_unique<SessionFixture>(4);
        all = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor());
        all->addProcesses(ranks("0-3"));
        workers = std::make_unique<VProcessGroup>(QStringLiteral("Workers"), QColor());
        workers->addProcesses(ranks("1-3"));
        model = std::make_unique<BreakpointModel>();
    }
    ~ModelSession()
    {
        // The model's breakpoints go before the groups they name.
        model.reset();
        workers.reset();
        all.reset();
        fixture.reset();
        VProcess::setVProcessListener(nullptr);
    }

    RecordingListener listener;
    std::unique_ptr<SessionFixture> fixture;
    std::unique_ptr<VProcessGroup> all;
    std::unique_ptr<VProcessGroup> workers;
    std::unique_ptr<BreakpointModel> model;
};
