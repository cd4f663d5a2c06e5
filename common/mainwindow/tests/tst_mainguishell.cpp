/*
 * Tests the shared main-window controller at its edges: what it prints to standard error and the
 * logbook, how it drives the shutdown dialog, when it permits a run or a restart, and which
 * widgets it adds to the window. init() builds a window and a ShellLogic on it before each test,
 * and cleanup() takes them down in reverse order. ShellLogic opens up protected state so that a
 * test can put the controller into a chosen situation; the sessions and dialogs it is handed stay
 * owned by the test. Printing tests divert stderr into a file in the temporary directory and read
 * it back afterwards.
 */
#include "common/config/kivconfig.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/session/morphable.h"
#include "common/mainwindow/shutdownprogressdialog.h"
#include "common/projectfiles/projectfiles.h"
#include "common/run/configsummary.h"
#include "common/run/kivrun.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/shutdownprogress.h"
#include "debugger/session/tests/sessionfixture.h"

#include <QtTest>

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// Supplies the tool identity registered in init(). The banner test expects the friendly name at
// the end of the banner line, so the two must change together.
class Tool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    QString getFriendlyName() const override { return QStringLiteral("Tavrel KIV"); }
};

// A command line holding just a program name. It reports itself as interactive whatever the parse
// finds, and hidingTheWelcomePage() depends on that.
class Parser : public InteractiveToolArgParser
{
public:
    Parser() : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
        parseAll();
    }
    bool isInteractive() const override { return true; }
};

// A controller whose session state a test sets.
class ShellLogic : public MainGUI
{
public:
    using MainGUI::MainGUI;
    // Runs before the MainGUI destructor, so the base class no longer sees a session that belongs
    // to a fixture and may already be gone.
    ~ShellLogic() override { mVSystem2 = nullptr; }
    // Writes the two fields directly, with no signals or connections. The pointer is borrowed, so
    // a test sets it back to null before its fixture goes out of scope.
    void setSession(VSystem2 *session, bool started)
    {
        mVSystem2 = session;
        mSessionStarted = started;
    }
    // Borrowed as well: canRun() passes a dialog on its own stack and withdraws it before
    // returning.
    void setRunDialog(KIVRun *dialog) { mRunDialog = dialog; }
    bool hidesPreviousOutputButton() const { return mHidePreviousOutputButton; }
    void setHidesPreviousOutputButton(bool hide) { mHidePreviousOutputButton = hide; }
};

// Counts the start-up actions that reach it.
class StartupReceiver : public QObject
{
    Q_OBJECT

public slots:
    // Has to be a slot, because the test registers it by name through SLOT(startUp()).
    void startUp() { ++calls; }

public:
    int calls = 0;
};

// Standard error into a file of the test's own while it lives.
class CapturedStderr
{
public:
    // Redirects at descriptor level, so text is caught however it is written to stderr. The old
    // target is duplicated first, which lets the destructor put it back.
    explicit CapturedStderr(const QString &path)
    {
        // Text still buffered belongs to the old target; flushed later, it would land in the
        // capture file.
        std::fflush(stderr);
        mSaved = dup(fileno(stderr));
        mFile = std::fopen(path.toLocal8Bit().constData(), "w");
        // If the file could not be opened, stderr simply stays where it was.
        if (mFile)
            dup2(fileno(mFile), fileno(stderr));
    }
    ~CapturedStderr()
    {
        // Pushes the captured text into the file while stderr still points there.
        std::fflush(stderr);
        dup2(mSaved, fileno(stderr));
        // dup2 has made its own copy, so the saved descriptor is closed here to avoid leaking one
        // for each capture.
        close(mSaved);
        if (mFile)
            std::fclose(mFile);
    }

private:
    int mSaved = -1;
    FILE *mFile = nullptr;
};

// A file that cannot be opened gives an empty string, the same as an empty file, so callers
// compare against non-empty text.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace

class tst_MainGUIShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void informationGoesToStderrAndLogbook();
    void bannerFollowedByBlankLine();
    void configSummaryPrinted();
    void shutdownDialogFollowsProgress();
    void shutdownDialogWaitsBehindModalWindow();
    void shutdownDialogWithoutLauncher();
    void canRun_data();
    void canRun();
    void canRestartSession_data();
    void canRestartSession();
    void attachListWithoutSession();
    void attachListOfTheSession();
    void startupActionRunsQueued();
    void assistantErrorNamesSupport();
    void hidingTheWelcomePage();
    void projectFilesDock();

private:
    // Searches the window's children by type, so it finds the dialog only while it is parented
    // inside the window, and returns null before one has been created.
    ShutdownProgressDialog *dialog() const
    {
        return mWindow->findChild<ShutdownProgressDialog *>();
    }

    QTemporaryDir mDir;
    // Registered by address in init(), so it is a member that outlives the single test; cleanup()
    // withdraws it.
    Tool mTool;
    Parser mParser;
    // Not owned here: MainWindow hands it out and destroyWindow() ends it.
    MainWindow *mWindow = nullptr;
    // Built on a reference to the window, which is why cleanup() resets it first.
    std::unique_ptr<ShellLogic> mLogic;
};

// The tool is registered first, so it is in place while the window and the controller are being
// built.
void tst_MainGUIShell::init()
{
    QVERIFY(mDir.isValid());
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
    mWindow = MainWindow::getWindow();
    mLogic = std::make_unique<ShellLogic>(*mWindow, &mParser);
}

// The reverse of init(): the controller goes before the window it refers to, and the tool is
// withdrawn last.
void tst_MainGUIShell::cleanup()
{
    mLogic.reset();
    MainWindow::destroyWindow();
    mWindow = nullptr;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

void tst_MainGUIShell::informationGoesToStderrAndLogbook()
{
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    const QString path = mDir.filePath(QStringLiteral("stderr"));
    {
        // The inner scope matters: leaving it flushes and restores stderr, so the file is complete
        // when it is read below.
        CapturedStderr capture(path);
        mLogic->printAndLogAsInformation(QStringLiteral("Summary: 4 processes"));
    }
    QCOMPARE(readAll(path), QStringLiteral("Summary: 4 processes\n"));
    QCOMPARE(logged.count(), 1);
    const auto message = logged.at(0).at(0).value<LogMessage>();
    QCOMPARE(message.type(), LogMessage::Info);
    QCOMPARE(message.text(), QStringLiteral("Summary: 4 processes"));
    // The message concerns the tool as a whole, so it carries no process ranks.
    QVERIFY(message.ranks().isEmpty());
}

void tst_MainGUIShell::bannerFollowedByBlankLine()
{
    const QString path = mDir.filePath(QStringLiteral("banner"));
    {
        CapturedStderr capture(path);
        mLogic->printToolBanner();
    }
    const QString text = readAll(path);
    QVERIFY2(text.endsWith(QStringLiteral(" - Tavrel KIV\n\n")), qPrintable(text));
    // One newline ends the banner line and the second makes the blank line, so the count of 2 also
    // proves that the banner itself is a single line.
    QCOMPARE(text.count(QLatin1Char('\n')), 2);
}

void tst_MainGUIShell::configSummaryPrinted()
{
    KIVConfig config(mDir.filePath(QStringLiteral("system")), mDir.filePath(QStringLiteral("user")));
    const std::unique_ptr<ConfigSummary> summary = mLogic->createConfigSummary(false);
    QVERIFY(summary);
    // The expected text comes from the same summary builder, so the test checks how the summary is
    // printed and not what it contains.
    const QString expected = summary->toString();
    QVERIFY(!expected.isEmpty());
    // Created after the summary has been built, so the count covers the printing alone. The whole
    // summary must arrive as one message, however many lines it has.
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    const QString path = mDir.filePath(QStringLiteral("summary"));
    {
        CapturedStderr capture(path);
        mLogic->printConfigSummary();
    }
    QCOMPARE(readAll(path), expected + QLatin1Char('\n'));
    QCOMPARE(logged.count(), 1);
}

// Plays the session's part by emitting the progress signals by hand. The terminate button starts
// disabled, a signal enables it, and a click marks the dialog as terminated. done() hides the
// dialog without deleting it, so the last lookup must find the same object.
void tst_MainGUIShell::shutdownDialogFollowsProgress()
{
    ShutdownProgress progress(nullptr, QStringLiteral("mpiexec"), nullptr);
    mWindow->show();
    mLogic->showShutdownProgressDialog(&progress);
    ShutdownProgressDialog *shown = dialog();
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QVERIFY(shown->isModal());
    QCOMPARE(shown->findChild<QLabel *>(QStringLiteral("mpirun_label"))->text(),
             QStringLiteral("Waiting for mpiexec to finish"));
    auto *terminate = shown->findChild<QPushButton *>(QStringLiteral("terminateButton"));
    QVERIFY(!terminate->isEnabled());
    emit progress.shutdownDialogEnableTerminate(true);
    QVERIFY(terminate->isEnabled());
    // Without a launch context the request goes nowhere, and nothing fails.
    QTest::mouseClick(terminate, Qt::LeftButton);
    QVERIFY(shown->isTerminated());
    emit progress.stepsCompleted(3);
    emit progress.done();
    QVERIFY(shown->isHidden());
    QCOMPARE(dialog(), shown);
}

// While another modal dialog is open the progress dialog is created but stays hidden;
// shutdownDialogShow then brings it up regardless.
void tst_MainGUIShell::shutdownDialogWaitsBehindModalWindow()
{
    mWindow->show();
    QDialog blocker(mWindow);
    blocker.setModal(true);
    // show() returns at once where exec() would block, so the test goes on with the modal dialog
    // still open.
    blocker.show();
    ShutdownProgress progress(nullptr, QStringLiteral("mpirun"), nullptr);
    mLogic->showShutdownProgressDialog(&progress);
    QVERIFY(dialog());
    QVERIFY(dialog()->isHidden());
    emit progress.shutdownDialogShow();
    QVERIFY(dialog()->isVisible());
}

// An empty launcher name leaves nothing to terminate, so the button is not shown. The later call
// with null must be accepted without adding a second dialog.
void tst_MainGUIShell::shutdownDialogWithoutLauncher()
{
    mWindow->show();
    ShutdownProgress progress(nullptr, QString(), nullptr);
    mLogic->showShutdownProgressDialog(&progress);
    QVERIFY(dialog());
    QVERIFY(!dialog()->findChild<QPushButton *>(QStringLiteral("terminateButton"))->isVisible());
    mLogic->showShutdownProgressDialog(nullptr);
    QCOMPARE(mWindow->findChildren<ShutdownProgressDialog *>().size(), 1);
}

// A session blocks a new run only until it has started: "starting" is refused, "running" is
// allowed. An open run dialog or the run-once setting refuses on its own, and run-once does so
// even with a started session.
void tst_MainGUIShell::canRun_data()
{
    QTest::addColumn<bool>("session");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("runDialogOpen");
    QTest::addColumn<bool>("once");
    QTest::addColumn<bool>("expected");

    QTest::newRow("idle") << false << false << false << false << true;
    QTest::newRow("starting") << true << false << false << false << false;
    QTest::newRow("running") << true << true << false << false << true;
    QTest::newRow("run dialog open") << false << false << true << false << false;
    QTest::newRow("once") << false << false << false << true << false;
    QTest::newRow("running, once") << true << true << false << true << false;
}

void tst_MainGUIShell::canRun()
{
    QFETCH(bool, session);
    QFETCH(bool, started);
    QFETCH(bool, runDialogOpen);
    QFETCH(bool, once);
    QFETCH(bool, expected);

    KIVConfig config(mDir.filePath(QStringLiteral("system")), mDir.filePath(QStringLiteral("user")));
    config.setRunOnce(once);
    std::unique_ptr<SessionFixture> fixture;
    if (session)
        fixture = std::make_unique<SessionFixture>();
    mLogic->setSession(fixture ? fixture->session.get() : nullptr, started);
    KIVRun run(mLogic.get());
    // Set in every row, visible in one. The "idle" row therefore also proves that a run dialog
    // which exists but is closed does not block a run.
    mLogic->setRunDialog(&run);
    if (runDialogOpen)
        run.show();
    QCOMPARE(mLogic->canRun(), expected);
    // Both pointers refer to locals of this function, while the controller lives on until
    // cleanup().
    mLogic->setRunDialog(nullptr);
    mLogic->setSession(nullptr, false);
}

// The first row is the one case that may restart. Each later row differs from it in a single
// column, so a failing row names the condition that was missed.
void tst_MainGUIShell::canRestartSession_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("core");
    QTest::addColumn<bool>("once");
    QTest::addColumn<bool>("expected");

    QTest::newRow("started") << true << false << false << false << false << true;
    QTest::newRow("not started") << false << false << false << false << false << false;
    QTest::newRow("attached") << true << true << false << false << false << false;
    QTest::newRow("manual launch") << true << false << true << false << false << false;
    QTest::newRow("core file") << true << false << false << true << false << false;
    QTest::newRow("once") << true << false << false << false << true << false;
}

void tst_MainGUIShell::canRestartSession()
{
    QFETCH(bool, started);
    QFETCH(bool, attach);
    QFETCH(bool, manual);
    QFETCH(bool, core);
    QFETCH(bool, once);
    QFETCH(bool, expected);

    KIVConfig config(mDir.filePath(QStringLiteral("system")), mDir.filePath(QStringLiteral("user")));
    config.attachModeEnabled = attach;
    config.manualLaunchModeEnabled = manual;
    config.setRunOnce(once);
    // Core mode is static and outlives the test, so it is switched off again at the end.
    Morphable::setCoreMode(core);
    SessionFixture fixture;
    mLogic->setSession(fixture.session.get(), started);
    QCOMPARE(mLogic->canRestartSession(), expected);
    mLogic->setSession(nullptr, false);
    Morphable::setCoreMode(false);
}

void tst_MainGUIShell::attachListWithoutSession()
{
    QVERIFY(mLogic->attachListFromVProcesses().isEmpty());
}

void tst_MainGUIShell::attachListOfTheSession()
{
    SessionFixture fixture(2);
    mLogic->setSession(fixture.session.get(), true);
    const AttachList list = mLogic->attachListFromVProcesses();
    // The list is held by value, so the session can be withdrawn before the comparisons, which
    // leave the function at the first failure.
    mLogic->setSession(nullptr, false);
    QCOMPARE(list.size(), 2);
    for (int rank = 0; rank < 2; ++rank) {
        QCOMPARE(list.at(rank).getRank(), rank);
        // Entries made from a running session carry -1 as the parent pid and, below, an empty job
        // id.
        QCOMPARE(list.at(rank).getParentPid(), -1);
        QCOMPARE(list.at(rank).getPid(), VProcess::getVProcessByRank(rank)->getTargetPid());
        QCOMPARE(list.at(rank).getHost(), VProcess::getVProcessByRank(rank)->getHostname());
        QVERIFY(list.at(rank).getJobID().isEmpty());
    }
}

void tst_MainGUIShell::startupActionRunsQueued()
{
    StartupReceiver receiver;
    mLogic->registerToolStartupAction(&receiver, SLOT(startUp()));
    emit mLogic->toolStartupOnce();
    // Still 0 straight after the signal: the action is queued and runs when the event loop turns,
    // which the next line makes happen.
    QCOMPARE(receiver.calls, 0);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.calls == 1, 5000);
    // A null receiver has to be accepted too; the check is that the call returns.
    mLogic->registerToolStartupAction(nullptr, SLOT(startUp()));
}

// The controller adds the support line to the text it is given. The box does not block, so the
// test can find it under the window, inspect it and close it.
void tst_MainGUIShell::assistantErrorNamesSupport()
{
    mLogic->assistantError(QStringLiteral("Could not find help executable - user help will be "
                                          "disabled."));
    auto *box = mWindow->findChild<QMessageBox *>();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("User Guide"));
    QCOMPARE(box->text(), QStringLiteral("Could not find help executable - user help will be "
                                         "disabled.\nContact Tavrel support for assistance."));
    QCOMPARE(box->icon(), QMessageBox::Information);
    box->close();
}

void tst_MainGUIShell::hidingTheWelcomePage()
{
    QVERIFY(mLogic->isWelcomePageShown());
    // Cleared first, so that the true value checked below can only come from hideWelcomePage().
    mLogic->setHidesPreviousOutputButton(false);
    mLogic->hideWelcomePage();
    QVERIFY(!mLogic->isWelcomePageShown());
    // An interactive run hides the previous output when the page comes back.
    QVERIFY(mLogic->hidesPreviousOutputButton());
}

void tst_MainGUIShell::projectFilesDock()
{
    mLogic->initProjectFiles();
    auto *dock = mWindow->findChild<QDockWidget *>(QStringLiteral("ProjectFilesDockWidget"));
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Project Files"));
    QCOMPARE(dock->whatsThis(), QStringLiteral("Project Files"));
    QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                                   | QDockWidget::DockWidgetFloatable);
    QCOMPARE(mWindow->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    QCOMPARE(dock->widget(), mLogic->getProjectFiles());
    // Takes the first shortcut found under the window, so another QShortcut placed ahead of it
    // would upset the checks on key and context.
    auto *shortcut = mWindow->findChild<QShortcut *>();
    QVERIFY(shortcut);
    QCOMPARE(shortcut->key(), QKeySequence(QStringLiteral("Ctrl+K")));
    QCOMPARE(shortcut->context(), Qt::WindowShortcut);
    // Made once per logic.
    mLogic->initProjectFiles();
    QCOMPARE(mWindow->findChildren<QDockWidget *>(QStringLiteral("ProjectFilesDockWidget")).size(),
             1);
}

// The test classes with Q_OBJECT are defined in this source file, so the generated moc code is
// included after them.
QTEST_MAIN(tst_MainGUIShell)
#include "tst_mainguishell.moc"
