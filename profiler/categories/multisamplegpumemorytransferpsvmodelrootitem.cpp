#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"

#include "common/protocol/exception.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/samples/sample.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

int clampToInt(qint64 value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value);
}

// Samples first to last; none when last is below first.
int rangeSize(int first, int last)
{
    return std::max(0, clampToInt(qint64(last) - qint64(first) + 1));
}

// The sample's memory-transfer tree, or null when it has none.
const ScalarMetricsPSVModelItem *memoryTransferTree(const Sample *sample)
{
    if (!sample)
        return nullptr;
    try {
        return sample->gpuMemPsv();
    } catch (Exception *e) {
        std::unique_ptr<Exception> owned(e);
        return nullptr;
    }
}

} // namespace

MultiSampleGpuMemoryTransferPSVModelRootItem::MultiSampleGpuMemoryTransferPSVModelRootItem(
    int numProcesses, const QList<Sample *> &samples, int first, int last,
    MultiSamplePSVModelProgress *progress)
    : MultiSampleGpuMemoryTransferPSVModelItem(rangeSize(first, last))
    , mNumSamples(rangeSize(first, last))
    , mNumProcesses(std::max(numProcesses, 0))
{
    // The samples before the range are visited too, so they count.
    if (progress)
        progress->setAddGpuMemoryTransferSamplesStart(std::max(0, clampToInt(qint64(last) + 1)));
    if (!samples.isEmpty()) {
        const qint64 count = samples.size();
        // Only the places of the range that hold a sample: a range the
        // caller did not clamp costs nothing beyond the list.
        const qint64 firstK = std::max<qint64>(0, -qint64(first));
        const qint64 endK = std::min<qint64>(mNumSamples, count - qint64(first));
        for (qint64 k = firstK; k < endK; ++k) {
            if (progress) {
                if (progress->isCancelled())
                    return;
                progress->setAddGpuMemoryTransferSamplesProgress(int(k));
            }
            if (const ScalarMetricsPSVModelItem *tree
                = memoryTransferTree(samples.at(int(qint64(first) + k))))
                copyInSampleModel(*tree, int(k));
        }
        const int before = int(std::min<qint64>(std::max(first, 0), count));
        for (int i = 0; i < before; ++i) {
            if (progress) {
                if (progress->isCancelled())
                    return;
                // After the range's places 0 to last - first, so that the
                // last sample visited completes the count.
                progress->setAddGpuMemoryTransferSamplesProgress(
                    clampToInt(qint64(i) + qint64(last) - qint64(first) + 1));
            }
            if (const ScalarMetricsPSVModelItem *tree = memoryTransferTree(samples.at(i)))
                setInitialMetricValues(*tree);
        }
    }
    if (progress)
        progress->setAddGpuMemoryTransferSamplesComplete();
}

MultiSampleGpuMemoryTransferPSVModelRootItem::~MultiSampleGpuMemoryTransferPSVModelRootItem()
    = default;

double MultiSampleGpuMemoryTransferPSVModelRootItem::maximumHitsPerSample() const
{
    return double(qint64(mNumProcesses) * LUM_GPU_MEM_MAX_TRANSFER_HITS);
}

double MultiSampleGpuMemoryTransferPSVModelRootItem::maximumPotentialGlobalHits() const
{
    return double(qint64(mNumProcesses) * LUM_GPU_MEM_MAX_TRANSFER_HITS) * double(mNumSamples);
}

void MultiSampleGpuMemoryTransferPSVModelRootItem::restructure(double fraction,
                                                               MultiSamplePSVModelProgress *progress)
{
    restructureNodes(fraction * maximumPotentialGlobalHits(),
                     QString::number(100 * fraction, 'g', 6), progress);
}
