/*
 * Credits the time recorded under footprints to instrumented regions, in two separate ways. For
 * the call tree and the function or library models, a footprint's hits go to a single region, the
 * last enabled label of its sequence, looked up in a table that is rebuilt whenever a row's
 * enabled status changes. For the table of regions, the hits go to the row of each label in the
 * footprint, whether enabled or not. The constructor builds the rows and both mappings, and the
 * later calls read per-sample footprint hits from the merged tree and translate them through those
 * mappings.
 */
#include "profiler/glyphs/regionscategorisationpolicy.h"

#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionscolourallocator.h"
#include "profiler/glyphs/regionsmodelitem.h"

#include <QSet>

#include <vector>

namespace {

// The table travels in signals that may be queued or spied on.
const int rootPointerType = qRegisterMetaType<RegionsModelRootItem *>("RegionsModelRootItem*");

// The function object is a local static, so it is constructed on first use and does not depend on
// the order in which other files' statics are initialised. All policies share it.
std::function<TextEditor::ColorScheme()> &colourSchemeSource()
{
    static std::function<TextEditor::ColorScheme()> source;
    return source;
}

// The cast is unchecked: the node must come from a merged tree, whose children are all
// MultiSamplePSVModelItem.
const MultiSamplePSVModelItem *mergedChild(const PSVModelItem *node, int i)
{
    return static_cast<const MultiSamplePSVModelItem *>(node->childAt(i));
}

} // namespace

RegionsCategorisationPolicy::RegionsCategorisationPolicy(
    const QSharedPointer<RegionsCategoryPhylum> &categories)
    : mCategories(categories)
{
}

RegionsCategorisationPolicy::~RegionsCategorisationPolicy() = default;

// The base version adds nothing; a policy with hits to contribute overrides it.
void RegionsCategorisationPolicy::addHitsToFunctionOrLibraryModel(SparseArray<HitCounts> &,
                                                                  SparseArray<HitCounts> &,
                                                                  const MultiSamplePSVModelItem &,
                                                                  bool) const
{
}

// Storing a new source recolours nothing by itself; a policy picks it up at its next
// resetColoursAndOrdering().
void RegionsCategorisationPolicy::setColourSchemeSource(
    std::function<TextEditor::ColorScheme()> source)
{
    colourSchemeSource() = std::move(source);
}

TextEditor::ColorScheme RegionsCategorisationPolicy::currentColourScheme()
{
    const auto &source = colourSchemeSource();
    // Without a source, a default-constructed scheme is used, since calling an empty std::function
    // would throw.
    return source ? source() : TextEditor::ColorScheme();
}

void RegionsCategorisationPolicy::resetColoursAndOrdering()
{
    RegionsModelRootItem *regions = flatRegionsViewModel();
    if (!regions)
        return;
    // The allocator gets the address of this vector, and the priority order below is read from the
    // same vector afterwards, so the two steps must stay in this order.
    QVector<RegionsModelItem *> rows = regions->rootRow().getChildren();
    const RegionsColourAllocator allocator(currentColourScheme());
    allocator.assignColours(&rows);
    if (mCategories) {
        mCategories->setBaseColours(allocator.backgroundColour(), allocator.unusedCapacityColour());
        QVector<CategoryRef> order;
        order.reserve(rows.size());
        for (const RegionsModelItem *row : qAsConst(rows))
            order.append(row->regionCategory());
        mCategories->setRegionsPriorityOrder(order);
    }
    // Sent last, so that directly connected receivers find the colours and the priority order
    // already in place.
    emit regionsDataChanged(regions);
}

// The base is initialised before mFootprints, so the categories are built from the argument before
// std::move empties it.
RegionsFromFootprintCategorisationPolicy::RegionsFromFootprintCategorisationPolicy(
    QSharedPointer<FootprintCategoryPhylum> footprints)
    : RegionsCategorisationPolicy(
        QSharedPointer<RegionsCategoryPhylum>(constructCategoriesFromFootprints(footprints)))
    , mFootprints(std::move(footprints))
{
    // The root is created even when there are no footprints, which leaves a table without rows
    // rather than a null pointer.
    mRegionsRoot = new RegionsModelRootItem(categories());
    if (!mFootprints)
        return;
    RegionsCategoryPhylum &regions = *categories();
    RegionsModelItem &top = mRegionsRoot->rootRow();
    for (const QString &label : mFootprints->guessLabelOrder()) {
        const CategoryRef region = regions.fromLabel(label);
        // Keeps to one row per region, and passes over labels the phylum does not know.
        if (region.isNull() || mRowOfRegion.contains(region))
            continue;
        auto *row = new RegionsModelItem(region, mRegionsRoot);
        top.addChild(row);
        mRowOfRegion.insert(region, row);
    }
    for (const CategoryRef &footprint : *mFootprints) {
        // The subscript creates an entry even for a footprint that ends up without rows, so a
        // later failed lookup means the category is not one of these footprints.
        QVector<RegionsModelItem *> &rows = mRowsOfFootprint[footprint];
        for (const QString &label : mFootprints->toFootprint(footprint)) {
            RegionsModelItem *row = mRowOfRegion.value(regions.fromLabel(label));
            // A label can repeat within a sequence: (a, b, a) lists the row of a once, so its hits
            // are not counted twice.
            if (row && !rows.contains(row))
                rows.append(row);
        }
    }
    // Comes before the connections below, so status signals raised here do not reach the slot; the
    // direct call that follows builds the table once.
    top.setAllEnabled(false, true);
    updateEnabledRegionForFootprintTable();
    connect(mRegionsRoot, &RegionsModelRootItem::modelItemEnabledStatusChanged, this,
            &RegionsFromFootprintCategorisationPolicy::updateEnabledRegionForFootprintTable);
    connect(mRegionsRoot, &RegionsModelRootItem::modelItemColourChanged, this,
            &RegionsCategorisationPolicy::glyphColoursChanged);
}

RegionsFromFootprintCategorisationPolicy::~RegionsFromFootprintCategorisationPolicy()
{
    // The row maps hold bare pointers, so they are emptied before the root is deleted.
    mFootprints.reset();
    mEnabledRegionOfFootprint.clear();
    mRowsOfFootprint.clear();
    mRowOfRegion.clear();
    delete mRegionsRoot;
}

// Runs while the base class is being initialised, when mFootprints does not exist yet, so it must
// work from its argument alone. A null pointer gives a phylum with no labels, and the set folds
// labels shared by several footprints into one.
RegionsCategoryPhylum *RegionsFromFootprintCategorisationPolicy::constructCategoriesFromFootprints(
    const QSharedPointer<FootprintCategoryPhylum> &footprints)
{
    QSet<QString> labels;
    if (footprints) {
        for (const CategoryRef &footprint : *footprints) {
            for (const QString &label : footprints->toFootprint(footprint))
                labels.insert(label);
        }
    }
    return new RegionsCategoryPhylum(labels, tr("%1"), tr("The instrumented region <tt>%1</tt>"),
                                     tr("in the instrumented region <tt>%1</tt>"));
}

QString RegionsFromFootprintCategorisationPolicy::policyName() const
{
    return tr("Code instrumentation");
}

QString RegionsFromFootprintCategorisationPolicy::htmlPolicyDescription() const
{
    // The link is kept out of the translated text, so it is the same in all languages.
    return tr("Regions defined by code instrumentation using a supported introspection system "
              "(e.g. ")
        + QStringLiteral("<a href=\"https://software.llnl.gov/Caliper/\">Caliper</a>")
        + QStringLiteral(")");
}

// Rebuilds the footprint-to-region table from scratch. A footprint with no enabled label gets no
// entry, and looking it up later yields a null category.
void RegionsFromFootprintCategorisationPolicy::updateEnabledRegionForFootprintTable()
{
    mEnabledRegionOfFootprint.clear();
    if (!mFootprints)
        return;
    mAnyRegionEnabled = false;
    const RegionsCategoryPhylum &regions = *categories();
    for (const CategoryRef &footprint : *mFootprints) {
        const QStringList labels = mFootprints->toFootprint(footprint);
        // Searching from the end makes the last enabled label win: for (a, b, c) with a and b
        // enabled, c is passed over and b is chosen.
        for (int i = labels.size() - 1; i >= 0; --i) {
            const CategoryRef region = regions.fromLabel(labels.at(i));
            const RegionsModelItem *row = mRowOfRegion.value(region);
            if (row && row->isEnabled()) {
                mEnabledRegionOfFootprint.insert(footprint, region);
                mAnyRegionEnabled = true;
                break;
            }
        }
    }
    // Emitted once the table is complete, because a directly connected receiver may read it at
    // once.
    emit regionCategorisationChanged();
}

void RegionsFromFootprintCategorisationPolicy::assignCategoriesForHitsNewToThisNode(
    SparseArray<HitCounts> &cores, SparseArray<HitCounts> &mainThreads,
    const MultiSamplePSVModelItem &node) const
{
    // When the threads view has no footprints, the node is left untouched and the main-thread
    // scope is not looked at either.
    const SparseArray<HitCounts> &coreFootprints
        = node.unscaledPerSampleFootprints(DataScope::ThreadsView);
    if (coreFootprints.runs().empty())
        return;
    const auto assign = [this](SparseArray<HitCounts> &target,
                               const SparseArray<HitCounts> &footprints) {
        // One cursor moves along the target in step with the source, so just the samples that have
        // footprints are visited.
        SparseArray<HitCounts>::Cursor cursor(target, 0);
        for (auto it = footprints.begin(); it != footprints.end(); ++it) {
            cursor.seek(it);
            HitCounts &element = *cursor;
            for (const auto &entry : it->mActiveSelfAndChildHits) {
                // Several footprints may map to the same region, so one element can be assigned to
                // that region repeatedly. Hits of a footprint without an enabled region are passed
                // on with a null category, not dropped.
                element.assignActiveChildHits(mEnabledRegionOfFootprint.value(entry.category),
                                              CategoryRef(), entry.value);
            }
            for (const auto &entry : it->mSleepingSelfAndChildHits) {
                element.assignSleepingChildHits(mEnabledRegionOfFootprint.value(entry.category),
                                                CategoryRef(), entry.value);
            }
        }
    };
    assign(cores, coreFootprints);
    assign(mainThreads, node.unscaledPerSampleFootprints(DataScope::MainThreadOnly));
}

// Walks the footprints as assignCategoriesForHitsNewToThisNode() does, but adds the hits to the
// target. Active and sleeping counts use separate arguments: 3 active hits go in as (3, 0, region)
// and 3 sleeping ones as (0, 3, region).
void RegionsFromFootprintCategorisationPolicy::addFootprintsOf(
    SparseArray<HitCounts> &cores, SparseArray<HitCounts> &mainThreads,
    const MultiSamplePSVModelItem &node) const
{
    const SparseArray<HitCounts> &coreFootprints
        = node.unscaledPerSampleFootprints(DataScope::ThreadsView);
    if (coreFootprints.runs().empty())
        return;
    const auto add
        = [this](SparseArray<HitCounts> &target, const SparseArray<HitCounts> &footprints) {
              SparseArray<HitCounts>::Cursor cursor(target, 0);
              for (auto it = footprints.begin(); it != footprints.end(); ++it) {
                  cursor.seek(it);
                  HitCounts &element = *cursor;
                  for (const auto &entry : it->mActiveSelfAndChildHits)
                      element.addChildHits(entry.value, 0,
                                           mEnabledRegionOfFootprint.value(entry.category));
                  for (const auto &entry : it->mSleepingSelfAndChildHits)
                      element.addChildHits(0, entry.value,
                                           mEnabledRegionOfFootprint.value(entry.category));
              }
          };
    add(cores, coreFootprints);
    add(mainThreads, node.unscaledPerSampleFootprints(DataScope::MainThreadOnly));
}

void RegionsFromFootprintCategorisationPolicy::addHitsToFunctionOrLibraryModel(
    SparseArray<HitCounts> &cores, SparseArray<HitCounts> &mainThreads,
    const MultiSamplePSVModelItem &node, bool) const
{
    // The node's own footprints are added in all cases, so the walk below starts from its children
    // to avoid counting them twice.
    addFootprintsOf(cores, mainThreads, node);
    const CategoryRef category = node.category();
    if (category.isNull() || !category->treatChildTimeAsSelf())
        return;
    // The builders do not descend below such a node, so its item takes the
    // time of everything below it.
    std::vector<const MultiSamplePSVModelItem *> work;
    for (int i = 0, n = node.childCount(); i < n; ++i)
        work.push_back(mergedChild(&node, i));
    // An explicit stack replaces recursion, so deep trees cannot exhaust the call stack. Children
    // come off it last to first, which does not matter here because the hits are merely added up.
    while (!work.empty()) {
        const MultiSamplePSVModelItem *next = work.back();
        work.pop_back();
        addFootprintsOf(cores, mainThreads, *next);
        for (int i = 0, n = next->childCount(); i < n; ++i)
            work.push_back(mergedChild(next, i));
    }
}

void RegionsFromFootprintCategorisationPolicy::updateRegionsModelData(
    const MultiSamplePSVModelRootItem &root, DataScope::Enum scope)
{
    if (!mFootprints)
        return;
    mRegionsRoot->setMaximumPotentialGlobalHits(root.maximumPotentialGlobalHits(scope));
    mRegionsRoot->setMaximumPotentialPerSampleHits(root.totalAvailableCores());
    mRegionsRoot->setCurrentDataScopeForRegionHits(scope);
    mRegionsRoot->setCurrentPerSampleRegionsScaling(root.perSampleRegionsScaling(scope));
    RegionsModelItem &top = mRegionsRoot->rootRow();
    const QVector<RegionsModelItem *> rows = top.getChildren();
    // collectLabelHits() just increments, so without this reset a second update would pile its
    // hits on top of the first.
    for (RegionsModelItem *row : rows)
        row->resetHits(root.numSamples());
    for (int i = 0, n = root.childCount(); i < n; ++i)
        collectLabelHits(*mergedChild(&root, i), scope);
    // Sorting waits until the hits are in, so an order based on them uses the new values.
    top.sortChildren();
    emit regionsDataChanged(mRegionsRoot);
}

void RegionsFromFootprintCategorisationPolicy::collectLabelHits(const MultiSamplePSVModelItem &top,
                                                                DataScope::Enum scope)
{
    // Call paths can be far deeper than the stack allows; the work list
    // visits a node, then its children in order.
    std::vector<const MultiSamplePSVModelItem *> work {&top};
    while (!work.empty()) {
        const MultiSamplePSVModelItem *node = work.back();
        work.pop_back();
        const ThreadType::Enum type = node->threadType();
        // Skipping here happens before the children are pushed, so the whole subtree below, say,
        // an OmpThread node is left out. None is let through, since such a node has not been
        // identified as another thread.
        if (scope == DataScope::MainThreadOnly && type != ThreadType::None
            && type != ThreadType::Main)
            continue;
        const SparseArray<HitCounts> &footprints = node->unscaledPerSampleFootprints(scope);
        for (auto it = footprints.begin(); it != footprints.end(); ++it) {
            const int sample = it.index();
            for (const auto &entry : it->mActiveSelfAndChildHits) {
                const auto rows = mRowsOfFootprint.constFind(entry.category);
                if (rows == mRowsOfFootprint.constEnd())
                    continue;
                // Hits count in full for each region in the footprint: 5 active hits under (a, b)
                // add 5 to a and 5 to b. The rows can therefore add up to more than the total
                // time.
                for (RegionsModelItem *row : *rows)
                    row->incrementActiveHits(sample, int(entry.value));
            }
            for (const auto &entry : it->mSleepingSelfAndChildHits) {
                const auto rows = mRowsOfFootprint.constFind(entry.category);
                if (rows == mRowsOfFootprint.constEnd())
                    continue;
                for (RegionsModelItem *row : *rows)
                    row->incrementSleepingHits(sample, int(entry.value));
            }
        }
        // Pushed in reverse because the stack is popped from the back: children 0, 1, 2 go in as
        // 2, 1, 0 and are visited as 0, 1, 2.
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.push_back(mergedChild(node, i));
    }
}
