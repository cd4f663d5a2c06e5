#pragma once

#include "common/protocol/connectionestablishedresponse.h"

// Back-end processes that left the message tree; each host element may
// carry the close reason of its stream.
class ConnectionClosedResponse : public ConnectionEstablishedResponse
{
public:
    ConnectionClosedResponse();
};
