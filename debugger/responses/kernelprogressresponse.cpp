#include "kernelprogressresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>

KernelProgressResponse::KernelProgressResponse()
    : Response(CUDA_KERNEL_PROGRESS)
{
}

bool KernelProgressResponse::useXmlStreamReader() const
{
    return true;
}

bool KernelProgressResponse::readXml(QXmlStreamReader &reader, QString *)
{
    return Response::readNextEndElement(reader);
}
