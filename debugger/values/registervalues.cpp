/*
 * Gives the response factory a creation function for each value and memory answer, behind a guard
 * that lets this happen once.
 */
#include "registervalues.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/responsefactory.h"
#include "debugger/values/memorystatisticsresponse.h"
#include "debugger/values/memorytypesresponse.h"
#include "debugger/values/memoryusageresponse.h"
#include "debugger/values/pointerlistresponse.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/variablesresponse.h"

namespace {

// Each instantiation is an ordinary function, so its address can be handed over before any
// response object exists.
template<typename T>
Response *construct()
{
    return new T;
}

// The result carries no news; it lets a static's initialiser hold the call.
bool registerAll()
{
    ResponseFactory::registerResponse(VARIABLES, construct<VariablesResponse>);
    ResponseFactory::registerResponse(STATISTICS, construct<StatisticsResponse>);
    ResponseFactory::registerResponse(MEMORY_DEVICES, construct<MemoryTypesResponse>);
    ResponseFactory::registerResponse(MEMORY_STATISTICS, construct<MemoryStatisticsResponse>);
    ResponseFactory::registerResponse(MEMORY_USAGE, construct<MemoryUsageResponse>);
    ResponseFactory::registerResponse(POINTERLIST, construct<PointerListResponse>);
    return true;
}

} // namespace

void registerDebuggerValues()
{
    // A function-local static is initialised once, even when threads arrive together.
    static const bool registered = registerAll();
    Q_UNUSED(registered);
}
