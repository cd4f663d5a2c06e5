#include "linemapresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

LineMapResponse::LineMapResponse()
    : Response(LINEMAP)
{
}

bool LineMapResponse::useXmlStreamReader() const
{
    return true;
}

bool LineMapResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
