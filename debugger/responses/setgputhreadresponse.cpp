#include "setgputhreadresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

SetGpuThreadResponse::SetGpuThreadResponse()
    : Response(CUDA_SET_THREAD)
{
}

bool SetGpuThreadResponse::useXmlStreamReader() const
{
    return true;
}

bool SetGpuThreadResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
