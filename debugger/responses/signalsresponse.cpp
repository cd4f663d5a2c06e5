#include "signalsresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

SignalsResponse::SignalsResponse()
    : Response(SIGNALS)
{
}

bool SignalsResponse::useXmlStreamReader() const
{
    return true;
}

bool SignalsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
