/*
 * Tests MainGUI, the logic behind the main window, through the subclass Logic, which records
 * start-up slots, directory checks and started programs instead of carrying them out. build() puts
 * a Logic on the shared MainWindow and runs init() and then initMenuBar(); tests then emit signals
 * or trigger actions and read the outcome from the window's widgets. cleanup() takes things down
 * in the order of their dependence: logic, parser, window, tool. Environment variables, the
 * current tool and a KIVConfig have to be in place before the logic is built, because it picks
 * them up from process-wide state.
 */
#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/editor/editormanager.h"
#include "common/editor/gotoline.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/launch/brisklaunchdetectionresult.h"
#include "common/launch/launchparams.h"
#include "common/launch/mpiversioninfo.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/stoppedprocsmanager.h"
#include "common/mainwindow/welcomepage.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"
#include "common/run/kivrun.h"
#include "common/startup/apply/argumentapplier.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/widgets/tests/modalanswer.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/vcs/ui/buildmanager.h"
#include "common/vcs/ui/buildoutputdockwidget.h"
#include "common/vcs/ui/manager.h"
#include "debugger/session/morphable.h"
#include "platform/texteditor/fakevimhandler.h"
#include "platform/texteditor/findsystem.h"
#include "screenshots/userscreenshots.h"
#include "common/config/tests/paradigmfixture.h"
#include "testing/fakeportal.h"

#include "common/qshutdown/qshutdowngroup.h"
#include "mainguifixture.h"

#include <QPointer>
#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTemporaryDir>
#include <QPushButton>
#include <QScreen>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Parser = TestParser;

// A host whose launch service tells launcher lines from programs.
class LaunchHost : public FakePortal
{
public:
    // Registers itself with Portal as the last step, when its objects and its answer are ready for
    // a call.
    explicit LaunchHost(bool launcherLine)
    {
        initObjects();
        // The detection answers with a return code: 2 for a launcher line such as one with mpirun,
        // 1 for an ordinary program.
        answer(QStringLiteral("detectBriskLaunch"),
               QVariant::fromValue(BriskLaunchDetectionResult(
                   BriskLaunchDetectionResult::ReturnCode(launcherLine ? 2 : 1), QString())));
        Portal::setRemote(this, false);
    }
    ~LaunchHost() override
    {
        // Unregistered before the objects are cleaned up, so that no call can reach a host that is
        // half gone.
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }
};

// A run dialog that counts presses of Run.
class CountingRun : public KIVRun
{
    Q_OBJECT

public:
    using KIVRun::KIVRun;
    // Counts the press and starts nothing, so a test can tell one press from two.
    void runClicked() override { ++runs; }
    void setAutoRestart(bool restart) override { autoRestart = restart; }

    int runs = 0;
    bool autoRestart = false;
};

// An applier that always fails with a reason.
class FailingApplier : public ArgumentApplier
{
public:
    using ArgumentApplier::ArgumentApplier;
    // The reason turns up again at the end of the child's error output in
    // failingApplierEndsLocalRun().
    void apply() override { setFailed(QStringLiteral("no such MPI: nompi")); }
};

// The tool's start-up slots, recorded in the order they run.
class Logic : public MainGUI
{
    Q_OBJECT

public:
    using MainGUI::MainGUI;

    // The two permissions are plain fields that a test sets before the start-up action runs.
    bool allowAttachOnStartup() override { return attachAllowed; }
    bool allowRunDialogOnStartup() override { return runDialogAllowed; }
    bool checkSharedDirectory(bool showDialog, bool required) override
    {
        // Notes the arguments in the order showDialog, required, and answers true without looking
        // at a file system.
        checks << QPair<bool, bool>(showDialog, required);
        return true;
    }
    ArgumentApplier *createArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                           bool nonInteractive, bool resetUnspecified,
                                           FrontendApplicationProperties *properties) const override
    {
        // The switch for the failing run; otherwise the base class makes the applier it would make
        // in the program.
        if (failApplier)
            return new FailingApplier(parser, config, nonInteractive, resetUnspecified,
                                      properties);
        return MainGUI::createArgumentApplier(parser, config, nonInteractive, resetUnspecified,
                                              properties);
    }

    using MainGUI::appendStdin;
    using MainGUI::changeWindowColour;
    using MainGUI::mEditMenu;
    using MainGUI::mFindAction;
    using MainGUI::mFindInFilesAction;
    using MainGUI::mFindNextAction;
    using MainGUI::mFindPreviousAction;
    using MainGUI::mGotoLineAction;
    using MainGUI::mHelpMenu;
    using MainGUI::mJumpToIdentifierAction;
    using MainGUI::mLogDebugAction;
    using MainGUI::mLogNoneAction;
    using MainGUI::mSwitchHeaderSourceAction;
    using MainGUI::maybeCheckSharedDirectory;
    using MainGUI::mFakeVimLabel;
    using MainGUI::mSessionStarted;
    using MainGUI::mFakeVimShortcut;
    using MainGUI::mTakeScreenshotAction;
    using MainGUI::mViewMenu;

    QList<QPair<bool, bool>> checks;
    QStringList started;
    bool attachAllowed = true;
    bool runDialogAllowed = true;
    bool failApplier = false;
    bool withRunDialog = false;
    // Names the base class explicitly, so it starts a real process even when recordPrograms is
    // set, and it gives tests a public way to the protected method.
    bool startDetached(const QString &program, const QStringList &arguments)
    {
        return MainGUI::startDetachedProgram(program, arguments);
    }
    // The programs the logic would start, as "program|arguments" lines.
    QStringList programsStarted;
    // Off by default: a test that triggers a start must set it first, or a real program is
    // launched.
    bool recordPrograms = false;

public slots:
    // The four slots below add their own name to the list and do nothing more, so a test can
    // compare the list with the names it expects.
    void doStartSession() { started << QStringLiteral("doStartSession"); }
    void autoLoadFile() override { started << QStringLiteral("autoLoadFile"); }
    void showRunDialog() override { started << QStringLiteral("showRunDialog"); }
    void autoStartTool() { started << QStringLiteral("autoStartTool"); }

protected:
    KIVRun *createRunDialog(QWidget *parent) override
    {
        // Null stands for a tool without a run dialog, which is the default of build(). The dialog
        // made here gets the given parent and counts presses.
        return withRunDialog ? new CountingRun(this, parent) : nullptr;
    }
    bool startDetachedProgram(const QString &program, const QStringList &arguments) override
    {
        if (!recordPrograms)
            return MainGUI::startDetachedProgram(program, arguments);
        // newInstanceIsThisProgram() splits at the bar again; an empty argument list leaves an
        // empty part behind it.
        programsStarted << program + QLatin1Char('|') + arguments.join(QLatin1Char(' '));
        return true;
    }
};

// A tool that is told whether it is the debugger, so one binary can build the window of either
// kind.
class ShortcutTool : public ZorvaneTool
{
public:
    explicit ShortcutTool(bool debugger)
        : debugger(debugger)
    {
    }
    bool isDebugger() const override { return debugger; }
    bool debugger;
};

// Something of the main window a key sequence reaches: an action (of a menu,
// of the window or of one of its widgets), a button, or a window shortcut.
struct KeyTarget
{
    // Borrowed from the window and valid as long as the window lives. Two targets with the same
    // object are two keys of one thing, not a clash.
    QObject *object = nullptr;
    QString name;
    QKeySequence keys;
    // A button's key that is only the mnemonic of its text.
    bool mnemonic = false;
};

// Buttons sharing the mnemonic letter of their texts are Qt's mnemonic
// convention, not a lost key: each press moves the focus to the next of
// them, and Space presses it.
bool sharedMnemonic(const KeyTarget &one, const KeyTarget &other)
{
    // Both keys have to be mnemonics. A mnemonic that meets an explicit shortcut on the same keys
    // still counts as a clash.
    return one.mnemonic && other.mnemonic;
}

QString plain(QString text)
{
    // Makes texts fit for row names and messages: "Go to &Line..." becomes "Go to Line...", and a
    // line break becomes a blank.
    return text.remove(QLatin1Char('&')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Whether the widget belongs to the window: inside it, or one of its menus,
// which are windows of their own.
bool inWindow(const QWidget *widget, const QWidget *window)
{
    // Climbs the parents until it meets the window. A dialog ends the climb although its parent
    // may be the window, so its buttons are left out; a menu is a window too but is passed
    // through.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == window)
            return true;
        if (w->isWindow() && !qobject_cast<const QMenu *>(w))
            return false;
    }
    return false;
}

// Whether a key can reach the widget now: shown, or a menu, which its
// menu bar or its parent menu stands in for while closed.
bool reachable(const QWidget *widget)
{
    // A closed menu is not visible, yet its actions' shortcuts work, so menus count whatever their
    // state.
    return widget->isVisible() || qobject_cast<const QMenu *>(widget);
}

// Every key of the shown window and the object it belongs to, in a fixed
// order; every action is enabled first, as when an editor is open in a
// running session.
QList<KeyTarget> keyTargets(QWidget *window)
{
    QList<KeyTarget> targets;
    // findChildren() returns descendants without the widget itself, so the window is put in front
    // by hand to include its own actions.
    QList<QWidget *> widgets {window};
    widgets += window->findChildren<QWidget *>();
    // One action can sit in a menu and on another widget too. It is listed once, under the first
    // widget that has it, or it would seem to clash with itself.
    QSet<QAction *> seen;
    for (QWidget *widget : qAsConst(widgets)) {
        if (!inWindow(widget, window) || !reachable(widget))
            continue;
        for (QAction *action : widget->actions()) {
            if (seen.contains(action) || action->shortcuts().isEmpty())
                continue;
            seen.insert(action);
            // This changes the window and does not merely read it: the test that presses the keys
            // relies on the actions staying enabled afterwards.
            action->setEnabled(true);
            const auto *menu = qobject_cast<QMenu *>(widget);
            const QString owner = menu ? plain(menu->title()) : widget->objectName();
            // An action with two key sequences gives two targets with the same object.
            for (const QKeySequence &keys : action->shortcuts())
                targets.append({action, owner + QLatin1Char('/') + plain(action->text()), keys});
        }
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Unlike actions, buttons are not enabled here; a disabled one is left out. buildForKeys()
        // therefore enables the welcome page's buttons first.
        if (button->window() == window && button->isVisible() && button->isEnabled()
            && !button->shortcut().isEmpty())
            targets.append({button, QStringLiteral("button ") + plain(button->text()),
                            button->shortcut(),
                            button->shortcut() == QKeySequence::mnemonic(button->text())});
    }
    // Shortcuts are taken without a look at the visibility of their parents, and enabled like the
    // actions.
    for (QShortcut *shortcut : window->findChildren<QShortcut *>()) {
        shortcut->setEnabled(true);
        targets.append({shortcut, QStringLiteral("shortcut"), shortcut->key()});
    }
    return targets;
}

// Returns the texts with their "&" still in place and without separators, so tests must ask for
// "Go to &Line..." with the ampersand.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

} // namespace

class TestMainGUI : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void centralAreaHoldsCodeViewAndWelcomePage();
    void ioDockSitsDisabledAtTheBottom();
    void ioViewTakesTheHeldPlace();
    void dockOptionsAllowOnlyTabs();
    void sharedDirectoryCheckedOnce();
    void openMpiCompatWithoutSessionPressesRun();
    void stdinGoesToViewAndSummary();
    void runDialogStartsTheSession();
    void runDialogCancelReenablesWelcomeButtons();
    void runDialogMadeOnFirstUse();
    void lateRunDialogShowsWhatAnEarlyOneShows();
    void groupModeAsTheRunDialogSetsIt_data();
    void groupModeAsTheRunDialogSetsIt();
    void versionControlAndBuildManagers();
    void versionControlRequests();
    void buildOutputTabsWithInputOutput();
    void stoppedProcsManagerFollowsTheSession();
    void connectionStateChanges_data();
    void connectionStateChanges();
    void configChangeSwitchesViOff();
    void screenshotFromWindowMenu_data();
    void screenshotFromWindowMenu();
    void newInstanceIsThisProgram();
    void detachedProgramRunsOnItsOwn();

    void idleTip_data();
    void idleTip();
    void idleLabelShowsReadyAfterBackgroundWork();
    void windowColour_data();
    void windowColour();

    void searchEntriesWithoutEditor();
    void gotoLineDialogOnFirstUse();
    void loggingModes();
    void forceHangOnlyWithTestFlag_data();
    void forceHangOnlyWithTestFlag();
    void windowMenuFollowsWelcomePage();
    void everyShortcutFiresItsOwnAction_data();
    void everyShortcutFiresItsOwnAction();

    void geometry_data();
    void geometry();

    void startupAction_data();
    void startupAction();
    void failingApplierEndsLocalRun();
    // Last: it runs the process-wide orderly shutdown.
    void demandedGeometryEndsTheProgram();

private:
    Logic *build(Parser *parser, bool withRunDialog = false);
    Logic *buildForKeys(bool debugger, bool welcome);
    void unsetEnvironment(const char *name);

    // Members go in reverse order of declaration, which would destroy tool and parser before the
    // logic that refers to them. cleanup() and some tests therefore reset them by hand, logic
    // first.
    std::unique_ptr<Logic> m_logic;
    std::unique_ptr<Parser> m_parser;
    std::unique_ptr<ZorvaneTool> m_tool;
};

void TestMainGUI::unsetEnvironment(const char *name)
{
    // The name is the part after the prefix: WINDOW_GEOMETRY also removes STRIX_WINDOW_GEOMETRY,
    // the spelling that demandedGeometryEndsTheProgram() sets.
    for (int i = 0; i < suiteenv::prefixCount; ++i)
        qunsetenv(QByteArray(suiteenv::prefix(i)).append(name).constData());
    discardEnvCache();
}

// The logic borrows the parser through a raw pointer. Calls here pass null; tests that need a
// command line keep it in m_parser and construct the Logic themselves.
Logic *TestMainGUI::build(Parser *parser, bool withRunDialog)
{
    m_logic = std::make_unique<Logic>(*MainWindow::getWindow(), parser);
    // Set before init(), so that whatever asks for the run dialog from then on gets the right
    // answer.
    m_logic->withRunDialog = withRunDialog;
    m_logic->init();
    m_logic->initMenuBar();
    return m_logic.get();
}

void TestMainGUI::cleanup()
{
    // The logic holds a reference to the window and a pointer to the parser, so it has to go
    // before either of them.
    m_logic.reset();
    m_parser.reset();
    MainWindow::destroyWindow();
    // The global pointer is cleared while the tool still exists, so it does not dangle after the
    // reset below.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    m_tool.reset();
    for (const char *name : {"ALT_COLOUR_SCHEME", "TEST_EVENT_LOOP_WATCHDOG", "WINDOW_GEOMETRY"})
        unsetEnvironment(name);
}

void TestMainGUI::centralAreaHoldsCodeViewAndWelcomePage()
{
    Logic *logic = build(nullptr);
    MainWindow *window = MainWindow::getWindow();
    QWidget *central = window->centralWidget();
    QVERIFY(central);
    QCOMPARE(central->objectName(), QStringLiteral("MainGUI::mCentralWidgetContainer"));
    // Direct children only: a stacked widget deeper inside the code view would otherwise change
    // the count.
    const auto stacks = central->findChildren<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(stacks.size(), 1);
    QStackedWidget *stack = stacks.first();
    QCOMPARE(stack->objectName(), QStringLiteral("MainGUI::mWelcomeStack"));
    QCOMPARE(stack->count(), 2);
    QVERIFY(stack->indexOf(logic->welcomePageArea()) >= 0);
    QCOMPARE(logic->welcomePageArea()->objectName(), QStringLiteral("MainGUI::mWelcomePageArea"));
    QCOMPARE(logic->welcomePageArea()->widget(), logic->welcomePage());
    QVERIFY(logic->getEditorManager());

    logic->showWelcomePage();
    QVERIFY(logic->isWelcomePageShowing());
    // Picks the other of the two pages: 1 when the welcome page is at 0, and 0 when it is at 1.
    // The answer has to follow the stack's current page, even when it is changed behind the
    // logic's back.
    stack->setCurrentIndex(stack->indexOf(logic->welcomePageArea()) == 0 ? 1 : 0);
    QVERIFY(!logic->isWelcomePageShowing());
}

void TestMainGUI::ioViewTakesTheHeldPlace()
{
    Logic *logic = build(nullptr);
    FeatureDockWidget *dock = logic->ioDock();
    QVERIFY(dock && !dock->widget());
    // Widgets that held the view's place go as the view is built.
    QPointer<QWidget> holder = KIVOutputView::makePlaceHolder(dock);
    // Takes the role of start-up code that filled the dock before the view was needed.
    dock->setWidget(holder);
    KIVOutputView *view = logic->getDockOutputView();
    QVERIFY(view);
    QCOMPARE(dock->widget(), view);
    // A QPointer turns null when its widget is destroyed, so this tells a deleted holder from one
    // that was merely taken out of the dock.
    QVERIFY(!holder);
    QCOMPARE(logic->getOutputView(), view);
}

void TestMainGUI::ioDockSitsDisabledAtTheBottom()
{
    Logic *logic = build(nullptr);
    MainWindow *window = MainWindow::getWindow();
    FeatureDockWidget *dock = logic->ioDock();
    QVERIFY(dock);
    QCOMPARE(window->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    QVERIFY(!dock->isEnabled());
    // The view is built on first need, once.
    QVERIFY(!dock->widget());
    KIVOutputView *view = logic->getDockOutputView();
    QVERIFY(view);
    QCOMPARE(dock->widget(), view);
    QCOMPARE(logic->getOutputView(), view);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Input/Output[*]"));
    QVERIFY(!dock->isWindowModified());
    // Emitted by hand to test the connection from view to dock without producing output.
    emit logic->getDockOutputView()->modifiedChanged(true);
    QVERIFY(dock->isWindowModified());
    emit logic->getDockOutputView()->modifiedChanged(false);
    QVERIFY(!dock->isWindowModified());
}

void TestMainGUI::dockOptionsAllowOnlyTabs()
{
    build(nullptr);
    MainWindow *window = MainWindow::getWindow();
    // An exact comparison: Qt's default also has AnimatedDocks, which must be off here, as must
    // nesting and splitting options.
    QCOMPARE(window->dockOptions(), QMainWindow::AllowTabbedDocks);
    for (Qt::DockWidgetArea area : {Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea,
                                    Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea})
        QCOMPARE(window->tabPosition(area), QTabWidget::North);
}

void TestMainGUI::sharedDirectoryCheckedOnce()
{
    Logic *logic = build(nullptr);
    QList<int> codes;
    connect(logic, &MainGUI::reportException, this,
            [&codes](Exception *e) { codes << ExceptionHandler::leadingCode(e->getTrace()); });
    // Leaves the lambda above as the receiver under test, so the report is not handled by the GUI
    // handler as well.
    disconnect(logic, &MainGUI::reportException, logic->exceptionHandler(),
               &GuiExceptionHandler::handleException);
    emit logic->exceptionHandler()->checkSharedDirectory();
    emit logic->exceptionHandler()->checkSharedDirectory();
    // Two requests and one check: the logic remembers that it has asked. The recorded pair means a
    // dialog is wanted and the directory is not required.
    QCOMPARE(logic->checks.size(), 1);
    QCOMPARE(logic->checks.first(), qMakePair(true, false));
    QCOMPARE(codes, QList<int> {5073});
}

void TestMainGUI::openMpiCompatWithoutSessionPressesRun()
{
    Logic *logic = build(nullptr, true);
    auto *run = qobject_cast<CountingRun *>(logic->runDialog());
    QVERIFY(run);
    QTimer *restart = logic->findChild<QTimer *>(QStringLiteral("RestartTimer"));
    QVERIFY(restart);
    // One minute is far beyond the test's waiting times, so an inactive timer means it was stopped
    // and did not run out.
    restart->start(60000);
    logic->switchToOpenMPICompat();
    QVERIFY(!restart->isActive());
    QCOMPARE(run->runs, 0); // queued
    QTRY_COMPARE_WITH_TIMEOUT(run->runs, 1, 5000);
    // One more round of events gives a second queued press the chance to show up before the count
    // is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(run->runs, 1);
    QVERIFY(!run->autoRestart);
}

void TestMainGUI::stdinGoesToViewAndSummary()
{
    Logic *logic = build(nullptr);
    logic->appendStdin(QStringLiteral("42\n"));
    const IOSummary &summary = logic->ioSummary();
    // "42\n" becomes one stored line without its newline, and it sits in the prologue because no
    // session has begun.
    QCOMPARE(int(summary.prologue().lines.size()), 1);
    QCOMPARE(summary.prologue().lines.front().channel, IOChannel::Stdin);
    QCOMPARE(summary.prologue().lines.front().text, QStringLiteral("42"));
    QVERIFY(logic->getDockOutputView()->getAllText().contains(QStringLiteral("42")));
}

void TestMainGUI::runDialogStartsTheSession()
{
    Logic *logic = build(nullptr, true);
    // The signal stands for a confirmed dialog. The slot is recorded by the time emit returns, so
    // the test needs no event loop.
    emit logic->runDialog()->run();
    QCOMPARE(logic->started, QStringList {"doStartSession"});
}

void TestMainGUI::runDialogCancelReenablesWelcomeButtons()
{
    Logic *logic = build(nullptr, true);
    auto *options
        = logic->welcomePage()->findChild<QPushButton *>(QStringLiteral("optionsButton"));
    QVERIFY(options);
    // The two signals form a pair: showing the dialog disables the welcome page's button, and
    // rejecting it has to give the button back.
    emit logic->runDialog()->showing();
    QVERIFY(!options->isEnabled());
    logic->runDialog()->reject();
    QVERIFY(options->isEnabled());
}

void TestMainGUI::runDialogMadeOnFirstUse()
{
    Logic *logic = build(nullptr, true);
    MainWindow *window = MainWindow::getWindow();
    // init() must leave the window without a run dialog; the first call of runDialog() makes it,
    // and later calls return the same one.
    QVERIFY(window->findChildren<KIVRun *>().isEmpty());
    KIVRun *run = logic->runDialog();
    QVERIFY(qobject_cast<CountingRun *>(run));
    QCOMPARE(run->parent(), window);
    QCOMPARE(logic->runDialog(), run);
    QCOMPARE(logic->getRunDialog(), run);
    QCOMPARE(window->findChildren<KIVRun *>().size(), 1);
}

void TestMainGUI::lateRunDialogShowsWhatAnEarlyOneShows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Built before the logic and not passed to it. The directory is declared first, so it outlives
    // the config that uses its paths.
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    config.application = QStringLiteral("/opt/first");
    config.setArguments(QStringLiteral("--one"));
    Logic *logic = build(nullptr, true);
    // Where start-up used to make it, before anything else could change.
    KIVRun early(logic, MainWindow::getWindow());
    // The early dialog takes in the first values here and has to follow the three changes below,
    // while the late one reads them when it is made.
    early.readConfig();
    config.application = QStringLiteral("/opt/second");
    config.setArguments(QStringLiteral("--two 2"));
    config.setNumProcesses(6);

    logic->showRunDialog();
    early.show();
    KIVRun *late = logic->runDialog();
    // The logic must make its own dialog and not adopt the early one, which is also a child of the
    // window.
    QVERIFY(late && late != &early);
    QCOMPARE(late->getAppName(), QStringLiteral("/opt/second"));
    QCOMPARE(late->getAppName(), early.getAppName());
    QCOMPARE(late->getNumProcesses(), early.getNumProcesses());
    QCOMPARE(late->getWorkingDirectory(), early.getWorkingDirectory());
    QCOMPARE(late->isMPIEnabled(), early.isMPIEnabled());
    QVERIFY(late->launchParams() == early.launchParams());
    // config is local and dies at the end of this function, before cleanup() runs, so the logic
    // has to go while it still exists.
    m_logic.reset();
}

void TestMainGUI::groupModeAsTheRunDialogSetsIt_data()
{
    QTest::addColumn<bool>("debugger");
    QTest::addColumn<QString>("mpi");
    QTest::addColumn<QString>("laterMpi");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("laterGroup");

    const QString none = MPIVersionInfo::NO_MPI_NAME;
    const QString mpi = QStringLiteral("testmpi");
    // group is the mode expected after the build, laterGroup the one after the second choice. In
    // the debugger rows group mode is on exactly when an MPI is chosen.
    QTest::newRow("debugger, no MPI, then one") << true << none << mpi << false << true;
    QTest::newRow("debugger, an MPI, then none") << true << mpi << none << true << false;
    // Without a run dialog nothing sets it: the initial group mode stays.
    QTest::newRow("profiler, no MPI") << false << none << mpi << true << true;
}

void TestMainGUI::groupModeAsTheRunDialogSetsIt()
{
    QFETCH(bool, debugger);
    QFETCH(QString, mpi);
    QFETCH(QString, laterMpi);
    QFETCH(bool, group);
    QFETCH(bool, laterGroup);

    // The launcher describes the implementation named last.
    ParadigmHost host;
    // The host's answer is replaced before the name is set, because a change of name can lead to a
    // query, which must then describe the new implementation.
    const auto choose = [&host](KIVConfig &config, const QString &name) {
        host.answer(QStringLiteral("getMPIVersionInfo"),
                    QVariant::fromValue(paradigmInfo(name, name != MPIVersionInfo::NO_MPI_NAME,
                                                     false, false)));
        config.setMPIName(name);
    };
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    choose(config, mpi);
    // Lets anything the first choice queued run out, so that it cannot be mistaken for the logic's
    // own reaction.
    QCoreApplication::processEvents();
    m_tool = std::make_unique<ShortcutTool>(debugger);
    // Must be set before build(), where the logic finds out which tool it belongs to.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(m_tool.get());
    // The mode is static and shared by the whole process, so it is put back to its initial value
    // here and again at the end.
    Morphable::setInitialModes(false);

    Logic *logic = build(nullptr, debugger);
    QVERIFY(MainWindow::getWindow()->findChildren<KIVRun *>().isEmpty());
    // No run dialog exists at this point, so the logic has set the mode by itself.
    QCOMPARE(Morphable::isGroupMode(), group);
    choose(config, laterMpi);
    // Waits, because the new mode may arrive through the event loop.
    QTRY_COMPARE(Morphable::isGroupMode(), laterGroup);
    // The dialog, made now, finds the mode it sets, and follows from here.
    if (debugger) {
        QVERIFY(logic->runDialog());
        QCOMPARE(Morphable::isGroupMode(), laterGroup);
        choose(config, mpi);
        QTRY_COMPARE(Morphable::isGroupMode(), group);
    }
    m_logic.reset();
    Morphable::setInitialModes(false);
}

void TestMainGUI::versionControlAndBuildManagers()
{
    Logic *logic = build(nullptr);
    version_control::Manager *versionControl = logic->getVersionControlManager();
    QVERIFY(versionControl);
    QCOMPARE(versionControl->parent(), logic);
    QCOMPARE(versionControl->dialogParent(), MainWindow::getWindow());
    BuildManager *build = logic->getBuildManager();
    QVERIFY(build);
    QCOMPARE(build->parent(), logic);
    QVERIFY(!logic->buildOutputView()); // made with the first build

    // The View menu ends with the version-control entries.
    const QList<QAction *> viewEntries = logic->mViewMenu->actions();
    // Compares the last actions, so entries added to the View menu after the version-control ones
    // make this fail.
    QVERIFY(!viewEntries.isEmpty());
    QCOMPARE(viewEntries.last(), versionControl->viewActions().last());

    // Editing allowed or not reaches the manager's commit entry.
    QAction *commit = versionControl->fileActions().first();
    QVERIFY(commit->isEnabled()); // the logic allows editing from the start
    emit logic->editingAllowed(false);
    QVERIFY(!commit->isEnabled());
    emit logic->editingAllowed(true);
    QVERIFY(commit->isEnabled());
}

void TestMainGUI::versionControlRequests()
{
    Logic *logic = build(nullptr);
    version_control::Manager *versionControl = logic->getVersionControlManager();
    QVERIFY(versionControl);

    // No entry point known: a null path, not the caller's old text.
    QString path = QStringLiteral("stale");
    emit versionControl->requestLocalPathToEntryPointFile(&path);
    // isNull() is stricter than isEmpty(): an empty but non-null string would not pass.
    QVERIFY(path.isNull());

    // Nothing unsaved: the commit may go on.
    bool proceed = false;
    // proceed starts as false, so a request that nobody answers fails the test and does not pass
    // for consent.
    emit versionControl->requestPromptSaveAllUnsavedChanges(&proceed);
    QVERIFY(proceed);
}

void TestMainGUI::buildOutputTabsWithInputOutput()
{
    Logic *logic = build(nullptr);
    // Called directly in place of a first build, which is what normally brings the view into
    // being.
    BuildOutputDockWidget *dock = logic->createBuildOutputView(logic->getBuildManager());
    QVERIFY(dock);
    QCOMPARE(logic->buildOutputView(), dock);
    MainWindow *window = MainWindow::getWindow();
    QCOMPARE(dock->parent(), window);
    // Compares the whole list: the build output shares its tabs with the Input/Output dock and
    // with no further dock.
    QCOMPARE(window->tabifiedDockWidgets(logic->ioDock()), QList<QDockWidget *> {dock});
}

void TestMainGUI::stoppedProcsManagerFollowsTheSession()
{
    Logic *logic = build(nullptr);
    StoppedProcsManager *stopped = logic->stoppedProcsManager();
    QVERIFY(stopped);
    QCOMPARE(stopped->parent(), logic);
    stopped->stopReceived();
    // First shows that the timer runs, so that the check after the signal proves it was stopped by
    // the end of the session.
    QVERIFY(stopped->isTimerActive());
    emit logic->sessionTerminating();
    QVERIFY(!stopped->isTimerActive());
}

void TestMainGUI::connectionStateChanges_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("runsAfterChange");
    QTest::addColumn<int>("runsAfterStartup");

    // About to change: the start-up action waits for the start-up.
    QTest::newRow("about to change") << int(RemoteConnectionState::AboutToChange) << 0 << 1;
    // Connected: the start-up runs again, once.
    QTest::newRow("changed") << int(RemoteConnectionState::Changed) << 1 << 1;
    // Failed: the start-up action is dropped.
    QTest::newRow("failed") << int(RemoteConnectionState::Failed) << 0 << 0;
}

void TestMainGUI::connectionStateChanges()
{
    QFETCH(int, state);
    QFETCH(int, runsAfterChange);
    QFETCH(int, runsAfterStartup);

    Logic *logic = build(nullptr);
    int runs = 0;
    // The counter hangs on the same signal as the start-up action, so it shows both how often that
    // action would run and whether its connection was dropped.
    connect(logic, &MainGUI::toolStartupOnce, this, [&runs] { ++runs; });
    emit RemoteLaunchManager::getInstance()->connectionStateChanged(
        RemoteConnectionState::Enum(state));
    // Waits in the row that expects a run. The rows that expect none go on to processEvents(),
    // which would deliver a stray one.
    if (runsAfterChange)
        QTRY_COMPARE_WITH_TIMEOUT(runs, runsAfterChange, 5000);
    QCoreApplication::processEvents();
    QCOMPARE(runs, runsAfterChange);
    // Plays the normal end of start-up. "about to change" goes from 0 to 1, "changed" stays at 1
    // because its one run is spent, and "failed" stays at 0 because nothing is connected any
    // longer.
    logic->emitToolStartupOnce();
    QCOMPARE(runs, runsAfterStartup);
}

void TestMainGUI::configChangeSwitchesViOff()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    QVERIFY(config.getEditorConfig());
    config.getEditorConfig()->setFontFamily(QStringLiteral("Courier"));
    Logic *logic = build(nullptr);
    // Vi mode is held in three places that must agree: the find system, the shortcut and the item
    // of the FakeVim settings. All three are checked before and after the change.
    logic->setUseFakeVim(true);
    QVERIFY(TextEditor::FindSystem::instance()->isViMode());
    QVERIFY(logic->mFakeVimShortcut->isEnabled());
    QCOMPARE(TextEditor::FakeVim::theFakeVimSettings()->item(TextEditor::FakeVim::ConfigUseFakeVim)->value(),
             QVariant(true));
    logic->updateFakeVimCommandBuffer(QStringLiteral(":w"), -1);

    // The signal makes the logic take up the config's settings again, and with them vi mode off.
    emit config.changed();
    QVERIFY(!TextEditor::FindSystem::instance()->isViMode());
    QVERIFY(!logic->mFakeVimShortcut->isEnabled());
    QCOMPARE(TextEditor::FakeVim::theFakeVimSettings()->item(TextEditor::FakeVim::ConfigUseFakeVim)->value(),
             QVariant(false));
    QVERIFY(logic->mFakeVimLabel->isHidden());
    // The label shows the command line again in the editor's font.
    logic->updateFakeVimCommandBuffer(QStringLiteral(":q"), -1);
    QVERIFY(!logic->mFakeVimLabel->isHidden());
    QCOMPARE(logic->mFakeVimLabel->font().family(), QStringLiteral("Courier"));
    // A family changed meanwhile reaches the label at its next change.
    config.getEditorConfig()->setFontFamily(QStringLiteral("Monospace"));
    emit config.changed();
    logic->updateFakeVimCommandBuffer(QStringLiteral(":w"), -1);
    QCOMPARE(logic->mFakeVimLabel->font().family(), QStringLiteral("Monospace"));
    // The logic must not outlive the local config, which is gone by the time cleanup() runs.
    m_logic.reset();
}

void TestMainGUI::screenshotFromWindowMenu_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

void TestMainGUI::screenshotFromWindowMenu()
{
    QFETCH(bool, accept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Typed without its suffix: the save dialog adds the filter's ".png".
    const QString typed = dir.filePath(QStringLiteral("window"));
    const QString file = typed + QStringLiteral(".png");
    // The screenshot generator sets the item's taker at start-up.
    UserScreenshots::installInWindowMenu();
    Logic *logic = build(nullptr);
    MainWindow *window = MainWindow::getWindow();
    // A small, known size that the saved picture is compared with below.
    window->resize(400, 300);
    QString title;
    QStringList filters;
    // Starts as the opposite of what is expected, so a dialog that did not appear cannot pass.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QWidget *dialogParent = nullptr;
    // Has to be installed before the action is triggered: the modal dialog keeps trigger() from
    // returning until it is answered.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        mode = dialog->acceptMode();
        dialogParent = dialog->parentWidget();
        if (accept) {
            chooseFileInDialog(dialog, typed);
            // QFileDialog makes accept() protected, while it is public in QDialog; the cast
            // reaches it and the virtual call still runs the file dialog's own version.
            static_cast<QDialog *>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });
    logic->mTakeScreenshotAction->trigger();
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(title, QStringLiteral("Save Screenshot"));
    QCOMPARE(filters, QStringList {QStringLiteral("Image files (*.png)")});
    QCOMPARE(dialogParent, static_cast<QWidget *>(window));
    QCOMPARE(QFile::exists(file), accept);
    // Saving must write the name with the suffix and leave no second file under the name as typed.
    QVERIFY(!QFile::exists(typed));
    if (accept) {
        QImage picture(file);
        // The picture has the window's size in pixels, which matches size() at a device pixel
        // ratio of 1.
        QCOMPARE(picture.size(), window->size());
    }
}

void TestMainGUI::newInstanceIsThisProgram()
{
    Logic *logic = build(nullptr);
    logic->recordPrograms = true;
    // Called by name through the meta-object, as the slot is not among those Logic makes public.
    // The call returns false if no such slot exists.
    QVERIFY(QMetaObject::invokeMethod(logic, "spawnNewAppInstance"));
    QCOMPARE(logic->programsStarted.size(), 1);
    // A start without arguments is recorded as "program|", which splits into the program and an
    // empty string.
    const QStringList started = logic->programsStarted.first().split(QLatin1Char('|'));
    // The running executable itself, whatever the command line called it,
    // with nothing of this run's arguments.
    QCOMPARE(QFileInfo(started.first()).canonicalFilePath(),
             QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    QCOMPARE(started.last(), QString());
}

void TestMainGUI::detachedProgramRunsOnItsOwn()
{
    Logic *logic = build(nullptr);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mark = dir.filePath(QStringLiteral("ran"));
    // The shell writes its parent's process id into the file. That tells whether the program was
    // detached or is a plain child of this one.
    QVERIFY(logic->startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("echo $PPID-started > '%1'").arg(mark)}));
    // Waits for content and not just for the file: the redirection creates it empty before echo
    // writes.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(mark).size() > 0, 5000);
    QFile file(mark);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll().trimmed();
    QVERIFY2(text.endsWith("-started"), text.constData());
    // Its own process, not a child this program has to wait for.
    QVERIFY(text != QByteArray::number(qint64(getpid())) + "-started");
    // A program that cannot be started has to be reported as false, not silently lost in the
    // detached process.
    QVERIFY(!logic->startDetached(dir.filePath(QStringLiteral("missing")), {}));
}

void TestMainGUI::idleTip_data()
{
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("busy");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("tip");

    // Busy is what remains of 0-5 without the playing 0-3, hence 4-5. Idle is 0-7 without the busy
    // set 0-5, hence 6-7.
    QTest::newRow("eight ranks") << "0-7" << "0-5" << "0-3"
                                 << "Playing: 0-3\nBusy: 4-5\nIdle: 6-7";
    QTest::newRow("all idle") << "0-7" << "" << "" << "Playing: <none>\nBusy: <none>\nIdle: 0-7";
    // Ranks beyond the job do not count: of 2-9 only 2-3 lie within 0-3, which leaves 0-1 idle.
    QTest::newRow("busy outside the job") << "0-3" << "2-9" << "" 
                                          << "Playing: <none>\nBusy: 2-3\nIdle: 0-1";
    QTest::newRow("all playing") << "0-3" << "0-3" << "0-3"
                                 << "Playing: 0-3\nBusy: <none>\nIdle: <none>";
}

void TestMainGUI::idleTip()
{
    QFETCH(QString, all);
    QFETCH(QString, busy);
    QFETCH(QString, running);
    QFETCH(QString, tip);

    // Turns "0-7" into the half-open range from 0 up to 8, hence the + 1. Empty text gives an
    // empty set, and a lone "3" would serve as both ends.
    const auto set = [](const QString &text) {
        CompactSet<int> result;
        if (text.isEmpty())
            return result;
        const QStringList ends = text.split(QLatin1Char('-'));
        result.insertRange(Range<int>(ends.first().toInt(), ends.last().toInt() + 1));
        return result;
    };
    QCOMPARE(MainGUI::idleToolTipText(set(all), set(busy), set(running)), tip);
}

void TestMainGUI::idleLabelShowsReadyAfterBackgroundWork()
{
    build(nullptr);
    auto *label = MainWindow::getWindow()->findChild<QLabel *>(QStringLiteral("IdleDisplay"));
    QVERIFY(label);
    // Disabled until the first background work ends; onIdle is called by name below to play that
    // moment.
    QVERIFY(!label->isEnabled());
    QVERIFY(MainWindow::getWindow()->statusBar()->isAncestorOf(label));
    QMetaObject::invokeMethod(m_logic.get(), "onIdle");
    QVERIFY(label->isEnabled());
    QCOMPARE(label->text(), QStringLiteral("Ready"));
}

void TestMainGUI::windowColour_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("tinted");
    QTest::addColumn<QString>("menuStyle");
    QTest::addColumn<QString>("statusStyle");

    // A dark background needs white menu text, while a light one keeps the default. The status
    // bar's text gets the background's own colour: hex 80 is 128, so #800000 becomes rgb(128,0,0).
    QTest::newRow("dark red") << QByteArray("#800000") << true << "color: white"
                              << "color: rgb(128,0,0)";
    QTest::newRow("light grey") << QByteArray("#eeeeee") << true << ""
                                << "color: rgb(238,238,238)";
    QTest::newRow("off") << QByteArray("off") << false << "" << "";
    QTest::newRow("zero") << QByteArray("0") << false << "" << "";
    QTest::newRow("unknown name") << QByteArray("no-such-colour") << false << "" << "";
}

void TestMainGUI::windowColour()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, tinted);
    QFETCH(QString, menuStyle);
    QFETCH(QString, statusStyle);

    // Set before build(), because the window is coloured while the logic sets itself up.
    qputenv("STRIX_ALT_COLOUR_SCHEME", value);
    discardEnvCache();
    build(nullptr);
    MainWindow *window = MainWindow::getWindow();
    QCOMPARE(window->menuBar()->styleSheet(), menuStyle);
    QCOMPARE(window->statusBar()->styleSheet(), statusStyle);
    const QColor background
        = window->menuBar()->palette().color(window->menuBar()->backgroundRole());
    // "off", "0" and an unknown name give an invalid QColor, which equals no palette colour, so
    // these rows expect false.
    QCOMPARE(background == QColor(QString::fromLatin1(value)), tinted);
}

void TestMainGUI::searchEntriesWithoutEditor()
{
    Logic *logic = build(nullptr);
    for (QAction *action : {logic->mGotoLineAction, logic->mFindAction, logic->mFindNextAction,
                            logic->mFindPreviousAction, logic->mJumpToIdentifierAction,
                            logic->mSwitchHeaderSourceAction, logic->mFindInFilesAction}) {
        QVERIFY(action);
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    }
    // With a session but still no document, Find In Files becomes available while the
    // header/source switch stays off, as it needs an open file.
    logic->mSessionStarted = true; // as at the end of a session's start-up
    logic->actionsWhenDocsChanged();
    // The null pointer says there is no current document.
    emit logic->docsChanged(nullptr);
    QVERIFY(logic->mFindInFilesAction->isEnabled());
    QVERIFY(!logic->mSwitchHeaderSourceAction->isEnabled());
    const QStringList edit = entryTexts(logic->mEditMenu);
    QVERIFY(edit.contains(QStringLiteral("Go to &Line...")));
    QVERIFY(edit.contains(QStringLiteral("Find &In Files...")));
    QCOMPARE(logic->mGotoLineAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
}

void TestMainGUI::gotoLineDialogOnFirstUse()
{
    Logic *logic = build(nullptr);
    MainWindow *window = MainWindow::getWindow();
    // Like the run dialog, this one is made by the first call and reused afterwards.
    QVERIFY(window->findChildren<GotoLine *>().isEmpty());

    GotoLine *dialog = logic->gotoLineDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->parent(), window);
    QCOMPARE(logic->gotoLineDialog(), dialog);
    QCOMPARE(window->findChildren<GotoLine *>().size(), 1);
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Go to Line"));

    // Made late, it still empties at the end of a session.
    dialog->lineEdit()->setText(QStringLiteral("12"));
    // The dialog was made after the logic's set-up, so its connection to the end of the session
    // has to be made along with it.
    emit logic->sessionTerminating();
    QVERIFY(dialog->lineEdit()->text().isEmpty());

    // Returns with the dialog open although it is modal, so the entry must show it without waiting
    // for an answer.
    logic->menuGoto();
    QVERIFY(dialog->isVisible());
    dialog->hide();
}

void TestMainGUI::loggingModes()
{
    Logic *logic = build(nullptr);
    QVERIFY(logic->mLogNoneAction->isChecked());
    logic->mLogDebugAction->trigger();
    QCOMPARE(logic->logType(), MainGUI::LogDebug);
    QVERIFY(logic->mLogDebugAction->isChecked());
    QVERIFY(!logic->mLogNoneAction->isChecked());
    // Looks the boxes up afresh at each use, because a closed box disappears and a stored pointer
    // to it would dangle.
    const auto boxes = [] {
        return MainWindow::getWindow()->findChildren<QMessageBox *>();
    };
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first()->windowTitle(), QStringLiteral("Logging"));
    QCOMPARE(boxes().first()->text(),
             QStringLiteral("Debug logging enabled.\n\nLog files will be saved to:\n\n%1")
                 .arg(logic->getLogsDirectory()));
    // The same choice again tells nothing.
    logic->mLogDebugAction->trigger();
    // Still the first box: choosing the mode already in force must not open a second one.
    QCOMPARE(boxes().size(), 1);
    boxes().first()->close();
    // A closed box is deleted from the event loop, so the next count has to wait until it is gone.
    QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), 5000);
    logic->mLogNoneAction->trigger();
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first()->text(), QStringLiteral("Logging disabled."));
}

void TestMainGUI::forceHangOnlyWithTestFlag_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("present");

    QTest::newRow("unset") << QByteArray() << QByteArray() << false;
    QTest::newRow("true") << QByteArray("STRIX_TEST_EVENT_LOOP_WATCHDOG") << QByteArray("1")
                          << true;
    // The flag works under another prefix and with "yes" as well as "1", while "off" counts as not
    // set.
    QTest::newRow("other prefix") << QByteArray("KIV_TEST_EVENT_LOOP_WATCHDOG")
                                  << QByteArray("yes") << true;
    QTest::newRow("off") << QByteArray("STRIX_TEST_EVENT_LOOP_WATCHDOG") << QByteArray("off")
                         << false;
}

void TestMainGUI::forceHangOnlyWithTestFlag()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, present);

    // An empty name stands for "set nothing"; the cache is dropped in that row too.
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    discardEnvCache();
    // The environment has to be ready by now, as the Help menu is filled while the logic is built.
    Logic *logic = build(nullptr);
    QCOMPARE(entryTexts(logic->mHelpMenu).contains(QStringLiteral("Force Hang")), present);
}

void TestMainGUI::windowMenuFollowsWelcomePage()
{
    Logic *logic = build(nullptr);
    logic->showWelcomePage();
    QMenu *window = nullptr;
    for (QAction *entry : MainWindow::getWindow()->menuBar()->actions()) {
        if (entry->text() == QStringLiteral("&Window"))
            window = entry->menu();
    }
    QVERIFY(window);
    // Plays the opening of the menu, which is when its entries are enabled or disabled; reading
    // them without this call would show an old state.
    QMetaObject::invokeMethod(logic, "windowMenuAboutToShow");
    for (QAction *action : window->actions()) {
        if (action->text() == QStringLiteral("Default Layout"))
            QVERIFY(!action->isEnabled());
    }
    // Switches to the page that is not the welcome page, wherever the two sit in the stack. The
    // entry must become usable at the next opening.
    logic->welcomeStack()->setCurrentIndex(
        logic->welcomeStack()->indexOf(logic->welcomePageArea()) == 0 ? 1 : 0);
    QMetaObject::invokeMethod(logic, "windowMenuAboutToShow");
    for (QAction *action : window->actions()) {
        if (action->text() == QStringLiteral("Default Layout"))
            QVERIFY(action->isEnabled());
    }
}

// The window as a user meets it: with the welcome page of either tool, or
// with the code view of a session.
Logic *TestMainGUI::buildForKeys(bool debugger, bool welcome)
{
    m_tool = std::make_unique<ShortcutTool>(debugger);
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(m_tool.get());
    Logic *logic = build(nullptr);
    MainWindow *window = MainWindow::getWindow();
    // keyTargets() takes visible widgets and buttons, so the window has to be shown before it is
    // searched.
    window->show();
    if (welcome) {
        logic->showWelcomePage();
        logic->welcomePage()->enableButtons();
    } else {
        logic->hideWelcomePage();
        // Stands in for a finished session start, so that entries which need a session count as
        // available.
        logic->mSessionStarted = true;
    }
    // Qt delivers shortcuts to the active window; the test waits for the activation asked for
    // here.
    window->activateWindow();
    return logic;
}

void TestMainGUI::everyShortcutFiresItsOwnAction_data()
{
    QTest::addColumn<bool>("debugger");
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<int>("target");

    // Builds the four real windows just to list their keys. A row stores the index k of a key, so
    // keyTargets() must give the same order when the test builds the window again.
    for (const bool debugger : {true, false}) {
        for (const bool welcome : {true, false}) {
            buildForKeys(debugger, welcome);
            const QList<KeyTarget> targets = keyTargets(MainWindow::getWindow());
            for (int k = 0; k < targets.size(); ++k) {
                // True for another object with the same mnemonic. Such a press moves the focus and
                // clicks nothing, so the key gets no row of its own.
                const auto cycles = [&](const KeyTarget &other) {
                    return other.object != targets.at(k).object
                        && other.keys == targets.at(k).keys && sharedMnemonic(targets.at(k), other);
                };
                if (std::any_of(targets.cbegin(), targets.cend(), cycles))
                    continue;
                // A simulated Control with "+" never reaches the shortcut
                // map on the offscreen platform (Ctrl+= reaches the same
                // action); the key still takes part in the clash check.
                if (targets.at(k).keys == QKeySequence(Qt::CTRL | Qt::Key_Plus))
                    continue;
                QTest::addRow("%s %s: %s %s", debugger ? "debugger" : "profiler",
                              welcome ? "welcome page" : "code view",
                              qPrintable(targets.at(k).name),
                              qPrintable(targets.at(k).keys.toString()))
                    << debugger << welcome << k;
            }
            // Qt Test runs cleanup() around test functions, not between the windows built in this
            // loop, so it is called by hand before the next one.
            cleanup();
        }
    }
}

void TestMainGUI::everyShortcutFiresItsOwnAction()
{
    QFETCH(bool, debugger);
    QFETCH(bool, welcome);
    QFETCH(int, target);

    buildForKeys(debugger, welcome);
    MainWindow *window = MainWindow::getWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QList<KeyTarget> targets = keyTargets(window);
    // Guards the index from the data table, in case this window offers fewer keys than the one the
    // rows were made from.
    QVERIFY(target < targets.size());
    const KeyTarget &pressed = targets.at(target);

    // No two things of the window may share a key: neither would fire.
    for (const KeyTarget &other : targets) {
        if (other.object != pressed.object && other.keys == pressed.keys
            && !sharedMnemonic(pressed, other))
            QFAIL(qPrintable(QStringLiteral("%1 shares %2 with %3")
                                 .arg(pressed.name, pressed.keys.toString(), other.name)));
    }

    // What the keys would start is not this test's business: only who fires.
    std::vector<std::unique_ptr<QSignalSpy>> fired;
    // Spies are added in the order of the targets, so fired.at(k) belongs to targets.at(k).
    // Existing connections are cut first, so that a key press opens no dialog and starts no
    // program.
    for (const KeyTarget &each : targets) {
        if (auto *action = qobject_cast<QAction *>(each.object)) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            fired.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
        } else if (auto *button = qobject_cast<QAbstractButton *>(each.object)) {
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            fired.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
        } else {
            auto *shortcut = qobject_cast<QShortcut *>(each.object);
            QObject::disconnect(shortcut, &QShortcut::activated, nullptr, nullptr);
            fired.push_back(std::make_unique<QSignalSpy>(shortcut, &QShortcut::activated));
        }
    }
    // The keys go to the window itself: a focused text field would take
    // its own editing keys first, as it should.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // A sequence can hold several chords, pressed one after the other. The int of a chord combines
    // key and modifiers: Ctrl+L is split by the mask into Key_L and ControlModifier.
    for (int chord = 0; chord < pressed.keys.count(); ++chord) {
        const int key = pressed.keys[uint(chord)];
        QTest::keyClick(window, Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    }
    // A button's shortcut clicks it from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(fired.at(size_t(target))->size(), 1, 5000);
    // Gives late signals of other objects time to arrive before they are ruled out.
    QCoreApplication::processEvents();
    for (int k = 0; k < targets.size(); ++k) {
        // Other keys of the same object are passed over, since they watch the signal that was just
        // fired.
        if (targets.at(k).object != pressed.object)
            QVERIFY2(fired.at(size_t(k))->isEmpty(), qPrintable(targets.at(k).name));
    }
}

void TestMainGUI::geometry_data()
{
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fatal");

    QTest::newRow("x") << true << "1200x800" << "" << QSize(1200, 800) << false;
    QTest::newRow("comma") << true << "1200,800" << "" << QSize(1200, 800) << false;
    // The desktop is 1440x900 and 40 is left for decorations, so the largest window is 1400x860. A
    // width of 1420 is cut to 1400, and as the environment demanded it, that is fatal.
    QTest::newRow("too wide") << true << "1420,800" << "" << QSize(1400, 800) << true;
    // The same cut for a size from the configuration is quietly accepted: 1600x1000 becomes
    // 1400x860.
    QTest::newRow("configured too big") << true << "" << "1600,1000" << QSize(1400, 860)
                                        << false;
    // A missing height comes out as 675, the height of the hint.
    QTest::newRow("width alone") << true << "1200" << "" << QSize(1200, 675) << false;
    QTest::newRow("extra pieces") << true << "1200x800x10x10" << "" << QSize(1200, 800) << false;
    // Offline the variable is ignored and the whole desktop is taken, without the 40 for
    // decorations.
    QTest::newRow("offline") << false << "1200x800" << "" << QSize(1440, 900) << false;
    // A negative width ends at the minimum of 400 without an error, unlike the positive 100 in the
    // next row, which is fatal.
    QTest::newRow("negative") << true << "-5,800" << "" << QSize(400, 800) << false;
    QTest::newRow("below minimum") << true << "100,100" << "" << QSize(400, 300) << true;
    QTest::newRow("not numbers") << true << "wide,tall" << "" << QSize(400, 300) << true;
    // With neither source given, the size hint is used as it is.
    QTest::newRow("hint") << true << "" << "" << QSize(1080, 675) << false;
}

void TestMainGUI::geometry()
{
    QFETCH(bool, interactive);
    QFETCH(QString, environment);
    QFETCH(QString, configured);
    QFETCH(QSize, size);
    QFETCH(bool, fatal);

    // The arguments are, in order: desktop, interactive or not, environment text, configured text,
    // size hint and minimum size.
    const MainGUI::WindowSize result
        = MainGUI::computeWindowSize(QSize(1440, 900), interactive, environment, configured,
                                     QSize(1080, 675), QSize(400, 300));
    QCOMPARE(result.size, size);
    QCOMPARE(!result.fatalMessage.isEmpty(), fatal);
}

void TestMainGUI::demandedGeometryEndsTheProgram()
{
    const MainGUI::WindowSize result = MainGUI::computeWindowSize(
        QSize(1440, 900), true, QStringLiteral("1420,800"), QString(), QSize(1080, 675),
        QSize(400, 300));
    QCOMPARE(result.fatalMessage,
             QStringLiteral("Unable to set main window size to 1420x800 as required by "
                            "WINDOW_GEOMETRY=1420,800\n\tmin window size (minimumSizeHint): "
                            "400x300\n\tdesktop size: 1440x900 (but leaving 40 for window "
                            "decorations)\n\tproposed size: 1400x800\n"));

    // Through the logic: the orderly shutdown runs and ends with status 1.
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // 20 less than the screen is still 20 more than the margin of 40 allows. On a screen 800 wide,
    // 780 is asked for and 760 is the most.
    const int width = screen->availableGeometry().width() - 20;
    qputenv("STRIX_WINDOW_GEOMETRY", QByteArray::number(width) + ",300");
    discardEnvCache();
    m_parser = std::make_unique<Parser>();
    m_logic = std::make_unique<Logic>(*MainWindow::getWindow(), m_parser.get());
    QShutdownGroup *group = QShutdownGroup::globalInstance();
    // shutdownFinished is overloaded; qOverload<>() picks the form without arguments.
    QSignalSpy finished(group, qOverload<>(&QShutdownGroup::shutdownFinished));
    // Besides keeping the expected message out of the log, this makes the test fail if the message
    // does not come.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^Unable to set main window size to %1x300 ")
                                                .arg(width)));
    // A demand that cannot be met must leave the window as it was and not apply the reduced size.
    const QSize before = MainWindow::getWindow()->size();
    m_logic->initWindowLayout();
    QCOMPARE(MainWindow::getWindow()->size(), before);
    // initWindowLayout() returns before the shutdown is complete; the rest happens in the event
    // loop.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 5000);
    QCOMPARE(group->exitCode(), 1);
    QVERIFY(group->quitOnShutdown());
    // The logic goes before the shutdown group is destroyed, so it cannot use the group
    // afterwards.
    m_logic.reset();
    QShutdownGroup::destroyInstance();
}

void TestMainGUI::startupAction_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<bool>("attachAllowed");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QStringList>("started");

    QTest::newRow("attach") << QStringList() << true << true << true
                            << QStringList {"doStartSession"};
    // Attaching outranks the target on the command line. When it is not allowed, as in the next
    // row, the target decides and the run dialog opens.
    QTest::newRow("attach before a target") << QStringList {"./a.out"} << true << true << true
                                            << QStringList {"doStartSession"};
    QTest::newRow("attach not allowed falls through")
        << QStringList {"./a.out"} << true << false << true << QStringList {"showRunDialog"};
    QTest::newRow("manual") << QStringList {"--manual"} << false << true << true
                            << QStringList {"doStartSession"};
    QTest::newRow("session file") << QStringList {"run.strix"} << false << true << true
                                   << QStringList {"autoLoadFile"};
    // The same launcher line has three outcomes: the dialog when interactive, an immediate start
    // with --start, and an immediate start offline, where no dialog can be answered.
    QTest::newRow("brisk launch, interactive")
        << QStringList {"mpirun", "-n", "4", "./a.out"} << false << true << true
        << QStringList {"showRunDialog"};
    QTest::newRow("brisk launch, start")
        << QStringList {"--start", "mpirun", "-n", "4", "./a.out"} << false << true << true
        << QStringList {"autoStartTool"};
    QTest::newRow("brisk launch, offline")
        << QStringList {"mpirun", "-n", "4", "./a.out"} << false << true << false
        << QStringList {"autoStartTool"};
    QTest::newRow("start") << QStringList {"--start", "./a.out"} << false << true << true
                           << QStringList {"autoStartTool"};
    QTest::newRow("target") << QStringList {"./a.out"} << false << true << true
                            << QStringList {"showRunDialog"};
    // Nothing to do is a valid outcome: the list of started slots stays empty.
    QTest::newRow("nothing") << QStringList() << false << true << true << QStringList();
}

void TestMainGUI::startupAction()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, attach);
    QFETCH(bool, attachAllowed);
    QFETCH(bool, interactive);
    QFETCH(QStringList, started);

    const bool launcherLine = !arguments.isEmpty() && arguments.contains(QStringLiteral("mpirun"));
    // Exists for its lifetime alone: while it lives, Portal calls are answered by it. It comes
    // before the parser and the logic, which may ask whether this is a launcher line.
    const LaunchHost host(launcherLine);
    m_parser = std::make_unique<Parser>(arguments);
    // Makes the parser take a file ending in "strix" as a session to load, which the "session
    // file" row depends on.
    m_parser->canAutoLoad(QStringLiteral("strix"));
    QVERIFY2(!m_parser->hasError(), qPrintable(m_parser->errorMessage()));
    // Set on the parser directly, so the rows need no command-line option for attaching.
    m_parser->attach = attach;
    m_parser->interactive = interactive;
    m_logic = std::make_unique<Logic>(*MainWindow::getWindow(), m_parser.get());
    m_logic->attachAllowed = attachAllowed;
    // Connects the chosen action to the one-time start-up signal, which the next line then emits.
    // The permissions must be set before this.
    m_logic->registerDefaultStartupAction();
    m_logic->emitToolStartupOnce();
    QVERIFY(m_logic->started.isEmpty()); // queued
    QTRY_COMPARE_WITH_TIMEOUT(m_logic->started, started, 5000);
    // Run once: a second emission finds nothing connected.
    m_logic->emitToolStartupOnce();
    QCoreApplication::processEvents();
    QCOMPARE(m_logic->started, started);
    // Logic and parser go while the host is still registered, since it is destroyed when this
    // function returns.
    m_logic.reset();
    m_parser.reset();
}

void TestMainGUI::failingApplierEndsLocalRun()
{
    int errors[2];
    QVERIFY(::pipe(errors) == 0);
    // The failing run ends its whole process, so it takes place in a child, and the parent reads
    // the child's error output and exit status.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[0]);
        Parser parser;
        Logic logic(*MainWindow::getWindow(), &parser);
        logic.failApplier = true;
        // Expected not to return: the applier's failure ends the child with status 1. If it does
        // come back, the 7 below tells the two apart.
        logic.setConfigFromArguments();
        ::_exit(7); // not reached when the run ends as it should
    }
    ::close(errors[1]);
    QByteArray output;
    char buffer[256];
    ssize_t got;
    // Reads until every write end of the pipe is closed, which is why the parent closes its own
    // first. Reading before waitpid() also keeps a child with much output from blocking on a full
    // pipe.
    while ((got = ::read(errors[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, int(got));
    ::close(errors[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Rules out a child killed by a signal, for which the exit status below would mean nothing.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    // Looks at the end alone, because other messages may have reached the error output before the
    // reason.
    QVERIFY2(output.endsWith("no such MPI: nompi\n"), output.constData());
}

QTEST_MAIN(TestMainGUI)
#include "tst_maingui.moc"
