#pragma once

#include "debugger/session/actorbase.h"
#include "debugger/values/statisticsresponse.h"

class MDArrayActor;

// Collects the statistics of the slice from every rank and hands the merged
// answer to the viewer's controller once the last has answered.
class MDAStatisticsAction : public ActorAction
{
    Q_OBJECT

public:
    explicit MDAStatisticsAction(MDArrayActor *actor);

    void execute(Command *command, Response *response) override;

private:
    MDArrayActor *mActor;
    StatisticsResponse mMerged;
};
