#pragma once

#include "common/utils/compactset.h"
#include "common/utils/focusmode.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vmaster.h"

#include <QAction>
#include <QDockWidget>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

class FocusControl;
class KIVBreakpointView;
class KIVMainGUI;
class KIVProcessGroupWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;
class SimpleBreakpoint;
class VProcess;

// An action whose tool-bar button can be drawn pressed: play looks pressed
// while everything in focus runs, pause while nothing does.
class QPlayPauseAction : public QAction
{
    Q_OBJECT

public:
    QPlayPauseAction(const QIcon &icon, const QString &text, const QKeySequence &shortcut,
                     QObject *parent, const QString &objectName);

    // The action is enabled exactly when not pressed (the caller usually
    // sets it again after); its button stays enabled so that the pressed
    // look shows.
    void setDown(bool down);

private:
    // Found among the associated widgets on first use.
    QPointer<QAbstractButton> mButton;
};

// A tool button as high as its text, so that "Create Group" takes no more
// room under the groups panel than a line.
class QShortToolButton : public QToolButton
{
    Q_OBJECT

public:
    QShortToolButton(QWidget *parent, const char *name);
    QSize sizeHint() const override;
};

// The process-control centre: the dock with the process groups panel, the
// "Process Controls", "Source Navigation" and "Focus Controls" tool bars
// and the control menu. Each run-control request goes to the current group
// or to its current process by focus, and every control is enabled from
// the state of the processes in focus.
class KIVGroupDockWindow : public QDockWidget, public Morphable
{
    Q_OBJECT

public:
    KIVGroupDockWindow(KIVMainGUI *controller, QMainWindow *window,
                       KIVBreakpointView *breakpointView);
    ~KIVGroupDockWindow() override;

    KIVProcessGroupWidget *getViewer() const { return mGroups; }
    QMenu *popupMenu() const { return mControlMenu; }
    // The controller's group selector and group menu, made here.
    QComboBox *groupSelector() const { return mGroupSelector; }
    QMenu *groupMenu() const { return mGroupMenu; }

    // One operation on one process: directly, or through the thread
    // stepping dialog while threads step together.
    static void processOp(QWidget *parent, VProcess *process, ExecuteThreadsOperation operation,
                          ExecuteThreadsStepType stepType, SimpleBreakpoint *breakpoint);

    bool inAssemblyMode() const;
    // Flips the assembly-mode action and applies it; the disassembly view
    // is left as it is. The new state.
    bool toggleAssemblyMode();
    bool isProcessControlsVisible() const;
    bool isFocusControlsVisible() const;
    bool isDockEnabled() const { return mEnabled; }

    // Named after the Part's members so tests and the controller can find
    // them; null before construction ends.
    QToolBar *processControls() const { return mProcessControls; }
    QToolBar *focusControls() const { return mFocusToolBar; }
    QToolBar *sourceNavigation() const { return mSourceNavigation; }

    // The processes in focus: their number and how many run, are ready,
    // have finished.
    struct FocusCounts
    {
        qint64 size = 0;
        qint64 running = 0;
        qint64 ready = 0;
        qint64 finished = 0;
    };
    // The counts of a group's members, as VProcessGroup's getSize,
    // getRunningCount, getReadyCount and getFinishedCount give them, in one
    // pass over the members and the session's state sets that builds no
    // set: a group of 100,000 with every other rank running has 50,000
    // ranges, and each set operation would copy them.
    static FocusCounts countMembers(const CompactSet<int> &members);

signals:
    void showAddBreakpointDialog();
    void launchAssistant(QString page);
    void assemblyModeChanged();
    // The controller's slots behind these are its own business.
    void groupSelected(int index);
    void groupListChanged();
    void runToLine();
    void downFrame();
    void upFrame();
    void bottomFrame();
    void showSignalDispositionDialog();
    void openAssemblyViewer();
    void closeAssemblyViewer();

public slots:
    virtual void setEnabled(bool enabled);

    void playClicked();
    void pauseClicked();
    void stepintoClicked();
    void stepoverClicked();
    void stepoutClicked();
    void doClickPlay();
    void syncProcs();
    void sendSignalClicked();

    void setAssemblyMode(bool on);
    void asmClicked();
    void checkAndUpdateAssembly();
    void initializeAssemblyModeButton();

    void stepThreadsTogetherToggled(bool on);
    void stepThreadsTogetherClicked();
    void updateStepThreadsTogether();

    void updatePlayPause();
    void updateRunToLine();
    void update();
    void realUpdate();
    void docsChanged();
    void updateWindowTitle();
    void updateCudaKernelStop();
    void configChanged(const QString &key);

    void processesStopped(const CompactSet<int> &ranks);
    void processesFinished(const CompactSet<int> &ranks);
    void processesPlayed(const CompactSet<int> &ranks);
    void reset();
    void addedAll();
    void autoResize();

    void toggleProcessControls();
    void toggleFocusControls();
    void updateIcons() { }
    void triggerGroupSelected(QAction *action);

protected:
    void morphToGroup(bool group) override;
    void morphToCore(bool core) override;
    void morphToFocus(FocusMode focus) override;
    void morphToSchedulerLockingSupported(bool supported) override;
    void morphToCatchForkExecSupported(bool supported) override;
    void morphToProcessControlLockedOut(bool locked, const QString &reason) override;
    void morphToSignalDispositionsSupported(bool supported) override;

private:
    FocusCounts focusCounts() const;
    // realUpdate counts the processes once for both.
    void refreshPlayPause(const FocusCounts &counts);
    void refreshRunToLine(const FocusCounts &counts);
    bool isActive(const FocusCounts &counts) const;
    bool sessionRunning() const;
    ExecuteThreadsStepType stepType() const;
    // The current process when a request may go ahead, else null.
    VProcess *requestProcess() const;
    // Steps the focus: the group, the process (through processOp) or the thread.
    void step(ExecuteThreadsOperation operation);
    bool memoryDebuggingOn() const;
    static void invalidFocus(FocusMode focus);

    void createProcessActions();
    void createMessageActions();
    void createStopActions();
    QAction *addSwitch(QMenu *menu, const QString &text, const char *name, bool checked);
    void recheckMessages();
    void recheckStops();

    // A child by name ("update timer"), so that tests can watch it.
    QTimer mUpdateTimer;
    KIVMainGUI *mController;
    KIVProcessGroupWidget *mGroups = nullptr;
    QToolBar *mProcessControls = nullptr;
    FocusControl *mFocusControl = nullptr;
    QPlayPauseAction *mPlay = nullptr;
    QPlayPauseAction *mPause = nullptr;
    QAction *mAlign = nullptr;
    QAction *mSendSignal = nullptr;
    QAction *mRunToLine = nullptr;
    QAction *mAddBreakpoint = nullptr;
    QLabel *mCurrentGroupLabel = nullptr;
    QMenu *mControlMenu = nullptr;
    QMenu *mDefaultBreakpointsMenu = nullptr;
    // Table order: default breakpoints, user-defined breakpoints,
    // watchpoints, signals, memory debugging errors, outdated source file,
    // CUDA kernel launch, static code checking time-out.
    QAction *mMessageActions[8] = {};
    QAction *mStepInto = nullptr;
    QAction *mStepOver = nullptr;
    QAction *mAssemblyMode = nullptr;
    QAction *mStepOut = nullptr;
    QAction *mSignalHandling = nullptr;
    QAction *mDownFrame = nullptr;
    QAction *mUpFrame = nullptr;
    QAction *mBottomFrame = nullptr;
    QCheckBox *mStepThreadsTogether = nullptr;
    // Table order: exit, abort, throw, catch, unhandled, fork, exec, CUDA
    // kernel launch.
    QAction *mStopActions[8] = {};
    QAction *mMemoryDebuggingOptions = nullptr;
    QAction *mLabelToolBarAction = nullptr;
    QAction *mComboToolBarAction = nullptr;
    QToolBar *mFocusToolBar = nullptr;
    QToolBar *mSourceNavigation = nullptr;
    QShortToolButton *mCreateGroupButton = nullptr;
    QAction *mCurrentGroupEntry = nullptr;
    QAction *mFocusEntry = nullptr;
    bool mEnabled = true;

    QComboBox *mGroupSelector = nullptr;
    QMenu *mGroupMenu = nullptr;
};
