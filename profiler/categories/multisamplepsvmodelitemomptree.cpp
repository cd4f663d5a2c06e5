// The OpenMP regions view's tree: every parallel region of the merged call
// tree once under its program, with what ran inside it merged over all the
// threads and call paths that entered it. The main tree is only read.

#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"

#include <QVector>

#include <utility>

namespace {

MultiSamplePSVModelItem *mergedChild(PSVModelItem *item)
{
    if (!item || item->isPlainPSVModelItem())
        return nullptr;
    const LUMPSVModelItem *node = static_cast<BaseLUMPSVModelItem *>(item)->asLUMPSVModelItem();
    if (!node || !node->isMultiSamplePSVModelItem())
        return nullptr;
    return static_cast<MultiSamplePSVModelItem *>(const_cast<LUMPSVModelItem *>(node));
}

// Element by element into the element of the same sample, made where the
// target has none.
void addPerSample(SparseArray<HitCounts> &to, const SparseArray<HitCounts> &from,
                  void (*add)(HitCounts &, const HitCounts &, const CategoryRef &),
                  const CategoryRef &category)
{
    SparseArray<HitCounts>::Cursor cursor(to, 0);
    for (auto it = from.constBegin(); it != from.constEnd(); ++it) {
        cursor.seek(it);
        add(*cursor, *it, category);
    }
}

void incrementPerSample(SparseArray<HitCounts> &to, const SparseArray<HitCounts> &from)
{
    SparseArray<HitCounts>::Cursor cursor(to, 0);
    for (auto it = from.constBegin(); it != from.constEnd(); ++it) {
        cursor.seek(it);
        HitCounts::increment(*cursor, *it);
    }
}

// The first child of the parent at the same position (and, when asked,
// with the same function on the line).
MultiSamplePSVModelItem *matchingChild(const MultiSamplePSVModelItem &parent,
                                       const MultiSamplePSVModelItem &source,
                                       bool sameFunctionOnLine)
{
    for (int i = 0, count = parent.childCount(); i < count; ++i) {
        MultiSamplePSVModelItem *child = mergedChild(parent.childAt(i));
        if (!child || !positionFieldsEqual(child->position(), source.position()))
            continue;
        if (sameFunctionOnLine && child->functionOnLine() != source.functionOnLine())
            continue;
        return child;
    }
    return nullptr;
}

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
    addPerSample(mPerSampleCores, s.mPerSampleCores, &HitCounts::addAllHitsAsUncategorised, none);
    addPerSample(mPerSampleMainThreads, s.mPerSampleMainThreads,
                 &HitCounts::addAllHitsAsUncategorised, none);
    if (isRegionsDataEnabled()) {
        addPerSample(mPerSampleRegionsCores, s.mPerSampleRegionsCores,
                     &HitCounts::addAllHitsAsUncategorised, none);
        addPerSample(mPerSampleRegionsMainThreads, s.mPerSampleRegionsMainThreads,
                     &HitCounts::addAllHitsAsUncategorised, none);
    }
    incrementPerSample(mPerSampleFootprintsCores, s.mPerSampleFootprintsCores);
    incrementPerSample(mPerSampleFootprintsMainThreads, s.mPerSampleFootprintsMainThreads);
    clearCachedHits();
}

void MultiSamplePSVModelItem::addOmpTreeChildHitsOf(const MultiSamplePSVModelItem &s)
{
    const CategoryRef none = uncategorisedHitsCategory();
    addCoreAndThreadCounts(s, CoreAndThreadExclusions::ExcludeNothing);
    HitCounts::addHitsAsUncategorisedChildHits(mCoresHitCounts, s.mCoresHitCounts, none);
    HitCounts::addHitsAsUncategorisedChildHits(mMainThreadHitCounts, s.mMainThreadHitCounts, none);
    addPerSample(mPerSampleCores, s.mPerSampleCores, &HitCounts::addHitsAsUncategorisedChildHits,
                 none);
    addPerSample(mPerSampleMainThreads, s.mPerSampleMainThreads,
                 &HitCounts::addHitsAsUncategorisedChildHits, none);
    if (isRegionsDataEnabled()) {
        addPerSample(mPerSampleRegionsCores, s.mPerSampleRegionsCores,
                     &HitCounts::addHitsAsUncategorisedChildHits, none);
        addPerSample(mPerSampleRegionsMainThreads, s.mPerSampleRegionsMainThreads,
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
    const auto pushChildren = [&work](MultiSamplePSVModelItem *node,
                                      MultiSamplePSVModelItem *under) {
        for (int i = node->childCount() - 1; i >= 0; --i) {
            if (MultiSamplePSVModelItem *child = mergedChild(node->childAt(i)))
                work.append(std::make_pair(child, under));
        }
    };
    while (!work.isEmpty()) {
        const auto [n, t] = work.takeLast();
        switch (n->specialType()) {
        case Program:
            // The program node gets its hits from the regions below it.
            pushChildren(n, n->newOmpTreeChild(t, Program));
            break;
        case Omp: {
            // One node per region position, whichever thread, process or
            // caller ran it.
            MultiSamplePSVModelItem *l = matchingChild(*t, *n, false);
            if (!l)
                l = n->newOmpTreeChild(t, Omp);
            l->addOmpTreeHitsOf(*n);
            for (MultiSamplePSVModelItem *a = l->parentMultiSampleModelItem(); a;
                 a = a->parentMultiSampleModelItem())
                a->addOmpTreeChildHitsOf(*n);
            // Regions nested in this one come along with its subtree.
            for (int i = 0, count = n->childCount(); i < count; ++i) {
                if (const MultiSamplePSVModelItem *child = mergedChild(n->childAt(i)))
                    child->copyNodeIntoOmpTree(l);
            }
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
    if (!parent)
        return;
    QVector<std::pair<const MultiSamplePSVModelItem *, MultiSamplePSVModelItem *>> work {
        {this, parent}};
    while (!work.isEmpty()) {
        const auto [s, p] = work.takeLast();
        MultiSamplePSVModelItem *x = matchingChild(*p, *s, true);
        if (!x) {
            x = s->newOmpTreeChild(p, s->specialType());
            x->mFunctionOnLine = s->mFunctionOnLine;
        }
        x->addOmpTreeHitsOf(*s);
        for (int i = s->childCount() - 1; i >= 0; --i) {
            if (const MultiSamplePSVModelItem *child = mergedChild(s->childAt(i)))
                work.append(std::make_pair(child, static_cast<MultiSamplePSVModelItem *>(x)));
        }
    }
}
