#pragma once

#include "debugger/variables/kivvariableui.h"

// The Evaluate pane's interface object: its expressions go to the
// controller's EvaluateController.
class KIVEvaluateUi : public KIVVariableUi
{
    Q_OBJECT

public:
    using KIVVariableUi::editExpression;
    using KIVVariableUi::KIVVariableUi;

public slots:
    void addExpression(const QString &expression);
    void editExpression(const QModelIndex &index, const QString &expression);
};
