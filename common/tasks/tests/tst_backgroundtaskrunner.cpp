/*
 * Checks BackgroundTaskRunnerImpl without a manager, with ids chosen by the tests and signal spies
 * as listeners. doProcessTask and doThreadTask tell at once whether a task was accepted. An
 * accepted task later reports one end through processTaskFinished or threadTaskFinished, unless
 * the runner is shut down before. The tests therefore check the return value, turn the event loop
 * until the end arrives and read its arguments by position: id, output, the exit code for
 * processes, and success.
 */
#include "common/tasks/backgroundtaskrunnerimpl.h"

#include "testtasks.h"

#include <QThreadPool>
#include <QtTest>

class TestBackgroundTaskRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusesStarts_data();
    void refusesStarts();
    void missingProgramEndsOnceAsFailed();
    void mergesOutputIntoLines();
    void splitsOutputLines_data();
    void splitsOutputLines();
    void cancelKillsAProcessOnce();
    void cancelOfAnUnknownIdDoesNothing();
    void unknownTaskClassEndsAsFailed();
    void abortIsReportedBeforeTheEnd();
    void nothingIsReportedAfterShutdown();
};

void TestBackgroundTaskRunner::initTestCase()
{
    registerTestTasks();
}

void TestBackgroundTaskRunner::cleanupTestCase()
{
    QThreadPool::globalInstance()->waitForDone(10000);
}

// refusesStarts reads the first column by its beginning and end: "duplicate" starts the same id
// twice, "after shutdown" shuts the runner down first, and a leading "process" chooses a process
// over a thread task.
void TestBackgroundTaskRunner::refusesStarts_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("argument");
    QTest::newRow("blank command") << "process"
                                   << "   \t ";
    QTest::newRow("command of only quotes") << "process"
                                            << "\"\"";
    QTest::newRow("duplicate process id") << "duplicate process"
                                          << "sleep 5";
    QTest::newRow("empty class") << "thread"
                                 << "";
    QTest::newRow("duplicate thread id") << "duplicate thread"
                                         << "WaitForCancelTask";
    QTest::newRow("process after shutdown") << "process after shutdown"
                                            << "true";
    QTest::newRow("thread after shutdown") << "thread after shutdown"
                                           << "EchoTask";
}

void TestBackgroundTaskRunner::refusesStarts()
{
    QFETCH(QString, what);
    QFETCH(QString, argument);
    BackgroundTaskRunnerImpl runner;
    QSignalSpy ends(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QSignalSpy threadEnds(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    if (what.startsWith(QLatin1String("duplicate"))) {
        const bool process = what.endsWith(QLatin1String("process"));
        // The first start keeps the id in use, since both commands last long enough, so the second
        // start with the same id has to be refused.
        QVERIFY(process ? runner.doProcessTask(1, argument) : runner.doThreadTask(1, argument, {}));
        QVERIFY(process ? !runner.doProcessTask(1, argument)
                        : !runner.doThreadTask(1, argument, {}));
        // Ends the accepted task early; the refused one must not have disturbed it.
        runner.cancelTask(1);
        QTRY_VERIFY_WITH_TIMEOUT(!(process ? ends : threadEnds).isEmpty(), 10000);
        return;
    }
    if (what.endsWith(QLatin1String("after shutdown")))
        runner.shutdown();
    if (what.startsWith(QLatin1String("process")))
        QVERIFY(!runner.doProcessTask(1, argument));
    else
        QVERIFY(!runner.doThreadTask(1, argument, {}));
    // A refused start must not leave a QProcess behind as a child of the runner.
    QVERIFY(!runner.findChild<QProcess *>());
}

// A missing program is no refusal. The start is accepted, and the failure comes as an end without
// output, with exit code -1 and success false, not as an errorReport.
void TestBackgroundTaskRunner::missingProgramEndsOnceAsFailed()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy ends(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QSignalSpy errors(&runner, &BackgroundTaskRunnerImpl::errorReport);
    QVERIFY(runner.doProcessTask(2, QStringLiteral("/no/such/program --flag")));
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 10000);
    // Leaves time for a second end, which would raise the count to 2.
    QTest::qWait(50);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.first().at(0).toInt(), 2);
    QCOMPARE(ends.first().at(1).toStringList(), QStringList());
    QCOMPARE(ends.first().at(2).toInt(), -1);
    QCOMPARE(ends.first().at(3).toBool(), false);
    QCOMPARE(errors.count(), 0);
}

// Both printf calls write to stderr, yet their text arrives as output. The carriage return and
// line feed after "a" are removed, "b" needs no line end to count as a line, and exit code 3 still
// goes with success true.
void TestBackgroundTaskRunner::mergesOutputIntoLines()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy ends(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QVERIFY(runner.doProcessTask(
        3, QStringLiteral("sh -c \"printf 'a\\r\\n' >&2; printf b >&2; exit 3\"")));
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 10000);
    QCOMPARE(ends.first().at(1).toStringList(),
             (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(ends.first().at(2).toInt(), 3);
    QCOMPARE(ends.first().at(3).toBool(), true);
}

// A line feed ends a line and takes a carriage return just before it along. So "x" with a line
// feed is one line without an empty one after it, while two leading line feeds give two empty
// lines. A carriage return inside a line stays.
void TestBackgroundTaskRunner::splitsOutputLines_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("nothing") << QByteArray() << QStringList();
    QTest::newRow("one ended") << QByteArray("x\n") << QStringList {"x"};
    QTest::newRow("crlf and open end") << QByteArray("a\r\nb") << QStringList {"a", "b"};
    QTest::newRow("empty lines kept") << QByteArray("\n\nc\n") << QStringList {"", "", "c"};
    QTest::newRow("inner carriage return") << QByteArray("p\rq\n") << QStringList {"p\rq"};
}

void TestBackgroundTaskRunner::splitsOutputLines()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, lines);
    QCOMPARE(splitOutputLines(output), lines);
}

// A killed process ends with the same values as one that could not be started: no output, exit
// code -1 and success false. The kill itself must not appear as an errorReport.
void TestBackgroundTaskRunner::cancelKillsAProcessOnce()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy ends(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QSignalSpy errors(&runner, &BackgroundTaskRunnerImpl::errorReport);
    QVERIFY(runner.doProcessTask(4, QStringLiteral("sleep 60")));
    runner.cancelTask(4);
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 10000);
    QTest::qWait(50);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.first().at(1).toStringList(), QStringList());
    QCOMPARE(ends.first().at(2).toInt(), -1);
    QCOMPARE(ends.first().at(3).toBool(), false);
    QCOMPARE(errors.count(), 0);
}

// An id the runner does not hold must cause neither an end nor an error.
void TestBackgroundTaskRunner::cancelOfAnUnknownIdDoesNothing()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy ends(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QSignalSpy errors(&runner, &BackgroundTaskRunnerImpl::errorReport);
    runner.cancelTask(99);
    QCoreApplication::processEvents();
    QCOMPARE(ends.count() + errors.count(), 0);
}

// Unlike an empty class name, an unknown one is accepted and then ends with an invalid output and
// success false. ignoreMessage also makes the test fail if the warning does not come.
void TestBackgroundTaskRunner::unknownTaskClassEndsAsFailed()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to create instance"));
    BackgroundTaskRunnerImpl runner;
    QSignalSpy ends(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QVERIFY(runner.doThreadTask(5, QStringLiteral("NoSuchTask"), {}));
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 10000);
    QCOMPARE(ends.first().at(0).toInt(), 5);
    QVERIFY(!ends.first().at(1).value<QVariant>().isValid());
    QCOMPARE(ends.first().at(2).toBool(), false);
}

// One shared list records both signals and so shows their order, which separate spies could not.
// In "end 6 0 0" the zeros stand for an invalid output and success false.
void TestBackgroundTaskRunner::abortIsReportedBeforeTheEnd()
{
    BackgroundTaskRunnerImpl runner;
    QStringList order;
    connect(&runner, &BackgroundTaskRunnerImpl::abortReport, this,
            [&](int id, const QString &reason) {
                order << QStringLiteral("abort %1 %2").arg(id).arg(reason);
            });
    connect(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished, this,
            [&](int id, const QVariant &output, bool success) {
                order << QStringLiteral("end %1 %2 %3").arg(id).arg(output.isValid()).arg(success);
            });
    QVERIFY(runner.doThreadTask(6, QStringLiteral("AbortingTask"), {}));
    QTRY_VERIFY_WITH_TIMEOUT(order.size() == 2, 10000);
    QCOMPARE(order, (QStringList {QStringLiteral("abort 6 reason"), QStringLiteral("end 6 0 0")}));
    // The id is free again once the end has come.
    QVERIFY(runner.doThreadTask(6, QStringLiteral("EchoTask"), {}));
    QTRY_VERIFY_WITH_TIMEOUT(order.size() == 3, 10000);
}

void TestBackgroundTaskRunner::nothingIsReportedAfterShutdown()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy ends(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QSignalSpy threadEnds(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QVERIFY(runner.doProcessTask(7, QStringLiteral("sleep 60")));
    QVERIFY(runner.doThreadTask(8, QStringLiteral("WaitForCancelTask"), {}));
    runner.shutdown();
    // WaitForCancelTask looks for its cancel every 5 ms, so an end that was still reported would
    // show up well within this time.
    QTest::qWait(300);
    QCOMPARE(ends.count() + threadEnds.count(), 0);
    // The pool is drained while the runner and the spies still exist, and events left over from
    // the tasks are then delivered.
    QThreadPool::globalInstance()->waitForDone(10000);
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(TestBackgroundTaskRunner)
#include "moc_testtasks.cpp"
#include "tst_backgroundtaskrunner.moc"
