#include "tracepointresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

TracepointResponse::TracepointResponse()
    : Response(TRACEPOINT)
{
}

bool TracepointResponse::useXmlStreamReader() const
{
    return true;
}

bool TracepointResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
