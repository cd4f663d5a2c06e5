/*
 * Keeps account of the requests an actor has under way and tells it when it turns busy or idle. An
 * ActorAction registers itself on construction and reports back on completion or destruction,
 * whichever comes first. Silent actions count as pending but affect neither the busy state nor the
 * progress.
 */
#include "common/mainwindow/actorbase.h"

#include <algorithm>
#include <utility>

ActorBase::~ActorBase()
{
    // Detach first, so that the actions' destructors do not call back.
    const QVector<Entry> actions = std::exchange(mActions, {});
    for (const Entry &entry : actions) {
        if (entry.action) {
            // With mActor cleared, ~ActorAction skips actionFinished and does not reach into an
            // actor being destroyed.
            entry.action->mActor = nullptr;
            delete entry.action.data();
        }
    }
}

bool ActorBase::isBusy() const
{
    for (const Entry &entry : mActions) {
        if (entry.action && !entry.silent)
            return true;
    }
    return false;
}

double ActorBase::actorProgress() const
{
    double sum = 0.0;
    int count = 0;
    for (const Entry &entry : mActions) {
        if (entry.action && !entry.silent) {
            sum += entry.action->progress();
            ++count;
        }
    }
    // Progress 0.5 and 1.0 give 0.75; with nothing to count the result is 1.0, which also avoids
    // dividing by zero.
    return count ? sum / count : 1.0;
}

int ActorBase::pendingActionCount() const
{
    int count = 0;
    for (const Entry &entry : mActions) {
        if (entry.action)
            ++count;
    }
    return count;
}

void ActorBase::cancelActorActions()
{
    // Works on a copy, since an action completing inside cancel() would prune mActions during the
    // loop.
    const QVector<Entry> actions = mActions;
    for (const Entry &entry : actions) {
        if (entry.action) {
            entry.action->cancel();
            entry.action->deleteLater();
        }
    }
}

void ActorBase::registerAction(ActorAction *action, bool silent)
{
    // Sampled before the append, so only the step from idle to busy is reported, not a second
    // action.
    const bool wasBusy = isBusy();
    prune();
    mActions.append({action, silent});
    if (!silent && !wasBusy)
        actorBusyChanged(true);
}

void ActorBase::actionFinished(ActorAction *action)
{
    // A repeated call for the same action finds no entry and reports nothing.
    const bool wasBusy = isBusy();
    for (Entry &entry : mActions) {
        if (entry.action == action)
            entry.action = nullptr;
    }
    prune();
    if (wasBusy && !isBusy())
        actorBusyChanged(false);
}

void ActorBase::actionProgress()
{
    if (isBusy())
        actorProgressChanged(actorProgress());
}

void ActorBase::prune()
{
    mActions.erase(std::remove_if(mActions.begin(), mActions.end(),
                                  [](const Entry &entry) { return entry.action.isNull(); }),
                   mActions.end());
}

ActorAction::ActorAction(ActorBase *actor, bool silent) : mActor(actor)
{
    // Without an actor nothing is connected, so such an action is not deleted on completion.
    if (!mActor)
        return;
    mActor->registerAction(this, silent);
    connect(this, &Action::progressChanged, this, [this] {
        if (mActor)
            mActor->actionProgress();
    });
    // Connected before anyone else's slot, so those still see the action.
    connect(this, &Action::actionCompleted, this, [this] {
        if (mActor)
            mActor->actionFinished(this);
        // Deferred because the action is still emitting its signal.
        deleteLater();
    });
}

ActorAction::~ActorAction()
{
    if (mActor)
        mActor->actionFinished(this);
}
