#include "pointerlistresponse.h"

#include "common/protocol/protocolconstants.h"

PointerListResponse::PointerListResponse()
    : Response(POINTERLIST)
{
}
