#include "memorystatisticsresponse.h"

#include "common/protocol/protocolconstants.h"

MemoryStatisticsResponse::MemoryStatisticsResponse()
    : Response(MEMORY_STATISTICS)
{
}
