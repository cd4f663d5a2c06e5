#pragma once

#include "profiler/categories/datascope.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/categories/mergechildindex.h"
#include "profiler/categories/samplehitcounts.h"
#include "profiler/categories/sparsearray.h"
#include "profiler/categories/threadtype.h"
#include "profiler/samples/linemetrics.h"
#include "profiler/samples/lumpsvmodelitem.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

#include <vector>

// The function name of the frames that stand for truncated call paths.
inline const QString LUM_FUNCTION_NAME_FOR_PARTIAL_TRACE = QStringLiteral("[partial trace]");

class CpuTimeGlyphData;
class FootprintCategoryPhylum;
class MultiSamplePSVModelProgress;
class MultiSamplePSVModelRootItem;
struct ExternalCodeContext;
class RegionsCategorisationPolicy;
class RegionsTimeGlyphData;
class TimeGlyphHitCounts;
class SourceLinesCache;

// One node of the call tree merged over a range of samples: one node per
// distinct call path of any sample's tree, with the hits of that path summed
// over the samples and kept per sample (by the sample's place in the range),
// by category, once from the per-core counts and once from the main-thread
// counts. Scope MainThreadOnly reads the main-thread copy, the other scopes
// the cores copy, scaled by the root's per-sample scalings.
//
// Scaled sums are added up in full precision and cached per scope and
// measure (the cache leaves out the sample range: every query covers the
// whole tree). Whoever needs a whole count truncates the sum once, with
// wholeHitCount, so fractions of many samples are not lost one by one.
//
// Every walk over a tree here keeps its own work list: sampled call paths
// can be far deeper than the stack allows.
class MultiSamplePSVModelItem : public LUMPSVModelItem
{
public:
    // What a cached scaled sum measures; values 6 and 7 are not used.
    enum CacheableProperty {
        ActiveChildHits = 0,
        ActiveSelfHits = 1,
        ActiveHits = 2,
        SleepingChildHits = 3,
        SleepingSelfHits = 4,
        SleepingHits = 5,
        RegionsHits = 8,
        // The sums of the MPI call categories and of the OpenMP runtime.
        MpiHits = 9,
        OmpOverheadHits = 10,
    };
    enum HitCountsType {
        PerSampleHitCounts = 0,
        PerSampleRegionsHitCounts = 1,
    };
    using ScaledHitsFunction = double (*)(const HitCounts &, const HitCountsScaling &);

    // The node part of a root: no root, arrays over the samples.
    explicit MultiSamplePSVModelItem(int numSamples);
    // An artificial node (grouping, overhead, model nodes) of the root's tree.
    MultiSamplePSVModelItem(MultiSamplePSVModelRootItem *root, BaseLUMPSVModelItem::Special special,
                            ThreadType::Enum threadType);
    // A node above another root, which becomes its only child; the other
    // root's hits are added here as those of an artificial node.
    explicit MultiSamplePSVModelItem(MultiSamplePSVModelRootItem *otherRoot);
    // The node of a call path first met in a sample; its hits come with
    // copyInSampleModel.
    MultiSamplePSVModelItem(MultiSamplePSVModelRootItem *root, const LUMPSVModelItem &sampleNode);
    ~MultiSamplePSVModelItem() override;

    MultiSamplePSVModelItem(const MultiSamplePSVModelItem &) = delete;
    MultiSamplePSVModelItem &operator=(const MultiSamplePSVModelItem &) = delete;

    // LUMPSVModelItem's, so that merged nodes are found and added alike.
    void addPSVModelItem(PSVModelItem *item, void *context) override;
    BaseLUMPSVModelItem *findChildLUMModelItem(const Position &position, int special,
                                               LUMPositionCompare compare) override;
    const BaseLUMPSVModelItem *findChildLUMModelItem(const Position &position, int special,
                                                     LUMPositionCompare compare) const override;
    const BaseLUMPSVModelItem *findFirstChildLUMModelItem(const Position &position, int special,
                                                          LUMPositionCompare compare) const
    {
        return findChildLUMModelItem(position, special, compare);
    }
    bool isMultiSamplePSVModelItem() const override { return true; }

    virtual qint64 maximumPotentialGlobalHits(DataScope::Enum scope) const;
    virtual bool isRootItem() const { return false; }
    virtual bool isRegionsDataEnabled() const;
    virtual bool isRootNode() const { return false; }
    virtual MultiSamplePSVModelRootItem *getRoot();
    virtual const MultiSamplePSVModelRootItem *getRoot() const;
    virtual void populateOmpRegionTree(MultiSamplePSVModelItem *ompRoot,
                                       MultiSamplePSVModelProgress *progress);

    // Merges one sample's call tree (node S and everything below it) into
    // this node's subtree at the sample's place in the range. The sample's
    // tree is only read.
    void copyInSampleModel(const LUMPSVModelItem &sampleNode, int sampleNumber);

    // What merging one sample's tree did, node by node, so that samples
    // sharing the tree are merged again without looking up any child: each
    // step a merged node, the sample node merged into it and the summed
    // counts of that node's sample children, in the merge's order.
    struct MergePlan
    {
        struct Step
        {
            MultiSamplePSVModelItem *node;
            const LUMPSVModelItem *sampleNode;
            Counts childCounts;
        };
        std::vector<Step> steps;
        // Some merged node took more than one sample node of the tree:
        // found out when the plan is first replayed, as most trees of
        // a profile are merged only once.
        bool nodesRepeat() const;

    private:
        mutable qint8 mNodesRepeat = -1;
    };
    // What a merge found that a plan cannot repeat.
    struct MergeNotes
    {
        // Some frame merged into a node of another kind, or had its kind
        // judged from the hits so far: the same tree may merge otherwise
        // next time.
        bool unrepeatable = false;
        // Some node's kind changed: plans written before no longer hold.
        bool kindChanged = false;
    };
    // The children a build's merges found, for its later merges.
    using ChildIndex = MergeChildIndex<MultiSamplePSVModelItem>;
    // copyInSampleModel writing down what it does in the plan (may be
    // null), and what it found that the plan cannot repeat; the merges of
    // one build into this tree may share an index (may be null).
    MergeNotes copyInSampleModel(const LUMPSVModelItem &sampleNode, int sampleNumber,
                                 MergePlan *plan, ChildIndex *index = nullptr);
    // Merges the tree a plan was written for again, at count consecutive
    // places in the range from the first on, exactly as as many
    // copyInSampleModel calls would: while merging decides no node's kind,
    // the same tree finds the same children (children are only appended,
    // and the first match is the one found). Each node takes all its
    // samples in turn while its arrays are at hand, unless a node repeats.
    static void replayMergePlan(const MergePlan &plan, int firstSample, int count);
    // One sample of a block: its place in the range and its call tree.
    struct BlockSample
    {
        qint32 sample;
        const LUMPSVModelItem *tree;
    };
    // Merges the trees of several samples, in increasing places, into this
    // node's subtree exactly as as many copyInSampleModel calls in their
    // order would, but node by node: each merged node takes the sample
    // nodes of all the block's samples in one go, while its arrays and
    // children are at hand. The trees must stay while the call runs.
    // Adds the number of sample nodes merged to *nodes when given.
    MergeNotes copyInSampleModels(const BlockSample *samples, int count, ChildIndex *index,
                                  size_t *nodes = nullptr);
    // Once the samples are merged: gives back the room the per-sample
    // arrays of this node and every node below it hold beyond their
    // elements.
    void squeezePerSampleArrays();
    // Gives node the kind "omp" when it looks like the entry of an OpenMP
    // parallel region (this node is its parent, or the node itself while
    // categorising; context is the caller's position).
    void setOmpSpecialFromPatternMatching(LUMPSVModelItem &node, const Position &context);
    // Whether setOmpSpecialFromPatternMatching would give the node the kind.
    bool ompSpecialFromPatternMatching(const LUMPSVModelItem &node, const Position &context) const;

    // Every node below has arrays over the root's samples and is a merged
    // node; logs what it finds wrong with the context text.
    bool assertSanity(const QString &context) const;

    // ---- hit queries (all over the whole range of samples) ----
    double getScaledHits(int from, int to, DataScope::Enum scope, CacheableProperty property,
                         HitCountsType type, ScaledHitsFunction function) const;
    double getActiveHits(DataScope::Enum scope) const;
    double getActiveSelfHits(DataScope::Enum scope) const;
    double getActiveChildHits(DataScope::Enum scope) const;
    double getSleepingHits(DataScope::Enum scope) const;
    double getSleepingSelfHits(DataScope::Enum scope) const;
    double getSleepingChildHits(DataScope::Enum scope) const;
    double getTotalChildHits(DataScope::Enum scope) const;
    double getTotalSelfHits(DataScope::Enum scope) const;
    double getTotalCombinedHits(DataScope::Enum scope) const;
    double getTotalSleepingHits(DataScope::Enum scope) const;
    double getRegionsHits(DataScope::Enum scope) const;
    double getActiveHits(DataScope::Enum scope, const CategoryRef &category) const;
    double getSleepingHits(DataScope::Enum scope, const CategoryRef &category) const;
    double getTotalHitsFrom(DataScope::Enum scope, const CategoryRef &category) const;
    double getTotalMpiHits(DataScope::Enum scope) const;
    double getTotalOmpOverheadHits(DataScope::Enum scope) const;
    double getIOReadHits(DataScope::Enum scope) const;
    double getIOWriteHits(DataScope::Enum scope) const;
    double getIOHits(DataScope::Enum scope) const;
    double getPythonInterpreterHits(DataScope::Enum scope) const;
    double getMpiCollectiveHits(DataScope::Enum scope) const;
    double getMpiP2pHits(DataScope::Enum scope) const;
    // The MPI share of the node's time, 0 without hits, never above 1.
    double mpiProportion(DataScope::Enum scope) const;
    void clearCachedHits() const;
    // Computes, for the node and every node below, the sums that views
    // sort and filter by in each scope, so that a tree built on a worker
    // reaches the GUI thread with them cached.
    void cacheSortHits() const;
    // Asks ahead for the blocks the texts of the node's row read beside the
    // node itself (its names and its cached sums), so that a walk over many
    // rows need not wait for each.
    void prefetchRowTexts() const;

    // A scaled sum as a whole count: truncated toward zero, once.
    static qint64 wholeHitCount(double hits);

    CpuTimeGlyphData getTimeGlyphData(DataScope::Enum scope, TimeGlyphMode::Enum mode) const;
    // `sum += getTimeGlyphData(scope, mode)`, bit for bit, writing each
    // record into the sum's sample rather than into a glyph made and freed
    // per node: while layouts are deferred, for the per-line sums of a file.
    void addTimeGlyphDataTo(CpuTimeGlyphData &sum, DataScope::Enum scope,
                            TimeGlyphMode::Enum mode) const;

    // The totals getTimeGlyphData(scope, mode) holds, bit for bit, without
    // making its samples: all the text of the glyph needs.
    TimeGlyphHitCounts timeGlyphTotals(DataScope::Enum scope, TimeGlyphMode::Enum mode) const;

    const HitCounts &unscaledHitCounts(DataScope::Enum scope) const;
    // Packed: see SampleHitCounts.
    const SparseArray<SampleHitCounts> &unscaledPerSampleHitCounts(DataScope::Enum scope) const;
    const SparseArray<HitCounts> &unscaledPerSampleRegionsHitCounts(DataScope::Enum scope) const;
    const SparseArray<HitCounts> &unscaledPerSampleFootprints(DataScope::Enum scope) const;

    CategoryRef uncategorisedHitsCategory() const;
    // Of the cores counts, else of the main-thread counts, else "NONE".
    CategoryRef category() const;
    bool isMpi() const;
    bool isIO() const;
    bool isOpenMP() const;
    bool isAccelerator() const;
    bool isPython() const;

    // ---- categorisation of hits ----
    // Decides the thread type and activity category of this node and of
    // every node below it, then, from the leaves up, moves each node's hits
    // out of "NONE" into its descendants' categories and its own; prepares
    // the region hits and lets the policy (when given) assign regions.
    // Stops at the next node once the progress is cancelled, leaving the
    // tree partly categorised.
    void calculateCategorisedHits(CategoryRef parentCategory, ThreadType::Enum parentThreadType,
                                  const RegionsCategorisationPolicy *policy,
                                  MultiSamplePSVModelProgress *progress);
    void determineCategoryAndThread(CategoryRef parentCategory, ThreadType::Enum parentThreadType,
                                    CategoryRef &category, ThreadType::Enum &threadType);
    // The context category of a thread entry point of that type.
    static CategoryRef categoryForThreadType(ThreadType::Enum threadType);
    // Adds the footprints of this node and its whole subtree to the target;
    // the target's core and thread counts stay as they were.
    void addAllFootprintsTo(MultiSamplePSVModelItem &target) const;

    MultiSamplePSVModelItem *parentMultiSampleModelItem() const;
    // The item as a merged node, or null when it is none (or null).
    static MultiSamplePSVModelItem *fromItem(const PSVModelItem *item);
    // Largest first when sorting: scope-0 combined hits, equal is not greater.
    static bool PSVModelItemGreaterThan(const MultiSamplePSVModelItem *a,
                                        const MultiSamplePSVModelItem *b);

    ThreadType::Enum threadType() const { return mThreadType; }
    int numFunctions() const { return mNumFunctions; }
    bool isHideExternalCodeItem() const { return mHideExternalCodeItem; }
    bool isExternal() const { return mExternal; }
    bool isInsignificantGroupItem() const { return mInsignificantGroupItem; }
    bool hasSignificantUserCodeDescendant() const { return mSignificantUserCodeDescendant; }
    QString displayName() const { return mDisplayName; }
    QString functionOnLine() const { return mFunctionOnLine; }
    QString sourceLine() const { return mSourceLine; }
    bool hasSourceLine() const { return !mSourceLine.isNull(); }
    LineMetrics childrenActiveCoreLineMetrics() const { return mChildrenActiveCoreLineMetrics; }
    LineMetrics childrenMainThreadLineMetrics() const { return mChildrenMainThreadLineMetrics; }
    void mergeChildrenActiveCoreLineMetrics(const LineMetrics &metrics);
    void mergeChildrenMainThreadLineMetrics(const LineMetrics &metrics);

    // ---- display data, activity glyphs and the OpenMP region tree ----
    // Copies the texts of the sampled lines into this node and every node
    // below it that has a file and a line.
    void addSourceLines(const SourceLinesCache &cache);
    // The child with the most hits in the scope (first of equals), or an
    // empty position when no child has any.
    Position positionOfGreatestChild(DataScope::Enum scope) const;
    RegionsTimeGlyphData getRegionsTimeGlyphData(DataScope::Enum scope) const;
    // `sum += getRegionsTimeGlyphData(scope)`, without making the glyph
    // when it would change nothing: most nodes have no region hits, and a
    // sum over a file's lines meets hundreds of thousands of them.
    void addRegionsTimeGlyphDataTo(RegionsTimeGlyphData &sum, DataScope::Enum scope) const;
    // Samples in which the node has hits and the sample was rescaled
    // (cores, threads scope).
    int numRescaledSamples() const;
    // Merges this node and its subtree under a node of an OpenMP region
    // tree, into children of equal position and function on the line.
    void copyNodeIntoOmpTree(MultiSamplePSVModelItem *parent) const;
    void setFunctionOnLine(const QString &name) { mFunctionOnLine = name; }

private:
    // A node of the region tree under parent with this node's position and
    // library, made with the parent's outermost root and no thread type.
    MultiSamplePSVModelItem *newOmpTreeChild(MultiSamplePSVModelItem *parent,
                                             BaseLUMPSVModelItem::Special special) const;
    // Adds a main-tree node's counts and hits to this region-tree node, all
    // of them filed under the uncategorised category; the footprints too.
    void addOmpTreeHitsOf(const MultiSamplePSVModelItem &source);
    // Adds them as child hits only, without footprints: this node lies above
    // the region node that took them.
    void addOmpTreeChildHitsOf(const MultiSamplePSVModelItem &source);
    // Merges the sources and their subtrees, in order, under the parent.
    static void copySubtreesIntoOmpTree(const QVector<const MultiSamplePSVModelItem *> &sources,
                                        MultiSamplePSVModelItem *parent);

public:
    // ---- functions and library models ----
    // Anything but these two builds nothing.
    enum FlatModelMode {
        Functions = 0,
        Library = 1,
    };
    // Builds a flat model under the new root from the tree below this node:
    // one item per function and category, or one per library with its
    // entry points (library mode, into the table, which may be null), then
    // fills the new root's totals from its items. Policy and progress may
    // be null; a cancel stops the walk before the next node and leaves the
    // totals unfilled.
    void populateFlatModel(FlatModelMode mode, MultiSamplePSVModelRootItem *newRoot,
                           const RegionsCategorisationPolicy *policy,
                           QHash<QString, MultiSamplePSVModelRootItem *> *entryPoints,
                           MultiSamplePSVModelProgress *progress);
    // Folds this node and (when descending) its subtree into function
    // items. The path holds the keys of the frames above that already
    // counted their callees; recursion is counted once per path.
    void populateFunctionsModel(MultiSamplePSVModelRootItem *newRoot,
                                QMap<QString, MultiSamplePSVModelItem *> &functions,
                                QMap<MultiSamplePSVModelItem *, CategoryRef> &itemCategories,
                                QSet<QString> path, const RegionsCategorisationPolicy *policy,
                                MultiSamplePSVModelProgress *progress, bool descend);
    // Hands the line metrics of this subtree to the function items and adds
    // them to the two outputs.
    void
    populateFunctionsModelLineMetrics(const QMap<QString, MultiSamplePSVModelItem *> &functions,
                                      LineMetrics &mainThread, LineMetrics &activeCore) const;
    // The category a frame is filed under in the functions model: an omp
    // node takes that of its same-named plain sibling.
    CategoryRef categoryForPopulateFunctionsModel() const;
    // The source's position and library, with the profiler's MPI wrapper
    // shown as "[mpi]" and without its file and line.
    void setPositionAndLibraryWithoutMpiWrapperReferences(const MultiSamplePSVModelItem *source);
    // "[OpenMP overhead (no region active)]" with the source's hits of that
    // category; the caller owns it.
    static MultiSamplePSVModelItem *createOpenMPOverheadItem(MultiSamplePSVModelRootItem *root,
                                                             MultiSamplePSVModelRootItem *source);
    // This node's hits become the source's hits of the one category, where
    // the source has any.
    void extractCategoryHitsFrom(const MultiSamplePSVModelItem &source,
                                 const CategoryRef &category);
    // Every active and sleeping cores hit of every category, unscaled.
    qint64 totalRawHits() const;
    int depth() const;
    // Folds this node and its subtree into library items, their entry
    // points and the new root's per-library accounts; the path holds the
    // raw library names already entered above.
    void populateLibraryModel(MultiSamplePSVModelRootItem *newRoot,
                              QHash<QString, MultiSamplePSVModelRootItem *> &entryPoints,
                              QMap<QString, MultiSamplePSVModelItem *> &libraryItems,
                              QSet<QString> path, const RegionsCategorisationPolicy *policy,
                              MultiSamplePSVModelProgress *progress);
    // The two models' builders, each in the file of its model.
    friend struct FunctionsModelBuild;
    friend struct LibraryModelBuild;

    // ---- external code and the restructuring passes ----
public:
    // Marks each child as external code or not and, unless the settings
    // keep external code, replaces the external children of one function
    // and file by one childless node after the others. The settings and the
    // project files index's answers come taken beforehand (on the GUI
    // thread), so that a build on a worker asks neither.
    void restructureExternalCodeChildren(const ExternalCodeContext &context);
    // Before the hits are categorised: names Python frames and splits the
    // frames that call several functions from no known line, over the whole
    // subtree; counts the resulting nodes into the progress (may be null).
    // A cancel stops it before the next node.
    void restructureBeforeCalculatingHits(MultiSamplePSVModelProgress *progress);
    // One node per function called from this node (first met first), each
    // holding those children and their hits; the caller adopts them. Empty,
    // and nothing changed, when fewer than two functions are called.
    QList<MultiSamplePSVModelItem *> restructureMultipleFunctionsOnLine();
    // After the hits are categorised, over the whole subtree: groups
    // external code, sorts children largest first, folds MPI internals and
    // made-up Python frames into their callers, groups children below the
    // threshold (or drops them, keeping their hits), and names every node.
    // The text is only handed on to the nodes below. A cancel stops it
    // before the next node, each node keeping the children it has left.
    void restructureAfterCalculatingHits(qint64 threshold, const QString &text,
                                         const ExternalCodeContext &external,
                                         DataScope::Enum scope,
                                         MultiSamplePSVModelProgress *progress,
                                         bool omitInsignificant, bool omitPartialTraces);
    // True for a leaf too.
    bool hasOnlyExternalCodeChildren() const;
    // Checks each child's subtree with assertSanity, under this node's path,
    // and gathers the children's main-thread hits per category; changes
    // nothing and answers true.
    bool assertMainThreadSanity(const QString &context) const;

private:
    // The hits of a node taken into an artificial node (a group or a split
    // node): totals, per-sample hits and, with regions, per-sample region
    // hits, all filed under "NONE"; footprints are not touched.
    void addHitsAsArtificialNode(const MultiSamplePSVModelItem &other);
    void subtractHitsAsArtificialNode(const MultiSamplePSVModelItem &other);
    // Every child, detached in order, all at once.
    QList<MultiSamplePSVModelItem *> takeChildren();
    // One node's share of restructureAfterCalculatingHits, kept on a work
    // list instead of the stack.
    struct AfterHitsStep;
    void startAfterHits(AfterHitsStep &step, const ExternalCodeContext &external,
                        bool omitPartial);
    void finishAfterHits(AfterHitsStep &step, MultiSamplePSVModelProgress *progress);

public:
protected:
    // The hits themselves, for the passes that re-file them and for nodes
    // built by hand.
    HitCounts &mutableHitCounts(DataScope::Enum scope)
    {
        return scope == DataScope::MainThreadOnly ? mMainThreadHitCounts : mCoresHitCounts;
    }
    SparseArray<SampleHitCounts> &mutablePerSampleHitCounts(DataScope::Enum scope)
    {
        return scope == DataScope::MainThreadOnly ? mPerSampleMainThreads : mPerSampleCores;
    }
    // The root whose samples and scalings this node's hits refer to: the
    // node's own root, or the node itself when it is a root; null for a
    // node made without one.
    const MultiSamplePSVModelRootItem *treeRoot() const;
    MultiSamplePSVModelRootItem *treeRoot();

private:
    // One cached scaled sum. A node holds a few (the four parts of its
    // total, in a scope or two), searched in order: a tree map spent an
    // allocation on each and several times their room.
    struct ScaledSum
    {
        qint32 scope;
        qint32 property;
        double value;
    };
    // One cached sum of a category's hits, searched in order like the
    // scaled sums: a tree map per node cost an allocation per entry.
    struct CategorySum
    {
        qint32 scope;
        qint32 kind;
        CategoryRef category;
        double value;
    };
    // Which hits of a category a sum counts.
    enum CategorySumKind { ActiveCategoryHits, SleepingCategoryHits, TotalCategoryHits };
    using CategoryHitsFunction = double (HitCounts::*)(CategoryRef, const HitCountsScaling &) const;

    // The elements one sample's share of a node went to (null where it has
    // none).
    struct SampleShare
    {
        SampleHitCounts *cores = nullptr;
        SampleHitCounts *mainThreads = nullptr;
    };
    // The node's own share of one sample, at n, in two halves: its totals
    // and footprints first, then, with the sample children's counts summed,
    // its self hits.
    void addSampleTotals(const LUMPSVModelItem &sampleNode, int sampleNumber, SampleShare &share,
                         const FootprintCategoryPhylum *footprints);
    void addSampleSelfHits(const Counts &counts, const Counts &childCounts,
                           const SampleShare &share);
    // The footprint hits of sample node S at count consecutive places from
    // n on.
    void addSampleFootprints(const LUMPSVModelItem &s, int n, int count,
                             const FootprintCategoryPhylum &footprints);
    // The footprint categories of the root's samples, or null.
    const FootprintCategoryPhylum *treeFootprints() const;
    // The merged child that sample child C of this node's sample node S
    // merges into, made when there is none.
    // The notes are added to as the kinds are matched.
    MultiSamplePSVModelItem *mergeTargetFor(const LUMPSVModelItem &child,
                                            const Position &samplePosition, MergeNotes &notes,
                                            ChildIndex *index);
    // One step of a plan at count consecutive places from n on.
    void replayMergeStep(const LUMPSVModelItem &sampleNode, const Counts &childCounts, int n,
                         int count);
    // getScaledHits over one of the arrays.
    template<typename Hits>
    double scaledSum(const SparseArray<Hits> &array, const QVector<HitCountsScaling> &scalings,
                     int from, int to, DataScope::Enum scope, CacheableProperty property,
                     HitCountsType type, ScaledHitsFunction function) const;
    double categorySum(DataScope::Enum scope, const CategoryRef &category, CategorySumKind kind,
                       CategoryHitsFunction function) const;
    // The same sum, not cached.
    double uncachedCategorySum(DataScope::Enum scope, const CategoryRef &category,
                               CategoryHitsFunction function) const;
    bool hasOwnHitsForPatternMatching() const;
    // The two halves of categorising one node: before its children (false
    // when cancelled: the node is left alone) and after them.
    bool startCategorising(CategoryRef parentCategory, ThreadType::Enum parentThreadType,
                           const RegionsCategorisationPolicy *policy,
                           MultiSamplePSVModelProgress *progress, CategoryRef &category);
    void finishCategorising(CategoryRef category, const RegionsCategorisationPolicy *policy,
                            MultiSamplePSVModelProgress *progress);

    MultiSamplePSVModelRootItem *mRoot = nullptr;
    // The combined hits of each scope once asked, kept in the node itself:
    // a sort or filter over a large tree asks every node, often twice.
    mutable double mCombinedHits[3] = {0, 0, 0};
    mutable quint8 mCombinedHitsKnown = 0;
    // Beside the combined hits, in the same line of the node: a sort or
    // filter reads them for every row along with those.
    bool mHideExternalCodeItem = false;
    bool mExternal = false;
    bool mSignificantUserCodeDescendant = false;
    bool mInsignificantGroupItem = false;
    HitCounts mCoresHitCounts;
    HitCounts mMainThreadHitCounts;
    SparseArray<SampleHitCounts> mPerSampleCores;
    SparseArray<SampleHitCounts> mPerSampleMainThreads;
    SparseArray<HitCounts> mPerSampleRegionsCores;
    SparseArray<HitCounts> mPerSampleRegionsMainThreads;
    SparseArray<HitCounts> mPerSampleFootprintsCores;
    SparseArray<HitCounts> mPerSampleFootprintsMainThreads;
    mutable std::vector<ScaledSum> mScaledHitsCache;
    mutable std::vector<CategorySum> mCategorySums;
    QString mSourceLine;
    QString mDisplayName;
    QString mFunctionOnLine;
    qint32 mNumFunctions = 0;
    LineMetrics mChildrenActiveCoreLineMetrics;
    LineMetrics mChildrenMainThreadLineMetrics;
    ThreadType::Enum mThreadType = ThreadType::None;
};
