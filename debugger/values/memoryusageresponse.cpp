#include "memoryusageresponse.h"

#include "common/protocol/protocolconstants.h"

MemoryUsageResponse::MemoryUsageResponse()
    : Response(MEMORY_USAGE)
{
}
