/*
 * Passes array answers on to the actor's table, either one by one or merged into a single response
 * first.
 */
#include "debugger/arrays/mdapopulatetableaction.h"

#include "debugger/arrays/mdarrayactor.h"

MDAPopulateTableAction::MDAPopulateTableAction(MDArrayActor *actor, bool quiet)
    : ActorAction(actor, quiet)
    , mActor(actor)
{
}

void MDAPopulateTableAction::execute(Command *, Response *response)
{
    if (auto *array = dynamic_cast<ArrayResponse *>(response))
        mActor->populateTable(array);
}

MDAMergedPopulateTableAction::MDAMergedPopulateTableAction(MDArrayActor *actor, bool quiet)
    : ActorAction(actor, quiet)
    , mActor(actor)
{
}

void MDAMergedPopulateTableAction::execute(Command *, Response *response)
{
    mMerged.merge(nullptr, response);
    // The merged response takes the tag of the latest answer, so populateTable() sees that one.
    mMerged.setTag(response->getTag());
    // Until completed() holds, answers only add to mMerged.
    if (completed())
        mActor->populateTable(&mMerged);
}
