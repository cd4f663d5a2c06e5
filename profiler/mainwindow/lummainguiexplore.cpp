#include "profiler/mainwindow/lummaingui.h"

#include "common/config/saveable.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/autosavewriter.h"
#include "common/plist/parallelstackviewmodel.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/localportal.h"
#include "common/portal/portal.h"
#include "common/projectfiles/internaldirsdialog.h"
#include "common/projectfiles/projectfiles.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/tasks/ui/backgroundtaskprogressdialog.h"
#include "common/startup/argparser.h"
#include "common/utils/syscalls.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "profiler/mainwindow/spetableswidget.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/panel/multisamplepsvmodelprogresswidget.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumgpumemorytransferparallelstackview.h"
#include "profiler/views/lumgpuparallelstackview.h"
#include "profiler/views/lumparallelstackview.h"

#include <QAction>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>

#include <utility>

namespace {

bool isExportRun(const ArgParser *parser)
{
    const auto *profiler = qobject_cast<const LUMArgParser *>(parser);
    return profiler && profiler->isExport();
}

} // namespace

bool LUMMainGUI::consoleProgressWanted()
{
    return sc_isatty(1) && isExportRun(ArgParser::commandLine);
}

bool LUMMainGUI::showExploreWidgets(ProfilerData *data, ProfilerData *baselineData)
{
    // A profile shown: a later failed load has nothing older to open again.
    mReopenAfterFailedLoad.clear();
    mExploring = true;
    updateWindowTitle(QString());
    mIndexWaitTimer.stop();
    // A run without a user takes the profile once for all its steps: a
    // selection that holds it already keeps it.
    mExploreKeepsSelection = !isCommandLineInteractive() && holdsProfiles(data, baselineData);
    if (mProfilerDataSelection && !mExploreKeepsSelection)
        mProfilerDataSelection->setProfilerData(nullptr, nullptr, nullptr, QString());
    ProjectFilesIndex *index = getFileIndex();
    if (index) {
        index->clear(ProjectFilesIndex::ClearDebugInfo);
        index->setInclusionMode(ProjectFilesIndex::DebugInfoFiles);
    }
    if (!data || !mProfilerDataSelection)
        return false;

    if (autoSessionsEnabled())
        loadAutoSavedSession(data->target());

    // The program's entry point names the file opened first: one file at
    // most.
    QStringList entryFiles;
    for (const Position &position : data->entryFunctionPositions()) {
        if (!position.file.isEmpty()) {
            entryFiles.append(position.file);
            break;
        }
    }
    mExploreEntryFileFound = !entryFiles.isEmpty();
    if (index) {
        index->addTarget(data->target());
        // A Python run's program is its script, named as the run was started:
        // relative to the folder the run was in, where its profile is saved.
        // The sources are looked for beside it, as beside any program.
        const QString profileFolder = PathString(data->sourceLumFile()).path();
        const QString script = data->pythonRootScriptname();
        if (!script.isEmpty()) {
            index->addTarget(PathString::isRelative(script) && !profileFolder.isEmpty()
                                     ? PathString::filePath(profileFolder, script)
                                     : script);
        }
        // A source named relatively (to the folder its build ran in), or no
        // longer where the profile names it (a profile kept beside its
        // sources, moved with them), is looked for beside the profile too.
        if (!profileFolder.isEmpty())
            index->addProfileDirectory(profileFolder);
        index->setEntryPointFiles(entryFiles);
        index->addDebugFiles(data->debugFileSet());
        index->addDebugFiles(data->profileFileSet());
    }

    mExploreData = data;
    mExploreBaselineData = baselineData;
    // Nobody waits for the sources in a run without a user: its exports
    // read the profile alone.
    if (index && index->isBusy() && isCommandLineInteractive()) {
        if (mLoadLumFilePage) {
            // The load page shows the index's progress meanwhile; the wait
            // never blocks the event loop.
            if (!mIndexWaitTimer.isActive()) {
                mIndexWaitTimer.setInterval(100);
                connect(&mIndexWaitTimer, &QTimer::timeout, this, &LUMMainGUI::waitForIndexTick,
                        Qt::UniqueConnection);
            }
            mIndexWaitTimer.start();
            return true;
        }
        // The set-up goes on under the index's please-wait window.
        if (std::unique_ptr<BackgroundTaskProgressDialog> dialog
            = index->createPleaseWaitDialog(ProjectFilesIndex::SearchSourceFiles)) {
            BackgroundTaskProgressDialog *wait = dialog.release();
            connect(wait, &QDialog::finished, wait, &QObject::deleteLater);
            wait->open();
        }
    }
    return finishExploreSetUp();
}

void LUMMainGUI::showExploreTrees(ProfilerData *data)
{
    // A GPU view or its empty label, as the built trees have kernels or not.
    if (data->gpuUsed()) {
        showGpuDock(mGpuPSVDock, mGpuView,
                    tr("No GPU kernels were recorded.\n Note that very short running kernels may "
                       "not be profiled."),
                    QStringLiteral("mGpuPSVDockWidgetEmptyLabel"));
        if (data->cudaMemcpyAnalysisEnabled())
            showGpuDock(mGpuMemPSVDock, mGpuMemView,
                        tr("No memory transfer analysis data was recorded."), QString());
    }

    // The regions row in every preset once the timeline has the built
    // selection's rows.
    if (mMetricViewWidget && data->getFootprintsHashTable().numberOfAttributesUsed() != 0)
        mMetricViewWidget->setShowRegionsBigGlyphInAllPresets(true);

    const bool omp = mProfilerDataSelection->hasOmpInAnySample();
    emit hasOmpDetermined(omp);
    if (omp && mOmpRegionsPSVDock) {
        mWindow.setDockWidgetVisible(mOmpRegionsPSVDock, true);
        mOmpRegionsPSVDock->setEnabled(true);
    }

    if (data->isOmpRegionDetectionUncertain()
        && mProfilerDataSelection->hasOmpRegionsInAnySample()
        && mProfilerDataSelection->viewMode() != LUMViewMode::OpenMP)
        mProfilerDataSelection->setViewMode(LUMViewMode::OpenMP);

    updateViewModeEnabledStatus(true);

    const std::pair<QDockWidget *, LUMParallelStackView *> hottest[] = {
            {mPSVDock, mPthreadView},
            {mMainThreadOnlyPSVDock, mMainThreadOnlyView},
            {mOmpPSVDock, mOmpView}};
    for (const auto &[dock, view] : hottest) {
        if (dock && view && dock->isEnabled()) {
            view->selectHottestFrame();
            break;
        }
    }

    if (const ArgParser *parser = argParser(); parser && parser->hasJumpTo())
        applyJumpToArgument();

    warnIfPgiWithoutRegions(*data);
}

void LUMMainGUI::waitForIndexTick()
{
    if (!mLoadLumFilePage || mLoadLumFilePage->cancelled() || !mExploreData) {
        mIndexWaitTimer.stop();
        mExploreData = nullptr;
        mExploreBaselineData = nullptr;
        mExploring = false;
        if (mWorkflow)
            QMetaObject::invokeMethod(mWorkflow.get(), &LUMWorkflow::endExplorePhase,
                                      Qt::QueuedConnection);
        return;
    }
    ProjectFilesIndex *index = getFileIndex();
    if (index && index->isBusy())
        return;
    mIndexWaitTimer.stop();
    finishExploreSetUp();
}

void LUMMainGUI::loadAutoSavedSession(const QString &target)
{
    Portal *portal = Portal::getSourceCodeReaderInstance();
    if (!portal)
        return;
    const QString base = autoSaveSessionFileName(QStringList(target));
    if (base.isEmpty())
        return;
    const QString name = base + mLUMSessionFilePostfix;
    QString text;
    // This host's file may still be on its way to the disk: what was last
    // given for it is what the file holds.
    const bool pending
            = qobject_cast<LocalPortal *>(portal) && AutoSaveWriter::takePending(name, &text);
    if (!pending && portal->readTextFile(name, text) != 0)
        return;
    // Read once: a session that fails on it must not meet it again.
    portal->removeFile(name);
    Saveable::loadSettings(text, Saveable::LoadEarly, QString(), true);
    Saveable::loadSettings(text, Saveable::LoadLate, QString(), true);
}

bool LUMMainGUI::finishExploreSetUp()
{
    ProfilerData *data = mExploreData;
    ProfilerData *baselineData = mExploreBaselineData;
    mExploreData = nullptr;
    mExploreBaselineData = nullptr;
    if (!data || !mProfilerDataSelection)
        return false;
    ProjectFilesIndex *index = getFileIndex();

    // Asked only when the index knows directories to choose from: the
    // suite's own files (a build tree's examples among them) and sources
    // known by a relative name only give none.
    const ProjectFilesNode *dirs = index ? index->getInternalDirsRoot() : nullptr;
    const bool askInternalDirs = index && !index->hasInternalFiles()
            && index->hasDebugFileList() && dirs && dirs->dirCount() > 0
            && !isExportRun(argParser());

    connect(this,
            qOverload<const QString &, ProfilerData::WriteMode>(&LUMMainGUI::saveProfileFile), data,
            &ProfilerData::writeToFile,
            Qt::UniqueConnection);
    if (mIODock)
        mIODock->setEnabled(true);

    const bool kept = std::exchange(mExploreKeepsSelection, false);
    // A run without a user that holds the selection for its steps keeps its
    // mode as well: a new mode rebuilds every tree, and what the steps read
    // of the display (the whole-run glyphs and totals) is the same in each.
    if (!kept)
        mProfilerDataSelection->setViewMode(getDefaultViewMode(LUMViewMode::OpenMP, data));
    // With a user the trees and the report are built on workers while the
    // display stands; without one what follows needs them at once.
    mProfilerDataSelection->setWorkersEnabled(mTreesBuiltInBackground
                                              && isCommandLineInteractive());
    if (!kept && !setProfilerData(data, baselineData))
        return false;

    clearWidgets();
    if (mWelcomeStack)
        mWelcomeStack->show();
    if (EditorManager *editors = getEditorManager())
        editors->showEditors();
    hideWelcomePage();

    if (mOutputView)
        mOutputView->setTargetInputViewVisible(false);
    if (mIODock) {
        if (mOutputView && mIODock->widget() != mOutputView)
            mIODock->setWidget(mOutputView);
        mIODock->setWindowModified(false);
    }

    updateMetricSummary();

    if (mMetricsDock) {
        mWindow.setDockWidgetVisible(mMetricsDock, true);
        mMetricsDock->setEnabled(true);
        setMetricViewHidden(false);
        doMetricDetailsSizeChanged();
    }

    if (mProjectFilesDock) {
        mWindow.setDockWidgetVisible(mProjectFilesDock, true);
        mProjectFilesDock->setEnabled(true);
    }

    auto showDock = [this](QDockWidget *dock) {
        if (!dock)
            return;
        mWindow.setDockWidgetVisible(dock, true);
        dock->setEnabled(true);
    };
    showDock(mFunctionsDock);
    if (mFunctionsDock)
        mFunctionsDock->raise();
    showDock(mPSVDock);
    if (mPthreadView) {
        mPthreadView->show();
        mPthreadView->setEnabled(true);
    }
    showDock(mOmpPSVDock);
    showDock(mMainThreadOnlyPSVDock);
    showDock(mLibraryDock);

    const bool regions = data->getFootprintsHashTable().numberOfAttributesUsed() != 0;
    if (regions) {
        showDock(mRegionsDock);
        if (mMetricViewWidget)
            mMetricViewWidget->setShowRegionsBigGlyphInAllPresets(true);
    }
    if (mRegionsViewEnabledAction) {
        mRegionsViewEnabledAction->setEnabled(regions);
        mRegionsViewEnabledAction->setVisible(regions);
    }

    if (data->hasSpeTables())
        showDock(mSpeTablesWidget);
    if (data->hasLineMetrics())
        showDock(mLineInformationWidget);

    const ProfilerData *current = mProfilerDataSelection->currentProfilerData();
    if (current && current->hasSpeTables() && mSpeStatus.label) {
        mWindow.statusBar()->addPermanentWidget(mSpeStatus.label, 0);
        mSpeStatus.label->show();
    }

    QObject::disconnect(mExploreTreesConnection);
    if (mProfilerDataSelection->isBuilding()) {
        mExploreTreesConnection = connect(
                mProfilerDataSelection, &ProfilerDataSelection::selectionBuilt, this,
                [this, profile = QPointer<ProfilerData>(data)](bool completed) {
                    QObject::disconnect(mExploreTreesConnection);
                    if (completed && profile && mExploring
                        && mProfilerDataSelection->currentProfilerData() == profile) {
                        showExploreTrees(profile);
                        // The docks the trees show (OpenMP regions, GPU)
                        // belong to the layout the profile opened with.
                        mExploreWindowState = mWindow.saveState(ExploreWindowStateVersion);
                    }
                });
    } else {
        showExploreTrees(data);
    }

    if (mIODock)
        mWindow.setDockWidgetVisible(mIODock, true);

    mExploreWindowState = mWindow.saveState(ExploreWindowStateVersion);

    if (!mExploreEntryFileFound)
        openHelpFileIfNoOthersFound();

    emit loadProfilePhaseFinished();
    emit explorePhaseStarted();

    // Asked without waiting for the answer once the display stands: the
    // dialog changes the index only when the user confirms it.
    ProjectFiles *files = getProjectFiles();
    if (askInternalDirs && files && index) {
        auto *dialog = new InternalDirsDialog(index, files);
        dialog->setObjectName(QStringLiteral("LUMMainGUI::internalDirsDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAllowCancel(false);
        connect(dialog, &InternalDirsDialog::launchAssistant, files,
                &ProjectFiles::launchAssistant);
        dialog->open();
    }
    return true;
}

void LUMMainGUI::showGpuDock(FeatureDockWidget *dock, LUMGpuCallTreeView *view,
                             const QString &emptyText, const QString &labelName)
{
    if (!dock || !view)
        return;
    QWidget *previous = dock->widget();
    const QString title = dock->windowTitle();
    if (view->psvModel() && view->psvModel()->rowCount(QModelIndex()) > 0) {
        view->setEnabled(true);
        if (previous != view)
            dock->setWidget(view);
    } else {
        view->setEnabled(false);
        auto *label = new QLabel(emptyText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setWordWrap(true);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        if (!labelName.isEmpty())
            label->setObjectName(labelName);
        dock->setWidget(label);
        // The view stays the dock's child for the next profile.
        if (previous == view)
            view->hide();
    }
    // A label of an earlier profile is not kept.
    if (previous && previous != view && previous != dock->widget())
        previous->deleteLater();
    if (dock->widget() == view)
        view->show();
    dock->setWindowTitle(title);
    mWindow.setDockWidgetVisible(dock, true);
    dock->setEnabled(true);
}

void LUMMainGUI::warnIfPgiWithoutRegions(const ProfilerData &data)
{
    if (!data.ompRuntimes().contains(OmpRuntime::PGI) || !mProfilerDataSelection
        || !mProfilerDataSelection->hasOmpInAnySample()
        || mProfilerDataSelection->hasOmpRegionsInAnySample())
        return;
    OfflineBoxes::warningMsgNonBlock(
            &mWindow, tr("OpenMP Instrumentation"),
            tr("<html>OpenMP Instrumentation was not used for this run. OpenMP regions have not "
               "been detected.<br><br>When compiling OpenMP programs using the PGI compiler you "
               "must pass the <tt>-Bdynamic</tt> command line argument to the compiler when "
               "linking dynamically.</html>"),
            QString());
}

void LUMMainGUI::endExplorationPhase()
{
    QObject::disconnect(mExploreTreesConnection);
    // A set-up still waiting for the index has nothing left to show.
    mIndexWaitTimer.stop();
    mExploreData = nullptr;
    mExploreBaselineData = nullptr;
    QLabel *label = mSpeStatus.label;
    if (label && label->parentWidget() == mWindow.statusBar() && label->isVisible())
        mWindow.statusBar()->removeWidget(label);
    if (mMetricViewWidget)
        mMetricViewWidget->clearMetricsAndPresets();
}

void LUMMainGUI::directWorkflowToStartProfilingSession(VSystem2 *session)
{
    if (!mWorkflow || !mPreloads)
        return;
    const ProfilerData::SamplerType sampler = mPreloads->hasTargetStaticLinkedSampler()
            ? ProfilerData::StaticSampler
            : ProfilerData::SharedSampler;
    ProfilerData::WrapperType wrapper = ProfilerData::SharedWrapper;
    if (mPreloads->hasTargetStaticLinkedWrapper())
        wrapper = ProfilerData::StaticWrapper;
    else if (mPreloads->usedPrecompiledWrapper())
        wrapper = ProfilerData::PrecompiledWrapper;
    mWorkflow->constructAndRunProfilerSystem(session, sampler, wrapper,
                                             mPreloads->isTargetStaticLinked());
}

void LUMMainGUI::addConfigSummaryToProfilerData(ProfilerData &data)
{
    const std::unique_ptr<ConfigSummary> summary = createConfigSummary(true);
    if (!summary)
        return;
    data.setPrologue(summary->toListing());
    data.setCommandLine(summary->getCommandLine());
}

void LUMMainGUI::showMultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *current,
                                                       MultiSamplePSVModelProgress *baseline)
{
    if (mLoadLumFilePage) {
        mLoadLumFilePage->setMultiSamplePSVModelProgress(current, baseline);
        return;
    }
    if (!current && !baseline)
        return;
    auto *widget = new MultiSamplePSVModelProgressWidget(current, baseline, &mWindow,
                                                         consoleProgressWanted());
    widget->setObjectName(QStringLiteral("LUMMainGUI::mMultiSamplePSVModelProgressWidget"));
    const QRect frame = mWindow.frameGeometry();
    widget->move((frame.left() + frame.right() - widget->width()) / 2,
                 (frame.top() + frame.bottom() - widget->height()) / 2);
    widget->startTimer();
}

void LUMMainGUI::onViewModeStatusChanged()
{
    if (!mProfilerDataSelection)
        return;
    LUMViewMode::Enum mode = LUMViewMode::MainThreadOnly;
    if (mProfilerDataSelection->hasOmpInAnySample() && mOpenMPViewAction->isChecked())
        mode = LUMViewMode::OpenMP;
    else if (mThreadsViewAction->isChecked())
        mode = LUMViewMode::Threads;
    if (mode == mProfilerDataSelection->viewMode())
        return;
    mProfilerDataSelection->setViewMode(mode);
    updateViewModeEnabledStatus(true);
    updateMetricSummary();
}
