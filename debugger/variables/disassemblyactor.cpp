/*
 * Turns a symbol text into a disassembly request to one process, and the reply into a signal.
 * setSymbol() announces the text, cancels the earlier request and sends a new one;
 * disassemblyResponse() then emits either the instructions or a failure that names the stored
 * symbol.
 */
#include "debugger/variables/disassemblyactor.h"

#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

#include <limits>

DisassemblyActor::DisassemblyActor(QObject *parent)
    : Actor(parent)
{
}

// A running session's outstanding request is cancelled by the actor base.
DisassemblyActor::~DisassemblyActor() = default;

void DisassemblyActor::setSymbol(const QString &symbol)
{
    mSymbol = symbol;
    // The window empties its table on this signal, so it goes out before any outcome, allBusy
    // included.
    emit symbolChanged(symbol);
    ActorBase::cancel();
    // Without a session nobody would answer, nor free the request.
    VProcess *process = VSystem2::getVSystem2() ? VProcess::getCurrentOrFirstReady() : nullptr;
    if (!process) {
        emit allBusy();
        return;
    }
    auto *action = new ActorAction(this, false);
    connect(action, &Action::newResponse, this, &DisassemblyActor::disassemblyResponse);
    process->disassemble(symbol, action, false);
}

void DisassemblyActor::setSymbolAndQuote(const QString &symbol)
{
    setSymbol(QStringLiteral("'%1'").arg(symbol));
}

void DisassemblyActor::updateValueWatcher()
{
    const VProcess *process = VProcess::getCurrent();
    emit currentInstructionAddressChanged(process ? process->getInstructionAddress()
                                                  : std::numeric_limits<Address>::max());
}

void DisassemblyActor::disassemblyResponse(Command *, Response *response)
{
    // A null response or one of another type fails the cast and is reported as a failure.
    const auto *answer = dynamic_cast<const DisassemblyResponse *>(response);
    if (answer && answer->isValid())
        emit disassembly(answer->instructions());
    else
        emit disassemblyFailed(mSymbol, QString());
}
