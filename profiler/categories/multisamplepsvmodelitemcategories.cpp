// The categorisation of a merged call tree's hits: thread types, activity
// categories and region hits, node by node, and the transfer of footprints.

#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/persamplefold.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"

#include <vector>

namespace {

// Categorises the hits of a merged call tree in one depth-first walk, and separately sums the
// footprints of a subtree into a target node. calculateCategorisedHits drives the walk:
// startCategorising settles a node's thread type and category from its parent's on the way down,
// and finishCategorising moves hits on the way up. A parent must therefore be started before its
// children and finished after them. The thread type travels through mThreadType, the category
// through the walk's own stack. addAllFootprintsTo takes no part in that walk and needs no
// categories.
void addAll(HitCounts &h, const HitCounts &o, const CategoryRef &)
{
    // The category parameter goes unused; it is there so that the function has the signature
    // foldPerSample calls.
    HitCounts::increment(h, o);
}

// HitCounts::assignCategorisedHitsFromChild for every sample of the child:
// it changes nothing in an empty element, so samples where the parent has
// none are passed over instead of given an empty one.
template<typename Hits>
void assignFromChild(SparseArray<Hits> &parent, const SparseArray<Hits> &child,
                     const CategoryRef &uncategorised)
{
    HitCounts scratch;
    parent.foldIntoExisting(child, [&](Hits &to, const Hits &from) {
        // One scratch serves all samples, so the plain hits must be used up before the next
        // element is read.
        const HitCounts &hits = plainHits(from, scratch);
        changeHits(to, [&](HitCounts &into) {
            HitCounts::assignCategorisedHitsFromChild(into, hits, uncategorised);
        });
    });
}

MultiSamplePSVModelItem *mergedChild(const PSVModelItem *node, int i)
{
    // The cast is unchecked: every node below the one being walked must be a
    // MultiSamplePSVModelItem.
    return static_cast<MultiSamplePSVModelItem *>(node->childAt(i));
}

} // namespace

CategoryRef MultiSamplePSVModelItem::categoryForThreadType(ThreadType::Enum threadType)
{
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    switch (threadType) {
    case ThreadType::Pthread:
        return phylum.PTHREAD_COMPUTE;
    case ThreadType::MpiThread:
        return phylum.MPI_WORKER;
    case ThreadType::OmpThread:
        return phylum.OMP_RUNTIME_OUT_OF_REGION;
    case ThreadType::MpiMonitor:
        return phylum.MPI_MONITOR;
    case ThreadType::OmpMonitor:
        return phylum.OMP_MONITOR;
    // These two have no category of their own and yield NONE. Without a default label, a compiler
    // that checks switches can point out an enumerator added later.
    case ThreadType::None:
    case ThreadType::Main:
        break;
    }
    return phylum.NONE;
}

// The category is both input and output: it keeps the caller's value if frame identification is
// disabled and no special type below overrides it.
void MultiSamplePSVModelItem::determineCategoryAndThread(CategoryRef parentCategory,
                                                         ThreadType::Enum parentThreadType,
                                                         CategoryRef &category,
                                                         ThreadType::Enum &threadType)
{
    threadType = parentThreadType;
    // Only None and Pthread can be refined by a node further down; any other type holds for the
    // whole subtree. Below a Pthread, a node marked OmpThread becomes OmpThread, but below an
    // OmpThread a node marked Thread stays OmpThread.
    if (parentThreadType == ThreadType::None || parentThreadType == ThreadType::Pthread) {
        switch (specialType()) {
        case Main:
            threadType = ThreadType::Main;
            break;
        case Thread:
            threadType = ThreadType::Pthread;
            break;
        case MpiThread:
            threadType = ThreadType::MpiThread;
            break;
        case OmpThread:
            threadType = ThreadType::OmpThread;
            break;
        case MpiMonitor:
            threadType = ThreadType::MpiMonitor;
            break;
        case OmpMonitor:
            threadType = ThreadType::OmpMonitor;
            break;
        default:
            break;
        }
    }
    // Needs the thread type settled above. An entry point starts from its thread's category
    // whatever its parent had, so one of type MpiMonitor starts from MPI_MONITOR; other nodes
    // continue from their parent's category.
    const CategoryRef context
        = isThreadEntryPoint() ? categoryForThreadType(threadType) : parentCategory;
    const MultiSamplePSVModelRootItem *root = treeRoot();
    // A node without a root is still categorised by its function; only a root can switch this off.
    if (!root || !root->isFrameIdentificationDisabled()) {
        const PSVModelItem *up = parent();
        const Position parentPosition = up ? up->position() : Position();
        category = ApplicationActivityCategoryPhylum::instance().categoriseFunction(
            position().function, library(), parentPosition, context);
        setOmpSpecialFromPatternMatching(*this, parentPosition);
    }
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    // Tested last, so these special types win over the category found for the function, and they
    // apply even where frame identification is disabled. The type is read after the pattern
    // matching above, which is handed this node and so has its say first.
    if (specialType() == Omp)
        category = phylum.OMP;
    else if (specialType() == PythonNode)
        category = phylum.PYTHON_INTERPRETER;
    else if (specialType() == CallsiteTracingOverhead)
        category = phylum.CALLSITE_TRACING_OVERHEAD;
}

bool MultiSamplePSVModelItem::startCategorising(CategoryRef parentCategory,
                                                ThreadType::Enum parentThreadType,
                                                const RegionsCategorisationPolicy *policy,
                                                MultiSamplePSVModelProgress *progress,
                                                CategoryRef &category)
{
    // Returning before anything is changed tells the walk to leave out this node and its whole
    // subtree.
    if (progress && progress->isCancelled())
        return false;
    category = this->category();
    if (policy && isRegionsDataEnabled()) {
        CategoryFold fold = nullptr;
        switch (policy->applicationActivityHitsUsage()) {
        case 1:
            fold = &HitCounts::addAllHitsAsUncategorised;
            break;
        case 2:
            fold = &HitCounts::addHitsAsUncategorisedChildHits;
            break;
        default:
            break;
        }
        // For other usage values the regions arrays stay as they are. Folding on the way down
        // means that the arrays of a parent and of its children are both filled before
        // finishCategorising compares them.
        if (fold) {
            foldPerSample(mPerSampleRegionsCores, mPerSampleCores, fold, CategoryRef());
            foldPerSample(mPerSampleRegionsMainThreads, mPerSampleMainThreads, fold, CategoryRef());
        }
    }
    // Writes mThreadType in place, where the walk reads it for this node's children.
    determineCategoryAndThread(parentCategory, parentThreadType, category, mThreadType);
    return true;
}

// Expects the children to be finished. Their categorised hits are taken over first and only the
// rest goes to this node's own category; the other way round, nothing uncategorised would be left
// for the children's categories to claim.
void MultiSamplePSVModelItem::finishCategorising(CategoryRef category,
                                                 const RegionsCategorisationPolicy *policy,
                                                 MultiSamplePSVModelProgress *progress)
{
    const CategoryRef none = ApplicationActivityCategoryPhylum::instance().NONE;
    const bool regions = isRegionsDataEnabled();
    for (int i = 0, n = childCount(); i < n; ++i) {
        const MultiSamplePSVModelItem &child = *mergedChild(this, i);
        HitCounts::assignCategorisedHitsFromChild(mCoresHitCounts, child.mCoresHitCounts, none);
        HitCounts::assignCategorisedHitsFromChild(mMainThreadHitCounts, child.mMainThreadHitCounts,
                                                  none);
        // Only samples in which this node has hits of its own change: in
        // the others there is nothing uncategorised to move.
        assignFromChild(mPerSampleCores, child.mPerSampleCores, none);
        assignFromChild(mPerSampleMainThreads, child.mPerSampleMainThreads, none);
        if (regions) {
            // In the regions arrays, uncategorised hits are marked by a default CategoryRef, not
            // by the NONE of the activity phylum used above; the two must not be swapped.
            assignFromChild(mPerSampleRegionsCores, child.mPerSampleRegionsCores, CategoryRef());
            assignFromChild(mPerSampleRegionsMainThreads, child.mPerSampleRegionsMainThreads,
                            CategoryRef());
        }
    }
    // With NONE the remaining hits are already where they belong.
    if (category != none) {
        mCoresHitCounts.assignCategory(category, none);
        mMainThreadHitCounts.assignCategory(category, none);
        for (SparseArray<SampleHitCounts> *array : {&mPerSampleCores, &mPerSampleMainThreads}) {
            SparseArray<SampleHitCounts>::Cursor cursor(*array, 0);
            for (auto it = array->begin(); it != array->end(); ++it) {
                // The iterator only finds the stored samples; the change goes through the cursor,
                // moved to the same element.
                cursor.seek(it);
                cursor->change([&](HitCounts &h) { h.assignCategory(category, none); });
            }
        }
    }
    // The counts have just changed, so whatever was cached from them has to go before the policy
    // is handed this node.
    clearCachedHits();
    if (policy && regions)
        policy->assignCategoriesForHitsNewToThisNode(mPerSampleRegionsCores,
                                                     mPerSampleRegionsMainThreads, *this);
    if (progress)
        progress->incCalculatedHitsCount();
}

// On cancellation no further node is started, but those already on the stack are still finished,
// so their hits may then be categorised from only some of their children.
void MultiSamplePSVModelItem::calculateCategorisedHits(CategoryRef parentCategory,
                                                       ThreadType::Enum parentThreadType,
                                                       const RegionsCategorisationPolicy *policy,
                                                       MultiSamplePSVModelProgress *progress)
{
    // Children are categorised completely before their parent's hits are
    // touched; call paths can be far deeper than the stack allows, so the
    // walk keeps its own stack of started nodes.
    struct Frame
    {
        MultiSamplePSVModelItem *node;
        CategoryRef category;
        int nextChild;
    };
    std::vector<Frame> stack;
    CategoryRef category;
    if (!startCategorising(parentCategory, parentThreadType, policy, progress, category))
        return;
    stack.push_back(Frame {this, category, 0});
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.nextChild < top.node->childCount()) {
            // The index advances before the child is started, so a refused child is not tried
            // again. For A with children B and C the order is: start A, start B, finish B, start
            // C, finish C, finish A.
            MultiSamplePSVModelItem *child = mergedChild(top.node, top.nextChild++);
            CategoryRef childCategory;
            // Read before the push below, which may reallocate the stack and leave top dangling.
            const CategoryRef context = top.category;
            const ThreadType::Enum threadType = top.node->mThreadType;
            if (child->startCategorising(context, threadType, policy, progress, childCategory))
                stack.push_back(Frame {child, childCategory, 0});
            continue;
        }
        // A copy, because pop_back destroys the frame that top refers to.
        const Frame done = top;
        stack.pop_back();
        done.node->finishCategorising(done.category, policy, progress);
    }
}

void MultiSamplePSVModelItem::addAllFootprintsTo(MultiSamplePSVModelItem &target) const
{
    std::vector<const MultiSamplePSVModelItem *> work {this};
    while (!work.empty()) {
        const MultiSamplePSVModelItem *node = work.back();
        work.pop_back();
        // The target's own footprints are not added to itself: its counts
        // would be doubled and then subtracted away.
        if (node == &target) {
            // Only the target itself is passed over; its descendants still count. Pushing in
            // reverse makes the children come off the list first to last.
            for (int i = node->childCount() - 1; i >= 0; --i)
                work.push_back(mergedChild(node, i));
            continue;
        }
        // Adding everything and then subtracting everything but the footprint counts leaves just
        // those added. With 20 hits and 5 footprints in the target and 8 and 3 in the node, the
        // target goes to 28 and 8, then back to 20 and 8. The two calls belong together.
        target.addCoreAndThreadCounts(*node, CoreAndThreadExclusions::ExcludeNothing);
        target.subtractCoreAndThreadCounts(*node,
                                           CoreAndThreadExclusions::ExcludeFootprintHashCounts);
        // The footprints per sample have arrays of their own, so they are added directly, with
        // nothing to subtract afterwards.
        foldPerSample(target.mPerSampleFootprintsCores, node->mPerSampleFootprintsCores, &addAll,
                      CategoryRef());
        foldPerSample(target.mPerSampleFootprintsMainThreads, node->mPerSampleFootprintsMainThreads,
                      &addAll, CategoryRef());
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.push_back(mergedChild(node, i));
    }
}
