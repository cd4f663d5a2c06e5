#pragma once

#include "debugger/session/actorbase.h"

#include <QPointer>

class KIVVariableActor;

// The answer to one refresh of the Locals or Current Line(s) pane: it stops
// the pane's clear timer, takes the answer's language as the model's default
// and fills the model. A request that ends without a variables answer (the
// back end refused it or answered something else, or it could not be sent)
// clears the stale values and ends the refresh, unless a newer refresh has
// taken its place; otherwise the model would wait for the refresh to end for
// ever.
class KIVCurrentLineLocalsAction : public ActorAction
{
    Q_OBJECT

public:
    explicit KIVCurrentLineLocalsAction(KIVVariableActor *actor);

    void execute(Command *command, Response *response) override;
    // A newer refresh stands in its place: an end without answer changes
    // nothing.
    void supersede() { mSuperseded = true; }

private slots:
    // Named apart from the base's completed(), which says whether all asked
    // ranks have answered.
    void requestEnded();

private:
    QPointer<KIVVariableActor> mActor;
    bool mAnswered = false;
    bool mSuperseded = false;
};

// The refresh a Locals or Current Line(s) pane still waits for. A newer
// refresh, or the pane's end, supersedes it: the base actor's cancel of what
// is still due must not answer into an actor that is going, and the member
// goes before the base.
class PendingRefresh
{
public:
    PendingRefresh() = default;
    PendingRefresh(const PendingRefresh &) = delete;
    PendingRefresh &operator=(const PendingRefresh &) = delete;
    ~PendingRefresh() { supersede(); }

    void supersede()
    {
        if (mAction)
            mAction->supersede();
    }
    void set(KIVCurrentLineLocalsAction *action) { mAction = action; }

private:
    QPointer<KIVCurrentLineLocalsAction> mAction;
};

// The Locals pane's refresh: "get variables".
class KIVLocalsAction : public KIVCurrentLineLocalsAction
{
    Q_OBJECT

public:
    using KIVCurrentLineLocalsAction::KIVCurrentLineLocalsAction;
};

// The Current Line(s) pane's refresh: the names evaluated as a silent list.
class KIVCurrentLineAction : public KIVCurrentLineLocalsAction
{
    Q_OBJECT

public:
    using KIVCurrentLineLocalsAction::KIVCurrentLineLocalsAction;
};
