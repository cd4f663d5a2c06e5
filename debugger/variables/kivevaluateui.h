#pragma once

#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/variableui.h"

class KIVEvaluateController;

// The Evaluate pane's interface object: the dialogs that add and edit an
// expression, and loading and saving evaluation files. Expressions go to the
// controller's EvaluateController.
class KIVEvaluateUi : public KIVVariableUi, public EvaluateUi
{
    Q_OBJECT

public:
    KIVEvaluateUi(KIVEvaluateController *controller, QWidget *parent);

    KIVEvaluateController *evaluateController() const;

public slots:
    // Opens "Add Evaluate".
    void addExpression() override;
    void addExpression(const QString &expression);
    // Opens "Edit Evaluate" on a top-level row.
    void editExpression(const QModelIndex &index) override;
    void editExpression(const QModelIndex &index, const QString &expression);
    void loadEvaluations();
    void saveEvaluations();
};
