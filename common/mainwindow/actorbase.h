#pragma once

#include "debugger/session/action.h"

#include <QPointer>
#include <QVector>

class ActorAction;

// Mix-in of objects that send back-end requests on their own behalf. The
// actions it owns keep it busy until they complete, are cancelled with it,
// and those still alive are deleted with it.
class ActorBase
{
public:
    ActorBase() = default;
    virtual ~ActorBase();

    ActorBase(const ActorBase &) = delete;
    ActorBase &operator=(const ActorBase &) = delete;

    // Whether a non-silent action is still waiting for its answers.
    bool isBusy() const;
    // The mean progress (0 to 1) of the non-silent actions still waiting.
    double actorProgress() const;
    int pendingActionCount() const;
    // Cancels every action still waiting; they are deleted once cancelled.
    void cancelActorActions();

protected:
    // Told when the actor becomes busy or idle, and of progress while busy.
    virtual void actorBusyChanged(bool) {}
    virtual void actorProgressChanged(double) {}

private:
    friend class ActorAction;
    struct Entry
    {
        QPointer<ActorAction> action;
        bool silent = false;
    };

    void registerAction(ActorAction *action, bool silent);
    void actionFinished(ActorAction *action);
    void actionProgress();
    void prune();

    QVector<Entry> mActions;
};

// An action owned by an actor. Once complete (or cancelled) it is deleted
// from the event loop, after the slots connected to actionCompleted ran.
class ActorAction : public Action
{
    Q_OBJECT

public:
    ActorAction(ActorBase *actor, bool silent);
    ~ActorAction() override;

    ActorBase *actor() const { return mActor; }

private:
    friend class ActorBase;
    ActorBase *mActor;
};
