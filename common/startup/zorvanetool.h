#pragma once

#include <QString>

// One tool of the suite (the debugger or the profiler), of which one is
// chosen for a run. So far what the settings ask of it: which tool runs.
class ZorvaneTool
{
public:
    virtual ~ZorvaneTool();

    // The tool chosen for this run; null until start-up has chosen one.
    static ZorvaneTool *currentTool();
    static void setCurrentTool(ZorvaneTool *tool);

    virtual bool isDebugger() const = 0;
    // The name shown to the user.
    virtual QString getFriendlyName() const = 0;
};
