/*
 * Turns the names on the current lines into one evaluation request, or leaves the pane empty or
 * without values when nothing can be asked. A refresh first retires the pending request, then
 * checks editor, names and process in that order. Once a request is sent, ending the refresh is
 * left to its action.
 */
#include "kivcurrentlineactor.h"

#include "common/config/kivconfig.h"
#include "common/utils/fileutil.h"
#include "debugger/session/vprocess.h"
#include "debugger/variables/kivcurrentlinelocalsaction.h"
#include "debugger/variables/variablemodel.h"

KIVCurrentLineActor::KIVCurrentLineActor(VariableModel *model, VariableView *view)
    : KIVVariableActor(model, view)
{
}

void KIVCurrentLineActor::refresh()
{
    // Must come before cancel(): an action cancelled without an answer would otherwise clear the
    // pane and end the refresh that is just starting.
    mRefresh.supersede();
    cancel();
    VariableModel *variables = model();
    if (!variables)
        return;
    const KIVConfig *config = KIVConfig::getInstance();
    const bool withControlFlow = config && config->getShowControlFlowStatementVariables();
    const CurrentLineNames lines
        = ActorBase::isSessionRunning() && mLookup ? mLookup(withControlFlow) : CurrentLineNames();
    if (!lines.hasEditor) {
        variables->clear();
        variables->endModelRefresh();
        return;
    }
    emit enableVarsFromControlFlowStmt(!FileUtil::isPythonSourceCode(lines.fileName));
    if (lines.names.isEmpty()) {
        variables->clearNonPersistentData();
        variables->endModelRefresh();
        return;
    }
    VProcess *process = VProcess::getCurrent();
    if (!process || process->isFinished()) {
        variables->clear();
        variables->endModelRefresh();
        return;
    }
    if (!process->isReady()) {
        // Running: the rows stay, without values, until the stop refreshes.
        variables->clearTopLevelValues();
        return;
    }
    startClearTimer();
    auto *action = new KIVCurrentLineAction(this);
    mRefresh.set(action);
    process->evalExpressionListSilent(lines.names, action);
}
