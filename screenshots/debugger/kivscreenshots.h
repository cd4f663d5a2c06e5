#pragma once

#include "common/utils/position.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/responses/disassemblyresponse.h"
#include "debugger/session/morphable.h"
#include "screenshots/screenshots.h"

#include "common/utils/compactset.h"
#include "common/utils/language.h"

#include <QChar>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AttachDialog;
class Breakpoint;
class GpuThreadIdx;
class GpuThreadWidget;
class KIVMainGUI;
class KIVPSVModelItem;
class KIVRun;
class KernelProgressItemDelegate;
class MDArrayViewer;
class Message;
class OptionsDialog;
class PointerDetailsResponse;
class ProjectFilesIndex;
class QDockWidget;
class QLabel;
class QSpinBox;
class RemoteLaunchSettings;
class ThreadsResponse;
class VariableModel;
class VariablesResponse;
class QWidget;

// The debugger's screenshot script: its scenes are its public slots, run in
// the order declared here. A scene gives the real main window a made-up
// session through the guards below (each puts back, as it goes, what it
// changed) and captures it.
class KIVScreenshots : public Screenshots
{
    Q_OBJECT

public:
    KIVScreenshots(MainWindow *mainWindow, KIVMainGUI *gui, QObject *parent = nullptr);
    ~KIVScreenshots() override;

    // ---- Made-up programs ----
    // A program that does not run: its ranks, threads, the threads of one
    // rank as the back end would send them, and its source files.
    class Program
    {
    public:
        virtual ~Program();
        virtual int ranks() const;
        virtual int threads() const;
        // A new answer the caller takes over, or null.
        virtual ThreadsResponse *threadsResponse(int rank);
        // Absolute paths.
        virtual QStringList fileList();
        // The path the back end reports for the local file of fileList.
        virtual QString debuggerPath(const QString &localPath) const;
    };

    // The C hello-world: rank 0 stops at line 148 of main, the others at 141.
    class HelloCProgram : public Program
    {
    public:
        explicit HelloCProgram(int ranks);
        int ranks() const override;
        int threads() const override;
        ThreadsResponse *threadsResponse(int rank) override;
        QStringList fileList() override;
        QString debuggerPath(const QString &localPath) const override;

    private:
        int mRanks;
    };

    // The Fortran hello-world: rank 0 stops at line 58 of hellof77, the
    // others at 51.
    class HelloFProgram : public Program
    {
    public:
        int ranks() const override;
        int threads() const override;
        ThreadsResponse *threadsResponse(int rank) override;
        QStringList fileList() override;
    };

    // A Fortran test program whose files are the entries of its test
    // directory below the install tree.
    class TestLinearProgram : public Program
    {
    public:
        int ranks() const override;
        int threads() const override;
        ThreadsResponse *threadsResponse(int rank) override;
        QStringList fileList() override;
        // Built in the installation's test directory, where an installed
        // program keeps it.
        QString debuggerPath(const QString &localPath) const override;
    };

    // The example or test path, resolved below the install tree.
    static QString installedExample(const QString &relativePath);
    // A path below the install tree as the pictures name it, below
    // picturedInstallation(); any other path as it is.
    static QString asPictured(const QString &path);

    // ---- Session and window guards ----
    // Each constructor changes one thing, its destructor puts it back.
    // Virtual: a disabler may be held as an enabler.
    class WidgetEnabler
    {
    public:
        WidgetEnabler(QWidget *widget, bool enable);
        virtual ~WidgetEnabler();
        WidgetEnabler(const WidgetEnabler &) = delete;
        WidgetEnabler &operator=(const WidgetEnabler &) = delete;

    private:
        QWidget *mWidget;
        bool mWasEnabled;
    };

    class WidgetDisabler : public WidgetEnabler
    {
    public:
        WidgetDisabler(QWidget *widget, bool disable);
        ~WidgetDisabler() override;
    };

    // The panels of the main window as in a running session.
    class GUIEnabler
    {
    public:
        explicit GUIEnabler(KIVMainGUI *gui);
        ~GUIEnabler();
        GUIEnabler(const GUIEnabler &) = delete;
        GUIEnabler &operator=(const GUIEnabler &) = delete;

    private:
        std::vector<std::unique_ptr<WidgetEnabler>> mEnablers;
        KIVMainGUI *mGui;
        bool mGroupDockWasEnabled;
    };

    // The controller's live-session flag set.
    class EnsureSessionAlive
    {
    public:
        explicit EnsureSessionAlive(KIVMainGUI *gui);
        ~EnsureSessionAlive();
        EnsureSessionAlive(const EnsureSessionAlive &) = delete;
        EnsureSessionAlive &operator=(const EnsureSessionAlive &) = delete;

    private:
        KIVMainGUI *mGui;
        bool mWasAlive;
    };

    // The program's processes, back-end debuggers and groups; afterwards
    // there are none.
    class EnsureProcessGroups
    {
    public:
        EnsureProcessGroups(KIVMainGUI *gui, Program *program, int groups);
        ~EnsureProcessGroups();
        EnsureProcessGroups(const EnsureProcessGroups &) = delete;
        EnsureProcessGroups &operator=(const EnsureProcessGroups &) = delete;

    private:
        KIVMainGUI *mGui;
        // The process-control dock was hidden (as the welcome page hides
        // the docks) and is hidden again at the end.
        bool mDockWasHidden = false;
        // The dock's size limits, which it sets to fit the groups it lists,
        // come back at the end.
        QSize mDockMinimum;
        QSize mDockMaximum;
    };

    // A node list file holding "localhost" as the configured one.
    class TempNodesListFile
    {
    public:
        TempNodesListFile();
        ~TempNodesListFile();
        TempNodesListFile(const TempNodesListFile &) = delete;
        TempNodesListFile &operator=(const TempNodesListFile &) = delete;

    private:
        QString mFileName;
        QString mPreviousNodeListFile;
    };

    // The focus mode for the guard's lifetime. The views morph to each mode
    // at once: a turn of events later, the docks a mode shows or hides
    // would change after the scene has given them back.
    class FocusChanger
    {
    public:
        explicit FocusChanger(FocusMode mode);
        ~FocusChanger();
        FocusChanger(const FocusChanger &) = delete;
        FocusChanger &operator=(const FocusChanger &) = delete;

    private:
        FocusMode mPreviousMode;
    };

    // Group 0's process at the index made current.
    class ProcessChanger
    {
    public:
        explicit ProcessChanger(int index);
        ~ProcessChanger();
        ProcessChanger(const ProcessChanger &) = delete;
        ProcessChanger &operator=(const ProcessChanger &) = delete;

    private:
        int mPreviousRank;
    };

    // The subscript character of the current frame's language, which
    // arrays are written with and which the made-up frames of a scene set:
    // given back at the end. With a language, that language's meanwhile.
    class SubscriptBack
    {
    public:
        SubscriptBack();
        explicit SubscriptBack(LanguageTag language);
        ~SubscriptBack();
        SubscriptBack(const SubscriptBack &) = delete;
        SubscriptBack &operator=(const SubscriptBack &) = delete;

    private:
        QChar mPrevious;
    };

    // The GPU thread selector's bounds, indices, labels and enabled state,
    // given back at the end with its marks and its Go button following the
    // indices as the selector has them: a scene's kernel sets them, and so
    // do the made-up threads (the selector clears itself for threads
    // without a kernel), and the dock would show them until a session's
    // kernel sets them anew.
    class GpuThreadSelectorBack
    {
    public:
        explicit GpuThreadSelectorBack(GpuThreadWidget *selector);
        ~GpuThreadSelectorBack();
        GpuThreadSelectorBack(const GpuThreadSelectorBack &) = delete;
        GpuThreadSelectorBack &operator=(const GpuThreadSelectorBack &) = delete;

    private:
        struct Index
        {
            QPointer<QSpinBox> box;
            int maximum;
            int value;
            bool enabled;
        };
        QPointer<GpuThreadWidget> mSelector;
        bool mEnabled = false;
        QVector<Index> mIndices;
        QList<QPair<QPointer<QLabel>, QString>> mLabels;
    };

    // ---- View-state guards ----
    // The example hello.c in the code view; afterwards every editor closes
    // as at a session's end, which empties the navigation history.
    class EnsureCodeDoc
    {
    public:
        explicit EnsureCodeDoc(KIVMainGUI *gui);
        ~EnsureCodeDoc();
        EnsureCodeDoc(const EnsureCodeDoc &) = delete;
        EnsureCodeDoc &operator=(const EnsureCodeDoc &) = delete;

    private:
        KIVMainGUI *mGui;
    };

    // The program's stacks in the parallel stack view, which keeps them
    // until the scene ends: those of every rank in group focus, of the
    // current process in process or thread focus, as a session asks for its
    // focus.
    class EnsurePSV
    {
    public:
        EnsurePSV(KIVMainGUI *gui, Program *program);
        ~EnsurePSV();
        EnsurePSV(const EnsurePSV &) = delete;
        EnsurePSV &operator=(const EnsurePSV &) = delete;

    private:
        KIVMainGUI *mGui;
    };

    // The threads of one rank as its process's thread data. What the
    // current thread sets goes back at the end: the stack list's frame, the
    // subscript character of its frame's language, the GPU thread selector.
    class EnsureThreads
    {
    public:
        EnsureThreads(KIVMainGUI *gui, Program *program, int rank);
        ~EnsureThreads();
        EnsureThreads(const EnsureThreads &) = delete;
        EnsureThreads &operator=(const EnsureThreads &) = delete;

    private:
        const SubscriptBack mSubscript;
        const GpuThreadSelectorBack mSelector;
        int mRank;
        KIVMainGUI *mGui = nullptr;
    };

    // The program's files in the project files index, emptied afterwards.
    class EnsureFiles
    {
    public:
        EnsureFiles(KIVMainGUI *gui, Program *program);
        ~EnsureFiles();
        EnsureFiles(const EnsureFiles &) = delete;
        EnsureFiles &operator=(const EnsureFiles &) = delete;

        // Just before the picture, once the index has read the files: each
        // file the index holds in the install tree held where the pictures
        // name the installation, with the symbols the index found in it,
        // as an installed program's index holds it. The script waits for
        // the index's work.
        void pictureInstalled(KIVScreenshots *script);

    private:
        KIVMainGUI *mGui;
        // What it added: clearing the index keeps a file added by hand.
        QStringList mAdded;
    };

    // Made-up expressions with statistics in the Evaluate view.
    class EnsureEvaluateExpressions
    {
    public:
        explicit EnsureEvaluateExpressions(KIVMainGUI *gui);
        ~EnsureEvaluateExpressions();
        EnsureEvaluateExpressions(const EnsureEvaluateExpressions &) = delete;
        EnsureEvaluateExpressions &operator=(const EnsureEvaluateExpressions &) = delete;

        // Fills the view again, as the answer to the refresh it began
        // since (a process chosen, the view shown again).
        void answerRefresh();

    private:
        KIVMainGUI *mGui;
    };

    // Made-up local variables with statistics in the Locals view.
    class EnsureLocals
    {
    public:
        explicit EnsureLocals(KIVMainGUI *gui);
        ~EnsureLocals();
        EnsureLocals(const EnsureLocals &) = delete;
        EnsureLocals &operator=(const EnsureLocals &) = delete;

        // As EnsureEvaluateExpressions::answerRefresh.
        void answerRefresh();

    private:
        KIVMainGUI *mGui;
    };

    // The values of the model's plain top-level variables across every
    // rank, as the back end would send them: a new answer the caller hands
    // to VariableModel::addStatistics and then deletes.
    static VariablesResponse *makeFakeStatistics(VariableModel *model);

    // The marked lines of the overview picture: 141 in the colour of group
    // 1, 148 a third of the way from light grey to it.
    static QHash<int, QColor> overviewLineHighlights();

    // The controller's live-session flag (set while a session runs).
    static bool isSessionAlive(KIVMainGUI *gui);
    static void setSessionAlive(KIVMainGUI *gui, bool alive);

    // The made-up listing of the disassembly picture, in rising addresses.
    static QList<DisassemblyResponse::Instruction> sweep1dListing();

    // Gives the kernel progress delegate the kernels' dimensions (a shared
    // copy), the step count and the highest value.
    static void fillKernelProgressDelegate(KernelProgressItemDelegate *delegate,
                                           const QMap<QString, GpuThreadIdx> &dimensions, int steps,
                                           int highest);

    // The dock's content widget, enabled state and size limits, given back
    // when the guard ends (a scene that shows its own view in the dock).
    class DockContentBack
    {
    public:
        explicit DockContentBack(QDockWidget *dock);
        ~DockContentBack();
        DockContentBack(const DockContentBack &) = delete;
        DockContentBack &operator=(const DockContentBack &) = delete;

    private:
        QPointer<QDockWidget> mDock;
        QPointer<QWidget> mWidget;
        QSize mMinimumSize;
        QSize mMaximumSize;
        bool mWasEnabled;
    };


    // The message queue picture's communicators in list order, their ranks,
    // and its twelve pending receives, drawn from a generator of their own
    // seeded with 123: the C library's, which the program draws subsets of
    // ranks from, stays as it was.
    static QStringList messageQueueCommunicators();
    static QMap<QString, CompactSet<int>> messageQueueCommunicatorRanks();
    static QList<Message> messageQueueMessages();
    // The back end's pointer details answer of the valid heap pointer with
    // its two stacks, or of the invalid pointer without any.
    static std::unique_ptr<PointerDetailsResponse> makePointerDetails(bool valid);
    // The made-up submission template file the queue options show.
    static QString exampleTemplateFile();
    // A saved remote host reached through a gateway; each call takes a new
    // id.
    static RemoteLaunchSettings exampleRemoteLaunchSettings();
    // The array viewer over a 12 x 12 multiplication table, its controls as
    // after an evaluation.
    static std::unique_ptr<MDArrayViewer> makeArrayDataViewer();

public slots:
    void twoDArrayC();
    void twoDArrayFortran();
    void addBreakpoint();
    void attachDialog();
    void watchpointsTable();
    void breakpointsTable();
    void breakpointsTableFortran();
    void complexNumbersFortran();
    void editType();
    void editValue();
    void viewAsVector();
    void expressions();
    void findInFiles();
    void findFilesOrFunctions();
    void focusToolbar();
    void gpuAttachDialog();
    void hostsWindow();
    void mpiAttachDialog();
    void gpuThreadSelector();
    void gpuRocmDevicesTab();
    void gpuCudaDevicesTab();
    void invalidPointerDetails();
    void localsTab();
    void manualLaunch1();
    void manualLaunchProgress();
    void memoryDebuggerOptions();
    void messageQueues();
    void mpiRankWarning();
    void cuda_psv();
    void rocm_psv();
    void registersView();
    void intel_psv();
    void psv();
    void psvTooltip();
    void psvHighlight();
    void queueParameters();
    void kpv();
    void kpv_multi_kernel();
    void runDialogMultiproc();
    void kivBriskLaunch();
    void runDialogMPIDetails();
    void runDialogSingleProc();
    void stackTab();
    void validPointerDetails();
    void welcomeDialog();
    void signalDispositionsDialog();
    void logbook();
    void mdaData();
    void optionsQueue();
    void optionsMpi();
    void optionsEditor();
    void optionsAppearance();
    void optionsTemplateFile();
    void optionsSubmitCommand();
    void remoteConnectionsDialog();
    void remoteLaunchOptions();
    void remoteLaunchCombo();
    void reverseConnectRequest();
    void disassembly();
    void kivCoreDialog();
    void fileEditedBanner();
    void rawCommand();
    void assemblyModeButton();
    void mainWindow();
    void workedExample_mmult_kiv_run();
    void find();
    void codeViewerToolTipGroup();
    void codeViewerToolTipProcess();
    void codeViewerToolTipThread();

protected:
    // Shows the one made-up device in the "GPU Devices" dock, enabled for
    // the picture, with the dock's widget held to the size limits given (0
    // for none).
    void devicesTab(const QMap<QString, QString> &device, int maximumHeight, int minimumWidth,
                    const QString &fileName);

    // Scans the hosts of the attach dialog and waits for the end; a
    // cancelled scan fails the scene.
    void scanHosts(AttachDialog *dialog);
    // The attach dialog over the main window after a scan, at the list of
    // all processes.
    std::unique_ptr<AttachDialog> scannedAttachDialog();
    // A run dialog of the debugger's controller, a window of its own.
    std::unique_ptr<KIVRun> runDialog();
    // The run dialog in Brisk Launch mode with "mpirun" and the arguments;
    // the configuration's own launch settings come back afterwards.
    void briskLaunchRun(const QStringList &arguments, const QString &fileName);
    // The controller's options dialog at the page, its values the
    // configuration's, the page shown even when the configuration hides it.
    OptionsDialog *optionsAtPage(int page);
    // The pointer details dialog filled from the made-up answer, captured.
    void pointerDetails(bool valid, const QString &fileName);

    // How a parallel stack picture is set up and taken.
    enum class StacksShot { AllProcesses, Highlight, Gpu, GpuExpanded };
    // A parallel stack view of the scene's own over the tree, in the
    // parallel stack dock of that size (larger where its rows or function
    // names would not be whole), with the position's item current and,
    // when given, the tool tip of the described position's row painted
    // below that row and the rows under it; the dock grows taller where the
    // tip would not fit inside it. A described row that the view does not
    // have fails the scene.
    void shootStacksDock(std::unique_ptr<KIVPSVModelItem> root, StacksShot shot, const QSize &size,
                         const std::optional<Position> &current, const QString &toolTip,
                         const std::optional<Position> &described, const QString &fileName);

    // The same controller as the base's, as the debugger's type (null when
    // the logic is not the debugger's).
    KIVMainGUI *mKivGui;

private:
    // The made-up two-dimensional array in the "Current Line(s)" dock.
    void shootCurrentLineArray(const QString &name, int rows, int elements, int first,
                               const QString &fileName);
    // The points in the breakpoint model and the table of their kind.
    void shootBreakpointTable(Program *program, SimpleBreakpoint::Type type,
                              const std::function<QList<Breakpoint *>()> &makePoints,
                              const QString &fileName);
    // The line's tool tip in a tool-tip label, in the focus mode when one
    // is given; the made-up stacks are those of that focus.
    void shootLineToolTip(std::optional<FocusMode> mode, const QString &fileName);
    // Until the index is no longer busy, its please-wait box shown.
    void waitForIndexIdle(ProjectFilesIndex *index);
    // The window's dock tabs with their titles whole: the docks of a session
    // without GPUs, the right-hand column at the width of its tabs, the
    // window wider where the fonts still ask more.
    void fitDockTabs(MainWindow *window);
    // A kernel progress view of the scene's own in the parallel stack dock.
    void shootKernelProgress(const QString &kernel, const QString &progress,
                             const GpuThreadIdx &dimensions, bool currentCell,
                             const QString &toolTip, const QString &fileName);
};
