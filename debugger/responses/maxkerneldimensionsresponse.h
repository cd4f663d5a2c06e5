#pragma once

#include "common/protocol/gputhreadidx.h"
#include "common/protocol/response.h"

#include <QMap>
#include <QString>

// The grid and block dimensions of each running kernel (grid in the block
// coordinates, block in the thread coordinates); merged into the largest
// dimensions per kernel.
//
// <response name="max_kernel_dimensions" ...envelope...>
//   <kernel name="k" bx=".." by=".." bz=".." tx=".." ty=".." tz=".."/>   by name
// </response>
// Reading stops at the first element that is not "kernel" and never fails.
class MaxKernelDimensionsResponse : public Response
{
public:
    MaxKernelDimensionsResponse();
    MaxKernelDimensionsResponse(const QString &kernel, const GpuThreadIdx &dimensions);

    const QMap<QString, GpuThreadIdx> &kernels() const { return m_kernels; }

    bool merge(Command *command, Response *other) override;
    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;

private:
    QMap<QString, GpuThreadIdx> m_kernels;
};
