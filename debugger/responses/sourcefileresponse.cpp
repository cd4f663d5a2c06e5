#include "sourcefileresponse.h"

#include "common/protocol/protocolconstants.h"

SourceFileResponse::SourceFileResponse()
    : Response(RETRIEVEFILE)
{
}
