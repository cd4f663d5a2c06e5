#pragma once

#include "common/protocol/gputhreadidx.h"

#include "common/utils/compactset.h"
#include "common/utils/focusmode.h"

#include <QString>

class Breakpoint;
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
    virtual void updateWatchpointView() = 0;
    // A control step the user took (play, steps, pause) for the logbook:
    // its message type ("progress-play", "pause", ...), text and ranks.
    virtual void logControl(const QString &type, const QString &text,
                            const CompactSet<int> &ranks) = 0;
    // "rank 3", "ranks 0-2,5": the job's word for ranks and the set.
    virtual QString rankText(const CompactSet<int> &ranks) const = 0;
    // The job's lower-case words for a process group and for processes.
    virtual QString processGroupWord() const = 0;
    virtual QString processWord(bool plural) const = 0;
    // Settings and state of the main window the model's commands carry:
    // the configured frames of offline runs, whether a synchronisation
    // puts back stop-on-throw, and what the user focuses on.
    virtual int offlineFrames() const = 0;
    virtual bool stopOnThrow() const = 0;
    virtual FocusMode getFocusMode() const = 0;
    // A modal window is open over the main window.
    virtual bool isWindowBlocked() const = 0;
    // The main window is in use (not an offline run).
    virtual bool isInteractive() const = 0;
    // A breakpoint that failed may be retried as pending: the user answers
    // Yes (retryAsPending) or No (removeFromModel). Asked only in an
    // interactive run; without a user the session retries by itself.
    virtual void askRetryAsPending(Breakpoint *breakpoint, const QString &title,
                                   const QString &text) = 0;
    // A warning box on the main window that does not block ("Edit Value"
    // when a back end refused a new value).
    virtual void showWarning(const QString &title, const QString &text) = 0;
};
