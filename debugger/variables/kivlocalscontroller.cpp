/*
 * Gives the common controller a LocalsController as its peer and narrows the base's peer and UI to
 * the Locals types.
 */
#include "kivlocalscontroller.h"

#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/variablecontroller.h"

KIVLocalsController::KIVLocalsController(VariableModel *model, QObject *parent)
    : KIVVariableController(new LocalsController(model, parent), model, parent)
{
    // Every burst of changes of the locals becomes one logbook entry.
    setLogMode(LogData::Locals);
}

LocalsController *KIVLocalsController::peer() const
{
    return qobject_cast<LocalsController *>(KIVVariableController::peer());
}

KIVLocalsUi *KIVLocalsController::ui() const
{
    // The cast gives null for a UI of another type, or for none.
    return qobject_cast<KIVLocalsUi *>(KIVVariableController::ui());
}

void KIVLocalsController::setUi(KIVLocalsUi *ui)
{
    KIVVariableController::setUi(ui);
}
