/*
 * Merges the GPU trees of a range of samples into one tree while the root is being constructed.
 * Each sample's tree goes through a merge planner, which calls back into this node with the tree
 * and the sample's place in the range. The sample and process counts fixed at construction later
 * give the capacity from which restructuring derives its threshold.
 */
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"

#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/plannedmerges.h"
#include "profiler/samples/sample.h"

#include <algorithm>
#include <climits>

namespace {

// A range whose first is above its last holds no samples.
int rangeSize(int first, int last)
{
    // Widened before subtracting, so extreme bounds cannot overflow int: 3 to 7 gives 5, 0 to -1
    // gives 0, and 0 to INT_MAX is capped at INT_MAX.
    const qint64 n = qint64(last) - qint64(first) + 1;
    return n < 0 ? 0 : n > INT_MAX ? INT_MAX : int(n);
}

} // namespace

// The base is built before sampleCount is set, so the size is worked out again for it.
MultiSampleGpuPSVModelRootItem::MultiSampleGpuPSVModelRootItem(
    int numProcesses, bool isCuda, const QList<Sample *> &samples, int first, int last,
    MultiSamplePSVModelProgress *progress)
    : MultiSampleGpuPSVModelItem(rangeSize(first, last))
    , sampleCount(rangeSize(first, last))
    , processCount(std::max(numProcesses, 0))
    , cuda(isCuda)
{
    if (progress)
        progress->setAddGpuSamplesStart(sampleCount);
    if (!samples.isEmpty()) {
        PlannedMerges<GpuProfilePSVModelItem, MergePlan> merges(&replayMergePlan);
        for (int k = 0; k < sampleCount; ++k) {
            if (progress && progress->isCancelled()) {
                // What was merged so far stays a whole tree.
                merges.flush();
                flushMergedTotals(nullptr);
                return;
            }
            if (progress)
                progress->setAddGpuSamplesProgress(k);
            // k is the place in the range, not in the list: with first at -1, place 0 stays empty
            // and place 1 takes list entry 0.
            const qint64 index = qint64(first) + k;
            const Sample *sample
                = index >= 0 && index < samples.size() ? samples.at(int(index)) : nullptr;
            if (!sample)
                continue;
            merges.merge(*sample->gpuPsv(), k,
                         [this](const GpuProfilePSVModelItem &tree, int at, MergePlan *plan) {
                             mergeSampleModel(tree, at, nullptr, plan);
                         });
        }
        merges.flush();
        flushMergedTotals(nullptr);
    }
    if (progress)
        progress->setAddGpuSamplesComplete();
}

MultiSampleGpuPSVModelRootItem::~MultiSampleGpuPSVModelRootItem() = default;

double MultiSampleGpuPSVModelRootItem::maximumPotentialGlobalHits() const
{
    // Multiplied as doubles, since 50000 processes times 50000 samples would overflow int.
    return double(processCount) * double(sampleCount);
}

void MultiSampleGpuPSVModelRootItem::restructure(double insignificantFraction,
                                                 MultiSamplePSVModelProgress *progress)
{
    // With 4 processes, 100 samples and a fraction of 0.01, the threshold is 4 hits and the text
    // is "1", the percentage.
    restructureNodes(insignificantFraction * maximumPotentialGlobalHits(),
                     QString::number(100.0 * insignificantFraction, 'g', 6), progress);
}
