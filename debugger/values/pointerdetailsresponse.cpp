/*
 * Passes the answer's protocol name, POINTERDETAILS, to the Response base.
 */
#include "pointerdetailsresponse.h"

#include "common/protocol/protocolconstants.h"

PointerDetailsResponse::PointerDetailsResponse()
    : Response(POINTERDETAILS)
{
}
