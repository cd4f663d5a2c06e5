#include "locationsresponse.h"

#include "common/protocol/protocolconstants.h"

LocationsResponse::LocationsResponse()
    : Response(LOCATIONS)
{
}
