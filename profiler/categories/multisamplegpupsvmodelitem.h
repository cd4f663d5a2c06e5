#pragma once

#include "profiler/categories/gputimeglyphdata.h"
#include "profiler/categories/sparsearray.h"
#include "profiler/samples/gpuprofilepsvmodelitem.h"
#include "profiler/samples/stallreasoncounts.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

class MultiSamplePSVModelProgress;
class MultiSampleGpuPSVModelRootItem;
class SourceLinesCache;

// One node of the GPU kernel tree merged over a range of samples: one node
// per distinct path of (position, special kind) from the root of any
// sample's GPU tree (program, kernel, source line), with the hits and warp
// stalls of that path summed over the samples and the stalls kept per
// sample (by the sample's place in the range).
//
// Every walk over a tree here keeps its own work list: trees read from
// files can be far deeper than the stack allows.
class MultiSampleGpuPSVModelItem : public GpuProfilePSVModelItem
{
public:
    // The node part of a root: no position, no root, stalls over the
    // samples.
    explicit MultiSampleGpuPSVModelItem(int sampleCount);
    // An artificial node (a group of insignificant nodes) of the root's
    // tree, not yet anyone's child.
    MultiSampleGpuPSVModelItem(MultiSampleGpuPSVModelRootItem *root, Special special);
    // The node of a path first met in a sample, appended to the parent with
    // the sample node's position and kind, without hits or stalls: they
    // all come with copyInSampleModel.
    MultiSampleGpuPSVModelItem(MultiSampleGpuPSVModelItem *parent,
                               MultiSampleGpuPSVModelRootItem *root,
                               const GpuProfilePSVModelItem &sampleNode);
    ~MultiSampleGpuPSVModelItem() override;

    MultiSampleGpuPSVModelItem(const MultiSampleGpuPSVModelItem &) = delete;
    MultiSampleGpuPSVModelItem &operator=(const MultiSampleGpuPSVModelItem &) = delete;

    // The tree's root; the root item is its own.
    virtual MultiSampleGpuPSVModelRootItem *getRoot();
    const MultiSampleGpuPSVModelRootItem *getRoot() const
    {
        return const_cast<MultiSampleGpuPSVModelItem *>(this)->getRoot();
    }

    // Merges one sample's GPU tree (node S and everything below it) into
    // this node's subtree at the sample's place in the range. The sample's
    // tree is only read.
    void copyInSampleModel(const GpuProfilePSVModelItem &sampleNode, int sampleIndex);
    // Sets the source texts of this node and every node below it that has
    // a file and a line.
    void addSourceLines(const SourceLinesCache &cache);
    GpuTimeGlyphData getTimeGlyphData() const;

    bool isInsignificantGroupItem() const { return specialType() == Insignificant; }
    QString displayName() const { return displayText; }
    QString sourceLine() const { return sourceText; }
    bool hasSourceLine() const { return !sourceText.isNull(); }
    const SparseArray<StallReasonCounts> &perSampleStalls() const { return sampleStalls; }

    // The position of the child with the most stall hits (compared in full
    // precision, the first of equals); an empty position when no child has
    // any.
    Position positionOfGreatestChild() const;
    // More total stall hits; a total that is not a number counts as fewer
    // than any, so that sorting stays a strict order.
    static bool PSVModelItemGreaterThan(const PSVModelItem *a, const PSVModelItem *b);
    // Sorts every child list by stall hits, gathers the children below the
    // threshold (in stall hits) into one group node per parent when a
    // sibling reaches it, and names the nodes. The text and the progress
    // are not used: the pass is quick and reports nothing.
    void restructureNodes(double threshold, const QString &thresholdText,
                          MultiSamplePSVModelProgress *progress);
    // The whole-range stall hits of the reasons that block a warp.
    double sumBlockingStalls() const;

protected:
    // The merge of one sample's tree without bringing the whole-range totals
    // up to date: they wait in each node until flushMergedTotals. The nodes
    // merged into are listed when a list is given.
    //
    // With a plan, what the merge does is also written down in it, so that
    // the same sample tree can be merged again by replayMergePlan.
    struct MergePlan
    {
        struct Step
        {
            MultiSampleGpuPSVModelItem *node;
            const GpuProfilePSVModelItem *sampleNode;
            StallReasonCounts stalls;
            // The stall entries as slots of the flat table of pending
            // totals (from firstSlot on), unless some code lies outside it.
            qint32 firstSlot;
            qint32 slotCount;
            bool outsideTable;
        };
        std::vector<Step> steps;
        std::vector<std::pair<int, double>> entries;

        void add(MultiSampleGpuPSVModelItem *node, const GpuProfilePSVModelItem &sampleNode,
                 const StallReasonCounts &stalls);
        // Called once the plan is whole.
        void finish();
        // Some node is merged into more than once per sample.
        bool nodesRepeat = false;
    };
    void mergeSampleModel(const GpuProfilePSVModelItem &sampleNode, int sampleIndex,
                          QVector<MultiSampleGpuPSVModelItem *> *merged, MergePlan *plan = nullptr);
    // Merges the tree a plan was written for again, at the given number of
    // consecutive places in the range from the first on, exactly as as many
    // mergeSampleModel calls would: while nothing but merging changes the
    // tree, the same sample tree takes the same paths (a tree's children
    // are only ever appended, and no two are alike). Samples that repeat an
    // earlier one share its trees, so most samples of a steady kernel phase
    // are merged this way, without looking up any child.
    static void replayMergePlan(const MergePlan &plan, int firstSample, int count);
    // Adds the waiting totals of the nodes (or, without a list, of this
    // node's whole subtree) to their hits and stall counts.
    void flushMergedTotals(const QVector<MultiSampleGpuPSVModelItem *> *nodes);

private:
    // Whole-range totals still to be added: summed by code in a flat table
    // while samples are merged, since a map update per node and sample
    // would dominate the merge.
    struct PendingTotals;
    // The sample node's hits, and its stall counts as the caller already
    // holds them.
    void addPendingTotals(const GpuProfilePSVModelItem &sampleNode,
                          const StallReasonCounts &stalls);
    // The sample node's stall counts into the element of the sample.
    void addSampleStalls(const StallReasonCounts &stalls, int sampleIndex);
    static void replayMergeStep(const MergePlan &plan, const MergePlan::Step &step, int firstSample,
                                int count);
    void flushPendingTotals();

    // The child the sample's child merges into, made when there is none.
    // The hint is where the search starts: samples list their children in
    // much the order they were first met.
    MultiSampleGpuPSVModelItem *mergeTargetFor(const GpuProfilePSVModelItem &sampleChild,
                                               int &hint);
    void indexForMerging(MultiSampleGpuPSVModelItem *child);
    // One node's share of restructuring; its children go on the work list
    // with the threshold they are restructured with.
    void restructureOneNode(double threshold,
                            QVector<QPair<MultiSampleGpuPSVModelItem *, double>> &work);

    MultiSampleGpuPSVModelRootItem *root = nullptr;
    SparseArray<StallReasonCounts> sampleStalls;
    QString displayText;
    QString sourceText;
    // Children by (function, line, column, kind), kept while merging once
    // a node has many; dropped by restructuring, which moves children.
    QHash<uint, QVector<MultiSampleGpuPSVModelItem *>> mergeIndex;
    // The node's place among its parent's children when it was made or
    // last indexed: where the next search of a merge starts.
    int mergePlace = 0;
    std::unique_ptr<PendingTotals> pending;
};
