#include "cudautil.h"

#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"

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
