#pragma once

#include "debugger/variables/variableview.h"

class KIVVariableController;

// The local variables of the current frame. Its UI is a KIVLocalsUi.
class KIVLocalsView : public VariableView
{
    Q_OBJECT

public:
    explicit KIVLocalsView(QWidget *parent = nullptr);

    KIVVariableController *controller() const { return mController; }
    VariableUi *ui() const override;

private:
    KIVVariableController *mController;
};
