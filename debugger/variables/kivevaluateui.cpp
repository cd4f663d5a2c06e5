#include "kivevaluateui.h"

#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/variablecontroller.h"

void KIVEvaluateUi::addExpression(const QString &expression)
{
    if (EvaluateController *peer = controller() ? controller()->evaluatePeer() : nullptr)
        peer->addExpression(expression);
}

void KIVEvaluateUi::editExpression(const QModelIndex &index, const QString &expression)
{
    if (EvaluateController *peer = controller() ? controller()->evaluatePeer() : nullptr)
        peer->editExpression(index, expression);
}
