// Requests of the views, for one process or over a rank set. A request of
// one process checks that the process can take it and hands it to the
// process's VMaster; a request over a set builds its command here, aims it
// at the ranks that can take it, and sends it once through the session
// (which sends nothing for an empty target set).
#include "vprocess.h"

#include "action.h"
#include "commandnames.h"
#include "vsystem2.h"

#include "common/protocol/command.h"
#include "common/protocol/disassemblecommand.h"
#include "common/protocol/interleaveddisassemblycommand.h"
#include "common/protocol/languagecommand.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/threadmodecommand.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/values/suppression.h"

namespace {

// A process that is not ready takes no request with an action.
bool canTake(const VProcess &process, Action *action)
{
    if (process.isReady() && process.getVMaster())
        return true;
    // The action is settled here, and completeUnsent() may have deleted it. After a false result
    // the caller must return without touching it.
    VProcess::completeUnsent(action);
    return false;
}

// Common start of the commands built in this file. When responseExpected is false the flag is left
// as the Command constructor set it. An action is optional; commands without one, such as the stop
// flags, have nobody to notify.
Command setCommand(const QString &name, const QString &role, bool responseExpected,
                   Action *action = nullptr)
{
    Command command(name, role, action);
    if (responseExpected)
        command.setResponseExpected(true);
    return command;
}

// Writes the targets into the caller's own command, which is why it takes a non-const reference.
// The caller has to filter the set first: the ranks go out exactly as given.
void sendTo(Command &command, const ProcessSet &targets)
{
    command.setTargetNodes(targets);
    sendThroughSession(command);
}

// Shared by the stop-on settings below, which differ only in the command name. The switch travels
// as the text made by flagText() under "on", no answer is expected, and the set is not narrowed to
// ready ranks.
void sendFlag(const QString &name, const ProcessSet &set, bool on)
{
    Command command = setCommand(name, XML_TARGET_DEBUGGER, false);
    command.addParameter(QStringLiteral("on"), flagText(on));
    sendTo(command, set);
}

} // namespace

// Ends an action whose request is not going out. A null action is accepted. When completed()
// returns true, complete() receives a null response, so its handler must cope with having no
// answer, and the action is deleted here; the caller's pointer is then dead.
void VProcess::completeUnsent(Action *action)
{
    if (action && action->completed()) {
        action->complete(nullptr);
        delete action;
    }
}

// Single-process requests.

void VProcess::getBlock(const QString &expression, int count)
{
    // No action is attached, so a request refused here leaves nothing to complete and is simply
    // dropped.
    if (isReady() && mVMaster)
        mVMaster->getBlock(expression, count, nullptr);
}

void VProcess::evalExpression(const QString &expression, Action *action)
{
    // The pattern of the evaluating requests: once canTake() has returned true, the process is
    // ready and mVMaster is not null, so it can be used without another test, and the action is
    // handed on to it.
    if (!canTake(*this, action))
        return;
    // Evaluated without calling functions of the program.
    mVMaster->getExpression(expression, true, action);
}

void VProcess::evalExpressionWithType(const QString &expression, Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->getExpressionWithType(expression, action);
}

void VProcess::evalExpressionList(const QStringList &expressions, Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->getExpressionList(expressions, action);
}

void VProcess::evalExpressionListSilent(const QStringList &expressions, Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->getExpressionListSilent(expressions, action);
}

void VProcess::evalExpressionListWithTags(const QStringList &expressions,
                                          const QList<int> &tags, int limit, Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->getExpressionListWithTags(expressions, tags, limit, action);
}

void VProcess::evalOfflineExpressionListWithTags(const QStringList &expressions,
                                                 const QList<int> &tags, int limit,
                                                 Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->getOfflineExpressionListWithTags(expressions, tags, limit, action);
}

void VProcess::getType(const QString &expression, Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->getType(expression, action);
}

void VProcess::getType(const QString &expression, bool resolveTypedefs, Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->getType(expression, resolveTypedefs, action);
}

void VProcess::getArrayDefinition(const QString &expression, Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->getArrayDefinition(expression, action);
}

void VProcess::findFunction(const QString &name, Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->findFunction(name, action);
}

void VProcess::getLineMap(const QString &filename, Action *action)
{
    if (!canTake(*this, action))
        return;
    mVMaster->getLineMap(filename, action);
}

void VProcess::detach(Action *action)
{
    if (!canTake(*this, action))
        return;
    // The ready test has to come first, because it judges the state from before this change. The
    // process is marked as running before its master gets the request.
    setRunning(true);
    mVMaster->detach(action);
}

void VProcess::reattach(Action *action)
{
    // The reverse of the other requests: only a process that counts as running can be reattached.
    // In any other state the action is completed without a request.
    if (!isRunning() || !mVMaster) {
        completeUnsent(action);
        return;
    }
    // Ranges are half-open, so rank 3 becomes 3 to 4 and covers rank 3 alone.
    const Range<int> rank(getRank(), getRank() + 1);
    // The rank leaves both the pausing and the running set before the request goes out. Clearing
    // just one would leave the process half in its old state.
    mPausingSet.removeRange(rank);
    mRunningSet.removeRange(rank);
    mVMaster->reattach(action);
}

void VProcess::getMessages(const QStringList &searchPath, Action *action)
{
    if (isReady() && mVMaster)
        mVMaster->getMessages(searchPath, action);
}

void VProcess::setVariable(const QString &variable, const QString &value)
{
    if (isReady() && mVMaster)
        mVMaster->setVariable(variable, value, nullptr);
}

void VProcess::setLanguage(LanguageTag language)
{
    if (isReady() && mVMaster)
        mVMaster->setLanguage(language);
}

void VProcess::sendToTarget(const QString &text)
{
    // There is no state test here, so the text is passed on for a running process too; a master is
    // all that is needed.
    if (mVMaster)
        mVMaster->sendToTarget(text);
}

void VProcess::sendSignal(int signal)
{
    // Only finished processes are left out. A running one can be signalled, unlike the evaluating
    // requests, which need a ready process.
    if (!isFinished() && mVMaster)
        mVMaster->sendSignal(signal, false);
}

void VProcess::setThreadMode(ThreadMode mode)
{
    if (!isFinished() && mVMaster)
        mVMaster->setThreadMode(mode);
}

QString VProcess::getTarget() const
{
    // Without a master the result is a null string, so callers need no test of their own before
    // asking.
    return mVMaster ? mVMaster->getTarget() : QString();
}

void VProcess::disassemble(const QString &text, Action *action, bool interleaved)
{
    // Both kinds of command are handled through the base class from here on. The text is used by
    // the plain form only; the interleaved form is built without it. The command object is
    // destroyed when this method returns.
    std::unique_ptr<Command> command;
    if (interleaved)
        command = std::make_unique<InterleavedDisassemblyCommand>(action);
    else
        command = std::make_unique<DisassembleCommand>(text, action);
    command->setResponseExpected(true);
    command->setTargetNode(getRank());
    sendThroughSession(*command);
}

// Requests over rank sets.

void VProcess::rawCommand(const ProcessSet &set, const QString &text, Action *action)
{
    // Taken once, before the state changes, and used for both the state change and the targets.
    // Asking again after setRunning() could give a different set.
    const ProcessSet ready = getReadySubSet(set);
    if (ready.isEmpty()) {
        completeUnsent(action);
        return;
    }
    // The ranks count as running from the moment the text is sent, so the views treat them as
    // busy. Only the ready ranks are marked; others in the set keep their state.
    setRunning(ready, true);
    Command command = setCommand(QStringLiteral("raw input"), XML_TARGET_DEBUGGER, true, action);
    command.addParameter(QStringLiteral("debugger cmd"), text);
    sendTo(command, ready);
}

void VProcess::sendToTarget(const ProcessSet &set, const QString &text)
{
    // Program input is addressed to XML_TARGET_RIDER, not to the debugger like most commands here,
    // and goes to the whole set whatever the state of its ranks.
    Command command = setCommand(XML_SEND_TO_TARGET, XML_TARGET_RIDER, false);
    command.addParameter(QStringLiteral("target input"), text);
    sendTo(command, set);
}

void VProcess::sendSignal(const ProcessSet &set, int signal)
{
    Command command = setCommand(XML_SEND_SIGNAL, XML_TARGET_RIDER, false);
    command.addParameter(QStringLiteral("signum"), signal);
    sendTo(command, set);
}

void VProcess::setLanguage(const ProcessSet &set, LanguageTag language)
{
    LanguageCommand command(language);
    // Ranks that are not ready are dropped from the targets and do not get the new language later
    // from here.
    sendTo(command, getReadySubSet(set));
}

void VProcess::setThreadMode(const ProcessSet &set, ThreadMode mode)
{
    ThreadModeCommand command(mode);
    // Running ranks are kept and only finished ones removed: for the set 0-3 with rank 2 finished,
    // the command goes to 0, 1 and 3.
    sendTo(command, set.subtracted(mFinishedSet));
}

void VProcess::getMessages(const ProcessSet &set, const QStringList &searchPath,
                           Action *action)
{
    Command command = setCommand(CMD_GET_MESSAGES, XML_TARGET_DEBUGGER, true, action);
    command.addParameter(QStringLiteral("search path"), searchPath);
    sendTo(command, getReadySubSet(set));
}

void VProcess::getGpuDevices(const ProcessSet &set, Action *action)
{
    // Unlike getMessages(), this aims at the whole set with no ready filter. getMemDevices() does
    // the same.
    Command command = setCommand(QStringLiteral("get gpu devices"), XML_TARGET_DEBUGGER, true,
                                 action);
    sendTo(command, set);
}

void VProcess::getMemDevices(const ProcessSet &set, Action *action)
{
    Command command = setCommand(QStringLiteral("get memory types"), XML_TARGET_DEBUGGER, true,
                                 action);
    sendTo(command, set);
}

void VProcess::setVariable(const ProcessSet &set, const QString &variable,
                           const QString &value)
{
    if (!VSystem2::getVSystem2())
        return;
    // An answer is expected although no action is attached, so whatever comes back has to be
    // handled where responses are received, not by the caller.
    Command command = setCommand(CMD_SET_VARIABLE, XML_TARGET_DEBUGGER, true);
    command.addParameter(QStringLiteral("variable"), variable);
    // A final backslash must not escape the end of the text.
    command.addEscapedParameter(QStringLiteral("value"), value);
    sendTo(command, set);
}

void VProcess::setStopOnFork(const ProcessSet &set, bool on)
{
    sendFlag(CMD_SET_STOP_ON_FORK, set, on);
}

void VProcess::setStopOnExec(const ProcessSet &set, bool on)
{
    sendFlag(CMD_SET_STOP_ON_EXEC, set, on);
}

void VProcess::setStopOnCudaKernelLaunch(const ProcessSet &set, bool on)
{
    sendFlag(QStringLiteral("set stop on cuda kernel launch"), set, on);
}

void VProcess::setStopOnUnhandledPythonException(const ProcessSet &set, bool on)
{
    sendFlag(QStringLiteral("set stop on unhandled python exception"), set, on);
}

void VProcess::setStopOnPythonExceptionRaised(const ProcessSet &set, bool on)
{
    sendFlag(QStringLiteral("set stop on python exception raised"), set, on);
}

void VProcess::setMemoryDebuggingSettings(const ProcessSet &set, const QString &settings,
                                          const SuppressionList &suppressions)
{
    // The session is needed for more than sending: isCudaEnabled() below is read from it, so
    // without a session nothing is built.
    VSystem2 *session = VSystem2::getVSystem2();
    if (!session)
        return;
    Command command = setCommand(QStringLiteral("set memory debugging settings"),
                                 XML_TARGET_DEBUGGER, false);
    // Null and empty differ here. A null text leaves the parameter out, while an empty but
    // non-null text is sent as a value. Use a null QString to say nothing about the settings.
    if (!settings.isNull())
        command.addParameter(QStringLiteral("settings"), settings);
    // An empty list is left out altogether, so the command cannot be told apart from one that says
    // nothing about suppressions. The "cuda" flag after it is sent in every case.
    if (!suppressions.isEmpty())
        command.addParameter(QStringLiteral("suppressions"), suppressions.toStringList());
    command.addParameter(QStringLiteral("cuda"), session->isCudaEnabled());
    sendTo(command, set);
}

void VProcess::setContinueOnDetach(const ProcessSet &set, bool on)
{
    if (!VSystem2::getVSystem2())
        return;
    Command command = setCommand(QStringLiteral("set continue on detach"), XML_TARGET_RIDER,
                                 false);
    // This flag differs from those of sendFlag(): it is stored as a bool, not as text, its
    // parameter is "value" and not "on", and it goes to the rider target.
    command.addParameter(QStringLiteral("value"), on);
    sendTo(command, set);
}

void VProcess::detach(const ProcessSet &set)
{
    Command command = setCommand(CMD_DETACH, XML_TARGET_DEBUGGER, true);
    // The targets must be fixed before setRunning() on the next line. Computed afterwards, the
    // ready subset would be taken from ranks already marked as running.
    command.setTargetNodes(getReadySubSet(set));
    setRunning(set, true);
    sendThroughSession(command);
}

void VProcess::checkpoint(const ProcessSet &set, int id, Action *action)
{
    // Only the ready ranks are saved, and when there are none the action is completed at once. The
    // running state is not touched, in contrast to restore().
    const ProcessSet ready = getReadySubSet(set);
    if (ready.isEmpty()) {
        completeUnsent(action);
        return;
    }
    VMaster::checkpoint(ready, id, action);
}

void VProcess::restore(const ProcessSet &set, int id, Action *action)
{
    const ProcessSet ready = getReadySubSet(set);
    if (ready.isEmpty()) {
        completeUnsent(action);
        return;
    }
    // Marked as running before the request, since the ranks' present state is about to be
    // replaced. The set passed on is the one computed above, so this change does not affect who
    // gets the command.
    setRunning(ready, true);
    VMaster::restore(ready, id, action);
}

void VProcess::evaluateArrayExpression(const ProcessSet &set, const QString &expression,
                                       const ArrayExpression &arrayExpression,
                                       const QList<unsigned long long> &ymins,
                                       const QList<unsigned long long> &ymaxs,
                                       const QList<unsigned long long> &yorigin,
                                       const QList<unsigned long long> &yextents,
                                       bool sendProgress, bool sparse,
                                       bool singleDimensionBlocks, bool binary,
                                       bool convertToDouble, bool forceRowMajor, bool extend,
                                       Action *action)
{
    // The whole request narrows to the ready ranks, so an answer may cover fewer ranks than the
    // caller asked for. The remaining arguments are passed through unchanged, and the action goes
    // with them only if some rank is left.
    const ProcessSet ready = getReadySubSet(set);
    if (ready.isEmpty()) {
        completeUnsent(action);
        return;
    }
    VMaster::evaluateArrayExpression(ready, expression, arrayExpression, ymins, ymaxs, yorigin,
                                     yextents, sendProgress, sparse, singleDimensionBlocks,
                                     binary, convertToDouble, forceRowMajor, extend, action);
}

void VProcess::evaluateArrayExpressionStatistics(const ProcessSet &set,
                                                 const QString &expression,
                                                 const ArrayExpression &arrayExpression,
                                                 Action *action)
{
    const ProcessSet ready = getReadySubSet(set);
    if (ready.isEmpty()) {
        completeUnsent(action);
        return;
    }
    VMaster::evaluateArrayExpressionStatistics(ready, expression, arrayExpression, action);
}

void VProcess::getMaxKernelDimensions(const ProcessSet &set, Action *action)
{
    // Built like the other set requests, but given straight to the session's sendCommand() after a
    // null test. getKernelProgressInfo() ends the same way.
    Command command = setCommand(QStringLiteral("max_kernel_dimensions"), XML_TARGET_DEBUGGER,
                                 true, action);
    command.setTargetNodes(getReadySubSet(set));
    if (VSystem2 *session = VSystem2::getVSystem2())
        session->sendCommand(command);
}

void VProcess::getKernelProgressInfo(const ProcessSet &set,
                                     const QMap<QString, GpuThreadIdx> &kernels,
                                     Action *action)
{
    Command command = setCommand(QStringLiteral("get_kernel_progress_info"), XML_TARGET_DEBUGGER,
                                 true, action);
    // The map is wrapped as DimensionMap because a parameter is carried in a QVariant, which needs
    // one registered type for the whole map. The grid of each kernel is keyed by the kernel's
    // name.
    command.addParameter(QStringLiteral("dimensions"), QVariant::fromValue(DimensionMap(kernels)));
    command.setTargetNodes(getReadySubSet(set));
    if (VSystem2 *session = VSystem2::getVSystem2())
        session->sendCommand(command);
}

// Only builds the command; nothing is sent and no rank changes state. The caller has to send it
// and to pass a set already narrowed to the ranks it means to pause.
Command VProcess::makePauseCommand(const ProcessSet &set)
{
    Command command(CMD_PAUSE, XML_TARGET_DEBUGGER);
    command.setTargetNodes(set);
    return command;
}

// The bracket that opens an array index in the language of a file. An empty name gives no hint and
// returns the present arrayChar. Otherwise the suffix decides, ignoring case: "solver.F90" gives
// '(' and "main.cpp" gives '['.
QChar VProcess::getArrayChar(const QString &fileName)
{
    if (fileName.isEmpty())
        return arrayChar;
    // Each suffix needs its own entry, since the whole end of the name is compared: "a.f90" does
    // not end in ".f".
    static const char *const fortranSuffixes[] = {".f", ".f77", ".for", ".f90", ".f95", ".cuf"};
    for (const char *suffix : fortranSuffixes) {
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return QLatin1Char('(');
    }
    return QLatin1Char('[');
}

void VProcess::updateArrayChar(const PositionResponse *position)
{
    // A null position keeps the old character. So does a position with an empty file name, because
    // getArrayChar() then returns arrayChar itself.
    if (position)
        arrayChar = getArrayChar(position->file);
}
