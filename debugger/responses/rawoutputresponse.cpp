#include "rawoutputresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

RawOutputResponse::RawOutputResponse()
    : Response(RAW_OUTPUT)
{
}

bool RawOutputResponse::useXmlStreamReader() const
{
    return true;
}

bool RawOutputResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
