#pragma once

#include "debugger/responses/breakpointaddedresponse.h"

// The answer to a new tracepoint: a breakpoint-added answer under its own
// name.
class TracepointAddedResponse : public BreakpointAddedResponse
{
public:
    TracepointAddedResponse();
};
