#include "statisticsresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

StatisticsResponse::StatisticsResponse()
    : Response(STATISTICS)
{
}

bool StatisticsResponse::useXmlStreamReader() const
{
    return true;
}

bool StatisticsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
