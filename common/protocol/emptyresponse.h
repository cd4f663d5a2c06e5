#pragma once

#include "common/protocol/response.h"

// An answer without content, such as "ack".
class EmptyResponse : public Response
{
public:
    explicit EmptyResponse(const QString &responseName);

    bool merge(Command *command, Response *other) override;
    bool readPlainData(PlainTreeReader &reader) override;
};
