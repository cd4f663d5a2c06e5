#include "cudautil.h"

#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"

#include "common/utils/htmlutil.h"

#include <QCoreApplication>

namespace {

// The number of threads of the dimensions, as the linear index of their
// last thread plus one.
qint64 threadTotal(const GpuThreadIdx &d)
{
    const GpuThreadIdx last = d - GpuThreadIdx(1, 1, 1, 1, 1, 1);
    return qint64(quint64(last.toIndex(d)) + 1);
}

// progress x total / 1000 without overflow for any total.
GpuThreadIdx threadAt(qint64 progress, qint64 total, const GpuThreadIdx &d)
{
    const __int128 n = __int128(progress) * total / 1000;
    return GpuThreadIdx::fromIndex(qint64(n), d);
}

} // namespace

namespace CudaUtil {

TypesafeIndex<ThreadDebuggerIdTag> kernelHandleToThreadGid(TypesafeIndex<KernelHandleTag> handle)
{
    if (handle.value() <= kernelThreadIdOffset)
        return TypesafeIndex<ThreadDebuggerIdTag>(handle.value() + kernelThreadIdOffset);
    qWarning("Invalid kernel id: %d", handle.value());
    return TypesafeIndex<ThreadDebuggerIdTag>(handle.value());
}

TypesafeIndex<KernelHandleTag> threadGidToKernelHandle(TypesafeIndex<ThreadDebuggerIdTag> gid)
{
    if (gid.value() >= kernelThreadIdOffset)
        return TypesafeIndex<KernelHandleTag>(gid.value() - kernelThreadIdOffset);
    qWarning("Invalid thread gid: %d", gid.value());
    return TypesafeIndex<KernelHandleTag>(gid.value());
}

GpuThreadIdx progressToThread(int progress, const GpuThreadIdx &dimensions)
{
    return threadAt(progress, threadTotal(dimensions), dimensions);
}

GpuThreadIdx validIdxForProgress(int progress, const GpuThreadIdx &dimensions,
                                 const GpuThreadsResponse &threads)
{
    const qint64 total = threadTotal(dimensions);
    const GpuThreadIdx lo = threadAt(progress, total, dimensions);
    const GpuThreadIdx hi = threadAt(qint64(progress) + 1, total, dimensions);
    const GpuThreadRange window(lo, hi, 0);
    for (const GpuThreadRange &range : threads.ranges()) {
        if (range.contains(lo, dimensions))
            return lo;
        if (range.contains(hi, dimensions))
            return hi;
        if (window.contains(range.low(), dimensions))
            return range.low();
        if (window.contains(range.high(), dimensions))
            return range.high();
    }
    return GpuThreadIdx();
}

} // namespace CudaUtil

QString CudaUtil::CudaRangeToolTip(
        const QMap<TypesafeIndex<ThreadIndexTag>, QVector<GpuThreadRange>> &ranges)
{
    // Enough to recognise the kernels without a tool tip that fills the screen.
    constexpr int maxRangesPerThread = 4;
    QString html;
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
        const QVector<GpuThreadRange> &list = it.value();
        if (list.isEmpty())
            continue;
        QStringList parts;
        qint64 total = 0;
        for (int i = 0; i < list.size(); ++i) {
            const GpuThreadRange &range = list.at(i);
            total += range.threadCount();
            if (i < maxRangesPerThread) {
                parts << (range.threadCount() == 1 ? range.low().toString()
                                                    : range.low().toString() + QLatin1String(" - ")
                                  + range.high().toString());
            }
        }
        QString text = parts.join(QLatin1String(", "));
        if (list.size() > maxRangesPerThread)
            text += QLatin1String(", ...");
        html += HtmlUtil::para(
                QCoreApplication::translate("CudaUtil", "Thread %1: GPU threads %2 (%3 in total)")
                        .arg(it.key().value())
                        .arg(text)
                        .arg(total),
                true, true);
    }
    return html;
}
