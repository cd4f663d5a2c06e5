#pragma once

#include "platform/kiv-util/pathstring.h"
#include "screenshots/screenshots.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

class CodeEditor;
class FeatureDockWidget;
class KIVOutputView;
class KIVRun;
class LUMGpuParallelStackView;
class LUMMainGUI;
class LUMOptionsDialog;
class MetricDefinitions;
class MetricView;
class ProgramDetailsDialog;
class FittedPicture;
struct PictureFit;
class QIcon;
class MpiCommMatrixDetailsWidget;
class MpiCommMatrixDialog;
class QAbstractItemView;
class QAbstractScrollArea;
class QAction;
class QTreeView;
class QDockWidget;
class RuntimeControlWidget;
class SPETablesWidget;
class ThreadAffinityAdvisorDialog;

// The profiler's screenshot script: its scenes are its public slots, run in
// the order declared here. The scenes load the example profiles saved
// beside the sources of the examples, below the source-tree root, and take
// their pictures of the real profiler window. The loaders and waits below
// are plain members, so a run never calls them by name.
class LUMScreenshots : public Screenshots
{
    Q_OBJECT

public:
    // Gives the main window the run's size (runWindowSize).
    LUMScreenshots(MainWindow *mainWindow, LUMMainGUI *gui, QObject *parent = nullptr);
    ~LUMScreenshots() override;

    // The main window's size through a run: the size the first scene, the
    // welcome page, gives it, so that a scene taken alone starts from the
    // window a whole run gives it, whatever the screen.
    static constexpr QSize runWindowSize() { return QSize(1230, 890); }

public slots:
    void welcomePage();
    void configureCpuMetricsDialog();
    void runDialog();
    void pythonRunDialog();
    // The explore view of a profiled Python script at its hot function.
    void pythonProfilingExplore();
    // The window while a made-up run is profiled, with its first output.
    void runningPage();
    void singleProcRunDialog();
    // Standard input typed into a made-up running program.
    void sendingInput();
    void customMPIScripts();
    void substituteMPICommands();
    // The input/output dock of a loaded profile with recorded output.
    void standardOutputAndError();
    // The slow Fortran example explored: its source, project files, metrics
    // timeline, line metrics, a selected region of time, the whole window
    // with numbered callouts and the program details' pages.
    void sourceCode();
    void projectFiles();
    void metrics();
    void lineMetrics();
    void regionOfTime();
    void mainWindow();
    void programDetails();
    // The time display menu with its automatic unit checked and the
    // percentages entry hidden; no profile is needed.
    void timeDisplayMenu();
    // The OpenMP regions view of the OpenMP example, expanded, at its
    // hottest frame.
    void openMpRegions();
    // The functions view of the OpenMP example at its hottest frame.
    void lumFunctionsView();
    // Three cuts of the MPI call statistics of the slow example, its second
    // call selected with its time histogram.
    void lumMpiCallStatisticsDialog();
    // The processes-and-cores dialog with made-up figures of a large job.
    void processesAndCoresDialog();
    // The CUDA example: the line metrics and source of its kernel line, the
    // GPU part of the run dialog, its kernels with and without kernel
    // analysis, its memory transfers and its warp stalls.
    void gpuCudaLineMetrics();
    void gpuCudaSourceCode();
    void gpuCudaRunDialog();
    void gpuCudaKernelsView();
    void gpuCudaKernelsViewNoAnalysis();
    void gpuCudaMemoryTransfersMetrics();
    void gpuCudaMemoryTransfersCallsites();
    void gpuWarpStallReasons();
    // The ROCm example: its kernels cut to their ROCm columns, its metric
    // group, the whole window, and the line where the host waits.
    void gpuRocmKernelsView();
    void gpuRocmMetricsView();
    void gpuRocmProfiling();
    void gpuSourceCode();
    // The SPE example's tables dock, flat and then grouped by function, both
    // without the dock's two warnings.
    void speTablesFlatView();
    void speTablesTreeView();
    // Its source at the line of the most SPE events, with their glyphs.
    void speSourceCodeGlyphs();
    // The run dialog's SPE panel, checked, as on a machine that has SPE.
    void speRunDialog();
    // The grouped tables with both warnings shown.
    void speWarningMessages();
    // The pop-up warning that SPE data covers the whole run; no profile is
    // needed.
    void spePopUpWarningMessage();
    // The Caliper example's selected regions in the metrics timeline alone.
    void caliperSelectedRegions();
    void caliperRegionsTab();
    void lumBriskLaunch();
    // The whole window in region-focused activity, framed with a made-up
    // title.
    void caliperAllRegionsView();
    // The metrics dock of the slow example framing the thread mode button.
    void threadModeSelector();
    // The library view with the MPI library chosen.
    void lumLibraryTab();
    // The line breakdown of the matrix multiplication's hot line, before
    // and after its optimisation.
    void workedExample_mmult_lum_line_breakdown_without_opt();
    void workedExample_mmult_lum_line_breakdown_with_opt();
    // The Compiler Remarks menu before and after it is filled, side by side.
    void compilerRemarksMenu();
    void compilerRemarkAnnotations();
    void compilerRemarkTooltip();
    void editBuildDirectories();
    // The remarks on the vectorization example's three loops, before and
    // after each fix.
    void workedExample_vectorization_without_opt1();
    void workedExample_vectorization_without_opt2();
    void workedExample_vectorization_without_opt3();
    void workedExample_vectorization_with_opt1();
    void workedExample_vectorization_with_opt2();
    void workedExample_vectorization_with_opt3();
    // The metrics timeline showing a plug-in's custom metric.
    void customMetrics();
    void threadAffinityAdvisorOptions();
    void threadAffinityAdvisorDialog();
    void threadAffinityAdvisorSnapshotSlider();
    void threadAffinityAdvisorEnvVars();
    void threadAffinityAdvisorNodeViewer();
    void threadAffinityAdvisorProcessesThreads();
    void threadAffinityAdvisorCommentary();
    void workedExample_threadAffinityErrorIcon();
    void workedExample_threadAffinityTopologyOverlapping();
    void workedExample_threadAffinityCommentaryOverlapping();
    void workedExample_threadAffinityThreadsOverlapping();
    void workedExample_threadAffinityTopologyOverlappingHighlighted();
    void workedExample_threadAffinityTopologyBound();
    void workedExample_threadAffinityThreadsBound();
    void workedExample_threadAffinitySuccessIcon();
    void workedExample_threadAffinityThreadsUniqueBound();
    void compareprofilesDialog();
    // The compared pair in the whole window, framed, scaled to 800 pixels
    // wide and numbered for the guide's call-outs.
    void lumDiffMainWindow();
    void lumDiffMetricsView();
    void lumDiffAlignmentPoints();
    void lumDiffDeleteAllButton();
    void lumDiffUndoButton();
    void lumDiffRedoButton();
    void metricHeightIcon();
    void lumDiffSourceCode();
    void lumDiffPSV();
    void selectAll();
    void changeMetricsButton();
    void autoVerticalZoom();
    // The metrics dock of the NCCL example with its preset's rows; the
    // panel keeps the fixed height of the picture afterwards.
    void ncclAllMetrics();
    // The communication matrix dialog over the examples, the run dialog's
    // matrix panel, the action's icon and the fire example's call
    // statistics and stacks.
    void commMatrixDialog();
    void commMatrixDialogZoom();
    void commMatrixDialogTimeSelection();
    void commMatrixRunDialog();
    void commMatrixRunDialogAuto();
    void commMatrixRunDialogManual();
    void commMatrixIcon();
    void commMatrixBaselineExampleCallStats();
    void commMatrixDialogBaselineTimeExample();
    void commMatrixDialogBaselineVolumeExample();
    void commMatrixDialogIOTimeExample();
    void commMatrixDialogIOVolumeExample();
    void commMatrixDialogBalancedTimeExample();
    void commMatrixBaselineExamplePSV();
    // The metrics timeline showing the file read, then the file write rate.
    void fileReadMetrics();
    void fileWriteMetrics();

public:

    // The root of the example profiles and their sources: the suite's
    // install path, one level up when it ends in "install".
    PathString srcDir() const;

    // Waits until the profile being loaded is explored and its background
    // processing has finished; returns at once when both already hold. A
    // load that failed fails the scene, naming the file.
    void waitForLoadFinished();

    // Each opens its example profile (a missing or unreadable one fails the
    // scene naming the file), sets the example's sources as the only
    // manual source directory where the table of loaders gives one, and
    // waits for the load. The flag asks to wait also until the code editor
    // shows the source file.
    void loadWaveC();
    void loadWaveOpenMp(bool waitForSource);
    void loadSlowF90();
    void loadSlowF90ThreadAffinity();
    void loadSingleGpu();
    void loadSingleGpuNoAnalysis();
    void loadRocm(bool waitForSource);
    void loadPython(bool waitForSource);
    void loadSpeMatrixMult();
    void loadSpeSlowF();
    void loadCaliperSlowF();

    // Sets the directory as the only manual source directory and waits, at
    // most the time-out, until the active code editor's text changes; an
    // editor that still misses its file then (or no editor at all) fails
    // the scene with "CodeEditor file is not loaded despite waiting for
    // signal".
    void waitForFileChanged(QString directory, int timeoutMs);
    // Lets events run for that long (one pass of them for 0).
    void waitFor(int milliseconds);
    // Asks the window to open the file below the source-tree root at the
    // line, and waits until the active editor's text changes or the
    // time-out ends (one pass where the editor already shows the file);
    // nothing is checked afterwards.
    void waitForRequestJumpTo(const QString &relativePath, int line, int timeoutMs);
    // Until the advisor's or the communication matrix's picture stops
    // changing (at most 100 passes of events); a dialog that is not open
    // fails the scene.
    void waitForTopologyLoaded();
    void waitForCommMatrixLoaded();
    // Grabs the view's dock together with the area between the window's
    // central area and the dock's bottom, undecorated.
    void shootTabbedWidget(QWidget *widget, const QString &fileName);
    // Fits the window to a picture's subject as the scene declares it
    // (picturefit.h): bounded first, then the dock's rows and columns. What
    // the fit holds for the picture comes back as the result goes.
    std::unique_ptr<FittedPicture> fitPicture(const PictureFit &fit);
    // Shrinks the widget to the bound in each dimension where it is larger.
    static void boundWidget(QWidget *widget, QSize largest);
    // Shrinks the main window as boundWidget does, or resizes it, and fits
    // its metrics dock again at the new size.
    void boundWindow(QSize largest);
    void resizeWindow(QSize size);

    // Pictures the tool tip of the remarks in that row of the active source
    // view's remarks model as it opens from the row's line: the window's
    // picture with the tip painted on just below the line (above it where
    // the window ends first), cut from 21 pixels above and left of the tip
    // at the size, or, where the size has a negative side, at the tip's
    // size plus 26 each way. A view that is not the profiler's, without
    // remarks, with fewer rows or not showing the line fails the scene
    // naming the file.
    void takeCompilerRemarkTooltipScreenshot(int row, const QString &fileName,
                                             const QSize &size);

    // Until the view shows rows: the views take the explored profile's
    // trees after its background processing has finished.
    void waitForViewFilled(QAbstractItemView *view);

    // Processes events and grabs the widget until two grabs in a row are
    // the same picture, at most `passes` times; returns the passes taken.
    static int settlePicture(QWidget *widget, int passes = 100);

    // The widgets the main window overview's numbered discs mark, in their
    // order, each with its disc's centre in the window's coordinates.
    QList<QPair<QWidget *, QPoint>> mainWindowCallouts() const;
    // The radius of those discs in the window's coordinates, at the width
    // its picture is scaled to.
    static int mainWindowCalloutRadius(int windowWidth);
    // Where the program details' pictures frame the current page's entry,
    // in the dialog's coordinates.
    static QRect programDetailsFrame(ProgramDetailsDialog *dialog);
    // Those of the comparison's overview of the window as it is now: on
    // the alignment points, the selection's figures, the source and the
    // main-thread stacks; empty where one of them is not shown.
    QList<QPoint> comparisonCallouts() const;

protected:
    // The controller, or a scene failure when the script has none or no
    // main window.
    LUMMainGUI *controller() const;
    // Opens the profile at the path (against the baseline, when one is
    // named) and sets the directory (if any) as the manual source
    // directory, then waits for the load.
    void loadProfile(const QString &profile, const QString &sourceDirectory,
                     const QString &baseline = QString());
    // The controller's or the window's action of that object name, or null.
    QAction *windowAction(const QString &name) const;
    // The directory below the source-tree root.
    QString examplePath(const QString &relativePath) const;
    // The examples' folder and the GPU examples' folder below the
    // source-tree root, which the loads of profiles whose sources lie there
    // name as their source folder.
    QString examplesPath() const;
    QString gpuExamplesPath() const;

    // A new run dialog of the controller, shown.
    std::unique_ptr<KIVRun> newRunDialog();
    // The controller's options dialog with the page of that row chosen.
    LUMOptionsDialog *optionsDialogAtRow(int row);
    // Shows the running phase for a made-up run that is never started,
    // with its start told to the run controls, which it returns.
    RuntimeControlWidget *showMadeUpRun(const QString &target, int processes,
                                        MetricDefinitions &definitions);
    KIVOutputView *outputView() const;
    // Grows the dock until the text in it scrolls no more; a window too
    // small for that fails the scene naming the file.
    void showWholeText(QDockWidget *dock, QAbstractScrollArea *text, const QString &fileName);
    // A line of program output from rank 0.
    void appendMadeUpOutput(const QString &text);
    // Lets the program take input and the output view's input line show
    // it at once.
    static void allowInput(KIVOutputView *view);

    // The current tool's friendly name (empty without a tool).
    static QString toolName();
    // Asks the window to open the file below the source-tree root at the
    // line, without waiting for it.
    void openSourceAt(const QString &relativePath, int line);
    // The active code editor, or a scene failure when there is none.
    CodeEditor *activeEditor() const;
    // Takes the focus from the active source view's text, if it has it: its
    // text cursor would show or not as the window's focus events came.
    void clearSourceFocus();
    // Lays out every line of the active source view: its horizontal scroll
    // bar spans the widest line the view has laid out, so only then is it
    // the same whichever of its lines earlier scenes showed.
    void layOutWholeSource();
    // The metrics dock, or a scene failure when there is none.
    QDockWidget *shownMetricsDock() const;
    // Hides and shows the metrics through the timeline's own toggle, as a
    // user does, and waits until the window has fitted the metrics dock to
    // the rows left; a window that does not fails the scene.
    void showMetricsFitted(const QStringList &hidden, const QStringList &shown);
    // Collapses the metrics timeline to its summary bar, as its Hide button
    // does, and waits until the window has laid the dock out so.
    void collapseMetricsTimeline();
    // Selects from 70 to 90 per cent of the loaded profile's samples and
    // takes the window at the selection; without a profile, nothing.
    void shootRegionOfTime();
    // Loads the profile below the source-tree root and takes its metrics
    // timeline with only that metric of the file and memory ones shown.
    void shootFileMetrics(const QString &profile, const QString &shown, const QString &fileName);
    // Loads the worked example's profile with the examples as its sources.
    void loadWorkedExample(const QString &profile);
    // The line dock after the source view moved to the line, in a window
    // 1280 wide and that high.
    void saveLineBreakdown(const QString &profile, const QString &source, int line, int height,
                           const QString &fileName);
    // The remark tool tip of the row after the source view moved to the
    // line, with remarks switched on.
    void saveVectorizationRemarks(const QString &profile, int line, int row, const QSize &size,
                                  const QString &fileName);
    // Compiler remarks switched on in the configuration.
    static void enableCompilerRemarks();
    // The main window at the size of the remark pictures.
    void resizeForRemarks();
    // The main window at that size with the OpenMP wave example's source
    // moved to the line and compiler remarks switched on.
    void showWaveOpenMpRemarks(int line);
    // The controller's SPE tables dock.
    SPETablesWidget *speTables() const;

    // The controller's advisor over the loaded profile, shown.
    ThreadAffinityAdvisorDialog *shownAdvisor();
    // Saves the part of the dialog from the first widget's top-left pixel
    // up to one pixel short of the second's bottom-right one.
    static void saveCornerCrop(QWidget *dialog, const char *topLeft, const char *bottomRight,
                               const QString &fileName);
    // Loads the thread-affinity worked example of that number; the second
    // opens the advisor on it as well, once drawn.
    void loadAffinityExample(int example);
    ThreadAffinityAdvisorDialog *openedAffinityExample(int example);
    // The advisor action's icon as a 64 x 64 picture.
    void saveAdvisorIcon(const QString &fileName);
    // The threads of rank 0 on the example's "node-1", laid out with those
    // pane widths.
    void saveBoundThreads(int example, const QList<int> &panes, const QString &fileName);

    // The metrics panel, or a scene failure naming it.
    MetricView *metricsPanel() const;
    // The side of the guide's icon pictures.
    static constexpr int iconSize = 64;
    // The icon, normal and off, as an iconSize square picture: a smaller
    // one is scaled up smoothly, keeping its proportions; null for a null
    // icon.
    static QPixmap iconPicture(const QIcon &icon);
    // That picture, saved.
    static void saveIcon(const QIcon &icon, const QString &fileName);
    // Asks the window to open the slow example's source at line 12; the
    // scenes go on without waiting for it.
    void openSlowSource();
    // The main window, or a scene failure when the script has none.
    MainWindow *shownWindow() const;
    // The window's metrics timeline, its GPU kernels view and dock, or a
    // scene failure naming the one that is missing.
    MetricView *metricsTimeline() const;
    LUMGpuParallelStackView *gpuKernelsView() const;
    FeatureDockWidget *gpuKernelsViewDock() const;
    // Asks the window to open the CUDA example's kernel source at its
    // stalled line, without waiting.
    void requestCudaKernelLine();
    // The CUDA kernels view of the example with or without kernel analysis.
    void shootCudaKernels(bool analysis, const QString &fileName);
    // Narrows the window to the width at which its metrics dock reads at
    // the guide's width, for a picture of the dock's rows.
    void readableMetricsDock();
    // The active editor moved to the line without telling the views; one
    // that ends elsewhere (a shorter source) fails the scene with the
    // message, as does no editor at all.
    CodeEditor *activeEditorAtLine(int line, const QString &failure);

    // The same controller as the base's, as the profiler's type (null when
    // the logic is not the profiler's).
    LUMMainGUI *mLumGui;

    // Gives back, when the scene ends (also by failing), what the scenes
    // change of the window and the configuration: the docks' places, sizes
    // and tabs, the welcome page the window was found at, the window's
    // size, the metrics timeline's collapse, compiler remarks and manual
    // launch mode. So a picture never depends on the scenes before it.
    class StateBack
    {
    public:
        explicit StateBack(const LUMScreenshots *script);
        ~StateBack();
        StateBack(const StateBack &) = delete;
        StateBack &operator=(const StateBack &) = delete;

    private:
        QPointer<QWidget> mWindow;
        LUMMainGUI *mGui;
        QSize mSize;
        QByteArray mLayout;
        bool mWelcome = false;
        // No dock was shown: the window had shown nothing yet.
        bool mNoDocks = false;
        bool mMetricsHidden = false;
        bool mRemarks = false;
        bool mManualLaunch = false;
        // The lines the "Time spent" dock follows.
        QString mLinesFile;
        int mFirstLine = 0;
        int mLastLine = 0;
    };

private:
    // The outcome of the load a loader started, until its wait takes it.
    struct LoadOutcome : public QObject
    {
        // Resumes the wait, if one is waiting.
        void end();
        // Notes a step of the load and ends once the profile is both read
        // and shown.
        void reached(bool LoadOutcome::*step);
        QString profile;
        bool pending = true;
        bool failed = false;
        bool read = false;
        bool explored = false;
        QPointer<Waiter> waiter;
    };
    std::unique_ptr<LoadOutcome> mLoad;

    // The second run of the slow example against the first as its
    // baseline, with the examples as the manual source directory; the
    // second also places three alignment points, each added and then
    // moved, at fixed shares of the current run's samples.
    void loadLumDiffProfiles();
    void loadLumDiffProfilesWithAlignmentPoints();
    // Loads the example below the screenshots directory and opens the
    // communication matrix dialog over it, drawn.
    MpiCommMatrixDialog *openedCommMatrixDialog(const QString &example);
    // Makes the open dialog show the matrix of that internal name, drawn; a
    // chooser without it fails the scene.
    void commMatrixDialogSwitchMatrix(const QString &name);
    // Selects the cell of the open dialog (x the destination, y the source
    // rank), drawn; a cell outside the matrix fails the scene.
    void selectCommMatrixCell(const QPoint &cell);
    // The open dialog's picture saved as it is.
    void saveCommMatrixDialog(const QString &fileName);
    // The tree view, as wide as it is, grabbed as high as its shown rows.
    static QPixmap grabAllRows(QTreeView *view);
    // A new run dialog with MPI on for 16 processes and the matrix panel
    // ticked, which it returns.
    MpiCommMatrixDetailsWidget *tickedCommMatrixPanel(KIVRun *run);
};
