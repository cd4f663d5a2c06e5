/*
 * Holds what the views show of one profile over one range of samples: merged call trees, and the
 * metric and source file models made from them or from the profile. It starts with empty trees,
 * which build() replaces with merged ones, on a worker if the caller wishes. Metric and file
 * models are made when first asked for, then cached and owned here. A cancelled build can leave
 * the trees partly replaced, so its caller has to check the progress before showing them.
 */
#include "profiler/timelines/profilerdataselectionmodels.h"

#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/model/fileprofilemodel.h"

namespace {

// Profiles of file version 11 and older recorded no usable library data.
constexpr int firstVersionWithLibraries = 12;

// Stands in where there is no merged tree, so that callers get a tree without samples instead of
// null.
std::unique_ptr<MultiSampleGpuPSVModelRootItem> emptyGpuTree()
{
    return std::make_unique<MultiSampleGpuPSVModelRootItem>(0, false, QList<Sample *>(), 0, 0,
                                                            nullptr);
}

std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> emptyGpuMemTree()
{
    return std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(0, QList<Sample *>(), 0,
                                                                          0, nullptr);
}

} // namespace

// Without a profile the range and cores passed in are ignored and the members keep their defaults.
// The empty trees let the object be queried before build() has run.
ProfilerDataSelectionModels::ProfilerDataSelectionModels(ProfilerData *profile, int startIndex,
                                                         int endIndex, int coresPerProcess,
                                                         DataScope::Enum scope,
                                                         ProfilerData *otherProfile)
    : mProfile(profile)
    , mOtherProfile(otherProfile)
    , mScope(scope)
{
    if (profile) {
        mStartIndex = startIndex;
        mEndIndex = endIndex;
        mCoresPerProcess = coresPerProcess;
    }
    makeEmptyTrees();
}

// The file models were constructed on references to the main and GPU trees, so they are deleted
// before the trees.
ProfilerDataSelectionModels::~ProfilerDataSelectionModels()
{
    qDeleteAll(mMetricModels);
    mMetricModels.clear();
    qDeleteAll(mFileProfileModels);
    mFileProfileModels.clear();
    mGpuMemTree.reset();
    mGpuTree.reset();
    mLibraryModel.reset();
    mFunctionsTree.reset();
    mOmpRegionTree.reset();
    mMainTree.reset();
}

void ProfilerDataSelectionModels::makeEmptyTrees()
{
    mMainTree = std::make_unique<MultiSamplePSVModelRootItem>();
    mOmpRegionTree = std::make_unique<MultiSamplePSVModelRootItem>();
    mFunctionsTree = std::make_unique<MultiSamplePSVModelRootItem>();
    mLibraryModel = std::make_unique<LibraryTabModel>();
    mGpuTree = emptyGpuTree();
    mGpuMemTree = emptyGpuMemTree();
}

// Takes the context at the moment of the call, on the calling thread. selectOnWorker takes its
// context beforehand and uses the other overload from the worker.
void ProfilerDataSelectionModels::build(ProjectFilesIndex *index,
                                        const RegionsCategorisationPolicy *policy,
                                        MultiSamplePSVModelProgress *progress, BuildType type)
{
    build(MergedTreeContext::take(index), policy, progress, type);
}

// A build that is not full still merges the main and GPU trees, since timeGlyphs() reads them, but
// leaves the OpenMP region, function and library members as they were. On cancellation it returns
// early with some members new and others old or null; buildStep then ends the build and the
// replacements are dropped.
void ProfilerDataSelectionModels::build(const MergedTreeContext &context,
                                        const RegionsCategorisationPolicy *policy,
                                        MultiSamplePSVModelProgress *progress, BuildType type)
{
    if (!mProfile) {
        makeEmptyTrees();
        return;
    }
    MultiSamplePSVModelRootItem *ompRegions = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    LibraryTabModel *library = nullptr;
    const bool full = type == FULL_BUILD;
    mMainTree.reset(mProfile->mergedPSVModel(
        context, mScope, mCoresPerProcess, mStartIndex, mEndIndex, full ? &ompRegions : nullptr,
        full ? &functions : nullptr, full ? &library : nullptr, policy, progress));
    // Outputs a cancelled merge made are ours all the same.
    std::unique_ptr<MultiSamplePSVModelRootItem> ompRegionsOwner(ompRegions);
    std::unique_ptr<MultiSamplePSVModelRootItem> functionsOwner(functions);
    std::unique_ptr<LibraryTabModel> libraryOwner(library);
    // The main tree has already been replaced at this point; the side outputs are freed by their
    // owners on return.
    if (progress && progress->isCancelled())
        return;
    if (full) {
        mOmpRegionTree = ompRegionsOwner ? std::move(ompRegionsOwner)
                                         : std::make_unique<MultiSamplePSVModelRootItem>();
        mFunctionsTree = functionsOwner ? std::move(functionsOwner)
                                        : std::make_unique<MultiSamplePSVModelRootItem>();
        // A library model merged from a version 11 file is dropped for an empty one, while one
        // from version 12 is kept.
        if (libraryOwner && mProfile->getLumFileVersion() >= firstVersionWithLibraries)
            mLibraryModel = std::move(libraryOwner);
        else
            mLibraryModel = std::make_unique<LibraryTabModel>();
    }
    // Both GPU merges share the progress of the main merge, so one cancel stops the build
    // whichever merge it meets.
    mGpuTree.reset(mProfile->mergedGpuPSVModel(context, mStartIndex, mEndIndex, progress));
    mGpuMemTree.reset(mProfile->mergedGpuMemPSVModel(context, mStartIndex, mEndIndex, progress));
    if (progress && progress->isCancelled())
        return;
    // A merge that failed (and said so through the profile) leaves an empty
    // tree, so that every query of a finished build has one.
    if (!mMainTree)
        mMainTree = std::make_unique<MultiSamplePSVModelRootItem>();
    if (!mGpuTree)
        mGpuTree = emptyGpuTree();
    if (!mGpuMemTree)
        mGpuMemTree = emptyGpuMemTree();
}

// selectOnWorker calls this even after a cancelled merge, which may have left a tree null, hence
// the checks.
void ProfilerDataSelectionModels::addSourceLines(const SourceLinesCache &cache)
{
    for (MultiSamplePSVModelRootItem *tree :
         {mMainTree.get(), mOmpRegionTree.get(), mFunctionsTree.get()}) {
        if (tree)
            tree->addSourceLines(cache);
    }
    if (mGpuTree)
        mGpuTree->addSourceLines(cache);
    if (mGpuMemTree)
        mGpuMemTree->addSourceLines(cache);
}

// buildStep takes this result and then destroys the whole-run bundles, so it must not depend on
// the trees staying alive. The part of a missing tree keeps its default value.
SelectionTimeGlyphs ProfilerDataSelectionModels::timeGlyphs() const
{
    SelectionTimeGlyphs glyphs;
    if (mMainTree) {
        // The number serves both as the data scope and as the array index, so this relies on the
        // scopes being numbered 0 to 2.
        for (int scope = 0; scope < 3; ++scope) {
            glyphs.cpu[scope] = mMainTree->getTimeGlyphData(DataScope::Enum(scope),
                                                            TimeGlyphMode::SelfAndChildHits);
        }
    }
    if (mGpuTree)
        glyphs.gpu = mGpuTree->getTimeGlyphData();
    if (mGpuMemTree)
        glyphs.gpuMemoryTransfer = mGpuMemTree->getTimeGlyphData();
    if (mMainTree) {
        for (int scope = 0; scope < 3; ++scope)
            glyphs.regions[scope] = mMainTree->getRegionsTimeGlyphData(DataScope::Enum(scope));
    }
    return glyphs;
}

// The tree is lent: it goes with this object or with the next full build. buildStep therefore
// hands the views the new trees before it drops the replaced bundle.
PSVModelItem *ProfilerDataSelectionModels::ompRegionPsvModel() const
{
    return mOmpRegionTree.get();
}

PSVModelItem *ProfilerDataSelectionModels::functionsModel() const
{
    return mFunctionsTree.get();
}

PSVModelItem *ProfilerDataSelectionModels::gpuPsvModel() const
{
    return mGpuTree.get();
}

PSVModelItem *ProfilerDataSelectionModels::gpuMemPsvModel() const
{
    return mGpuMemTree.get();
}

// Looks in the cache, then asks the profile, then falls back to a placeholder if only the other
// profile defines the metric. A null result is not cached, so the next call tries again.
MetricModel *ProfilerDataSelectionModels::metricModel(const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    if (MetricModel *cached = mMetricModels.value(id))
        return cached;
    // A metric whose integral leads back to it: the loop closes here.
    if (mMetricsInProgress.contains(id))
        return nullptr;
    if (!mProfile)
        return nullptr;
    // Marked before the integral is attached, as that step calls back into this method. If a has
    // integral b and b has integral a, asking for a makes b, whose own request for a returns null;
    // a then gets b, and both are cached.
    mMetricsInProgress.insert(id);
    MetricModel *model = mProfile->metricModel(id, this, -1, -1);
    if (model) {
        attachIntegralModel(model, *mProfile);
    } else if (mOtherProfile && mOtherProfile->getMetricDefinitions().getMetricById(id)) {
        model = placeholderMetricModel(id);
        attachIntegralModel(model, *mOtherProfile);
    }
    // Comes before the null check, or an id that failed once would stay blocked as in progress.
    mMetricsInProgress.remove(id);
    if (!model)
        return nullptr;
    // Models made after a change of cores start with the present value; setCoresPerProcess()
    // updates those already cached.
    model->setCoresPerProcess(mCoresPerProcess);
    mMetricModels.insert(id, model);
    return model;
}

// The definitions must be those of the profile that knows the metric, the other one for a
// placeholder. The integral is fetched through metricModel(), so it may be cached, real or itself
// a placeholder.
void ProfilerDataSelectionModels::attachIntegralModel(MetricModel *model,
                                                      const ProfilerData &definitions)
{
    const Metric *metric
        = definitions.getMetricDefinitions().getMetricById(model->displayOptions().metricId);
    if (metric && !metric->getIntegralMetric().isEmpty())
        model->setIntegralModel(metricModel(metric->getIntegralMetric()));
}

// Requires the other profile to be set and to define the id, which metricModel() checks before
// calling. The new model belongs to the caller, which puts it in the cache.
MetricModel *ProfilerDataSelectionModels::placeholderMetricModel(const QString &id) const
{
    const Metric *definition = mOtherProfile->getMetricDefinitions().getMetricById(id);
    MetricModelDisplayOptions options;
    options.metricId = id;
    options.name = definition->getDisplayName();
    options.displayName = definition->getDisplayName();
    options.description = definition->getDescription();
    options.displayUnits = definition->getDisplayUnits();
    options.displayFactor = definition->getDisplayFactor();
    options.significantFigures = int(definition->getSignificantFigures());
    options.decimalPlaces = int(definition->getDecimalPlaces());
    // Matches part of the type's name: uint64 counts as an integer type, double does not.
    options.integerValues = definition->getDataType().contains(QLatin1String("int"));
    options.firstError = tr("Metric is not present in this profile");
    options.normalizePercentagesToCoresPerProcess
        = definition->getNormalizePercentagesToCoresPerProcess();
    options.clampPercentages = definition->getClampPercentages();

    MetricModelCollectionDetails details;
    details.accumulate = definition->isAccumulate();
    // This flag and the next are the reverse of the definition's: bytes in SI give nonSiBytes
    // false, and a metric taken once per node gives perProcess false.
    details.nonSiBytes = !definition->getBytesInSI();
    details.perProcess = !definition->isOnePerNode();
    details.percentage = definition->getUnits() == QLatin1String("%");
    return new MetricModel(0, options, details, mOtherProfile->getLumFileVersion(),
                           const_cast<ProfilerDataSelectionModels *>(this));
}

// The cache is keyed by path alone, so the scope, selection and nomenclature count only when the
// model is made, until takeFileProfileModels() empties the cache.
FileProfileModel *ProfilerDataSelectionModels::fileProfileModel(const QString &path,
                                                                DataScope::Enum scope,
                                                                ProfilerDataSelection *selection,
                                                                const LUMNomenclature *nomenclature)
{
    if (path.isEmpty())
        return nullptr;
    if (FileProfileModel *cached = mFileProfileModels.value(path))
        return cached;
    if (!mProfile || !mMainTree || !mGpuTree)
        return nullptr;
    // The per-line models show no memory-transfer activity.
    const auto noTransfers = emptyGpuMemTree();
    auto *model = new FileProfileModel(this, path, *mMainTree, *mGpuTree, *noTransfers,
                                       nomenclature, scope);
    mFileProfileModels.insert(path, model);
    if (selection) {
        connect(selection, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged, model,
                &FileProfileModel::setRegionsFocusedTimeGlyphModeEnabled, Qt::UniqueConnection);
        // The signal tells only of later changes, so the mode in force now is set by hand.
        model->setRegionsFocusedTimeGlyphModeEnabled(
            selection->isRegionsFocusedTimeGlyphModeEnabled());
    }
    return model;
}

// Ownership passes to the caller, and the next request for a path makes a new model. buildStep
// deletes the taken models only after the views have been given the new data.
QList<FileProfileModel *> ProfilerDataSelectionModels::takeFileProfileModels()
{
    const QList<FileProfileModel *> models = mFileProfileModels.values();
    mFileProfileModels.clear();
    return models;
}

void ProfilerDataSelectionModels::editorConfigChanged(const EditorConfig *config)
{
    for (FileProfileModel *model : qAsConst(mFileProfileModels))
        model->updateHighlightColours(config);
}

// Changes the cores without a new merge, which is how buildStep handles a change that leaves the
// range alone. The GPU merges take no cores value, so their trees are not touched. File models are
// not updated either; buildStep takes them out of the cache instead.
void ProfilerDataSelectionModels::setCoresPerProcess(int coresPerProcess)
{
    mCoresPerProcess = coresPerProcess;
    for (MultiSamplePSVModelRootItem *tree :
         {mMainTree.get(), mOmpRegionTree.get(), mFunctionsTree.get()}) {
        if (tree)
            tree->setCoresPerProcess(coresPerProcess);
    }
    if (mLibraryModel)
        mLibraryModel->setCoresPerProcess(coresPerProcess);
    for (MetricModel *model : qAsConst(mMetricModels))
        model->setCoresPerProcess(coresPerProcess);
}

// The end index is inclusive: with 1000 samples, 0 to 999 is the whole run and 0 to 998 is not. A
// missing profile counts as whole, so that an absent baseline does not stop buildStep from
// treating the current range as complete.
bool ProfilerDataSelectionModels::isSelectingAll() const
{
    if (!mProfile)
        return true;
    return mStartIndex == 0 && mEndIndex == mProfile->numSamples() - 1;
}

// Answers for the selected range only, so buildStep stores the result for the whole run only when
// everything is selected.
bool ProfilerDataSelectionModels::hasAnyMpi() const
{
    return mMainTree && mMainTree->getTotalMpiHits(DataScope::Threads) != 0;
}

bool ProfilerDataSelectionModels::hasAnyOmp() const
{
    if (!mMainTree)
        return false;
    for (const CategoryRef &category :
         ApplicationActivityCategoryPhylum::instance().ompCategories()) {
        if (mMainTree->getTotalHitsFrom(DataScope::Threads, category) > 0)
            return true;
    }
    return false;
}

// The first test asks the profile, whatever the range; the second finds regions recognised by
// pattern in the merged tree.
bool ProfilerDataSelectionModels::hasAnyOmpRegions() const
{
    if (mProfile && mProfile->hasOmpRegions())
        return true;
    return mMainTree && mMainTree->hasOmpRegionSetFromPatternMatching();
}

bool ProfilerDataSelectionModels::hasCpuPower() const
{
    return mProfile && mProfile->hasPowerLineMetrics();
}

// A tree being there proves nothing, since an empty one stands in when there is no data, so its
// children are counted.
bool ProfilerDataSelectionModels::hasGpuKernel() const
{
    return mGpuTree && mGpuTree->childCount() > 0;
}
