#include "maxkerneldimensionsresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

MaxKernelDimensionsResponse::MaxKernelDimensionsResponse()
    : Response(CUDA_MAX_KERNEL_DIMENSIONS)
{
}

bool MaxKernelDimensionsResponse::useXmlStreamReader() const
{
    return true;
}

bool MaxKernelDimensionsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
