#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"

#include "common/protocol/exception.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/plannedmerges.h"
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
        PlannedMerges<ScalarMetricsPSVModelItem, MergePlan> merges(&replayMergePlan);
        for (qint64 k = firstK; k < endK; ++k) {
            if (progress) {
                if (progress->isCancelled()) {
                    merges.flush();
                    return;
                }
                progress->setAddGpuMemoryTransferSamplesProgress(int(k));
            }
            const ScalarMetricsPSVModelItem *tree
                = memoryTransferTree(samples.at(int(qint64(first) + k)));
            if (!tree)
                continue;
            merges.merge(*tree, int(k),
                         [this](const ScalarMetricsPSVModelItem &sampleTree, int at,
                                MergePlan *plan) { copyInSampleModel(sampleTree, at, plan); });
        }
        merges.flush();
        // Each node keeps the table of the latest sample before the range
        // that holds its path: walking back from the range, a node takes the
        // first table it meets, and the walk ends once every node has one.
        // Long profiles hold the range's paths in the samples just before
        // it, so a range late in the profile costs no walk over its start.
        const int before = int(std::min<qint64>(std::max(first, 0), count));
        const qint64 rangeEnd = qint64(last) - qint64(first) + 1;
        QSet<const MultiSampleGpuMemoryTransferPSVModelItem *> done;
        // A tree walked once has given every node it reaches its table:
        // walking it again (a repeated sample shares its tree) takes none.
        QSet<const ScalarMetricsPSVModelItem *> walked;
        int left = countNodes();
        for (int visited = 0; visited < before && left > 0; ++visited) {
            if (progress) {
                if (progress->isCancelled())
                    return;
                progress->setAddGpuMemoryTransferSamplesProgress(clampToInt(rangeEnd + visited));
            }
            const ScalarMetricsPSVModelItem *tree
                = memoryTransferTree(samples.at(before - 1 - visited));
            if (tree && !walked.contains(tree)) {
                walked.insert(tree);
                left -= takeLatestInitialMetricValues(*tree, done);
            }
        }
        if (progress && before > 0)
            progress->setAddGpuMemoryTransferSamplesProgress(clampToInt(rangeEnd + before - 1));
    }
    if (progress)
        progress->setAddGpuMemoryTransferSamplesComplete();
}

MultiSampleGpuMemoryTransferPSVModelRootItem::~MultiSampleGpuMemoryTransferPSVModelRootItem()
    = default;

int MultiSampleGpuMemoryTransferPSVModelRootItem::countNodes() const
{
    int count = 0;
    QVector<const PSVModelItem *> work {this};
    while (!work.isEmpty()) {
        const PSVModelItem *node = work.takeLast();
        ++count;
        for (int i = 0, n = node->childCount(); i < n; ++i)
            work.append(node->childAt(i));
    }
    return count;
}

double MultiSampleGpuMemoryTransferPSVModelRootItem::maximumHitsPerSample() const
{
    return double(qint64(mNumProcesses) * LUM_GPU_MEM_MAX_TRANSFER_HITS);
}

double MultiSampleGpuMemoryTransferPSVModelRootItem::maximumPotentialGlobalHits() const
{
    return double(qint64(mNumProcesses) * LUM_GPU_MEM_MAX_TRANSFER_HITS) * double(mNumSamples);
}

void MultiSampleGpuMemoryTransferPSVModelRootItem::restructure(
    double fraction, MultiSamplePSVModelProgress *progress)
{
    restructureNodes(fraction * maximumPotentialGlobalHits(),
                     QString::number(100 * fraction, 'g', 6), progress);
}
