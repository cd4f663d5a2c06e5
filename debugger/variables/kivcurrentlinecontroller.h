#pragma once

#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/variablecontroller.h"

// The Current Line(s) pane's controller; its peer is a CurrentLineController.
// The pane is evaluated again when the setting "show control flow statement
// variables" changes, with or without the control statements' names.
class KIVCurrentLineController : public KIVVariableController
{
    Q_OBJECT

public:
    KIVCurrentLineController(VariableModel *model, QObject *parent);

    CurrentLineController *peer() const;
    KIVCurrentLineUi *ui() const;
    void setUi(KIVCurrentLineUi *ui);

public slots:
    void showControlFlowStatementVariablesChanged();
};
