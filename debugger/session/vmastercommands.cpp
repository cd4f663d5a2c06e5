// Run control, queries and settings for one back-end debugger. Parameters go
// out sorted by name whatever the order of the calls (Command keeps them in
// an ordered map); user text goes through addEscapedParameter.
#include "vmaster.h"

#include "commandnames.h"

#include "common/protocol/command.h"
#include "common/protocol/languagecommand.h"
#include "common/protocol/setframecommand.h"
#include "common/protocol/setframeinthreadcommand.h"
#include "common/protocol/setthreadcommand.h"
#include "common/protocol/threadmodecommand.h"
#include "common/protocol/protocolconstants.h"

namespace {

// Common start of the debugger commands below. The answer flag is touched only when an answer is
// wanted; otherwise the Command constructor's own setting stands. The caller still has to add
// parameters and an address before sending.
Command debuggerCommand(const QString &name, bool responseExpected, Action *action = nullptr)
{
    Command command(name, XML_TARGET_DEBUGGER, action);
    if (responseExpected)
        command.setResponseExpected(true);
    return command;
}

} // namespace

// May be called before the process object exists, because the address then falls back to the tree
// path. The step commands have no such fallback and need a rank.
void VMaster::play(Action *action)
{
    Command command = debuggerCommand(CMD_PLAY, true, action);
    sendToRankOrPath(command);
}

// Takes no action and asks for no answer, so a caller can't learn from this call whether the
// process has stopped.
void VMaster::pause()
{
    Command command = debuggerCommand(CMD_PAUSE, false);
    sendToRankOrPath(command);
}

void VMaster::stepInto(Action *action, ExecuteThreadsStepType stepType)
{
    Command command = debuggerCommand(CMD_STEP_INTO, true, action);
    // Sets the rank directly instead of calling sendToRank, which would send at once, before the
    // step type is added.
    command.setTargetNode(mRank);
    setStepType(command, stepType);
    sendThroughSession(command);
}

void VMaster::stepOver(Action *action, ExecuteThreadsStepType stepType)
{
    Command command = debuggerCommand(CMD_STEP_OVER, true, action);
    command.setTargetNode(mRank);
    setStepType(command, stepType);
    sendThroughSession(command);
}

// Goes out under the same command name as stepOver; the extra "frame" parameter alone tells them
// apart. stepOverFrame(2) sends frame 2 with step type "sourceline", the default.
void VMaster::stepOverFrame(int frame, Action *action, ExecuteThreadsStepType stepType)
{
    Command command = debuggerCommand(CMD_STEP_OVER, true, action);
    command.addParameter(QStringLiteral("frame"), frame);
    command.setTargetNode(mRank);
    setStepType(command, stepType);
    sendThroughSession(command);
}

// The same command again, with "depth" in place of "frame". The two are separate parameters, so a
// frame number must not be passed here as a depth.
void VMaster::stepOverDepth(int depth, Action *action, ExecuteThreadsStepType stepType)
{
    Command command = debuggerCommand(CMD_STEP_OVER, true, action);
    command.addParameter(QStringLiteral("depth"), depth);
    command.setTargetNode(mRank);
    setStepType(command, stepType);
    sendThroughSession(command);
}

// Unlike stepping into or over, stepping out carries no step type, so there is no choice between
// instruction and source line.
void VMaster::stepOut(Action *action)
{
    Command command = debuggerCommand(CMD_STEP_OUT, true, action);
    sendToRank(command);
}

void VMaster::stepOutOfFrame(int frame, Action *action)
{
    Command command = debuggerCommand(CMD_STEP_OUT, true, action);
    command.addParameter(QStringLiteral("frame"), frame);
    sendToRank(command);
}

void VMaster::stepOutOfDepth(int depth, Action *action)
{
    Command command = debuggerCommand(CMD_STEP_OUT, true, action);
    command.addParameter(QStringLiteral("depth"), depth);
    sendToRank(command);
}

void VMaster::ignoreSignal()
{
    Command command = debuggerCommand(CMD_IGNORE_SIGNAL, false);
    sendToRank(command);
}

// Only sends the request. The rank, the process pointer and the table entry stay, so reattach can
// still address the same rank.
void VMaster::detach(Action *action)
{
    Command command = debuggerCommand(CMD_DETACH, true, action);
    sendToRank(command);
}

void VMaster::reattach(Action *action)
{
    Command command = debuggerCommand(CMD_REATTACH, true, action);
    sendToRank(command);
}

void VMaster::setStopOnFork(bool on)
{
    Command command = debuggerCommand(CMD_SET_STOP_ON_FORK, false);
    command.addParameter(QStringLiteral("on"), flagText(on));
    sendToRank(command);
}

void VMaster::setStopOnExec(bool on)
{
    Command command = debuggerCommand(CMD_SET_STOP_ON_EXEC, false);
    command.addParameter(QStringLiteral("on"), flagText(on));
    sendToRank(command);
}

// One command addressed to the whole rank set, not one per process. It is static, so no master's
// own rank plays a part. The id is chosen by the caller and goes out under the same parameter name
// in restore, which is how the two are matched.
void VMaster::checkpoint(const CompactSet<int> &ranks, int id, Action *action)
{
    Command command = debuggerCommand(CMD_CHECKPOINT, true, action);
    command.addParameter(QStringLiteral("checkpoint id"), id);
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

void VMaster::restore(const CompactSet<int> &ranks, int id, Action *action)
{
    Command command = debuggerCommand(CMD_RESTORE, true, action);
    command.addParameter(QStringLiteral("checkpoint id"), id);
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// Signals go to the rider target, not to the debugger, so debuggerCommand can't be used. This form
// reaches this master's rank only, with the signal target fixed to "process"; sendSignal(15, true)
// sends signum 15 with the all threads flag on.
void VMaster::sendSignal(int signal, bool allThreads)
{
    Command command(XML_SEND_SIGNAL, XML_TARGET_RIDER);
    command.setResponseExpected(false);
    command.addParameter(QStringLiteral("signum"), signal);
    command.addParameter(QStringLiteral("signal_target"), QStringLiteral("process"));
    command.addParameter(QStringLiteral("all threads"), flagText(allThreads));
    sendToRank(command);
}

// Here the caller names the signal target, while "all threads" is fixed to NO. Nothing is
// answered, as with the single-process form.
void VMaster::sendSignal(const CompactSet<int> &ranks, int signal, const QString &signalTarget)
{
    Command command(XML_SEND_SIGNAL, XML_TARGET_RIDER);
    command.setResponseExpected(false);
    command.addParameter(QStringLiteral("signum"), signal);
    command.addParameter(QStringLiteral("signal_target"), signalTarget);
    command.addParameter(QStringLiteral("all threads"), NO);
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// Also for the rider target, and like play it can be addressed by path, so input can be sent
// before a process object exists.
void VMaster::sendToTarget(const QString &input)
{
    Command command(XML_SEND_TO_TARGET, XML_TARGET_RIDER);
    command.addParameter(QStringLiteral("target input"), input);
    sendToRankOrPath(command);
}

// An answer is requested although no action is attached, so whatever handles it can't depend on an
// action given by the caller.
void VMaster::getStatus()
{
    Command command = debuggerCommand(CMD_GET_STATUS, true);
    sendToRank(command);
}

void VMaster::getRegisters(Action *action)
{
    Command command = debuggerCommand(CMD_GET_REGISTERS, true, action);
    sendToRank(command);
}

void VMaster::getVariables(Action *action)
{
    Command command = debuggerCommand(CMD_GET_VARIABLES, true, action);
    sendToRank(command);
}

void VMaster::getThreads(Action *action, GetThreadsStackMode mode, bool allowFrameAdjust)
{
    Command command = debuggerCommand(CMD_GET_THREADS, true, action);
    // Both parameters are sent only when the caller departs from the defaults: getThreads(action)
    // sends neither. The second has the opposite sense to its argument, so allowFrameAdjust false
    // becomes "disable frame adjust" YES.
    if (mode == WithoutStacks)
        command.addParameter(QStringLiteral("stacks"), NO);
    if (!allowFrameAdjust)
        command.addParameter(QStringLiteral("disable frame adjust"), YES);
    sendToRank(command);
}

void VMaster::getFiles()
{
    Command command = debuggerCommand(CMD_GET_FILES, true);
    sendToRank(command);
}

void VMaster::getModules(Action *action)
{
    Command command = debuggerCommand(CMD_GET_MODULES, true, action);
    sendToRank(command);
}

void VMaster::getModuleInfo(const QString &module, Action *action)
{
    Command command = debuggerCommand(CMD_GET_MODULE_INFO, true, action);
    command.addParameter(QStringLiteral("module"), module);
    sendToRank(command);
}

void VMaster::getSignalList(Action *action)
{
    Command command = debuggerCommand(CMD_GET_SIGNAL_LIST, true, action);
    sendToRank(command);
}

void VMaster::checkVersion(Action *action)
{
    Command command = debuggerCommand(CMD_CHECK_VERSION, true, action);
    sendToRank(command);
}

void VMaster::getLineMap(const QString &file, Action *action)
{
    Command command = debuggerCommand(CMD_GET_LINE_MAP, true, action);
    command.addParameter(QStringLiteral("file"), file);
    // Always asks for the lazy form; callers have no way to choose the other.
    command.addParameter(QStringLiteral("lazy"), YES);
    sendToRank(command);
}

void VMaster::getLocationInformation(const QStringList &addresses, Action *action)
{
    Command command = debuggerCommand(CMD_GET_LOCATIONS, true, action);
    // The whole list travels as one escaped parameter in a single command, so one action covers
    // all the addresses.
    command.addEscapedParameter(QStringLiteral("addresses"), addresses);
    sendToRank(command);
}

void VMaster::findFunction(const QString &function, Action *action)
{
    Command command = debuggerCommand(CMD_FIND_FUNCTION, true, action);
    command.addParameter(QStringLiteral("function"), function);
    sendToRank(command);
}

void VMaster::getMessages(const QStringList &searchPath, Action *action)
{
    Command command = debuggerCommand(CMD_GET_MESSAGES, true, action);
    command.addParameter(QStringLiteral("search path"), searchPath);
    // The rank is sent twice, as the address and as a parameter of the request. Until setRank is
    // called both are NoRank, -6.
    command.addParameter(QStringLiteral("rank"), mRank);
    sendToRank(command);
}

// The command class is built from the thread index alone; sendToRank adds the address. No action
// is passed, so the caller gets no completion through this call.
void VMaster::setThread(TypesafeIndex<ThreadDebuggerIdTag> thread)
{
    SetThreadCommand command(thread);
    sendToRank(command);
}

void VMaster::setFrame(int frame)
{
    SetFrameCommand command(frame);
    sendToRank(command);
}

void VMaster::setFrameInThread(int frame, TypesafeIndex<ThreadDebuggerIdTag> thread)
{
    // The constructor takes the thread first and the frame second, the reverse of this method's
    // own argument order.
    SetFrameInThreadCommand command(thread, frame);
    sendToRank(command);
}

void VMaster::setDepth(int depth)
{
    Command command = debuggerCommand(CMD_SET_DEPTH, false);
    command.addParameter(QStringLiteral("depth"), depth);
    sendToRank(command);
}

void VMaster::setThreadMode(ThreadMode mode)
{
    ThreadModeCommand command(mode);
    sendToRank(command);
}

void VMaster::setLanguage(LanguageTag language)
{
    LanguageCommand command(language);
    sendToRank(command);
}

void VMaster::setVariable(const QString &variable, const QString &value, Action *action)
{
    Command command = debuggerCommand(CMD_SET_VARIABLE, true, action);
    command.addParameter(QStringLiteral("variable"), variable);
    // The value is free text typed for the variable, so it goes out escaped.
    command.addEscapedParameter(QStringLiteral("value"), value);
    sendToRank(command);
}

void VMaster::setCondition(int breakpoint, const QString &file, int line,
                           const QString &condition)
{
    Command command = debuggerCommand(CMD_SET_CONDITION, true);
    command.addParameter(QStringLiteral("breakpoint"), breakpoint);
    if (!file.isEmpty())
        command.addParameter(QStringLiteral("file"), file);
    if (line >= 0)
        command.addParameter(QStringLiteral("line"), line);
    command.addEscapedParameter(QStringLiteral("condition"), condition);
    sendToRank(command);
}

// Picks the breakpoint by number; the overload below picks it by file and line under the same
// command name. Neither asks for an answer.
void VMaster::delBreakpoint(int breakpoint)
{
    Command command = debuggerCommand(CMD_DELETE_BREAKPOINT, false);
    command.addParameter(QStringLiteral("breakpoint"), breakpoint);
    sendToRank(command);
}

// Both parts are sent as they come: an empty file or a negative line is not left out here, unlike
// in setCondition.
void VMaster::delBreakpoint(const QString &file, int line)
{
    Command command = debuggerCommand(CMD_DELETE_BREAKPOINT, false);
    command.addParameter(QStringLiteral("file"), file);
    command.addParameter(QStringLiteral("line"), line);
    sendToRank(command);
}

// The pointer travels as text, so no conversion to a number takes place here and its format is up
// to the caller.
void VMaster::fixupAddress(const QString &pointer, bool freed)
{
    Command command = debuggerCommand(CMD_FIXUP_ADDRESS, false);
    command.addParameter(QStringLiteral("pointer"), pointer);
    command.addParameter(QStringLiteral("freed"), flagText(freed));
    sendToRank(command);
}
