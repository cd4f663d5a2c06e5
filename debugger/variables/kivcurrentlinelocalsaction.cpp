/*
 * Brings one refresh to its end, with an answer through execute() or without one through
 * requestEnded(). The flag mAnswered keeps the second from undoing the first.
 */
#include "kivcurrentlinelocalsaction.h"

#include "debugger/values/variablesresponse.h"
#include "debugger/variables/kivvariableactor.h"
#include "debugger/variables/variablemodel.h"

KIVCurrentLineLocalsAction::KIVCurrentLineLocalsAction(KIVVariableActor *actor)
    : ActorAction(actor, false)
    , mActor(actor)
{
    connect(this, &Action::actionCompleted, this, &KIVCurrentLineLocalsAction::requestEnded);
}

void KIVCurrentLineLocalsAction::execute(Command *command, Response *response)
{
    Q_UNUSED(command)
    mAnswered = true;
    // The flag is set before this check, so that requestEnded() stays quiet whatever happens
    // below.
    if (!mActor)
        return;
    mActor->stopClearTimer();
    VariableModel *model = mActor->model();
    if (!model)
        return;
    if (auto *answer = dynamic_cast<VariablesResponse *>(response)) {
        model->setDefaultLanguage(answer->getLanguage());
        model->populate(answer);
    } else {
        // An answer of another kind: nothing to show, and the old values
        // are stale.
        mActor->clear();
    }
    model->endModelRefresh();
}

void KIVCurrentLineLocalsAction::requestEnded()
{
    // After a newer refresh the timer and the model belong to that one; touching them here would
    // end it early.
    if (mAnswered || mSuperseded || !mActor)
        return;
    mActor->stopClearTimer();
    mActor->clear();
    if (VariableModel *model = mActor->model())
        model->endModelRefresh();
}
