#include "signalresponse.h"

#include "common/protocol/protocolconstants.h"

SignalResponse::SignalResponse()
    : Response(SIGNALRESPONSE)
{
}
