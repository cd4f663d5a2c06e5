#include "kivlocalsactor.h"

#include "debugger/session/vprocess.h"
#include "debugger/variables/kivcurrentlinelocalsaction.h"
#include "debugger/variables/variablemodel.h"

KIVLocalsActor::KIVLocalsActor(VariableModel *model, VariableView *view)
    : KIVVariableActor(model, view)
{
    setSimultaneousSilentActionsAllowed(true);
}

KIVLocalsActor::~KIVLocalsActor()
{
    // The base cancels what is still due; the refresh must not answer into
    // an actor that is going.
    if (mRefresh)
        mRefresh->supersede();
}

void KIVLocalsActor::refresh()
{
    if (mRefresh)
        mRefresh->supersede();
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
    mRefresh = action;
    process->getVariables(action);
}

void KIVLocalsActor::clear()
{
    if (VariableModel *variables = model())
        variables->clearNonPersistentData();
}
