#pragma once

#include "debugger/responses/gputhreadidx.h"

#include "common/utils/compactset.h"

#include <QString>

class ConditionAddedResponse;
class FilesResponse;
class OutputResponse;
class RawOutputResponse;
class Response;
class StopResponse;
class ThreadsResponse;
class VProcess;
class WatchAddedResponse;

// How the process model reports to the main-window logic: one listener for
// the whole model. Nothing handed over is owned by the listener.
class VProcessListener
{
public:
    virtual ~VProcessListener() = default;
    virtual QString getCanonicalDebuggerPath(const QString &path) const = 0;
    virtual GpuThreadIdx getGpuKernelDimensions(const QString &kernel) const = 0;
    virtual int getStackDepthOfCurrentFrame() const = 0;
    virtual bool isActiveCodeEditorShowingPythonSource() const = 0;
    virtual bool isDebuggingInAssemblyMode() const = 0;
    virtual void processPlayed(VProcess *process) = 0;
    virtual void processesPlayed(const CompactSet<int> &ranks) = 0;
    virtual void receiveStop(StopResponse *stop) = 0;
    virtual void receiveRawResponse(RawOutputResponse *output) = 0;
    virtual void receiveOutput(OutputResponse *output) = 0;
    virtual void receiveFileList(const FilesResponse *files) = 0;
    virtual void receiveThreads(VProcess *process, ThreadsResponse *threads,
                                bool allowFrameAdjust) = 0;
    // The "breakpoint added" and "tracepoint added" answers that failed.
    virtual void breakpointFailed(Response *added) = 0;
    virtual void tracepointFailed(Response *added) = 0;
    virtual void conditionFailed(ConditionAddedResponse *condition) = 0;
    virtual void watchFailed(WatchAddedResponse *watch) = 0;
};
