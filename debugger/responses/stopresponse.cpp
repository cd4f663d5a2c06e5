#include "stopresponse.h"

#include "common/protocol/protocolconstants.h"

StopResponse::StopResponse()
    : Response(STOP)
{
}
