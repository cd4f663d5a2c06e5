#pragma once

#include "debugger/variables/kivvariablecontroller.h"

class KIVLocalsUi;
class LocalsController;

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
