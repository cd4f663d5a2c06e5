#pragma once

#include "common/protocol/response.h"

// One thread of a process, nested in a "threads" answer. Filled by the
// streaming parser; its content is not interpreted yet.
class ThreadResponse : public Response
{
public:
    ThreadResponse();
};
