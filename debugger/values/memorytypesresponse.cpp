#include "memorytypesresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

MemoryTypesResponse::MemoryTypesResponse()
    : Response(MEMORY_DEVICES)
{
}

bool MemoryTypesResponse::useXmlStreamReader() const
{
    return true;
}

bool MemoryTypesResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
