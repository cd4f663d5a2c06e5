// Play, step and pause, of one process or over a rank set. The rank sets
// change before the command leaves, so that views reading them at once see
// the ranks running or pausing; every step the user takes is logged.
//
// Over a set, one command to the ranks that can take it:
//   "play" | "step into" | "step over" | "step out" (debugger, answered):
//     ["depth" int, when not -1], ["step type" instruction|sourceline, for
//     step into and step over]
//   "pause" (debugger, not answered): no parameters
#include "vprocess.h"

#include "commandnames.h"
#include "vprocesslistener.h"
#include "vsystem2.h"

#include "common/protocol/command.h"

#include <QCoreApplication>

namespace {

// The command name is held by reference, so the string it names must outlive the table. The log
// text is stored untranslated and goes through translate() only when a step is logged.
struct ControlStep
{
    const QString &command;
    const char *logType;
    const char *logText;
};

// Looks up the command and log entry of an operation. The rows are indexed by the numeric value of
// ExecuteThreadsOperation, so they must stay in the order of that enumeration, and a new operation
// needs both a row here and a higher bound in the check below.
const ControlStep &controlStep(ExecuteThreadsOperation operation)
{
    static const ControlStep steps[] = {
        {CMD_PLAY, "progress-play", QT_TRANSLATE_NOOP("VProcess", "Play")},
        {CMD_STEP_INTO, "progress-step-into", QT_TRANSLATE_NOOP("VProcess", "Step Into")},
        {CMD_STEP_OVER, "progress-step-over", QT_TRANSLATE_NOOP("VProcess", "Step Over")},
        {CMD_STEP_OUT, "progress-step-out", QT_TRANSLATE_NOOP("VProcess", "Step Out")},
    };
    // A value outside 0 to 3 falls back to row 0: an operation of 7 would be treated as play.
    const int index = int(operation);
    return steps[index >= 0 && index < 4 ? index : 0];
}

// Translates at the moment of logging, in the same "VProcess" context that the QT_TRANSLATE_NOOP
// marks use; with another context the lookup would not find the texts. Without a listener nothing
// is logged.
void logControl(const char *type, const char *text, const ProcessSet &ranks)
{
    if (VProcessListener *listener = VProcess::getVProcessListener())
        listener->logControl(QLatin1String(type),
                             QCoreApplication::translate("VProcess", text), ranks);
}

} // namespace

// The step type is only a filler, since progress() sends it for step into and step over alone. The
// depth of -1 keeps the "depth" parameter out of the command.
void VProcess::play(const ProcessSet &set, bool log)
{
    progress(set, OperationPlay, StepSourceLine, -1, log);
}

void VProcess::stepInto(const ProcessSet &set, ExecuteThreadsStepType stepType, int depth)
{
    progress(set, OperationStepInto, stepType, depth, true);
}

void VProcess::stepOver(const ProcessSet &set, ExecuteThreadsStepType stepType, int depth)
{
    progress(set, OperationStepOver, stepType, depth, true);
}

// Source line is passed only to fill the argument; a step out command carries no step type.
void VProcess::stepOut(const ProcessSet &set, int depth)
{
    progress(set, OperationStepOut, StepSourceLine, depth, true);
}

// Common path of the rank set steps. It narrows the set to the ready ranks once and uses that same
// copy for the target, the log and the running mark, so the three agree even though setRunning()
// changes the shared sets.
void VProcess::progress(const ProcessSet &set, ExecuteThreadsOperation operation,
                        ExecuteThreadsStepType stepType, int depth, bool log)
{
    // Ranks that cannot step are dropped silently. If none is left, nothing is logged, marked or
    // sent.
    const ProcessSet ready = getReadySubSet(set);
    if (ready.isEmpty())
        return;
    const ControlStep &step = controlStep(operation);
    Command command(step.command, XML_TARGET_DEBUGGER);
    command.setResponseExpected(true);
    command.setTargetNodes(ready);
    // Only -1 means "no depth"; 0 is a real depth and is sent. Callers must filter other special
    // values themselves, as VProcessGroup::progress() does with -2.
    if (depth != -1)
        command.addParameter(QStringLiteral("depth"), depth);
    if (operation == OperationStepInto || operation == OperationStepOver)
        VMaster::setStepType(command, stepType);
    if (log)
        logControl(step.logType, step.logText, ready);
    setRunning(ready, true);
    sendThroughSession(command);
}

// Pauses only ranks that are running and not already being paused. With set 0-3, running 0-2 and
// pausing 1, the command goes to ranks 0 and 2.
void VProcess::pause(const ProcessSet &set, bool snapshot)
{
    const ProcessSet targets = set.intersected(mRunningSet).subtracted(mPausingSet);
    if (targets.isEmpty())
        return;
    // Marking the ranks as pausing is what makes a repeated request come out empty above, so a
    // second click neither logs nor sends again.
    mPausingSet.unite(targets);
    // A snapshot differs from a pause only in its log entry; the command that follows is the same.
    if (snapshot)
        logControl("snapshot", QT_TRANSLATE_NOOP("VProcess", "Live Snapshot"), targets);
    else
        logControl("pause", QT_TRANSLATE_NOOP("VProcess", "Pause"), targets);
    Command command = makePauseCommand(targets);
    sendThroughSession(command);
}

// Common path of the single process steps, which go through the process's own mVMaster instead of
// a command to a rank set. The guards come first because the log entry and the running mark are
// made before the command: without mVMaster the process would otherwise count as running with
// nothing sent.
void VProcess::resume(ExecuteThreadsOperation operation, ExecuteThreadsStepType stepType)
{
    if (!isReady() || !mVMaster)
        return;
    const ControlStep &step = controlStep(operation);
    logControl(step.logType, step.logText, ProcessSet(getRank()));
    setRunning(true);
    switch (operation) {
    case OperationPlay:
        mVMaster->play(nullptr);
        break;
    case OperationStepInto:
        mVMaster->stepInto(nullptr, stepType);
        break;
    case OperationStepOver:
        mVMaster->stepOver(nullptr, stepType);
        break;
    case OperationStepOut:
        mVMaster->stepOut(nullptr);
        break;
    }
}

void VProcess::play()
{
    resume(OperationPlay, StepSourceLine);
}

void VProcess::stepinto(ExecuteThreadsStepType stepType)
{
    resume(OperationStepInto, stepType);
}

void VProcess::stepover(ExecuteThreadsStepType stepType)
{
    resume(OperationStepOver, stepType);
}

void VProcess::stepout()
{
    resume(OperationStepOut, StepSourceLine);
}

// Counterpart of the rank set pause for one process, with the same conditions checked through the
// process's own state.
void VProcess::pause()
{
    if (!isRunning() || isFinished() || isPausing() || !mVMaster)
        return;
    logControl("pause", QT_TRANSLATE_NOOP("VProcess", "Pause"), ProcessSet(getRank()));
    // The pausing set is shared with the rank set overload, so a group pause that follows skips
    // this rank.
    mPausingSet.unite(ProcessSet(getRank()));
    mVMaster->pause();
}

void VProcess::getStatus()
{
    if (isReady() && mVMaster)
        mVMaster->getStatus();
}

// The action is completed even when the request cannot be sent, so a caller waiting for it is not
// left hanging.
void VProcess::getVariables(Action *action)
{
    if (isReady() && mVMaster)
        mVMaster->getVariables(action);
    else
        completeUnsent(action);
}

void VProcess::getFiles()
{
    if (isReady() && mVMaster)
        mVMaster->getFiles();
}

void VProcess::getModules(Action *action)
{
    if (isReady() && mVMaster)
        mVMaster->getModules(action);
}

void VProcess::getModuleInfo(const QString &module, Action *action)
{
    if (isReady() && mVMaster)
        mVMaster->getModuleInfo(module, action);
}

void VProcess::ignoreSignal()
{
    if (isReady() && mVMaster)
        mVMaster->ignoreSignal();
}

void VProcess::fixupAddress(const QString &address, bool freed)
{
    if (isReady() && mVMaster)
        mVMaster->fixupAddress(address, freed);
}

// "get parallel stack model" (debugger, answered): "full" yes|no,
// "currentGroupRanks" rank list, ["current_rank" int when offline frames
// are configured], ["merge uses address" yes in assembly mode], "focus"
// group|process|thread|unknown.
void VProcess::getPSVModel(const ProcessSet &set, const ProcessSet &currentGroupRanks, bool full,
                           Action *action)
{
    const VProcessListener *listener = sVProcessListener;
    Command command(QStringLiteral("get parallel stack model"), XML_TARGET_DEBUGGER, action);
    command.addParameter(QStringLiteral("full"), full ? QStringLiteral("yes") : QStringLiteral("no"));
    // The group's ranks travel as a parameter only; the command itself is addressed to the ranks
    // in set, which may differ.
    command.addParameter(QStringLiteral("currentGroupRanks"), currentGroupRanks.toString(false));
    command.setResponseExpected(true);
    command.setTargetNodes(set);
    // Read once per run: the answer of the first call holds from then on.
    static const bool offlineFrames = listener && listener->offlineFrames() > 0;
    if (offlineFrames)
        command.addParameter(QStringLiteral("current_rank"), getCurrentRank());
    if (listener && listener->isDebuggingInAssemblyMode())
        command.addParameter(QStringLiteral("merge uses address"), QStringLiteral("yes"));
    // Without a listener the focus is reported as the group.
    const FocusMode focus = listener ? listener->getFocusMode() : FocusGroup;
    command.addParameter(QStringLiteral("focus"), focusModeToString(focus));
    sendThroughSession(command);
}
