/*
 * Checks the signal handling with real signals. One test raises a signal in this process and
 * follows it from the handler to the event loop. The other starts this same program as a child for
 * each scenario, because there the process itself must end by SIGTERM. The child takes its setup
 * from an environment variable and reports on standard output, which the parent compares along
 * with the way the child ended.
 */
#include "common/qshutdown/qshutdown.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/utils/suiteenv.h"

#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// Set only for the child; without it childScenario() skips itself.
const char scenarioVariable[] = "STRIX_TEST_SHUTDOWN_SCENARIO";

void say(const char *text)
{
    // Plain write: the output must not wait in a buffer when the process
    // ends by a signal.
    const ssize_t written = ::write(STDOUT_FILENO, text, std::strlen(text));
    Q_UNUSED(written);
}

class Member : public QObject, public QShutdown
{
    Q_OBJECT

public:
    bool finishes = true;
    int shutdownCalls = 0;
    int delayMs = 0;

    int signalShutdownDelayMs(int) const override { return delayMs; }

    void shutdown() override
    {
        ++shutdownCalls;
        say("shutdown\n");
        // Finishing takes another 20 ms of event loop, so "finished" appears only if the loop goes
        // on after the shutdown has started.
        if (finishes) {
            QTimer::singleShot(20, this, [this] {
                say("finished\n");
                shutdownFinished();
            });
        }
    }
};

} // namespace

class TestShutdownSignals : public QObject
{
    Q_OBJECT

private slots:
    void init() { QShutdownGroup::destroyInstance(); }

    // The handler only records the signal; the shutdown runs from the event
    // loop.
    void handlerHandsShutdownToEventLoop()
    {
        QShutdownGroup *group = QShutdownGroup::globalInstance();
        Member member;
        member.finishes = false;
        group->installShutdownSignalHandler(SIGUSR2);
        ::raise(SIGUSR2);
        // raise() returns after the handler has run, so the number is recorded, but no event has
        // been delivered and the member is still untouched.
        QCOMPARE(group->signalNumber(), SIGUSR2);
        QCOMPARE(member.shutdownCalls, 0);
        QTRY_COMPARE_WITH_TIMEOUT(member.shutdownCalls, 1, 10000);
        group->setSignalNumber(0);
        // SA_RESETHAND gave the signal back its default action.
        struct sigaction current = {};
        // With a null new action the call only reads the current one.
        sigaction(SIGUSR2, nullptr, &current);
        QVERIFY(current.sa_handler == SIG_DFL);
        QShutdownGroup::destroyInstance();
    }

    void signalEndsProcess_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QByteArray>("output");

        QTest::newRow("deferred") << "deferred" << QByteArray("shutdown\nfinished\n");
        QTest::newRow("immediate") << "immediate" << QByteArray("shutdown\nfinished\n");
        QTest::newRow("delayed by member") << "delayed" << QByteArray("shutdown\nfinished\n");
        // The member does not finish, so the alarm has to end the process.
        QTest::newRow("hanging member, alarm") << "hang" << QByteArray("shutdown\n");
        QTest::newRow("second signal") << "second" << QByteArray("shutdown\n");
        QTest::newRow("no members") << "empty" << QByteArray();
    }

    // Each scenario runs in a child process (this program, running only
    // childScenario), which must end by SIGTERM.
    void signalEndsProcess()
    {
        QFETCH(QString, scenario);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(scenarioVariable), scenario);
        // Shortens the alarm to 1 second, so that the hanging child ends well within the 15
        // seconds allowed below.
        env.insert(QStringLiteral("STRIX_DEFERRED_SHUTDOWN_TIMEOUT"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The test log goes to /dev/null, which leaves only the text from say() on standard
        // output.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("childScenario"), QStringLiteral("-o"),
                     QStringLiteral("/dev/null,txt")});
        QVERIFY(child.waitForFinished(15000));
        QTEST(child.readAllStandardOutput(), "output");
        // QProcess reports an end by signal as a crash, with the signal number as the exit code.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), int(SIGTERM));
    }

    void childScenario()
    {
        const QByteArray scenario = qgetenv(scenarioVariable);
        if (scenario.isEmpty())
            QSKIP("runs only as the child of signalEndsProcess");

        QShutdownGroup *group = QShutdownGroup::globalInstance();
        group->setQuitOnShutdown(true);
        group->installDefaultShutdownSignalHandlers();
        group->setDeferredSignalHandling(scenario != "immediate");

        Member *member = scenario == "empty" ? nullptr : new Member;
        if (member && (scenario == "hang" || scenario == "second"))
            member->finishes = false;
        // The 100 ms stay well below the 1 second alarm, so the orderly shutdown wins.
        if (member && scenario == "delayed")
            member->delayMs = 100;

        // Sent from a timer so that exec() is already running the loop when the signal arrives.
        QTimer::singleShot(20, [] { ::kill(::getpid(), SIGTERM); });
        if (scenario == "second") {
            // After the deferred shutdown has started: the default action now.
            QTimer::singleShot(200, [] { ::kill(::getpid(), SIGTERM); });
        }
        // Raises the recorded SIGTERM again after the loop, which ends the process here. Should it
        // return, the extra text would spoil the output the parent expects.
        const int result = group->exec(QCoreApplication::instance());
        say("returned\n");
        Q_UNUSED(result);
    }
};

// Serves parent and child alike: the child's arguments select the one function to run.
QTEST_GUILESS_MAIN(TestShutdownSignals)
#include "tst_shutdownsignals.moc"
