// Breakpoints, tracepoints and watchpoints as the back ends see them: the
// commands that set, change and delete them, for rank sets and for one
// process, and the thread breakpoints that wait for their thread.
//
// "add breakpoint" / "add tracepoint" (debugger, answered):
//   "id" int, "file" text (also empty), ["substitute-path" [canonical dir,
//   dir as written] for CUDA sessions when they differ], "function" text or
//   "line" int, "condition" text, "pending" yes|no, "language" text,
//   "variables" list, "startAfter" / "triggerEvery" / "stopAfter" int,
//   ["thread id" "ThreadDebuggerId:<n>" for a breakpoint of one thread].
#include "vprocess.h"

#include "addwatchpointcommand.h"
#include "commandnames.h"
#include "vprocessgroup.h"
#include "vprocesslistener.h"
#include "vsystem2.h"

#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/protocol/command.h"
#include "common/protocol/protocolconstants.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QDir>

namespace {

// The directory of a file as the back end sees it and with links resolved,
// when a CUDA debugger needs both to match the file; empty otherwise.
QStringList substitutePath(const QString &file)
{
    VSystem2 *session = VSystem2::getVSystem2();
    if (file.isEmpty() || !session || !session->isCudaEnabled() || !session->portal())
        return {};
    const RemoteFileInfo info = session->portal()->getFileInfo(QDir::cleanPath(file));
    if (info.isNull() || info.isRelative)
        return {};
    if (info.canonicalPath.isEmpty() || info.canonicalPath == info.path)
        return {};
    return {info.canonicalPath, info.path};
}

void sendTo(Command &command, const ProcessSet &targets)
{
    command.setTargetNodes(targets);
    sendThroughSession(command);
}

} // namespace

Command VProcess::makeSetBreakpointCommand(const SimpleBreakpoint &breakpoint, Action *action)
{
    const bool tracepoint = breakpoint.getType() == SimpleBreakpoint::TRACEPOINT;
    Command command(tracepoint ? QStringLiteral("add tracepoint") : QStringLiteral("add breakpoint"),
                    XML_TARGET_DEBUGGER, action);
    command.setResponseExpected(true);
    command.addParameter(QStringLiteral("id"), breakpoint.getId());
    const QString file = breakpoint.getFile();
    command.addParameter(QStringLiteral("file"), file.isNull() ? QLatin1String("") : file);
    const QStringList substitute = substitutePath(file);
    if (!substitute.isEmpty())
        command.addParameter(QStringLiteral("substitute-path"), substitute);
    if (!breakpoint.getFunction().isEmpty())
        command.addParameter(QStringLiteral("function"), breakpoint.getFunction());
    else
        command.addParameter(QStringLiteral("line"), breakpoint.getLine());
    const QString condition = breakpoint.getCondition();
    command.addParameter(QStringLiteral("condition"),
                         condition.isNull() ? QLatin1String("") : condition);
    command.addParameter(QStringLiteral("pending"), flagText(breakpoint.isPending()));
    command.addParameter(QStringLiteral("language"),
                         Language::languageToInternalString(breakpoint.getLanguage()));
    command.addParameter(QStringLiteral("variables"), breakpoint.getVariables());
    command.addParameter(QStringLiteral("startAfter"), breakpoint.startAfter());
    command.addParameter(QStringLiteral("triggerEvery"), breakpoint.triggerEvery());
    command.addParameter(QStringLiteral("stopAfter"), breakpoint.stopAfter());
    return command;
}

void VProcess::addBreakpoint(const ProcessSet &set, const SimpleBreakpoint &breakpoint,
                             Action *action)
{
    Command command = makeSetBreakpointCommand(breakpoint, action);
    sendTo(command, set);
}

void VProcess::addTracepoint(const ProcessSet &set, const SimpleBreakpoint &tracepoint,
                             Action *action)
{
    addBreakpoint(set, tracepoint, action);
}

void VProcess::addWatchpoint(const ProcessSet &set, const SimpleBreakpoint *watchpoint,
                             Action *action)
{
    if (!watchpoint)
        return;
    AddWatchpointCommand command(*watchpoint, action);
    sendTo(command, set);
}

void VProcess::setCondition(const ProcessSet &pset, int id, const QString &file, int line,
                            const QString &condition)
{
    Command command(CMD_SET_CONDITION, XML_TARGET_DEBUGGER);
    command.setResponseExpected(true);
    command.addParameter(QStringLiteral("breakpoint"), id);
    if (!file.isEmpty())
        command.addParameter(QStringLiteral("file"), file);
    if (line >= 0)
        command.addParameter(QStringLiteral("line"), line);
    // A final backslash must not escape the end of the text.
    command.addEscapedParameter(QStringLiteral("condition"), condition);
    sendTo(command, pset);
}

void VProcess::setHitCountLimits(const ProcessSet &pset, int frontendBreakpointId,
                                 int startAfter, int triggerEvery, int stopAfter)
{
    // The back end reads these four as decimal texts.
    Command command(QStringLiteral("set hit count limits"), XML_TARGET_DEBUGGER);
    command.addParameter(QStringLiteral("breakpoint"), QString::number(frontendBreakpointId));
    command.addParameter(QStringLiteral("startAfter"), QString::number(startAfter));
    command.addParameter(QStringLiteral("triggerEvery"), QString::number(triggerEvery));
    command.addParameter(QStringLiteral("stopAfter"), QString::number(stopAfter));
    sendTo(command, pset);
}

void VProcess::setVariables(const ProcessSet &pset, int tracepointId,
                            const QStringList &variables)
{
    Command command(QStringLiteral("set variables"), XML_TARGET_DEBUGGER);
    command.addParameter(QStringLiteral("tracepoint id"), tracepointId);
    command.addParameter(QStringLiteral("variables"), variables);
    sendTo(command, pset);
}

void VProcess::deleteBreakpoint(const ProcessSet &set, int id)
{
    if (!VSystem2::getVSystem2())
        return;
    Command command(CMD_DELETE_BREAKPOINT, XML_TARGET_DEBUGGER);
    command.addParameter(QStringLiteral("breakpoint"), id);
    sendTo(command, set);
}

void VProcess::addBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    if (breakpoint->isThreadBreakpoint()) {
        addThreadBreakOrTracepoint(breakpoint);
        return;
    }
    addBreakpoint(ProcessSet(getRank()), *breakpoint, nullptr);
}

void VProcess::addTracepoint(Breakpoint *breakpoint)
{
    addBreakpoint(breakpoint);
}

void VProcess::addThreadBreakOrTracepoint(Breakpoint *breakpoint)
{
    const ThreadIndex index = getThreadIndexFromDisplayId(
            TypesafeIndex<ThreadDisplayIdTag>(breakpoint->getThreadDisplayId()));
    const ThreadResponse *thread =
            threadsValid() && index.isValid() ? getThread(index) : nullptr;
    if (!thread) {
        // Set once a thread list with this thread arrives; a breakpoint
        // deleted before then leaves the list.
        if (!mWaitingBreakpoints.contains(breakpoint)) {
            mWaitingBreakpoints.append(breakpoint);
            connect(breakpoint, &Breakpoint::destroying, this,
                    [this, breakpoint] { mWaitingBreakpoints.removeAll(breakpoint); });
        }
        return;
    }
    Command command = makeSetBreakpointCommand(*breakpoint, nullptr);
    command.addParameter(QStringLiteral("thread id"), thread->debuggerId().toString());
    sendTo(command, ProcessSet(getRank()));
}

void VProcess::delBreakpoint(Breakpoint *breakpoint)
{
    if (VSystem2::getVSystem2() && mVMaster && breakpoint)
        mVMaster->delBreakpoint(breakpoint->getId());
    mWaitingBreakpoints.removeAll(breakpoint);
}

void VProcess::setCondition(int id, const QString &file, int line, const QString &condition)
{
    if (mVMaster)
        mVMaster->setCondition(id, file, line, condition);
}

void VProcess::tryToAddWaitingBreakpoints()
{
    const QList<Breakpoint *> waiting = std::exchange(mWaitingBreakpoints, {});
    for (Breakpoint *breakpoint : waiting) {
        if (!breakpoint->isAddedTo(getRank()))
            continue;
        if (breakpoint->getType() == SimpleBreakpoint::TRACEPOINT)
            addTracepoint(breakpoint);
        else
            addBreakpoint(breakpoint);
    }
}

namespace {

// The ordinary breakpoints of the groups and of the single processes that
// touch the set are taken off, or put back on, the back ends; the groups
// also switch stopping on raised Python exceptions.
void walkForSync(const ProcessSet &set, bool enable)
{
    const VProcessListener *listener = VProcess::getVProcessListener();
    const bool stopOnRaise = enable && listener && listener->stopOnThrow();
    auto apply = [enable](Breakpoint *breakpoint) {
        if (breakpoint->getType() != SimpleBreakpoint::BREAKPOINT)
            return;
        if (enable)
            breakpoint->add(false);
        else
            breakpoint->remove(false);
    };
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        const VProcessGroup *group = VProcessGroup::getVProcessGroup(i);
        const ProcessSet members = group->getMemberRanks().intersected(set);
        if (members.isEmpty())
            continue;
        const QList<Breakpoint *> breakpoints = group->getAllBreakpoints();
        for (Breakpoint *breakpoint : breakpoints)
            apply(breakpoint);
        VProcess::setStopOnPythonExceptionRaised(members, stopOnRaise);
    }
    const BreakpointModel *model = BreakpointModel::getInstance();
    const QList<Breakpoint *> breakpoints = model ? model->getBreakpoints() : QList<Breakpoint *>();
    for (Breakpoint *breakpoint : breakpoints) {
        const VProcess *process = breakpoint->getProcess();
        if (process && set.contains(ProcessSet(process->getRank())))
            apply(breakpoint);
    }
}

} // namespace

void VProcess::disableBreakpointsForSync(const ProcessSet &set)
{
    walkForSync(set, false);
}

void VProcess::enableBreakpointsAfterSync(const ProcessSet &set)
{
    walkForSync(set, true);
}
