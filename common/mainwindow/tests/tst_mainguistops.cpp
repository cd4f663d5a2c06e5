/*
 * Tests how the shared controller reacts when processes stop, end, are played or selected, or
 * write output. build() makes a session on a scripted back end and a Logic on top of it, and
 * start() then completes start-up and empties the main records. A stop enters through deliver(),
 * which hands a parsed response to the process model, and the model calls the controller back as
 * its listener. Logic writes signals, tool hooks and logbook entries into string lists, which the
 * tests compare in order. Tests that leave out start() cover the behaviour before start-up has
 * finished.
 */
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/stoppedprocsmanager.h"
#include "common/mainwindow/tests/sessionteardown.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/envsetting.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The shared logic as the listener of a session of the scripted back end;
// it writes down the signals of stops and selections and the tool hooks.
class Logic : public MainGUI
{
    Q_OBJECT
public:
    explicit Logic(VSystem2 *session)
        : MainGUI(*MainWindow::getWindow(), nullptr)
    {
        // Borrowed from the fixture, which therefore has to outlive this object.
        mVSystem2 = session;
        // Makes a slot that appends a fixed name. The pointer is copied into the slot and refers
        // to a string literal, so it stays valid after the constructor returns.
        const auto record = [this](const char *name) {
            return [this, name] { events << QString::fromLatin1(name); };
        };
        // The same for signals carrying ranks: "psv" with ranks 0 and 1 is recorded as "psv 0-1".
        const auto recordSet = [this](const char *name) {
            return [this, name](const CompactSet<int> &r) {
                events << QStringLiteral("%1 %2").arg(QLatin1String(name), r.toString(false));
            };
        };
        connect(this, &MainGUI::processesJustStoppedUpdatePsv, this, recordSet("psv"));
        connect(this, &MainGUI::processesJustStopped, this, recordSet("stopped"));
        // The message text goes into a list of its own, so the expected events do not depend on
        // its wording.
        connect(this, &MainGUI::processesJustStoppedWithMessage, this,
                [this](const CompactSet<int> &r, const QString &message) {
                    events << "message " + r.toString(false);
                    messages << message;
                });
        connect(this, &MainGUI::currentProcessStoppedUpdatePsv, this, record("current psv"));
        connect(this, &MainGUI::currentProcessStopped, this, record("current stopped"));
        connect(this, &MainGUI::processesJustFinished, this, recordSet("finished"));
        connect(this, &MainGUI::currentProcessFinished, this, record("current finished"));
        connect(this, &MainGUI::errorStopResponse, this, record("error stop"));
        connect(this, &MainGUI::allProcessesFinished, this, record("all finished"));
        connect(this, &MainGUI::processesJustPlayed, this, recordSet("played"));
        connect(this, &MainGUI::currentProcessJustPlayed, this, record("current played"));
        connect(this, &MainGUI::processChanged, this, record("process changed"));
        connect(this, &MainGUI::stackChanged, this, record("stack changed"));
        connect(this, &MainGUI::threadChanged, this, record("thread changed"));
        // The logbook is shared and outlives this object; naming this as the context ends the
        // connection when the Logic is destroyed.
        connect(Logbook::instance(), &Logbook::messageLogged, this,
                [this](const LogMessage &m) { logged << m.text(); });
        connect(Logbook::instance(), &Logbook::rawOutputLogged, this,
                [this](const LogRawOutput &o) { rawLogged << o.decodedData(); });
    }
    // The two tool hooks write into the same list as the signals, so a test can check their order
    // relative to each other.
    void clearThreadDockInKIV() override { events << "clear threads"; }
    void selectProcessAndRefreshPsvInKIV(const QString &group, int index) override
    {
        events << QStringLiteral("refresh %1 %2").arg(group).arg(index);
    }
    // Empties events and logged, so a test compares just what follows start-up. messages is left
    // alone, which means that stopSignals(), expecting one message, also proves start-up sent
    // none.
    void start()
    {
        finishStartup();
        events.clear();
        logged.clear();
    }
    bool armed() const { return isAutoSwitchArmed(); }
    const IOSummary &summary() const { return mIOSummary; }

    QStringList events;
    QStringList messages;
    QStringList logged;
    QStringList rawLogged;
};

// Builds the stop as back-end text and parses it, so the tests work on a response made by the
// parser and not one put together by hand.
QExplicitlySharedDataPointer<Response> stopOf(const QString &ranksText, int state,
                                              const QString &signal = QString())
{
    return parse(ScriptedBackend::stopText(0, ranks(ranksText), state, signal));
}

// Hands the stop to the process model the way the session does.
void deliver(const QString &ranksText, int state, const QString &signal = QString())
{
    // Keeps the response alive during the call, since receiveMessage() is given a plain pointer.
    auto stop = stopOf(ranksText, state, signal);
    // A failure here leaves only this helper; the test is marked as failed but carries on after
    // the call.
    QVERIFY(stop);
    VProcess::receiveMessage(stop.data());
}

} // namespace

class TestMainGuiStops : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void registeredAsListener();
    void autoSwitchPicksLowestStoppedRank();
    void currentStoppedDisarmsTheSwitch();
    void firstChoiceStaysWhileTimerRestarts();
    void expectedStopDoesNotArm();
    void stopBeforeStartupOnlyArms();
    void stopSignals_data();
    void stopSignals();
    void everyProcessEnded_data();
    void everyProcessEnded();
    void stopOfUnknownRanks();
    void changeFrameLogs();
    void changeThreadLogs();
    void selectingStoppedProcess();
    void selectingRunningProcess();
    void selectionBeforeStartup();
    void playedProcesses();
    void output_data();
    void output();

private:
    Logic *build(int count);
    // Declared before mLogic, so it is destroyed after it if both are still set when the test
    // object goes.
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<Logic> mLogic;
};

// Creates count processes with ranks from 0. Afterwards the Logic is the process model's listener,
// but start-up is unfinished until the test calls start().
Logic *TestMainGuiStops::build(int count)
{
    mFixture = std::make_unique<SessionFixture>(count);
    mLogic = std::make_unique<Logic>(mFixture->session.get());
    mLogic->connectStopsAndOutput();
    return mLogic.get();
}

void TestMainGuiStops::cleanup()
{
    endSessionTest(mLogic, mFixture);
}

// Destroying the Logic must also clear the listener, or the process model would go on calling a
// dead object.
void TestMainGuiStops::registeredAsListener()
{
    Logic *logic = build(2);
    QCOMPARE(VProcess::getVProcessListener(), static_cast<VProcessListener *>(logic));
    mLogic.reset();
    QVERIFY(!VProcess::getVProcessListener());
}

// The current process, rank 0, is not among the stopped ranks 5-6, so the lowest of them is noted
// and the switch is armed. The change itself comes later from the event loop, after which the
// noted rank returns to -1.
void TestMainGuiStops::autoSwitchPicksLowestStoppedRank()
{
    Logic *logic = build(8);
    logic->start();
    QCOMPARE(VProcess::getCurrentRank(), 0);
    deliver(QStringLiteral("5-6"), StatusResponse::Signalled, QStringLiteral("SIGSEGV"));
    QCOMPARE(logic->autoSwitchRank(), 5);
    QVERIFY(logic->armed());
    QTRY_COMPARE_WITH_TIMEOUT(VProcess::getCurrentRank(), 5, 5000);
    QCOMPARE(logic->autoSwitchRank(), -1);
    QVERIFY(logic->logged.contains(QStringLiteral("Select process 5")));
    QVERIFY(logic->events.contains(QStringLiteral("process changed")));
}

// A value of -2 records that the current process itself has stopped, so the user is not moved away
// from it. The later stop of rank 3 does not override that.
void TestMainGuiStops::currentStoppedDisarmsTheSwitch()
{
    Logic *logic = build(4);
    logic->start();
    deliver(QStringLiteral("0-1"), StatusResponse::Signalled, QStringLiteral("SIGSEGV"));
    QCOMPARE(logic->autoSwitchRank(), -2);
    deliver(QStringLiteral("3"), StatusResponse::Signalled, QStringLiteral("SIGSEGV"));
    QCOMPARE(logic->autoSwitchRank(), -2);
    logic->events.clear();
    // Called directly in place of waiting for the delay. It uses up the -2 and leaves rank 0
    // current.
    logic->autoSwitchProcess();
    QCOMPARE(VProcess::getCurrentRank(), 0);
    QCOMPARE(logic->autoSwitchRank(), -1);
    QVERIFY(!logic->events.contains(QStringLiteral("process changed")));
}

// The lowest rank is chosen within one stop, not across several: rank 4 came first, so the lower
// rank 2 arriving afterwards does not replace it.
void TestMainGuiStops::firstChoiceStaysWhileTimerRestarts()
{
    Logic *logic = build(6);
    logic->start();
    deliver(QStringLiteral("4"), StatusResponse::Signalled, QStringLiteral("SIGFPE"));
    deliver(QStringLiteral("2"), StatusResponse::Signalled, QStringLiteral("SIGFPE"));
    QCOMPARE(logic->autoSwitchRank(), 4);
    QVERIFY(logic->armed());
}

void TestMainGuiStops::expectedStopDoesNotArm()
{
    Logic *logic = build(4);
    logic->start();
    deliver(QStringLiteral("2"), StatusResponse::RequestedStop);
    // Reported in the same Signalled state as a crash, yet SIGINT does not arm the switch; the
    // signal name makes the difference.
    deliver(QStringLiteral("3"), StatusResponse::Signalled, QStringLiteral("SIGINT"));
    QCOMPARE(logic->autoSwitchRank(), -1);
    QVERIFY(!logic->armed());

    // With switching disabled, even a SIGSEGV, which arms the switch in the other tests, leaves it
    // alone.
    logic->setAutoSwitchEnabled(false);
    deliver(QStringLiteral("3"), StatusResponse::Signalled, QStringLiteral("SIGSEGV"));
    QCOMPARE(logic->autoSwitchRank(), -1);
    QVERIFY(!logic->armed());
}

void TestMainGuiStops::stopBeforeStartupOnlyArms()
{
    Logic *logic = build(4);
    // Drops the requests made while the session was being built, so the check below sees those
    // caused by the stop.
    mFixture->backend.clearSent();
    deliver(QStringLiteral("0-3"), StatusResponse::Signalled, QStringLiteral("SIGSEGV"));
    QVERIFY(logic->events.isEmpty());
    QVERIFY(mFixture->backend.sent().isEmpty());
    // No process is current before the "All" group exists.
    QCOMPARE(logic->autoSwitchRank(), 0);
    QVERIFY(logic->armed());
    QVERIFY(!logic->stoppedProcsManager());
}

// Rank 0 is current after start(), so rows that include it also expect the "current" events. The
// order is part of the expectation: the psv update, the stop, its message, the current process,
// and then the error or finished signals.
void TestMainGuiStops::stopSignals_data()
{
    QTest::addColumn<QString>("stopped");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("breakpoint, current among them")
            << "0-1" << int(StatusResponse::BreakpointHit) << QString()
            << QStringList {"psv 0-1", "stopped 0-1", "message 0-1", "current psv",
                            "current stopped"};
    QTest::newRow("breakpoint, others")
            << "2" << int(StatusResponse::BreakpointHit) << QString()
            << QStringList {"psv 2", "stopped 2", "message 2"};
    // A signal such as SIGSEGV adds "error stop". Ranks 2-3 leave out the current process, so no
    // "current" event is expected.
    QTest::newRow("signal")
            << "2-3" << int(StatusResponse::Signalled) << QStringLiteral("SIGSEGV")
            << QStringList {"psv 2-3", "stopped 2-3", "message 2-3", "error stop"};
    QTest::newRow("exited, current among them")
            << "0" << int(StatusResponse::Finished) << QString()
            << QStringList {"psv 0", "stopped 0", "message 0", "current psv", "current stopped",
                            "finished 0", "current finished"};
    // An internal debugger error counts as the end of the process, so "finished 3" is expected
    // although the process did not exit.
    QTest::newRow("internal error")
            << "3" << int(StatusResponse::InternalDebuggerError) << QString()
            << QStringList {"psv 3", "stopped 3", "message 3", "finished 3"};
}

void TestMainGuiStops::stopSignals()
{
    QFETCH(QString, stopped);
    QFETCH(int, state);
    QFETCH(QString, signal);
    Logic *logic = build(4);
    logic->start();
    deliver(stopped, state, signal);
    // Compares the whole list, so an extra, missing or reordered signal fails the row.
    QTEST(logic->events, "events");
    QCOMPARE(logic->messages.size(), 1);
    QVERIFY(!logic->messages.first().isEmpty());
}

// The closing signal is expected in both rows, but the logbook line about normal termination only
// when no rank has been marked with an error.
void TestMainGuiStops::everyProcessEnded_data()
{
    QTest::addColumn<bool>("withError");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("normally")
            << false << QStringList {"Every process in your program has terminated."};
    QTest::newRow("one with an error") << true << QStringList();
}

void TestMainGuiStops::everyProcessEnded()
{
    QFETCH(bool, withError);
    Logic *logic = build(3);
    logic->start();
    deliver(QStringLiteral("0-1"), StatusResponse::Finished);
    // Two of the three processes have ended, which must not yet count as the whole program.
    QVERIFY(!logic->events.contains(QStringLiteral("all finished")));
    if (withError)
        VProcess::addErrorRanks(ranks(QStringLiteral("1")));
    // Removes what the first stop logged, so the comparison covers the stop that ends the last
    // process.
    logic->logged.clear();
    deliver(QStringLiteral("2"), StatusResponse::Finished);
    QTEST(logic->logged, "logged");
    QCOMPARE(logic->events.last(), QStringLiteral("all finished"));
}

void TestMainGuiStops::stopOfUnknownRanks()
{
    Logic *logic = build(2);
    logic->start();
    deliver(QStringLiteral("7-9"), StatusResponse::Signalled, QStringLiteral("SIGSEGV"));
    // The rank is noted without checking that such a process exists; with two processes there is
    // no rank 7. The switch then finds nothing to select, keeps rank 0 and resets to -1.
    QCOMPARE(logic->autoSwitchRank(), 7);
    logic->autoSwitchProcess();
    QCOMPARE(VProcess::getCurrentRank(), 0);
    QCOMPARE(logic->autoSwitchRank(), -1);

    // A stop without a status part still reaches the views.
    StopResponse bare;
    bare.setNodeIds(ranks(QStringLiteral("1")));
    logic->events.clear();
    logic->receiveStop(&bare);
    QCOMPARE(logic->events, (QStringList {"psv 1", "stopped 1", "message 1"}));
    // Null has to be tolerated; the check is that the call returns.
    logic->receiveStop(nullptr);
}

void TestMainGuiStops::changeFrameLogs()
{
    Logic *logic = build(2);
    // No current process yet: only the logbook hears of it.
    logic->changeFrame(3);
    QCOMPARE(logic->logged, QStringList {"Focus changed to stack frame #3."});
    QVERIFY(logic->events.isEmpty());

    // Gives the session a current process, which is what "stack changed" needs, and empties the
    // log so that the earlier frame message does not count.
    logic->start();
    logic->changeFrame(0);
    QCOMPARE(logic->logged, QStringList {"Focus changed to stack frame #0."});
    QCOMPARE(logic->events, QStringList {"stack changed"});
}

void TestMainGuiStops::changeThreadLogs()
{
    Logic *logic = build(2);
    logic->start();
    VProcess *current = VProcess::getCurrent();
    // Drops a thread list left from start-up, so the first part runs without one.
    current->clearThreadData();
    // Without a thread list nothing happens.
    logic->changeThread(ThreadIndex(1));
    QVERIFY(logic->events.isEmpty());
    QVERIFY(logic->logged.isEmpty());

    mFixture->backend.setThreadCount(2);
    // Asks for the list; the reply arrives through the event loop, so the next line waits until
    // peekThreads() finds it.
    current->getThreads();
    QTRY_VERIFY_WITH_TIMEOUT(current->peekThreads(), 5000);
    logic->changeThread(ThreadIndex(1));
    QCOMPARE(current->getCurrentThread(), ThreadIndex(1));
    QCOMPARE(logic->logged,
             QStringList {QStringLiteral("Select thread ") + current->threadDisplayText(ThreadIndex(1))});
    QCOMPARE(logic->events, QStringList {"thread changed"});
}

void TestMainGuiStops::selectingStoppedProcess()
{
    Logic *logic = build(4);
    logic->start();
    // Without this the process might already have a thread list, and the selection would have no
    // reason to ask for one.
    VProcess::getVProcessByRank(2)->clearThreadData();
    mFixture->backend.clearSent();
    // A selection is a group name and an index within the group, so the index is looked up from
    // the rank and not assumed to equal it.
    logic->processSelected(QStringLiteral("All"), VProcess::getVProcessByRank(2)->getIndex());
    QCOMPARE(VProcess::getCurrentRank(), 2);
    QCOMPARE(logic->logged, QStringList {"Select process 2"});
    QCOMPARE(logic->events.last(), QStringLiteral("process changed"));
    QVERIFY(!logic->events.contains(QStringLiteral("clear threads")));
    // Without a thread list the process is asked for one.
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("get threads")).size(), 1);

    // The same process again logs nothing new.
    logic->logged.clear();
    logic->processSelected(QStringLiteral("All"), VProcess::getVProcessByRank(2)->getIndex());
    QVERIFY(logic->logged.isEmpty());

    // No group of that name: nothing.
    logic->events.clear();
    logic->processSelected(QStringLiteral("Nowhere"), 0);
    QVERIFY(logic->events.isEmpty());
    QCOMPARE(VProcess::getCurrentRank(), 2);
}

// Selecting a running process makes it current, but the old threads no longer apply: the thread
// dock is cleared and the view refreshed before "process changed", and nothing is logged.
void TestMainGuiStops::selectingRunningProcess()
{
    Logic *logic = build(4);
    logic->start();
    VProcess::setRunning(ranks(QStringLiteral("3")), true);
    logic->events.clear();
    const int index = VProcess::getVProcessByRank(3)->getIndex();
    logic->processSelected(QStringLiteral("All"), index);
    QCOMPARE(logic->events,
             (QStringList {"clear threads", QStringLiteral("refresh All %1").arg(index),
                           "process changed"}));
    QCOMPARE(VProcess::getCurrentRank(), 3);
    QVERIFY(logic->logged.isEmpty());

    // An index outside the table is treated the same way.
    logic->events.clear();
    // The group has four processes, so 99 points at none of them.
    logic->processSelected(QStringLiteral("All"), 99);
    QCOMPARE(logic->events.first(), QStringLiteral("clear threads"));
}

// Creating the "All" group is enough to make a selection work. The current process changes, but no
// signal goes out until start-up has finished.
void TestMainGuiStops::selectionBeforeStartup()
{
    Logic *logic = build(4);
    logic->createAllGroup();
    logic->processSelected(QStringLiteral("All"), VProcess::getVProcessByRank(1)->getIndex());
    QCOMPARE(VProcess::getCurrentRank(), 1);
    QVERIFY(logic->events.isEmpty());
}

void TestMainGuiStops::playedProcesses()
{
    Logic *logic = build(4);
    logic->start();
    logic->processesPlayed(ranks(QStringLiteral("1-2")));
    QCOMPARE(logic->events, QStringList {"played 1-2"});
    logic->events.clear();
    logic->processesPlayed(ranks(QStringLiteral("0-1")));
    // When the current process is among those played, its own signal comes before the one for the
    // set; ranks 1-2 above leave it out.
    QCOMPARE(logic->events, (QStringList {"current played", "played 0-1"}));
    logic->events.clear();
    logic->processPlayed(VProcess::getVProcessByRank(3));
    QCOMPARE(logic->events, QStringList {"played 3"});
    logic->events.clear();
    logic->processPlayed(VProcess::getCurrent());
    QCOMPARE(logic->events, (QStringList {"current played", "played 0"}));
    // These last two calls are made just to see that they return: null must be accepted, and a
    // whole group can be played.
    logic->processPlayed(nullptr);
    logic->processGroupPlayed(VProcessGroup::getCurrent());
}

// The columns give the number of raw logbook entries and of start-up signals expected from one
// piece of output. The signal belongs to start-up alone, while the logbook entry depends on the
// environment setting.
void TestMainGuiStops::output_data()
{
    QTest::addColumn<QByteArray>("noUserOutput");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("logged");
    QTest::addColumn<int>("startupSignals");
    QTest::newRow("during start-up") << QByteArray() << false << 1 << 1;
    QTest::newRow("after start-up") << QByteArray() << true << 1 << 0;
    QTest::newRow("not logged") << QByteArray("1") << true << 0 << 0;
}

void TestMainGuiStops::output()
{
    QFETCH(QByteArray, noUserOutput);
    QFETCH(bool, started);
    // In place before the controller is built and kept until the test returns, so it covers
    // construction as well as the output itself.
    EnvSetting setting("STRIX_LOGBOOK_NO_USER_OUTPUT", noUserOutput);
    Logic *logic = build(2);
    if (started)
        logic->start();
    logic->connectVSystem2();
    int startupSignals = 0;
    connect(logic, &MainGUI::sessionStartupOutputReceived, logic,
            [&startupSignals](OutputResponse *) { ++startupSignals; });
    OutputResponse output(QStringLiteral("output"));
    output.setNodeIds(ranks(QStringLiteral("0-1")));
    output.setContent(QStringLiteral("stdout"), QStringLiteral("stdout"), QByteArray("hello\n"),
                      QStringLiteral("hello\n"));
    // Emitted straight from the session object, so the output reaches the controller through the
    // connections made by connectVSystem2().
    emit mFixture->session->outputReceived(&output);
    QTEST(logic->rawLogged.size(), "logged");
    QTEST(startupSignals, "startupSignals");
    // The summary receives the output in all three rows, even when the logbook does not. One
    // response for ranks 0-1 gives one line, with its newline removed.
    QCOMPARE(int(logic->summary().prologue().lines.size()), 1);
    QCOMPARE(logic->summary().prologue().lines.front().text, QStringLiteral("hello"));
}

QTEST_MAIN(TestMainGuiStops)
#include "tst_mainguistops.moc"
