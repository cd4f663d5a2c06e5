/*
 * Refreshes the Locals model by the state of the current process: none or a finished one empties
 * it, a running one drops what does not persist, and a stopped one is sent a request.
 */
#include "kivlocalsactor.h"

#include "debugger/session/vprocess.h"
#include "debugger/variables/kivcurrentlinelocalsaction.h"
#include "debugger/variables/variablemodel.h"

KIVLocalsActor::KIVLocalsActor(VariableModel *model, VariableView *view)
    : KIVVariableActor(model, view)
{
}

void KIVLocalsActor::refresh()
{
    mRefresh.supersede();
    cancel();
    VariableModel *variables = model();
    if (!variables)
        return;
    VProcess *process = VProcess::getCurrent();
    if (!process || process->isFinished()) {
        variables->clear();
        variables->endModelRefresh();
        return;
    }
    if (!process->isReady()) {
        // Running: nothing to show until it stops, and the stop refreshes.
        variables->clearNonPersistentData();
        return;
    }
    startClearTimer();
    auto *action = new KIVLocalsAction(this);
    mRefresh.set(action);
    process->getVariables(action);
}

void KIVLocalsActor::clear()
{
    // The base class's timer also ends here after 100 ms without an answer; its own version would
    // keep the rows.
    if (VariableModel *variables = model())
        variables->clearNonPersistentData();
}
