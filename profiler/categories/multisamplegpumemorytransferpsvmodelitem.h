#pragma once

#include "profiler/categories/gpumemorytransfertimeglyphdata.h"
#include "profiler/categories/sparsearray.h"
#include "profiler/samples/scalarmetricspsvmodelitem.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>

#include <vector>

class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSamplePSVModelProgress;
class SourceLinesCache;

// The metrics of a node of a sample's memory-transfer tree, by name.
inline const QString LUM_GPU_MEM_TRANSFER_HITS = QStringLiteral("lum_gpu_mem_hits");
inline const QString LUM_GPU_MEM_BYTES = QStringLiteral("lum_gpu_mem_bytes");
inline const QString LUM_GPU_MEM_MIN_BYTES = QStringLiteral("lum_gpu_mem_min_bytes");
inline const QString LUM_GPU_MEM_MAX_BYTES = QStringLiteral("lum_gpu_mem_max_bytes");
inline const QString LUM_GPU_MEM_TIME = QStringLiteral("lum_gpu_mem_time");
inline const QString LUM_GPU_MEM_MIN_TIME = QStringLiteral("lum_gpu_mem_min_time");
inline const QString LUM_GPU_MEM_MAX_TIME = QStringLiteral("lum_gpu_mem_max_time");
inline const QString LUM_GPU_MEM_CALLS = QStringLiteral("lum_gpu_mem_calls");

// The transfer hits of one process in one sample spent transferring all
// the time: hits count thousandths of a sample per process.
constexpr int LUM_GPU_MEM_MAX_TRANSFER_HITS = 1000;

// One node of the GPU memory-transfer tree merged over a range of samples:
// its metric table per sample of the range (index 0 the range's first), the
// merge of them all (the inherited table), the table of the latest sample
// before the range, and the statistics, glyph, name and source line that
// the memory-transfer views show.
//
// Trees are as deep as the program's call stacks, so every walk over a
// subtree here keeps its own work list.
class MultiSampleGpuMemoryTransferPSVModelItem : public ScalarMetricsPSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(MultiSampleGpuMemoryTransferPSVModelItem)

public:
    // No parent, position or root: the root item's own part.
    explicit MultiSampleGpuMemoryTransferPSVModelItem(int numSamples);
    // No parent or position, sized by the root: a group of insignificant
    // nodes. A null root gives no samples.
    explicit MultiSampleGpuMemoryTransferPSVModelItem(
        const MultiSampleGpuMemoryTransferPSVModelRootItem *root);
    // The merged counterpart of a sample's node (its position and library),
    // appended to the parent.
    MultiSampleGpuMemoryTransferPSVModelItem(
        MultiSampleGpuMemoryTransferPSVModelItem *parent,
        const MultiSampleGpuMemoryTransferPSVModelRootItem *root,
        const ScalarMetricsPSVModelItem &sampleNode);
    ~MultiSampleGpuMemoryTransferPSVModelItem() override;

    MultiSampleGpuMemoryTransferPSVModelItem(const MultiSampleGpuMemoryTransferPSVModelItem &)
        = delete;
    MultiSampleGpuMemoryTransferPSVModelItem &
    operator=(const MultiSampleGpuMemoryTransferPSVModelItem &)
        = delete;

    // Null for a node made with the sample count alone.
    virtual const MultiSampleGpuMemoryTransferPSVModelRootItem *getRoot() const { return mRoot; }

    // Merges a sample's subtree into this one as sample k of the range: the
    // tables go to k and to the whole-range tables, and paths not seen
    // before become new nodes after the existing children.
    void copyInSampleModel(const ScalarMetricsPSVModelItem &sampleNode, int sample);
    // The tables of a sample before the range, for the nodes that exist;
    // a later call replaces an earlier one's.
    void setInitialMetricValues(const ScalarMetricsPSVModelItem &sampleNode);

    // Over the per-sample tables; a missing metric counts as empty, an empty
    // value as 0.
    quint64 totalGpuMemTransferHits() const;
    double totalGpuMemBytes() const;
    quint64 totalGpuMemCalls() const;
    double meanGpuMemBytesPerCall() const;
    // The metrics' "no value" (the largest value of the type) gives 0.
    quint64 minGpuMemBytesPerCall() const;
    quint64 maxGpuMemBytesPerCall() const;
    double totalGpuMemTime() const;
    double meanGpuMemTimePerCall() const;
    double minGpuMemTimePerCall() const;
    double maxGpuMemTimePerCall() const;
    // Bytes / (time × calls); 0 without calls or without a normal time.
    double meanGpuMemByteRate() const;

    // The node's transfer hits per sample, each capped at the sample's
    // capacity and zoomed by the suite variable
    // ZOOM_GPU_MEMORY_TRANSFER_GLYPHS (a whole number; 1 when unset or not
    // a number). Empty for a node without a root.
    GpuMemoryTransferTimeGlyphData getTimeGlyphData() const;

    // Copies the texts of the subtree's source lines from the cache.
    void addSourceLines(const SourceLinesCache &cache);

    // Null until the tree is restructured.
    QString displayName() const { return mDisplayName; }
    QString sourceLine() const { return mSourceLine; }
    bool hasSourceLine() const { return !mSourceLine.isNull(); }
    // Groups of insignificant nodes are not told apart from other nodes.
    bool isInsignificantGroupItem() const { return false; }
    // The first child with the most transfer hits, if it has any; a default
    // position otherwise.
    Position positionOfGreatestChild() const;

    // More transfer hits in the first; nodes of another class have none.
    static bool PSVModelItemGreaterThan(const PSVModelItem *a, const PSVModelItem *b);

    // Sorts the subtree by decreasing transfer hits (ties keep their order),
    // moves the children below the hit threshold into one group node where
    // some sibling reaches it, and names every node. The text and the
    // progress object are passed on, unused: this pass reports nothing.
    void restructureNodes(double threshold, const QString &thresholdText,
                          MultiSamplePSVModelProgress *progress);

    const SparseArray<Metrics> &perSampleMetrics() const { return mPerSampleMetrics; }
    const Metrics &initialMetricValues() const { return mInitialMetricValues; }

protected:
    // As setInitialMetricValues, for the samples before the range visited
    // from the latest back: a node in `done` (it took the table of a later
    // sample) keeps its table. Gives the number of nodes that took one.
    int takeLatestInitialMetricValues(const ScalarMetricsPSVModelItem &sampleNode,
                                      QSet<const MultiSampleGpuMemoryTransferPSVModelItem *> &done);

    // What merging one sample's tree did, node by node in merge order: the
    // node merged into and the sample node merged. While nothing but merging
    // changes the tree, the same sample tree takes the same paths (children
    // are only ever appended, and no two stand at one position), so samples
    // that repeat an earlier one, sharing its tree, merge again from this.
    struct MergePlan
    {
        struct Step
        {
            MultiSampleGpuMemoryTransferPSVModelItem *node;
            const ScalarMetricsPSVModelItem *sampleNode;
        };
        std::vector<Step> steps;
        // Some node is merged into more than once per sample.
        bool nodesRepeat = false;
        // Called once the plan is whole.
        void finish();
    };
    // copyInSampleModel, written down in the plan.
    void copyInSampleModel(const ScalarMetricsPSVModelItem &sampleNode, int sample,
                           MergePlan *plan);
    // Merges the tree a plan was written for again at the given number of
    // consecutive places from the first on, exactly as as many
    // copyInSampleModel calls would.
    static void replayMergePlan(const MergePlan &plan, int firstSample, int count);

private:
    // The sums of one metric's per-sample sums.
    quint64 sumAsUnsigned(const QString &metric) const;
    double sumAsDouble(const QString &metric) const;
    // The smallest of the per-sample minima of one metric (or the greatest
    // of the maxima), the earliest on ties; empty when no table has one.
    SampleValue extreme(const QString &metric, bool smallest) const;
    // One node's share of restructureNodes: sorted, grouped and named; the
    // children still to be restructured are appended with their thresholds.
    void
    restructureOneNode(double threshold,
                       QVector<QPair<MultiSampleGpuMemoryTransferPSVModelItem *, double>> &work);
    void mergeIntoGroup(const MultiSampleGpuMemoryTransferPSVModelItem &member);

    const MultiSampleGpuMemoryTransferPSVModelRootItem *mRoot = nullptr;
    SparseArray<Metrics> mPerSampleMetrics;
    Metrics mInitialMetricValues;
    QString mDisplayName;
    QString mSourceLine;
};
