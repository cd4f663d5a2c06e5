#include "threadresponse.h"

#include "common/protocol/protocolconstants.h"

ThreadResponse::ThreadResponse()
    : Response(THREAD)
{
}
