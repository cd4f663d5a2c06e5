#pragma once

#include "common/protocol/response.h"

// The debugger's answer of that name.
// Read in the stream style; its content is not interpreted yet.
class MemoryTypesResponse : public Response
{
public:
    MemoryTypesResponse();
    bool useXmlStreamReader() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
};
