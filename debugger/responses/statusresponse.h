#pragma once

#include "common/protocol/response.h"

// The debugger's answer named by its text.
// Filled by the streaming parser; its content is not interpreted yet.
class StatusResponse : public Response
{
public:
    StatusResponse();
};
