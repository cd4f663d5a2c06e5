#include "tracepointsresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

TracepointsResponse::TracepointsResponse()
    : Response(TRACEPOINTS)
{
}

bool TracepointsResponse::useXmlStreamReader() const
{
    return true;
}

bool TracepointsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
