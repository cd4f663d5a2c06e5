#pragma once

#include "common/protocol/response.h"

// The debugger's answer of that name.
// Filled by the streaming parser; its content is not interpreted yet.
class StopResponse : public Response
{
public:
    StopResponse();
};
