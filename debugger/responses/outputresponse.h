#pragma once

#include "common/protocol/response.h"

// Output of the debugged program or of the back end. Read in the stream
// style; its content is not interpreted yet.
class OutputResponse : public Response
{
public:
    explicit OutputResponse(const QString &responseName);
    bool useXmlStreamReader() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
};
