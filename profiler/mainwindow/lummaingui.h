#pragma once

#include "common/mainwindow/maingui.h"
#include "common/plist/parallelstackview.h"
#include "profiler/analysis/gui/profilerconfigsummary.h"
#include "profiler/mainwindow/loadlumfilepage.h"
#include "profiler/mainwindow/runtimecontrolwidget.h"
#include "profiler/glyphs/timedisplaymode.h"
#include "profiler/mainwindow/timedisplay/positionchangereason.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumviewmode.h"
#include "profiler/categories/datascope.h"
#include "profiler/views/psvmode.h"
#include "profiler/views/lumeditorhost.h"
#include "profiler/session/mpicommmatrixdataexporttype.h"
#include "report/render/yardsticktype.h"

#include <QMap>
#include <QSet>
#include <QVector>
#include <QPointer>
#include <QProcessEnvironment>
#include <QByteArray>
#include <QTimer>
#include <QTemporaryFile>

#include <functional>
#include <memory>

class DefaultMetricDefinitionsReader;
class LUMNomenclature;
class KIVRun;
class LUMFileMenu;
class MultiWidgetToggleAction;
class ToggleAction;
class LUMMpiCallMetricsDialog;
class MpiCommMatrixDialog;
class ProgramDetailsDialog;
class QMessageBox;
class QProgressDialog;
class RawOutputResponse;
class ThreadAffinityAdvisorDialog;
class VSystem2;
class LUMPreloads;
class LUMWorkflow;
class MetricDefinitions;
class ProfilerData;
class ProfilerDataSelection;
class QAction;
class QActionGroup;
class QMenu;
class TimeDisplayModeActions;
class QToolButton;
class QDockWidget;
class QLabel;
class QToolBar;
class ElidedLabel;
class ProfilerSystem;
class ProgressObject;
class FeatureDockWidget;
class LibraryTab;
class LUMParallelStackView;
class LUMGpuCallTreeView;
class LUMGpuParallelStackView;
class LUMGpuMemoryTransferParallelStackView;
class MultiSamplePSVModelProgress;
class Position;
class RegionsView;
class SPETablesWidget;
class LineInformationWidget;
class MetricView;
class CodeEditor;
class VSystem2;

namespace gauge {
class ReportDefinition;
class YardstickDefinitionLoader;
}

// The profiler's main-window controller, built by the profiler tool on the
// single main window. It owns the selection every profiler view follows,
// the session's state machine (one at a time) and the preloads of a
// profiled run, and switches the window between the phases of a session.
// The profiler never attaches to running processes, and a profile named on
// the command line is opened instead of offering a run.
class LUMMainGUI : public MainGUI, public ProfilerPreloadsController, public LUMEditorHost
{
    Q_OBJECT
    Q_INTERFACES(LUMEditorHost)

public:
    LUMMainGUI(MainWindow &window, const ArgParser *parser, QObject *parent = nullptr);
    ~LUMMainGUI() override;

    bool allowAttachOnStartup() override { return false; }
    // With a user the explored trees are built on a worker while the display
    // stands; off, they are built in the load, as a run without a user does.
    void setTreesBuiltInBackground(bool background) { mTreesBuiltInBackground = background; }
    // The profiler's own properties to probe and its own applier of the
    // profiler's command line; another parser gets the shared applier.
    FrontendApplicationProperties *createFrontendApplicationProperties() const override;
    ArgumentApplier *createArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                           bool nonInteractive, bool resetUnspecified,
                                           FrontendApplicationProperties *properties) const override;

    // The shell's window, the selection, the profiler's actions, the state
    // machine and the preloads; every view made here starts in the
    // configured time display mode.
    void init() override;
    // Source files may be edited only while a profile is explored.
    bool isEditingAllowed() const override { return mExploring; }
    bool inExplorePhase() const { return mExploring; }

    // Only while a session is shown; null before init.
    LUMWorkflow *getWorkflow() const { return mWorkflow.get(); }
    LUMPreloads *getLumPreloads() const { return mPreloads; }
    ProfilerDataSelection *profilerDataSelection() const { return mProfilerDataSelection; }
    LUMNomenclature *lumNomenclature() const override { return mNomenclature; }
    // The "Time display mode" action and its menu of units; null before init.
    QAction *timeDisplayModeAction() const;
    QMenu *timeDisplayModeMenu() const;
    // The mode every view shows.
    TimeDisplayMode::Enum getTimeDisplayMode() const;

    // The mode that suits a profile (null for none) when asked for a mode;
    // the command line's --view wins over the request.
    LUMViewMode::Enum getDefaultViewMode(LUMViewMode::Enum requested,
                                         const ProfilerData *profile) const;
    // The selection takes the default mode of the request for the profile,
    // or for its own current profile when none is given.
    void setViewMode(LUMViewMode::Enum requested, const ProfilerData *profile = nullptr);
    // Gives both profiles (either may be null) to the selection, with the
    // report definition of the current one; false, holding no profile
    // afterwards, when the selection refused them. The profiles stay the
    // state machine's.
    bool setProfilerData(ProfilerData *current, ProfilerData *baseline);
    void resetProfilerData();
    // Brings the actions, the thread-mode button and the docks in line with
    // the phase, the selection's view mode and the profile's contents; the
    // mode's stacks dock comes to the front when raiseDocks is set.
    void updateViewModeEnabledStatus(bool raiseDocks);
    // The tool button that chooses how threads are shown; null before init.
    QToolButton *threadModeButton() const { return mThreadModeButton; }
    // The "Metrics" dock at the top of the window and its summary line;
    // null before init.
    QDockWidget *metricsDock() const { return mMetricsDock; }
    QLabel *summaryBarText() const { return mSummaryBarText; }
    QWidget *summaryBar() const { return mSummaryBar; }
    // "Profiled ranks: ..." of a rank-set text; a long one is cut at a comma
    // and linked to the program details. Empty for no ranks.
    QString formatProfiledRanks(const QString &ranks) const;
    // Room for the action's text beside its icon on the thread-mode button.
    int guessThreadModeButtonWidth(const QAction *action) const;
    // The page of a loading or saving profile, and the panel of a running
    // profiling session; null outside those phases.
    LoadLumFilePage *loadLumFilePage() const { return mLoadLumFilePage; }
    RuntimeControlWidget *runtimeControlWidget() const { return mRuntimeControlWidget; }
    gauge::YardstickDefinitionLoader *yardstickDefinitionLoader() const
    {
        return mYardstickDefinitionLoader.get();
    }

    // A new state machine, replacing (and deleting) the previous one, that
    // starts in exploration when the command line names a profile to open.
    virtual void initWorkflow();
    // The window's connections of a new state machine.
    void connectWorkflow(LUMWorkflow *workflow);

    // The front end's own environment for the programs it starts: the
    // install's libexec directory last in PATH, and its library directory
    // out of LD_LIBRARY_PATH, so the job finds the system's tools and
    // libraries first.
    QProcessEnvironment getCleanProcessEnvironment() const;

    // Whether numactl starts the job: an MPI argument or the program path
    // ending in "numactl".
    static bool launchesThroughNumactl(const QStringList &mpiArguments, const QString &program);

    // The suffix of a profile's auto-saved session file.
    static inline const QString mLUMSessionFilePostfix = QStringLiteral("-lum");
    // The profiler's answers understood by the process's response factory;
    // init does the same, and a second registration adds nothing.
    static void initResponseFactoryPlugin();

    // The shell's environment of the launch, plus the delayed preloads
    // when the job starts through numactl.
    Environment generateLaunchEnvironment() const override;

    // The checked start of a profiling run: the program probed again, its
    // metric definitions read in the background, a program that cannot be
    // profiled refused with its reason, then the preloads prepared before
    // the shell's start-up sequence runs.
    void startSession(int numProcesses, bool fromAutoStartTool) override;
    // Opens a saved profile (and a baseline beside it) in exploration;
    // false when nothing could be started.
    bool loadProfileFile(const QString &fileName, const QString &baselineFileName);
    // Closes the explored profile, back to the welcome page when asked;
    // nothing outside exploration.
    void endExplorePhase(bool showWelcomePage = true);
    // The reader of the running start's definitions; null between starts.
    DefaultMetricDefinitionsReader *defaultMetricDefinitionsReader() const;

    // The profiler's launch summary, with the session's CPU metrics and the
    // preloads' answers; the caller owns it.
    std::unique_ptr<ConfigSummary> createConfigSummary(bool alwaysVerbose) const override;
    // The preloads' answers of the last probe and wrapper build; all false
    // before init.
    PreloadFacts preloadFacts() const override;

    // The profiler's start page, run dialog and options dialog, wired to the
    // window; making the run dialog switches manual launch off.
    WelcomePage *createWelcomePage(QWidget *parent) override;
    KIVRun *createRunDialog(QWidget *parent) override;
    OptionsDialog *createOptionsDialog(QWidget *parent) override;

    using MainGUI::killSession;
    void receiveStop(StopResponse *stop) override;
    void receiveFileList(const FilesResponse *files) override;
    void connectVSystem2() override;

signals:
    void loadProfilePhaseStarted();
    void loadProfilePhaseFinished();
    // The user chose to go on with a load that paused on low memory.
    void continueLoadProfileFile();
    void explorePhaseStarted();
    void explorePhaseFinished();
    void explorePhaseBackgroundProcessingFinished();
    // The time display mode every view shows.
    void timeDisplayModeChanged(TimeDisplayMode::Enum mode);
    // The explored profile writes itself to the file; nothing listens
    // outside exploration.
    void saveProfileFile(const QString &fileName, ProfilerData::WriteMode mode);
    // A view chose a source position; every view and the code view follow.
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 LUM::PositionChangeReason reason);

public slots:
    // Shows the position in the code view.
    void displayFileInCodedoc(const QString &function, const QString &file, int line);
    // Off when DISABLE_AUTO_SESSIONS is set to anything but a false word,
    // and always in a run without a user.
    bool autoSessionsEnabled() const override;
    // The program's end keeps the open profile's session, as closing the
    // profile does: a source found by hand is found again next time.
    void shutdown() override;

    // The run dialog is offered only when no profile file was named as the
    // target.
    bool allowRunDialogOnStartup() override;
    // A start the preloads took over goes on with the count it was asked
    // for; one given up meanwhile stays given up.
    void continueStartSession(bool fromAutoStartTool);
    // The profiler samples the processes it started, never their forks.
    void handleProcessForked(const CompactSet<int> &ranks, const QString &message) override;

    void runAndProfile(bool skipRunDialog);
    void runAndProfile() { runAndProfile(false); }
    // The run dialog, without asking about a running session.
    void showLUMRunDialog();
    void showRunDialog() override;
    // The command line asked for a run without the run dialog.
    void autoStartTool();
    void autoLoadFile() override;
    // A new run after a run, or the welcome page after a loaded profile;
    // the question is answered without waiting.
    void restartProfiling();
    // Ends the session; a gathered profile being explored stays on screen
    // in a window.
    void killSession(bool showWelcomePage) override;
    // Replays the command line's traffic log into a profile beside it and
    // opens that.
    void autoConvertLogFile();
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions);
    void defaultMetricDefinitionsReaderError(const QString &errorMessage);
    // The advisor action's icon tells the worst comment on the current
    // profile's thread affinity; unchanged without affinity data.
    void updateThreadAffinityAdvisorActionIcon();
    // The summary line of the current profile: program, job size, sampled
    // run time and profiled ranks, with the details in its tool tip.
    void updateMetricSummary();
    void clearMetricSummary();
    // The summary bar's links: the processes and cores dialog, or the
    // program details at their metadata page; other links do nothing.
    void on_programNameLinkActivated(const QString &link);
    // The program output of the explored profile fills the output view.
    void onIOSummaryChanged(const IOSummary *ioSummary);
    // No profile: summary, output and SPE tables are emptied.
    void onProfilerDataCleared();
    // The status bar's count of the selected samples; the baseline's counts
    // are not shown.
    void showNumSamplesSelected(int numSamplesCurrent, int numProcsCurrent,
                                int numSamplesBaseline, int numProcsBaseline);

    // Phase displays: each starts from an emptied window.
    void showConfigureWidgets();
    void showLoadFileWidgets(ProgressObject *current, ProgressObject *baseline);
    void showRunWidgets(ProfilerSystem *system);
    // Hides the profile's docks and deletes the load page and the run panel.
    void clearWidgets();
    // Once profiling has stopped the MPI starter's exit is expected.
    void ignoreMpirunExiting();
    // Asks, without waiting, whether a load paused on low memory goes on;
    // No cancels the load and ends the exploration it began.
    void loadProfileFilePaused(const QString &question);
    // A running session is given up for a fresh state machine; an explored
    // profile is closed first.
    void showWelcomePage() override;

    // Opens the CPU metric configuration for the probed target hosts,
    // without waiting for it; an accepted choice is stored and written, a
    // cancelled one changes nothing. Nothing opens when the host gives no
    // probes.
    void showCpuMetricConfigDialog();
    void cpuMetricConfigDialogHelpRequested();
    void openHelpFileIfNoOthersFound();

    // The profile file commands; a cancelled dialog does nothing.
    void loadProfileFile();
    // A missing file is reported by name, the baseline's first, and
    // nothing is loaded.
    void openCompareProfilesDialog();
    void saveProfileFile();
    // Asks for a file name and writes the explored profile as JSON; the
    // status bar says whether it worked.
    void exportJson();

public:
    // The JSON of the current selection written through the source-code
    // portal, on the host that holds the program's files.
    bool exportJson(const QString &fileName);

    // Offline processing of a run without a user: the functions, JSON and
    // communication-matrix exports and the summary reports the command line
    // asks for, in that order. In such a run a file that is not written
    // ends the run with status 1.
public slots:
    virtual void performOfflineProcessing(ProfilerData *current, ProfilerData *baseline);
    void offlineModeExportFunctions(ProfilerData *current, ProfilerData *baseline,
                                    const QString &fileName, ParallelStackView::ExportFormat format);
    void offlineModeExportJson(ProfilerData *current, ProfilerData *baseline,
                               const QString &fileName);
    // The profile's matrices as a text table, or as a CSV pair file with its
    // bounds file beside it; written whole or not at all.
    void offlineModeExportMpiCommMatrixData(ProfilerData *data, MpiCommMatrixDataExportType type,
                                            const QString &fileName);

public:
    // The reports of the table (file name to type; the empty name is
    // standard error, written last); false at the first that fails.
    bool writeOfflineYardsticks(const ProfilerData &current, const ProfilerData *baseline,
                                const gauge::ReportDefinition *definition,
                                const QString &templateName,
                                const QMap<QString, YardstickType> &files);
    // The stem of the report file names, ending in a full stop.
    QString getBaseFilenameForReports(const ProfilerData &data) const;
    // Load progress goes to the terminal in an export run on a terminal.
    static bool shouldOutputProgressToStdout();

    // The analysis dialogs of the explored profile, each made on first use
    // and kept, parented to the main window, until exploration ends (the
    // program details also until the next explore entry).
public slots:
    void showProgramDetailsDialog();
    // Only for a profile with MPI call metrics.
    void showMpiCallMetricsDialog();
    void showThreadAffinityAdvisorDialog();
    void showMpiCommMatrixDialog();
    // The program details on their metadata page.
    void showMetadataSummary();
    // Asks, modally, for the cores per process the views count with.
    void showProcessesAndCoresDialog();
    // A time subset of a profile with SPE tables warns once per profile,
    // unless the warning was turned off for good.
    void onProfilerDataSelectionChanged(ProfilerDataSelection *selection,
                                        bool allSamplesSelected);

public:
    // A new warning box, not yet shown; it deletes itself when closed.
    QMessageBox *speWarningMessage();
    // A new dialog for the current profile replaces (and deletes) the held
    // one; nothing without a profile.
    void initMpiCallMetricsDialog();
    void initThreadAffinityAdvisorDialog();
    void initMpiCommMatrixDialog();
    ProgramDetailsDialog *programDetailsDialog() const;
    LUMMpiCallMetricsDialog *mpiCallMetricsDialog() const;
    ThreadAffinityAdvisorDialog *threadAffinityAdvisorDialog() const;
    MpiCommMatrixDialog *mpiCommMatrixDialog() const;
    bool isOmpViewAvailable() const;
    LUMViewMode::Enum viewMode() const;
    // The session's targets, else the project's; with the profiler's
    // suffix.
    QString autoSaveSessionFileName() const override;
    using MainGUI::autoSaveSessionFileName;
    VSystem2 *getVSystem2() const;
    // The listener questions a profiler has no answer to.
    int getStackDepthOfCurrentFrame() const override { return 0; }
    bool isDebuggingInAssemblyMode() const override { return false; }
    void receiveRawResponse(RawOutputResponse *) override { }

    // The explored profile's summary report: in the browser, as text in the
    // program details, or exported to a file the user names.
public slots:
    void openHtmlYardstick();
    void openTxtYardstick();
    void showExportToLocalHostYardstickDialog();

public:
    // The selection's report rendered for the file name's suffix and
    // written whole; false, with a message, when nothing was written.
    bool writeLocalYardstick(const QString &fileName);
    const gauge::ReportDefinition *yardstickDefinition() const;
    // The browser's page of the explored profile; null before its first
    // view.
    QTemporaryFile *htmlYardstickFile() const { return mHtmlYardstickFile.get(); }

private:
    // False, after a warning, when the profile cannot feed a report.
    bool checkYardstickCompatible();
    // The report's bytes for the file name, and the name they go to; empty
    // bytes and name, after a message, when it cannot be rendered.
    QByteArray renderLocalYardstick(const QString &fileName, QString *output);
    // While the selection converts its report on a worker: the command runs
    // once the report is in (the latest one asked), under a progress dialog
    // whose Cancel drops it; false when there is nothing to wait for.
    bool runAfterYardstick(std::function<void()> command);
    void yardstickReady();
    QString programDetailsReportText() const;
    std::unique_ptr<QTemporaryFile> mHtmlYardstickFile;
    std::function<void()> mYardstickCommand;
    QPointer<QProgressDialog> mYardstickProgressDialog;

    // The profiler's menus: its File menu, its View and Window entries, and
    // the Metrics, Reports and Compiler Remarks menus just before Window.
    // Almost every entry needs an explored profile.
public:
    void initMenuBar() override;
    void initMetricsMenu();
    void initReportsMenu();
    void initCompilerRemarksMenu();
    // The run dialog's showing and hiding reach the File menu.
    void connectRunDialogToFileMenu(KIVRun *run);
    LUMFileMenu *lumFileMenu() const;
    QMenu *reportsMenu() const { return mReportsMenu; }
    QMenu *compilerRemarksMenu() const { return mCompilerRemarksMenu; }
    QAction *processesAndCoresAction() const { return mProcessesAndCoresAction; }
    // The page the source area shows when no source file was found.
    QString getFindingFilesText() const override;

public slots:
    // Each first asks about unsaved source changes; a cancel does nothing.
    void onUserRequestedLoadProfileFile();
    void onUserRequestedCloseProfileFile();
    void onUserRequestedQuit();
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    void windowMenuAboutToShow() override;
    void updateSearchActionsAndMenu() override;
    // Only while a profile is explored: back to the layout the profile
    // opened with, the time line's default rows and the Metrics dock fitted
    // to them.
    void resetWindowLayout() override;
    // The remarks' settings, from the Compiler Remarks menu's entries.
    void enableCompilerRemarks(bool enabled);
    void enableCompilerRemarkKind(bool enabled);
    void enableOptimisationPass(bool enabled);
    // The pass entries of the editor that reported last.
    void updateOptimisationPasses(const QSet<QString> &passes);
    void showEditBuildDirectoriesDialog();

protected:
    void initFileMenu(KIVConfig *config) override;
    void initViewMenu(KIVConfig *config) override;
    void initWindowMenu(KIVConfig *config) override;
    void connectEditorManager() override;
    void initVersionControlManager() override;

private:
    QAction *insertBeforeWindowMenu(QMenu *menu);
    void setExploreMenusEnabled(bool exploring);
    bool unsavedChangesAllowGoingOn();
    QPointer<LUMFileMenu> mLumFileMenu;
    QMenu *mMetricsMenu = nullptr;
    QAction *mMetricsMenuAction = nullptr;
    QMenu *mReportsMenu = nullptr;
    QAction *mReportsMenuAction = nullptr;
    QMenu *mCompilerRemarksMenu = nullptr;
    QAction *mCompilerRemarksMenuAction = nullptr;
    QAction *mEditBuildDirectoriesAction = nullptr;
    QVector<QAction *> mOptimisationPassActions;
    QAction *mProcessesAndCoresAction = nullptr;
    MultiWidgetToggleAction *mStacksToggleAction = nullptr;
    ToggleAction *mProjectFilesToggleAction = nullptr;
    QVector<QPointer<ToggleAction>> mDockToggles;
    // The toggles of the profile's docks, usable while their dock is.
    QVector<QPair<QPointer<ToggleAction>, QPointer<QDockWidget>>> mProfileDockToggles;

protected:
    // An explored profile's file names the window when no text is given.
    void updateWindowTitle(const QString &suffix) override;

private:
    // The actions, links and selection signals that lead to the dialogs.
    void initAnalysisDialogs();
    // Children of the main window, deleted with the controller: they show
    // profiles that go with it.
    struct AnalysisDialogs
    {
        QPointer<ProgramDetailsDialog> programDetails;
        QPointer<LUMMpiCallMetricsDialog> mpiMetrics;
        QPointer<ThreadAffinityAdvisorDialog> threadAffinityAdvisor;
        QPointer<MpiCommMatrixDialog> mpiCommMatrix;
        void clear();
        ~AnalysisDialogs();
    };
    AnalysisDialogs mDialogs;
    bool mSpeWarningShown = false;
    // The status bar's count of the selected samples, empty while there is
    // none: the status tips of menus and tool buttons take the bar only
    // while they are shown.
    QString mSelectedSamplesMessage;

protected:
    // The empty status tip that ends a shown one (a menu closing, the mouse
    // leaving an action) gives the bar back the count of selected samples.
    bool eventFilter(QObject *watched, QEvent *event) override;

public:

protected:
    // Sampler and MPI wrapper preloaded from the start, or, when numactl
    // runs the job or is the program, the wrapper handed to the sampler to
    // load after numactl.
    void setPreloads() override;

    // The process count of the start being prepared; -1 in Brisk Launch
    // mode.
    int mPendingNumProcesses = 0;

private:
    void initActions();
    void initThreadModeButton();
    void initMetricsWidgets();
    // The checked view-mode action becomes the selection's mode.
    void viewModeActionTriggered(QAction *action);
    // A refused start: a run without a user ends with status 1.
    void failStart();
    // A start that cannot go on once its definitions failed.
    void giveUpStartLater(const QString &message);
    void dropDefinitionsReader(bool silenceAll);
    // A failed conversion closes the window with status 1.
    void failConversion(const QString &message);
    bool isCommandLineInteractive() const;

    LUMNomenclature *mNomenclature = nullptr;
    ProfilerDataSelection *mProfilerDataSelection = nullptr;
    std::unique_ptr<LUMWorkflow> mWorkflow;
    // A child of the controller.
    LUMPreloads *mPreloads = nullptr;
    bool mExploring = false;
    bool mTreesBuiltInBackground = true;
    // The current or next session comes from a run rather than a file: a
    // restart offers a new run rather than the welcome page.
    bool mRunOrigin = false;
    // The files of the profile (and baseline) explored when a load began:
    // a load that fails reads them again, so that the profile stays open.
    QStringList mReopenAfterFailedLoad;
    bool mStopReported = false;
    // Whether a start is waiting for its preloads and definitions: set by
    // startSession, cleared by every way a start ends.
    bool mStartInProgress = false;
    // A child of the controller; at most one.
    QPointer<DefaultMetricDefinitionsReader> mDefaultMetricDefinitionsReader;

    QActionGroup *mViewModeGroup = nullptr;
    QAction *mMainThreadOnlyAction = nullptr;
    QAction *mThreadsViewAction = nullptr;
    QAction *mOpenMPViewAction = nullptr;
    QAction *mProgramDetailsAction = nullptr;
    QAction *mMpiCallMetricsAction = nullptr;
    QAction *mThreadAffinityAdvisorAction = nullptr;
    QAction *mRegionsViewEnabledAction = nullptr;
    QAction *mMpiCommMatrixAction = nullptr;
    // A child of the controller.
    TimeDisplayModeActions *mTimeDisplayModeAction = nullptr;
    std::unique_ptr<gauge::YardstickDefinitionLoader> mYardstickDefinitionLoader;
    // A child of the main window.
    QToolButton *mThreadModeButton = nullptr;
    // Children of the main window and of the dock.
    QDockWidget *mMetricsDock = nullptr;
    QWidget *mSummaryBar = nullptr;
    QLabel *mSummaryBarText = nullptr;
    ElidedLabel *mSampledFromLabel = nullptr;
    QToolBar *mMetricsToolBar = nullptr;
    // Children of the central container, deleted by clearWidgets.
    QPointer<LoadLumFilePage> mLoadLumFilePage;
    QPointer<RuntimeControlWidget> mRuntimeControlWidget;
    // A question about a paused load is on screen: the page keeps asking on
    // every memory check meanwhile.
    bool mPauseQuestionOpen = false;
    // The load page is taking its progress objects: its progress bars let
    // queued events in meanwhile, and one that empties the window must not
    // delete the page under them.
    bool mSettingUpLoadPage = false;

    // ---- Stack views and analysis docks ----
    // Made hidden and disabled at init; the explore display shows them.
public:
    FeatureDockWidget *threadStacksDock() const { return mPSVDock; }
    FeatureDockWidget *mainThreadOnlyStacksDock() const { return mMainThreadOnlyPSVDock; }
    FeatureDockWidget *ompStacksDock() const { return mOmpPSVDock; }
    FeatureDockWidget *ompRegionsDock() const { return mOmpRegionsPSVDock; }
    FeatureDockWidget *functionsDock() const { return mFunctionsDock; }
    FeatureDockWidget *libraryDock() const { return mLibraryDock; }
    FeatureDockWidget *regionsDock() const { return mRegionsDock; }
    SPETablesWidget *speTablesWidget() const { return mSpeTablesWidget; }
    LUMParallelStackView *pthreadStacks() const { return mPthreadView; }
    LUMParallelStackView *mainThreadStacks() const { return mMainThreadOnlyView; }
    LUMParallelStackView *ompStacks() const { return mOmpView; }
    LUMParallelStackView *ompRegionsStacks() const { return mOmpRegionView; }
    LUMParallelStackView *functionsStacks() const { return mFunctionsView; }
    LibraryTab *libraryTab() const { return mLibraryTabWidget; }
    RegionsView *regionsView() const { return mRegionsView; }
    FeatureDockWidget *gpuKernelsDock() const { return mGpuPSVDock; }
    FeatureDockWidget *gpuMemoryTransfersDock() const { return mGpuMemPSVDock; }
    LUMGpuParallelStackView *gpuStacks() const { return mGpuView; }
    LUMGpuMemoryTransferParallelStackView *gpuMemStacks() const { return mGpuMemView; }
    // Names the selected SPE table in the status bar while a profile with
    // SPE tables is explored; null before init.
    QLabel *speStatusLabel() const;

signals:
    // Whether any sample of the explored profile holds OpenMP activity.
    void hasOmpDetermined(bool hasOmp);

public slots:
    // Selects the position in the OpenMP regions view and brings it to the
    // front; nothing before that view exists.
    void jumpToOmpRegion(const Position &position);
    // Names the current profile's SPE table in the status bar; a name the
    // profile does not hold empties the label.
    void setSpeTableDisplay(const QString &speTable);

protected:
    // One call-tree dock following the selection's data signal (a signal
    // signature as SIGNAL() writes it); the dock and the view go out through
    // the pointers that are given.
    void installNewPSV(DataScope::Enum scope, PsvMode::Enum mode, TimeGlyphMode::Enum glyphMode,
                       FeatureDockWidget **dockOut, const QString &objectName,
                       const QString &title, LUMParallelStackView **viewOut,
                       const char *dataSignal);
    void initParallelStackView();
    void initLibraryWidget();
    void initRegionsWindow();
    void initSPETablesWidget();

private:
    // A dock of the main window, tabified with the input/output dock, hidden
    // and disabled.
    FeatureDockWidget *createProfilerDock(const QString &objectName, const QString &title);
    void tabifyAndHide(QDockWidget *dock);
    // The stacks, library, regions, SPE, line and GPU docks that exist.
    QList<QDockWidget *> profileDocks() const;
    // The view of a GPU dock, following the selection's data signal (a
    // signal signature as SIGNAL() writes it) for both profiles.
    void installGpuView(FeatureDockWidget *dock, LUMGpuCallTreeView *view, const QString &title,
                        const QString &objectName, const char *dataSignal);

    FeatureDockWidget *mMainThreadOnlyPSVDock = nullptr;
    FeatureDockWidget *mOmpPSVDock = nullptr;
    FeatureDockWidget *mOmpRegionsPSVDock = nullptr;
    FeatureDockWidget *mFunctionsDock = nullptr;
    FeatureDockWidget *mLibraryDock = nullptr;
    FeatureDockWidget *mRegionsDock = nullptr;
    SPETablesWidget *mSpeTablesWidget = nullptr;
    LUMParallelStackView *mPthreadView = nullptr;
    LUMParallelStackView *mMainThreadOnlyView = nullptr;
    LUMParallelStackView *mOmpView = nullptr;
    LUMParallelStackView *mOmpRegionView = nullptr;
    LUMParallelStackView *mFunctionsView = nullptr;
    LibraryTab *mLibraryTabWidget = nullptr;
    RegionsView *mRegionsView = nullptr;
    FeatureDockWidget *mGpuPSVDock = nullptr;
    FeatureDockWidget *mGpuMemPSVDock = nullptr;
    LUMGpuParallelStackView *mGpuView = nullptr;
    LUMGpuMemoryTransferParallelStackView *mGpuMemView = nullptr;
    // Without a parent until the status bar takes it; deleted with the
    // controller unless the window went first.
    struct OwnedLabel
    {
        ~OwnedLabel();
        QPointer<QLabel> label;
    };
    OwnedLabel mSpeStatus;

    // ---- The explore display ----
public:
    // The window's state as the explore display first laid it out, which
    // "Default Layout" restores; empty before. Saved under its own version,
    // for restoreState.
    QByteArray exploreWindowState() const { return mExploreWindowState; }
    static constexpr int ExploreWindowStateVersion = 100;
    // Console progress of the load page and the tree-building window: only
    // on a terminal and for a run that exports.
    static bool consoleProgressWanted();

public slots:
    // Builds the explore display of the profiles (the baseline may be
    // null). False when the selection refused them or the load was
    // cancelled; true also while the set-up waits for a busy project files
    // index behind the load page, finishing once the index is idle.
    bool showExploreWidgets(ProfilerData *data, ProfilerData *baselineData);
    void endExplorationPhase();
    // The started session goes to the state machine with the preloads'
    // answers.
    void directWorkflowToStartProfilingSession(VSystem2 *session);
    void addConfigSummaryToProfilerData(ProfilerData &data);
    // The progress of rebuilding the call trees: on the load page while
    // there is one, else in a small window over the middle of the main
    // window.
    void showMultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *current,
                                               MultiSamplePSVModelProgress *baseline);
    // The view mode of the checked view-mode action; a mode already shown
    // changes nothing.
    void onViewModeStatusChanged();

private:
    // The auto-saved session of the target, read once and removed.
    void loadAutoSavedSession(const QString &target);
    // The explore display once the project files index is idle.
    bool finishExploreSetUp();
    // What needs the selection's trees, once they are in (a worker builds
    // them while the display stands).
    void showExploreTrees(ProfilerData *data);
    // A tick of the wait for the index behind the load page.
    void waitForIndexTick();
    void warnIfPgiWithoutRegions(const ProfilerData &data);
    // The GPU dock shows its view when it has rows, else the label of the
    // empty case.
    void showGpuDock(FeatureDockWidget *dock, LUMGpuCallTreeView *view, const QString &emptyText,
                     const QString &labelName);

    // The profiles of an explore display being set up; they stay the state
    // machine's.
    QPointer<ProfilerData> mExploreData;
    QPointer<ProfilerData> mExploreBaselineData;
    bool mExploreEntryFileFound = false;
    // The display being set up reuses the selection's profiles as they are.
    bool mExploreKeepsSelection = false;
    QTimer mIndexWaitTimer;
    QMetaObject::Connection mExploreTreesConnection;
    QByteArray mExploreWindowState;
    // A step of a run without a user that wrote nothing: status 1 at the end.
    void failOfflineStep() const;
    // The selection holds these profiles already: an export step neither
    // gives nor takes them.
    bool holdsProfiles(const ProfilerData *current, const ProfilerData *baseline) const;
    // The summary reports the command line asks for, by the report stem.
    void writeReportsOffline(const ProfilerData &current, const ProfilerData *baseline,
                             const QSet<YardstickType> &types);
    // The window's report definition for the profile, read by its loader;
    // an error is told with the run's mode, "[VIEW MODE]" with a user and
    // "[OFFLINE MODE]" without one. The offline steps of a profile read it
    // once: a later step takes the definition as read, its error told.
    const gauge::ReportDefinition *readReportDefinition(const ProfilerData &profile);
    // While the offline steps run: their profile, and whether the window's
    // loader has read the definition for them.
    const ProfilerData *mOfflineStepsProfile = nullptr;
    bool mOfflineDefinitionRead = false;

    // ---- The line information dock ----
public:
    // "Time spent on selected lines"; null before init.
    LineInformationWidget *lineInformationWidget() const { return mLineInformationWidget; }

public slots:
    // The lines selected in the active source view reach the dock; nothing
    // without an active editor.
    void updateLineInformation();

private:
    void initLineInformationWidget();
    // The editor's selection and focus feed the dock from now on.
    void followEditorForLineInformation(CodeEditor *editor);

    LineInformationWidget *mLineInformationWidget = nullptr;

    // ---- The metric graphs of the Metrics dock ----
public:
    // Under the summary bar; null before init.
    MetricView *metricView() const { return mMetricViewWidget; }
    QToolButton *hideMetricsButton() const { return mHideMetricsButton; }

public slots:
    // Hides the graphs, leaving the dock as tall as the summary bar, or
    // shows them at the height the dock had before they were hidden.
    void setMetricViewHidden(bool hidden);
    // The dock is no taller than the summary bar while the graphs are hidden.
    void doMetricDetailsSizeChanged();
    void adjustMetricWidgetsDockHeight(int delta);

private:
    MetricView *mMetricViewWidget = nullptr;
    QToolButton *mHideMetricsButton = nullptr;
    // The dock's height before the graphs were last hidden.
    int mSavedMetricsDockHeight = -1;

    // ---- Source editors ----
public:
    // The profiler's source view of the file, in the editor manager's
    // container; nothing for an empty path.
    void newFile(const QString &debugPath, const QString &localPath, bool isSource) override;
    // A profiler source view follows the selection, the time display mode
    // and the comparison from the start.
    void registerEditor(CodeEditor *editor) override;
};
