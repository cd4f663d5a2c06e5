#pragma once

#include "debugger/variables/variableview.h"

class KIVVariableController;

// The machine registers; top-level names are sent with the prefix "$". Its
// UI is a plain KIVVariableUi, whose signals nothing connects.
class KIVRegistersView : public VariableView
{
    Q_OBJECT

public:
    explicit KIVRegistersView(QWidget *parent = nullptr);

    KIVVariableController *controller() const { return mController; }
    VariableUi *ui() const override;

private:
    KIVVariableController *mController;
};
