#include "statusresponse.h"

#include "common/protocol/protocolconstants.h"

StatusResponse::StatusResponse()
    : Response(QString())
{
}
