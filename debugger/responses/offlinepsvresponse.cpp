#include "offlinepsvresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

OfflinePSVResponse::OfflinePSVResponse()
    : Response(OFFLINE_PSV)
{
}

bool OfflinePSVResponse::useXmlStreamReader() const
{
    return true;
}

bool OfflinePSVResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
