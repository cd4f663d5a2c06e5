// The session's boxes over the start-up: the time-out question's text and
// title, its Wait and Abort answers going back to the session, its closing
// when the start-up goes on, and the time-out timer of bulk launches.
#include "common/mainwindow/sessionboxes.h"

#include "debugger/session/tests/launchedsession.h"

#include "common/launch/mpiversioninfo.h"
#include "common/protocol/connectionclosedresponse.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "common/utils/suiteenv.h"
#include "debugger/session/morphable.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// A missing box gives an empty text instead of a null access.
QString textOf(QMessageBox *box)
{
    return box ? box->text() : QString();
}

// A launched session with the boxes the shell gives it.
struct BoxedSession : LaunchedSession
{
    // The base is constructed first, so the session already exists when the boxes are asked for.
    // The default of four back ends is what makes 4 in timeoutText_data() mean "all connected".
    explicit BoxedSession(int backEnds = 4)
        : LaunchedSession(backEnds)
        , boxes(SessionBoxes::forSession(session.get()))
    {
    }
    SessionBoxes *boxes;
};

} // namespace

class TestSessionBoxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void timeoutText_data();
    void timeoutText();
    void resourceAllocatorShowsNothing();
    void abortCancelsTheStartup();
    void waitAndCancelKeepTheStartup();
    void timerConnectedOnlyForBulkLaunches();

private:
    DebuggerTool mTool;
};

void TestSessionBoxes::initTestCase()
{
    // Registered by name so that the type can travel in queued signals and in a QVariant.
    qRegisterMetaType<MPIVersionInfo>("MPIVersionInfo");
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
}

void TestSessionBoxes::init()
{
    resetStartupSwitches();
}

// The group mode is static state that several tests change; QtTest calls this after failing tests
// too, so no mode is carried over.
void TestSessionBoxes::cleanup()
{
    restoreSessionModes();
}

// The count in each row is out of four back ends, and the expected strings are fragments that must
// all occur in the box text.
void TestSessionBoxes::timeoutText_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("connected");
    QTest::addColumn<QString>("failed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all connected, group")
            << true << 4 << QString()
            << QStringList {"One or more MPI processes are taking a long time to start.",
                            "Check Strix Debugger is using the correct MPI implementation."};
    QTest::newRow("all connected, one process")
            << false << 4 << QString()
            << QStringList {"The target program is taking a long time to start."};
    QTest::newRow("some connected, group")
            << true << 2 << QString()
            << QStringList {"One or more MPI processes are taking a long time to connect to "
                            "Strix Debugger during startup.",
                            "Try starting the job with mpiexec then contact"};
    QTest::newRow("none connected, group")
            << true << 0 << QString()
            << QStringList {"The MPI processes are taking a long time to connect",
                            "allow connections to port 4242 from the nodes"};
    // One back end is connected, so the row would otherwise match "some connected"; a reported
    // failure takes precedence and its text is quoted in the box.
    QTest::newRow("failed client")
            << true << 1 << QStringLiteral("ssh: no route to host")
            << QStringList {"One or more backend debugger clients (strix-backend) failed to "
                            "connect:\n\nssh: no route to host"};
}

void TestSessionBoxes::timeoutText()
{
    QFETCH(bool, group);
    QFETCH(int, connected);
    QFETCH(QString, failed);
    QFETCH(QStringList, expected);
    Morphable::setGroupMode(group);
    BoxedSession run;
    answerMpi(run, makeMpi(QStringLiteral("mpich")));
    run.launch.setLaunchAnswer("getUserPort", 0u);
    // All connections go into a single response. With none connected nothing is injected at all,
    // so the session never hears of a back end.
    ConnectionEstablishedResponse connections(QStringLiteral("connection established"));
    for (int i = 0; i < connected; ++i)
        connections.addConnection(ScriptedLaunch::path(i), {QStringLiteral("n")}, 1, QString());
    if (connected > 0)
        run.launch.injectNow(connections.toString());
    if (!failed.isEmpty()) {
        ConnectionClosedResponse closed;
        closed.addConnection(QStringLiteral("9.9"), {QStringLiteral("n")}, 1, failed);
        run.launch.injectNow(closed.toString());
    }
    // Called directly, so no row has to wait for a timer. The call returns with the box still
    // open, which lets the test read it afterwards.
    run.session->timeout();
    QMessageBox *box = run.boxes->timeoutBox();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Startup Timeout"));
    for (const QString &part : expected)
        QVERIFY2(textOf(box).contains(part), qPrintable(textOf(box)));
    QVERIFY(textOf(box).endsWith("You can disable this timeout by setting the STRIX_NO_TIMEOUT "
                                 "environment variable before you launch Tavrel Strix."));
    box->reject();
}

// Makes the same timeout() call as timeoutText(), but with an MPI created with the second argument
// set, and expects no box.
void TestSessionBoxes::resourceAllocatorShowsNothing()
{
    Morphable::setGroupMode(true);
    BoxedSession run;
    answerMpi(run, makeMpi(QStringLiteral("slurm"), true));
    run.session->timeout();
    QVERIFY(!run.session->isTimeoutBoxShown());
}

// Abort has to reach the session and the launch: one startupCancelled signal, the cancelled state
// and exactly one "pause" sent.
void TestSessionBoxes::abortCancelsTheStartup()
{
    BoxedSession run;
    QSignalSpy cancelled(run.session.get(), &VSystem2::startupCancelled);
    run.session->timeout();
    QMessageBox *box = run.boxes->timeoutBox();
    QVERIFY(box);
    QTest::mouseClick(box->button(QMessageBox::Abort), Qt::LeftButton);
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(run.session->isStartupCancelled());
    QCOMPARE(run.launch.sentNamed("pause").size(), 1);
    QVERIFY(!run.session->isTimeoutBoxShown());
}

void TestSessionBoxes::waitAndCancelKeepTheStartup()
{
    BoxedSession run;
    run.session->timeout();
    QMessageBox *box = run.boxes->timeoutBox();
    QVERIFY(box);
    QPushButton *wait = nullptr;
    // Wait has to be found by its label, while Abort can be fetched as a standard button.
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == QLatin1String("Wait"))
            wait = qobject_cast<QPushButton *>(button);
    }
    QVERIFY(wait);
    QTest::mouseClick(wait, Qt::LeftButton);
    QVERIFY(!run.session->isStartupCancelled());
    QVERIFY(!run.session->isTimeoutBoxShown());

    // A start-up that goes on closes the box as if Wait had been chosen.
    run.session->timeout();
    QVERIFY(run.session->isTimeoutBoxShown());
    // Scripted before masterAllDone(), so the answer is ready when the start-up moves on.
    run.launch.setLaunchAnswer("debugStarterProcess", false);
    run.session->masterAllDone(nullptr);
    QVERIFY(!run.session->isTimeoutBoxShown());
    QVERIFY(!run.session->isStartupCancelled());
}

void TestSessionBoxes::timerConnectedOnlyForBulkLaunches()
{
    // No back ends: nothing but the timer ends the start-up.
    BoxedSession bulk(0);
    bulk.session->init(QString(), false, false);
    // A short timeout lets the real timer fire; the 5000 ms below are only the limit for waiting.
    bulk.session->restartStartupTimeout(1, QStringLiteral("test"));
    QTRY_VERIFY_WITH_TIMEOUT(bulk.session->isTimeoutBoxShown(), 5000);
    bulk.boxes->timeoutBox()->reject();

    BoxedSession other(0);
    // Set before init() so that the start-up sees a launch that is not a bulk launch from the
    // beginning.
    other.launch.setLaunchAnswer("isBulkLaunch", false);
    other.session->init(QString(), false, false);
    other.session->restartStartupTimeout(1, QStringLiteral("test"));
    // A missing box proves something only once the timer has run out, so wait for that first. The
    // events processed next give a queued box the chance to appear.
    QTRY_VERIFY_WITH_TIMEOUT(!other.session->isStartupTimerActive(), 5000);
    QCoreApplication::processEvents();
    QVERIFY(!other.session->isTimeoutBoxShown());
}

QTEST_MAIN(TestSessionBoxes)
#include "tst_sessionboxes.moc"
