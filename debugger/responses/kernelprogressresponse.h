#pragma once

#include "common/protocol/response.h"
#include "common/utils/intprocessmap.h"

#include <QMap>
#include <QString>

class GpuThreadIdx;
class GpuThreadsResponse;

// How the live GPU threads of each kernel spread over its linear thread
// space: per kernel, 1000 buckets (per mille of the threads) counting the
// thread ranges that cover them. Merged bucket by bucket.
//
// <response name="kernel progress" ...envelope...>
//   <kernel name="k" progress="0-99=2,500=1"/>   by name
// </response>
// Reading stops at the first element that is not "kernel" and never fails.
class KernelProgressResponse : public Response
{
public:
    static constexpr int Buckets = 1000;

    KernelProgressResponse();

    // The ranges of the list, placed in the kernel of the given dimensions.
    void addKernel(const QString &kernel, const GpuThreadsResponse &threads,
                   const GpuThreadIdx &dimensions);
    const QMap<QString, IntProcessMap> &kernels() const { return m_kernels; }

    bool merge(Command *command, Response *other) override;
    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;

private:
    QMap<QString, IntProcessMap> m_kernels;
};
