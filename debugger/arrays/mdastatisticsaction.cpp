/*
 * Folds every non-null response into one member and, when completed() holds, gives the actor a
 * pointer to it, not a copy.
 */
#include "debugger/arrays/mdastatisticsaction.h"

#include "debugger/arrays/mdarrayactor.h"

MDAStatisticsAction::MDAStatisticsAction(MDArrayActor *actor)
    : ActorAction(actor, false)
    , mActor(actor)
{
}

void MDAStatisticsAction::execute(Command *, Response *response)
{
    if (response) {
        mMerged.merge(nullptr, response);
        mMerged.setTag(response->getTag());
    }
    if (completed())
        mActor->result(&mMerged);
}
