#include "interleaveddisassemblyresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

InterleavedDisassemblyResponse::InterleavedDisassemblyResponse()
    : Response(INTERLEAVED_DISASSEMBLY)
{
}

bool InterleavedDisassemblyResponse::useXmlStreamReader() const
{
    return true;
}

bool InterleavedDisassemblyResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
