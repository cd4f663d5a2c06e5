/*
 * Builds the one shared link on first use; callers never delete it.
 */
#include "debugger/memory/memorywindowlink.h"

MemoryWindowLink *MemoryWindowLink::instance()
{
    static MemoryWindowLink link;
    return &link;
}
