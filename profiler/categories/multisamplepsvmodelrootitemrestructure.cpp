/*
 * Turns a merged call tree into the form that is shown and derives up to three further models from
 * it. The tree is first restructured without regard to hits, then its hits are categorised, and
 * the requested flat and region models are filled from it. Only after that does the second pass,
 * which needs a hit threshold, run on the tree itself, so the derived models are built from nodes
 * not yet grouped or dropped as insignificant. Cancellation is polled between these stages. A
 * separate method gives the root the position of the program's entry point.
 */
#include "profiler/categories/multisamplepsvmodelrootitem.h"

#include "common/utils/suiteenv.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"

#include <QHash>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Above this many nodes after the first pass, insignificant nodes are
// dropped instead of kept under their group unless the setting says no.
constexpr quint32 manyNodes = 50000;

// A build without a progress object can't be cancelled.
bool cancelled(const MultiSamplePSVModelProgress *progress)
{
    return progress && progress->isCancelled();
}

} // namespace

// The fraction as a percentage with up to six significant digits: 0.005 gives "0.5".
QString MultiSamplePSVModelRootItem::insignificanceText(double fraction)
{
    return QString::number(100.0 * fraction, 'g', 6);
}

// Rounds down to whole hits: 12345 hits at a fraction of 0.005 give 61.725, so 61.
qint64 MultiSamplePSVModelRootItem::insignificanceThreshold(double totalChildHits, double fraction)
{
    // Written as a negated comparison so that NaN, for which every ordering is false, also ends up
    // here.
    const double hits = totalChildHits * fraction;
    // Not a number or out of range counts as no threshold at all.
    if (!(hits > 0.0))
        return 0;
    // The largest qint64 rounds up to 2^63 as a double, so equality must be caught too: converting
    // that value would overflow.
    if (hits >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(hits);
}

// Makes an empty root with this root's processes, regions and footprints. The caller owns it, and
// this root must outlive its queries because it serves as the scaling root.
MultiSamplePSVModelRootItem *MultiSamplePSVModelRootItem::newDerivedRoot() const
{
    // Its queries scale with this root's scalings, so its numbers match the
    // tree it was derived from.
    auto *root = new MultiSamplePSVModelRootItem(mNumProcesses, QList<Sample *>(), 0,
                                                 mNumSamples - 1, mRegions, mFootprints, nullptr,
                                                 const_cast<MultiSamplePSVModelRootItem *>(this));
    root->setCoresPerProcess(int(mCoresPerProcess));
    return root;
}

void MultiSamplePSVModelRootItem::restructure(double insignificantFraction,
                                              const ExternalCodeContext &external,
                                              DataScope::Enum scope,
                                              MultiSamplePSVModelRootItem **ompRegionTree,
                                              MultiSamplePSVModelRootItem **functionsModel,
                                              LibraryTabModel **libraryTabModel,
                                              const RegionsCategorisationPolicy *policy,
                                              MultiSamplePSVModelProgress *progress)
{
    // Nothing is handed out until it is complete: a cancelled build leaves
    // every output as it was.
    if (progress)
        progress->setFirstRestructureStart();
    restructureBeforeCalculatingHits(progress);
    if (progress)
        progress->setFirstRestructureComplete();
    if (cancelled(progress))
        return;

    calculateCategorisedHits(policy, progress);
    if (cancelled(progress))
        return;

    const QString thresholdText = insignificanceText(insignificantFraction);
    mRestructured = true;

    if (functionsModel) {
        if (progress)
            progress->setConstructFunctionsModelStart();
        // Held by a unique_ptr until the cancellation check has passed, so an early return frees
        // the partly filled root.
        std::unique_ptr<MultiSamplePSVModelRootItem> functions(newDerivedRoot());
        populateFlatModel(MultiSamplePSVModelItem::Functions, functions.get(), policy, nullptr,
                          progress);
        if (progress)
            progress->setConstructFunctionsModelComplete();
        if (cancelled(progress))
            return;
        *functionsModel = functions.release();
    }

    if (libraryTabModel) {
        if (progress)
            progress->setConstructLibraryModelStart();
        std::unique_ptr<MultiSamplePSVModelRootItem> libraries(newDerivedRoot());
        // Filled along with the library root and passed with it to the tab model.
        QHash<QString, MultiSamplePSVModelRootItem *> entryPoints;
        populateFlatModel(MultiSamplePSVModelItem::Library, libraries.get(), policy, &entryPoints,
                          progress);
        // The tab model owns the roots from here on, also when cancelled.
        std::unique_ptr<LibraryTabModel> tab(new LibraryTabModel(libraries.release(), entryPoints));
        if (progress)
            progress->setConstructLibraryModelComplete();
        if (cancelled(progress))
            return;
        *libraryTabModel = tab.release();
    }

    if (ompRegionTree) {
        if (progress)
            progress->setConstructOmpRegionTreeStart();
        std::unique_ptr<MultiSamplePSVModelRootItem> regions(newDerivedRoot());
        populateOmpRegionTree(regions.get(), progress);
        if (progress)
            progress->setConstructOmpRegionTreeRestructuring();
        // The region tree goes through the same two passes as a tree of its own. The null outputs
        // keep the nested call from deriving models again, and the null progress means it runs to
        // its end and never counts as having many nodes.
        if (regions->childCount() > 0) {
            regions->mRestructured = false;
            regions->restructure(insignificantFraction, external, scope, nullptr, nullptr, nullptr,
                                 policy, nullptr);
        }
        const CategoryRef overhead
            = ApplicationActivityCategoryPhylum::instance().OMP_RUNTIME_OUT_OF_REGION;
        // Added after the nested restructuring, so that those passes don't touch the overhead
        // item.
        if (getTotalHitsFrom(DataScope::Threads, overhead) > 0.0)
            regions->addChild(createOpenMPOverheadItem(regions.get(), this));
        if (progress)
            progress->setConstructOmpRegionTreeComplete();
        if (cancelled(progress))
            return;
        *ompRegionTree = regions.release();
    }

    if (progress)
        progress->setSecondRestructureStart();
    calculateCoreScaling();
    // 1 drops insignificant nodes and 0 keeps them, whatever the tree's size. Any other value,
    // such as the default -1, leaves it to the node count: 50001 nodes are dropped from, 50000 are
    // not.
    const int omitInsignificant = suiteEnvInt("OMIT_INSIGNIFICANT_ITEMS", -1);
    const int omitPartial = suiteEnvInt("OMIT_PARTIAL_TRACES", 0);
    const bool many = progress && progress->numNodesAfterFirstRestructure() > manyNodes;
    const qint64 minimumHits
        = insignificanceThreshold(getTotalChildHits(scope), insignificantFraction);
    restructureAfterCalculatingHits(minimumHits, thresholdText, external, scope, progress,
                                    omitInsignificant == 1 || (many && omitInsignificant != 0),
                                    omitPartial > 0);
    if (progress)
        progress->setSecondRestructureComplete();
}

// A position with both a file and a positive line is taken as it is. Otherwise the function and
// file come from the direct child with the most raw hits, partial traces left out; with no such
// child the root stays unchanged.
void MultiSamplePSVModelRootItem::legacySetAsEntryPoint(const Position &entryPoint)
{
    if (!entryPoint.file.isEmpty() && entryPoint.line > 0) {
        setSpecial(BaseLUMPSVModelItem::Main);
        setPosition(entryPoint);
        return;
    }
    const MultiSamplePSVModelItem *busiest = nullptr;
    qint64 most = 0;
    for (int i = 0, n = childCount(); i < n; ++i) {
        const MultiSamplePSVModelItem *node = fromItem(childAt(i));
        if (!node || node->specialType() == BaseLUMPSVModelItem::Partial)
            continue;
        const qint64 hits = node->totalRawHits();
        // The first candidate is taken even with no hits, and on a tie the earlier child stays.
        if (!busiest || hits > most) {
            busiest = node;
            most = hits;
        }
    }
    if (!busiest)
        return;
    setSpecial(BaseLUMPSVModelItem::Main);
    // Starts from the root's own position so that fields not set below keep their values.
    Position position = this->position();
    position.function = InternStringCache::intern(busiest->position().function);
    position.file = busiest->position().file;
    // Lines count from 1, so a missing line of 0 becomes 1.
    position.line = entryPoint.line < 1 ? 1 : entryPoint.line;
    setPosition(position);
}
