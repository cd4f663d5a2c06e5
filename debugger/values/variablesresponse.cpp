#include "variablesresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

VariablesResponse::VariablesResponse()
    : Response(VARIABLES)
{
}

bool VariablesResponse::useXmlStreamReader() const
{
    return true;
}

bool VariablesResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
