#pragma once

#include "debugger/variables/variableview.h"

class KIVVariableController;

// The user's expressions. Its UI is a KIVEvaluateUi; its controller's peer
// an EvaluateController (controller()->evaluatePeer()), through which the
// window adds expressions.
class KIVEvaluateView : public VariableView
{
    Q_OBJECT

public:
    explicit KIVEvaluateView(QWidget *parent = nullptr);

    KIVVariableController *controller() const { return mController; }
    VariableUi *ui() const override;

private:
    KIVVariableController *mController;
};
