/*
 * Sets up and takes down the profiler's part of the main window. init runs the shell's set-up
 * first, then makes the selection, the actions, the views and, after them, the state machine,
 * since the later parts connect to the earlier ones. initWorkflow can run again to replace the
 * state machine, and connectWorkflow then wires the new one to the window in both directions. The
 * destructor ends the work on the profiles, drops the dialogs and cuts the signals to the
 * controller before its members are destroyed.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/protocol/exception.h"
#include "common/protocol/responsefactory.h"
#include "common/startup/apply/lumargumentapplier.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/progressobject.h"
#include "common/utils/suiteenv.h"
#include "common/mainwindow/featuredockwidget.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "debugger/session/vsystem2.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/mainwindow/timedisplaymodeactions.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/session/profilersystem.h"
#include "profiler/timelines/profilerdataselection.h"
#include "report/model/yardstickdefinitionloader.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>

#include <utility>

namespace {

// No signal of the object or of any object below it reaches the receiver.
void disconnectTree(QObject *sender, const QObject *receiver)
{
    if (!sender)
        return;
    // Connections to lambdas that name the receiver as their context object count as connections
    // to it and are cut as well.
    sender->disconnect(receiver);
    // findChildren searches the whole tree below the sender, not just its direct children.
    const QList<QObject *> below = sender->findChildren<QObject *>();
    for (QObject *object : below)
        object->disconnect(receiver);
}

} // namespace

// The members stay null until init, which is a separate call because virtual functions called from
// a base class constructor do not reach this class's overrides.
LUMMainGUI::LUMMainGUI(MainWindow &window, const ArgParser *parser, QObject *parent)
    : MainGUI(window, parser, parent)
{
}

// The state machine goes before the shell: its profiles are borrowed by
// views the shell's window still shows.
LUMMainGUI::~LUMMainGUI()
{
    // Work on the profiles ends while every part of the window is there to
    // hear of it; what it would still start here is not wanted.
    QObject::disconnect(mExploreTreesConnection);
    // The null slot removes each connection of this one signal to the controller. A report
    // finished during the teardown can then no longer run a stored command; the selection's other
    // signals still arrive until disconnectTree below.
    if (mProfilerDataSelection)
        disconnect(mProfilerDataSelection, &ProfilerDataSelection::yardstickReady, this, nullptr);
    // There is no state machine if init never ran, and either profile may be missing, for instance
    // when no baseline was opened.
    if (mWorkflow) {
        for (ProfilerData *profile :
             {mWorkflow->getCurrentProfilerData(), mWorkflow->getBaselineProfilerData()}) {
            if (profile)
                profile->finishWork();
        }
    }
    // The dialogs over the profile go before the session that owns it.
    mDialogs.clear();
    // From here on the window hears nothing: its members go before the
    // session, whose profiles, as they go, empty the selection and through it
    // the views, which live on in the main window and may signal back.
    disconnectTree(this, this);
    disconnectTree(&mWindow, this);
    // mWorkflow itself goes with the members after this body, in reverse order of declaration. It
    // is declared after mDialogs and so goes before it, which is why the dialogs are cleared by
    // hand above and not left to their destructor.
    if (mWorkflow) {
        disconnectTree(mWorkflow.get(), this);
        // A null system needs no check here, as disconnectTree returns at once for a null sender.
        disconnectTree(mWorkflow->profilerSystem(), this);
    }
}

std::unique_ptr<ConfigSummary> LUMMainGUI::createConfigSummary(bool alwaysVerbose) const
{
    KIVConfig *config = KIVConfig::getInstance();
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    // Callers must be ready for a null summary: the configuration, the parser and the tool are all
    // dereferenced below.
    if (!config || !argParser() || !tool)
        return nullptr;
    // Before initWorkflow has run, a default-constructed metrics summary is passed. The controller
    // hands itself over as well, as the ProfilerPreloadsController whose preloadFacts gives the
    // preloads' answers.
    return std::make_unique<ProfilerConfigSummary>(
        *config, *argParser(), *tool,
        mWorkflow ? mWorkflow->cpuMetricsSummary() : LUMWorkflow::CpuMetricsSummary(), this,
        alwaysVerbose);
}

ProfilerPreloadsController::PreloadFacts LUMMainGUI::preloadFacts() const
{
    PreloadFacts facts;
    if (!mPreloads)
        return facts;
    facts.staticSampler = mPreloads->hasTargetStaticLinkedSampler();
    facts.dynamicSampler = mPreloads->hasTargetDynamicLinkedSampler();
    facts.staticWrapper = mPreloads->hasTargetStaticLinkedWrapper();
    facts.dynamicWrapper = mPreloads->hasTargetDynamicLinkedWrapper();
    bool known = false;
    // The answer counts only when the preloads also report it as known: true with known left at
    // false gives certainlyStaticLinked false, the same as a definite no.
    const bool staticLinked = mPreloads->isTargetStaticLinked(&known);
    facts.certainlyStaticLinked = staticLinked && known;
    facts.staticMpi = mPreloads->isTargetStaticMpi();
    facts.usedPrecompiledWrapper = mPreloads->usedPrecompiledWrapper();
    facts.precompiledWrapperName = mPreloads->precompiledWrapperName();
    facts.pythonVersion = mPreloads->pythonVersion();
    return facts;
}

bool LUMMainGUI::allowRunDialogOnStartup()
{
    const ArgParser *parser = argParser();
    return !parser || parser->getAutoLoadFile().isEmpty();
}

void LUMMainGUI::init()
{
    // Made before the shell's init, so that lumNomenclature() already has an answer for anything
    // the shell creates on the way.
    mNomenclature = new LUMNomenclature(this);
    MainGUI::init();
    setObjectName(QStringLiteral("LUMMainGUI"));

    if (mIODock)
        mWindow.setDockWidgetVisible(mIODock, false);
    if (EditorManager *editors = getEditorManager())
        editors->setShowFoldUnannotatedAction(true, tr("Auto-fold to show &sampled code"));

    // The profiler fills the project files index from the profile itself.
    mAutoAddFiles = false;
    initProjectFiles();
    if (mProjectFilesDock) {
        mWindow.setDockWidgetVisible(mProjectFilesDock, false);
        if (mIODock)
            mWindow.tabifyDockWidget(mIODock, mProjectFilesDock);
    }

    // The selection reads the sampled source lines through the index.
    mProfilerDataSelection = new ProfilerDataSelection(this, getFileIndex(), mNomenclature);
    mProfilerDataSelection->setObjectName(QStringLiteral("LUMMainGUI::mProfilerDataSelection"));
    connect(mProfilerDataSelection, &ProfilerDataSelection::profilerDataSet, this, [this] {
        // A new profile starts with the whole run selected.
        mNomenclature->profilerDataChanged(mProfilerDataSelection->currentProfilerData(), true);
    });

    mYardstickDefinitionLoader = std::make_unique<gauge::YardstickDefinitionLoader>();
    connect(mProfilerDataSelection, &ProfilerDataSelection::yardstickReady, this,
            &LUMMainGUI::yardstickReady);
    connect(mProfilerDataSelection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem,
            this, &LUMMainGUI::showMultiSamplePSVModelProgressWidget);

    // The selection has to exist by now, because initActions connects to it. The views come
    // afterwards: until initActions has run, getTimeDisplayMode() answers Percentage whatever the
    // configuration says.
    initActions();
    initThreadModeButton();
    initParallelStackView();
    initLibraryWidget();
    initRegionsWindow();
    initMetricsWidgets();
    initSPETablesWidget();
    initAnalysisDialogs();
    initFindInFilesDialog();
    initResponseFactoryPlugin();
    // The slot takes three of the signal's four arguments; Qt drops the last one, the reason for
    // the change.
    connect(this, &LUMMainGUI::selectedPositionChanged, this, &LUMMainGUI::displayFileInCodedoc);

    // The current process does not follow stops.
    setAutoSwitchEnabled(false);

    // The index holds the explored profile's files until exploration ends;
    // the command line's source directories stay for the next profile.
    mClearIndexAtSessionEnd = false;
    // The index is the context object of the connection, so the connection ends with it and the
    // captured pointer is not used after its deletion.
    if (ProjectFilesIndex *index = getFileIndex())
        connect(this, &LUMMainGUI::explorePhaseFinished, index, [this, index] {
            index->clear(ProjectFilesIndex::ClearAll);
            index->setManualSourceDirs(processSourceDirs(), true);
        });

    // Comes after the docks, actions and selection, because the state machine's signals lead to
    // slots that show, hide and fill them.
    initWorkflow();

    mPreloads = new LUMPreloads(this);
    // A start handed to the preloads comes back through one of these two signals, either to go on
    // or to be given up.
    connect(mPreloads, &LUMPreloads::startSession, this, &LUMMainGUI::continueStartSession);
    connect(mPreloads, &LUMPreloads::abortStartSession, this, &MainGUI::abortStartSession);

    // isEditingAllowed() answers mExploring, so its listeners have to be told at both ends of the
    // phase or they would go on with the old answer.
    connect(this, &LUMMainGUI::explorePhaseStarted, this, &MainGUI::editingAllowedChanged);
    connect(this, &LUMMainGUI::explorePhaseFinished, this, &MainGUI::editingAllowedChanged);

    // The cast gives null for a missing parser as well as for one of another type, so both skip
    // the conversion.
    if (const auto *profilerParser = qobject_cast<const LUMArgParser *>(argParser())) {
        // SLOT() passes the slot's name as text: renaming autoConvertLogFile without changing this
        // line would still compile, and the conversion would not start.
        if (!profilerParser->getLog2lum().isEmpty())
            registerToolStartupAction(this, SLOT(autoConvertLogFile()));
    }

    updateViewModeEnabledStatus(false);
    // Gives everything connected during init the mode in force, which is Percentage when there was
    // no configuration to read it from.
    emit timeDisplayModeChanged(getTimeDisplayMode());
}

void LUMMainGUI::initActions()
{
    auto makeAction = [this](const QString &name, const QString &text, const QString &icon,
                             bool checkable, const QString &toolTip) {
        // The controller is the parent, so the actions are deleted with it, whichever menus or
        // buttons show them.
        auto *action = new QAction(QIcon(icon), text, this);
        action->setObjectName(name);
        action->setCheckable(checkable);
        action->setToolTip(toolTip);
        return action;
    };

    mMainThreadOnlyAction = makeAction(
            QStringLiteral("LUMMainGUI::mMainThreadOnlyAction"), tr("&Main Thread Only"),
            QStringLiteral(":/psv/exec.png"), true,
            tr("<p>Only the main thread from each process is displayed.<p>This is the default "
               "mode for programs that don't make much use of non-main threads."));
    mThreadsViewAction = makeAction(
            QStringLiteral("LUMMainGUI::mThreadsViewAction"), tr("&Threads View"),
            QStringLiteral(":/psv/thread.png"), true,
            tr("<p>Activity of the CPU cores running threads is displayed.<p>This is the default "
               "mode for non-OpenMP multithreaded programs that make non-trivial use of at "
               "least one thread."));
    mOpenMPViewAction = makeAction(
            QStringLiteral("LUMMainGUI::mOpenMPViewAction"), tr("&OpenMP View"),
            QStringLiteral(":/psv/openmp.png"), true,
            tr("<p>Activity of the CPU cores running threads is displayed. It is assumed all "
               "significant multi-threading will be done using OpenMP. Non-OpenMP activity on "
               "the main thread will be emphasized for clarity.<p>This is the default mode for "
               "programs using OpenMP."));
    mProgramDetailsAction = makeAction(
            QStringLiteral("LUMMainGUI::mProgramDetailsAction"), tr("Pro&gram Details"),
            QStringLiteral(":/programdetails/info.png"), false,
            tr("Show the 'Program Details' dialog"));
    mMpiCallMetricsAction = makeAction(
            QStringLiteral("LUMMainGUI::mMpiCallMetricsAction"), tr("M&PI Call Statistics"),
            QStringLiteral(":/mpicallmetrics/call_stats.png"), false,
            tr("Show the 'MPI Call Statistics' dialog"));
    mThreadAffinityAdvisorAction = makeAction(
            QStringLiteral("LUMMainGUI::mThreadAffinityAdvisorAction"),
            tr("Thread &Affinity Advisor"), QStringLiteral(":/threadaffinity/taa_success.png"),
            false, tr("Show the 'Thread Affinity Advisor' dialog"));

    // One icon holds a picture for each checked state, green while off and red while on, so no
    // slot has to swap them. makeAction takes a single path, hence the icon is set afterwards.
    QIcon regionsIcon;
    regionsIcon.addPixmap(QPixmap(QStringLiteral(":/metrics/22x22/volume_green.png")),
                          QIcon::Normal, QIcon::Off);
    regionsIcon.addPixmap(QPixmap(QStringLiteral(":/metrics/22x22/volume_red.png")),
                          QIcon::Normal, QIcon::On);
    mRegionsViewEnabledAction = makeAction(QStringLiteral("LUMMainGUI::mRegionsViewEnabledAction"),
                                           tr("&Regions Focused View"), QString(), true,
                                           tr("Activate regions focused view"));
    mRegionsViewEnabledAction->setIcon(regionsIcon);
    mRegionsViewEnabledAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // The action and the selection follow each other without looping. Checking the action sends
    // toggled(true), the selection reports the change, and setChecked(true) then finds the action
    // checked already and emits nothing.
    connect(mRegionsViewEnabledAction, &QAction::toggled, mProfilerDataSelection,
            &ProfilerDataSelection::setRegionsFocusedTimeGlyphModeEnabled);
    connect(mProfilerDataSelection, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged,
            mRegionsViewEnabledAction, &QAction::setChecked);

    mMpiCommMatrixAction = makeAction(
            QStringLiteral("LUMMainGUI::mMpiCommMatrixAction"), tr("MPI Comm Matri&x"),
            QStringLiteral(":/mpicommsmatrix/comms_matrix.png"), false,
            tr("Show the 'MPI Comm Matrix' dialog"));

    // Nothing to show or analyse before a profile is explored.
    for (QAction *action : {mMainThreadOnlyAction, mThreadsViewAction, mOpenMPViewAction,
                            mProgramDetailsAction, mMpiCallMetricsAction,
                            mThreadAffinityAdvisorAction, mMpiCommMatrixAction})
        action->setEnabled(mExploring);

    mViewModeGroup = new QActionGroup(this);
    // Checking one of the three modes unchecks the others, so at most one action is checked when
    // the view mode is read from the group.
    mViewModeGroup->setExclusive(true);
    mViewModeGroup->addAction(mOpenMPViewAction);
    mViewModeGroup->addAction(mThreadsViewAction);
    mViewModeGroup->addAction(mMainThreadOnlyAction);

    // The mode lives in the configuration: without one there is nothing to
    // choose.
    const KIVConfig *config = KIVConfig::getInstance();
    // mTimeDisplayModeAction stays null on this path, and the accessors below then answer null or
    // Percentage. The return leaves the whole method, so a step that does not need the
    // configuration belongs above it.
    if (!config || !config->getLUMConfig())
        return;
    mTimeDisplayModeAction = new TimeDisplayModeActions(config->getLUMConfig(), &mWindow, this);
    mTimeDisplayModeAction->setObjectName(QStringLiteral("LUMMainGUI::mTimeDisplayModeAction"));
    mTimeDisplayModeAction->action()->setObjectName(
            QStringLiteral("LUMMainGUI::mTimeDisplayModeAction"));
    mTimeDisplayModeAction->menu()->setObjectName(
            QStringLiteral("LUMMainGUI::mTimeDisplayModeMenu"));
    // Passed on as the controller's own signal, so the views need to know only the controller, and
    // connecting to it works even without the action.
    connect(mTimeDisplayModeAction, &TimeDisplayModeActions::timeDisplayModeChanged, this,
            &LUMMainGUI::timeDisplayModeChanged);
}

FrontendApplicationProperties *LUMMainGUI::createFrontendApplicationProperties() const
{
    return new LUMApplicationProperties;
}

ArgumentApplier *LUMMainGUI::createArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                                  bool nonInteractive, bool resetUnspecified,
                                                  FrontendApplicationProperties *properties) const
{
    if (!qobject_cast<const LUMArgParser *>(&parser))
        return MainGUI::createArgumentApplier(parser, config, nonInteractive, resetUnspecified,
                                              properties);
    return new LUMArgumentApplier(parser, config, nonInteractive, resetUnspecified, properties);
}

QAction *LUMMainGUI::timeDisplayModeAction() const
{
    return mTimeDisplayModeAction ? mTimeDisplayModeAction->action() : nullptr;
}

QMenu *LUMMainGUI::timeDisplayModeMenu() const
{
    return mTimeDisplayModeAction ? mTimeDisplayModeAction->menu() : nullptr;
}

TimeDisplayMode::Enum LUMMainGUI::getTimeDisplayMode() const
{
    return mTimeDisplayModeAction ? mTimeDisplayModeAction->mode() : TimeDisplayMode::Percentage;
}

void LUMMainGUI::initWorkflow()
{
    // The controller's own parser comes first; the process-wide command line stands in when it has
    // none.
    const ArgParser *parser = argParser() ? argParser() : ArgParser::commandLine;
    const bool autoLoad = parser && !parser->getAutoLoadFile().isEmpty();
    // The old machine goes only once the new one is held, so nothing sees
    // the controller without one.
    std::unique_ptr<LUMWorkflow> previous = std::move(mWorkflow);
    mWorkflow = std::make_unique<LUMWorkflow>(
            mIOSummary, autoLoad ? LUMWorkflow::ExplorePhase : LUMWorkflow::ConfigPhase);
    previous.reset();
    mWorkflow->setPrintUnwindErrors(true);
    // Another kind of parser, or none, leaves the state machine without a command-line baseline.
    if (const auto *profilerParser = qobject_cast<const LUMArgParser *>(parser))
        mWorkflow->setCommandLineBaselineFile(profilerParser->getBaselineLumFile());
    // Needed for each new machine: Qt drops a connection when its sender or receiver is deleted,
    // so those of the previous one went with it.
    connectWorkflow(mWorkflow.get());
}

void LUMMainGUI::connectWorkflow(LUMWorkflow *workflow)
{
    if (!workflow)
        return;
    connect(workflow, &LUMWorkflow::startupAborted, this, &MainGUI::abortStartSession);
    // The workflow hands its exception over; the shell's receivers only
    // read theirs during the signal.
    connect(workflow, &LUMWorkflow::reportException, this, [this](Exception *error) {
        // The exception is deleted when the lambda returns. Receivers of reportException must
        // therefore be connected directly and must not keep the pointer; a queued one would read
        // freed memory.
        const std::unique_ptr<Exception> owned(error);
        if (owned)
            emit reportException(owned.get());
    });
    // The cast chooses among the overloads of killSession. As the function is virtual, the call
    // still lands in this class's override.
    connect(workflow, &LUMWorkflow::killSession, this,
            static_cast<void (MainGUI::*)(bool)>(&MainGUI::killSession));
    connect(workflow, &LUMWorkflow::gatherComplete, this,
            &MainGUI::disableWelcomePageOnShutdown);
    connect(workflow, &LUMWorkflow::exploreAborted, this, &MainGUI::showWelcomePage);
    connect(workflow, &LUMWorkflow::loadingFile, this, &LUMMainGUI::showLoadFileWidgets);
    connect(workflow, &LUMWorkflow::savingFile, this, &LUMMainGUI::showLoadFileWidgets);
    connect(workflow, &LUMWorkflow::requestRunDisplay, this, &LUMMainGUI::showRunWidgets);
    // Qt runs directly connected slots in the order of their connection, so the configure display
    // is back before the lambda below queues the reopening.
    connect(workflow, &LUMWorkflow::loadFileFailed, this, &LUMMainGUI::showConfigureWidgets);
    // After the failed load has ended, the profile explored before it.
    connect(workflow, &LUMWorkflow::loadFileFailed, this, [this] {
        // Emptied in the same step as it is read, so a later failure does not find these files
        // left over and reopen them again.
        const QStringList files = std::exchange(mReopenAfterFailedLoad, QStringList());
        // Index 0 is the profile and index 1 its baseline; an empty list means that no profile has
        // to be brought back.
        if (files.size() != 2)
            return;
        // Queued, so the reopening starts from the event loop once the state machine has returned
        // from the code that emitted the signal. With the controller as context, the call is
        // dropped if the controller is deleted first.
        QMetaObject::invokeMethod(
                this,
                [this, files] {
                    // Checked when the call runs, not when it is queued: by then another profile
                    // may be on screen, and it must not be replaced.
                    if (!mExploring && mWorkflow)
                        loadProfileFile(files.at(0), files.at(1));
                },
                Qt::QueuedConnection);
    });
    connect(workflow, &LUMWorkflow::requestConfiguration, this,
            &LUMMainGUI::showConfigureWidgets);
    connect(workflow, &LUMWorkflow::requestOfflineExploration, this,
            &LUMMainGUI::performOfflineProcessing);
    // From here on the window also reports back. The state machine follows the session through
    // these signals rather than by asking the shell.
    connect(this, &MainGUI::sessionTerminated, workflow, &LUMWorkflow::sessionTerminated);
    connect(this, &MainGUI::allProcessesFinished, workflow, &LUMWorkflow::allProcessesFinished);
    connect(this, &LUMMainGUI::explorePhaseStarted, workflow, &LUMWorkflow::enteredExplorePhase);
    connect(this, &LUMMainGUI::explorePhaseBackgroundProcessingFinished, workflow,
            &LUMWorkflow::explorePhaseBackgroundProcessingFinished);
    connect(this, &MainGUI::sessionInitiated, workflow, &LUMWorkflow::sessionInitiated);
    connect(this, &MainGUI::sessionTerminating, workflow, &LUMWorkflow::sessionTerminating);
    connect(workflow, &LUMWorkflow::requestExplorationGUI, this, &LUMMainGUI::showExploreWidgets);
    connect(workflow, &LUMWorkflow::exploreComplete, this, &LUMMainGUI::endExplorationPhase);
    connect(workflow, &LUMWorkflow::requestConfigSummaryBeAddedTo, this,
            &LUMMainGUI::addConfigSummaryToProfilerData);
    // Both ends are the controller, so this connection survives a change of state machine. Without
    // Qt::UniqueConnection a second initWorkflow would add another, and each session start would
    // reach the slot twice.
    connect(this, &MainGUI::sessionStartupComplete, this,
            &LUMMainGUI::directWorkflowToStartProfilingSession, Qt::UniqueConnection);
}

bool LUMMainGUI::autoSessionsEnabled() const
{
    // Tested before the parser, so the variable switches the sessions off even for a run with a
    // user.
    if (suiteEnvFlag("DISABLE_AUTO_SESSIONS"))
        return false;
    const ArgParser *parser = argParser() ? argParser() : ArgParser::commandLine;
    // With neither parser there is no sign of a user, and the sessions stay off.
    return parser && parser->isInteractive();
}

void LUMMainGUI::shutdown()
{
    // Saved before the shell shuts down, while the profile and its targets can still be asked.
    // Without an explored profile there is no session of its own to write.
    if (mExploring)
        autoSaveSession();
    MainGUI::shutdown();
}

void LUMMainGUI::handleProcessForked(const CompactSet<int> &, const QString &)
{
    // The exception lives on the stack, which is enough because receivers read it only during the
    // signal. The ranks and the message are not used: every fork is answered with the same error.
    Exception error(22006, QStringLiteral("LUM does not follow forks"));
    emit reportException(&error);
}

void LUMMainGUI::initResponseFactoryPlugin()
{
    LUMResponseFactoryPlugin::registerOnce();
}

void LUMMainGUI::displayFileInCodedoc(const QString &, const QString &file, int line)
{
    // The file and the line alone decide the position; the function name is ignored.
    jumpTo(file, line, 0, false);
}
