#pragma once

#include "debugger/variables/variableview.h"

class KIVVariableController;

// The variables named on the current line(s). Its UI is a KIVCurrentLineUi.
class KIVCurrentLineView : public VariableView
{
    Q_OBJECT

public:
    explicit KIVCurrentLineView(QWidget *parent = nullptr);

    KIVVariableController *controller() const { return mController; }
    VariableUi *ui() const override;

private:
    KIVVariableController *mController;
};
