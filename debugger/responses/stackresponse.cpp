#include "stackresponse.h"

#include "common/protocol/protocolconstants.h"

StackResponse::StackResponse()
    : Response(STACK)
{
}
