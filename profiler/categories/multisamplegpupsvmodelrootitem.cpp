#include "profiler/categories/multisamplegpupsvmodelrootitem.h"

#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/samples/sample.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace {

// A range whose first is above its last holds no samples.
int rangeSize(int first, int last)
{
    const qint64 n = qint64(last) - qint64(first) + 1;
    return n < 0 ? 0 : n > INT_MAX ? INT_MAX : int(n);
}

// The most merge steps the plans of one build keep.
constexpr size_t plannedStepsLimit = 1 << 19;

} // namespace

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
        // How the trees met so far were merged, by tree: a sample that
        // repeats an earlier one shares its tree and is merged again from
        // its plan. The plans are only kept while they stay of moderate size.
        std::unordered_map<const GpuProfilePSVModelItem *, MergePlan> plans;
        size_t plannedSteps = 0;
        // Consecutive samples of one planned tree, merged together once
        // another tree comes (or the range ends).
        const MergePlan *deferred = nullptr;
        int deferredFirst = 0;
        int deferredCount = 0;
        const auto mergeDeferred = [&] {
            if (deferred)
                replayMergePlan(*deferred, deferredFirst, deferredCount);
            deferred = nullptr;
        };
        for (int k = 0; k < sampleCount; ++k) {
            if (progress && progress->isCancelled()) {
                // What was merged so far stays a whole tree.
                mergeDeferred();
                flushMergedTotals(nullptr);
                return;
            }
            if (progress)
                progress->setAddGpuSamplesProgress(k);
            const qint64 index = qint64(first) + k;
            const Sample *sample
                = index >= 0 && index < samples.size() ? samples.at(int(index)) : nullptr;
            if (!sample)
                continue;
            const GpuProfilePSVModelItem *tree = sample->gpuPsv();
            const auto planned = plans.find(tree);
            if (planned != plans.end()) {
                if (deferred == &planned->second && deferredFirst + deferredCount == k) {
                    ++deferredCount;
                    continue;
                }
                mergeDeferred();
                deferred = &planned->second;
                deferredFirst = k;
                deferredCount = 1;
                continue;
            }
            mergeDeferred();
            MergePlan plan;
            mergeSampleModel(*tree, k, nullptr, &plan);
            plan.finish();
            if (plannedSteps + plan.steps.size() > plannedStepsLimit) {
                plans.clear();
                plannedSteps = 0;
            }
            if (plan.steps.size() <= plannedStepsLimit) {
                plannedSteps += plan.steps.size();
                plans.emplace(tree, std::move(plan));
            }
        }
        mergeDeferred();
        flushMergedTotals(nullptr);
    }
    if (progress)
        progress->setAddGpuSamplesComplete();
}

MultiSampleGpuPSVModelRootItem::~MultiSampleGpuPSVModelRootItem() = default;

double MultiSampleGpuPSVModelRootItem::maximumPotentialGlobalHits() const
{
    return double(processCount) * double(sampleCount);
}

void MultiSampleGpuPSVModelRootItem::restructure(double insignificantFraction,
                                                 MultiSamplePSVModelProgress *progress)
{
    restructureNodes(insignificantFraction * maximumPotentialGlobalHits(),
                     QString::number(100.0 * insignificantFraction, 'g', 6), progress);
}
