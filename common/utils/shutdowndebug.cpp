/*
 * Reads a cached switch that general debug variables also turn on.
 */
#include "shutdowndebug.h"

#include "common/utils/suiteenv.h"

bool shutdownDebugEnabled()
{
    return suiteEnvDebug("DEBUG_SHUTDOWN");
}
