#include "whatisresponse.h"

#include "common/protocol/protocolconstants.h"

WhatisResponse::WhatisResponse()
    : Response(WHATIS)
{
}
