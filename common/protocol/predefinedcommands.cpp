// The commands with a fixed word and parameter layout. Numbers travel as
// "int" parameters, thread ids in their text form, flags as "yes"/"no".
#include "addbreakpointcommand.h"
#include "disassemblecommand.h"
#include "getmainpositioncommand.h"
#include "interleaveddisassemblycommand.h"
#include "languagecommand.h"
#include "restorecommand.h"
#include "setframecommand.h"
#include "setframeinthreadcommand.h"
#include "setthreadbystackcommand.h"
#include "setthreadcommand.h"
#include "setthreadshiddencommand.h"
#include "threadmodecommand.h"

#include "common/protocol/protocolconstants.h"

namespace {
// Set up at program start like other file-level QStrings, so a command must not be built from
// another file's static initialiser, which may run earlier.
const QString debugger = QStringLiteral("debugger");
}

SetThreadByStackCommand::SetThreadByStackCommand(const QList<Position> &stack)
    : Command(QStringLiteral("set thread by stack"), debugger)
{
    // The list goes as one parameter, also when empty; QVariant::fromValue() needs its type known
    // to Qt's meta-type system.
    addParameter(QStringLiteral("stack"), QVariant::fromValue(stack));
}

SetThreadCommand::SetThreadCommand(TypesafeIndex<ThreadDebuggerIdTag> threadId)
    : Command(QStringLiteral("set thread"), debugger)
{
    addParameter(QStringLiteral("thread id"), threadId.toString());
}

SetFrameInThreadCommand::SetFrameInThreadCommand(TypesafeIndex<ThreadDebuggerIdTag> threadId,
                                                 int frameIndex)
    : Command(QStringLiteral("set frame in thread"), debugger)
{
    // The order differs from the constructor's arguments: for thread 3 and frame 2, "frame index"
    // 2 is added before the thread id.
    addParameter(QStringLiteral("frame index"), frameIndex);
    addParameter(QStringLiteral("thread id"), threadId.toString());
}

// Carries no thread id; SetFrameInThreadCommand is the form that names one.
SetFrameCommand::SetFrameCommand(int frameIndex)
    : Command(QStringLiteral("set frame"), debugger)
{
    addParameter(QStringLiteral("frame index"), frameIndex);
}

RestoreCommand::RestoreCommand(int checkpointId)
    : Command(QStringLiteral("restore"), debugger)
{
    // Asks for a response although no Action is given to Command here.
    setResponseExpected(true);
    addParameter(QStringLiteral("checkpoint id"), checkpointId);
}

AddBreakpointCommand::AddBreakpointCommand(int id, const QString &file, const QString &condition,
                                           bool pending, LanguageTag language, Action *action)
    : Command(QStringLiteral("add breakpoint"), debugger, action)
{
    setResponseExpected(true);
    addParameter(QStringLiteral("id"), id);
    addParameter(QStringLiteral("file"), file);
    // An empty condition is sent too, not left out.
    addParameter(QStringLiteral("condition"), condition);
    addParameter(QStringLiteral("pending"), flagText(pending));
    // LanguageAuto is converted and sent as well, whereas LanguageCommand leaves the parameter out
    // for it.
    addParameter(QStringLiteral("language"), Language::languageToInternalString(language));
}

LanguageCommand::LanguageCommand(LanguageTag language)
    : Command(QStringLiteral("set language"), debugger)
{
    if (language != LanguageAuto)
        addParameter(QStringLiteral("language"), Language::languageToInternalString(language));
}

ThreadModeCommand::ThreadModeCommand(int mode)
    : Command(QStringLiteral("thread mode"), debugger)
{
    // The number goes as given, with no range check.
    addParameter(QStringLiteral("mode"), mode);
}

SetThreadsHiddenCommand::SetThreadsHiddenCommand(int hidden)
    : Command(QStringLiteral("threads hidden"), debugger)
{
    // An int, not a flag: 1 goes as the number 1 and not as "yes", unlike the pending flag of
    // AddBreakpointCommand.
    addParameter(QStringLiteral("hidden"), hidden);
}

GetMainPositionCommand::GetMainPositionCommand(Action *action)
    : Command(QStringLiteral("get main position"), debugger, action)
{
    setResponseExpected(true);
}

DisassembleCommand::DisassembleCommand(const QString &symbol, Action *action)
    : Command(QStringLiteral("disassemble"), debugger, action)
{
    setResponseExpected(true);
    addParameter(QStringLiteral("symbol"), symbol);
}

InterleavedDisassemblyCommand::InterleavedDisassemblyCommand(Action *action)
    : Command(QStringLiteral("disassemble /m"), debugger, action)
{
    // The "/m" is part of the command word, not a parameter, and no symbol is passed as in
    // DisassembleCommand.
    setResponseExpected(true);
}
