#include "psvresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

PSVResponse::PSVResponse()
    : Response(PSV)
{
}

bool PSVResponse::useXmlStreamReader() const
{
    return true;
}

bool PSVResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
