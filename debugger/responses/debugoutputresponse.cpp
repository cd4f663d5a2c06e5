#include "debugoutputresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

DebugOutputResponse::DebugOutputResponse()
    : Response(DEBUG_OUTPUT)
{
}

bool DebugOutputResponse::useXmlStreamReader() const
{
    return true;
}

bool DebugOutputResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
