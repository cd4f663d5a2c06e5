#pragma once

#include "common/protocol/arrayresponse.h"
#include "debugger/session/actorbase.h"

class MDArrayActor;

// Collects the answers to a request for a region of the viewer's table and
// puts each into the table as it comes. A quiet (follow-up) request is
// silent: it never makes the viewer busy.
class MDAPopulateTableAction : public ActorAction
{
    Q_OBJECT

public:
    MDAPopulateTableAction(MDArrayActor *actor, bool quiet);

    void execute(Command *command, Response *response) override;

private:
    MDArrayActor *mActor;
};

// The same for a filtered request: which rows and columns are shown is known
// only once every rank has answered, so the answers are merged and the table
// is filled once, after the last.
class MDAMergedPopulateTableAction : public ActorAction
{
    Q_OBJECT

public:
    MDAMergedPopulateTableAction(MDArrayActor *actor, bool quiet);

    void execute(Command *command, Response *response) override;

private:
    MDArrayActor *mActor;
    ArrayResponse mMerged;
};
