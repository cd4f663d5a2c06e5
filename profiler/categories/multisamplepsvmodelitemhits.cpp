// The hit queries of a merged call-tree node, their caches and the
// predicates on its category.

#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/persamplefold.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Callers bind the scalings to a const reference, so a node without a root needs an empty list
// that outlives the call. The static gives one shared object for that.
const QVector<HitCountsScaling> &noScalings()
{
    static const QVector<HitCountsScaling> none;
    return none;
}

// Turns a missing scaling into a value rather than an out-of-range read: a negative index, an
// index past the end and an empty list all give the same default-built HitCountsScaling. The
// result is a reference, which is why the fallback is static.
const HitCountsScaling &scalingAt(const QVector<HitCountsScaling> &scalings, qint32 index)
{
    static const HitCountsScaling invalid;
    return index >= 0 && index < scalings.size() ? scalings.at(index) : invalid;
}

// A null category counts as one that keeps its callees' time apart, so the callers can pass a
// category without testing it first.
bool treatsChildTimeAsSelf(const CategoryRef &category)
{
    return !category.isNull() && category->treatChildTimeAsSelf();
}

bool includesSleepingCores(const CategoryRef &category)
{
    return !category.isNull() && category->includeSleepingCores();
}

// The four parts of one element's total, each as its HitCounts function
// makes it (active and sleeping child hits when the category does not take
// its callees' time as its own, active and sleeping self hits where it
// does not), in one pass over each table: every part adds its terms in the
// order its own function would, so the sums are the same to the last bit.
// A node's total reads every element of its arrays, and four calls per
// element read the sleeping table twice and look up every category's
// sleeping flag twice.
void scaledTotalParts(const HitCounts &h, const HitCountsScaling &scaling, double parts[4])
{
    double activeChild = 0;
    for (const auto &entry : h.mActiveSelfAndChildHits) {
        // The entry of the element's own category holds self and child hits together, so the self
        // hits come off to leave the child part. With a value of 10 and 4 self hits, 6 are child
        // hits; an entry of another category counts in full.
        const qint64 n = entry.category == h.category ? entry.value - h.activeSelfHits : entry.value;
        activeChild += scaling.activeFactor(entry.category) * double(n);
    }
    double sleepingChild = 0;
    for (const auto &entry : h.mSleepingSelfAndChildHits) {
        const qint64 n
            = entry.category == h.category ? entry.value - h.sleepingSelfHits : entry.value;
        // Sleeping hits of a category that includes sleeping cores are added to the active part,
        // but still with the sleeping factor. Each entry goes to exactly one of the two sums, so
        // adding the parts later counts nothing twice.
        if (includesSleepingCores(entry.category))
            activeChild += scaling.sleepingFactor(entry.category) * double(n);
        else
            sleepingChild += scaling.sleepingFactor(entry.category) * double(n);
    }
    double activeSelf = scaling.activeFactor(h.category) * double(h.activeSelfHits);
    double sleepingSelf = 0;
    // The same rule for the self hits, decided by the element's own category. Where sleeping cores
    // are included, sleepingSelf stays 0, which agrees with the 0 that getSleepingSelfHits returns
    // for such a node.
    if (includesSleepingCores(h.category))
        activeSelf += scaling.sleepingFactor(h.category) * double(h.sleepingSelfHits);
    else
        sleepingSelf = scaling.sleepingFactor(h.category) * double(h.sleepingSelfHits);
    // The order of the parts is fixed: scaledSum matches these positions to its partFunctions and
    // partProperties by index, so a change here has to be made in both tables as well.
    parts[0] = activeChild;
    parts[1] = activeSelf;
    parts[2] = sleepingChild;
    parts[3] = sleepingSelf;
}

} // namespace

// Cuts towards zero and saturates instead of overflowing: 2.9 gives 2, -2.7 gives -2, and values
// beyond the range of qint64 give its nearest end.
qint64 MultiSamplePSVModelItem::wholeHitCount(double hits)
{
    // NaN is the one value that differs from itself. It has to be caught first, since it would
    // fail both range tests below and reach a conversion that has no defined result.
    if (!(hits == hits))
        return 0;
    // The largest qint64 is 2^63 - 1, which a double cannot hold, so limit is rounded up to 2^63.
    // That is already one too many to convert, hence >= rather than > in the test below.
    constexpr double limit = double(std::numeric_limits<qint64>::max());
    if (hits >= limit)
        return std::numeric_limits<qint64>::max();
    if (hits <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(hits));
}

// There are two stores of raw counts for three scopes: whatever is not MainThreadOnly reads the
// cores store. The scalings are still fetched by scope, so Threads and OpenMP can differ in their
// sums and need cache entries of their own.
const HitCounts &MultiSamplePSVModelItem::unscaledHitCounts(DataScope::Enum scope) const
{
    return scope == DataScope::MainThreadOnly ? mMainThreadHitCounts : mCoresHitCounts;
}

const SparseArray<SampleHitCounts> &
MultiSamplePSVModelItem::unscaledPerSampleHitCounts(DataScope::Enum scope) const
{
    return scope == DataScope::MainThreadOnly ? mPerSampleMainThreads : mPerSampleCores;
}

const SparseArray<HitCounts> &
MultiSamplePSVModelItem::unscaledPerSampleRegionsHitCounts(DataScope::Enum scope) const
{
    return scope == DataScope::MainThreadOnly ? mPerSampleRegionsMainThreads
                                              : mPerSampleRegionsCores;
}

const SparseArray<HitCounts> &
MultiSamplePSVModelItem::unscaledPerSampleFootprints(DataScope::Enum scope) const
{
    return scope == DataScope::MainThreadOnly ? mPerSampleFootprintsMainThreads
                                              : mPerSampleFootprintsCores;
}

// Looks in the cache first and otherwise picks the array and the scalings that belong to type. The
// key is scope and property alone: from, to, type and function are not part of it, so a property
// must always be asked with the same ones. The callers here keep to this by passing sample 0 to
// the last.
double MultiSamplePSVModelItem::getScaledHits(int from, int to, DataScope::Enum scope,
                                              CacheableProperty property, HitCountsType type,
                                              ScaledHitsFunction function) const
{
    for (const ScaledSum &sum : mScaledHitsCache) {
        if (sum.scope == qint32(scope) && sum.property == qint32(property))
            return sum.value;
    }
    const MultiSamplePSVModelRootItem *root = treeRoot();
    // Without a function there is nothing to sum; the 0 is returned without being cached.
    if (!function)
        return 0;
    // Each case pairs an array with the scalings of the same kind, because scaledSum looks up both
    // by the same sample index. A node without a root gets the empty list, and with it the default
    // scaling for every sample.
    switch (type) {
    case PerSampleHitCounts:
        return scaledSum(unscaledPerSampleHitCounts(scope),
                         root ? root->perSampleScaling(scope) : noScalings(), from, to, scope,
                         property, type, function);
    case PerSampleRegionsHitCounts:
        return scaledSum(unscaledPerSampleRegionsHitCounts(scope),
                         root ? root->perSampleRegionsScaling(scope) : noScalings(), from, to,
                         scope, property, type, function);
    }
    return 0;
}

// Sums one property over the samples from..to, both included, and caches the result. It serves
// both element types, since plainHits presents either as a HitCounts. It does not look for its own
// property in the cache first; getScaledHits has already done so.
template<typename Hits>
double MultiSamplePSVModelItem::scaledSum(const SparseArray<Hits> &array,
                                          const QVector<HitCountsScaling> &scalings, int from,
                                          int to, DataScope::Enum scope, CacheableProperty property,
                                          HitCountsType type, ScaledHitsFunction function) const
{
    // One object is lent to plainHits on every turn, and its result is used up before the next
    // turn, so no HitCounts has to be built per sample.
    HitCounts scratch;
    // In full precision: a sum truncated after every sample loses up to a
    // hit per sample, and a 32-bit one overflows on large runs.
    const auto end = to < from ? array.iteratorAt(from) : array.iteratorAt(to + 1);
    // The four parts of a total are nearly always asked together (sorting
    // asks every node for its total): one walk over the samples sums all
    // four, each in the order a walk of its own would, and caches them.
    static const ScaledHitsFunction partFunctions[4] = {
        &HitCounts::totalScaledActiveChildHitsWhenNotTreatChildTimeAsSelf,
        &HitCounts::totalScaledActiveSelfHitsWhereNotTreatChildTimeAsSelf,
        &HitCounts::totalScaledSleepingChildHitsWhenNotTreatChildTimeAsSelf,
        &HitCounts::totalScaledSleepingSelfHitsWhereNotTreatChildTimeAsSelf,
    };
    // Position k here, in partFunctions and in the parts of scaledTotalParts must mean the same
    // quantity, or a sum would be cached under another property's name.
    static const CacheableProperty partProperties[4]
        = {ActiveChildHits, ActiveSelfHits, SleepingChildHits, SleepingSelfHits};
    int part = -1;
    if (type == PerSampleHitCounts) {
        for (int k = 0; k < 4; ++k) {
            // Property and function must both match before the shared walk is used, since that
            // walk ignores function and works out the parts itself. Any other pairing leaves part
            // at -1 and takes the general path.
            if (property == partProperties[k] && function == partFunctions[k])
                part = k;
        }
    }
    // Makes room for the four parts in one allocation, instead of growing step by step on each
    // node of a large tree.
    if (mScaledHitsCache.empty())
        mScaledHitsCache.reserve(4);
    // The general path, taken for example by ActiveHits, SleepingHits and RegionsHits: it calls
    // the given function once per element and caches that single sum.
    if (part < 0) {
        double total = 0;
        // The index of the iterator is the sample number and not a count of turns, so each element
        // meets the scaling of its own sample.
        for (auto it = array.iteratorAt(from); it != end; ++it)
            total += function(plainHits(*it, scratch), scalingAt(scalings, it.index()));
        mScaledHitsCache.push_back(ScaledSum {qint32(scope), qint32(property), total});
        return total;
    }
    double totals[4] = {};
    for (auto it = array.iteratorAt(from); it != end; ++it) {
        double parts[4];
        scaledTotalParts(plainHits(*it, scratch), scalingAt(scalings, it.index()), parts);
        totals[0] += parts[0];
        totals[1] += parts[1];
        totals[2] += parts[2];
        totals[3] += parts[3];
    }
    // The walk has produced all four parts, whichever was asked for. Each is stored unless its
    // scope and property are there already, which keeps one entry per key; the next question for a
    // sibling part is then answered by getScaledHits without a walk.
    for (int k = 0; k < 4; ++k) {
        bool cached = false;
        for (const ScaledSum &sum : mScaledHitsCache)
            cached = cached
                || (sum.scope == qint32(scope) && sum.property == qint32(partProperties[k]));
        if (!cached)
            mScaledHitsCache.push_back(
                ScaledSum {qint32(scope), qint32(partProperties[k]), totals[k]});
    }
    return totals[part];
}

// The cache key is scope, kind and category, while function is left out. Each kind must therefore
// stay tied to one function, as it is in the three callers below; a new function needs a new kind.
double MultiSamplePSVModelItem::categorySum(DataScope::Enum scope, const CategoryRef &category,
                                            CategorySumKind kind,
                                            CategoryHitsFunction function) const
{
    for (const CategorySum &sum : mCategorySums) {
        if (sum.scope == qint32(scope) && sum.kind == qint32(kind) && sum.category == category)
            return sum.value;
    }
    const double total = uncachedCategorySum(scope, category, function);
    mCategorySums.push_back(CategorySum {qint32(scope), qint32(kind), category, total});
    return total;
}

// Walks the whole array of the scope and leaves mCategorySums alone, so that sums over several
// categories can cache their result as one entry. Each call costs a full walk over the node's
// samples.
double MultiSamplePSVModelItem::uncachedCategorySum(DataScope::Enum scope,
                                                    const CategoryRef &category,
                                                    CategoryHitsFunction function) const
{
    const MultiSamplePSVModelRootItem *root = treeRoot();
    const QVector<HitCountsScaling> &scalings = root ? root->perSampleScaling(scope) : noScalings();
    const SparseArray<SampleHitCounts> &array = unscaledPerSampleHitCounts(scope);
    double total = 0;
    HitCounts scratch;
    for (auto it = array.constBegin(); it != array.constEnd(); ++it)
        total += (it->plain(scratch).*function)(category, scalingAt(scalings, it.index()));
    return total;
}

namespace {

// Gives -1 for an empty array, which scaledSum takes as an empty range.
int lastSample(const SparseArray<SampleHitCounts> &array)
{
    return array.size() - 1;
}

} // namespace

double MultiSamplePSVModelItem::getActiveHits(DataScope::Enum scope) const
{
    return getScaledHits(0, lastSample(mPerSampleCores), scope, ActiveHits, PerSampleHitCounts,
                         &HitCounts::totalScaledActiveHits);
}

// Where the category takes its callees' time as its own, all active hits are self hits and
// getActiveChildHits returns 0. With factors of 1 and 10 active hits, 4 of them self, such a node
// reports 10 and 0, another one 4 and 6. The two tests have to stay in step, or the halves no
// longer add up.
double MultiSamplePSVModelItem::getActiveSelfHits(DataScope::Enum scope) const
{
    if (treatsChildTimeAsSelf(category()))
        return getActiveHits(scope);
    return getScaledHits(0, lastSample(mPerSampleCores), scope, ActiveSelfHits, PerSampleHitCounts,
                         &HitCounts::totalScaledActiveSelfHitsWhereNotTreatChildTimeAsSelf);
}

double MultiSamplePSVModelItem::getActiveChildHits(DataScope::Enum scope) const
{
    if (treatsChildTimeAsSelf(category()))
        return 0;
    return getScaledHits(0, lastSample(mPerSampleCores), scope, ActiveChildHits, PerSampleHitCounts,
                         &HitCounts::totalScaledActiveChildHitsWhenNotTreatChildTimeAsSelf);
}

double MultiSamplePSVModelItem::getSleepingHits(DataScope::Enum scope) const
{
    return getScaledHits(0, lastSample(mPerSampleCores), scope, SleepingHits, PerSampleHitCounts,
                         &HitCounts::totalScaledSleepingHits);
}

double MultiSamplePSVModelItem::getSleepingSelfHits(DataScope::Enum scope) const
{
    const CategoryRef c = category();
    if (treatsChildTimeAsSelf(c))
        return getSleepingHits(scope);
    // These sleeping hits are already in the active self part, so reporting them here would count
    // them twice in getTotalCombinedHits. The test comes second: a category that takes its
    // callees' time has been answered above with all its sleeping hits.
    if (includesSleepingCores(c))
        return 0;
    return getScaledHits(0, lastSample(mPerSampleCores), scope, SleepingSelfHits,
                         PerSampleHitCounts,
                         &HitCounts::totalScaledSleepingSelfHitsWhereNotTreatChildTimeAsSelf);
}

double MultiSamplePSVModelItem::getSleepingChildHits(DataScope::Enum scope) const
{
    if (treatsChildTimeAsSelf(category()))
        return 0;
    return getScaledHits(0, lastSample(mPerSampleCores), scope, SleepingChildHits,
                         PerSampleHitCounts,
                         &HitCounts::totalScaledSleepingChildHitsWhenNotTreatChildTimeAsSelf);
}

double MultiSamplePSVModelItem::getTotalChildHits(DataScope::Enum scope) const
{
    return getActiveChildHits(scope) + getSleepingChildHits(scope);
}

double MultiSamplePSVModelItem::getTotalSelfHits(DataScope::Enum scope) const
{
    return getActiveSelfHits(scope) + getSleepingSelfHits(scope);
}

// The total that sorting uses, kept in a small array beside the sum caches so that a repeated
// question costs one bit test. The first call fills the caches of the parts on the way.
double MultiSamplePSVModelItem::getTotalCombinedHits(DataScope::Enum scope) const
{
    const int slot = int(scope);
    // Only slots 0 to 2 have a place in mCombinedHits. A scope outside them is still answered, but
    // its total is added up anew on each call.
    const bool kept = slot >= 0 && slot < 3;
    if (kept && (mCombinedHitsKnown & (1u << slot)))
        return mCombinedHits[slot];
    const double total
        = getTotalChildHits(scope) + getActiveSelfHits(scope) + getSleepingSelfHits(scope);
    if (kept) {
        mCombinedHits[slot] = total;
        // The bit is what makes the stored value valid: scope value 1 sets bit 1, mask 2. A total
        // of 0 can thus be told from one not yet worked out.
        mCombinedHitsKnown |= quint8(1u << slot);
    }
    return total;
}

double MultiSamplePSVModelItem::getTotalSleepingHits(DataScope::Enum scope) const
{
    return getSleepingChildHits(scope) + getSleepingSelfHits(scope);
}

double MultiSamplePSVModelItem::getRegionsHits(DataScope::Enum scope) const
{
    return getScaledHits(0, lastSample(mPerSampleCores), scope, RegionsHits,
                         PerSampleRegionsHitCounts, &HitCounts::totalScaledHits);
}

double MultiSamplePSVModelItem::getActiveHits(DataScope::Enum scope,
                                              const CategoryRef &category) const
{
    return categorySum(scope, category, ActiveCategoryHits, &HitCounts::scaledActiveHitsOf);
}

double MultiSamplePSVModelItem::getSleepingHits(DataScope::Enum scope,
                                                const CategoryRef &category) const
{
    // The per-category form of the rule in scaledTotalParts: a category that includes sleeping
    // cores has no sleeping hits to report. The 0 is returned before the cache is touched.
    if (includesSleepingCores(category))
        return 0;
    return categorySum(scope, category, SleepingCategoryHits, &HitCounts::scaledSleepingHitsOf);
}

double MultiSamplePSVModelItem::getTotalHitsFrom(DataScope::Enum scope,
                                                 const CategoryRef &category) const
{
    return categorySum(scope, category, TotalCategoryHits, &HitCounts::scaledTotalHitsOf);
}

// Whole sums cached, not one per category: a column of these over a large
// tree would keep a dozen entries on every node.
double MultiSamplePSVModelItem::getTotalMpiHits(DataScope::Enum scope) const
{
    for (const ScaledSum &sum : mScaledHitsCache) {
        if (sum.scope == qint32(scope) && sum.property == qint32(MpiHits))
            return sum.value;
    }
    double total = 0;
    for (const CategoryRef &c : ApplicationActivityCategoryPhylum::instance().mpiCallCategories())
        total += uncachedCategorySum(scope, c, &HitCounts::scaledTotalHitsOf);
    // Stored beside the sums of getScaledHits, which searches the same list by scope and property.
    // MpiHits must therefore not be used as the property of another sum.
    mScaledHitsCache.push_back(ScaledSum {qint32(scope), qint32(MpiHits), total});
    return total;
}

double MultiSamplePSVModelItem::getTotalOmpOverheadHits(DataScope::Enum scope) const
{
    for (const ScaledSum &sum : mScaledHitsCache) {
        if (sum.scope == qint32(scope) && sum.property == qint32(OmpOverheadHits))
            return sum.value;
    }
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    const double total =
        uncachedCategorySum(scope, phylum.OMP_RUNTIME_IN_REGION, &HitCounts::scaledTotalHitsOf)
        + uncachedCategorySum(scope, phylum.OMP_RUNTIME_OUT_OF_REGION,
                              &HitCounts::scaledTotalHitsOf);
    mScaledHitsCache.push_back(ScaledSum {qint32(scope), qint32(OmpOverheadHits), total});
    return total;
}

double MultiSamplePSVModelItem::getIOReadHits(DataScope::Enum scope) const
{
    return getTotalHitsFrom(scope, ApplicationActivityCategoryPhylum::instance().IO_READ);
}

double MultiSamplePSVModelItem::getIOWriteHits(DataScope::Enum scope) const
{
    return getTotalHitsFrom(scope, ApplicationActivityCategoryPhylum::instance().IO_WRITE);
}

// Leaves two entries in mCategorySums, one for reading and one for writing, so asking for either
// of them afterwards needs no further walk.
double MultiSamplePSVModelItem::getIOHits(DataScope::Enum scope) const
{
    return getIOReadHits(scope) + getIOWriteHits(scope);
}

double MultiSamplePSVModelItem::getPythonInterpreterHits(DataScope::Enum scope) const
{
    return getTotalHitsFrom(scope,
                            ApplicationActivityCategoryPhylum::instance().PYTHON_INTERPRETER);
}

double MultiSamplePSVModelItem::getMpiCollectiveHits(DataScope::Enum scope) const
{
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    return getTotalHitsFrom(scope, phylum.MPI_COLLECTIVE_MAIN_THREAD)
        + getTotalHitsFrom(scope, phylum.MPI_COLLECTIVE_OTHER_THREAD)
        + getTotalHitsFrom(scope, phylum.MPI_COLLECTIVE_IN_OMP);
}

double MultiSamplePSVModelItem::getMpiP2pHits(DataScope::Enum scope) const
{
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    return getTotalHitsFrom(scope, phylum.MPI_P2P_MAIN_THREAD)
        + getTotalHitsFrom(scope, phylum.MPI_P2P_OTHER_THREAD)
        + getTotalHitsFrom(scope, phylum.MPI_P2P_IN_OMP);
}

// The share of the node's combined hits that is MPI, from 0 up to 1: 30 MPI hits out of 120 give
// 0.25.
double MultiSamplePSVModelItem::mpiProportion(DataScope::Enum scope) const
{
    const HitCounts &h = unscaledHitCounts(scope);
    // A cheap way out on the raw counts, before any walk over the samples.
    if (h.mActiveSelfAndChildHits.sum() + h.mSleepingSelfAndChildHits.sum() == 0)
        return 0;
    const double combined = getTotalCombinedHits(scope);
    // Scaled hits can come to nothing where the raw counts do not.
    if (!(combined > 0))
        return 0;
    // The two sums are added up in different ways, so the quotient is capped to keep the result a
    // proportion.
    return std::min(getTotalMpiHits(scope) / combined, 1.0);
}

// Must be called when the counts, the scalings or the category of the node change, as the lookups
// return a cached value without checking its age. It clears this node alone, not its children.
void MultiSamplePSVModelItem::clearCachedHits() const
{
    // The room goes too: most nodes are not asked again.
    std::vector<ScaledSum>().swap(mScaledHitsCache);
    std::vector<CategorySum>().swap(mCategorySums);
    // Clearing the bits is enough: mCombinedHits keeps its old numbers, but they are not read
    // until a new total has overwritten them.
    mCombinedHitsKnown = 0;
}

// Fills the totals of this node and its whole subtree ahead of a sort, so that the comparisons
// find them ready. The order of the visits does not matter, since each total comes from the node's
// own arrays and not from its children's totals.
void MultiSamplePSVModelItem::cacheSortHits() const
{
    // Depth first with a list of its own: a deep tree cannot exhaust the
    // stack.
    std::vector<const MultiSamplePSVModelItem *> work {this};
    while (!work.empty()) {
        const MultiSamplePSVModelItem *node = work.back();
        work.pop_back();
        // Called for its effect on the caches; the returned total is dropped.
        for (const DataScope::Enum scope :
             {DataScope::Threads, DataScope::MainThreadOnly, DataScope::OpenMP})
            node->getTotalCombinedHits(scope);
        for (int i = 0, n = node->childCount(); i < n; ++i) {
            // Children for which fromItem gives null are skipped, together with whatever lies
            // below them.
            if (const MultiSamplePSVModelItem *child = fromItem(node->childAt(i)))
                work.push_back(child);
        }
    }
}

void MultiSamplePSVModelItem::prefetchRowTexts() const
{
    // A prefetch never faults, whatever the address. The blocks of the
    // texts are asked for by their pointers, without reading the blocks to
    // find their characters: those follow the block's header.
    const auto block = [](const QString &text) {
        // data_ptr() gives access to the string's own pointer without detaching, so the cast leads
        // to no write and no copy of the shared text.
        __builtin_prefetch(const_cast<QString &>(text).data_ptr());
    };
    block(mDisplayName);
    block(position().file.toString());
    block(position().function);
    block(library());
    block(mSourceLine);
    __builtin_prefetch(mScaledHitsCache.data());
    __builtin_prefetch(mPerSampleCores.runs().data());
}

CategoryRef MultiSamplePSVModelItem::uncategorisedHitsCategory() const
{
    return ApplicationActivityCategoryPhylum::instance().NONE;
}

// The category of the cores counts comes first, then that of the main thread, then NONE. The
// fallback matters to isMpi and isIO, which dereference the result without a null test.
CategoryRef MultiSamplePSVModelItem::category() const
{
    if (!mCoresHitCounts.category.isNull())
        return mCoresHitCounts.category;
    if (!mMainThreadHitCounts.category.isNull())
        return mMainThreadHitCounts.category;
    return uncategorisedHitsCategory();
}

bool MultiSamplePSVModelItem::isMpi() const
{
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    const CategoryFamilyRef family = category()->family();
    // The family may be null even where the category is not, so it is tested before the
    // comparisons. Comparing families takes in every category that belongs to one of the three.
    return !family.isNull()
        && (family == phylum.MPI_NORMAL || family == phylum.MPI_IN_OMP
            || family == phylum.MPI_ON_PTHREAD);
}

bool MultiSamplePSVModelItem::isIO() const
{
    const CategoryFamilyRef family = category()->family();
    return !family.isNull() && family == ApplicationActivityCategoryPhylum::instance().IO;
}

// Compares with the single category OMP and not with a family, unlike isMpi and isIO; the OpenMP
// runtime categories summed in getTotalOmpOverheadHits are separate members of the phylum.
bool MultiSamplePSVModelItem::isOpenMP() const
{
    return category() == ApplicationActivityCategoryPhylum::instance().OMP;
}

bool MultiSamplePSVModelItem::isAccelerator() const
{
    return category() == ApplicationActivityCategoryPhylum::instance().ACCELERATOR;
}

bool MultiSamplePSVModelItem::isPython() const
{
    return category() == ApplicationActivityCategoryPhylum::instance().PYTHON_INTERPRETER;
}

// Puts the larger total first. The comparison is strict, as std::sort requires: two nodes with
// equal totals come out false both ways. It reads the Threads scope, one of the three that
// cacheSortHits prepares; without that preparation the first comparison of a node does the walk.
bool MultiSamplePSVModelItem::PSVModelItemGreaterThan(const MultiSamplePSVModelItem *a,
                                                      const MultiSamplePSVModelItem *b)
{
    return a->getTotalCombinedHits(DataScope::Threads)
        > b->getTotalCombinedHits(DataScope::Threads);
}
