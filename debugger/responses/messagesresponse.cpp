#include "messagesresponse.h"

#include "common/protocol/protocolconstants.h"

MessagesResponse::MessagesResponse()
    : Response(MESSAGES)
{
}
