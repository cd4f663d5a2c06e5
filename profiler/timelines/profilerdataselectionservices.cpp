/*
 * Looks after what belongs to the current profile and not to a sample range: the regions policy,
 * the source lines, the chosen SPE table and the report. Source lines are read in the background
 * after recreateSourceLinesCache; setSourceLinesCache then stores them, hands them to the current
 * and SPE models and announces those models again. A report comes from createYardstick in the
 * calling thread or from startYardstick on a worker, and requestYardstick picks between them and
 * keeps the result in mYardstick. Work that arrives while a selection is being built is ignored or
 * put off, because the models it would touch are being replaced.
 */
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/profilerdataselection_p.h"

#include "common/projectfiles/projectfilesindex.h"
#include "common/protocol/exception.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/profilework.h"
#include "profiler/timelines/profilerdataselectionmodels.h"
#include "profiler/timelines/profilerdataselectionspemodels.h"
#include "report/model/reportconversion.h"
#include "report/model/reportdefinition.h"
#include "report/render/yardstick.h"

// What the selection keeps for the current profile beside the per-range
// models: the regions policy and the source lines read in the background.

void ProfilerDataSelection::replaceRegionsPolicy()
{
    // A build that lets events through is using the policy.
    if (mSelectionChanging)
        return;
    // The views drop the old table before it is deleted with its policy.
    emit regionsDataChanged(nullptr);
    mRegionsPolicy.reset();
    QSharedPointer<FootprintCategoryPhylum> footprints;
    if (mCurrentProfile)
        footprints = mCurrentProfile->getFootprintCategories();
    // Without a profile the footprints pointer is null, but a policy is still made, so the
    // connections and the last signal below have an object to work on.
    mRegionsPolicy = std::make_unique<RegionsFromFootprintCategorisationPolicy>(footprints);
    // These connections end when the policy is destroyed, so replacing it needs no disconnect.
    connect(mRegionsPolicy.get(), &RegionsCategorisationPolicy::regionCategorisationChanged, this,
            &ProfilerDataSelection::forceRegenerateAllSelection);
    connect(mRegionsPolicy.get(), &RegionsCategorisationPolicy::regionsDataChanged, this,
            &ProfilerDataSelection::regionsDataChanged);
    connect(mRegionsPolicy.get(), &RegionsCategorisationPolicy::glyphColoursChanged, this,
            &ProfilerDataSelection::glyphColoursChanged);
    // The new table is announced by hand because whatever the policy emitted in its constructor
    // came before the connections.
    emit regionsDataChanged(mRegionsPolicy->flatRegionsViewModel());
}

void ProfilerDataSelection::resetRegionColours()
{
    if (mRegionsPolicy)
        mRegionsPolicy->resetColoursAndOrdering();
}

void ProfilerDataSelection::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    setRegionsFocusedTimeGlyphModeEnabledWithForcedSignal(enabled, false);
}

// The flag is stored before the signal, so a receiver that reads it back gets the new value.
// Passing true when it is already true emits nothing, unless force is set.
void ProfilerDataSelection::setRegionsFocusedTimeGlyphModeEnabledWithForcedSignal(bool enabled,
                                                                                  bool force)
{
    const bool changed = enabled != mRegionsFocused;
    mRegionsFocused = enabled;
    if (changed || force)
        emit regionsFocusedTimeGlyphModeChanged(enabled);
}

void ProfilerDataSelection::recreateSourceLinesCache()
{
    // Both are cleared before the profile check: without a profile no read counts as running and
    // no file list of an earlier profile is left to compare with.
    mSourceLinesProgress.reset();
    mSourceLinesLocalFiles.clear();
    if (!mCurrentProfile)
        return;
    // Remembered so that sourceFilesChanged can tell whether a later change concerns this
    // profile's files. Without an index the list stays empty.
    if (mProjectFilesIndex)
        mSourceLinesLocalFiles = mCurrentProfile->sourceLinesLocalFiles(mProjectFilesIndex.data());
    mSourceLinesProgress.reset(
        mCurrentProfile->createSourceLinesCache(mProjectFilesIndex.data(), this));
    if (mSourceLinesProgress) {
        connect(mSourceLinesProgress.get(), &ProgressObject::finished, this,
                &ProfilerDataSelection::receiveSourceLinesCacheCreationFinished);
    }
    // Gives false for a null progress and for one that had already finished before the connection
    // above, whose end would go unheard.
    emit sourceLinesCacheCreationInProgress(mSourceLinesProgress
                                            && !mSourceLinesProgress->isFinished());
}

void ProfilerDataSelection::sourceFilesChanged()
{
    if (!mCurrentProfile || !mProjectFilesIndex)
        return;
    // The deferred call runs the whole method again, so the comparison is made with the profile
    // and index of that later time.
    if (deferWhileBuilding([this] { sourceFilesChanged(); }))
        return;
    // A source the user has just found (or a search that ended) reaches the
    // stacks; a change that finds none of the profile's files reads nothing.
    if (mCurrentProfile->sourceLinesLocalFiles(mProjectFilesIndex.data()) != mSourceLinesLocalFiles)
        recreateSourceLinesCache();
}

void ProfilerDataSelection::setSourceLinesCache(const SourceLinesCache &cache,
                                                const ProfilerData *source)
{
    // Lines read for a profile that is no longer current are dropped. Deferred calls pass through
    // this check again.
    if (source != mCurrentProfile.data())
        return;
    if (deferWhileBuilding([this, cache, source] { setSourceLinesCache(cache, source); }))
        return;
    // A select without workers lets events through as it builds: the lines
    // would reach the models it is replacing. The latest lines wait for its
    // end.
    if (mSelectionChanging) {
        // There is a single slot, so a later call overwrites an earlier one. The lines are
        // captured by value, and the QPointer turns null if the profile is deleted meanwhile, in
        // which case they are dropped.
        mSourceLinesAfterSelection = [this, cache, from = QPointer<const ProfilerData>(source)] {
            if (from)
                setSourceLinesCache(cache, from.data());
        };
        return;
    }
    // Stored before any signal, because an SPE root first made during emitSpeModels takes its
    // lines from this member.
    mSourceLinesCache = cache;
    mCurrentModels->addSourceLines(mSourceLinesCache);
    // Only the current side receives the lines; the baseline's models are passed along unchanged,
    // or as null when nothing is compared.
    ProfilerDataSelectionModels *baseline = mBaselineProfile ? mBaselineModels.get() : nullptr;
    ProfilerDataSelectionModels &current = *mCurrentModels;
    emitPsvData(current.psvModel(), baseline ? baseline->psvModel() : nullptr);
    emit ompRegionPsvDataChanged(current.ompRegionPsvModel(),
                                 baseline ? baseline->ompRegionPsvModel() : nullptr);
    emit functionProfileModelChanged(current.functionsModel(),
                                     baseline ? baseline->functionsModel() : nullptr);
    emit gpuPsvDataChanged(current.gpuPsvModel(), baseline ? baseline->gpuPsvModel() : nullptr);
    emit gpuMemPsvDataChanged(current.gpuMemPsvModel(),
                              baseline ? baseline->gpuMemPsvModel() : nullptr);
    // Roots already made need this call, since asking for one again does not give it lines.
    mSpeModels->addSourceLines(mSourceLinesCache);
    emitSpeModels();
    emitSelectionChangedSignals();
}

void ProfilerDataSelection::receiveSourceLinesCacheCreationFinished()
{
    if (mSourceLinesSuppressed)
        return;
    emit sourceLinesCacheCreationInProgress(false);
    maybeEmitBackgroundTasksFinished();
}

void ProfilerDataSelection::maybeEmitBackgroundTasksFinished()
{
    if (!mSourceLinesSuppressed && hasBackgroundProcessingFinished())
        emit backgroundTasksFinished();
}

bool ProfilerDataSelection::hasBackgroundProcessingFinished() const
{
    // No progress object means that there is nothing to wait for, which counts as finished.
    return !mSourceLinesProgress || mSourceLinesProgress->isFinished();
}

void ProfilerDataSelection::setSpeTableSelection(const QString &name)
{
    if (name != mSpeTableName) {
        mSpeTableName = name;
        emit speTableSelectionChanged(name);
        emit speTableSelectionChanged(this);
    }
    // Sent even when the name is unchanged, so a repeated choice still refreshes the views.
    emitSpeModels();
}

void ProfilerDataSelection::emitSpeModels()
{
    emit speModelDataChanged(speModel(mSpeTableName));
    emit speFlatModelDataChanged(speFlatModel(mSpeTableName));
}

SPEModelRootItem *ProfilerDataSelection::speModel(const QString &tableName)
{
    return mSpeModels->speModel(tableName, mSourceLinesCache);
}

SPEModelRootItem *ProfilerDataSelection::speFlatModel(const QString &tableName)
{
    return mSpeModels->speFlatModel(tableName, mSourceLinesCache);
}

SPEFileProfileModel *ProfilerDataSelection::speFileProfileModel(const QString &path)
{
    return mSpeModels->speFileProfileModel(path, mSpeTableName);
}

// The caller owns the result, which is null when there is nothing to convert. The tree is the one
// the views show, so its cores per process are changed only for the conversion and put back on
// both ways out.
yardstick *ProfilerDataSelection::createYardstick(const gauge::ReportDefinition *definition,
                                                  const QString &templateName)
{
    if (!definition || !mCurrentProfile || !mCurrentProfile->isYardstickCompatible())
        return nullptr;
    MultiSamplePSVModelRootItem *tree = mCurrentModels->psvModel();
    if (!tree)
        return nullptr;
    // The report counts the run at the profile's largest cores per process.
    const int largest = mCurrentProfile->maxNumCoresPerProcess();
    // With a largest value of 8 and a present one of 4, the tree is set to 8, converted and
    // returned to 4.
    const int present = tree->numCoresPerProcess();
    if (largest != present)
        tree->setCoresPerProcess(largest);
    std::unique_ptr<class yardstick> report;
    try {
        report.reset(gauge::convertToReport(*mCurrentProfile, mBaselineProfile.data(), tree,
                                            *definition, templateName, nullptr));
    } catch (...) {
        // Compares with the tree's own value and not with largest, so a change made during the
        // conversion is undone too.
        if (tree->numCoresPerProcess() != present)
            tree->setCoresPerProcess(present);
        throw;
    }
    if (tree->numCoresPerProcess() != present)
        tree->setCoresPerProcess(present);
    if (!report)
        return nullptr;
    report->prepareCachedInfo();
    return report.release();
}

void ProfilerDataSelection::startYardstick()
{
    // Comes before the checks, so a pending conversion is ended even when no new one can start.
    stopYardstick();
    if (!mYardstickDefinition || !mCurrentProfile || !mCurrentProfile->isYardstickCompatible())
        return;
    auto conversion = std::make_unique<Conversion>();
    Conversion *c = conversion.get();
    const ProfilerData *profile = mCurrentProfile.data();
    // Context, definition and template name are copied before the worker starts, so it does not
    // read members that may change meanwhile.
    c->context = gauge::ConversionContext::take(*profile);
    c->definition = *mYardstickDefinition;
    c->templateName = mYardstickTemplateName;
    c->work = std::make_unique<ProfileWork>(
        [c, profile] {
            // No exception may leave the worker function. An Exception is kept for the finishing
            // step to report; anything else just leaves the report null.
            try {
                c->report.reset(gauge::convertToReport(*profile, c->context, c->definition,
                                                       c->templateName, &c->progress));
            } catch (Exception *exception) {
                c->exception.reset(exception);
            } catch (...) {
                c->report.reset();
            }
        },
        [this] {
            // The conversion stays until the next one: its progress may be
            // in a window's hands until this signal.
            mConversion->ended = true;
            // A cancelled conversion gives no report, even if it got as far as making one.
            if (mConversion->progress.isCancelled())
                mConversion->report.reset();
            // Moved before the signals, so that their receivers already find the report.
            mYardstick = std::move(mConversion->report);
            if (mConversion->exception)
                emit reportException(mConversion->exception.release());
            emit yardstickReady();
        });
    c->work->setCancelHook([c] { cancelQuietly(c->progress); });
    c->work->readsProfile(mCurrentProfile.data());
    // Stored before the announcement, so that a receiver sees the conversion as pending and is
    // able to stop it.
    mConversion = std::move(conversion);
    // Announced before the worker starts, so that a receiver hears every
    // report of the progress.
    const QPointer<const ProfilerData> announced(profile);
    emit yardstickPending(&c->progress);
    // A receiver may have stopped the conversion or let its profile go.
    if (mConversion.get() != c || !announced || announced.data() != mCurrentProfile.data())
        return;
    c->work->start();
}

void ProfilerDataSelection::stopYardstick()
{
    if (!mConversion)
        return;
    // Read before the reset, after which nothing is pending. Those waiting still get
    // yardstickReady; a conversion that had ended has already sent it.
    const bool pending = isYardstickPending();
    // Deleting the work cancels and waits for it; its done is not called.
    mConversion.reset();
    if (pending)
        emit yardstickReady();
}

bool ProfilerDataSelection::isYardstickPending() const
{
    return mConversion && !mConversion->ended;
}

// Unlike stopYardstick, this leaves the conversion object in place.
void ProfilerDataSelection::cancelYardstick()
{
    if (isYardstickPending())
        mConversion->work->cancel();
}

// True means that a report is present or a worker was asked for one, so it may still end without a
// report. Without workers the report is made before returning, yardstickReady is not sent, and an
// exception passes to the caller.
bool ProfilerDataSelection::requestYardstick()
{
    if (mYardstick || isYardstickPending())
        return true;
    if (!mYardstickDefinition || !mCurrentProfile || !mCurrentProfile->isYardstickCompatible())
        return false;
    if (mWorkersEnabled) {
        startYardstick();
        return true;
    }
    mYardstick.reset(createYardstick(mYardstickDefinition.get(), mYardstickTemplateName));
    return mYardstick != nullptr;
}
