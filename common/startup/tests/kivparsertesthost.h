#pragma once

#include "common/launch/brisklaunchdetectionresult.h"
#include "common/portal/portal.h"
#include "common/startup/zorvanetool.h"
#include "testing/fakeportal.h"

#include <QString>

// A host whose session launcher answers every Brisk Launch question with
// one code: 1 (an ordinary program) unless a test asks for 2 (an MPI
// launcher line). Installed as the current portal while it lives.
class LaunchAnsweringHost : public FakePortal
{
public:
    LaunchAnsweringHost()
    {
        initObjects();
        Portal::setRemote(this, false);
    }
    ~LaunchAnsweringHost() override
    {
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }

    BriskLaunchDetectionResult::ReturnCode launchCode = BriskLaunchDetectionResult::CompatibilityLaunch;

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override
    {
        if (slot == QLatin1String("detectBriskLaunch") && r.data()) {
            *static_cast<BriskLaunchDetectionResult *>(r.data()) =
                BriskLaunchDetectionResult(launchCode, QString());
            return true;
        }
        return FakePortal::invokeSlot(id, slot, async, r, args);
    }
};

// Makes the tool the current one while it lives.
class CurrentTool
{
public:
    explicit CurrentTool(ZorvaneTool *tool)
        : mPrevious(ZorvaneTool::currentTool())
    {
        ZorvaneTool::setCurrentTool(tool);
    }
    ~CurrentTool() { ZorvaneTool::setCurrentTool(mPrevious); }

private:
    ZorvaneTool *mPrevious;
};
