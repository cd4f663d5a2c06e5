#include "kernelprogressresponse.h"

#include "common/protocol/gputhreadidx.h"
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/kernelelements.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Progress = QStringLiteral("progress");

} // namespace

KernelProgressResponse::KernelProgressResponse()
    : Response(CUDA_KERNEL_PROGRESS)
{
}

void KernelProgressResponse::addKernel(const QString &kernel, const GpuThreadsResponse &threads,
                                       const GpuThreadIdx &dimensions)
{
    const GpuThreadIdx last(dimensions.BlockX() - 1, dimensions.BlockY() - 1,
                            dimensions.BlockZ() - 1, dimensions.ThreadX() - 1,
                            dimensions.ThreadY() - 1, dimensions.ThreadZ() - 1);
    const qint64 total = last.toIndex(dimensions) + 1;
    // Dimensions without a thread place nothing.
    if (total <= 0)
        return;
    const double scale = double(Buckets) / double(total);
    IntProcessMap &buckets = m_kernels[kernel];
    for (const GpuThreadRange &range : threads.ranges()) {
        if (!range.low().isValid())
            continue;
        const qint64 a = range.low().toIndex(threads.dimensions());
        const qint64 b = range.high().toIndex(threads.dimensions());
        const qint64 from = qint64(double(a) * scale);
        const qint64 to = qint64(double(b + 1) * scale);
        // Bounds outside the kernel's space are clamped to its buckets.
        const int first = int(qBound<qint64>(0, from, Buckets));
        const int end = int(qBound<qint64>(0, to, Buckets));
        if (first < end)
            buckets.add(first, end, 1);
    }
}

bool KernelProgressResponse::merge(Command *, Response *other)
{
    const auto *progress = dynamic_cast<const KernelProgressResponse *>(other);
    if (!progress)
        return false;
    for (auto it = progress->m_kernels.constBegin(); it != progress->m_kernels.constEnd(); ++it)
        m_kernels[it.key()].add(it.value());
    mergeImpl(progress);
    return true;
}

bool KernelProgressResponse::useXmlStreamReader() const
{
    return true;
}

void KernelProgressResponse::writeXml(QXmlStreamWriter &writer) const
{
    for (auto it = m_kernels.constBegin(); it != m_kernels.constEnd(); ++it) {
        writer.writeStartElement(kernelelements::Kernel);
        writer.writeAttribute(kernelelements::Name, it.key());
        writer.writeAttribute(Progress, it.value().toString());
        writer.writeEndElement();
    }
}

bool KernelProgressResponse::readXml(QXmlStreamReader &reader, QString *)
{
    kernelelements::read(reader, kernelelements::Kernel,
                         [this](const QXmlStreamAttributes &attributes) {
        m_kernels.insert(attributes.value(kernelelements::Name).toString(),
                         IntProcessMap(attributes.value(Progress).toString()));
    });
    return true;
}
