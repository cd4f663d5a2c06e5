#pragma once

#include "common/protocol/response.h"

// The debugger's answer of that name.
// Read in the DOM style; its content is not interpreted yet.
class PointerDetailsResponse : public Response
{
public:
    PointerDetailsResponse();
};
