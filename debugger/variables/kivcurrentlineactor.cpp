#include "kivcurrentlineactor.h"

#include "common/config/kivconfig.h"
#include "common/utils/fileutil.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "debugger/variables/kivcurrentlinelocalsaction.h"
#include "debugger/variables/variablemodel.h"

namespace {

bool sessionHasStarted()
{
    const VSystem2 *session = VSystem2::getVSystem2();
    return session && session->hasStartupFinished();
}

} // namespace

KIVCurrentLineActor::KIVCurrentLineActor(VariableModel *model, VariableView *view)
    : KIVVariableActor(model, view)
{
    setSimultaneousSilentActionsAllowed(true);
}

KIVCurrentLineActor::~KIVCurrentLineActor()
{
    // The base cancels what is still due; the refresh must not answer into
    // an actor that is going.
    if (mRefresh)
        mRefresh->supersede();
}

void KIVCurrentLineActor::refresh()
{
    if (mRefresh)
        mRefresh->supersede();
    cancel();
    VariableModel *variables = model();
    if (!variables)
        return;
    const KIVConfig *config = KIVConfig::getInstance();
    const bool withControlFlow = config && config->showControlFlowStatementVariables();
    const CurrentLineNames lines =
        sessionHasStarted() && mLookup ? mLookup(withControlFlow) : CurrentLineNames();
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
    mRefresh = action;
    process->evalExpressionListSilent(lines.names, action);
}
