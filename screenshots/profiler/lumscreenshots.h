#pragma once

#include "platform/kiv-util/pathstring.h"
#include "screenshots/screenshots.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

class CodeEditor;
class KIVOutputView;
class KIVRun;
class LUMMainGUI;
class LUMOptionsDialog;
class MetricDefinitions;
class MpiCommMatrixDetailsWidget;
class MpiCommMatrixDialog;
class QAbstractItemView;
class QAction;
class QDockWidget;
class RuntimeControlWidget;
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
    LUMScreenshots(MainWindow *mainWindow, LUMMainGUI *gui, QObject *parent = nullptr);
    ~LUMScreenshots() override;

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
    // The processes-and-cores dialog with made-up figures of a large job.
    void processesAndCoresDialog();
    void lumBriskLaunch();
    // The metrics dock of the slow example framing the thread mode button.
    void threadModeSelector();
    // The library view with the MPI library chosen.
    void lumLibraryTab();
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
    // time-out ends; nothing is checked afterwards.
    void waitForRequestJumpTo(const QString &relativePath, int line, int timeoutMs);
    // Until the advisor's or the communication matrix's picture stops
    // changing (at most 100 passes of events); a dialog that is not open
    // fails the scene.
    void waitForTopologyLoaded();
    void waitForCommMatrixLoaded();
    // Grabs the view's dock together with the area between the window's
    // central area and the dock's bottom, undecorated.
    void shootTabbedWidget(QWidget *widget, const QString &fileName);
    // Shrinks the widget to the bound in each dimension where it is larger.
    static void boundWidget(QWidget *widget, QSize largest);

    // Until the view shows rows: the views take the explored profile's
    // trees after its background processing has finished.
    void waitForViewFilled(QAbstractItemView *view);

    // Processes events and grabs the widget until two grabs in a row are
    // the same picture, at most `passes` times; returns the passes taken.
    static int settlePicture(QWidget *widget, int passes = 100);

    // The centres of the numbered discs on the 800-pixel-wide main window.
    static const QVector<QPoint> &mainWindowCallouts();

protected:
    // The controller, or a scene failure when the script has none or no
    // main window.
    LUMMainGUI *controller() const;
    // Opens the profile at the path and sets the directory (if any) as the
    // manual source directory, then waits for the load.
    void loadProfile(const QString &profile, const QString &sourceDirectory);
    // The controller's or the window's action of that object name, or null.
    QAction *windowAction(const QString &name) const;
    // The directory below the source-tree root.
    QString examplePath(const QString &relativePath) const;

    // A new run dialog of the controller, shown.
    std::unique_ptr<KIVRun> newRunDialog();
    // The controller's options dialog with the page of that row chosen.
    LUMOptionsDialog *optionsDialogAtRow(int row);
    // Shows the running phase for a made-up run that is never started,
    // with its start told to the run controls, which it returns.
    RuntimeControlWidget *showMadeUpRun(const QString &target, int processes,
                                        MetricDefinitions &definitions);
    KIVOutputView *outputView() const;
    // A line of program output from rank 0.
    void appendMadeUpOutput(const QString &text);

    // The current tool's friendly name (empty without a tool).
    static QString toolName();
    // Asks the window to open the file below the source-tree root at the
    // line, without waiting for it.
    void openSourceAt(const QString &relativePath, int line);
    // The active code editor, or a scene failure when there is none.
    CodeEditor *activeEditor() const;
    // The metrics dock, or a scene failure when there is none.
    QDockWidget *shownMetricsDock() const;
    // Selects from 70 to 90 per cent of the loaded profile's samples and
    // takes the window at the selection; without a profile, nothing.
    void shootRegionOfTime();
    // Loads the profile below the source-tree root and takes its metrics
    // timeline with only that metric of the file and memory ones shown.
    void shootFileMetrics(const QString &profile, const QString &shown, const QString &fileName);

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

    // The same controller as the base's, as the profiler's type (null when
    // the logic is not the profiler's).
    LUMMainGUI *mLumGui;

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
    // A new run dialog with MPI on for 16 processes and the matrix panel
    // ticked, which it returns.
    MpiCommMatrixDetailsWidget *tickedCommMatrixPanel(KIVRun *run);
};
