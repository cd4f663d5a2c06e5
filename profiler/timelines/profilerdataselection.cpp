#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/profilerdataselection_p.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/protocol/exception.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/profile/optimisationremarksmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/timelines/profilerdataselectionmodels.h"
#include "profiler/timelines/profilerdataselectionspemodels.h"
#include "profiler/views/model/fileprofilemodel.h"
#include "report/model/reportconversion.h"
#include "report/model/reportdefinition.h"
#include "report/render/yardstick.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace {

// How often a long build lets the event loop turn (timers, repaints and
// the progress window; no user input), in milliseconds: half the longest
// wait allowed, as the builds report progress only now and then.
constexpr qint64 eventLoopTurnMs = 50;

// The wait cursor while the object lives, on a GUI application only.
class WaitCursor
{
public:
    WaitCursor()
        : mShown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (mShown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (mShown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    const bool mShown;
};

// Lets the event loop turn now and then while a build reports progress, so
// that timers fire and the progress window paints; user input waits, and
// the selection refuses every rebuild meanwhile.
void turnEventLoopWhileBuilding(MultiSamplePSVModelProgress *progress)
{
    if (!progress)
        return;
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    QObject::connect(progress, &MultiSamplePSVModelProgress::stageProgressUpdated, progress,
                     [timer] {
                         if (timer->elapsed() < eventLoopTurnMs)
                             return;
                         QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                         timer->restart();
                     });
}

} // namespace

ProfilerDataSelection::ProfilerDataSelection(QObject *parent, ProjectFilesIndex *index,
                                             LUMNomenclature *nomenclature)
    : SourceLinesCacheReceiver(parent)
    , mProjectFilesIndex(index)
    , mNomenclature(nomenclature)
{
    mCurrentModels = std::make_unique<ProfilerDataSelectionModels>(
        nullptr, 0, 0, 0, DataScope::MainThreadOnly, nullptr);
    mBaselineModels = std::make_unique<ProfilerDataSelectionModels>(
        nullptr, 0, 0, 0, dataScopeForCurrentViewMode(), nullptr);
    // The time line of no profiles, as unloading leaves it.
    resetLumDiffData();
    mSpeModels = std::make_unique<ProfilerDataSelectionSpeModels>(nullptr);
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(EditorConfig::EDITOR, this, SLOT(configChanged(QString)));
    configChanged(EditorConfig::EDITOR);
    if (index)
        connect(index, &ProjectFilesIndex::filesChanged, this,
                &ProfilerDataSelection::sourceFilesChanged);
}

ProfilerDataSelection::~ProfilerDataSelection()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->removeConfigListener(EditorConfig::EDITOR, this, SLOT(configChanged(QString)));
    // The workers end before anything they may touch goes.
    mBuild.reset();
    mEndedBuildWork.reset();
    mConversion.reset();
    mLumDiffData.reset();
    mYardstick.reset();
    mSpeModels.reset();
    mBaselineModels.reset();
    mCurrentModels.reset();
    mSourceLinesProgress.reset();
    if (mRegionsPolicy) {
        emit regionsDataChanged(nullptr);
        mRegionsPolicy.reset();
    }
}

// ---- Loading ----

bool ProfilerDataSelection::setProfilerData(ProfilerData *current, ProfilerData *baseline,
                                            const gauge::ReportDefinition *definition,
                                            const QString &templateName)
{
    // A build on a worker ends first; one that lets events through, or a
    // stage being handed to the views, refuses the swap.
    finishBuild();
    if (mSelectionChanging)
        return false;
    WaitCursor wait;
    // A report of the profiles that go is not wanted.
    stopYardstick();
    for (ProfilerData *held : {mCurrentProfile.data(), mBaselineProfile.data()}) {
        if (held) {
            disconnect(held, &QObject::destroyed, this,
                       &ProfilerDataSelection::receiveProfilerDataDestroyed);
        }
    }
    mCurrentProfile = current;
    mBaselineProfile = baseline;
    resetLumDiffData();
    for (ProfilerData *held : {current, baseline}) {
        if (held) {
            connect(held, &QObject::destroyed, this,
                    &ProfilerDataSelection::receiveProfilerDataDestroyed, Qt::UniqueConnection);
        }
    }
    mSourceLinesCache.clear();
    mRegionsFocused = false;
    emit regionsFocusedTimeGlyphModeChanged(false);
    replaceRegionsPolicy();
    findDuplicateMetricGroupNames();
    // The old SPE models go once the views have heard of the new ones.
    std::unique_ptr<ProfilerDataSelectionSpeModels> oldSpeModels = std::move(mSpeModels);
    mSpeModels = std::make_unique<ProfilerDataSelectionSpeModels>(current);
    mYardstick.reset();
    mYardstickDefinition.reset();
    mYardstickTemplateName = templateName;
    if (definition)
        mYardstickDefinition = std::make_unique<gauge::ReportDefinition>(*definition);

    if (current) {
        emit ioSummaryChanged(&current->getIOSummary());
        const int currentCores
            = current->hasMultipleThreads() ? current->guessNumCoresPerProcess() : 1;
        int baselineCores = -1;
        if (baseline)
            baselineCores
                = baseline->hasMultipleThreads() ? baseline->guessNumCoresPerProcess() : 1;
        const bool showBaseline = baseline != nullptr;
        if (showBaseline != mBaselineDataViewEnabled) {
            mBaselineDataViewEnabled = showBaseline;
            emit baselineDataViewChanged(showBaseline);
        }
        if (!selectAll(currentCores, baselineCores, true))
            return false;
        // Once the views have the selection, which a worker may be building.
        const auto then = [this] {
            try {
                resetRegionColours();
                if (mWorkersEnabled)
                    startYardstick();
                else
                    mYardstick.reset(createYardstick(mYardstickDefinition.get(),
                                                     mYardstickTemplateName));
                recreateSourceLinesCache();
                emit profilerDataSet();
            } catch (Exception *exception) {
                emit reportException(exception);
            }
        };
        if (mBuild)
            mAfterSelection = then;
        else
            then();
    } else {
        emit ioSummaryChanged(nullptr);
        selectAll(-1, -1, true);
        emitSpeModels();
        emit profilerDataCleared();
    }
    return true;
}

void ProfilerDataSelection::receiveProfilerDataDestroyed(QObject *)
{
    // Either side gone leaves no comparison: both are unloaded, once the
    // selection being built (if any) has ended.
    if (mSelectionChanging) {
        QMetaObject::invokeMethod(
            this, [this] { setProfilerData(nullptr, nullptr); }, Qt::QueuedConnection);
        return;
    }
    setProfilerData(nullptr, nullptr);
}

// ---- Selecting ----

int ProfilerDataSelection::effectiveCores(LumDiffProfile profile, int cores) const
{
    const ProfilerData *data = profilerData(profile);
    if (!data)
        return -1;
    if (!data->hasMultipleThreads())
        return 1;
    // Fewer than one core per process scales nothing: the profile's own
    // count stands in.
    return cores >= 1 ? cores : std::max(1, data->guessNumCoresPerProcess());
}

void ProfilerDataSelection::clampRange(LumDiffProfile profile, int &first, int &last) const
{
    // As the merges read a range, so that a bundle records the samples it
    // holds and the counts announced are true.
    const int count = sideSampleCount(profile);
    if (!profilerData(profile) || count == 0)
        return;
    if (first < 0 || first >= count)
        first = 0;
    if (last < 0 || last >= count)
        last = count - 1;
    if (first > last)
        std::swap(first, last);
}

bool ProfilerDataSelection::select(int currentStart, int currentEnd, int baselineStart,
                                   int baselineEnd, int currentCores, int baselineCores, bool force)
{
    return selectRanges(currentStart, currentEnd, baselineStart, baselineEnd, currentCores,
                        baselineCores, force, false);
}

ProfilerDataSelection::Bundle ProfilerDataSelection::wholeRunBundle(LumDiffProfile profile,
                                                                    int cores,
                                                                    DataScope::Enum scope) const
{
    ProfilerData *own = profilerData(profile);
    if (!own)
        return nullptr;
    ProfilerData *other = profile == LumDiffProfile::Baseline ? mCurrentProfile.data()
                                                              : mBaselineProfile.data();
    return std::make_unique<ProfilerDataSelectionModels>(own, 0, own->numSamples() - 1, cores,
                                                         scope, other);
}

bool ProfilerDataSelection::selectRanges(int currentStart, int currentEnd, int baselineStart,
                                         int baselineEnd, int currentCores, int baselineCores,
                                         bool force, bool wholeRunGlyphs)
{
    if (mSelectionChanging)
        return false;
    clampRange(LumDiffProfile::Current, currentStart, currentEnd);
    clampRange(LumDiffProfile::Baseline, baselineStart, baselineEnd);
    const int cores[2] = {effectiveCores(LumDiffProfile::Current, currentCores),
                          effectiveCores(LumDiffProfile::Baseline, baselineCores)};
    bool currentRangeChanged = true;
    bool baselineRangeChanged = true;
    bool currentCoresChanged = true;
    bool baselineCoresChanged = true;
    if (!force) {
        // A side that had no profile and still has none keeps its (empty)
        // bundle whatever range it is asked for.
        baselineRangeChanged = !mBaselineModels->isForRange(baselineStart, baselineEnd)
            && (mBaselineProfile || mBaselineModels->hasData());
        currentRangeChanged = !mCurrentModels->isForRange(currentStart, currentEnd)
            && (mCurrentProfile || mCurrentModels->hasData());
        baselineCoresChanged = !mBaselineModels->hasCoresPerProcess(cores[1]);
        currentCoresChanged = !mCurrentModels->hasCoresPerProcess(cores[0]);
        if (!baselineRangeChanged && !currentRangeChanged && !baselineCoresChanged
            && !currentCoresChanged) {
            return true;
        }
    }
    if (mWorkersEnabled
        && ((currentRangeChanged && mCurrentProfile) || (baselineRangeChanged && mBaselineProfile))) {
        Change change;
        change.currentStart = currentStart;
        change.currentEnd = currentEnd;
        change.baselineStart = baselineStart;
        change.baselineEnd = baselineEnd;
        change.cores[0] = cores[0];
        change.cores[1] = cores[1];
        change.currentRangeChanged = currentRangeChanged;
        change.baselineRangeChanged = baselineRangeChanged;
        change.currentCoresChanged = currentCoresChanged;
        change.baselineCoresChanged = baselineCoresChanged;
        change.wholeRunGlyphs = wholeRunGlyphs && mCurrentProfile;
        return selectOnWorker(change);
    }

    Progress progress;
    if (mBaselineProfile && baselineRangeChanged)
        progress.baseline = new MultiSamplePSVModelProgress(this);
    if (mCurrentProfile && currentRangeChanged)
        progress.current = new MultiSamplePSVModelProgress(this);

    // Whatever way select leaves from here, the replacements not installed
    // go, the cursor comes back and the progress objects are let go.
    Bundle baselineReplacement;
    Bundle currentReplacement;
    Bundle replacedBaseline;
    Bundle replacedCurrent;
    QList<FileProfileModel *> droppedFileModels;
    mSelectionChanging = true;
    WaitCursor wait;
    struct CleanUp
    {
        ProfilerDataSelection *selection;
        Progress &progress;
        Bundle &replacedBaseline;
        Bundle &replacedCurrent;
        QList<FileProfileModel *> &droppedFileModels;
        ~CleanUp()
        {
            // Past an exception, views may still hold the replaced models:
            // they go when the events that may reach those views are done.
            if (replacedCurrent)
                replacedCurrent.release()->deleteLater();
            if (replacedBaseline)
                replacedBaseline.release()->deleteLater();
            for (FileProfileModel *model : qAsConst(droppedFileModels))
                model->deleteLater();
            selection->mSelectionChanging = false;
            for (MultiSamplePSVModelProgress *p : {progress.current, progress.baseline}) {
                if (p)
                    p->deleteLater();
            }
            // Source lines that came meanwhile reach the models installed now.
            if (std::function<void()> lines
                = std::exchange(selection->mSourceLinesAfterSelection, nullptr))
                QMetaObject::invokeMethod(selection, std::move(lines), Qt::QueuedConnection);
        }
    } cleanUp {this, progress, replacedBaseline, replacedCurrent, droppedFileModels};

    const DataScope::Enum scope = dataScopeForCurrentViewMode();
    if (baselineRangeChanged) {
        baselineReplacement = std::make_unique<ProfilerDataSelectionModels>(
            mBaselineProfile.data(), baselineStart, baselineEnd, cores[1], scope,
            mCurrentProfile.data());
    }
    if (currentRangeChanged) {
        currentReplacement = std::make_unique<ProfilerDataSelectionModels>(
            mCurrentProfile.data(), currentStart, currentEnd, cores[0], scope,
            mBaselineProfile.data());
    }

    if (currentRangeChanged || baselineRangeChanged)
        emit regeneratingMultiSamplePSVModelItem(progress.current, progress.baseline);
    turnEventLoopWhileBuilding(progress.baseline);
    turnEventLoopWhileBuilding(progress.current);

    // The whole runs first, for their time glyphs only; they are never
    // shown.
    Bundle wholeRunBaseline;
    Bundle wholeRunCurrent;
    if (wholeRunGlyphs && mCurrentProfile) {
        wholeRunBaseline = wholeRunBundle(LumDiffProfile::Baseline, cores[1], scope);
        wholeRunCurrent = wholeRunBundle(LumDiffProfile::Current, cores[0], scope);
        if (wholeRunBaseline) {
            wholeRunBaseline->build(mProjectFilesIndex.data(), mRegionsPolicy.get(),
                                    progress.baseline,
                                    ProfilerDataSelectionModels::TIME_GLYPHS_BUILD);
            if (progress.baseline && progress.baseline->isCancelled())
                return false;
        }
        wholeRunCurrent->build(mProjectFilesIndex.data(), mRegionsPolicy.get(), progress.current,
                               ProfilerDataSelectionModels::TIME_GLYPHS_BUILD);
        if (progress.current && progress.current->isCancelled())
            return false;
    }

    if (baselineRangeChanged) {
        baselineReplacement->build(mProjectFilesIndex.data(), mRegionsPolicy.get(),
                                   progress.baseline, ProfilerDataSelectionModels::FULL_BUILD);
        if (progress.baseline && progress.baseline->isCancelled())
            return false;
    }
    if (currentRangeChanged) {
        currentReplacement->build(mProjectFilesIndex.data(), mRegionsPolicy.get(), progress.current,
                                  ProfilerDataSelectionModels::FULL_BUILD);
        currentReplacement->addSourceLines(mSourceLinesCache);
        if (progress.current && progress.current->isCancelled())
            return false;
    }

    if (baselineRangeChanged) {
        replacedBaseline = std::move(mBaselineModels);
        mBaselineModels = std::move(baselineReplacement);
    } else if (baselineCoresChanged) {
        mBaselineModels->setCoresPerProcess(cores[1]);
    }
    if (currentRangeChanged) {
        replacedCurrent = std::move(mCurrentModels);
        mCurrentModels = std::move(currentReplacement);
    } else if (currentCoresChanged) {
        mCurrentModels->setCoresPerProcess(cores[0]);
    }
    const bool coresChanged = currentCoresChanged || baselineCoresChanged;
    if (!currentRangeChanged && !baselineRangeChanged && !coresChanged)
        return true;

    const bool wholeRange = !mCurrentProfile
        || (mCurrentModels->isSelectingAll() && mBaselineModels->isSelectingAll());
    if (wholeRange) {
        mBaselineWholeRangeGlyphs = mBaselineModels->timeGlyphs();
        mCurrentWholeRangeGlyphs = mCurrentModels->timeGlyphs();
        mMpiSeen = mCurrentModels->hasAnyMpi();
        mOmpSeen = mCurrentModels->hasAnyOmp();
        mOmpRegionsSeen = mCurrentModels->hasAnyOmpRegions();
    } else if (wholeRunCurrent) {
        mBaselineWholeRangeGlyphs
            = wholeRunBaseline ? wholeRunBaseline->timeGlyphs() : SelectionTimeGlyphs();
        mCurrentWholeRangeGlyphs = wholeRunCurrent->timeGlyphs();
    }
    wholeRunBaseline.reset();
    wholeRunCurrent.reset();
    if (baselineCoresChanged)
        droppedFileModels += mBaselineModels->takeFileProfileModels();
    if (currentCoresChanged)
        droppedFileModels += mCurrentModels->takeFileProfileModels();
    if (mRegionsPolicy && mCurrentModels->psvModel())
        mRegionsPolicy->updateRegionsModelData(*mCurrentModels->psvModel(), scope);

    setSelectionProgressGuiStateStart(stageCount, progress.current, progress.baseline);
    emitStages(progress, coresChanged);
    replacedCurrent.reset();
    replacedBaseline.reset();
    qDeleteAll(droppedFileModels);
    droppedFileModels.clear();
    setSelectionProgressGuiStateStageComplete(9, QStringLiteral("Deleting old models"),
                                              progress.current, progress.baseline);

    if (wholeRange)
        emit hasMpiDetermined(mMpiSeen);
    emit numSamplesChanged(mCurrentModels->hasData() ? mCurrentModels->numSelectedSamples() : 0,
                           mCurrentProfile ? mCurrentProfile->getNumberOfProfiledRanks() : 0,
                           mBaselineModels->hasData() ? mBaselineModels->numSelectedSamples() : -1,
                           mBaselineProfile ? mBaselineProfile->getNumberOfProfiledRanks() : -1);
    setSelectionProgressGuiStateComplete(progress.current, progress.baseline);
    return true;
}

void ProfilerDataSelection::setSelectionProgressGuiStateStart(
    int stages, MultiSamplePSVModelProgress *current, MultiSamplePSVModelProgress *baseline) const
{
    if (current && mCurrentModels->hasData())
        current->setUpdateGuiStart(stages);
    if (baseline && mBaselineModels->hasData())
        baseline->setUpdateGuiStart(stages);
}

void ProfilerDataSelection::setSelectionProgressGuiStateStageComplete(
    int stage, const QString &name, MultiSamplePSVModelProgress *current,
    MultiSamplePSVModelProgress *baseline) const
{
    if (current && mCurrentModels->hasData())
        current->setUpdateGuiStageComplete(stage, name);
    if (baseline && mBaselineModels->hasData())
        baseline->setUpdateGuiStageComplete(stage, name);
}

void ProfilerDataSelection::setSelectionProgressGuiStateComplete(
    MultiSamplePSVModelProgress *current, MultiSamplePSVModelProgress *baseline) const
{
    if (current && mCurrentModels->hasData())
        current->setUpdateGuiComplete();
    if (baseline && mBaselineModels->hasData())
        baseline->setUpdateGuiComplete();
}

void ProfilerDataSelection::emitStages(const Progress &progress, bool coresChanged)
{
    ProfilerDataSelectionModels &current = *mCurrentModels;
    ProfilerDataSelectionModels &baseline = *mBaselineModels;
    const DataScope::Enum scope = dataScopeForCurrentViewMode();

    recalculateLumDiffFactorsForCurrentProfile();
    setSelectionProgressGuiStateStageComplete(0, QStringLiteral("PSV LumDiffData"),
                                              progress.current, progress.baseline);
    emitPsvData(current.psvModel(), baseline.psvModel());
    setSelectionProgressGuiStateStageComplete(1, QStringLiteral("PSV model"), progress.current,
                                              progress.baseline);
    emit ompRegionPsvDataChanged(current.ompRegionPsvModel(), baseline.ompRegionPsvModel());
    setSelectionProgressGuiStateStageComplete(2, QStringLiteral("OMP PSV model"), progress.current,
                                              progress.baseline);
    emitSelectionChangedSignals();
    setSelectionProgressGuiStateStageComplete(3, QStringLiteral("selectionChanged"),
                                              progress.current, progress.baseline);
    if (coresChanged)
        emit coresPerProcessChanged(current.coresPerProcess(), baseline.coresPerProcess());
    setSelectionProgressGuiStateStageComplete(4, QStringLiteral("CoresPerProcess"),
                                              progress.current, progress.baseline);
    emit functionProfileDataScopeChanged(scope);
    emit functionProfileModelChanged(current.functionsModel(), baseline.functionsModel());
    emit hasCpuPowerDetermined(current.hasCpuPower(), baseline.hasCpuPower());
    setSelectionProgressGuiStateStageComplete(5, QStringLiteral("Functions model"),
                                              progress.current, progress.baseline);
    emit libraryProfileDataScopeChanged(scope);
    emit libraryProfileModelChanged(current.libraryTabModel(), baseline.libraryTabModel());
    setSelectionProgressGuiStateStageComplete(6, QStringLiteral("Library model"), progress.current,
                                              progress.baseline);
    emit gpuPsvDataChanged(current.gpuPsvModel(), baseline.gpuPsvModel());
    setSelectionProgressGuiStateStageComplete(7, QStringLiteral("GPU PSV model"), progress.current,
                                              progress.baseline);
    emit gpuMemPsvDataChanged(current.gpuMemPsvModel(), baseline.gpuMemPsvModel());
    setSelectionProgressGuiStateStageComplete(8, QStringLiteral("GPU Memory Transfer PSV model"),
                                              progress.current, progress.baseline);
}

void ProfilerDataSelection::addPsvDataReceiver(QObject *context, PsvDataReceiver receiver)
{
    mPsvDataReceivers.append({QPointer<QObject>(context), std::move(receiver)});
}

void ProfilerDataSelection::emitPsvData(PSVModelItem *current, PSVModelItem *baseline)
{
    emit psvDataChanged(current, baseline);
    for (int i = 0; handPsvData(i, current, baseline); ++i) {
    }
}

bool ProfilerDataSelection::handPsvData(int receiver, PSVModelItem *current,
                                        PSVModelItem *baseline)
{
    if (receiver >= mPsvDataReceivers.size())
        return false;
    // A copy: the receiver may add another.
    const auto entry = mPsvDataReceivers.at(receiver);
    if (entry.first)
        entry.second(current, baseline);
    return true;
}

void ProfilerDataSelection::emitSelectionChangedSignals()
{
    const bool currentAll = mCurrentModels->isSelectingAll();
    const bool baselineAll = mBaselineModels->isSelectingAll();
    emit selectionChanged(mCurrentProfile.data(), currentAll, mBaselineProfile.data(), baselineAll);
    emit selectionChanged(this, currentAll, baselineAll);
    emit selectionChanged(mCurrentModels->startIndex(), mCurrentModels->endIndex(),
                          mBaselineModels->startIndex(), mBaselineModels->endIndex());
}

int ProfilerDataSelection::sideSampleCount(LumDiffProfile profile) const
{
    const ProfilerData *data = profilerData(profile);
    return data ? data->numSamples() : 0;
}

bool ProfilerDataSelection::selectAll(int currentCores, int baselineCores, bool force)
{
    try {
        if (currentCores == -1)
            currentCores = mCurrentModels->coresPerProcess();
        if (baselineCores == -1)
            baselineCores = mBaselineModels->coresPerProcess();
        return select(0, sideSampleCount(LumDiffProfile::Current) - 1, 0,
                      sideSampleCount(LumDiffProfile::Baseline) - 1, currentCores, baselineCores,
                      force);
    } catch (Exception *exception) {
        emit reportException(exception);
        return false;
    }
}

void ProfilerDataSelection::selectTimeRange(qint64 startMs, qint64 endMs)
{
    if (deferWhileBuilding([this, startMs, endMs] { selectTimeRange(startMs, endMs); }))
        return;
    try {
        const LumDiffData &diff = *mLumDiffData;
        select(diff.currentSampleIndexAtDisplayTime(startMs),
               diff.currentSampleIndexAtDisplayTime(endMs),
               diff.baselineSampleIndexAtDisplayTime(startMs),
               diff.baselineSampleIndexAtDisplayTime(endMs), mCurrentModels->coresPerProcess(),
               mBaselineModels->coresPerProcess(), false);
    } catch (Exception *exception) {
        emit reportException(exception);
    }
}

void ProfilerDataSelection::setCoresPerProcess(int coresPerProcess)
{
    // Cores below one scale nothing: the request is dropped.
    if (coresPerProcess < 1)
        return;
    if (deferWhileBuilding([this, coresPerProcess] { setCoresPerProcess(coresPerProcess); }))
        return;
    if (mSelectionChanging)
        return;
    const int currentStart = mCurrentModels->startIndex();
    const int currentEnd = mCurrentModels->endIndex();
    const int baselineStart = mBaselineModels->startIndex();
    const int baselineEnd = mBaselineModels->endIndex();
    try {
        // The whole-run glyphs follow the new scaling; then the range again.
        selectAll(coresPerProcess, coresPerProcess, false);
        const auto range = [=] {
            try {
                select(currentStart, currentEnd, baselineStart, baselineEnd, coresPerProcess,
                       coresPerProcess, false);
            } catch (Exception *exception) {
                emit reportException(exception);
            }
        };
        // After the whole run's build, when a worker makes it.
        if (!deferWhileBuilding(range))
            range();
    } catch (Exception *exception) {
        emit reportException(exception);
    }
}

void ProfilerDataSelection::setViewMode(LUMViewMode::Enum mode)
{
    if (deferWhileBuilding([this, mode] { setViewMode(mode); }))
        return;
    if (mode == mViewMode || mSelectionChanging)
        return;
    mViewMode = mode;
    forceRegenerate();
}

void ProfilerDataSelection::cancelSourceLinesTask()
{
    mSourceLinesSuppressed = true;
    if (mSourceLinesProgress) {
        mSourceLinesProgress->cancel();
        mSourceLinesProgress.reset();
    }
    mSourceLinesSuppressed = false;
}

void ProfilerDataSelection::forceRegenerate()
{
    if (deferWhileBuilding([this] { forceRegenerate(); }))
        return;
    if (mSelectionChanging)
        return;
    cancelSourceLinesTask();
    try {
        select(mCurrentModels->startIndex(), mCurrentModels->endIndex(),
               mBaselineModels->startIndex(), mBaselineModels->endIndex(),
               mCurrentModels->coresPerProcess(), mBaselineModels->coresPerProcess(), true);
        recreateSourceLinesCache();
    } catch (Exception *exception) {
        emit reportException(exception);
    }
}

void ProfilerDataSelection::forceRegenerateAllSelection()
{
    if (deferWhileBuilding([this] { forceRegenerateAllSelection(); }))
        return;
    if (mSelectionChanging)
        return;
    // The whole run's glyphs are rebuilt with the range, as a select builds
    // (on a worker when there are workers).
    const bool wholeRunGlyphs = !isSelectingAll();
    cancelSourceLinesTask();
    try {
        selectRanges(mCurrentModels->startIndex(), mCurrentModels->endIndex(),
                     mBaselineModels->startIndex(), mBaselineModels->endIndex(),
                     mCurrentModels->coresPerProcess(), mBaselineModels->coresPerProcess(), true,
                     wholeRunGlyphs);
        recreateSourceLinesCache();
    } catch (Exception *exception) {
        emit reportException(exception);
    }
}

void ProfilerDataSelection::setBaselineDataViewEnabled(bool enabled, bool force)
{
    const bool changed = enabled != mBaselineDataViewEnabled;
    mBaselineDataViewEnabled = enabled;
    if (changed || force)
        emit baselineDataViewChanged(enabled);
}

void ProfilerDataSelection::configChanged(const QString &key)
{
    if (!mCurrentProfile)
        return;
    if (key == EditorConfig::EDITOR) {
        const KIVConfig *config = KIVConfig::getInstance();
        const EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
        mCurrentModels->editorConfigChanged(editor);
        mBaselineModels->editorConfigChanged(editor);
        mSpeModels->editorConfigChanged(editor);
    }
    emitSelectionChangedSignals();
}

// ---- Queries ----

bool ProfilerDataSelection::isLoaded(LumDiffProfile profile) const
{
    return profilerData(profile) != nullptr;
}

ProfilerDataSelectionModels &ProfilerDataSelection::bundle(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? *mBaselineModels : *mCurrentModels;
}

const SelectionTimeGlyphs &ProfilerDataSelection::wholeRangeGlyphs(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineWholeRangeGlyphs
                                               : mCurrentWholeRangeGlyphs;
}

ProfilerData *ProfilerDataSelection::currentProfilerData() const
{
    return mCurrentProfile.data();
}

ProfilerData *ProfilerDataSelection::baselineProfilerData() const
{
    return mBaselineProfile.data();
}

ProfilerData *ProfilerDataSelection::profilerData(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineProfile.data() : mCurrentProfile.data();
}

int ProfilerDataSelection::currentStartSampleIndex() const
{
    return mCurrentModels->startIndex();
}

int ProfilerDataSelection::currentEndSampleIndex() const
{
    return mCurrentModels->endIndex();
}

int ProfilerDataSelection::baselineStartSampleIndex() const
{
    return mBaselineModels->startIndex();
}

int ProfilerDataSelection::baselineEndSampleIndex() const
{
    return mBaselineModels->endIndex();
}

int ProfilerDataSelection::currentCoresPerProcess() const
{
    return mCurrentModels->coresPerProcess();
}

int ProfilerDataSelection::baselineCoresPerProcess() const
{
    return mBaselineModels->coresPerProcess();
}

bool ProfilerDataSelection::isSelectingAll() const
{
    if (!mCurrentProfile)
        return true;
    return mCurrentModels->isSelectingAll() && mBaselineModels->isSelectingAll();
}

bool ProfilerDataSelection::isSelectingAll(LumDiffProfile profile) const
{
    return bundle(profile).isSelectingAll();
}

DataScope::Enum ProfilerDataSelection::dataScopeForCurrentViewMode() const
{
    switch (mViewMode) {
    case LUMViewMode::MainThreadOnly:
        return DataScope::MainThreadOnly;
    case LUMViewMode::OpenMP:
        return DataScope::OpenMP;
    default:
        return DataScope::Threads;
    }
}

MultiSamplePSVModelRootItem *ProfilerDataSelection::psvModel() const
{
    return mCurrentModels->psvModel();
}

PSVModelItem *ProfilerDataSelection::ompRegionPsvModel()
{
    return mCurrentModels->ompRegionPsvModel();
}

PSVModelItem *ProfilerDataSelection::functionsModel()
{
    return mCurrentModels->functionsModel();
}

PSVModelItem *ProfilerDataSelection::gpuPsvModel()
{
    return mCurrentModels->gpuPsvModel();
}

PSVModelItem *ProfilerDataSelection::gpuMemPsvModel()
{
    return mCurrentModels->gpuMemPsvModel();
}

LibraryTabModel *ProfilerDataSelection::libraryTabModel()
{
    return mCurrentModels->libraryTabModel();
}

MetricModel *ProfilerDataSelection::metricModel(LumDiffProfile profile, const QString &id) const
{
    return bundle(profile).metricModel(id);
}

FileProfileModel *ProfilerDataSelection::fileProfileModel(const QString &path)
{
    if (!mNomenclature)
        return nullptr;
    return mCurrentModels->fileProfileModel(path, dataScopeForCurrentViewMode(), this,
                                            mNomenclature.data());
}

QSharedPointer<OptimisationRemarksModel>
ProfilerDataSelection::optimisationRemarksModel(const QString &path) const
{
    if (path.isEmpty() || !mCurrentProfile)
        return {};
    return mCurrentProfile->optimisationRemarksModel(path);
}

SelectionTimeGlyphs ProfilerDataSelection::selectingAllTimeGlyphs(LumDiffProfile profile) const
{
    return wholeRangeGlyphs(profile);
}

CpuTimeGlyphData ProfilerDataSelection::coreUsageTimeGlyph(LumDiffProfile profile) const
{
    return wholeRangeGlyphs(profile).cpuFor(mViewMode == LUMViewMode::OpenMP ? DataScope::OpenMP
                                                                             : DataScope::Threads);
}

CpuTimeGlyphData ProfilerDataSelection::mainThreadTimeGlyph(LumDiffProfile profile) const
{
    return wholeRangeGlyphs(profile).cpuFor(DataScope::MainThreadOnly);
}

namespace {

DataScope::Enum scopeOfViewMode(LUMViewMode::Enum mode)
{
    switch (mode) {
    case LUMViewMode::Threads:
        return DataScope::Threads;
    case LUMViewMode::OpenMP:
        return DataScope::OpenMP;
    default:
        return DataScope::MainThreadOnly;
    }
}

} // namespace

CpuTimeGlyphData ProfilerDataSelection::getTimeGlyphData(LUMViewMode::Enum mode,
                                                         LumDiffProfile profile) const
{
    return wholeRangeGlyphs(profile).cpuFor(scopeOfViewMode(mode));
}

RegionsTimeGlyphData ProfilerDataSelection::getRegionsTimeGlyphData(LUMViewMode::Enum mode,
                                                                    LumDiffProfile profile) const
{
    return wholeRangeGlyphs(profile).regionsFor(scopeOfViewMode(mode));
}

GpuTimeGlyphData ProfilerDataSelection::gpuActivityTimeGlyph(LumDiffProfile profile) const
{
    return wholeRangeGlyphs(profile).gpu;
}

GpuMemoryTransferTimeGlyphData
ProfilerDataSelection::gpuMemoryTransferTimeGlyph(LumDiffProfile profile) const
{
    return wholeRangeGlyphs(profile).gpuMemoryTransfer;
}

QDateTime ProfilerDataSelection::samplerStartTime(LumDiffProfile profile) const
{
    if (profile != LumDiffProfile::Current && profile != LumDiffProfile::Baseline)
        return QDateTime();
    const ProfilerData *data = profilerData(profile);
    return data ? data->samplerStartTime() : QDateTime();
}

QDateTime ProfilerDataSelection::jobStartTime(LumDiffProfile profile) const
{
    if (profile != LumDiffProfile::Current && profile != LumDiffProfile::Baseline)
        return QDateTime();
    const ProfilerData *data = profilerData(profile);
    return data ? data->jobStartTime() : QDateTime();
}

bool ProfilerDataSelection::isGpuProfilingEnabled(LumDiffProfile profile) const
{
    const ProfilerData *data = profilerData(profile);
    return data && data->gpuProfilingEnabled();
}

bool ProfilerDataSelection::hasGpuKernelInAnySample(LumDiffProfile profile) const
{
    const ProfilerData *data = profilerData(profile);
    return data && data->gpuUsed();
}

bool ProfilerDataSelection::hasThreadAffinityData() const
{
    return mCurrentProfile && mCurrentProfile->hasThreadAffinityData();
}

bool ProfilerDataSelection::hasMpiCommMatrixData() const
{
    return mCurrentProfile && mCurrentProfile->hasMpiCommMatrixData();
}

bool ProfilerDataSelection::hasMpiCallMetrics() const
{
    if (!mCurrentProfile)
        return false;
    QSet<QString> calls = mCurrentProfile->getMpiCallMetrics().calls();
    calls.remove(QStringLiteral("point-to-point"));
    calls.remove(QStringLiteral("collective"));
    return !calls.isEmpty();
}
