/*
 * Ties the pane to one config setting: when it changes, the model is asked to refresh. The
 * accessors narrow what the base class holds to this pane's own types.
 */
#include "kivcurrentlinecontroller.h"

#include "common/config/kivconfig.h"
#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

KIVCurrentLineController::KIVCurrentLineController(VariableModel *model, QObject *parent)
    : KIVVariableController(new CurrentLineController(model, parent), model, parent)
{
    // SLOT() is only text: renaming the slot still compiles, so the string must be changed with
    // it.
    if (KIVConfig *config = KIVConfig::getInstance())
        // The store takes its listeners in Qt's string form only.
        config->addConfigListener(QStringLiteral("show control flow statement variables"), this,
                                  SLOT(showControlFlowStatementVariablesChanged()));
}

CurrentLineController *KIVCurrentLineController::peer() const
{
    // Null when the base holds no peer or one of another type.
    return qobject_cast<CurrentLineController *>(KIVVariableController::peer());
}

KIVCurrentLineUi *KIVCurrentLineController::ui() const
{
    return qobject_cast<KIVCurrentLineUi *>(KIVVariableController::ui());
}

void KIVCurrentLineController::setUi(KIVCurrentLineUi *ui)
{
    KIVVariableController::setUi(ui);
}

void KIVCurrentLineController::showControlFlowStatementVariablesChanged()
{
    VariableController *generic = KIVVariableController::peer();
    if (VariableModel *model = generic ? generic->model() : nullptr)
        model->refresh();
}
