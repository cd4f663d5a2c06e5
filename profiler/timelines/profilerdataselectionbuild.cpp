#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/profilerdataselection_p.h"

#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/profilework.h"
#include "profiler/timelines/profilerdataselectionmodels.h"
#include "profiler/views/model/fileprofilemodel.h"

#include <QSignalBlocker>
#include <QTimer>

// A selection built off the GUI thread: the bundles of the changed ranges
// are merged on a worker that reads only the profiles, the policy and
// copies taken beforehand; then each announced stage is emitted in a turn
// of the event loop of its own, so that the window keeps answering. The
// profiles hold the build until its last stage: a profile that goes has
// the worker cancelled, or the stages left emitted at once.

void ProfilerDataSelection::cancelQuietly(MultiSamplePSVModelProgress &progress)
{
    // The displays are not told: some let events in as they show a change,
    // and the cancel comes as the work ends, often as its profile goes.
    const QSignalBlocker quiet(&progress);
    progress.cancel();
}

bool ProfilerDataSelection::selectOnWorker(const Change &change)
{
    auto build = std::make_unique<Build>(*this);
    Build &b = *build;
    static quint64 lastSerial = 0;
    b.serial = ++lastSerial;
    b.change = change;
    b.scope = dataScopeForCurrentViewMode();
    b.context = MergedTreeContext::take(mProjectFilesIndex.data());
    b.sourceLines = mSourceLinesCache;
    if (mBaselineProfile && change.baselineRangeChanged)
        b.progress.baseline = new MultiSamplePSVModelProgress(this);
    if (mCurrentProfile && change.currentRangeChanged)
        b.progress.current = new MultiSamplePSVModelProgress(this);
    if (change.baselineRangeChanged) {
        b.baselineReplacement = std::make_unique<ProfilerDataSelectionModels>(
            mBaselineProfile.data(), change.baselineStart, change.baselineEnd, change.cores[1],
            b.scope, mCurrentProfile.data());
    }
    if (change.currentRangeChanged) {
        b.currentReplacement = std::make_unique<ProfilerDataSelectionModels>(
            mCurrentProfile.data(), change.currentStart, change.currentEnd, change.cores[0],
            b.scope, mBaselineProfile.data());
    }
    if (change.wholeRunGlyphs) {
        b.wholeRunBaseline = wholeRunBundle(LumDiffProfile::Baseline, change.cores[1], b.scope);
        b.wholeRunCurrent = wholeRunBundle(LumDiffProfile::Current, change.cores[0], b.scope);
    }
    const RegionsCategorisationPolicy *policy = mRegionsPolicy.get();
    b.work = std::make_unique<ProfileWork>(
        [&b, policy] {
            // The whole runs first, for their time glyphs only.
            if (b.wholeRunBaseline) {
                b.wholeRunBaseline->build(b.context, policy, b.progress.baseline,
                                          ProfilerDataSelectionModels::TIME_GLYPHS_BUILD);
                if (b.progress.baseline && b.progress.baseline->isCancelled())
                    return;
            }
            if (b.wholeRunCurrent) {
                b.wholeRunCurrent->build(b.context, policy, b.progress.current,
                                         ProfilerDataSelectionModels::TIME_GLYPHS_BUILD);
                if (b.progress.current && b.progress.current->isCancelled())
                    return;
            }
            // A sample without its tree is reported through the profile
            // and leaves an empty tree.
            if (b.baselineReplacement) {
                b.baselineReplacement->build(b.context, policy, b.progress.baseline,
                                             ProfilerDataSelectionModels::FULL_BUILD);
            }
            if (b.progress.baseline && b.progress.baseline->isCancelled())
                return;
            if (b.currentReplacement) {
                b.currentReplacement->build(b.context, policy, b.progress.current,
                                            ProfilerDataSelectionModels::FULL_BUILD);
                b.currentReplacement->addSourceLines(b.sourceLines);
                // The views sort and filter by these sums as they take the
                // trees; worked out here, they are read there.
                if (!(b.progress.current && b.progress.current->isCancelled())) {
                    for (PSVModelItem *tree : {static_cast<PSVModelItem *>(
                                                   b.currentReplacement->psvModel()),
                                               b.currentReplacement->functionsModel()}) {
                        if (const MultiSamplePSVModelItem *node
                            = MultiSamplePSVModelItem::fromItem(tree))
                            node->cacheSortHits();
                    }
                }
            }
        },
        [this, serial = b.serial] {
            if (!mBuild || mBuild->serial != serial)
                return;
            mBuild->step = 0;
            buildStep();
        });
    b.work->setCancelHook([&b] {
        for (MultiSamplePSVModelProgress *p : {b.progress.current, b.progress.baseline}) {
            if (p)
                cancelQuietly(*p);
        }
    });
    b.work->readsProfile(mCurrentProfile.data());
    b.work->readsProfile(mBaselineProfile.data());
    b.hold(mCurrentProfile.data());
    b.hold(mBaselineProfile.data());

    mSelectionChanging = true;
    mBuild = std::move(build);
    emit regeneratingMultiSamplePSVModelItem(mBuild->progress.current, mBuild->progress.baseline);
    // A receiver may have ended the build already (its profile went).
    if (mBuild)
        mBuild->work->start();
    return true;
}

void ProfilerDataSelection::buildStep()
{
    if (!mBuild)
        return;
    Build &b = *mBuild;
    // A receiver that lets events in may meet the next stage's call.
    if (b.inStep)
        return;
    const Change &c = b.change;
    Progress &progress = b.progress;
    const bool cancelled = (progress.current && progress.current->isCancelled())
        || (progress.baseline && progress.baseline->isCancelled());
    if (b.step <= 0 && cancelled) {
        endBuild(false);
        return;
    }
    b.inStep = true;
    if (b.step == 0) {
        if (c.baselineRangeChanged) {
            b.replacedBaseline = std::move(mBaselineModels);
            mBaselineModels = std::move(b.baselineReplacement);
        } else if (c.baselineCoresChanged) {
            mBaselineModels->setCoresPerProcess(c.cores[1]);
        }
        if (c.currentRangeChanged) {
            b.replacedCurrent = std::move(mCurrentModels);
            mCurrentModels = std::move(b.currentReplacement);
        } else if (c.currentCoresChanged) {
            mCurrentModels->setCoresPerProcess(c.cores[0]);
        }
        b.coresChanged = c.currentCoresChanged || c.baselineCoresChanged;
        b.wholeRange = !mCurrentProfile
            || (mCurrentModels->isSelectingAll() && mBaselineModels->isSelectingAll());
        if (b.wholeRange) {
            mBaselineWholeRangeGlyphs = mBaselineModels->timeGlyphs();
            mCurrentWholeRangeGlyphs = mCurrentModels->timeGlyphs();
            mMpiSeen = mCurrentModels->hasAnyMpi();
            mOmpSeen = mCurrentModels->hasAnyOmp();
            mOmpRegionsSeen = mCurrentModels->hasAnyOmpRegions();
        } else if (b.wholeRunCurrent) {
            mBaselineWholeRangeGlyphs
                = b.wholeRunBaseline ? b.wholeRunBaseline->timeGlyphs() : SelectionTimeGlyphs();
            mCurrentWholeRangeGlyphs = b.wholeRunCurrent->timeGlyphs();
        }
        b.wholeRunBaseline.reset();
        b.wholeRunCurrent.reset();
        if (c.baselineCoresChanged)
            b.droppedFileModels += mBaselineModels->takeFileProfileModels();
        if (c.currentCoresChanged)
            b.droppedFileModels += mCurrentModels->takeFileProfileModels();
        if (mRegionsPolicy && mCurrentModels->psvModel())
            mRegionsPolicy->updateRegionsModelData(*mCurrentModels->psvModel(), b.scope);
        setSelectionProgressGuiStateStart(stageCount, progress.current, progress.baseline);
        recalculateLumDiffFactorsForCurrentProfile();
        setSelectionProgressGuiStateStageComplete(0, QStringLiteral("PSV LumDiffData"),
                                                  progress.current, progress.baseline);
    }
    ProfilerDataSelectionModels &current = *mCurrentModels;
    ProfilerDataSelectionModels &baseline = *mBaselineModels;
    switch (b.step) {
    case 0:
        break;
    case 1:
        if (b.psvReceiversDone == 0)
            emit psvDataChanged(current.psvModel(), baseline.psvModel());
        // One receiver a turn: the stage goes on until each has its tree.
        if (handPsvData(b.psvReceiversDone, current.psvModel(), baseline.psvModel())
            && ++b.psvReceiversDone < mPsvDataReceivers.size()) {
            b.inStep = false;
            scheduleBuildStep();
            return;
        }
        setSelectionProgressGuiStateStageComplete(1, QStringLiteral("PSV model"),
                                                  progress.current, progress.baseline);
        break;
    case 2:
        emit ompRegionPsvDataChanged(current.ompRegionPsvModel(), baseline.ompRegionPsvModel());
        setSelectionProgressGuiStateStageComplete(2, QStringLiteral("OMP PSV model"),
                                                  progress.current, progress.baseline);
        break;
    case 3:
        emitSelectionChangedSignals();
        setSelectionProgressGuiStateStageComplete(3, QStringLiteral("selectionChanged"),
                                                  progress.current, progress.baseline);
        if (b.coresChanged)
            emit coresPerProcessChanged(current.coresPerProcess(), baseline.coresPerProcess());
        setSelectionProgressGuiStateStageComplete(4, QStringLiteral("CoresPerProcess"),
                                                  progress.current, progress.baseline);
        break;
    case 4:
        emit functionProfileDataScopeChanged(b.scope);
        emit functionProfileModelChanged(current.functionsModel(), baseline.functionsModel());
        emit hasCpuPowerDetermined(current.hasCpuPower(), baseline.hasCpuPower());
        setSelectionProgressGuiStateStageComplete(5, QStringLiteral("Functions model"),
                                                  progress.current, progress.baseline);
        break;
    case 5:
        emit libraryProfileDataScopeChanged(b.scope);
        emit libraryProfileModelChanged(current.libraryTabModel(), baseline.libraryTabModel());
        setSelectionProgressGuiStateStageComplete(6, QStringLiteral("Library model"),
                                                  progress.current, progress.baseline);
        break;
    case 6:
        emit gpuPsvDataChanged(current.gpuPsvModel(), baseline.gpuPsvModel());
        setSelectionProgressGuiStateStageComplete(7, QStringLiteral("GPU PSV model"),
                                                  progress.current, progress.baseline);
        emit gpuMemPsvDataChanged(current.gpuMemPsvModel(), baseline.gpuMemPsvModel());
        setSelectionProgressGuiStateStageComplete(8, QStringLiteral("GPU Memory Transfer PSV model"),
                                                  progress.current, progress.baseline);
        break;
    case 7:
        b.replacedCurrent.reset();
        b.replacedBaseline.reset();
        qDeleteAll(b.droppedFileModels);
        b.droppedFileModels.clear();
        setSelectionProgressGuiStateStageComplete(9, QStringLiteral("Deleting old models"),
                                                  progress.current, progress.baseline);
        break;
    default: {
        if (b.wholeRange)
            emit hasMpiDetermined(mMpiSeen);
        emit numSamplesChanged(
            mCurrentModels->hasData() ? mCurrentModels->numSelectedSamples() : 0,
            mCurrentProfile ? mCurrentProfile->getNumberOfProfiledRanks() : 0,
            mBaselineModels->hasData() ? mBaselineModels->numSelectedSamples() : -1,
            mBaselineProfile ? mBaselineProfile->getNumberOfProfiledRanks() : -1);
        setSelectionProgressGuiStateComplete(progress.current, progress.baseline);
        b.inStep = false;
        endBuild(true);
        return;
    }
    }
    b.inStep = false;
    ++b.step;
    scheduleBuildStep();
}

void ProfilerDataSelection::scheduleBuildStep()
{
    Build &b = *mBuild;
    const int turn = ++b.turn;
    // Only the latest call scheduled for this build goes on: a build
    // finished at once leaves its scheduled calls behind.
    QTimer::singleShot(0, this, [this, build = &b, turn] {
        if (mBuild.get() == build && build->turn == turn)
            buildStep();
    });
}

void ProfilerDataSelection::finishBuild()
{
    if (!mBuild || mBuild->inStep)
        return;
    if (mBuild->step < 0) {
        // Cancelled: its done ends the build without a stage.
        mBuild->work->finishReading();
        return;
    }
    // The views have some of the new models: they get the rest now.
    while (mBuild)
        buildStep();
}

void ProfilerDataSelection::endBuild(bool completed)
{
    std::unique_ptr<Build> build = std::move(mBuild);
    // A build ended before its worker (cancelled, or its profile gone) waits
    // for the worker, which fills the build's replacements.
    if (build->work && build->work->isRunning())
        build->work->abandon();
    build->letGo();
    // Replacements never shown go now; replaced models the views may still
    // hold go once the events that may reach those views are done.
    build->baselineReplacement.reset();
    build->currentReplacement.reset();
    if (build->replacedCurrent)
        build->replacedCurrent.release()->deleteLater();
    if (build->replacedBaseline)
        build->replacedBaseline.release()->deleteLater();
    for (FileProfileModel *model : qAsConst(build->droppedFileModels))
        model->deleteLater();
    for (MultiSamplePSVModelProgress *p : {build->progress.current, build->progress.baseline}) {
        if (p)
            p->deleteLater();
    }
    mSelectionChanging = false;
    // The work's thread has ended, but the work may be the caller (its
    // done): it is kept until the next build.
    if (build->work)
        build->work->setCancelHook(nullptr);
    mEndedBuildWork = std::move(build->work);
    build.reset();
    std::function<void()> then = std::move(mAfterSelection);
    mAfterSelection = nullptr;
    const QList<std::function<void()>> requests = std::exchange(mDeferredRequests, {});
    if (completed && then)
        then();
    emit selectionBuilt(completed);
    if (!completed)
        return;
    // In the order asked; one that starts another build waits for it.
    for (const std::function<void()> &request : requests)
        request();
}

bool ProfilerDataSelection::deferWhileBuilding(std::function<void()> request)
{
    if (!mBuild)
        return false;
    mDeferredRequests.append(std::move(request));
    return true;
}
