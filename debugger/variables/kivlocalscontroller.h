#pragma once

#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/variablecontroller.h"

// The Locals pane's controller; its peer is a LocalsController.
class KIVLocalsController : public KIVVariableController
{
    Q_OBJECT

public:
    KIVLocalsController(VariableModel *model, QObject *parent);

    LocalsController *peer() const;
    KIVLocalsUi *ui() const;
    void setUi(KIVLocalsUi *ui);
};
