#pragma once

#include "debugger/session/actorbase.h"
#include "debugger/variables/variableview.h"

class KIVRegistersActor;
class KIVVariableController;

// The machine registers of the current process or thread; top-level names
// are sent with the prefix "$". Its menu holds the generic entries only, and
// its UI is a plain KIVVariableUi, whose signals nothing connects.
class KIVRegistersView : public VariableView, public ActorBase
{
    Q_OBJECT

public:
    explicit KIVRegistersView(QWidget *parent = nullptr);

    KIVVariableController *controller() const { return mController; }
    KIVRegistersActor *actor() const { return mActor; }
    VariableUi *ui() const override;

private:
    KIVRegistersActor *mActor;
    KIVVariableController *mController;
};
