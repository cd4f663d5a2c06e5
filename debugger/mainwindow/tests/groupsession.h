#pragma once

// A session of four stopped ranks on the scripted back end, with the group
// "All" current, rank 2 its current process, group focus and group mode.

#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QColor>

#include <memory>

struct GroupSession
{
    explicit GroupSession(const LaunchConfig *launchConfig = nullptr)
    {
        VProcess::setVProcessListener(&listener);
        fixture = std::make_unique<SessionFixture>(4, 0, nullptr, launchConfig);
        all = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor());
        all->addProcesses(ranks("0-3"));
        VProcessGroup::setCurrent(all.get());
        all->setCurrentProcessByIndex(2);
        Morphable::setFocusMode(FocusGroup);
        Morphable::setGroupMode(true);
    }
    ~GroupSession()
    {
        all.reset();
        fixture.reset();
        VProcess::setVProcessListener(nullptr);
        Morphable::setFocusMode(FocusGroup);
        Morphable::setGroupMode(true);
    }
    RecordingListener listener;
    std::unique_ptr<SessionFixture> fixture;
    std::unique_ptr<VProcessGroup> all;
};
