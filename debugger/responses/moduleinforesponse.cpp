#include "moduleinforesponse.h"

#include "common/protocol/protocolconstants.h"

ModuleInfoResponse::ModuleInfoResponse()
    : Response(MODULE_INFO)
{
}
