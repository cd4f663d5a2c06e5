/*
 * Builds the dock with the process group panel, together with the tool bars and the menu for
 * process control, and keeps their entries enabled to suit the session. Process events and focus
 * changes lead to focusCounts, which counts the running, ready and finished processes in the
 * focus; refreshPlayPause and refreshRunToLine turn the counts into button states. Frequent events
 * go through update and its timer, while mode changes refresh at once. The message and stop
 * switches run both ways: a toggle writes a KIVConfig setting, and configChanged shows a changed
 * setting.
 */
#include "kivgroupdockwindow.h"

#include "focuscontrol.h"
#include "debugger/logbook/processcontrolicons.h"
#include "kivmaingui.h"
#include "kivprocessgroupwidget.h"
#include "xpmicon.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/editor/codeeditor.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/plistrow.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

// ---- QPlayPauseAction, QShortToolButton ----

QPlayPauseAction::QPlayPauseAction(const QIcon &icon, const QString &text,
                                   const QKeySequence &shortcut, QObject *parent,
                                   const QString &objectName)
    : QAction(icon, text, parent)
{
    setObjectName(objectName);
    setShortcut(shortcut);
}

// A tool bar makes the button for an action when the action is added to it, so the button cannot
// be found in the constructor; the first call that finds one keeps it. Without a button the
// action's enabled state still changes.
void QPlayPauseAction::setDown(bool down)
{
    if (!mButton) {
        for (QWidget *widget : associatedWidgets()) {
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                mButton = button;
                break;
            }
        }
    }
    // Disabling the action also disables the tool button showing it. The button is enabled again
    // on its own, so that down shows as pressed rather than greyed.
    setEnabled(!down);
    if (mButton) {
        mButton->setEnabled(true);
        mButton->setDown(down);
    }
}

QShortToolButton::QShortToolButton(QWidget *parent, const char *name)
    : QToolButton(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
}

// The height is that of the text alone, without the frame and margins QToolButton would add, while
// the width stays the usual one. A button without text still gets the height of a text line.
QSize QShortToolButton::sizeHint() const
{
    const QString shown = text().isEmpty() ? QStringLiteral("XXXX") : text();
    return QSize(QToolButton::sizeHint().width(),
                 fontMetrics().size(Qt::TextShowMnemonic, shown).height());
}

// ---- Construction ----

namespace {

// Shows no title bar over the dock.
class EmptyWidget : public QWidget
{
public:
    using QWidget::QWidget;
};

QString shortcutTip(const QString &text, const QKeySequence &key, QKeySequence::SequenceFormat f)
{
    return QStringLiteral("%1 (%2)").arg(text, key.toString(f));
}

} // namespace

KIVGroupDockWindow::KIVGroupDockWindow(KIVMainGUI *controller, QMainWindow *window,
                                       KIVBreakpointView *breakpointView)
    : QDockWidget(window)
    , mController(controller)
{
    // The timer is a member that also has this object as its parent. Members are destroyed before
    // the QObject base deletes its children, and a dying timer removes itself from its parent, so
    // it is not deleted twice.
    mUpdateTimer.setParent(this);
    mUpdateTimer.setObjectName(QStringLiteral("update timer"));
    mUpdateTimer.setSingleShot(true);
    connect(&mUpdateTimer, &QTimer::timeout, this, &KIVGroupDockWindow::realUpdate);
    setObjectName(QStringLiteral("GroupDockWindow"));
    setWindowTitle(tr("Process Groups"));
    setFeatures(QDockWidget::DockWidgetClosable);
    setTitleBarWidget(new EmptyWidget(this));
    mEnabled = true;

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mGroups = new KIVProcessGroupWidget(nullptr, "Process Groups");
    layout->addWidget(mGroups);
    mCreateGroupButton = new QShortToolButton(content, "create_group_button");
    mCreateGroupButton->setText(tr("Create Group"));
    mCreateGroupButton->setAutoRaise(true);
    mCreateGroupButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(mCreateGroupButton);
    setWidget(content);
    connect(mGroups, &KIVProcessGroupWidget::sizesChanged, this, &KIVGroupDockWindow::autoResize);
    connect(mGroups, &KIVProcessGroupWidget::launchAssistant, this,
            &KIVGroupDockWindow::launchAssistant);
    connect(mCreateGroupButton, &QToolButton::clicked, mGroups,
            &KIVProcessGroupWidget::menuAddGroup);

    mFocusToolBar = new QToolBar(tr("Focus Controls"), window);
    mFocusToolBar->setObjectName(QStringLiteral("Focus Controls"));
    mSourceNavigation = new QToolBar(tr("Source Navigation"), window);
    mSourceNavigation->setObjectName(QStringLiteral("Source Navigation Toolbar"));
    if (EditorManager *editors = controller ? controller->getEditorManager() : nullptr)
        mSourceNavigation->addActions(editors->navigationActions());
    mProcessControls = new QToolBar(tr("Process Controls"), window);
    mProcessControls->setObjectName(QStringLiteral("Process Controls"));
    if (window) {
        window->addToolBar(Qt::TopToolBarArea, mProcessControls);
        window->addToolBar(Qt::TopToolBarArea, mSourceNavigation);
        window->addToolBarBreak(Qt::TopToolBarArea);
        window->addToolBar(Qt::TopToolBarArea, mFocusToolBar);
    }

    mControlMenu = new QMenu(window);

    mCurrentGroupLabel = new QLabel(tr("Current Group: "), mFocusToolBar);
    mCurrentGroupLabel->setBackgroundRole(QPalette::Button);
    // The actions returned by addWidget are kept because a widget in a tool bar is shown and
    // hidden through its action; morphToGroup uses them for the label and the combo box.
    mLabelToolBarAction = mFocusToolBar->addWidget(mCurrentGroupLabel);
    mGroupSelector = new QComboBox(mFocusToolBar);
    mGroupSelector->setObjectName(QStringLiteral("group_selector"));
    mGroupSelector->setMinimumContentsLength(7);
    mGroupSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mGroupSelector->setBackgroundRole(QPalette::Button);
    mComboToolBarAction = mFocusToolBar->addWidget(mGroupSelector);
    mFocusControl = new FocusControl(mFocusToolBar);
    mFocusControl->setBackgroundRole(QPalette::Button);
    mFocusToolBar->addWidget(mFocusControl);
    mFocusToolBar->addSeparator();
    mStepThreadsTogether = new QCheckBox(tr("Step Threads Together"), mFocusToolBar);
    mStepThreadsTogether->setObjectName(QStringLiteral("step_threads_together"));
    mFocusToolBar->addWidget(mStepThreadsTogether);
    mFocusToolBar->addSeparator();
    mGroupMenu = new QMenu(tr("&Current Group"), mControlMenu);
    mCurrentGroupEntry = mControlMenu->addMenu(mGroupMenu);
    connect(mGroups, &KIVProcessGroupWidget::groupRenamed, this,
            &KIVGroupDockWindow::groupListChanged);
    // activated reports a choice by the user and not a change made by the program, so refilling or
    // moving the selector does not emit groupSelected. The menu's entries end in the same signal
    // through triggerGroupSelected.
    connect(mGroupSelector, QOverload<int>::of(&QComboBox::activated), this,
            &KIVGroupDockWindow::groupSelected);
    connect(mGroupMenu, &QMenu::triggered, this, &KIVGroupDockWindow::triggerGroupSelected);
    mFocusEntry = mFocusControl->addTo(mControlMenu);

    createProcessActions();

    if (KIVConfig *config = KIVConfig::getInstance()) {
        // These three keys are the ones configChanged tests for, so a key added here needs a
        // branch there. The slot is looked up by name at run time, and a misspelling would not
        // stop the build.
        for (const char *key : {"messages", "stops", "cuda enabled"})
            config->addConfigListener(QLatin1String(key), this, SLOT(configChanged(QString)));
    }

    mDefaultBreakpointsMenu = new QMenu(tr("&Default Breakpoints"), window);
    mDefaultBreakpointsMenu->setObjectName(QStringLiteral("default_breakpoints"));
    createMessageActions();
    createStopActions();

    mSignalHandling = mControlMenu->addAction(tr("Signal Handling..."));
    mSignalHandling->setShortcut(QKeySequence());
    connect(mSignalHandling, &QAction::triggered, this,
            &KIVGroupDockWindow::showSignalDispositionDialog);
    mMemoryDebuggingOptions = new QAction(tr("&Memory Debugging Options..."), window);
    mMemoryDebuggingOptions->setObjectName(QStringLiteral("memory_debugging_options"));
    mMemoryDebuggingOptions->setIconText(tr("Memory Debugging Options"));
    mControlMenu->addAction(mMemoryDebuggingOptions);
    if (controller)
        connect(mMemoryDebuggingOptions, &QAction::triggered, controller,
                [controller] { controller->showMemoryDebuggerOptions(); });

    if (controller) {
        connect(mGroups, &KIVProcessGroupWidget::processSelected, controller,
                &MainGUI::processSelected);
        connect(mGroups, &KIVProcessGroupWidget::jumpToCode, controller, &MainGUI::jumpToCode);
    }
    if (breakpointView) {
        connect(mGroups, &KIVProcessGroupWidget::groupDeleted, breakpointView,
                QOverload<>::of(&KIVBreakpointView::filter));
        connect(mGroups, &KIVProcessGroupWidget::groupRenamed, breakpointView,
                QOverload<>::of(&KIVBreakpointView::filter));
    }
    connect(mStepThreadsTogether, &QCheckBox::toggled, this,
            &KIVGroupDockWindow::stepThreadsTogetherToggled);

    if (controller) {
        connect(controller, &MainGUI::sessionTerminating, this,
                &KIVGroupDockWindow::updatePlayPause);
        connect(controller, &MainGUI::sessionInitiating, this,
                &KIVGroupDockWindow::updatePlayPause);
        connect(controller, &MainGUI::sessionStartupComplete, this,
                &KIVGroupDockWindow::updatePlayPause);
        connect(controller, &MainGUI::processChanged, this, &KIVGroupDockWindow::updatePlayPause);
        connect(controller, &MainGUI::processChanged, this, &KIVGroupDockWindow::updateRunToLine);
        connect(controller, &MainGUI::numProcsChanged, this, &KIVGroupDockWindow::update);
    }
    if (KIVConfig *config = KIVConfig::getInstance())
        connect(config, &KIVConfig::changed, this, &KIVGroupDockWindow::updateWindowTitle);

    updateWindowTitle();
    // The morph handlers use the tool bars, switches and menu entries without null checks, so init
    // comes after these have been created.
    Morphable::init();
    updateCudaKernelStop();
}

KIVGroupDockWindow::~KIVGroupDockWindow() = default;

// The add helper puts an action into both the tool bar and the control menu, so the order of the
// add calls is the order in both. The controller owns the actions when there is one, otherwise the
// dock does. The refresh methods use these pointers unchecked, so this has to run before anything
// that may trigger them.
void KIVGroupDockWindow::createProcessActions()
{
    QObject *owner = mController ? static_cast<QObject *>(mController) : this;
    auto add = [this](QAction *action) {
        mProcessControls->addAction(action);
        mControlMenu->addAction(action);
    };
    auto plain = [owner](const char *const *icon, const QString &text, const char *name,
                         const QKeySequence &key, const QString &iconText) {
        auto *action = new QAction(xpmIcon(icon), text, owner);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setIconText(iconText);
        return action;
    };

    const QKeySequence f9(Qt::Key_F9), f10(Qt::Key_F10);
    mPlay = new QPlayPauseAction(xpmIcon(play_icon_xpm), tr("&Play/Continue"), f9, owner,
                                 QStringLiteral("play"));
    mPlay->setIconText(tr("Play/Continue"));
    mPlay->setToolTip(shortcutTip(tr("Play/Continue"), f9, QKeySequence::PortableText));
    connect(mPlay, &QAction::triggered, this, &KIVGroupDockWindow::playClicked);
    add(mPlay);
    mPause = new QPlayPauseAction(xpmIcon(pause_icon_xpm), tr("P&ause"), f10, owner,
                                  QStringLiteral("pause"));
    mPause->setIconText(tr("Pause"));
    mPause->setToolTip(shortcutTip(tr("Pause"), f10, QKeySequence::PortableText));
    connect(mPause, &QAction::triggered, this, &KIVGroupDockWindow::pauseClicked);
    add(mPause);

    mAddBreakpoint = plain(breakpoint_xpm, tr("Add &Breakpoint..."), "addBreakpoint",
                           QKeySequence(), tr("Add Breakpoint"));
    connect(mAddBreakpoint, &QAction::triggered, this,
            &KIVGroupDockWindow::showAddBreakpointDialog);
    add(mAddBreakpoint);

    mStepInto = plain(stepinto_icon_xpm, tr("Step Into"), "stepinto", QKeySequence(Qt::Key_F5),
                      QString());
    connect(mStepInto, &QAction::triggered, this, &KIVGroupDockWindow::stepintoClicked);
    add(mStepInto);
    mStepOver = plain(stepover_icon_xpm, tr("Step Over"), "stepover", QKeySequence(Qt::Key_F8),
                      QString());
    connect(mStepOver, &QAction::triggered, this, &KIVGroupDockWindow::stepoverClicked);
    add(mStepOver);
    const QKeySequence f6(Qt::Key_F6);
    mStepOut = plain(stepout_icon_xpm, tr("Step Out"), "stepout", f6, tr("Step Out"));
    mStepOut->setToolTip(shortcutTip(tr("Step Out"), f6, QKeySequence::PortableText));
    connect(mStepOut, &QAction::triggered, this, &KIVGroupDockWindow::stepoutClicked);
    add(mStepOut);

    initializeAssemblyModeButton();

    mRunToLine = plain(runto_xpm, tr("Run To L&ine..."), "runtoline", QKeySequence(),
                       tr("Run To Line"));
    connect(mRunToLine, &QAction::triggered, this, &KIVGroupDockWindow::runToLine);
    add(mRunToLine);

    auto frame = [&](const char *const *icon, const QString &text, const char *name,
                     const QKeySequence &key) {
        QAction *action = plain(icon, text, name, key, text);
        action->setToolTip(shortcutTip(text, key, QKeySequence::NativeText));
        add(action);
        return action;
    };
    mDownFrame = frame(downframe_xpm, tr("Down Stack Frame"), "downstack",
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    connect(mDownFrame, &QAction::triggered, this, &KIVGroupDockWindow::downFrame);
    mUpFrame = frame(upframe_xpm, tr("Up Stack Frame"), "upstack",
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    connect(mUpFrame, &QAction::triggered, this, &KIVGroupDockWindow::upFrame);
    mBottomFrame = frame(bottomframe_xpm, tr("Bottom Stack Frame"), "bottomstack",
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    connect(mBottomFrame, &QAction::triggered, this, &KIVGroupDockWindow::bottomFrame);
    mAlign = frame(sync_xpm, tr("Align Stack Frames With Current"), "alignstack",
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    connect(mAlign, &QAction::triggered, this, &KIVGroupDockWindow::syncProcs);

    mSendSignal = new QAction(xpmIcon(signal_xpm), tr("&Send Signal..."), owner);
    mSendSignal->setIconText(tr("Send a Signal"));
    mSendSignal->setToolTip(tr("Send a Signal"));
    connect(mSendSignal, &QAction::triggered, this, &KIVGroupDockWindow::sendSignalClicked);
    add(mSendSignal);
}

QAction *KIVGroupDockWindow::addSwitch(QMenu *menu, const QString &text, const char *name,
                                       bool checked)
{
    QObject *owner = mController ? static_cast<QObject *>(mController) : this;
    auto *action = new QAction(text, owner);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    // The state is set before the caller connects toggled, so showing the stored value does not
    // write it back to the configuration.
    action->setChecked(checked);
    menu->addAction(action);
    return action;
}

namespace {

// A checkable menu entry bound to one boolean setting.
struct ConfigSwitch
{
    const char *text;
    const char *name;
    // The getter and setter of one and the same setting. The pair must match, or an entry would
    // show one setting and change another.
    bool (KIVConfig::*get)() const;
    void (KIVConfig::*set)(bool);
};

} // namespace

// Each table entry becomes the action at the same index of mMessageActions. recheckMessages lists
// its values by that index too, so a new or moved entry has to be changed in both places, together
// with the counts of 8. Without a configuration the entries exist unchecked and unconnected.
void KIVGroupDockWindow::createMessageActions()
{
    KIVConfig *config = KIVConfig::getInstance();
    auto *menu = new QMenu(tr("M&essages"), mControlMenu);
    menu->setObjectName(QStringLiteral("messages"));
    static const ConfigSwitch entries[8] = {
        {QT_TR_NOOP("&Default Breakpoints"), "show_default_breakpoint_messages",
         &KIVConfig::showDefaultBreakpointMessages, &KIVConfig::setShowDefaultBreakpointMessages},
        {QT_TR_NOOP("&User-Defined Breakpoints"), "show_user_defined_breakpoint_messages",
         &KIVConfig::showUserDefinedBreakpointMessages,
         &KIVConfig::setShowUserDefinedBreakpointMessages},
        {QT_TR_NOOP("&Watchpoints"), "show_watchpoint_messages",
         &KIVConfig::showWatchpointMessages, &KIVConfig::setShowWatchpointMessages},
        {QT_TR_NOOP("&Signals"), "show_signal_messages", &KIVConfig::showSignalMessages,
         &KIVConfig::setShowSignalMessages},
        {QT_TR_NOOP("&Memory Debugging Errors"), "show_memory_debugging_error_messages",
         &KIVConfig::showMemoryDebuggingErrorMessages,
         &KIVConfig::setShowMemoryDebuggingErrorMessages},
        {QT_TR_NOOP("&Outdated Source File"), "show_outdated_source_file_messages",
         &KIVConfig::showOutdatedSourceFileMessages,
         &KIVConfig::setShowOutdatedSourceFileMessages},
        {QT_TR_NOOP("CUDA &Kernel Launch"), "show_cuda_kernel_launch_messages",
         &KIVConfig::showCudaKernelLaunchMessages, &KIVConfig::setShowCudaKernelLaunchMessages},
        {QT_TR_NOOP("Static Code Checking &Timeout"), "show_static_code_checking_messages",
         &KIVConfig::showLintTimeout, &KIVConfig::setShowLintTimeout},
    };
    for (int i = 0; i < 8; ++i) {
        const ConfigSwitch &entry = entries[i];
        mMessageActions[i] = addSwitch(menu, tr(entry.text), entry.name,
                                       config && (config->*entry.get)());
        if (!config)
            continue;
        const auto set = entry.set;
        connect(mMessageActions[i], &QAction::toggled, config,
                [config, set](bool on) { (config->*set)(on); });
        // The one Signals entry drives two settings: a toggle writes the signal messages first and
        // then the fatal ones, as Qt runs the connections in the order they were made.
        if (set == &KIVConfig::setShowSignalMessages)
            connect(mMessageActions[i], &QAction::toggled, config,
                    &KIVConfig::setShowFatalSignalMessages);
    }
    mControlMenu->addMenu(menu);
}

// Fills the default breakpoints menu from a table in the same way as the messages. The positions
// matter beyond this method: index 5 is fork, 6 is exec and 7 is the CUDA kernel launch, and other
// methods address them by number.
void KIVGroupDockWindow::createStopActions()
{
    KIVConfig *config = KIVConfig::getInstance();
    static const ConfigSwitch entries[8] = {
        {QT_TR_NOOP("Stop at e&xit/_exit"), "stop_at_exit", &KIVConfig::stopAtExit,
         &KIVConfig::setStopAtExit},
        {QT_TR_NOOP("Stop at &abort/fatal MPI Error"), "stop_at_abort", &KIVConfig::stopAtAbort,
         &KIVConfig::setStopAtAbort},
        {QT_TR_NOOP("Stop on &throw (C++ and Python exceptions)"), "stop_on_throw",
         &KIVConfig::stopOnThrow, &KIVConfig::setStopOnThrow},
        {QT_TR_NOOP("Stop on &catch (C++ exceptions)"), "stop_on_catch", &KIVConfig::stopOnCatch,
         &KIVConfig::setStopOnCatch},
        {QT_TR_NOOP("Stop on &unhandled Python exception"), "stop_on_unhandled",
         &KIVConfig::stopOnUnhandled, &KIVConfig::setStopOnUnhandled},
        {QT_TR_NOOP("Stop on &fork"), "stop_on_fork", &KIVConfig::stopOnFork,
         &KIVConfig::setStopOnFork},
        {QT_TR_NOOP("Stop on &exec"), "stop_on_exec", &KIVConfig::stopOnExec,
         &KIVConfig::setStopOnExec},
        {QT_TR_NOOP("Stop on CUDA kernel launch"), "stop_on_cuda_kernel_launch",
         &KIVConfig::stopOnCudaKernelLaunch, &KIVConfig::setStopOnCudaKernelLaunch},
    };
    for (int i = 0; i < 8; ++i) {
        const ConfigSwitch &entry = entries[i];
        mStopActions[i] = addSwitch(mDefaultBreakpointsMenu, tr(entry.text), entry.name,
                                    config && (config->*entry.get)());
        if (config) {
            const auto set = entry.set;
            connect(mStopActions[i], &QAction::toggled, config,
                    [config, set](bool on) { (config->*set)(on); });
        }
    }
    mControlMenu->addMenu(mDefaultBreakpointsMenu);
    // Stopping on fork is not combined with CUDA support. The setting is cleared as well as the
    // check mark, and the entry is greyed so that the user cannot turn it on again here.
    if (config && config->isCudaEnabled()) {
        config->setStopOnFork(false);
        mStopActions[5]->setChecked(false);
        mStopActions[5]->setEnabled(false);
    }
}

// ---- Enabling ----

bool KIVGroupDockWindow::sessionRunning() const
{
    return mController && mController->isSessionRunning();
}

bool KIVGroupDockWindow::memoryDebuggingOn() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->isMemoryDebuggingActive();
}

namespace {

// Walks the ranges of one set alongside the others.
struct RangeCursor
{
    explicit RangeCursor(const CompactSet<int> &set)
        : it(set.begin())
        , end(set.end())
    {
    }
    // Moves to the first range that ends after the point; whether the
    // point lies inside it.
    bool advanceTo(qint64 point)
    {
        // Ranges include first and exclude end, so a range [0, 3) is passed by once the point is
        // 3. The iterator never moves back, so the points have to come in ascending order.
        while (it != end && (*it).end <= point)
            ++it;
        inside = it != end && (*it).first <= point;
        return inside;
    }
    // The next point after the current one where membership changes.
    qint64 nextBoundary() const
    {
        // A finished cursor answers with the largest value, so it cannot hold back the minimum
        // taken in countMembers.
        if (it == end)
            return std::numeric_limits<qint64>::max();
        // Relies on inside as set by the last advanceTo. Either answer lies beyond the point,
        // because ranges ending at or before it were skipped; this is what makes the loop in
        // countMembers advance.
        return inside ? (*it).end : (*it).first;
    }

    CompactSet<int>::const_iterator it;
    CompactSet<int>::const_iterator end;
    bool inside = false;
};

} // namespace

// Walks four sorted range sets side by side and adds up whole stretches in which no membership
// changes, so the work grows with the number of ranges and not of processes. With members and all
// ranks [0, 8), running [0, 3) and finished [6, 8), the points are 0, 3, 6 and 8: the stretches
// give 3 running, 3 ready and 2 finished out of a size of 8.
KIVGroupDockWindow::FocusCounts KIVGroupDockWindow::countMembers(const CompactSet<int> &members)
{
    FocusCounts counts;
    if (members.isEmpty())
        return counts;
    RangeCursor member(members);
    RangeCursor all(VProcess::getAllRanks());
    RangeCursor running(VProcess::getRunningSet());
    RangeCursor finished(VProcess::getFinishedSet());
    qint64 point = (*members.begin()).first;
    while (member.it != member.end) {
        const bool in = member.advanceTo(point);
        const bool isRunning = running.advanceTo(point);
        const bool isFinished = finished.advanceTo(point);
        const bool known = all.advanceTo(point);
        const qint64 next = std::min({member.nextBoundary(), running.nextBoundary(),
                                      finished.nextBoundary(), all.nextBoundary()});
        // No cursor has a change ahead. This happens on the pass where advanceTo has just taken
        // the member cursor past its last range, before the loop condition sees it.
        if (next == std::numeric_limits<qint64>::max())
            break;
        if (in) {
            const qint64 length = next - point;
            counts.size += length;
            if (isRunning)
                counts.running += length;
            if (isFinished)
                counts.finished += length;
            // Ready is what is left: a known rank that is neither running nor finished. A member
            // that is in none of the three sets still adds to size, so ready then stays below size
            // and the entries that need every process ready stay off.
            if (known && !isRunning && !isFinished)
                counts.ready += length;
        }
        point = next;
    }
    return counts;
}

// Without a current group, or a current process in it, the counts are returned as initialised.
// That holds for group focus too: the group's members are counted only when it has a current
// process.
KIVGroupDockWindow::FocusCounts KIVGroupDockWindow::focusCounts() const
{
    FocusCounts counts;
    VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *process = group ? group->getCurrentVProcess() : nullptr;
    if (!group || !process)
        return counts;
    const FocusMode focus = Morphable::getFocusMode();
    switch (focus) {
    case FocusGroup:
        counts = countMembers(group->getMemberRanks());
        break;
    case FocusProcess:
    // Thread focus is counted like process focus, by the state of the one current process. The
    // size is 1, so a test such as running equal to size reads as a plain yes or no.
    case FocusThread:
        counts.size = 1;
        counts.running = process->isRunning() ? 1 : 0;
        counts.ready = process->isReady() ? 1 : 0;
        counts.finished = process->isFinished() ? 1 : 0;
        break;
    default:
        invalidFocus(focus);
    }
    return counts;
}

// Process control stays active while at least one process of the focus has not finished: of 4
// processes, 3 finished leave it active and 4 do not. An empty focus, a core file and a session
// that is not running are never active.
bool KIVGroupDockWindow::isActive(const FocusCounts &counts) const
{
    return mEnabled && sessionRunning() && counts.size >= 1 && counts.finished < counts.size
        && !Morphable::isCoreMode();
}

void KIVGroupDockWindow::updatePlayPause()
{
    refreshPlayPause(focusCounts());
}

void KIVGroupDockWindow::refreshPlayPause(const FocusCounts &counts)
{
    const bool active = isActive(counts);
    // Play shows as pressed when the whole focus runs and Pause when none of it does. With 8
    // processes, 8 running press Play, 0 running press Pause, and 3 running press neither. A
    // finished process keeps Play up, as it counts in size but not in running.
    mPlay->setDown(active && counts.running == counts.size);
    // Has to follow setDown, which changes the enabled state itself: with an inactive focus,
    // setDown(false) would leave the action enabled.
    mPlay->setEnabled(active);
    mPause->setDown(active && counts.running == 0);
    mPause->setEnabled(active);
    mSendSignal->setEnabled(active);
    // One ready process is enough for stepping and stack movement, while adding a breakpoint needs
    // the whole focus ready. With 6 of 8 ready and 2 running, the steps are on and Add Breakpoint
    // is off.
    const bool steps = active && counts.ready > 0;
    for (QAction *action :
         {mAssemblyMode, mStepInto, mStepOver, mStepOut, mDownFrame, mUpFrame, mBottomFrame, mAlign})
        action->setEnabled(steps);
    mAddBreakpoint->setEnabled(active && counts.ready == counts.size);
}

void KIVGroupDockWindow::updateRunToLine()
{
    refreshRunToLine(focusCounts());
}

void KIVGroupDockWindow::refreshRunToLine(const FocusCounts &counts)
{
    bool enabled = false;
    VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *process = group ? group->getCurrentVProcess() : nullptr;
    if (process && mEnabled && sessionRunning() && !Morphable::isCoreMode()
        && mGroups->isEnabled()) {
        // The focus is ready when every process in it is (a group without
        // members included).
        const bool ready = counts.ready == counts.size;
        EditorManager *editors = mController ? mController->getEditorManager() : nullptr;
        CodeEditor *editor = editors ? editors->getActiveEditor() : nullptr;
        enabled = ready && editor && editor->isSource();
    }
    mRunToLine->setEnabled(enabled);
}

void KIVGroupDockWindow::updateStepThreadsTogether()
{
    // Stays true when there is no current process or no thread information, so the GPU condition
    // blocks the box only when a thread response is there to report it.
    bool notGpu = true;
    if (VProcess *process = VProcess::getCurrent()) {
        if (ThreadResponse *thread = process->getCurrentThreadInfo())
            notGpu = !thread->gpuThreads();
    }
    mStepThreadsTogether->setEnabled(mEnabled && !Morphable::isCoreMode()
                                     && Morphable::isSchedulerLockingSupported()
                                     && Morphable::getFocusMode() == FocusProcess && notGpu);
    const QSignalBlocker quiet(mStepThreadsTogether);
    mStepThreadsTogether->setChecked(Morphable::isLockSteppingThreads());
}

// Restarts the single-shot timer, so a burst of calls ends in one realUpdate: calls at 0, 5 and 12
// ms lead to a refresh at about 32 ms. The name hides QWidget::update, so inside this class a call
// to update() refreshes the buttons and does not ask for a repaint.
void KIVGroupDockWindow::update()
{
    mUpdateTimer.start(20);
}

void KIVGroupDockWindow::realUpdate()
{
    const FocusCounts counts = focusCounts();
    refreshPlayPause(counts);
    refreshRunToLine(counts);
}

void KIVGroupDockWindow::docsChanged()
{
    updateRunToLine();
}

// Hides QWidget::setEnabled, which is not virtual, so a call through a QWidget pointer would skip
// all of this and leave mEnabled unchanged. mEnabled is stored first because the update methods at
// the end read it.
void KIVGroupDockWindow::setEnabled(bool enabled)
{
    mEnabled = enabled;
    const bool locked = Morphable::isProcessControlLockedOut();
    const bool core = Morphable::isCoreMode();
    mCurrentGroupEntry->setEnabled(enabled);
    mFocusEntry->setEnabled(enabled);
    mControlMenu->setEnabled(!locked);
    mProcessControls->setEnabled(enabled && !locked && !core);
    mFocusToolBar->setEnabled(enabled);
    QDockWidget::setEnabled(enabled);
    mAddBreakpoint->setEnabled(enabled && !core);
    mFocusControl->setEnabled(enabled);
    mCurrentGroupLabel->setEnabled(enabled);
    mGroupSelector->setEnabled(enabled);
    mCreateGroupButton->setEnabled(enabled);
    mMemoryDebuggingOptions->setEnabled(enabled && !core && memoryDebuggingOn());
    // These come last, since they refine the plain states set above with the session and the
    // process counts. updatePlayPause, for one, sets Add Breakpoint again.
    updateRunToLine();
    updatePlayPause();
    updateStepThreadsTogether();
}

// ---- Modes ----

void KIVGroupDockWindow::morphToGroup(bool group)
{
    if (auto *window = qobject_cast<MainWindow *>(parentWidget())) {
        if (group && isHidden())
            window->setDockWidgetVisible(this, true);
        else if (!group && !isHidden())
            window->setDockWidgetVisible(this, false);
    } else {
        setVisible(group);
    }
    mLabelToolBarAction->setVisible(group);
    mComboToolBarAction->setVisible(group);
    mCurrentGroupEntry->setVisible(group);
    mAlign->setVisible(group);
}

void KIVGroupDockWindow::morphToCore(bool core)
{
    const bool locked = Morphable::isProcessControlLockedOut();
    mProcessControls->setEnabled(mEnabled && !core && !locked);
    mAddBreakpoint->setEnabled(mEnabled && !core);
    mMemoryDebuggingOptions->setEnabled(mEnabled && !core && memoryDebuggingOn());
    updateRunToLine();
    updatePlayPause();
    updateStepThreadsTogether();
}

void KIVGroupDockWindow::morphToFocus(FocusMode focus)
{
    const bool group = focus == FocusGroup;
    mCreateGroupButton->setVisible(group);
    mGroups->setMinimalView(!group);
    updateRunToLine();
    updatePlayPause();
    updateStepThreadsTogether();
    updateWindowTitle();
    // Last, because the button and the minimal view set above both change the heights it measures.
    autoResize();
}

void KIVGroupDockWindow::morphToSchedulerLockingSupported(bool)
{
    updateStepThreadsTogether();
    mStepThreadsTogether->setToolTip(Morphable::getSchedulerLockingTooltip());
}

void KIVGroupDockWindow::morphToCatchForkExecSupported(bool supported)
{
    const KIVConfig *config = KIVConfig::getInstance();
    // Support alone does not bring the fork entry back: while CUDA is enabled it stays off, as in
    // configChanged. Exec has no such tie.
    mStopActions[5]->setEnabled(supported && !(config && config->isCudaEnabled()));
    mStopActions[6]->setEnabled(supported);
}

void KIVGroupDockWindow::morphToProcessControlLockedOut(bool locked, const QString &)
{
    mProcessControls->setEnabled(mEnabled && !locked);
    mControlMenu->setEnabled(!locked);
}

void KIVGroupDockWindow::morphToSignalDispositionsSupported(bool supported)
{
    mSignalHandling->setVisible(supported);
}

// ---- Switches ----

void KIVGroupDockWindow::recheckMessages()
{
    const KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    const bool values[8] = {config->showDefaultBreakpointMessages(),
                            config->showUserDefinedBreakpointMessages(),
                            config->showWatchpointMessages(),
                            config->showSignalMessages(),
                            config->showMemoryDebuggingErrorMessages(),
                            config->showOutdatedSourceFileMessages(),
                            config->showCudaKernelLaunchMessages(),
                            config->showLintTimeout()};
    for (int i = 0; i < 8; ++i) {
        // Without the blocker each change would be written back through toggled, and the Signals
        // entry would also overwrite the fatal-signal setting.
        const QSignalBlocker quiet(mMessageActions[i]);
        mMessageActions[i]->setChecked(values[i]);
    }
}

void KIVGroupDockWindow::recheckStops()
{
    const KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    // Covers the first seven entries of the stop table, in table order. The eighth, the CUDA
    // kernel launch, is shown by updateCudaKernelStop, which the constructor also calls by itself.
    const bool values[7] = {config->stopAtExit(),      config->stopAtAbort(),
                            config->stopOnThrow(),     config->stopOnCatch(),
                            config->stopOnUnhandled(), config->stopOnFork(),
                            config->stopOnExec()};
    for (int i = 0; i < 7; ++i) {
        const QSignalBlocker quiet(mStopActions[i]);
        mStopActions[i]->setChecked(values[i]);
    }
}

void KIVGroupDockWindow::configChanged(const QString &key)
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    if (key == QLatin1String("messages")) {
        recheckMessages();
    } else if (key == QLatin1String("stops")) {
        recheckStops();
        updateCudaKernelStop();
    } else if (key == QLatin1String("cuda enabled")) {
        const bool cuda = config->isCudaEnabled();
        // Turning CUDA on clears the fork stop; turning it off only frees the entry and does not
        // bring an earlier choice back.
        if (cuda) {
            config->setStopOnFork(false);
            const QSignalBlocker quiet(mStopActions[5]);
            mStopActions[5]->setChecked(false);
        }
        mStopActions[5]->setEnabled(!cuda);
    }
}

void KIVGroupDockWindow::updateCudaKernelStop()
{
    const KIVConfig *config = KIVConfig::getInstance();
    const QSignalBlocker quiet(mStopActions[7]);
    mStopActions[7]->setChecked(config && config->stopOnCudaKernelLaunch());
}

// ---- Panel, title and tool bars ----

void KIVGroupDockWindow::processesStopped(const CompactSet<int> &ranks)
{
    // The panel learns of the change at once, while the buttons wait for the timer, so many small
    // events in a row cost one count.
    mGroups->processesStopped(ranks);
    update();
}

void KIVGroupDockWindow::processesFinished(const CompactSet<int> &ranks)
{
    mGroups->processesFinished(ranks);
    update();
}

void KIVGroupDockWindow::processesPlayed(const CompactSet<int> &ranks)
{
    mGroups->processesPlayed(ranks);
    update();
}

void KIVGroupDockWindow::reset()
{
    mGroups->reset();
    update();
}

void KIVGroupDockWindow::addedAll()
{
    PListRow *row = mGroups->getRow(0);
    if (row)
        mGroups->updateSelectionNew(row, row->getItemByIndex(0));
}

// Fits the dock's height to the group panel. Suppose the panel prefers 120 and allows at least 60,
// and the button adds 20: a dock 100 high is below 140, so its minimum goes up to 140 for a
// moment, the parent's layout makes it grow, and the minimum then drops to 80 so that the user can
// shrink it again.
void KIVGroupDockWindow::autoResize()
{
    int margin = contentsMargins().top() + contentsMargins().bottom();
    // isVisibleTo asks whether the button would show if the dock were shown, so its height is
    // counted even while the dock is hidden.
    if (mCreateGroupButton->isVisibleTo(this))
        margin += mCreateGroupButton->sizeHint().height();
    const int preferred = mGroups->sizeHint().height() + margin;
    const int minimum = mGroups->minimumSizeHint().height() + margin;
    const int maximum = mGroups->maximumSizeHint().height() + margin;
    if (height() < preferred) {
        setMinimumSize(0, preferred);
        if (QWidget *parent = parentWidget()) {
            // activate applies the raised minimum now. Left to the event loop, the layout would
            // run after the minimum has been lowered again and would have no reason to grow the
            // dock. The layout requests queued for the parent are then dropped as already served.
            if (QLayout *layout = parent->layout())
                layout->activate();
            QCoreApplication::removePostedEvents(parent, QEvent::LayoutRequest);
        }
    }
    setMinimumSize(0, minimum);
    setMaximumSize(QWIDGETSIZE_MAX, maximum);
}

void KIVGroupDockWindow::updateWindowTitle()
{
    if (Morphable::getFocusMode() == FocusGroup)
        setWindowTitle(Nomenclature::processGroup(true, true, true));
    else
        setWindowTitle(Nomenclature::process(true, true, false, true));
}

void KIVGroupDockWindow::toggleProcessControls()
{
    // isHidden is false for a tool bar that is out of sight only because its window is, so the
    // toggle reverses the tool bar's own setting and not its momentary state on screen.
    mProcessControls->setVisible(mProcessControls->isHidden());
}

void KIVGroupDockWindow::toggleFocusControls()
{
    mFocusToolBar->setVisible(mFocusToolBar->isHidden());
}

bool KIVGroupDockWindow::isProcessControlsVisible() const
{
    return mProcessControls->isVisible();
}

bool KIVGroupDockWindow::isFocusControlsVisible() const
{
    return mFocusToolBar->isVisible();
}

void KIVGroupDockWindow::triggerGroupSelected(QAction *action)
{
    // The position in the menu serves as the group's index, so the menu has to list the groups in
    // the same order as the combo box, which reports its own index through the same signal. An
    // action from elsewhere gives -1 and is ignored.
    const int index = mGroupMenu->actions().indexOf(action);
    if (index >= 0)
        emit groupSelected(index);
}
