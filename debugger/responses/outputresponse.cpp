#include "outputresponse.h"

#include <QXmlStreamReader>

OutputResponse::OutputResponse(const QString &responseName)
    : Response(responseName)
{
}

bool OutputResponse::useXmlStreamReader() const
{
    return true;
}

bool OutputResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
