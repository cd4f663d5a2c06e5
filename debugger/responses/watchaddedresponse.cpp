#include "watchaddedresponse.h"

#include "common/protocol/protocolconstants.h"

WatchAddedResponse::WatchAddedResponse()
    : Response(WATCHADDED)
{
}
