/*
 * Hands the tracepoint answer's name to the base class constructor.
 */
#include "tracepointaddedresponse.h"

#include "common/protocol/protocolconstants.h"

TracepointAddedResponse::TracepointAddedResponse()
    : BreakpointAddedResponse(TRACEPOINTADDED)
{
}
