#include "launchedsession.h"

#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/streams/kivtimer.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The names of the timing events that end while it lives, in order, and any
// complaint of the timer.
class EventLog
{
public:
    EventLog()
    {
        s_ended.clear();
        s_complaints.clear();
        m_previous = qInstallMessageHandler(&EventLog::handler);
    }
    ~EventLog() { qInstallMessageHandler(m_previous); }
    static QStringList s_ended;
    static QStringList s_complaints;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        static const QRegularExpression ended(QStringLiteral("Time for (.*): -?\\d+ms"));
        const QRegularExpressionMatch match = ended.match(text);
        if (match.hasMatch())
            s_ended << match.captured(1);
        else if (text.startsWith(QLatin1String("Event not found"))
                 || text.startsWith(QLatin1String("Double event insertion")))
            s_complaints << text;
    }
    QtMessageHandler m_previous;
};
QStringList EventLog::s_ended;
QStringList EventLog::s_complaints;

const QStringList sessionEvents {"start",
                                 "connections",
                                 "mpirun init started",
                                 "mpirun init succeeded",
                                 "masterInit",
                                 "masterInit: startup launch handler",
                                 "masterInit: emit signals",
                                 "masterAllDone",
                                 "makeVProcesses"};

QStringList running()
{
    QStringList names;
    for (const QString &name : sessionEvents) {
        if (KIVTimer::masterTimer.hasEvent(name))
            names << name;
    }
    return names;
}

} // namespace

// The timing events of a session's start-up: each begins and ends where the
// start-up reaches the step it measures, once, and none is left running.
class TestStartTiming : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void launchedJob();
    void debuggedStarter();
};

void TestStartTiming::initTestCase()
{
    // Without the setting (STRIX_TIME_SELF=1, which CTest sets) nothing
    // would be measured and every check would pass.
    KIVTimer::masterTimer.eventStart("probe");
    QVERIFY(KIVTimer::masterTimer.hasEvent("probe"));
    KIVTimer::masterTimer.eventEnd("probe");
}

void TestStartTiming::launchedJob()
{
    EventLog log;
    {
        LaunchedSession run(4);
        QVERIFY(KIVTimer::masterTimer.hasEvent("start"));
        run.launch.setLaunchAnswer("isStartupLaunchHandler", true);
        QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
        run.session->launch();
        QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
        QCOMPARE(running(), QStringList());
    }
    const QStringList perAnswer {"masterInit: startup launch handler", "masterInit: emit signals"};
    QStringList expected {"connections"};
    for (int i = 0; i < 3; ++i)
        expected << perAnswer << "masterInit";
    // The last answer completes the job: the table is built and "start" ends
    // inside "masterAllDone", before that answer's "masterInit" ends.
    expected << perAnswer << "makeVProcesses" << "start" << "masterAllDone" << "masterInit";
    QCOMPARE(EventLog::s_ended, expected);
    QCOMPARE(EventLog::s_complaints, QStringList());
}

// A debugged MPI starter reports alone first: its "init started" and
// "init succeeded" are timed as well.
void TestStartTiming::debuggedStarter()
{
    EventLog log;
    {
        LaunchedSession run(1);
        run.launch.setLaunchAnswer("debugStarterProcess", true);
        ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
        connected.addConnection(ScriptedLaunch::path(0), {QStringLiteral("login")}, 1, QString());
        run.launch.injectNow(connected.toString());
        QVERIFY(running().contains("mpirun init started"));

        InitStartedResponse started;
        started.setSourcePath(ScriptedLaunch::path(0));
        run.launch.injectNow(started.toString());
        QVERIFY(!running().contains("mpirun init started"));
        QVERIFY(running().contains("mpirun init succeeded"));

        InitSucceededResponse init;
        init.setMpiStarter(true);
        init.addProcessInfo(ScriptedLaunch::path(0), {QStringLiteral("login")}, 99, -1, QString(),
                            QStringLiteral("/bin/mpirun"));
        run.launch.injectNow(init.toString());
        QVERIFY(!KIVTimer::masterTimer.hasEvent("mpirun init succeeded"));
        QVERIFY(!KIVTimer::masterTimer.hasEvent("masterInit: emit signals"));
        run.session->shutdownOnce();
        QTRY_VERIFY_WITH_TIMEOUT(run.session->shutdownProgress() == nullptr, 5000);
    }
    const int started = EventLog::s_ended.indexOf("mpirun init started");
    QVERIFY(started >= 0);
    QCOMPARE(EventLog::s_ended.value(started + 1), QStringLiteral("mpirun init succeeded"));
    QCOMPARE(EventLog::s_ended.count("mpirun init started"), 1);
    QCOMPARE(EventLog::s_ended.count("mpirun init succeeded"), 1);
    QCOMPARE(EventLog::s_complaints, QStringList());
    // What this start-up left open ends with the next session's "start".
    for (const QString &name : running())
        KIVTimer::masterTimer.eventEnd(name, false);
}

QTEST_GUILESS_MAIN(TestStartTiming)
#include "tst_starttiming.moc"
