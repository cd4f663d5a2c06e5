#pragma once

#include "debugger/variables/variableview.h"

class KIVVariableController;

// The debugger's four variable panes. Each view makes its pane's objects,
// all its Qt children: a VariableModel (model()), a KIVVariableController
// with its tool-independent peer (controller(), controller()->peer()), the
// pane's KIVVariableUi (controller()->ui()) and the generic context menu,
// whose entries become the view's own actions. refresh() (VariableView)
// refreshes the model at once while the view is shown, else when it is next
// shown.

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
