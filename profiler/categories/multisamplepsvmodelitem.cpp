#include "profiler/categories/multisamplepsvmodelitem.h"

#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/samples/categoriseframes.h"

#include <QVector>

#include <algorithm>
#include <vector>

namespace {

const LUMPSVModelItem *asSampleNode(const PSVModelItem *item)
{
    if (!item || item->isPlainPSVModelItem())
        return nullptr;
    return static_cast<const BaseLUMPSVModelItem *>(item)->asLUMPSVModelItem();
}

bool hasFileAndLine(const Position &position)
{
    return !position.file.isEmpty() && position.line >= 1;
}

// Asks for a sample node's memory ahead of its merge, without reading it
// (its class is known only from its memory): the lines of a node of that
// size from its address on.
void prefetchSampleNode(const PSVModelItem *item)
{
    const char *at = reinterpret_cast<const char *>(item);
    constexpr size_t lines = std::min<size_t>((sizeof(LUMPSVModelItem) + 63) / 64, 4);
    for (size_t i = 0; i < lines; ++i)
        __builtin_prefetch(at + 64 * i);
}

qint32 samplesOf(const MultiSamplePSVModelRootItem *root)
{
    return root ? root->numSamples() : 0;
}

FrameIdentity frameKeyOf(const LUMPSVModelItem &node)
{
    return FrameIdentity::of(node.position(), node.specialType());
}

quint64 hashOf(const void *pointer)
{
    return FrameIdentity::finish(quint64(quintptr(pointer)) * 0x9e3779b97f4a7c15ull);
}

// Finds entries of a list by hash once the list grows long: the lists of a
// merged node's children seen in a block are mostly a few entries long,
// walked quicker than hashed.
class ListIndex
{
public:
    static constexpr size_t linearUpTo = 16;

    void clear() { mSlots.clear(); }
    // Entry count - 1 was just added; hashAt(i) gives entry i's hash.
    template<typename HashAt> void added(size_t count, HashAt hashAt)
    {
        if (count <= linearUpTo)
            return;
        if (mSlots.size() < 2 * count) {
            mSlots.assign(std::max<size_t>(64, 4 * mSlots.size()), -1);
            for (size_t i = 0; i < count; ++i)
                place(hashAt(i), i);
        } else {
            place(hashAt(count - 1), count - 1);
        }
    }
    // The first entry below count for which same(i) holds, or -1.
    template<typename Same> int find(quint64 hash, size_t count, Same same) const
    {
        if (count <= linearUpTo) {
            for (size_t i = 0; i < count; ++i) {
                if (same(i))
                    return int(i);
            }
            return -1;
        }
        const size_t mask = mSlots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const qint32 entry = mSlots[i];
            if (entry < 0)
                return -1;
            if (same(size_t(entry)))
                return entry;
        }
    }

private:
    void place(quint64 hash, size_t entry)
    {
        const size_t mask = mSlots.size() - 1;
        size_t i = size_t(hash) & mask;
        while (mSlots[i] >= 0)
            i = (i + 1) & mask;
        mSlots[i] = qint32(entry);
    }

    std::vector<qint32> mSlots;
};

} // namespace

// ---- construction ----

MultiSamplePSVModelItem::MultiSamplePSVModelItem(int numSamples)
    : mPerSampleCores(numSamples)
    , mPerSampleMainThreads(numSamples)
    , mPerSampleRegionsCores(numSamples)
    , mPerSampleRegionsMainThreads(numSamples)
    , mPerSampleFootprintsCores(numSamples)
    , mPerSampleFootprintsMainThreads(numSamples)
{
}

MultiSamplePSVModelItem::MultiSamplePSVModelItem(MultiSamplePSVModelRootItem *root,
                                                 BaseLUMPSVModelItem::Special special,
                                                 ThreadType::Enum threadType)
    : MultiSamplePSVModelItem(samplesOf(root))
{
    mRoot = root;
    mThreadType = threadType;
    setSpecial(special);
}

MultiSamplePSVModelItem::MultiSamplePSVModelItem(MultiSamplePSVModelRootItem *otherRoot)
    : MultiSamplePSVModelItem(samplesOf(otherRoot))
{
    mNumFunctions = 1;
    if (!otherRoot)
        return;
    mThreadType = otherRoot->threadType();
    // The other root answers getRoot through its new parent, this node.
    const CategoryRef none = uncategorisedHitsCategory();
    HitCounts::addHitsToArtificalNode(mCoresHitCounts, otherRoot->mCoresHitCounts, none);
    HitCounts::addHitsToArtificalNode(mMainThreadHitCounts, otherRoot->mMainThreadHitCounts, none);
    const auto addArray = [&none](SparseArray<SampleHitCounts> &to,
                                  const SparseArray<SampleHitCounts> &from) {
        SparseArray<SampleHitCounts>::Cursor cursor(to, 0);
        HitCounts scratch;
        for (auto it = from.constBegin(); it != from.constEnd(); ++it) {
            cursor.seek(it);
            const HitCounts &hits = it->plain(scratch);
            cursor->change([&](HitCounts &h) { HitCounts::addHitsToArtificalNode(h, hits, none); });
        }
    };
    addArray(mPerSampleCores, otherRoot->mPerSampleCores);
    addArray(mPerSampleMainThreads, otherRoot->mPerSampleMainThreads);
    otherRoot->detach();
    addChild(otherRoot);
}

MultiSamplePSVModelItem::MultiSamplePSVModelItem(MultiSamplePSVModelRootItem *root,
                                                 const LUMPSVModelItem &sampleNode)
    : LUMPSVModelItem(sampleNode.position(), sampleNode.library())
    , mRoot(root)
    , mPerSampleCores(samplesOf(root))
    , mPerSampleMainThreads(samplesOf(root))
    , mPerSampleRegionsCores(samplesOf(root))
    , mPerSampleRegionsMainThreads(samplesOf(root))
    , mPerSampleFootprintsCores(samplesOf(root))
    , mPerSampleFootprintsMainThreads(samplesOf(root))
    , mThreadType(root ? root->threadType() : ThreadType::None)
{
    Special special = sampleNode.specialType();
    if (special == None && sampleNode.position().function == LUM_FUNCTION_NAME_FOR_PARTIAL_TRACE)
        special = Partial;
    setSpecial(special);
}

MultiSamplePSVModelItem::~MultiSamplePSVModelItem() = default;

// ---- the tree ----

void MultiSamplePSVModelItem::addPSVModelItem(PSVModelItem *item, void *context)
{
    LUMPSVModelItem::addPSVModelItem(item, context);
}

BaseLUMPSVModelItem *MultiSamplePSVModelItem::findChildLUMModelItem(const Position &position,
                                                                    int special,
                                                                    LUMPositionCompare compare)
{
    return LUMPSVModelItem::findChildLUMModelItem(position, special, compare);
}

const BaseLUMPSVModelItem *
MultiSamplePSVModelItem::findChildLUMModelItem(const Position &position, int special,
                                               LUMPositionCompare compare) const
{
    return LUMPSVModelItem::findChildLUMModelItem(position, special, compare);
}

qint64 MultiSamplePSVModelItem::maximumPotentialGlobalHits(DataScope::Enum scope) const
{
    const MultiSamplePSVModelRootItem *root = treeRoot();
    return root ? root->maximumPotentialGlobalHits(scope) : 1;
}

bool MultiSamplePSVModelItem::isRegionsDataEnabled() const
{
    const MultiSamplePSVModelRootItem *root = treeRoot();
    return root && root->isRegionsDataEnabled();
}

MultiSamplePSVModelRootItem *MultiSamplePSVModelItem::getRoot()
{
    return mRoot ? mRoot->getRoot() : nullptr;
}

const MultiSamplePSVModelRootItem *MultiSamplePSVModelItem::getRoot() const
{
    return mRoot ? static_cast<const MultiSamplePSVModelRootItem *>(mRoot)->getRoot() : nullptr;
}

const MultiSamplePSVModelRootItem *MultiSamplePSVModelItem::treeRoot() const
{
    if (mRoot)
        return mRoot;
    return isRootItem() ? static_cast<const MultiSamplePSVModelRootItem *>(this) : nullptr;
}

MultiSamplePSVModelRootItem *MultiSamplePSVModelItem::treeRoot()
{
    return const_cast<MultiSamplePSVModelRootItem *>(
        static_cast<const MultiSamplePSVModelItem *>(this)->treeRoot());
}

MultiSamplePSVModelItem *MultiSamplePSVModelItem::fromItem(const PSVModelItem *item)
{
    if (!item || item->isPlainPSVModelItem())
        return nullptr;
    const LUMPSVModelItem *node
        = static_cast<const BaseLUMPSVModelItem *>(item)->asLUMPSVModelItem();
    if (!node || !node->isMultiSamplePSVModelItem())
        return nullptr;
    return static_cast<MultiSamplePSVModelItem *>(const_cast<LUMPSVModelItem *>(node));
}

MultiSamplePSVModelItem *MultiSamplePSVModelItem::parentMultiSampleModelItem() const
{
    return fromItem(parent());
}

void MultiSamplePSVModelItem::mergeChildrenActiveCoreLineMetrics(const LineMetrics &metrics)
{
    mChildrenActiveCoreLineMetrics.merge(metrics);
}

void MultiSamplePSVModelItem::mergeChildrenMainThreadLineMetrics(const LineMetrics &metrics)
{
    mChildrenMainThreadLineMetrics.merge(metrics);
}

// ---- merging a sample ----

void MultiSamplePSVModelItem::addSampleTotals(const LUMPSVModelItem &s, int n, SampleShare &share,
                                              const FootprintCategoryPhylum *footprints)
{
    mergeLUMPSVModelItemData(s);
    const CategoryRef none = uncategorisedHitsCategory();
    const Counts &counts = s.counts();
    // The self hits come with addSampleSelfHits, once the children's
    // counts are known.
    share.cores = nullptr;
    share.mainThreads = nullptr;
    if (counts.activeCores != 0 || counts.sleepingCores != 0) {
        const qint64 active = qint64(counts.activeCores);
        const qint64 sleeping = qint64(counts.sleepingCores);
        mCoresHitCounts.addHits(active, sleeping, 0, 0, none);
        share.cores = &mPerSampleCores.findOrInsert(n, -1);
        share.cores->addHits(active, sleeping, 0, 0, none);
    }
    if (counts.activeMainThreads != 0 || counts.sleepingMainThreads != 0) {
        const qint64 active = qint64(counts.activeMainThreads);
        const qint64 sleeping = qint64(counts.sleepingMainThreads);
        mMainThreadHitCounts.addHits(active, sleeping, 0, 0, none);
        share.mainThreads = &mPerSampleMainThreads.findOrInsert(n, -1);
        share.mainThreads->addHits(active, sleeping, 0, 0, none);
    }
    if (footprints)
        addSampleFootprints(s, n, 1, *footprints);
}

const FootprintCategoryPhylum *MultiSamplePSVModelItem::treeFootprints() const
{
    const MultiSamplePSVModelRootItem *root = treeRoot();
    // The root keeps the phylum for as long as its nodes are merged.
    return root ? root->footprintCategories().data() : nullptr;
}

void MultiSamplePSVModelItem::addSampleFootprints(const LUMPSVModelItem &s, int n, int count,
                                                  const FootprintCategoryPhylum &footprints)
{
    const QMap<quint64, Counts> hashes = s.footprintHashCounts();
    for (int i = 0; i < count; ++i) {
        for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it) {
            const Counts &c = it.value();
            const CategoryRef category = footprints.fromHash(it.key());
            if (c.activeCores != 0 || c.sleepingCores != 0)
                mPerSampleFootprintsCores.findOrInsert(n + i, -1).addChildHits(
                    qint64(c.activeCores), qint64(c.sleepingCores), category);
            if (c.activeMainThreads != 0 || c.sleepingMainThreads != 0)
                mPerSampleFootprintsMainThreads.findOrInsert(n + i, -1).addChildHits(
                    qint64(c.activeMainThreads), qint64(c.sleepingMainThreads), category);
        }
    }
}

void MultiSamplePSVModelItem::addSampleSelfHits(const Counts &counts, const Counts &childCounts,
                                                const SampleShare &share)
{
    // A frame whose children count more than it does comes only from a
    // corrupt tree; it then has no self time rather than a negative one.
    const auto self = [](quint64 total, quint64 children) {
        return total > children ? qint64(total - children) : qint64(0);
    };
    // The node's totals and its element of the sample take the same hits.
    const auto addSelf = [&self](HitCounts &totals, SampleHitCounts *element, quint64 active,
                                 quint64 sleeping, quint64 childActive, quint64 childSleeping) {
        if (!element)
            return;
        const qint64 a = self(active, childActive);
        const qint64 z = self(sleeping, childSleeping);
        totals.activeSelfHits += a;
        totals.sleepingSelfHits += z;
        element->addSelfHits(a, z);
    };
    addSelf(mCoresHitCounts, share.cores, counts.activeCores, counts.sleepingCores,
            childCounts.activeCores, childCounts.sleepingCores);
    addSelf(mMainThreadHitCounts, share.mainThreads, counts.activeMainThreads,
            counts.sleepingMainThreads, childCounts.activeMainThreads,
            childCounts.sleepingMainThreads);
}

MultiSamplePSVModelItem *MultiSamplePSVModelItem::mergeTargetFor(const LUMPSVModelItem &c,
                                                                 const Position &samplePosition,
                                                                 MergeNotes &notes,
                                                                 ChildIndex *index)
{
    // Merged trees hold only merged nodes (copyInSampleModel makes them all).
    const auto asMerged = [](const BaseLUMPSVModelItem *item) -> MultiSamplePSVModelItem * {
        const LUMPSVModelItem *node = item ? item->asLUMPSVModelItem() : nullptr;
        if (!node || !node->isMultiSamplePSVModelItem())
            return nullptr;
        return static_cast<MultiSamplePSVModelItem *>(const_cast<LUMPSVModelItem *>(node));
    };
    // A walk over a few children is quicker than the index.
    ChildIndex *wide = index && childCount() >= ChildIndex::wideFrom ? index : nullptr;
    MultiSamplePSVModelItem *t = wide ? wide->find(this, c.position(), c.specialType()) : nullptr;
    if (!t) {
        t = asMerged(
            findChildLUMModelItem(c.position(), c.specialType(), LUMPositionCompare::FullPosition));
        if (wide)
            wide->insert(this, c.position(), c.specialType(), t);
    }
    if (t && t->specialType() != c.specialType()) {
        // One is "omp" and the other none: the plain one may turn out to be
        // the entry of a parallel region. The sample's frame is never
        // changed; its kind is taken as "omp" for this merge when it would
        // have become one.
        notes.unrepeatable = true;
        Special sampleKind = c.specialType();
        if (t->specialType() == None) {
            setOmpSpecialFromPatternMatching(*t, position());
            if (t->specialType() != None) {
                notes.kindChanged = true;
                // Searches may find another child now.
                if (index)
                    index->clear();
            }
        } else if (ompSpecialFromPatternMatching(c, samplePosition))
            sampleKind = Omp;
        if (t->specialType() != sampleKind) {
            t = asMerged(findChildLUMModelItem(c.position(), c.specialType(),
                                               LUMPositionCompare::FullPositionExactSpecial));
        } else if (sampleKind != c.specialType()) {
            if (MultiSamplePSVModelRootItem *root = treeRoot())
                root->flagOmpRegionSetFromPatternMatching();
        }
    }
    if (!t) {
        t = new MultiSamplePSVModelItem(treeRoot(), c);
        addChild(t);
    }
    // A node of another kind than the sample's frame (a partial trace made
    // from a plain frame) may not be the one found next time.
    if (t->specialType() != c.specialType())
        notes.unrepeatable = true;
    return t;
}

void MultiSamplePSVModelItem::copyInSampleModel(const LUMPSVModelItem &sampleNode, int sampleNumber)
{
    copyInSampleModel(sampleNode, sampleNumber, nullptr);
}

MultiSamplePSVModelItem::MergeNotes
MultiSamplePSVModelItem::copyInSampleModel(const LUMPSVModelItem &sampleNode, int sampleNumber,
                                           MergePlan *plan, ChildIndex *index)
{
    // One frame per merged node on the way down, each with the next child
    // of its sample node to merge: the order of a recursive merge without
    // its depth. A frame sums its sample children's counts as they are
    // merged, while their nodes are at hand, and settles its self hits when
    // it is done; its elements stay where they are meanwhile, as only the
    // nodes below are written.
    struct Frame
    {
        MultiSamplePSVModelItem *merged;
        const LUMPSVModelItem *sample;
        int nextChild;
        SampleShare share;
        Counts childCounts;
        // The frame's step in the plan.
        size_t step;
    };
    // Kept for the thread's next sample: a merge is one call per sample.
    static thread_local std::vector<Frame> stack;
    std::vector<Frame> &work = stack;
    MergeNotes notes;
    const auto record = [plan](MultiSamplePSVModelItem *merged, const LUMPSVModelItem *sample) {
        if (!plan)
            return size_t(0);
        plan->steps.push_back(MergePlan::Step {merged, sample, {}});
        return plan->steps.size() - 1;
    };
    // Every node of the tree has the root's phylum: asked once.
    const FootprintCategoryPhylum *footprints = treeFootprints();
    work.clear();
    work.push_back(Frame {this, &sampleNode, 0, {}, {}, record(this, &sampleNode)});
    addSampleTotals(sampleNode, sampleNumber, work.back().share, footprints);
    while (!work.empty()) {
        Frame &top = work.back();
        if (top.nextChild >= top.sample->childCount()) {
            top.merged->addSampleSelfHits(top.sample->counts(), top.childCounts, top.share);
            if (plan)
                plan->steps[top.step].childCounts = top.childCounts;
            work.pop_back();
            continue;
        }
        const LUMPSVModelItem *c = asSampleNode(top.sample->childAt(top.nextChild++));
        if (!c)
            continue;
        // A sample's nodes lie scattered: the next sibling is fetched while
        // this one is merged.
        if (top.nextChild < top.sample->childCount())
            prefetchSampleNode(top.sample->childAt(top.nextChild));
        top.childCounts += c->counts();
        MultiSamplePSVModelItem *t
            = top.merged->mergeTargetFor(*c, top.sample->position(), notes, index);
        work.push_back(Frame {t, c, 0, {}, {}, record(t, c)});
        t->addSampleTotals(*c, sampleNumber, work.back().share, footprints);
    }
    // A very deep path's room is not kept for ever.
    if (work.capacity() > 4096)
        std::vector<Frame>().swap(work);
    return notes;
}

MultiSamplePSVModelItem::MergeNotes
MultiSamplePSVModelItem::copyInSampleModels(const BlockSample *samples, int count,
                                            ChildIndex *index, size_t *nodes)
{
    // Each merged node takes its share of the block as a list of sample
    // nodes, in the order the merges one sample after another would give it
    // them: by sample, and within a sample in the tree's order. It merges
    // them in turn (totals, its children found and given their sample nodes,
    // self hits), and then each child that was given any merges its list,
    // one frame per merged node on the way down. A node's list is held by
    // its parent's frame until the node merges it.
    //
    // Only one read of a merge depends on what other nodes merged before:
    // a plain child found for an "omp" frame may take the kind from its own
    // children so far. Its list is merged first, then, as the samples
    // before would have; a node's children are written by its merges only,
    // and its list holds all its sample nodes that come before.
    // A sample node waiting for its merged node, with its only child when
    // it has one: read while the node is at hand, so that the child is
    // fetched ahead of the merge without a look at the node.
    struct Pending
    {
        qint32 sample;
        const LUMPSVModelItem *node;
        const PSVModelItem *onlyChild;
    };
    struct Child
    {
        MultiSamplePSVModelItem *node = nullptr;
        std::vector<Pending> items;
    };
    // A list's hits summed for the node's totals, which take them with one
    // addHits where one per sample node would give the same sums.
    struct SampleTotals
    {
        qint64 active = 0;
        qint64 sleeping = 0;
        qint64 activeSelf = 0;
        qint64 sleepingSelf = 0;
        bool any = false;

        void add(quint64 activeHits, quint64 sleepingHits)
        {
            active += qint64(activeHits);
            sleeping += qint64(sleepingHits);
            any = true;
        }
    };
    struct KeyEntry
    {
        FrameIdentity key;
        quint64 hash;
        int child;
    };
    struct Frame
    {
        MultiSamplePSVModelItem *node = nullptr;
        std::vector<Pending> items;
        // The sample node being merged, and its next child (-1: its totals
        // are not added yet).
        size_t item = 0;
        int child = -1;
        SampleShare share;
        Counts childCounts;
        // The hits of the list's sample nodes so far, not yet in the node's
        // totals (see settle).
        SampleTotals cores;
        SampleTotals mainThreads;
        // The children given sample nodes, in the order first given; slots
        // past childCount are kept for their room.
        std::vector<Child> children;
        size_t childCount = 0;
        size_t nextChild = 0;
        ListIndex childIndex;
        // The children found for the keys of the frames merged so far.
        std::vector<KeyEntry> keys;
        ListIndex keyIndex;

        void reset(MultiSamplePSVModelItem *to)
        {
            node = to;
            items.clear();
            item = 0;
            child = -1;
            cores = SampleTotals();
            mainThreads = SampleTotals();
            childCount = 0;
            nextChild = 0;
            childIndex.clear();
            keys.clear();
            keyIndex.clear();
        }
        int findChild(const MultiSamplePSVModelItem *t) const
        {
            return childIndex.find(hashOf(t), childCount,
                                   [&](size_t i) { return children[i].node == t; });
        }
        int childFor(MultiSamplePSVModelItem *t)
        {
            const int found = findChild(t);
            if (found >= 0)
                return found;
            if (childCount == children.size())
                children.emplace_back();
            Child &slot = children[childCount++];
            slot.node = t;
            slot.items.clear();
            childIndex.added(childCount, [&](size_t i) { return hashOf(children[i].node); });
            return int(childCount - 1);
        }
        int findKey(const FrameIdentity &key, quint64 hash) const
        {
            const int found = keyIndex.find(hash, keys.size(), [&](size_t i) {
                return keys[i].hash == hash && keys[i].key == key;
            });
            return found < 0 ? -1 : keys[size_t(found)].child;
        }
        void addKey(const FrameIdentity &key, quint64 hash, int to)
        {
            keys.push_back(KeyEntry {key, hash, to});
            keyIndex.added(keys.size(), [&](size_t i) { return keys[i].hash; });
        }
        void clearKeys()
        {
            keys.clear();
            keyIndex.clear();
        }
    };
    const auto asMerged = [](const BaseLUMPSVModelItem *item) -> MultiSamplePSVModelItem * {
        const LUMPSVModelItem *node = item ? item->asLUMPSVModelItem() : nullptr;
        if (!node || !node->isMultiSamplePSVModelItem())
            return nullptr;
        return static_cast<MultiSamplePSVModelItem *>(const_cast<LUMPSVModelItem *>(node));
    };

    MergeNotes notes;
    size_t merged = 0;
    const FootprintCategoryPhylum *footprints = treeFootprints();
    const CategoryRef none = uncategorisedHitsCategory();
    // Hands a frame's summed hits to its node's totals: before a search
    // for a child (which may judge a frame's kind from the node's hits so
    // far, and must find what the merges one by one would have added),
    // before another frame opens in the middle of the list, and when the
    // list is done.
    const auto settle = [&none](Frame &frame) {
        const auto add = [&none](HitCounts &totals, SampleTotals &sums) {
            if (!sums.any)
                return;
            totals.addHits(sums.active, sums.sleeping, sums.activeSelf, sums.sleepingSelf, none);
            sums = SampleTotals();
        };
        add(frame.node->mCoresHitCounts, frame.cores);
        add(frame.node->mMainThreadHitCounts, frame.mainThreads);
    };
    // A sample node's element takes its hits and self hits in one go once
    // its children's counts are summed (what addSampleTotals and
    // addSampleSelfHits give it), and the frame's sums its self hits.
    const auto addBlockSampleHits = [&none](const Counts &counts, const Counts &childCounts,
                                            const SampleShare &share, SampleTotals &cores,
                                            SampleTotals &mainThreads) {
        const auto self = [](quint64 total, quint64 children) {
            return total > children ? qint64(total - children) : qint64(0);
        };
        const auto add = [&](SampleHitCounts *element, SampleTotals &sums, quint64 active,
                             quint64 sleeping, quint64 childActive, quint64 childSleeping) {
            if (!element)
                return;
            const qint64 a = self(active, childActive);
            const qint64 z = self(sleeping, childSleeping);
            element->addHits(qint64(active), qint64(sleeping), a, z, none);
            sums.activeSelf += a;
            sums.sleepingSelf += z;
            sums.any = true;
        };
        add(share.cores, cores, counts.activeCores, counts.sleepingCores, childCounts.activeCores,
            childCounts.sleepingCores);
        add(share.mainThreads, mainThreads, counts.activeMainThreads, counts.sleepingMainThreads,
            childCounts.activeMainThreads, childCounts.sleepingMainThreads);
    };
    // The block's last place and the number of places it spans.
    const qint32 blockLast = count > 0 ? samples[count - 1].sample : -1;
    const qint32 blockSpan = count > 0 ? blockLast - samples[0].sample + 1 : 0;
    std::vector<Frame> frames(1);
    frames[0].reset(this);
    for (int i = 0; i < count; ++i) {
        if (samples[i].tree)
            frames[0].items.push_back(Pending {samples[i].sample, samples[i].tree, nullptr});
    }
    size_t depth = 1;
    // Opens the frame of a parent frame's child, handing it the child's list.
    const auto open = [&](size_t parent, size_t child) {
        if (frames.size() <= depth)
            frames.emplace_back();
        Frame &frame = frames[depth];
        Child &slot = frames[parent].children[child];
        frame.reset(slot.node);
        frame.items.swap(slot.items);
        ++depth;
        // The frame's first sample nodes and their only children, which
        // the parent read a while ago.
        for (size_t i = 0, ahead = std::min<size_t>(frame.items.size(), 3); i < ahead; ++i) {
            prefetchSampleNode(frame.items[i].node);
            if (frame.items[i].onlyChild)
                prefetchSampleNode(frame.items[i].onlyChild);
        }
    };
    while (depth > 0) {
        Frame &f = frames[depth - 1];
        if (f.item < f.items.size()) {
            const Pending &at = f.items[f.item];
            const LUMPSVModelItem &s = *at.node;
            if (f.item == 0 && f.child < 0) {
                // The elements the list's samples will have in the node's two
                // arrays, made in increasing order a stretch of consecutive
                // samples at a time exactly as one by one (so all of them,
                // lone ones too), so that a run grows once per stretch
                // rather than element by element.
                // A stretch that cannot be made whole (outside the array)
                // ends the making: the merges make the rest in order.
                const auto makeRoom = [&](SparseArray<SampleHitCounts> &array, bool mainThreads) {
                    qint32 first = -1;
                    qint32 last = -1;
                    // A stretch that reaches the block's end most likely goes
                    // on in the next block: its run is given room for another
                    // block's samples (or as much again as it holds, so that a
                    // long run's room still doubles), sparing it a move then.
                    const auto make = [&] {
                        if (first < 0 || last >= array.size())
                            return false;
                        const auto &runs = array.runs();
                        qint32 more = 0;
                        if (runs.empty() || runs.back().lastIndex() < first) {
                            // Past every run: made whole in one allocation,
                            // as the stretch's own calls make it one by one.
                            const bool joins = !runs.empty()
                                && qint64(first) < qint64(runs.back().start)
                                        + qint64(runs.back().elements.size()) + 2;
                            const qint32 length = last - (joins ? runs.back().start : first) + 1;
                            if (last == blockLast)
                                more = std::max(blockSpan, length);
                        } else if (last == first) {
                            array.findOrInsert(first, -1);
                            return true;
                        }
                        return array.findOrInsertSpan(first, last - first + 1, more) != nullptr;
                    };
                    for (const Pending &p : f.items) {
                        const Counts &c = p.node->counts();
                        if (mainThreads ? c.activeMainThreads == 0 && c.sleepingMainThreads == 0
                                        : c.activeCores == 0 && c.sleepingCores == 0)
                            continue;
                        if (first >= 0 && (p.sample == last || p.sample == last + 1)) {
                            last = p.sample;
                            continue;
                        }
                        if (first >= 0 && !make())
                            return;
                        first = last = p.sample;
                    }
                    make();
                };
                if (f.items.size() > 1) {
                    makeRoom(f.node->mPerSampleCores, false);
                    makeRoom(f.node->mPerSampleMainThreads, true);
                }
            }
            if (f.child < 0) {
                // The sample nodes of a list lie scattered: the next ones are
                // fetched while this one is merged, with their only children.
                if (f.item + 3 < f.items.size()) {
                    prefetchSampleNode(f.items[f.item + 3].node);
                    if (f.items[f.item + 3].onlyChild)
                        prefetchSampleNode(f.items[f.item + 3].onlyChild);
                }
                // The sample's elements now; their hits, with the self hits,
                // once the children's counts are summed.
                f.node->mergeLUMPSVModelItemData(s);
                const Counts &counts = s.counts();
                f.share.cores = nullptr;
                f.share.mainThreads = nullptr;
                if (counts.activeCores != 0 || counts.sleepingCores != 0) {
                    f.share.cores = &f.node->mPerSampleCores.findOrInsert(at.sample, -1);
                    f.cores.add(counts.activeCores, counts.sleepingCores);
                }
                if (counts.activeMainThreads != 0 || counts.sleepingMainThreads != 0) {
                    f.share.mainThreads
                        = &f.node->mPerSampleMainThreads.findOrInsert(at.sample, -1);
                    f.mainThreads.add(counts.activeMainThreads, counts.sleepingMainThreads);
                }
                if (footprints)
                    f.node->addSampleFootprints(s, at.sample, 1, *footprints);
                f.childCounts = Counts();
                f.child = 0;
                ++merged;
            }
            const int n = s.childCount();
            bool waiting = false;
            while (f.child < n) {
                const LUMPSVModelItem *c = asSampleNode(s.childAt(f.child));
                if (!c) {
                    ++f.child;
                    continue;
                }
                if (f.child + 1 < n)
                    prefetchSampleNode(s.childAt(f.child + 1));
                const FrameIdentity key = frameKeyOf(*c);
                const quint64 hash = key.hash();
                int slot = f.findKey(key, hash);
                if (slot < 0) {
                    if (c->specialType() == Omp) {
                        MultiSamplePSVModelItem *plain = asMerged(f.node->findChildLUMModelItem(
                            c->position(), c->specialType(), LUMPositionCompare::FullPosition));
                        if (plain && plain->specialType() == None) {
                            const int held = f.findChild(plain);
                            if (held >= 0 && !f.children[size_t(held)].items.empty()) {
                                settle(f);
                                open(depth - 1, size_t(held));
                                waiting = true;
                                break;
                            }
                        }
                    }
                    settle(f);
                    MergeNotes one;
                    MultiSamplePSVModelItem *t
                        = f.node->mergeTargetFor(*c, s.position(), one, index);
                    notes.unrepeatable = notes.unrepeatable || one.unrepeatable;
                    notes.kindChanged = notes.kindChanged || one.kindChanged;
                    if (one.kindChanged)
                        f.clearKeys();
                    slot = f.childFor(t);
                    // Only a plain search's answer stays the answer.
                    if (!one.unrepeatable)
                        f.addKey(key, hash, slot);
                }
                f.childCounts += c->counts();
                f.children[size_t(slot)].items.push_back(
                    Pending {at.sample, c, c->childCount() == 1 ? c->childAt(0) : nullptr});
                ++f.child;
            }
            if (waiting)
                continue;
            addBlockSampleHits(s.counts(), f.childCounts, f.share, f.cores, f.mainThreads);
            ++f.item;
            f.child = -1;
            if (f.item == f.items.size())
                settle(f);
            continue;
        }
        if (f.nextChild < f.childCount) {
            const size_t child = f.nextChild++;
            // The next child's first sample node, while this one merges.
            if (f.nextChild < f.childCount && !f.children[f.nextChild].items.empty())
                prefetchSampleNode(f.children[f.nextChild].items.front().node);
            if (!f.children[child].items.empty())
                open(depth - 1, child);
            continue;
        }
        --depth;
    }
    if (nodes)
        *nodes += merged;
    return notes;
}

bool MultiSamplePSVModelItem::MergePlan::nodesRepeat() const
{
    if (mNodesRepeat < 0) {
        std::vector<MultiSamplePSVModelItem *> nodes;
        nodes.reserve(steps.size());
        for (const Step &step : steps)
            nodes.push_back(step.node);
        std::sort(nodes.begin(), nodes.end());
        mNodesRepeat = std::adjacent_find(nodes.begin(), nodes.end()) != nodes.end() ? 1 : 0;
    }
    return mNodesRepeat != 0;
}

void MultiSamplePSVModelItem::replayMergePlan(const MergePlan &plan, int firstSample, int count)
{
    if (plan.nodesRepeat()) {
        // A node takes its sample nodes in the tree's order within each
        // sample, one sample after another, as the merges would.
        for (int k = 0; k < count; ++k) {
            for (const MergePlan::Step &step : plan.steps)
                step.node->replayMergeStep(*step.sampleNode, step.childCounts, firstSample + k, 1);
        }
        return;
    }
    for (const MergePlan::Step &step : plan.steps)
        step.node->replayMergeStep(*step.sampleNode, step.childCounts, firstSample, count);
}

void MultiSamplePSVModelItem::replayMergeStep(const LUMPSVModelItem &s, const Counts &childCounts,
                                              int n, int count)
{
    // What addSampleTotals and addSampleSelfHits do at each place, with
    // the elements of consecutive places made in one span where they can.
    const auto self = [](quint64 total, quint64 children) {
        return total > children ? qint64(total - children) : qint64(0);
    };
    const CategoryRef none = uncategorisedHitsCategory();
    const Counts &counts = s.counts();
    const auto addTo = [&](HitCounts &totals, SparseArray<SampleHitCounts> &perSample,
                           quint64 active, quint64 sleeping, quint64 childActive,
                           quint64 childSleeping) {
        if ((active == 0 && sleeping == 0) || count < 1)
            return;
        const qint64 a = qint64(active);
        const qint64 z = qint64(sleeping);
        const qint64 selfActive = self(active, childActive);
        const qint64 selfSleeping = self(sleeping, childSleeping);
        // The totals take the places' equal shares at once; nothing reads
        // them in between.
        const qint64 places = qint64(count);
        totals.addHits(a * places, z * places, selfActive * places, selfSleeping * places, none);
        SampleHitCounts *span = perSample.findOrInsertSpan(n, count);
        for (int i = 0; i < count; ++i) {
            SampleHitCounts &element = span ? span[i] : perSample.findOrInsert(n + i, -1);
            element.addHits(a, z, selfActive, selfSleeping, none);
        }
    };
    for (int i = 0; i < count; ++i)
        mergeLUMPSVModelItemData(s);
    addTo(mCoresHitCounts, mPerSampleCores, counts.activeCores, counts.sleepingCores,
          childCounts.activeCores, childCounts.sleepingCores);
    addTo(mMainThreadHitCounts, mPerSampleMainThreads, counts.activeMainThreads,
          counts.sleepingMainThreads, childCounts.activeMainThreads,
          childCounts.sleepingMainThreads);
    if (const FootprintCategoryPhylum *footprints = treeFootprints())
        addSampleFootprints(s, n, count, *footprints);
}

void MultiSamplePSVModelItem::squeezePerSampleArrays()
{
    std::vector<MultiSamplePSVModelItem *> work {this};
    while (!work.empty()) {
        MultiSamplePSVModelItem *node = work.back();
        work.pop_back();
        node->mPerSampleCores.squeeze();
        node->mPerSampleMainThreads.squeeze();
        for (SparseArray<HitCounts> *array :
             {&node->mPerSampleRegionsCores, &node->mPerSampleRegionsMainThreads,
              &node->mPerSampleFootprintsCores, &node->mPerSampleFootprintsMainThreads})
            array->squeeze();
        for (int i = node->childCount() - 1; i >= 0; --i) {
            if (const LUMPSVModelItem *child = asSampleNode(node->childAt(i))) {
                if (child->isMultiSamplePSVModelItem())
                    work.push_back(static_cast<MultiSamplePSVModelItem *>(
                        const_cast<LUMPSVModelItem *>(child)));
            }
        }
    }
}

bool MultiSamplePSVModelItem::hasOwnHitsForPatternMatching() const
{
    const HitCounts &h = mCoresHitCounts;
    const CategoryRef c = category();
    if (!c.isNull() && c->treatChildTimeAsSelf())
        return h.mActiveSelfAndChildHits.sum() + h.mSleepingSelfAndChildHits.sum() != 0;
    return h.activeSelfHits + h.sleepingSelfHits != 0;
}

bool MultiSamplePSVModelItem::ompSpecialFromPatternMatching(const LUMPSVModelItem &x,
                                                            const Position &context) const
{
    const MultiSamplePSVModelRootItem *root = treeRoot();
    if (root && root->isFrameIdentificationDisabled())
        return false;
    if (!hasFileAndLine(x.position()) && hasOwnHitsForPatternMatching()) {
        if (hasFileAndLine(context))
            return false;
        return !x.isSpecial()
            && CategoriseFrames::isOmpRegionFunction(x.position().function, context);
    }
    for (int i = 0, count = x.childCount(); i < count; ++i) {
        if (CategoriseFrames::isOmpRegionFunction(x.childAt(i)->position().function, x.position()))
            return !x.isSpecial();
    }
    return false;
}

void MultiSamplePSVModelItem::setOmpSpecialFromPatternMatching(LUMPSVModelItem &x,
                                                               const Position &context)
{
    if (!ompSpecialFromPatternMatching(x, context))
        return;
    x.setSpecial(Omp);
    if (MultiSamplePSVModelRootItem *root = treeRoot())
        root->flagOmpRegionSetFromPatternMatching();
}

bool MultiSamplePSVModelItem::assertSanity(const QString &context) const
{
    const MultiSamplePSVModelRootItem *root = treeRoot();
    const qint32 samples = root ? root->numSamples() : mPerSampleCores.size();
    bool sane = true;
    QVector<const MultiSamplePSVModelItem *> work {this};
    while (!work.isEmpty()) {
        const MultiSamplePSVModelItem *node = work.takeLast();
        if (node->mPerSampleCores.size() != samples || node->mPerSampleMainThreads.size() != samples
            || node->mPerSampleRegionsCores.size() != samples
            || node->mPerSampleRegionsMainThreads.size() != samples
            || node->mPerSampleFootprintsCores.size() != samples
            || node->mPerSampleFootprintsMainThreads.size() != samples) {
            qWarning("%s: merged node '%s' holds %d samples, its tree %d", qPrintable(context),
                     qPrintable(node->position().function), node->mPerSampleCores.size(), samples);
            sane = false;
        }
        for (int i = node->childCount() - 1; i >= 0; --i) {
            const LUMPSVModelItem *child = asSampleNode(node->childAt(i));
            if (!child || !child->isMultiSamplePSVModelItem()) {
                qWarning("%s: node '%s' below merged node '%s' is not a merged node",
                         qPrintable(context), qPrintable(node->childAt(i)->position().function),
                         qPrintable(node->position().function));
                sane = false;
                continue;
            }
            work.append(static_cast<const MultiSamplePSVModelItem *>(child));
        }
    }
    return sane;
}
