#pragma once

#include "common/protocol/gputhreadidx.h"
#include "common/protocol/typesafeindex.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class GpuThreadRange;
class GpuThreadsResponse;

// Conversions between GPU kernels and the ids and figures the back end gives
// them.
namespace CudaUtil {

// The back end reports the GPU thread of kernel handle h as debugger thread
// h + kernelThreadIdOffset.
constexpr int kernelThreadIdOffset = 10000;

// Handle + offset for a handle up to the offset; any other handle is warned
// about and given back unchanged.
TypesafeIndex<ThreadDebuggerIdTag> kernelHandleToThreadGid(TypesafeIndex<KernelHandleTag> handle);
// Id - offset for an id from the offset on; any other id is warned about and
// given back unchanged.
TypesafeIndex<KernelHandleTag> threadGidToKernelHandle(TypesafeIndex<ThreadDebuggerIdTag> gid);

// The thread at a kernel progress figure (thousandths of the kernel's
// threads, 0 to 1000) in the kernel's dimensions; 1000 gives the index one
// past the last thread.
GpuThreadIdx progressToThread(int progress, const GpuThreadIdx &dimensions);
// A thread of the list near a progress figure: an end of the progress
// window that lies in a range, or an end of a range that lies in the window;
// the null index when there is none.
GpuThreadIdx validIdxForProgress(int progress, const GpuThreadIdx &dimensions,
                                 const GpuThreadsResponse &threads);

// One HTML paragraph per host thread naming the GPU thread ranges of its
// kernels with their thread counts; past a few ranges a line ends with an
// ellipsis and the count of the rest. Empty for no ranges.
QString CudaRangeToolTip(const QMap<TypesafeIndex<ThreadIndexTag>, QVector<GpuThreadRange>> &ranges);

// The kernel display id of a thread of the current process, false when there
// is no current process. The process model above answers it; until then
// there is none.
using KernelDisplayIdQuery = std::function<bool(TypesafeIndex<ThreadIndexTag> thread, int *id)>;
void setKernelDisplayIdQuery(KernelDisplayIdQuery query);

} // namespace CudaUtil
