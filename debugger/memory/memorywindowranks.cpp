/*
 * Takes the finished ranks out of the current group's: 0 to 3 with 2 finished gives 0, 1 and 3.
 * Without a group or session the set is empty.
 */
#include "debugger/memory/memorywindowranks.h"

#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

CompactSet<int> memoryWindowRanks()
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group || !VSystem2::getVSystem2())
        return CompactSet<int>();
    return group->getMemberRanks().subtracted(VProcess::getFinishedSet());
}
