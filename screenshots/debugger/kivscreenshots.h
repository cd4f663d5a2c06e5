#pragma once

#include "common/utils/position.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/responses/disassemblyresponse.h"
#include "debugger/session/morphable.h"
#include "screenshots/screenshots.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Breakpoint;
class GpuThreadIdx;
class KernelProgressItemDelegate;
class QDockWidget;
class KIVMainGUI;
class KIVPSVModelItem;
class ProjectFilesIndex;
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
    };

    // The example or test path, resolved below the install tree.
    static QString installedExample(const QString &relativePath);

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

    // ---- View-state guards ----
    // The example hello.c in the code view; afterwards every editor closes.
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

    // The program's stacks in the parallel stack view, which keeps them.
    class EnsurePSV
    {
    public:
        EnsurePSV(KIVMainGUI *gui, Program *program);
        EnsurePSV(const EnsurePSV &) = delete;
        EnsurePSV &operator=(const EnsurePSV &) = delete;

    private:
        KIVMainGUI *mGui;
    };

    // The threads of one rank as its process's thread data.
    class EnsureThreads
    {
    public:
        EnsureThreads(KIVMainGUI *gui, Program *program, int rank);
        ~EnsureThreads();
        EnsureThreads(const EnsureThreads &) = delete;
        EnsureThreads &operator=(const EnsureThreads &) = delete;

    private:
        int mRank;
    };

    // The program's files in the project files index, emptied afterwards.
    class EnsureFiles
    {
    public:
        EnsureFiles(KIVMainGUI *gui, Program *program);
        ~EnsureFiles();
        EnsureFiles(const EnsureFiles &) = delete;
        EnsureFiles &operator=(const EnsureFiles &) = delete;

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

    private:
        KIVMainGUI *mGui;
    };

    // The values of the model's plain top-level variables across every
    // rank, as the back end would send them: a new answer the caller hands
    // to VariableModel::addStatistics and then deletes.
    static VariablesResponse *makeFakeStatistics(VariableModel *model);

    // The marked lines of the overview picture: 141 in the colour of group
    // 1, 148 a third of the way from light grey to it.
    static QMap<int, QColor> overviewLineHighlights();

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

public slots:
    void twoDArrayC();
    void twoDArrayFortran();
    void addBreakpoint();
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
    void localsTab();
    void cuda_psv();
    void rocm_psv();
    void registersView();
    void intel_psv();
    void psv();
    void psvTooltip();
    void psvHighlight();
    void kpv();
    void kpv_multi_kernel();
    void stackTab();
    void disassembly();
    void fileEditedBanner();
    void rawCommand();
    void assemblyModeButton();
    void mainWindow();
    void find();
    void codeViewerToolTipGroup();
    void codeViewerToolTipProcess();
    void codeViewerToolTipThread();

protected:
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
    // is given; the warning names the scene by its signature.
    void shootLineToolTip(std::optional<FocusMode> mode, const char *signature,
                          const QString &fileName);
    // Until the index is no longer busy, its please-wait box shown.
    void waitForIndexIdle(ProjectFilesIndex *index);
    // How a parallel stack picture is set up and taken.
    enum class StacksShot { AllProcesses, Highlight, Gpu, GpuExpanded };
    // A parallel stack view of the scene's own over the tree, in the
    // parallel stack dock of that size, with the position's item current
    // and the tool tip painted when given.
    void shootStacksDock(std::unique_ptr<KIVPSVModelItem> root, StacksShot shot, const QSize &size,
                         const std::optional<Position> &current, const QString &toolTip,
                         const QPoint &toolTipAt, const QString &fileName);
    // A kernel progress view of the scene's own in the parallel stack dock.
    void shootKernelProgress(const QString &kernel, const QString &progress,
                             const GpuThreadIdx &dimensions, bool currentCell,
                             const QString &toolTip, const QString &fileName);
};
