#pragma once

#include "common/protocol/response.h"

// The debugger's answer of that name.
// Read in the stream style; its content is not interpreted yet.
class TracepointResponse : public Response
{
public:
    TracepointResponse();
    bool useXmlStreamReader() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
};
