/*
 * Builds the debugger's main window anew for each test through WindowFixture and checks its menus,
 * welcome page, run dialog and dock layout. A test puts the window into a state, either through
 * the Morphable mode setters and the config or by calling the window logic directly. Menu tests
 * then emit the menu's aboutToShow(), which brings the entries up to date without opening a popup,
 * and read the actions back. The enabling tests turn a menu into a string with one character per
 * entry, so a table row holds the whole expected menu. Layout tests save, restore or reset the
 * layout and look at the docks by object name.
 */
#include "windowlogic.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/welcomepage.h"
#include "common/plist/kivprocessdetails.h"
#include "common/run/kivrun.h"
#include "debugger/logbook/processcontrolicons.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivwelcomepage.h"
#include "debugger/variables/cpcactor.h"
#include "debugger/variables/kivlocalsview.h"

#include <QDockWidget>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

#include <iterator>

namespace {

// The order matters as well as the texts: the expected strings in toolsEnabling_data() are read by
// position in this list. Position 7, counted from 0, is the logbook entry, so "000000010" means
// that it alone is enabled.
const QStringList kToolsEntries = {
    "&Multi-Dimensional Array Viewer", "P&rocess Details", "Message &Queues",
    "&Current Memory Usage", "&Overall Memory Stats", "Cross-&Process Comparison",
    "Cross-&Thread Comparison", "Open &Logbook", "&Disassemble"};

// Looks among the main window's direct children, so a dock widget nested deeper is not found.
// Gives null when no dock has the name, and most callers use the result unchecked, so a renamed
// dock crashes the test instead of failing it.
QDockWidget *dockNamed(const QString &objectName)
{
    return MainWindow::getWindow()->findChild<QDockWidget *>(objectName,
                                                             Qt::FindDirectChildrenOnly);
}

// The Window menu's entries after the shell's own.
QList<QAction *> debuggerWindowEntries()
{
    // The flag turns true at the focus controls entry and stays true, so that entry and those
    // after it are collected in menu order. If its text changes, the list comes back empty and the
    // comparisons fail on size.
    QList<QAction *> entries;
    bool ours = false;
    for (QAction *action : WindowFixture::menu(QStringLiteral("&Window"))->actions()) {
        ours = ours || action->text() == QLatin1String("Foc&us Controls");
        if (ours)
            entries.append(action);
    }
    return entries;
}

// One character per entry: '1' shown and enabled, '0' shown and disabled,
// '-' hidden, 'x' not looked at.
QString states(const QList<QAction *> &actions)
{
    // Visibility is asked first, so a hidden entry gives '-' whether or not it is enabled. A shown
    // and enabled, a hidden, and a shown but disabled entry together give "1-0".
    QString text;
    for (const QAction *action : actions)
        text += !action->isVisible() ? QLatin1Char('-')
                                     : action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// Compares two state strings, leaving out the positions marked 'x' in the expected one. With
// expected "-x1-", an actual "-01-" is masked to "-x1-" and matches. A failing QCOMPARE returns
// from this helper and not from the test, so callers make it their last step.
void compareStates(const QString &actual, const QString &expected)
{
    // Equal sizes are needed before the loop, which indexes the actual text by positions of the
    // expected one. It also reports an entry added to or missing from the menu.
    QCOMPARE(actual.size(), expected.size());
    QString masked = actual;
    for (int i = 0; i < expected.size(); ++i) {
        if (expected.at(i) == QLatin1Char('x'))
            masked[i] = QLatin1Char('x');
    }
    QCOMPARE(masked, expected);
}

} // namespace

// The debugger's menus, welcome page, run dialogs and window layout on the
// window the debugger tool builds.
class TestKIVMainGUIMenus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. A slot ending in _data is not a
    // test of its own: it fills the table for the slot of the same name, which then runs once per
    // row.
    void menuBarOrder();
    void toolsEntries();
    void toolsEnabling_data();
    void toolsEnabling();
    void toolsChecks();
    void windowEntries();
    void windowEnabling_data();
    void windowEnabling();
    void windowTogglesFollowTheDocks();
    void welcomePageOfTheDebugger();
    void runAndManualLaunchFromTheWelcomePage();
    void runDuringShutdownWaitsForIt();
    void controlMenuRefreshesTheKernelStop();
    void nonInteractiveCloseSavesNoLayout();
    void layoutSurvivesTheNextStart();
    void damagedLayoutLeavesTheDefault();
    void defaultLayoutKeepsTheProcessDocks();
    void defaultLayoutKeepsFeatureDocksOff();
    void processControlsShowAsWithPicturesDecodedAtOnce();
};

void TestKIVMainGUIMenus::menuBarOrder()
{
    WindowFixture window;
    QStringList titles;
    for (QAction *action : MainWindow::getWindow()->menuBar()->actions())
        titles << action->text();
    QCOMPARE(titles, (QStringList {"&File", "&Edit", "&View", "&Control", "&Tools", "&Window",
                                   "&Help"}));
    // Compares pointers: the Control menu in the menu bar is the very menu of the process control
    // dock, not a copy with the same entries.
    QCOMPARE(WindowFixture::menu(QStringLiteral("&Control")),
             window.logic->getGroupDockWindow()->popupMenu());
}

void TestKIVMainGUIMenus::toolsEntries()
{
    WindowFixture window;
    QMenu *tools = WindowFixture::menu(QStringLiteral("&Tools"));
    QVERIFY(tools);
    QStringList texts;
    for (QAction *action : tools->actions()) {
        texts << action->text();
        // No entry here may carry a shortcut; a new one with a shortcut fails the test even if its
        // text is in the list.
        QVERIFY(action->shortcut().isEmpty());
    }
    QCOMPARE(texts, kToolsEntries);
    // The entries that show or hide a window carry its state.
    for (const char *text : {"P&rocess Details", "Message &Queues", "Cross-&Process Comparison",
                             "Cross-&Thread Comparison"})
        QVERIFY2(WindowFixture::entry(tools, QLatin1String(text))->isCheckable(), text);
    QVERIFY(!WindowFixture::entry(tools, QStringLiteral("Open &Logbook"))->isCheckable());
}

void TestKIVMainGUIMenus::toolsEnabling_data()
{
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("group");
    // 0 off, 1 on, 2 on but off for this run, 3 on for this run only.
    QTest::addColumn<int>("memory");
    // The entries in menu order.
    QTest::addColumn<QString>("expected");

    // The adjacent literals join into "000000010". A session is marked as started here, so the row
    // shows that the welcome page by itself is enough to disable the other entries.
    QTest::newRow("welcome page") << true << true << false << true << 1 << "00000001" "0";
    QTest::newRow("session up") << false << true << false << true << 1 << "111111111";
    // The zeros at positions 3 and 4 are the two memory entries; the rest stay as in the "session
    // up" row.
    QTest::newRow("no memory debugging") << false << true << false << true << 0 << "111001111";
    QTest::newRow("memory debugging off for the run")
        << false << true << false << true << 2 << "111001111";
    QTest::newRow("memory debugging for the run")
        << false << true << false << true << 3 << "111111111";
    // Without group mode the message queues (position 2) and the process comparison (position 5)
    // are disabled but still shown.
    QTest::newRow("not in group mode") << false << true << false << false << 1 << "110110111";
    // Compared with the row above, the message queues entry is now hidden rather than disabled,
    // while the process comparison stays shown and disabled.
    QTest::newRow("single process") << false << true << true << true << 1 << "11-110111";
    QTest::newRow("no session") << false << false << false << true << 1 << "000000010";
}

void TestKIVMainGUIMenus::toolsEnabling()
{
    QFETCH(bool, welcome);
    QFETCH(bool, started);
    QFETCH(bool, single);
    QFETCH(bool, group);
    QFETCH(int, memory);
    QFETCH(QString, expected);

    WindowFixture window;
    // The fixture starts on the welcome page, so that row needs no step of its own.
    if (!welcome)
        window.logic->hideWelcomePage();
    window.logic->setStarted(started);
    // A single process is never a group.
    Morphable::setGroupMode(group);
    Morphable::setSingleProcessMode(single);
    // Splits the memory column into three settings. For 2 the setting is on and the temporary
    // disable is on too, and the row expects the memory entries off; for 3 the setting is off and
    // the temporary enable alone turns them on.
    window.config->setMemoryDebuggingEnabled(memory == 1 || memory == 2);
    window.config->setMemoryDebuggingTemporarilyDisabled(memory == 2);
    window.config->setMemoryDebuggingTemporarilyEnabled(memory == 3);

    QMenu *tools = WindowFixture::menu(QStringLiteral("&Tools"));
    // Stands in for the user opening the menu. It comes after the modes and settings are in place,
    // so the refresh works from their final values.
    emit tools->aboutToShow();
    compareStates(states(tools->actions()), expected);
}

void TestKIVMainGUIMenus::toolsChecks()
{
    WindowFixture window;
    window.logic->hideWelcomePage();
    window.logic->setStarted(true);
    QMenu *tools = WindowFixture::menu(QStringLiteral("&Tools"));
    QAction *details = WindowFixture::entry(tools, QStringLiteral("P&rocess Details"));
    QAction *processes = WindowFixture::entry(tools, QStringLiteral("Cross-&Process Comparison"));
    QAction *threads = WindowFixture::entry(tools, QStringLiteral("Cross-&Thread Comparison"));

    // The windows are shown directly and not through their entries, so the marks checked below
    // have to come from the refresh on opening the menu.
    window.logic->getProcessDetails()->show();
    // One window serves both comparisons. Its current mode decides which of the two entries is
    // marked, so the threads entry is expected checked and the processes entry not.
    CPCActor *comparison = window.logic->getCPCActor();
    comparison->compareAcrossThreads();
    comparison->show();
    emit tools->aboutToShow();
    QVERIFY(details->isChecked());
    QVERIFY(threads->isChecked());
    QVERIFY(!processes->isChecked());
    QVERIFY(!WindowFixture::entry(tools, QStringLiteral("Message &Queues"))->isChecked());

    // The entry hides the window it shows.
    details->trigger();
    QVERIFY(!window.logic->getProcessDetails()->isVisible());
    // The window stays shown and only changes its mode, which must move the mark from the threads
    // entry to the processes entry.
    comparison->compareAcrossProcs();
    emit tools->aboutToShow();
    QVERIFY(!details->isChecked());
    QVERIFY(processes->isChecked());
    QVERIFY(!threads->isChecked());

    // In single-process mode the process comparison keeps its mark.
    Morphable::setSingleProcessMode(true);
    // The comparison was last used across processes and is now hidden, so the mark expected on the
    // process entry does not depend on a visible window.
    comparison->hide();
    emit tools->aboutToShow();
    QVERIFY(processes->isChecked());
    QVERIFY(!threads->isChecked());
}

void TestKIVMainGUIMenus::windowEntries()
{
    WindowFixture window;
    KIVMainGUI *logic = window.logic.get();
    QStringList texts;
    for (QAction *action : debuggerWindowEntries()) {
        texts << action->text();
        QVERIFY(action->isCheckable());
        QVERIFY(action->shortcut().isEmpty());
    }
    // The order is part of the check, since the strings in windowEnabling_data() count on it.
    // Three of the texts are read from the docks themselves, so those entries must follow the
    // docks' titles.
    QCOMPARE(texts,
             (QStringList {"Foc&us Controls",
                           logic->getGroupDockWindow()->windowTitle(),
                           "&Threads",
                           dockNamed(QStringLiteral("GPU Thread DockWindow"))->windowTitle(),
                           "&Breakpoints",
                           "&Watchpoints",
                           "Tra&cepoints",
                           "Tracepoint &Output",
                           "Lo&gbook",
                           "&Parallel Stack View",
                           "&Local Variables",
                           "Current Line(s) &Variables",
                           "Current &Stack",
                           "&Evaluate Expressions",
                           "Pro&ject Files",
                           "&Fortran Modules",
                           dockNamed(QStringLiteral("kernel Progress View"))->windowTitle(),
                           "&GPU Devices",
                           "&Registers",
                           "Raw Co&mmand"}));
}

void TestKIVMainGUIMenus::windowEnabling_data()
{
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("group");
    // Cast to FocusMode in the test. The rows use 1 for process focus and 0 for group focus.
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<bool>("rocm");
    QTest::addColumn<bool>("core");
    // Focus controls, process control, threads, GPU threads, the five
    // breakpoint and logbook docks, the seven panes (parallel stacks to
    // Fortran modules), kernel progress, GPU devices, registers, raw command.
    QTest::addColumn<QString>("expected");

    // The GPU threads entry keeps the state it was made with, on the
    // welcome page.
    QTest::newRow("welcome page") << true << true << true << 1 << true << false << false
                                  << "0000" "00000" "0000000" "00" "00";
    QTest::newRow("process focus") << false << true << true << 1 << true << false << false
                                   << "1110" "11111" "1111111" "11" "11";
    // Differs from the row above in the third character only: with the focus on a group, the
    // threads entry is disabled.
    QTest::newRow("group focus") << false << true << true << 0 << true << false << false
                                 << "1100" "11111" "1111111" "11" "11";
    // Without a GPU the GPU threads, kernel progress and GPU devices entries are hidden, not just
    // disabled, hence the '-' in the first and fourth groups.
    QTest::newRow("no GPU") << false << true << true << 1 << false << false << false
                            << "111-" "11111" "1111111" "--" "11";
    // Kernel progress and GPU devices are there for either kind of GPU, but the GPU threads entry
    // needs CUDA and stays hidden here.
    QTest::newRow("GPU without CUDA") << false << true << true << 1 << false << true << false
                                      << "111-" "11111" "1111111" "11" "11";
    // Outside group mode the second entry, process control, is hidden while the focus controls
    // remain.
    QTest::newRow("not group mode") << false << true << false << 1 << false << false << false
                                    << "1-1-" "11111" "1111111" "--" "11";
    // A core file hides the focus controls and disables the five breakpoint and logbook entries.
    // The 'x' leaves the process control entry out of the comparison.
    QTest::newRow("core file") << false << true << true << 1 << false << false << true
                               << "-x1-" "00000" "1111111" "--" "11";
    // Without a session just the last entry, the raw command, is disabled; the other panes can
    // still be shown or hidden.
    QTest::newRow("no session") << false << false << true << 1 << false << false << false
                                << "111-" "11111" "1111111" "--" "10";
}

void TestKIVMainGUIMenus::windowEnabling()
{
    QFETCH(bool, welcome);
    QFETCH(bool, started);
    QFETCH(bool, group);
    QFETCH(int, focus);
    QFETCH(bool, cuda);
    QFETCH(bool, rocm);
    QFETCH(bool, core);
    QFETCH(QString, expected);

    WindowFixture window;
    if (!welcome)
        window.logic->hideWelcomePage();
    window.logic->setStarted(started);
    Morphable::setGroupMode(group);
    Morphable::setFocusMode(FocusMode(focus));
    Morphable::setCudaEnabledinSession(cuda);
    Morphable::setRocmEnabledinSession(rocm);
    // The setter is called for the core file row alone; the other rows keep the mode that the
    // fixture starts with.
    if (core)
        Morphable::setCoreMode(true);

    emit WindowFixture::menu(QStringLiteral("&Window"))->aboutToShow();
    compareStates(states(debuggerWindowEntries()), expected);
}

void TestKIVMainGUIMenus::windowTogglesFollowTheDocks()
{
    WindowFixture window;
    // isVisible() is true only when the parents are visible too, so the main window has to be
    // shown before the dock checks below can hold.
    MainWindow::getWindow()->show();
    window.logic->hideWelcomePage();
    QMenu *menu = WindowFixture::menu(QStringLiteral("&Window"));
    QAction *registers = WindowFixture::entry(menu, QStringLiteral("&Registers"));
    QAction *focus = WindowFixture::entry(menu, QStringLiteral("Foc&us Controls"));
    QDockWidget *dock = dockNamed(QStringLiteral("Registers"));
    QVERIFY(dock->isHidden());

    registers->trigger();
    QVERIFY(dock->isVisible());
    // Hides the dock behind the menu's back. The entry was checked by the trigger above, so the
    // refresh on opening must clear it.
    dock->hide();
    emit menu->aboutToShow();
    QVERIFY(!registers->isChecked());
    MainWindow::getWindow()->setDockWidgetVisible(dock, true);
    emit menu->aboutToShow();
    QVERIFY(registers->isChecked());

    // The starting state is read, not assumed. The entry must agree with it first, and after one
    // trigger both the controls and the entry must show the opposite.
    const bool focusShown = window.logic->getGroupDockWindow()->isFocusControlsVisible();
    emit menu->aboutToShow();
    QCOMPARE(focus->isChecked(), focusShown);
    focus->trigger();
    emit menu->aboutToShow();
    QCOMPARE(window.logic->getGroupDockWindow()->isFocusControlsVisible(), !focusShown);
    QCOMPARE(focus->isChecked(), !focusShown);
}

void TestKIVMainGUIMenus::welcomePageOfTheDebugger()
{
    WindowFixture window;
    // The cast gives null if the logic made some other kind of welcome page, so the check after it
    // also proves the page's class.
    auto *page = qobject_cast<KIVWelcomePage *>(window.logic->welcomePage());
    QVERIFY(page);
    // isHidden() reports the button's own state and does not depend on the main window being on
    // screen, unlike isVisible().
    for (const char *name : {"profileButton", "loadProfileFileButton", "compareProfileFilesButton"})
        QVERIFY2(page->findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
    for (const char *name : {"runButton", "attachButton", "coreButton", "manualLaunchButton"})
        QVERIFY2(!page->findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
}

void TestKIVMainGUIMenus::runAndManualLaunchFromTheWelcomePage()
{
    WindowFixture window;
    WelcomePage *page = window.logic->welcomePage();
    KIVRun *run = window.logic->runDialog();
    QVERIFY(run);

    // Turned on beforehand so that the Run button has something to clear; with the flag already
    // off, the check below would prove nothing.
    window.config->setManualLaunchModeEnabled(true);
    emit page->runClicked();
    QVERIFY(run->isVisible());
    QVERIFY(!window.config->manualLaunchModeEnabled);
    // Without this the dialog would still be up from the first click, and the next check would
    // pass even if the manual launch button did nothing.
    run->hide();

    emit page->manualLaunchClicked();
    QVERIFY(run->isVisible());
    QVERIFY(window.config->manualLaunchModeEnabled);
}

// Run, pressed while a session is being ended, shows the run dialog once the
// end is complete.
void TestKIVMainGUIMenus::runDuringShutdownWaitsForIt()
{
    WindowFixture window;
    KIVRun *run = window.logic->runDialog();
    // Shown first, so that the check after the click proves the dialog is taken down and not
    // merely left closed.
    run->show();
    // Sets the member directly to imitate a session that is being ended; no session runs in this
    // test.
    window.logic->mKillingSession = true;
    emit window.logic->welcomePage()->runClicked();
    QVERIFY(!run->isVisible());
    QVERIFY(window.logic->mRunDialogAfterShutdown);

    // Completes the pretended shutdown. It must both show the dialog and clear the request, or a
    // later shutdown would open the dialog again.
    window.logic->finishShutdown();
    QVERIFY(run->isVisible());
    QVERIFY(!window.logic->mRunDialogAfterShutdown);
}

void TestKIVMainGUIMenus::controlMenuRefreshesTheKernelStop()
{
    WindowFixture window;
    QMenu *control = WindowFixture::menu(QStringLiteral("&Control"));
    QAction *kernelStop = WindowFixture::entry(control, QStringLiteral("Stop on CUDA kernel launch"));
    QVERIFY(kernelStop);
    // Read first and inverted below, so the test holds whichever value the setting starts with.
    const bool before = kernelStop->isChecked();
    // A change the dock was not told of reaches the entry when the menu opens.
    QSignalBlocker quiet(window.config.get());
    window.config->setStopOnCudaKernelLaunch(!before);
    emit control->aboutToShow();
    QCOMPARE(kernelStop->isChecked(), !before);
}

void TestKIVMainGUIMenus::nonInteractiveCloseSavesNoLayout()
{
    WindowFixture window(false);
    // "kept" and 99 serve as marks: a save at close would overwrite them with the real layout and
    // column width. The window size is left unset, so it must still be empty afterwards.
    window.config->setDockWindows(QStringLiteral("kept"));
    window.config->setLocalVariablesNameWidth(99);
    QVERIFY(window.logic->onMainWindowAboutToClose());
    QCOMPARE(window.config->getDockWindows(), QStringLiteral("kept"));
    QCOMPARE(window.config->getLocalVariablesNameWidth(), 99);
    QVERIFY(window.config->getWindowSize().isEmpty());
}

void TestKIVMainGUIMenus::layoutSurvivesTheNextStart()
{
    QString layout;
    QTemporaryDir keep;
    {
        // Lives in an inner scope so that the first window is gone before the second fixture
        // builds its own. Only the layout text outlives it.
        WindowFixture window;
        MainWindow *main = MainWindow::getWindow();
        main->show();
        window.logic->hideWelcomePage();
        main->setDockWidgetVisible(dockNamed(QStringLiteral("Registers")), true);
        // 123 differs from the built-in width of 170 that defaultLayoutKeepsTheProcessDocks()
        // checks, so finding it after the restart proves that it was restored.
        window.logic->getLocalsView()->resizeVariableNameColumn(123);
        QVERIFY(window.logic->onMainWindowAboutToClose());
        layout = window.config->getDockWindows();
        QVERIFY(!layout.isEmpty());
        QVERIFY(!window.config->getWindowSize().isEmpty());
        QCOMPARE(window.config->getLocalVariablesNameWidth(), 123);
    }

    // The tests that pass false as the second argument call initWindowLayout() themselves. That
    // leaves room to put the saved layout and width into the config before they are read.
    WindowFixture window(true, false);
    window.config->setDockWindows(layout);
    window.config->setLocalVariablesNameWidth(123);
    MainWindow::getWindow()->show();
    window.logic->initWindowLayout();
    window.logic->hideWelcomePage();
    QVERIFY(!dockNamed(QStringLiteral("Registers"))->isHidden());
    QCOMPARE(window.logic->getLocalsView()->variablesNameColumnWidth(), 123);
}

void TestKIVMainGUIMenus::damagedLayoutLeavesTheDefault()
{
    WindowFixture window(true, false);
    window.config->setDockWindows(QStringLiteral("not%20a%20layout"));
    // Has to be registered before the call that logs it. Qt Test also fails the test if the
    // message never comes, so the warning itself is checked.
    QTest::ignoreMessage(QtWarningMsg, "The saved window layout could not be restored; the "
                                       "default layout is used");
    window.logic->initWindowLayout();
    QVERIFY(dockNamed(QStringLiteral("Registers"))->isHidden());
    // The evaluate dock in the bottom area, together with the hidden registers, shows that the
    // default arrangement is in force after the failed restore.
    QCOMPARE(MainWindow::getWindow()->dockWidgetArea(dockNamed(QStringLiteral("mEvaluateDock"))),
             Qt::BottomDockWidgetArea);
}

void TestKIVMainGUIMenus::defaultLayoutKeepsTheProcessDocks()
{
    WindowFixture window;
    MainWindow *main = MainWindow::getWindow();
    main->show();
    window.logic->hideWelcomePage();
    KIVGroupDockWindow *control = window.logic->getGroupDockWindow();
    QDockWidget *threads = dockNamed(QStringLiteral("Thread DockWindow"));
    const QString title = control->windowTitle();
    // Moves the window away from its defaults before the reset. The process control and threads
    // docks must keep what is set here, while the registers dock and the column width must go
    // back.
    main->setDockWidgetVisible(control, false);
    main->setDockWidgetVisible(threads, true);
    main->setDockWidgetVisible(dockNamed(QStringLiteral("Registers")), true);
    window.logic->getLocalsView()->resizeVariableNameColumn(40);

    window.logic->resetWindowLayout();
    QVERIFY(control->isHidden());
    QVERIFY(!threads->isHidden());
    QCOMPARE(control->windowTitle(), title);
    // The rest is as the window was built.
    QVERIFY(dockNamed(QStringLiteral("Registers"))->isHidden());
    // The width goes from the 40 set above back to 170, the width the pane is built with.
    QCOMPARE(window.logic->getLocalsView()->variablesNameColumnWidth(), 170);
    QVERIFY(dockNamed(QStringLiteral("GPU Thread DockWindow"))->isHidden());
}

// The default layout shows every dock; those whose feature is off stay
// hidden (watches the back end lacks, a session without a GPU, a core file),
// and show again once their feature is on.
void TestKIVMainGUIMenus::defaultLayoutKeepsFeatureDocksOff()
{
    WindowFixture window;
    MainWindow *main = MainWindow::getWindow();
    main->show();
    window.logic->hideWelcomePage();
    QDockWidget *watchpoints = dockNamed(QStringLiteral("mWatchpointDock"));
    QDockWidget *progress = dockNamed(QStringLiteral("kernel Progress View"));
    QDockWidget *breakpoints = dockNamed(QStringLiteral("mBreakpointDock"));
    QVERIFY(watchpoints && progress && breakpoints);
    // The three calls each turn off a feature, and the check after them makes sure the docks are
    // hidden before the reset. Otherwise the checks after it could not tell a kept state from a
    // new one.
    window.logic->morphToEnableWatches(false);
    window.logic->morphToGpuEnabledInSession(false);
    window.logic->morphToCore(true);
    QVERIFY(watchpoints->isHidden() && progress->isHidden() && breakpoints->isHidden());

    window.logic->resetWindowLayout();
    QVERIFY(watchpoints->isHidden());
    QVERIFY(progress->isHidden());
    QVERIFY(breakpoints->isHidden());

    // Watches are turned on while the core mode still holds, and the docks are checked after both
    // calls, so the order of the two has no part in the result. The GPU stays off.
    window.logic->morphToEnableWatches(true);
    window.logic->morphToCore(false);
    QVERIFY(!watchpoints->isHidden());
    QVERIFY(!breakpoints->isHidden());
    window.logic->morphToCore(false);
}

namespace {

// The process-control actions' pictures, by the actions' object names.
struct Picture
{
    const char *action;
    // Points to static XPM data compiled into the program; nothing here owns or frees it.
    const char *const *xpm;
};
// Holds twelve actions. The signal action is not among them because processControls() finds it by
// its text; it accounts for the extra one in the count there.
const Picture kPictures[] = {
    {"play", play_icon_xpm},         {"pause", pause_icon_xpm},
    {"addBreakpoint", breakpoint_xpm}, {"stepinto", stepinto_icon_xpm},
    {"stepover", stepover_icon_xpm}, {"stepout", stepout_icon_xpm},
    {"runtoline", runto_xpm},        {"downstack", downframe_xpm},
    {"upstack", upframe_xpm},        {"bottomstack", bottomframe_xpm},
    {"alignstack", sync_xpm},        {"assemblymode", assembly_icon_xpm}};

// The process controls after the welcome page, and the default layout,
// with the pictures as the window makes them or decoded at once.
QImage processControls(bool decodedAtOnce, QByteArray *layout)
{
    // The layout is held back, so the pictures can be replaced before the toolbar is laid out. The
    // window dies on return, so results leave through the image and the layout argument, which
    // must not be null.
    WindowFixture window(true, false);
    MainWindow *main = MainWindow::getWindow();
    auto *bar = main->findChild<QToolBar *>(QStringLiteral("Process Controls"));
    if (!bar)
        return QImage();
    int replaced = 0;
    for (QAction *action : bar->actions()) {
        // When the window's own pictures are wanted, the loop ends at the first action and nothing
        // is replaced.
        if (!decodedAtOnce)
            break;
        if (action->text() == QLatin1String("&Send Signal...")) {
            action->setIcon(QIcon(QPixmap(signal_xpm)));
            ++replaced;
        }
        for (const Picture &picture : kPictures) {
            if (action->objectName() == QLatin1String(picture.action)) {
                action->setIcon(QIcon(QPixmap(picture.xpm)));
                ++replaced;
            }
        }
    }
    // Twelve pictures and the signal one make 13. Any other count means that an action was
    // renamed, removed or doubled, and the null image makes the caller fail instead of comparing a
    // half-replaced toolbar.
    if (decodedAtOnce && replaced != int(std::size(kPictures)) + 1)
        return QImage();
    // Runs after the icons are set, so that a picture's effect on sizes would show up in the saved
    // state taken next.
    window.logic->initWindowLayout();
    *layout = main->saveState(310);
    main->show();
    window.logic->hideWelcomePage();
    // A window that is not exposed in time also gives a null image, since a grab before then might
    // not show the final toolbar.
    if (!QTest::qWaitForWindowExposed(main))
        return QImage();
    return bar->grab().toImage();
}

} // namespace

void TestKIVMainGUIMenus::processControlsShowAsWithPicturesDecodedAtOnce()
{
    QByteArray late;
    const QImage shown = processControls(false, &late);
    QByteArray decoded;
    const QImage expected = processControls(true, &decoded);
    // Two null images compare equal, so without these checks a failure in both runs would pass as
    // a match.
    QVERIFY(!shown.isNull());
    QVERIFY(!expected.isNull());
    // Compared besides the image, because a different icon size could shift the docks or toolbars
    // without changing the toolbar's own picture.
    QCOMPARE(late, decoded);
    QCOMPARE(shown, expected);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestKIVMainGUIMenus)
#include "tst_kivmainguimenus.moc"
