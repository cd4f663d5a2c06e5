// The OpenMP regions view's tree: every parallel region of the merged call
// tree once under its program, with what ran inside it merged over all the
// threads and call paths that entered it. The main tree is only read.

#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/persamplefold.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <utility>
#include <vector>

namespace {

// The key of a region-tree child by its parent and position; files are
// compared as path names, so they stay out of it.
struct ChildKey
{
    const MultiSamplePSVModelItem *parent;
    uint function;
    int line;
    int column;
    unsigned long long address;
    friend bool operator==(const ChildKey &a, const ChildKey &b)
    {
        return a.parent == b.parent && a.function == b.function && a.line == b.line
            && a.column == b.column && a.address == b.address;
    }
    friend uint qHash(const ChildKey &k, uint seed)
    {
        return ::qHash(k.parent, seed) ^ k.function ^ ::qHash(k.address, seed)
            ^ ::qHash((quint64(quint32(k.line)) << 32) | quint32(k.column), seed);
    }
};

ChildKey childKey(const MultiSamplePSVModelItem *parent, const Position &at)
{
    return ChildKey {parent, qHash(at.function), at.line, at.column, at.address};
}

// The first child of a node at a position: the region nodes under a program
// or the tree's top. A program can run thousands of regions, so the
// children are found through a hash, each node's indexed on first use;
// every child added to an indexed node is told with added().
class RegionChildren
{
public:
    MultiSamplePSVModelItem *find(const MultiSamplePSVModelItem &parent, const Position &position)
    {
        if (!mIndexed.contains(&parent)) {
            mIndexed.insert(&parent);
            for (int i = 0, count = parent.childCount(); i < count; ++i) {
                if (MultiSamplePSVModelItem *child
                    = MultiSamplePSVModelItem::fromItem(parent.childAt(i)))
                    mChildren[childKey(&parent, child->position())].push_back(child);
            }
        }
        const auto found = mChildren.constFind(childKey(&parent, position));
        if (found == mChildren.constEnd())
            return nullptr;
        for (MultiSamplePSVModelItem *child : found.value()) {
            if (positionFieldsEqual(child->position(), position))
                return child;
        }
        return nullptr;
    }
    // A child just added last to the parent.
    void added(const MultiSamplePSVModelItem *parent, MultiSamplePSVModelItem *child)
    {
        if (mIndexed.contains(parent))
            mChildren[childKey(parent, child->position())].push_back(child);
    }

private:
    QSet<const MultiSamplePSVModelItem *> mIndexed;
    QHash<ChildKey, std::vector<MultiSamplePSVModelItem *>> mChildren;
};

// The children of region-tree nodes by parent and position, for one copy:
// a subtree merged into a wide node then finds its match without a search
// along the children. Files are compared as path names, so they stay out
// of the key.
class OmpTreeChildren
{
public:
    // The first child of the parent, in child order, at the source's
    // position and with its function on the line.
    MultiSamplePSVModelItem *find(MultiSamplePSVModelItem *parent,
                                  const MultiSamplePSVModelItem &source)
    {
        indexOnce(parent);
        const Position &at = source.position();
        const Key wanted = key(parent, at);
        const Entry *first = nullptr;
        for (auto it = mChildren.constFind(wanted);
             it != mChildren.constEnd() && it.key() == wanted; ++it) {
            const Entry &entry = it.value();
            if ((!first || entry.order < first->order)
                && positionFieldsEqual(entry.child->position(), at)
                && entry.child->functionOnLine() == source.functionOnLine())
                first = &entry;
        }
        return first ? first->child : nullptr;
    }
    // A child just added to the parent, the node itself still without any.
    void added(MultiSamplePSVModelItem *parent, MultiSamplePSVModelItem *child)
    {
        insert(parent, child);
        mIndexed.insert(child);
    }

private:
    using Key = ChildKey;
    static Key key(const MultiSamplePSVModelItem *parent, const Position &at)
    {
        return childKey(parent, at);
    }
    void indexOnce(MultiSamplePSVModelItem *parent)
    {
        if (mIndexed.contains(parent))
            return;
        mIndexed.insert(parent);
        for (int i = 0, count = parent->childCount(); i < count; ++i) {
            if (MultiSamplePSVModelItem *child
                = MultiSamplePSVModelItem::fromItem(parent->childAt(i)))
                insert(parent, child);
        }
    }
    void insert(MultiSamplePSVModelItem *parent, MultiSamplePSVModelItem *child)
    {
        mChildren.insert(key(parent, child->position()), Entry {child, mNextOrder++});
    }

    // The order of insertion is the order of the children.
    struct Entry
    {
        MultiSamplePSVModelItem *child;
        qint64 order;
    };
    QMultiHash<Key, Entry> mChildren;
    qint64 mNextOrder = 0;
    QSet<const MultiSamplePSVModelItem *> mIndexed;
};

} // namespace

MultiSamplePSVModelItem *
MultiSamplePSVModelItem::newOmpTreeChild(MultiSamplePSVModelItem *parent,
                                         BaseLUMPSVModelItem::Special special) const
{
    auto *node = new MultiSamplePSVModelItem(parent->getRoot(), special, ThreadType::None);
    node->m_position = position();
    node->setLibrary(library());
    parent->addChild(node);
    return node;
}

void MultiSamplePSVModelItem::addOmpTreeHitsOf(const MultiSamplePSVModelItem &s)
{
    const CategoryRef none = uncategorisedHitsCategory();
    addCoreAndThreadCounts(s, CoreAndThreadExclusions::ExcludeNothing);
    HitCounts::addAllHitsAsUncategorised(mCoresHitCounts, s.mCoresHitCounts, none);
    HitCounts::addAllHitsAsUncategorised(mMainThreadHitCounts, s.mMainThreadHitCounts, none);
    foldPerSample(mPerSampleCores, s.mPerSampleCores, &HitCounts::addAllHitsAsUncategorised, none);
    foldPerSample(mPerSampleMainThreads, s.mPerSampleMainThreads,
                  &HitCounts::addAllHitsAsUncategorised, none);
    if (isRegionsDataEnabled()) {
        foldPerSample(mPerSampleRegionsCores, s.mPerSampleRegionsCores,
                      &HitCounts::addAllHitsAsUncategorised, none);
        foldPerSample(mPerSampleRegionsMainThreads, s.mPerSampleRegionsMainThreads,
                      &HitCounts::addAllHitsAsUncategorised, none);
    }
    foldPerSample(mPerSampleFootprintsCores, s.mPerSampleFootprintsCores, &HitCounts::increment);
    foldPerSample(mPerSampleFootprintsMainThreads, s.mPerSampleFootprintsMainThreads,
                  &HitCounts::increment);
    clearCachedHits();
}

void MultiSamplePSVModelItem::addOmpTreeChildHitsOf(const MultiSamplePSVModelItem &s)
{
    const CategoryRef none = uncategorisedHitsCategory();
    addCoreAndThreadCounts(s, CoreAndThreadExclusions::ExcludeNothing);
    HitCounts::addHitsAsUncategorisedChildHits(mCoresHitCounts, s.mCoresHitCounts, none);
    HitCounts::addHitsAsUncategorisedChildHits(mMainThreadHitCounts, s.mMainThreadHitCounts, none);
    foldPerSample(mPerSampleCores, s.mPerSampleCores, &HitCounts::addHitsAsUncategorisedChildHits,
                  none);
    foldPerSample(mPerSampleMainThreads, s.mPerSampleMainThreads,
                  &HitCounts::addHitsAsUncategorisedChildHits, none);
    if (isRegionsDataEnabled()) {
        foldPerSample(mPerSampleRegionsCores, s.mPerSampleRegionsCores,
                      &HitCounts::addHitsAsUncategorisedChildHits, none);
        foldPerSample(mPerSampleRegionsMainThreads, s.mPerSampleRegionsMainThreads,
                      &HitCounts::addHitsAsUncategorisedChildHits, none);
    }
    clearCachedHits();
}

void MultiSamplePSVModelItem::populateOmpRegionTree(MultiSamplePSVModelItem *target,
                                                    MultiSamplePSVModelProgress *progress)
{
    if (!target)
        return;
    // Main-tree nodes with the region-tree node their regions go under, in
    // the order a walk down the tree meets them.
    QVector<std::pair<MultiSamplePSVModelItem *, MultiSamplePSVModelItem *>> work {{this, target}};
    RegionChildren regions;
    const auto pushChildren
        = [&work](MultiSamplePSVModelItem *node, MultiSamplePSVModelItem *under) {
              for (int i = node->childCount() - 1; i >= 0; --i) {
                  if (MultiSamplePSVModelItem *child
                      = MultiSamplePSVModelItem::fromItem(node->childAt(i)))
                      work.append(std::make_pair(child, under));
              }
          };
    // A cancel stops the walk before the next node; the region tree keeps
    // what was copied so far.
    while (!work.isEmpty() && !(progress && progress->isCancelled())) {
        const auto [n, t] = work.takeLast();
        switch (n->specialType()) {
        case Program: {
            // The program node gets its hits from the regions below it.
            MultiSamplePSVModelItem *program = n->newOmpTreeChild(t, Program);
            regions.added(t, program);
            pushChildren(n, program);
            break;
        }
        case Omp: {
            // One node per region position, whichever thread, process or
            // caller ran it.
            MultiSamplePSVModelItem *l = regions.find(*t, n->position());
            if (!l) {
                l = n->newOmpTreeChild(t, Omp);
                regions.added(t, l);
            }
            l->addOmpTreeHitsOf(*n);
            for (MultiSamplePSVModelItem *a = l->parentMultiSampleModelItem(); a;
                 a = a->parentMultiSampleModelItem())
                a->addOmpTreeChildHitsOf(*n);
            // Regions nested in this one come along with its subtree.
            QVector<const MultiSamplePSVModelItem *> children;
            children.reserve(n->childCount());
            for (int i = 0, count = n->childCount(); i < count; ++i) {
                if (const MultiSamplePSVModelItem *child
                    = MultiSamplePSVModelItem::fromItem(n->childAt(i)))
                    children.append(child);
            }
            copySubtreesIntoOmpTree(children, l);
            if (progress)
                progress->incConstructOmpRegionNodeCount();
            break;
        }
        default:
            pushChildren(n, t);
            break;
        }
    }
}

void MultiSamplePSVModelItem::copyNodeIntoOmpTree(MultiSamplePSVModelItem *parent) const
{
    copySubtreesIntoOmpTree({this}, parent);
}

void MultiSamplePSVModelItem::copySubtreesIntoOmpTree(
    const QVector<const MultiSamplePSVModelItem *> &sources, MultiSamplePSVModelItem *parent)
{
    if (!parent)
        return;
    OmpTreeChildren children;
    QVector<std::pair<const MultiSamplePSVModelItem *, MultiSamplePSVModelItem *>> work;
    for (int i = sources.size() - 1; i >= 0; --i) {
        if (sources.at(i))
            work.append(std::make_pair(sources.at(i), parent));
    }
    while (!work.isEmpty()) {
        const auto [s, p] = work.takeLast();
        MultiSamplePSVModelItem *x = children.find(p, *s);
        if (!x) {
            x = s->newOmpTreeChild(p, s->specialType());
            x->mFunctionOnLine = s->mFunctionOnLine;
            children.added(p, x);
        }
        x->addOmpTreeHitsOf(*s);
        for (int i = s->childCount() - 1; i >= 0; --i) {
            if (const MultiSamplePSVModelItem *child
                = MultiSamplePSVModelItem::fromItem(s->childAt(i)))
                work.append(std::make_pair(child, x));
        }
    }
}
