/*
 * Exercises how MainGUI ends a debugging session: the signals it sends, the question that may come
 * first, and what the user sees afterwards. Before each test init() builds a configuration, a
 * parser and a Logic, whose overrides write each step into one list of events. startSession()
 * launches a scripted session, passes it to the Logic and empties that list, so what a test finds
 * there belongs to the end. A live session shuts down through the event loop, hence the waits for
 * "terminated"; without a session the same steps happen inside the call. cleanup() then takes
 * everything down, starting with the logic.
 */
#include "common/config/kivconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/editor/tests/editortestsupport.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/targetinputview.h"
#include "common/mainwindow/welcomepage.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/run/configsummary.h"
#include "common/run/kivrun.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/tests/launchedsession.h"
#include "debugger/session/vprocessgroup.h"
#include "mainguifixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A run dialog whose automatic restart a test sets.
class RestartingRun : public KIVRun
{
    Q_OBJECT

public:
    using KIVRun::KIVRun;
    // Both accessors work on the plain field, so a test can set it directly and later read back
    // whether the logic has switched the restart off, as the "start failed" row of quickRestart()
    // expects.
    bool isAutoRestart() const override { return autoRestart; }
    void setAutoRestart(bool restart) override { autoRestart = restart; }

    bool autoRestart = false;
};

// The shared logic, fully initialised, with a run dialog; the question of
// askKillSession is answered from a list and the steps of a session end
// are recorded in order.
class Logic : public MainGUI
{
    Q_OBJECT

public:
    // The logic attaches to the shared main window, so cleanup() has to destroy that window after
    // the logic for the next test to start fresh.
    Logic(const ArgParser *parser)
        : MainGUI(*MainWindow::getWindow(), parser)
    {
        // These connections are made within one thread and so run during the emit. The order of
        // the entries in events is therefore the order in which the signals were sent.
        connect(this, &MainGUI::sessionTerminating, this, [this] { events << "terminating"; });
        connect(this, &MainGUI::sessionTerminated, this, [this] { events << "terminated"; });
    }

    // Stores the bare pointer and takes no ownership. The session deletes itself after its
    // shutdown, and startSession() has released it from its unique_ptr for that reason.
    void takeSession(VSystem2 *session) { mVSystem2 = session; }
    // The cast holds because createRunDialog() below builds a RestartingRun. It would be undefined
    // behaviour if that factory returned another kind of KIVRun.
    RestartingRun *run() const { return static_cast<RestartingRun *>(runDialog()); }
    bool killing() const { return mKillingSession; }
    bool hidesPreviousOutputButton() const { return mHidePreviousOutputButton; }
    QTimer *restartTimer() { return &mRestartTimer; }
    TargetInputView *inputView() const { return mTargetInputView; }
    IdleWatcher *idleWatcher() const { return mIdleWatcher; }
    using MainGUI::mRunDialogAfterShutdown;

    // Logs the request instead of opening a dialog, so a test can tell that the run dialog was due
    // without having to close one.
    void showRunDialog() override { events << "run dialog"; }

    QStringList events;
    // Mutable because execQuestionBox() is const, yet has to take an answer from the list and note
    // the question.
    mutable QList<QMessageBox::StandardButton> answers;
    mutable QStringList questions;

protected:
    // Gives the base class the dialog whose restart flag tests can set; run() relies on this type.
    KIVRun *createRunDialog(QWidget *parent) override { return new RestartingRun(this, parent); }
    void sessionEnding() override
    {
        // Logged before the base class does its work, so "ending" comes ahead of anything that
        // work may log in turn.
        events << "ending";
        MainGUI::sessionEnding();
    }
    int execQuestionBox(QMessageBox *box) const override
    {
        // Packs title, text, button set and a flag into one string, so a single comparison covers
        // the whole box. The flag is 1 when No is both the default and the escape button, so that
        // neither Return nor Escape can end a session by accident.
        questions << QStringLiteral("%1|%2|%3|%4")
                             .arg(box->windowTitle(), box->text())
                             .arg(int(box->standardButtons()))
                             .arg(box->defaultButton() == box->button(QMessageBox::No)
                                          && box->escapeButton() == box->button(QMessageBox::No));
        // With no answer prepared the reply is No, so a question the test did not plan for keeps
        // the session, and it still shows up in questions.
        return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
    }
};

// A host whose connection is lost while a test wants it.
class LosingHost : public HomeHost
{
public:
    using HomeHost::HomeHost;
    // Starts out false, so a session can be launched normally before the test lets the connection
    // drop.
    bool isConnectionLost() const override { return lost; }
    bool lost = false;
};

// Matches the format written by execQuestionBox(). Yes is 16384 and No is 65536, so the third part
// reads 81920; the final 1 says that No is the default and the escape button.
const QString endQuestion = QStringLiteral(
        "End Session|Do you want to end the current session and start a new one?|%1|1")
                                    .arg(int(QMessageBox::Yes | QMessageBox::No));

} // namespace

class tst_MainGUIEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void withoutSessionBothSignalsAtOnce();
    void sessionEndsInOrder();
    void sessionThatKeepsItsConnectionStillEnds();
    void askKillSession_data();
    void askKillSession();
    void cancellingTheSaveOfferKeepsTheSession();
    void configSummaryCountsTheJobsNodes();
    void quit_data();
    void quit();
    void lostConnectionReturnsToWelcomePage_data();
    void lostConnectionReturnsToWelcomePage();
    void quickRestart_data();
    void quickRestart();
    void registeredFilesRemoved();
    void whatFollows_data();
    void whatFollows();

private:
    // A started session of the scripted launch system, handed to the logic.
    bool startSession(int backEnds = 4);

    // One directory serves the whole run, so files and configuration written by one test are still
    // on disk for the next.
    QTemporaryDir mDir;
    // Installed by address in init() and uninstalled in cleanup(), so it has to live as long as
    // the test object.
    DebuggerTool mTool;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<TestParser> mParser;
    // Holds the scripted launch as well as the session. It stays after the session has been
    // released from it, since tests go on to steer the launch and read its shutdown steps.
    std::unique_ptr<LaunchedSession> mRun;
    // Turns null when the session deletes itself, which is how the tests see that it is really
    // gone.
    QPointer<VSystem2> mSession;
    std::unique_ptr<Logic> mLogic;
};

void tst_MainGUIEnd::initTestCase()
{
    QVERIFY(mDir.isValid());
    // A QMap<int, int> argument can travel through a queued connection only once its type is
    // registered.
    qRegisterMetaType<QMap<int, int>>();
}

// The order matters at one point at least: the logic receives a bare pointer to the parser, so the
// parser is made first and released later.
void tst_MainGUIEnd::init()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    mParser = std::make_unique<TestParser>();
    mLogic = std::make_unique<Logic>(mParser.get());
    mLogic->init();
    mLogic->initMenuBar();
    // The error handler's boxes are not this test's business.
    disconnect(mLogic.get(), &MainGUI::reportException, mLogic->exceptionHandler(),
               &GuiExceptionHandler::handleException);
}

// Runs after failed tests too, so it must cope with a session that never started, one that is
// still alive and one that has already deleted itself.
void tst_MainGUIEnd::cleanup()
{
    // Goes first, while the session, the parser and the window it refers to still exist.
    mLogic.reset();
    // A session the test did not end.
    if (mRun && mSession)
        mRun->session.reset(mSession.data());
    // A session that is still alive was put back into its unique_ptr just above and is deleted
    // here. One that ended by itself left mSession null, so it is not deleted twice.
    mRun.reset();
    VProcessGroup::destroy();
    VProcess::destroy();
    VMaster::destroy();
    mParser.reset();
    mConfig.reset();
    MainWindow::destroyWindow();
    // Withdraws the pointer to mTool, so no tool stays installed between tests.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

// Returns false if the launch takes longer than five seconds or leaves nothing that can be killed.
// Callers wrap it in QVERIFY, so the test stops there.
bool tst_MainGUIEnd::startSession(int backEnds)
{
    mRun = std::make_unique<LaunchedSession>(backEnds);
    // Attached before init(), so the signal is caught even if it comes during that call.
    QSignalSpy allDone(mRun->session.get(), &VSystem2::allDone);
    mRun->session->init(QString(), false, false);
    // The signal alone is not enough: the session must also have nothing busy. On a timeout the
    // session is still owned by mRun and goes with it in cleanup().
    if (!QTest::qWaitFor([&] { return !allDone.isEmpty() && !mRun->session->hasBusy(); }, 5000))
        return false;
    // The session deletes itself when it has shut down.
    mSession = mRun->session.release();
    mLogic->takeSession(mSession);
    mLogic->finishStartup();
    // Drops whatever was logged while starting, so that tests can compare the whole list with the
    // steps of the end.
    mLogic->events.clear();
    return mLogic->canKillSession();
}

// There is nothing to wait for without a session, so all three steps must be in the list as soon
// as killSession() returns.
void tst_MainGUIEnd::withoutSessionBothSignalsAtOnce()
{
    // Enabled beforehand, so the check below proves that the kill disables the buttons and does
    // not just find them disabled.
    mLogic->welcomePage()->enableButtons();
    mLogic->killSession(true);
    QCOMPARE(mLogic->events, (QStringList {"terminating", "ending", "terminated"}));
    QVERIFY(!mLogic->killing());
    QVERIFY(!mLogic->welcomePage()->areButtonsEnabled());
    // The argument true asks for the welcome page. It does not come at once but through a timer of
    // 1000 milliseconds.
    QVERIFY(mLogic->restartTimer()->isActive());
    QCOMPARE(mLogic->restartTimer()->interval(), 1000);
}

// Follows one end from the call to the deletion of the session. The checks right after
// killSession() cover what must happen at once, and those after the wait cover what needs the
// event loop.
void tst_MainGUIEnd::sessionEndsInOrder()
{
    QVERIFY(startSession());
    QVERIFY(mLogic->idleWatcher());
    auto *line = mLogic->inputView()->findChild<QLineEdit *>();
    QVERIFY(line);
    // Text typed but not yet sent to the program; it must not survive into the next session.
    line->setText(QStringLiteral("half a line"));
    mLogic->killSession(true);
    // The views have let go; the session object is still shutting down.
    QCOMPARE(mLogic->events, (QStringList {"terminating", "ending"}));
    QVERIFY(mLogic->killing());
    QVERIFY(!mLogic->canKillSession());
    QVERIFY(!mLogic->idleWatcher());
    QVERIFY(line->text().isEmpty());
    QVERIFY(!mLogic->inputView()->isEnabled());
    QCOMPARE(Morphable::getFocusMode(), FocusGroup);
    // A second request while the first kill runs changes nothing.
    mLogic->killSession(false);
    QCOMPARE(mLogic->events, (QStringList {"terminating", "ending"}));
    // "terminated" is the third and last entry, so waiting for a size of three also catches a step
    // logged twice, which would make the last entry wrong.
    QTRY_VERIFY_WITH_TIMEOUT(mLogic->events.size() == 3, 5000);
    QCOMPARE(mLogic->events.last(), QStringLiteral("terminated"));
    QVERIFY(!mSession);
    QVERIFY(!mLogic->hasSession());
    QVERIFY(!mLogic->killing());
    // Compares the launch's complete record, so a step that is left out, repeated or out of order
    // fails the test.
    QCOMPARE(mRun->launch.shutdownSteps(),
             (QStringList {"0", "1-2", "3-4", "5", "6-7", "8", "9-10", "12-13"}));
    // The first call asked for the welcome page and the second did not. The running timer shows
    // that the second call had no say.
    QVERIFY(mLogic->restartTimer()->isActive());
}

void tst_MainGUIEnd::sessionThatKeepsItsConnectionStillEnds()
{
    QVERIFY(startSession(2));
    // The session normally sees the connection drop when it shuts down. Here that sign is
    // withheld, so the end depends on the session's own time limit, which is why the wait below is
    // longer than elsewhere.
    mRun->launch.setLoseConnectionAtShutdown(false);
    mLogic->killSession(true);
    // The session gives up waiting for the launch system after a while.
    QTRY_VERIFY_WITH_TIMEOUT(mLogic->events.contains(QStringLiteral("terminated")), 15000);
    QVERIFY(!mSession);
    QVERIFY(!mLogic->killing());
}

void tst_MainGUIEnd::askKillSession_data()
{
    QTest::addColumn<int>("backEnds");
    QTest::addColumn<bool>("finish");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("ended");
    // The prepared answer is No although the session must end. If the question were asked after
    // all, that No would keep the session and the row would fail.
    QTest::newRow("every process finished") << 2 << true << QMessageBox::No << false << true;
    QTest::newRow("running, yes") << 2 << false << QMessageBox::Yes << true << true;
    QTest::newRow("running, no") << 2 << false << QMessageBox::No << true << false;
    // With 0 back ends no session is started at all, yet the question is still expected.
    QTest::newRow("no processes, yes") << 0 << false << QMessageBox::Yes << true << true;
    QTest::newRow("no processes, no") << 0 << false << QMessageBox::No << true << false;
}

void tst_MainGUIEnd::askKillSession()
{
    QFETCH(int, backEnds);
    QFETCH(bool, finish);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, asked);
    QFETCH(bool, ended);
    if (backEnds > 0)
        QVERIFY(startSession(backEnds));
    if (finish) {
        mRun->launch.setStopMode(ScriptedBackend::StopMode::Exit);
        // In the Exit stop mode the two processes, ranks 0 and 1, run to their end once played.
        // The test waits until both count as finished, since a running one would bring up the
        // question.
        VProcess::play(ranks("0-1"), false);
        QTRY_VERIFY_WITH_TIMEOUT(VProcess::allFinished(), 5000);
    }
    mLogic->events.clear();
    mLogic->answers << answer;
    // The result tells the caller whether it may go on: true when the old session is being ended,
    // false when the user wants to keep it.
    QCOMPARE(mLogic->askKillSession(), ended);
    QCOMPARE(mLogic->questions, asked ? QStringList {endQuestion} : QStringList());
    QCOMPARE(mLogic->events.contains(QStringLiteral("terminating")), ended);
    // In the rows without back ends there was no session before either, so canKillSession() would
    // tell nothing about the answer.
    if (backEnds > 0)
        QCOMPARE(mLogic->canKillSession(), !ended);
    if (ended) {
        QTRY_VERIFY_WITH_TIMEOUT(mLogic->events.contains(QStringLiteral("terminated")), 5000);
        // The caller starts something new: no welcome page.
        QVERIFY(!mLogic->restartTimer()->isActive());
    }
}

// Unsaved changes are a second hurdle after the end question. Cancelling there must leave session,
// editor and edits as they were, on both routes that lead to it.
void tst_MainGUIEnd::cancellingTheSaveOfferKeepsTheSession()
{
    QVERIFY(startSession(2));
    auto *editor = new TestEditor(mLogic.get());
    editor->open(writeTestFile(mDir, QStringLiteral("edited.c"), "int a;\n"),
                 QStringLiteral("/src/edited.c"));
    mLogic->getEditorManager()->addEditor(editor);
    // Typing marks the editor as changed; without that there would be nothing to save and no
    // offer.
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("new "));
    QPointer<CodeEditor> guard(editor);
    {
        // Yes gets past the end question, so it is the Cancel given to the save offer that makes
        // askKillSession() return false.
        mLogic->answers << QMessageBox::Yes;
        BoxAnswerer answerer({QMessageBox::Cancel});
        QVERIFY(!mLogic->askKillSession());
        QCOMPARE(answerer.titles, QStringList {QStringLiteral("Unsaved Changes")});
        QCOMPARE(answerer.offered.first(),
                 QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel);
    }
    {
        // The list of answers is empty by now, so an end question would be refused with No. The
        // last block still ends the session this way, which shows that the file button goes
        // straight to the save offer.
        BoxAnswerer answerer({QMessageBox::Cancel});
        mLogic->killSessionFromFileButton();
        QCOMPARE(answerer.titles.size(), 1);
    }
    // Not even "terminating" may have been sent, because listeners would already have let go of a
    // session that stays.
    QVERIFY(mLogic->events.isEmpty());
    QVERIFY(mLogic->canKillSession());
    QVERIFY(mSession);
    QVERIFY(guard && guard->hasUnsavedChanges());

    // Discarding ends it and closes the editor.
    {
        BoxAnswerer answerer({QMessageBox::Discard});
        mLogic->killSessionFromFileButton();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
    QVERIFY(mLogic->hidesPreviousOutputButton());
    QTRY_VERIFY_WITH_TIMEOUT(!mSession, 5000);
}

void tst_MainGUIEnd::configSummaryCountsTheJobsNodes()
{
    // Finds the line with the node count and squeezes its padding to single spaces. An absent
    // summary or line gives an empty string, which fails the comparison.
    const auto nodesLine = [this] {
        const std::unique_ptr<ConfigSummary> summary = mLogic->createConfigSummary(false);
        const QStringList lines = summary ? summary->toString().split(QLatin1Char('\n'))
                                          : QStringList();
        for (const QString &line : lines) {
            if (line.contains(QStringLiteral("number of nodes")))
                return line.simplified();
        }
        return QString();
    };
    QCOMPARE(mLogic->getEntireJobNodeCount(), 0);

    // Six back ends of the scripted launch run two to a host: three nodes,
    // whatever the configuration says.
    QVERIFY(startSession(6));
    // An MPI run the summary need not look up.
    mConfig->mpiName.clear();
    mConfig->setMPIEnabled(true);
    mConfig->singleProcessMode = false;
    // Deliberately different from the real count: if the summary took its number from the
    // configuration, it would print 9 and not 3.
    mConfig->setNumNodes(9);
    QCOMPARE(mLogic->getEntireJobNodeCount(), 3);
    QCOMPARE(nodesLine(), QStringLiteral("* number of nodes : 3"));
}

void tst_MainGUIEnd::quit_data()
{
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<bool>("killFirst");
    QTest::addColumn<bool>("finishedAtOnce");
    QTest::newRow("no session") << false << false << true;
    QTest::newRow("running session") << true << false << false;
    QTest::newRow("during a kill") << true << true << false;
}

// Quitting waits for the session. The group may report its end once, whether that happens within
// the call, after a normal end or during a kill that was already under way.
void tst_MainGUIEnd::quit()
{
    QFETCH(bool, withSession);
    QFETCH(bool, killFirst);
    QFETCH(bool, finishedAtOnce);
    if (withSession)
        QVERIFY(startSession(2));
    if (killFirst)
        mLogic->killSession(false);
    // The application's group: this logic alone, as the quit would ask it.
    QShutdownGroup group;
    group.add(mLogic.get());
    QSignalSpy finished(&group, qOverload<>(&QShutdownGroup::shutdownFinished));
    group.shutdownOnce(false);
    // Read before the event loop runs again: 1 means the logic had nothing to wait for, 0 that a
    // session is still shutting down.
    QCOMPARE(finished.count(), finishedAtOnce ? 1 : 0);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 5000);
    QCOMPARE(finished.count(), 1);
    // In the "during a kill" row both the kill and the quit want the session to end, but each
    // signal may be sent just once.
    QCOMPARE(mLogic->events.count(QStringLiteral("terminating")), withSession ? 1 : 0);
    QCOMPARE(mLogic->events.count(QStringLiteral("terminated")), withSession ? 1 : 0);
    QVERIFY(!mSession);
    QVERIFY(!mLogic->isEventProcessingEnabled());
}

void tst_MainGUIEnd::lostConnectionReturnsToWelcomePage_data()
{
    QTest::addColumn<bool>("lost");
    QTest::newRow("connection lost") << true;
    QTest::newRow("connected") << false;
}

void tst_MainGUIEnd::lostConnectionReturnsToWelcomePage()
{
    QFETCH(bool, lost);
    LosingHost host(mDir.path());
    QVERIFY(startSession(2));
    // This setting and the next one speak for the run dialog and against the welcome page. A lost
    // connection must override both.
    mLogic->disableWelcomePageOnShutdown();
    mLogic->mRunDialogAfterShutdown = true;
    mLogic->killSession(false);
    // Set after the kill has begun, so the outcome shows that the connection is looked at when the
    // session has ended and not when the kill was requested.
    host.lost = lost;
    QTRY_VERIFY_WITH_TIMEOUT(mLogic->events.contains(QStringLiteral("terminated")), 5000);
    QCOMPARE(mLogic->restartTimer()->isActive(), lost);
    QCOMPARE(mLogic->events.contains(QStringLiteral("run dialog")), !lost);
}

void tst_MainGUIEnd::quickRestart_data()
{
    QTest::addColumn<bool>("autoRestart");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("started");
    // Whether the quick-restart state of the host's launcher was reset.
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("stillRestarting");
    // The columns show three outcomes. A quick restart that starts leaves the launcher's state
    // alone, one that is unwanted or impossible resets it, and one that fails to start switches
    // the automatic restart off.
    QTest::newRow("no restart") << false << true << true << true << true << QString() << false;
    QTest::newRow("unsupported") << true << false << true << true << true << QString() << true;
    QTest::newRow("not available")
            << true << true << false << true << true
            << QStringLiteral("5074|quick restart not supported") << true;
    QTest::newRow("started") << true << true << true << true << false << QString() << true;
    QTest::newRow("start failed") << true << true << true << false << false << QString() << false;
}

void tst_MainGUIEnd::quickRestart()
{
    QFETCH(bool, autoRestart);
    QFETCH(bool, supported);
    QFETCH(bool, available);
    QFETCH(bool, started);
    QFETCH(bool, reset);
    QFETCH(QString, error);
    QFETCH(bool, stillRestarting);
    HomeHost host(mDir.path());
    QVERIFY(startSession(2));
    // Starting the session may have used the host already; the count below must cover the kill
    // alone.
    host.clearCalls();
    mRun->launch.setLaunchAnswer(QStringLiteral("isQuickRestartSupported"), supported);
    mRun->launch.setLaunchAnswer(QStringLiteral("isQuickRestartAvailable"), available);
    mRun->launch.setLaunchAnswer(QStringLiteral("startQuickRestart"), started);
    mLogic->run()->autoRestart = autoRestart;
    QStringList errors;
    connect(mLogic.get(), &MainGUI::reportException, this, [&errors](Exception *e) {
        errors << QStringLiteral("%1|%2").arg(e->getTraceAsNum()).arg(e->getMessages().join(';'));
    });
    mLogic->killSession(false);
    // Checked without waiting, because the decision on the restart is taken inside killSession(),
    // before the session is gone.
    QCOMPARE(errors, error.isEmpty() ? QStringList() : QStringList {error});
    QCOMPARE(host.callCount(QStringLiteral("resetQuickRestart")), reset ? 1 : 0);
    QCOMPARE(mLogic->run()->autoRestart, stillRestarting);
    // The session ends all the same.
    QTRY_VERIFY_WITH_TIMEOUT(mLogic->events.contains(QStringLiteral("terminated")), 5000);
}

void tst_MainGUIEnd::registeredFilesRemoved()
{
    QStringList files;
    for (const char *name : {"a.tmp", "missing.tmp", "c.tmp"}) {
        files << mDir.filePath(QLatin1String(name));
        // The middle file is registered but not created. As it stands between two real ones, the
        // test also shows that a missing file does not stop the removal of those after it.
        if (qstrcmp(name, "missing.tmp") != 0)
            QVERIFY(!writeTestFile(mDir, QLatin1String(name), "x").isNull());
        mLogic->deleteWhenSessionEnds(files.last());
    }
    // Has to be set up before the kill. QtTest fails the test if the announced warning does not
    // appear, so this also checks that the missing file is reported.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Warning: Unable to delete %1, file not found")
                                            .arg(files.at(1))));
    mLogic->killSession(true);
    QVERIFY(!QFile::exists(files.at(0)));
    QVERIFY(!QFile::exists(files.at(2)));
    QVERIFY(mLogic->filesToDelete().isEmpty());
}

void tst_MainGUIEnd::whatFollows_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("welcomePage");
    QTest::addColumn<bool>("runDialog");
    QTest::addColumn<bool>("hideOutputButton");
    QTest::addColumn<bool>("resetsLaunch");
    QTest::newRow("kill") << "kill" << true << false << true << true;
    QTest::newRow("kill, no return") << "kill, no return" << false << false << true << true;
    QTest::newRow("welcome page disabled") << "disabled" << false << false << true << true;
    // An automatic restart is the one case that keeps the attach and manual launch modes, as
    // resetsLaunch is false here alone.
    QTest::newRow("automatic restart") << "restart" << false << false << true << false;
    QTest::newRow("run dialog") << "run dialog" << true << true << true << true;
    QTest::newRow("failed start") << "clear" << true << false << false << true;
    QTest::newRow("cancelled start") << "cancelled" << true << false << false << true;
}

void tst_MainGUIEnd::whatFollows()
{
    QFETCH(QString, how);
    QFETCH(bool, welcomePage);
    QFETCH(bool, runDialog);
    QFETCH(bool, hideOutputButton);
    QFETCH(bool, resetsLaunch);
    mConfig->setAttachModeEnabled(true);
    mConfig->setManualLaunchModeEnabled(true);
    // For the "clear" and "cancelled" rows the timer is already running, so the check below asks
    // that it still runs afterwards. The other rows stop it first, so there an active timer comes
    // from killSession().
    mLogic->restartTimer()->start(60000);
    if (how == QLatin1String("clear")) {
        mLogic->killAndClearSession();
    } else if (how == QLatin1String("cancelled")) {
        mLogic->startupCancelled();
    } else {
        if (how == QLatin1String("disabled"))
            mLogic->disableWelcomePageOnShutdown();
        if (how == QLatin1String("restart"))
            mLogic->run()->autoRestart = true;
        if (how == QLatin1String("run dialog"))
            mLogic->mRunDialogAfterShutdown = true;
        mLogic->restartTimer()->stop();
        mLogic->killSession(how != QLatin1String("kill, no return"));
    }
    QCOMPARE(mLogic->events.contains(QStringLiteral("run dialog")), runDialog);
    // The run dialog takes precedence over the welcome page: the "run dialog" row has both columns
    // true and expects the timer to stand still.
    QCOMPARE(mLogic->restartTimer()->isActive(), welcomePage && !runDialog);
    QCOMPARE(mLogic->hidesPreviousOutputButton(), hideOutputButton);
    // Both modes were switched on above. In the "restart" row resetsLaunch is false, so they must
    // still be on; in the other rows they must be off.
    QCOMPARE(mConfig->attachModeEnabled, !resetsLaunch);
    QCOMPARE(mConfig->manualLaunchModeEnabled, !resetsLaunch && !runDialog);
    // The flag holds for one end of session only.
    mLogic->events.clear();
    // A second end with nothing set anew: a disabled welcome page or a wanted run dialog must not
    // carry over from the first. The "restart" row keeps its flag, which is why the next check
    // accepts that as well.
    mLogic->killSession(true);
    QVERIFY(mLogic->restartTimer()->isActive() || mLogic->run()->autoRestart);
    QVERIFY(!mLogic->events.contains(QStringLiteral("run dialog")));
}

QTEST_MAIN(tst_MainGUIEnd)
#include "tst_mainguiend.moc"
