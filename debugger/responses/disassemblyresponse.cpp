#include "disassemblyresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

DisassemblyResponse::DisassemblyResponse()
    : Response(DISASSEMBLY)
{
}

bool DisassemblyResponse::useXmlStreamReader() const
{
    return true;
}

bool DisassemblyResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
