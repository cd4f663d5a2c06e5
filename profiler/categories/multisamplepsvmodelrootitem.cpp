/*
 * Builds one call tree out of a range of samples and works out, sample by sample, the factors by
 * which its hit counts are scaled. The constructors from samples set the shared state first,
 * announce the sample count, merge the trees through addSamples and then finalise. Scaling comes
 * last because it reads the merged per-sample counts. Queries reach the factors through
 * mScalingRoot, which may be another root, so several trees can share one set. Changing the cores
 * per process computes the factors again and drops the sums cached in the tree's nodes.
 */
#include "profiler/categories/multisamplepsvmodelrootitem.h"

#include "common/utils/suiteenv.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/corescaling.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/plannedmerges.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/samples/sample.h"

#include <QByteArray>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The name of the suite variable that decided a setting: the first of the
// prefixes under which it is set, else the last prefix.
QString settingInForce(const char *name)
{
    // The loop leaves out the last prefix, since the fallback below names it whether it is set or
    // not.
    for (int i = 0; i < suiteenv::prefixCount - 1; ++i) {
        const QByteArray full = QByteArray(suiteenv::prefix(i)) + name;
        // A variable set to an empty value counts as set here.
        if (qEnvironmentVariableIsSet(full.constData()))
            return QString::fromLatin1(full);
    }
    return QString::fromLatin1(QByteArray(suiteenv::prefix(suiteenv::prefixCount - 1)) + name);
}

// Both ends count, so 3 to 5 gives 3 samples, 5 to 4 gives 0 and 5 to 3 gives -1, raised to 0.
int rangeSize(int first, int last)
{
    // The sum is done in 64 bits because the widest int range holds 2^32 places, which would
    // overflow an int before it could be cut to INT_MAX.
    const qint64 n = qint64(last) - qint64(first) + 1;
    return n < 0 ? 0 : n > INT_MAX ? INT_MAX : int(n);
}

} // namespace

// Sample numbers in the tree count from the start of the range: with first = 3, list entry 3 is
// merged as sample 0.
MultiSamplePSVModelRootItem::MultiSamplePSVModelRootItem(
    int numProcesses, const QList<Sample *> &samples, int first, int last,
    QSharedPointer<RegionsCategoryPhylum> regions,
    QSharedPointer<FootprintCategoryPhylum> footprints, MultiSamplePSVModelProgress *progress,
    MultiSamplePSVModelRootItem *scalingRoot)
    : MultiSamplePSVModelItem(rangeSize(first, last))
{
    // Must precede constructionInit and addSamples, which both read mNumSamples. The size is
    // worked out just as for the base class, so node and root agree on the number of samples.
    initialise(numProcesses, rangeSize(first, last), regions, footprints, scalingRoot);
    constructionInit(progress);
    // An empty list still goes on to constructionFinalise, so the root gets computed scalings for
    // its range although no tree was merged.
    if (samples.isEmpty()) {
        mRestructured = true;
    } else {
        // A place outside the list (a range the caller did not clamp) or a
        // null entry holds no sample: it merges nothing.
        // The samples and their trees outlive the build.
        const bool done
            = addSamples(mNumSamples, progress, true, [&](int k) -> const LUMPSVModelItem * {
                  // Widened before adding, so a large first cannot overflow. With first = -2, k =
                  // 0 and k = 1 fall outside the list and k = 2 reads entry 0, yet is still merged
                  // as sample 2.
                  const qint64 index = qint64(first) + k;
                  const Sample *sample
                      = index >= 0 && index < samples.size() ? samples.at(int(index)) : nullptr;
                  return sample ? sample->psv() : nullptr;
              });
        // A cancelled build skips finalising: completion is not reported and no scalings are
        // computed.
        if (!done)
            return;
    }
    constructionFinalise(progress);
}

// This root always scales by its own factors. The trees are passed as not staying, because a new
// copy may reuse the address of a freed one and would then be mistaken for a repeated tree.
MultiSamplePSVModelRootItem::MultiSamplePSVModelRootItem(
    int numProcesses, const QList<QVariant> &samples, int first, int last,
    QSharedPointer<RegionsCategoryPhylum> regions,
    QSharedPointer<FootprintCategoryPhylum> footprints, MultiSamplePSVModelProgress *progress)
    : MultiSamplePSVModelItem(rangeSize(first, last))
{
    initialise(numProcesses, rangeSize(first, last), regions, footprints, nullptr);
    constructionInit(progress);
    if (samples.isEmpty()) {
        mRestructured = true;
    } else {
        // The copy of the sample being merged; its tree lives as long as it.
        std::unique_ptr<Sample> current;
        // Each copy's tree may be gone once the next is made.
        const bool done
            = addSamples(mNumSamples, progress, false, [&](int k) -> const LUMPSVModelItem * {
                  // Freed before the next copy is made, so that no two copies are held at once.
                  current.reset();
                  const qint64 index = qint64(first) + k;
                  // The bounds are tested first because at() needs a valid index. An entry that
                  // holds no Sample leaves its place in the range without hits.
                  if (index < 0 || index >= samples.size()
                      || !samples.at(int(index)).canConvert<Sample>())
                      return nullptr;
                  current.reset(new Sample(samples.at(int(index)).value<Sample>()));
                  return current->psv();
              });
        if (!done)
            return;
    }
    constructionFinalise(progress);
}

// The range 0 to 0 gives a size of 1, and the empty list means that no sample is looked up. The
// typed list also picks the overload over pointers.
MultiSamplePSVModelRootItem::MultiSamplePSVModelRootItem()
    : MultiSamplePSVModelRootItem(0, QList<Sample *>(), 0, 0, nullptr, nullptr, nullptr)
{
}

// The scaling vectors are sized here but filled only by calculateCoreScaling in the body.
MultiSamplePSVModelRootItem::MultiSamplePSVModelRootItem(MultiSamplePSVModelRootItem &child)
    : MultiSamplePSVModelItem(&child)
    , mPhylum(&ApplicationActivityCategoryPhylum::instance())
    , mNumSamples(child.mNumSamples)
    , mNumProcesses(child.mNumProcesses)
    , mCoresPerProcess(child.mCoresPerProcess)
    , mScalingRoot(this)
    , mThreadsScaling(child.mNumSamples)
    , mOpenMPScaling(child.mNumSamples)
    , mMainThreadScaling(child.mNumSamples)
    , mRegionsThreadsScaling(child.mNumSamples)
    , mRegionsOpenMPScaling(child.mNumSamples)
    , mRegionsMainThreadScaling(child.mNumSamples)
    , mRegionsDataEnabled(child.mRegionsDataEnabled)
    , mRegions(child.mRegions)
    , mFootprints(child.mFootprints)
{
    setSpecial(child.specialType());
    // The child's counts have to be in this node before scaling, which reads the counts of the
    // root it runs on.
    mergeLUMPSVModelItemData(child);
    calculateCoreScaling();
    // From here the child's accessors return this root's vectors. The pointer does not own its
    // target, so this root must outlive any scaled query on the child.
    child.mScalingRoot = this;
    assertSanity(QString());
}

MultiSamplePSVModelRootItem::~MultiSamplePSVModelRootItem() = default;

void MultiSamplePSVModelRootItem::initialise(int numProcesses, int numSamples,
                                             QSharedPointer<RegionsCategoryPhylum> regions,
                                             QSharedPointer<FootprintCategoryPhylum> footprints,
                                             MultiSamplePSVModelRootItem *scalingRoot)
{
    // Runs before any merge, while the tree holds no hits. The cores per process start at 1 and
    // change only through setCoresPerProcess.
    mPhylum = &ApplicationActivityCategoryPhylum::instance();
    mNumSamples = numSamples;
    mNumProcesses = numProcesses;
    mCoresPerProcess = 1;
    mScalingRoot = scalingRoot ? scalingRoot : this;
    // A root that scales by another's scalings reads only those: the
    // derived models and entry-point roots of a restructure make no room
    // for scalings of their own.
    if (mScalingRoot == this) {
        mThreadsScaling.resize(numSamples);
        mOpenMPScaling.resize(numSamples);
        mMainThreadScaling.resize(numSamples);
        mRegionsThreadsScaling.resize(numSamples);
        mRegionsOpenMPScaling.resize(numSamples);
        mRegionsMainThreadScaling.resize(numSamples);
    }
    // Both switches are read once per build, so a later change of the environment does not affect
    // a tree already built.
    mFrameIdentificationDisabled = suiteEnvFlag("DISABLE_FRAME_IDENTIFICATION");
    mRawDisplayNames = suiteEnvFlag("RAW_PSV_FUNCTION_NAMES");
    mOmpRegionSetFromPatternMatching = false;
    // An empty phylum turns the regions data off but is still kept in mRegions, and
    // calculateCoreScaling tests only that pointer.
    mRegionsDataEnabled = regions && !regions->isEmpty();
    mRegions = regions;
    mFootprints = footprints;
}

// Trees that do not stay are merged one at a time. Trees that stay take one of two ways: a first
// meeting joins the current block, a repeat goes through the plans. Both ways keep to sample
// order.
template<typename TreeOf>
bool MultiSamplePSVModelRootItem::addSamples(int count, MultiSamplePSVModelProgress *progress,
                                             bool treesStay, TreeOf treeOf)
{
    // The children the merges find, for the later merges of the build.
    ChildIndex index;
    if (!treesStay) {
        for (int k = 0; k < count; ++k) {
            // Progress is set before the cancel test, so after a cancel the last index reported is
            // that of a sample not merged.
            if (progress) {
                progress->setAddSamplesProgress(k);
                if (progress->isCancelled())
                    return false;
            }
            if (const LUMPSVModelItem *tree = treeOf(k))
                copyInSampleModel(*tree, k, nullptr, &index);
        }
        return true;
    }
    // Samples that repeat an earlier one share its tree: it is merged again
    // from what its first merge did, a run of them node by node.
    PlannedMerges<LUMPSVModelItem, MergePlan> merges(&replayMergePlan);
    // Consecutive samples whose trees are met for the first time (all of
    // them in a profile read from a file) are merged together, node by
    // node. A block holds about as many sample nodes as the budget, judged
    // from the blocks merged so far, so that a cancel is seen soon and the
    // lists of a block's nodes stay small; the first sample is merged alone
    // and the first block holds two.
    constexpr size_t blockBudget = size_t(1) << 19;
    constexpr size_t blockMost = 64;
    std::vector<BlockSample> block;
    size_t blockLimit = 1;
    size_t blockNodes = 0;
    size_t blockSamples = 0;
    // Merges the collected block, then sets the size of the next one. Calling it with nothing
    // collected does nothing, so callers need not check.
    const auto mergeBlock = [&] {
        if (block.empty())
            return;
        // A sample alone is merged as one, without the lists; the sizes of
        // trees are learnt from blocks.
        MergeNotes notes;
        if (block.size() == 1) {
            notes = copyInSampleModel(*block.front().tree, block.front().sample, nullptr, &index);
        } else {
            notes = copyInSampleModels(block.data(), int(block.size()), &index, &blockNodes);
            blockSamples += block.size();
        }
        // A merge that changed a node's kind makes the plans recorded so far unusable for later
        // repeats.
        if (notes.kindChanged)
            merges.voidPlans();
        // With 20000 nodes per sample, 524288 / 20000 gives blocks of 26. With 1000 the result of
        // 524 is cut to 64, and with 400000 the result of 1 is raised to 2. The inner minimum of 1
        // prevents a division by zero.
        if (blockSamples > 0) {
            const size_t perSample = std::max<size_t>(1, blockNodes / blockSamples);
            blockLimit = std::max<size_t>(2, std::min(blockMost, blockBudget / perSample));
        } else {
            blockLimit = 2;
        }
        block.clear();
    };
    for (int k = 0; k < count; ++k) {
        if (progress) {
            progress->setAddSamplesProgress(k);
            // The block and the repeats may still hold earlier samples, so both are written out
            // before giving up.
            if (progress->isCancelled()) {
                // The samples before this one are merged, as without plans.
                mergeBlock();
                merges.flush();
                return false;
            }
        }
        // A null tree is passed over without closing the block. Blocks may therefore skip sample
        // numbers, which is why each entry carries its own k.
        if (const LUMPSVModelItem *tree = treeOf(k)) {
            if (merges.takeFresh(*tree)) {
                block.push_back(BlockSample {k, tree});
                if (block.size() >= blockLimit)
                    mergeBlock();
                continue;
            }
            // The collected samples come before this one, and its tree may even be among them, so
            // they are merged first.
            mergeBlock();
            // Called when a repeat has to be merged in full, recording into the plan it is given.
            // The result tells whether that record can serve later repeats. A changed kind is
            // tested first, as it affects the other plans too.
            merges.merge(*tree, k, [&](const LUMPSVModelItem &fresh, int at, MergePlan *plan) {
                const MergeNotes notes = copyInSampleModel(fresh, at, plan, &index);
                if (notes.kindChanged)
                    return FreshMerge::PlansVoided;
                return notes.unrepeatable ? FreshMerge::Unplanned : FreshMerge::Planned;
            });
        }
    }
    // The loop can end with a part-filled block or with repeats not yet written, and both belong
    // in the tree before success is reported.
    mergeBlock();
    merges.flush();
    return true;
}

void MultiSamplePSVModelRootItem::constructionInit(MultiSamplePSVModelProgress *progress)
{
    if (progress)
        progress->setAddSamplesStart(mNumSamples);
}

// Expects every sample to be merged already: it trims the per-sample arrays and then derives the
// scalings from them.
void MultiSamplePSVModelRootItem::constructionFinalise(MultiSamplePSVModelProgress *progress)
{
    if (progress)
        progress->setAddSamplesComplete();
    if (mFrameIdentificationDisabled) {
        qDebug("LUM frame identification has been disabled by env. var. %s",
               qPrintable(settingInForce("DISABLE_FRAME_IDENTIFICATION")));
    }
    if (mRawDisplayNames) {
        qDebug("LUM frame renaming/promoting has been disabled by env. var. %s",
               qPrintable(settingInForce("RAW_PSV_FUNCTION_NAMES")));
    }
    // Runs that stopped growing before the last sample keep room they will
    // not use; the tree is kept long after.
    squeezePerSampleArrays();
    calculateCoreScaling();
    assertSanity(QString());
}

// Each sample's factors come from its unscaled counts for all threads and for the main threads.
// Since no scaled value is read, running this again does not build on earlier factors.
void MultiSamplePSVModelRootItem::calculateCoreScaling()
{
    // A root that shares another's scalings has no vectors of its own to fill.
    if (mScalingRoot != this)
        return;
    // Library totals cached under an earlier generation count as outdated once this number moves.
    ++mScalingGeneration;
    const CoreScalingCalculator calculator(*mPhylum);
    std::unique_ptr<CoreScalingCalculator> regionsCalculator;
    if (mRegions)
        regionsCalculator.reset(new CoreScalingCalculator(*mRegions));
    // Without processes the product is 0, and the calculators are given 1 core instead. With 4
    // processes of 8 cores they get 32.
    const qint64 totalCores = std::max<qint64>(totalAvailableCores(), 1);
    const qint64 k = mCoresPerProcess;
    const SparseArray<SampleHitCounts> &all = unscaledPerSampleHitCounts(DataScope::Threads);
    const SparseArray<SampleHitCounts> &main
        = unscaledPerSampleHitCounts(DataScope::MainThreadOnly);
    // Two buffers, because both counts of a sample are in use at the same time and each may lie in
    // its buffer.
    HitCounts allScratch;
    HitCounts mainScratch;
    const SparseArray<HitCounts> &regionsAll
        = unscaledPerSampleRegionsHitCounts(DataScope::Threads);
    const SparseArray<HitCounts> &regionsMain
        = unscaledPerSampleRegionsHitCounts(DataScope::MainThreadOnly);
    // Made once: the copies share its tables until the calculator changes
    // them, and the main-thread vectors never do.
    const HitCountsScaling identity(*mPhylum, mNumProcesses);
    const HitCountsScaling regionsIdentity
        = mRegions ? HitCountsScaling(*mRegions, mNumProcesses) : HitCountsScaling();
    for (int i = 0; i < mNumSamples; ++i) {
        // Every vector starts again from the identity. The calculators then adjust the thread and
        // OpenMP entries, while the main-thread entry stays as it is, so main-thread hits keep
        // their recorded size.
        mThreadsScaling[i] = identity;
        mOpenMPScaling[i] = identity;
        mMainThreadScaling[i] = identity;
        const HitCounts &allHits = all.at(i).plain(allScratch);
        const HitCounts &mainHits = main.at(i).plain(mainScratch);
        calculator.calculateCoreScaling(allHits, mainHits, mThreadsScaling[i], totalCores, k,
                                        DataScope::Threads);
        calculator.calculateCoreScaling(allHits, mainHits, mOpenMPScaling[i], totalCores, k,
                                        DataScope::OpenMP);
        if (regionsCalculator) {
            mRegionsThreadsScaling[i] = regionsIdentity;
            mRegionsOpenMPScaling[i] = regionsIdentity;
            mRegionsMainThreadScaling[i] = regionsIdentity;
            const HitCounts &regionsAllHits = regionsAll.at(i);
            const HitCounts &regionsMainHits = regionsMain.at(i);
            regionsCalculator->calculateCoreScaling(regionsAllHits, regionsMainHits,
                                                    mRegionsThreadsScaling[i], totalCores, k,
                                                    DataScope::Threads);
            regionsCalculator->calculateCoreScaling(regionsAllHits, regionsMainHits,
                                                    mRegionsOpenMPScaling[i], totalCores, k,
                                                    DataScope::OpenMP);
        }
    }
    // Cached sums were scaled with the old factors.
    QVector<const MultiSamplePSVModelItem *> work {this};
    // An explicit stack is used instead of recursion, so a deep call tree does not use up the
    // thread's own stack.
    while (!work.isEmpty()) {
        const MultiSamplePSVModelItem *node = work.takeLast();
        node->clearCachedHits();
        for (int i = 0, n = node->childCount(); i < n; ++i) {
            const PSVModelItem *child = node->childAt(i);
            // This test has to come before the cast below, which is unchecked and holds only for
            // items that are not plain.
            if (child->isPlainPSVModelItem())
                continue;
            const LUMPSVModelItem *item
                = static_cast<const BaseLUMPSVModelItem *>(child)->asLUMPSVModelItem();
            if (item && item->isMultiSamplePSVModelItem())
                work.append(static_cast<const MultiSamplePSVModelItem *>(item));
        }
    }
}

// On a root that shares another's scalings this changes only the number, and with it
// totalAvailableCores. The shared factors stay as they are.
void MultiSamplePSVModelRootItem::setCoresPerProcess(int coresPerProcess)
{
    mCoresPerProcess = coresPerProcess;
    calculateCoreScaling();
}

// The most hits the scope could hold. For 10 samples of 4 processes with 8 cores each, Threads and
// OpenMP give 320, MainThreadOnly gives 40 and other scopes give 10.
qint64 MultiSamplePSVModelRootItem::maximumPotentialGlobalHits(DataScope::Enum scope) const
{
    // A root placed below another answers with the top root's figure. The comparison with this
    // keeps the call from recurring without end.
    if (parent()) {
        const MultiSamplePSVModelRootItem *top = getRoot();
        if (top && top != this)
            return top->maximumPotentialGlobalHits(scope);
    }
    const qint64 cores = totalAvailableCores();
    // With no cores to count, the recorded active and sleeping hits stand in. The result is at
    // least 1 on every path, so it can be used as a divisor.
    if (cores == 0) {
        const HitCounts &h = unscaledHitCounts(scope);
        return std::max<qint64>(h.mActiveSelfAndChildHits.sum() + h.mSleepingSelfAndChildHits.sum(),
                                1);
    }
    qint64 perSample = 1;
    if (scope == DataScope::Threads || scope == DataScope::OpenMP)
        perSample = std::max<qint64>(cores, 1);
    else if (scope == DataScope::MainThreadOnly)
        perSample = mNumProcesses > 0 ? mNumProcesses : 1;
    return std::max<qint64>(qint64(mNumSamples) * perSample, 1);
}

MultiSamplePSVModelRootItem *MultiSamplePSVModelRootItem::getRoot()
{
    return const_cast<MultiSamplePSVModelRootItem *>(
        static_cast<const MultiSamplePSVModelRootItem *>(this)->getRoot());
}

// Being a root does not end the search: a root nested in another tree passes the question upwards
// and returns itself only if nothing is found above.
const MultiSamplePSVModelRootItem *MultiSamplePSVModelRootItem::getRoot() const
{
    const MultiSamplePSVModelItem *above = parentMultiSampleModelItem();
    if (!above)
        return this;
    const MultiSamplePSVModelRootItem *root = above->getRoot();
    return root ? root : this;
}

// Scopes not named here fall back to the Threads factors, unlike perSampleRegionsScaling, which
// falls back to the main-thread ones. The reference is to the scaling root's own vector, whose
// entries change when it computes its scalings again.
const QVector<HitCountsScaling> &
MultiSamplePSVModelRootItem::perSampleScaling(DataScope::Enum scope) const
{
    switch (scope) {
    case DataScope::OpenMP:
        return mScalingRoot->mOpenMPScaling;
    case DataScope::MainThreadOnly:
        return mScalingRoot->mMainThreadScaling;
    default:
        return mScalingRoot->mThreadsScaling;
    }
}

const QVector<HitCountsScaling> &
MultiSamplePSVModelRootItem::perSampleScalingStretchComputeAndMpi() const
{
    return mScalingRoot->mOpenMPScaling;
}

// The regions main-thread vector serves as the identity because calculateCoreScaling sets it and
// no calculator alters it. Without a regions phylum its entries stay default-made.
const QVector<HitCountsScaling> &MultiSamplePSVModelRootItem::perSampleIdentityScaling() const
{
    return mScalingRoot->mRegionsMainThreadScaling;
}

const QVector<HitCountsScaling> &
MultiSamplePSVModelRootItem::perSampleRegionsScaling(DataScope::Enum scope) const
{
    switch (scope) {
    case DataScope::Threads:
        return mScalingRoot->mRegionsThreadsScaling;
    case DataScope::OpenMP:
        return mScalingRoot->mRegionsOpenMPScaling;
    default:
        return mScalingRoot->mRegionsMainThreadScaling;
    }
}

void MultiSamplePSVModelRootItem::mergeTotalMainThreadLineMetrics(const LineMetrics &metrics)
{
    mTotalMainThreadLineMetrics.merge(metrics);
}

void MultiSamplePSVModelRootItem::mergeTotalActiveCoreLineMetrics(const LineMetrics &metrics)
{
    mTotalActiveCoreLineMetrics.merge(metrics);
}

// Stops at the first OpenMP category with hits. The Threads scope is asked, so work outside the
// main thread counts too.
bool MultiSamplePSVModelRootItem::hasOmpHits() const
{
    for (const CategoryRef &c : ApplicationActivityCategoryPhylum::instance().ompCategories()) {
        if (getTotalHitsFrom(DataScope::Threads, c) > 0.0)
            return true;
    }
    return false;
}

void MultiSamplePSVModelRootItem::calculateCategorisedHits(
    const RegionsCategorisationPolicy *policy, MultiSamplePSVModelProgress *progress)
{
    if (progress)
        progress->setCalculateHitsStart();
    // The root has no parent category to pass on, so NONE starts the walk. Completion is reported
    // whenever the walk returns, whatever the state of the cancel flag.
    MultiSamplePSVModelItem::calculateCategorisedHits(
        ApplicationActivityCategoryPhylum::instance().NONE, threadType(), policy, progress);
    if (progress)
        progress->setCalculateHitsComplete();
}
