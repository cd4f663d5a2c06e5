/*
 * Decides which thread view a profile is shown in and brings the window into line with it.
 * Profiles enter through setProfilerData, which reads their report definition and hands both to
 * the profile selection. The view mode is kept in that selection too: setViewMode writes it after
 * getDefaultViewMode has fitted the request to the profile, and updateViewModeEnabledStatus reads
 * it back to set the actions, the stack docks and the thread mode button.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/mainwindow/toggleaction.h"

#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "profiler/mainwindow/spetableswidget.h"
#include "common/protocol/exception.h"
#include "profiler/affinity/threadaffinityexemplaranalyser.h"
#include "profiler/affinity/threadaffinityexemplarview.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumargparser.h"
#include "profiler/timelines/profilerdataselection.h"
#include "report/model/defaultmetrics.h"
#include "report/model/yardstickdefinitionloader.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <utility>

// Fits the wish to what the profile holds. OpenMP without OpenMP regions becomes Threads for a
// multithreaded profile with 8 cores per process and no GPU, but MainThreadOnly once a GPU was
// used. Without a profile, Threads and OpenMP both end as MainThreadOnly.
LUMViewMode::Enum LUMMainGUI::getDefaultViewMode(LUMViewMode::Enum requested,
                                                 const ProfilerData *profile) const
{
    // A view given on the command line overrides the caller's request, but still goes through the
    // checks below.
    if (const auto *parser = qobject_cast<const LUMArgParser *>(argParser())) {
        if (parser->getView() != LUMViewMode::Unset)
            requested = LUMViewMode::Enum(parser->getView());
    }
    const bool threads = profile && profile->hasMultipleThreads();
    const bool gpu = profile && profile->gpuUsed();
    switch (requested) {
    case LUMViewMode::Threads:
        return threads ? LUMViewMode::Threads : LUMViewMode::MainThreadOnly;
    case LUMViewMode::OpenMP:
        if (!profile)
            return LUMViewMode::MainThreadOnly;
        if (profile->hasOmpRegions())
            return LUMViewMode::OpenMP;
        if (gpu || !threads || profile->guessNumCoresPerProcess() <= 1)
            return LUMViewMode::MainThreadOnly;
        return LUMViewMode::Threads;
    case LUMViewMode::MainThreadOnly:
        return LUMViewMode::MainThreadOnly;
    default:
        return LUMViewMode::Unset;
    }
}

// A null profile stands for the current one, which may be null as well; getDefaultViewMode copes
// with that.
void LUMMainGUI::setViewMode(LUMViewMode::Enum requested, const ProfilerData *profile)
{
    if (!mProfilerDataSelection)
        return;
    if (!profile)
        profile = mProfilerDataSelection->currentProfilerData();
    mProfilerDataSelection->setViewMode(getDefaultViewMode(requested, profile));
}

// A null current profile clears the view and counts as success. False means that there is no
// selection or that it refused the profile.
bool LUMMainGUI::setProfilerData(ProfilerData *current, ProfilerData *baseline)
{
    if (!mProfilerDataSelection)
        return false;
    const QString templateName = QLatin1String(gauge::DEFAULT_TEMPLATE_NAME);
    if (!current) {
        mProfilerDataSelection->setProfilerData(nullptr, baseline, nullptr, templateName);
        return true;
    }

    // The profile is still worth showing without its report.
    const gauge::ReportDefinition *definition = readReportDefinition(*current);
    if (!mProfilerDataSelection->setProfilerData(current, baseline, definition, templateName)) {
        // A refused profile is cleared away, so the selection is not left with part of it.
        resetProfilerData();
        return false;
    }
    mProfilerDataSelection->setBaselineDataViewEnabled(baseline != nullptr, true);
    // Has to follow the call that sets the profile, because it reads the current profile from the
    // selection.
    updateThreadAffinityAdvisorActionIcon();
    return true;
}

// Loads the report definition for a profile, except that the profile of the offline steps is read
// once and then answered from the loader. The loader holds one definition at a time.
const gauge::ReportDefinition *LUMMainGUI::readReportDefinition(const ProfilerData &profile)
{
    if (!mYardstickDefinitionLoader)
        mYardstickDefinitionLoader = std::make_unique<gauge::YardstickDefinitionLoader>();
    const bool offlineSteps = mOfflineStepsProfile == &profile;
    if (offlineSteps && mOfflineDefinitionRead)
        return mYardstickDefinitionLoader->definition();
    QString error;
    mYardstickDefinitionLoader->load(profile.getMetricDefinitions(),
                                     QLatin1String(gauge::DEFAULT_TEMPLATE_NAME), false, false,
                                     error);
    // Set even if the load gave an error, so the offline profile's error is reported once. Loading
    // any other profile resets it, as the loader then no longer holds the offline profile's
    // definition.
    mOfflineDefinitionRead = offlineSteps;
    // The error is reported, not thrown, and the caller still gets whatever definition the loader
    // has.
    if (!error.isEmpty()) {
        const QString mode = isCommandLineInteractive() ? QStringLiteral("[VIEW MODE]")
                                                        : QStringLiteral("[OFFLINE MODE]");
        Exception exception(22007, error + mode);
        reportException(&exception);
    }
    return mYardstickDefinitionLoader->definition();
}

void LUMMainGUI::resetProfilerData()
{
    if (mProfilerDataSelection)
        mProfilerDataSelection->setProfilerData(nullptr, nullptr, nullptr, QString());
}

// Shows the most serious comment on the last snapshot as the icon. Lower categories are worse:
// comments of 2 and 1 give 1, the warning icon. Without comments the start value 3 picks the
// success icon.
void LUMMainGUI::updateThreadAffinityAdvisorActionIcon()
{
    const ProfilerData *profile
            = mProfilerDataSelection ? mProfilerDataSelection->currentProfilerData() : nullptr;
    if (!mThreadAffinityAdvisorAction || !profile || !profile->hasThreadAffinityData())
        return;
    const ThreadAffinityData &data = profile->threadAffinityData();
    int worst = 3;
    if (!data.snapshots().isEmpty()) {
        const ThreadAffinitySnapshot &last = data.snapshots().last();
        const ThreadAffinityExemplarAnalyser analyser;
        const DefaultThreadAffinityThreadFilter filter;
        for (const ThreadAffinityExemplar &exemplar : last.exemplars()) {
            const ThreadAffinityExemplarView view(exemplar, data, filter, true);
            for (const ThreadAffinityCommentPtr &comment : analyser.review(view, data))
                worst = std::min(worst, int(comment->category()));
        }
    }
    // Indexed by category, so the order must follow its values. The index cannot pass 3, where the
    // search started, and a negative one is raised to 0.
    static const char *const icons[] = {
            ":/threadaffinity/taa_failed.png", ":/threadaffinity/taa_warning.png",
            ":/threadaffinity/taa_info.png", ":/threadaffinity/taa_success.png"};
    mThreadAffinityAdvisorAction->setIcon(QIcon(QLatin1String(icons[std::max(worst, 0)])));
}

// The three mode actions and their group must exist already, and initMetricsWidgets relies on the
// button and menu made here.
void LUMMainGUI::initThreadModeButton()
{
    mThreadModeButton = new QToolButton(&mWindow);
    mThreadModeButton->setObjectName(QStringLiteral("LUMMainGUI::mThreadModeButton"));
    mThreadModeButton->setToolTip(tr("Select how threads are displayed"));
    mThreadModeButton->setPopupMode(QToolButton::InstantPopup);
    mThreadModeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // setMenu does not take ownership, so the button is made the menu's parent.
    auto *menu = new QMenu(mThreadModeButton);
    // In the View menu's order, which the group's does not keep.
    menu->addActions({mMainThreadOnlyAction, mThreadsViewAction, mOpenMPViewAction});
    mThreadModeButton->setMenu(menu);
    mThreadModeButton->setVisible(mExploring);
    connect(mViewModeGroup, &QActionGroup::triggered, this, &LUMMainGUI::viewModeActionTriggered);
}

// The action is not needed: its check state is already updated when the signal arrives.
void LUMMainGUI::viewModeActionTriggered(QAction *)
{
    onViewModeStatusChanged();
}

// Derives the state of the actions, docks and button from the selection and mExploring, so it can
// be called again after any change to them.
void LUMMainGUI::updateViewModeEnabledStatus(bool raiseDocks)
{
    if (!mProfilerDataSelection)
        return;
    const bool explore = mExploring;
    const ProfilerData *profile = mProfilerDataSelection->currentProfilerData();
    const bool threads = profile && profile->hasMultipleThreads();
    const LUMViewMode::Enum mode = mProfilerDataSelection->viewMode();

    // Stays null for a mode that is not one of the three; the check marks, the stacks entry and
    // the button's text then stay as they are.
    QAction *modeAction = nullptr;
    QString stacksEntry;
    switch (mode) {
    case LUMViewMode::Threads:
        modeAction = mThreadsViewAction;
        stacksEntry = tr("&Stacks (pthreads)");
        break;
    case LUMViewMode::OpenMP:
        modeAction = mOpenMPViewAction;
        stacksEntry = tr("&Stacks (OpenMP)");
        break;
    case LUMViewMode::MainThreadOnly:
        modeAction = mMainThreadOnlyAction;
        stacksEntry = tr("&Stacks (main thread)");
        break;
    default:
        break;
    }
    // setChecked does not emit triggered, so this does not lead back into viewModeActionTriggered.
    if (modeAction)
        modeAction->setChecked(true);
    if (mStacksToggleAction && !stacksEntry.isEmpty())
        mStacksToggleAction->switchTo(stacksEntry);

    const bool mpiCalls = explore && mProfilerDataSelection->hasMpiCallMetrics();
    const bool commMatrix = explore && mProfilerDataSelection->hasMpiCommMatrixData();

    if (mProcessesAndCoresAction)
        mProcessesAndCoresAction->setEnabled(explore);
    mThreadsViewAction->setEnabled(explore && threads);
    mOpenMPViewAction->setEnabled(explore && mProfilerDataSelection->hasOmpInAnySample());
    mMainThreadOnlyAction->setEnabled(explore);
    mProgramDetailsAction->setEnabled(explore);
    mMpiCallMetricsAction->setEnabled(mpiCalls);
    mMpiCommMatrixAction->setEnabled(commMatrix);
    mMpiCommMatrixAction->setVisible(commMatrix);

    QString toolTip = tr("Show the 'MPI Call Statistics' dialog");
    if (!mpiCalls)
        toolTip += tr("\n(no MPI calls detected)");
    mMpiCallMetricsAction->setToolTip(toolTip);

    if (mThreadModeButton)
        mThreadModeButton->setVisible(explore);
    if (QAction *timeDisplay = timeDisplayModeAction())
        timeDisplay->setVisible(explore);

    const bool affinity = explore && mProfilerDataSelection->hasThreadAffinityData();
    mThreadAffinityAdvisorAction->setVisible(affinity);
    mThreadAffinityAdvisorAction->setEnabled(affinity);

    // Each of the three flags asks for a different mode, so at most one is true. Threads mode on a
    // profile without several threads turns on none.
    const bool threadStacks = explore && mode == LUMViewMode::Threads && threads;
    const bool mainThreadStacks = explore && mode == LUMViewMode::MainThreadOnly;
    const bool ompStacks = explore && mode == LUMViewMode::OpenMP;
    // The order matters: the raise loop below covers the first three entries, so the regions dock
    // must stay last.
    const std::pair<FeatureDockWidget *, bool> stackDocks[] = {
            {mPSVDock, threadStacks},
            {mMainThreadOnlyPSVDock, mainThreadStacks},
            {mOmpPSVDock, ompStacks},
            {mOmpRegionsPSVDock, ompStacks}};
    for (const auto &[dock, on] : stackDocks) {
        if (!dock)
            continue;
        dock->setFeatureEnabled(on);
        dock->setEnabled(on);
    }
    // The regions dock stays behind its stacks; a raise waits for the event
    // loop so the dock is a visible tab by then.
    if (raiseDocks) {
        for (int i = 0; i < 3; ++i) {
            // A dock that was never made is skipped, as in the loop above.
            if (stackDocks[i].first && stackDocks[i].second)
                QMetaObject::invokeMethod(stackDocks[i].first, &QWidget::raise,
                                          Qt::QueuedConnection);
        }
    }
    if (mSpeTablesWidget)
        mSpeTablesWidget->setMainThreadOnlyMessageVisible(mainThreadStacks);

    // The button repeats the active action's text and icon, within the width initMetricsWidgets
    // fixed for the widest of them.
    if (modeAction && mThreadModeButton) {
        mThreadModeButton->setText(modeAction->text());
        mThreadModeButton->setIcon(modeAction->icon());
    }
}
