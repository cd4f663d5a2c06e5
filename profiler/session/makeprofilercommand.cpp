/*
 * Aims each command at the ranks known when it is built, so build it just before sending.
 */
#include "profiler/session/makeprofilercommand.h"

#include "common/protocol/command.h"
#include "debugger/session/vprocess.h"

Command makeProfilerCommand(const QString &name, Action *action)
{
    Command command(name, QStringLiteral("profiler"), action);
    command.setTargetNodes(VProcess::getAllRanks());
    return command;
}
