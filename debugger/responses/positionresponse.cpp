#include "positionresponse.h"

#include "common/protocol/protocolconstants.h"

PositionResponse::PositionResponse()
    : Response(POSITION)
{
}
