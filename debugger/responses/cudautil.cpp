/*
 * Converts between kernel handles and debugger thread ids, maps a progress in thousandths to a GPU
 * thread, and describes GPU thread ranges as an HTML tooltip. Progress is mapped by treating all
 * threads of the dimensions as one linear sequence. The tooltip depends on a query installed
 * beforehand with setKernelDisplayIdQuery; without one it is a null string.
 */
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
    // Dimensions are counts and indexes start at 0, so the last thread is one less in each
    // coordinate. With 2 in one dimension, 4 in another and 1 elsewhere, its index is 7 and the
    // total 8.
    const GpuThreadIdx last = d - GpuThreadIdx(1, 1, 1, 1, 1, 1);
    // Adds in an unsigned type, where passing the top of qint64 is still defined.
    return qint64(quint64(last.toIndex(d)) + 1);
}

// progress x total / 1000 without overflow for any total.
GpuThreadIdx threadAt(qint64 progress, qint64 total, const GpuThreadIdx &d)
{
    // Rounds down: with 8 threads, progress 500 gives index 4 and 999 gives 7 (7992 / 1000).
    // Progress 1000 gives 8, one past the last index.
    const __int128 n = __int128(progress) * total / 1000;
    return GpuThreadIdx::fromIndex(qint64(n), d);
}

} // namespace

namespace CudaUtil {

TypesafeIndex<ThreadDebuggerIdTag> kernelHandleToThreadGid(TypesafeIndex<KernelHandleTag> handle)
{
    // A handle above the offset is only warned about and comes back with its number unchanged.
    if (handle.value() <= kernelThreadIdOffset)
        return TypesafeIndex<ThreadDebuggerIdTag>(handle.value() + kernelThreadIdOffset);
    qWarning("Invalid kernel id: %d", handle.value());
    return TypesafeIndex<ThreadDebuggerIdTag>(handle.value());
}

TypesafeIndex<KernelHandleTag> threadGidToKernelHandle(TypesafeIndex<ThreadDebuggerIdTag> gid)
{
    // Undoes kernelHandleToThreadGid by subtracting the same offset; a smaller gid is warned about
    // and keeps its number.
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
    // lo and hi bound the threads that this step of the progress stands for. With 8000 threads,
    // progress 10 spans indexes 80 to 88, and 88 is also where step 11 begins.
    const GpuThreadIdx lo = threadAt(progress, total, dimensions);
    const GpuThreadIdx hi = threadAt(qint64(progress) + 1, total, dimensions);
    const GpuThreadRange window(lo, hi, 0);
    // The first range that fits wins. Testing lo and hi finds a range that reaches over an end of
    // the window; testing the range's own ends finds one that lies within it.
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
    // No range has a thread for this step; the default index tells the caller so.
    return GpuThreadIdx();
}

} // namespace CudaUtil

namespace {

CudaUtil::KernelDisplayIdQuery &kernelDisplayIdQuery()
{
    // Created on first use, so the query can be set or read whatever the order in which static
    // objects are initialised.
    static CudaUtil::KernelDisplayIdQuery sQuery;
    return sQuery;
}

} // namespace

void CudaUtil::setKernelDisplayIdQuery(KernelDisplayIdQuery query)
{
    // Replaces the former query; an empty one turns the tooltip off.
    kernelDisplayIdQuery() = std::move(query);
}

// One paragraph per thread with ranges: the kernel, the count of all its GPU
// threads, and the first five ranges, one a line.
QString CudaUtil::CudaRangeToolTip(
        const QMap<TypesafeIndex<ThreadIndexTag>, QVector<GpuThreadRange>> &ranges)
{
    constexpr int maxLines = 5;
    const KernelDisplayIdQuery &query = kernelDisplayIdQuery();
    int id = 0;
    // A first call with a default index asks whether ids can be given at all; if not, there is no
    // tooltip.
    if (!query || !query(TypesafeIndex<ThreadIndexTag>(), &id))
        return QString();
    QString html;
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
        const QVector<GpuThreadRange> &list = it.value();
        if (list.isEmpty())
            continue;
        query(it.key(), &id);
        qint64 total = 0;
        QString lines;
        for (int i = 0; i < list.size(); ++i) {
            const GpuThreadRange &range = list.at(i);
            // Added before the limit is tested, and the loop goes on after the fifth range, so the
            // total covers the ranges not shown.
            total += range.threadCount();
            if (i >= maxLines)
                continue;
            lines += HtmlUtil::tt(range.low().toString()) + QLatin1String(" &hellip; ")
                    + HtmlUtil::tt(range.high().toString()) + QLatin1String(" (")
                    + QString::number(range.threadCount())
                    + (range.threadCount() == 1 ? QCoreApplication::translate("QObject", " thread)")
                                                : QCoreApplication::translate("QObject", " threads)"))
                    + QLatin1String("<br/>");
        }
        // Each line ends in "<br/>". With seven ranges the fifth line's break puts "..." on a line
        // of its own; with five or fewer the last break, 5 characters long, is cut off.
        if (list.size() > maxLines)
            lines += QLatin1String("...");
        else
            lines.chop(5);
        html += QLatin1String("<p style='white-space:pre;'>")
                + QCoreApplication::translate("QObject", "Kernel ") + QString::number(id)
                + QLatin1String(": ") + QString::number(total)
                + QCoreApplication::translate("QObject", " GPU thread")
                + (total == 1 ? QString() : QStringLiteral("s")) + QLatin1String("<br/>") + lines
                + QLatin1String("</p>");
    }
    return html;
}
