/*
 * Checks the scan that lists the processes of several hosts, and the reader that turns one host's
 * listing into process items. A shell script is put where the task looks for its remote-exec and
 * picks its answer by host name: silent hosts hang, broken ones fail, busy ones take a moment and
 * others send a fixed listing. The script also logs the hosts it is called for, which tells the
 * tests who was contacted. Good hosts arrive as partial results, while failed ones make up the
 * final result.
 */
#include "common/tasks/listprocessestask.h"
#include "common/tasks/nodeprocesslisting.h"

#include "common/utils/suiteenv.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QtTest>

namespace {
// The stand-in for the installed remote-exec: checks it got "--" and the
// host as one argument, logs the host, and answers by host name.
const char scriptedRemoteExec[] = R"(#!/bin/sh
[ "$1" = "--" ] || exit 99
host="$2"
echo "$host" >> "$(dirname "$0")/calls.log"
case "$host" in
  silent*) exec sleep 30 ;;
  broken*) echo "ssh: no route" >&2; exit 1 ;;
  busy*) sleep 0.2; echo "1 0 /sbin/init" ;;
  *) cat <<'LISTING'
  1     0 /sbin/init
 50     1 mpirun -np 2 ./a.out
 51    50 ./a.out arg
 52    51 /bin/sh -c x
 60     1 bash
garbage line

LISTING
  ;;
esac
)";

// The cache is dropped after the variables are gone, since settings are read through it and a
// value kept there would outlive its variable.
void clearEnvironment()
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv(QByteArray(prefix).append("NODE_SCAN_TIMEOUT").constData());
    discardEnvCache();
}
} // namespace

class TestListProcessesTask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readsListings_data();
    void readsListings();
    void acceptsHostNames_data();
    void acceptsHostNames();
    void timeoutSetting_data();
    void timeoutSetting();
    void noHosts();
    void countsDownTheNodes_data();
    void countsDownTheNodes();
    void failedHostsAreTheResult();
    void badHostNamesAreNeverScanned();
    void scansAtMost64AtOnce();

private:
    QStringList calls() const;
    QStringList statusTexts(const QStringList &hosts, QVariant *result, QVariantList *partials);

    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    QString mScriptDir;
};

void TestListProcessesTask::initTestCase()
{
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    mScriptDir = mGlobals->globals()->resourcesPath() + QLatin1String("/scripts");
    QVERIFY(QDir().mkpath(mScriptDir));
    QFile script(mScriptDir + QLatin1String("/remote-exec"));
    // The script must be closed before a scan runs it: its text may still be in the buffer, and
    // Linux refuses to execute a file that is open for writing.
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(scriptedRemoteExec);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    clearEnvironment();
}

// Runs after each test and data row, also after a failed one, so neither logged hosts nor a
// timeout setting reach the next.
void TestListProcessesTask::cleanup()
{
    QFile::remove(mScriptDir + QLatin1String("/calls.log"));
    clearEnvironment();
}

// A missing log means that the script was not called at all, hence the empty list.
QStringList TestListProcessesTask::calls() const
{
    QFile log(mScriptDir + QLatin1String("/calls.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs the task in the calling thread, so the lambdas are called directly and both lists are
// complete when doTask() returns.
QStringList TestListProcessesTask::statusTexts(const QStringList &hosts, QVariant *result,
                                               QVariantList *partials)
{
    ListProcessesTask task;
    task.setHostNames(hosts);
    QStringList texts;
    connect(&task, &BackgroundTask::statusTextUpdate, this,
            [&](const QString &text) { texts << text; });
    connect(&task, &BackgroundTask::partialResult, this,
            [&](const QVariant &value) { partials->append(value); });
    *result = task.doTask();
    return texts;
}

// An expected item reads pid, parent pid, name, executable, job. A trailing blank stands for an
// empty job.
void TestListProcessesTask::readsListings_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QStringList>("processes");
    QTest::newRow("nothing") << QByteArray() << QStringList();
    // None of these lines yields an item: the first has no numbers, the second lacks a command,
    // and the third has a negative pid.
    QTest::newRow("garbage") << QByteArray("x y z\n12\n-3 1 a\n") << QStringList();
    QTest::newRow("plain") << QByteArray(" 10 1 /usr/bin/prog -x\n")
                           << QStringList {"10 1 prog /usr/bin/prog "};
    // The starter, pid 5, carries no job itself. Its child 6 and grandchild 7 get n:5, made of the
    // host and the starter's pid, while 8 hangs under 1 and gets none.
    QTest::newRow("job under a starter")
        << QByteArray("5 1 srun a\n6 5 ./a.out\n7 6 helper\n8 1 other\n")
        << QStringList {"5 1 srun srun ", "6 5 a.out ./a.out n:5", "7 6 helper helper n:5",
                        "8 1 other other "};
    // 7 has two starters above it, 6 and 5, and takes the nearer, n:6. 6 is a starter too but
    // still belongs to 5.
    QTest::newRow("nearest starter wins")
        << QByteArray("5 1 mpirun\n6 5 mpiexec.hydra\n7 6 app\n")
        << QStringList {"5 1 mpirun mpirun ", "6 5 mpiexec.hydra mpiexec.hydra n:5",
                        "7 6 app app n:6"};
    // 3 and 4 are each other's parent, so the climb in search of a starter has to end without
    // reaching a root. The carriage return must not become part of the name b.
    QTest::newRow("parent loop") << QByteArray("3 4 a\n4 3 b\r\n")
                                 << QStringList {"3 4 a a ", "4 3 b b "};
    // A process without a command line shows as its bracketed name, which
    // is no path even where it holds a "/".
    QTest::newRow("kernel thread")
        << QByteArray("2 0 [kthreadd]\n12 2 [kworker/0:0H-kblockd]\n13 2 [cpuhp/0]\n")
        << QStringList {"2 0 [kthreadd] [kthreadd] ",
                        "12 2 [kworker/0:0H-kblockd] [kworker/0:0H-kblockd] ",
                        "13 2 [cpuhp/0] [cpuhp/0] "};
    QTest::newRow("bracketed name with a blank")
        << QByteArray("40 1 [Web Content/2]\n41 1 [a/b] <defunct>\n")
        << QStringList {"40 1 [Web Content/2] [Web Content/2] ", "41 1 [a/b] [a/b] "};
    QTest::newRow("path with brackets inside")
        << QByteArray("50 1 /opt/[x]/prog -v\n") << QStringList {"50 1 prog /opt/[x]/prog "};
}

void TestListProcessesTask::readsListings()
{
    QFETCH(QByteArray, listing);
    QFETCH(QStringList, processes);
    QStringList found;
    for (const ProcessListItem &item : NodeProcessListing::read(listing, QStringLiteral("n"))) {
        QCOMPARE(item.getHost(), QStringLiteral("n"));
        found << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(item.getPid())
                     .arg(item.getParentPid())
                     .arg(item.getName(), item.getExe(), item.getJobID());
    }
    QCOMPARE(found, processes);
}

void TestListProcessesTask::acceptsHostNames_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("name") << "node-12.cluster" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("option") << "-oProxyCommand=touch" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("control") << QString("a") + QChar(1) << false;
}

void TestListProcessesTask::acceptsHostNames()
{
    QFETCH(QString, host);
    QFETCH(bool, accepted);
    QCOMPARE(NodeProcessListing::isAcceptableHostName(host), accepted);
}

void TestListProcessesTask::timeoutSetting_data()
{
    QTest::addColumn<QByteArray>("kiv");
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<int>("seconds");
    QTest::newRow("unset") << QByteArray() << QByteArray() << 20;
    QTest::newRow("number") << QByteArray("7") << QByteArray() << 7;
    QTest::newRow("later prefix") << QByteArray() << QByteArray("9") << 9;
    // 30s is no number. The first prefix that is set decides even so, which gives the default of
    // 20 and not the 9 from the later one.
    QTest::newRow("malformed first decides") << QByteArray("30s") << QByteArray("9") << 20;
}

void TestListProcessesTask::timeoutSetting()
{
    QFETCH(QByteArray, kiv);
    QFETCH(QByteArray, strix);
    QFETCH(int, seconds);
    if (!kiv.isNull())
        qputenv("KIV_NODE_SCAN_TIMEOUT", kiv);
    if (!strix.isNull())
        qputenv("STRIX_NODE_SCAN_TIMEOUT", strix);
    discardEnvCache();
    QCOMPARE(ListProcessesTask().nodeScanTimeoutSeconds(), seconds);
}

void TestListProcessesTask::noHosts()
{
    QVariant result;
    QVariantList partials;
    QCOMPARE(statusTexts({}, &result, &partials),
             QStringList {QStringLiteral("No nodes to scan.")});
    QCOMPARE(result.toStringList(), QStringList());
    QVERIFY(partials.isEmpty());
}

// n hosts give n + 2 texts: the count from n down to 0 and a closing summary. Just the count 1
// takes the singular.
void TestListProcessesTask::countsDownTheNodes_data()
{
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("three")
        << QStringList {"n1", "n2", "n3"}
        << QStringList {"Scanning nodes... (3 nodes left)", "Scanning nodes... (2 nodes left)",
                        "Scanning nodes... (1 node left)", "Scanning nodes... (0 nodes left)",
                        "3 nodes scanned."};
    QTest::newRow("one") << QStringList {"n1"}
                         << QStringList {"Scanning nodes... (1 node left)",
                                         "Scanning nodes... (0 nodes left)", "1 node scanned."};
}

void TestListProcessesTask::countsDownTheNodes()
{
    QFETCH(QStringList, hosts);
    QFETCH(QStringList, texts);
    QVariant result;
    QVariantList partials;
    QCOMPARE(statusTexts(hosts, &result, &partials), texts);
    QCOMPARE(partials.size(), hosts.size());
    const AttachList first = partials.first().value<AttachList>();
    // The fixed listing has five process lines; its garbage line and its empty line must not
    // become items.
    QCOMPARE(first.size(), 5);
    QCOMPARE(result.toStringList(), QStringList());
}

// silent1 sleeps for 30 seconds, so a limit of 1 second makes it fail quickly, and broken1 fails
// by its exit code. Which of them fails first is a matter of timing, hence the sort. Item 2 of the
// good host is pid 51, the child of the mpirun with pid 50.
void TestListProcessesTask::failedHostsAreTheResult()
{
    qputenv("STRIX_NODE_SCAN_TIMEOUT", "1");
    discardEnvCache();
    QVariant result;
    QVariantList partials;
    statusTexts({"silent1", "good", "broken1"}, &result, &partials);
    QStringList failed = result.toStringList();
    failed.sort();
    QCOMPARE(failed, (QStringList {"broken1", "silent1"}));
    QCOMPARE(partials.size(), 1);
    const AttachList processes = partials.first().value<AttachList>();
    QCOMPARE(processes.at(2).getJobID(), QStringLiteral("good:50"));
    QCOMPARE(processes.at(2).getHost(), QStringLiteral("good"));
}

void TestListProcessesTask::badHostNamesAreNeverScanned()
{
    QVariant result;
    QVariantList partials;
    const QStringList bad {"-oProxyCommand=touch /tmp/x", "a b", "tab\there", ""};
    statusTexts(bad + QStringList {"fine"}, &result, &partials);
    // Refused names join the failed hosts in the order given, and the log shows that the script
    // ran for fine alone.
    QCOMPARE(result.toStringList(), bad);
    QCOMPARE(calls(), QStringList {QStringLiteral("fine")});
    QCOMPARE(partials.size(), 1);
}

// 70 hosts have to outnumber maxScansAtOnce, and each answers after 0.2 seconds so that the scans
// overlap. The peak must then equal the limit: a lower one would mean that slots stay unused, a
// higher one that the limit does not hold.
void TestListProcessesTask::scansAtMost64AtOnce()
{
    QStringList hosts;
    for (int i = 0; i < 70; ++i)
        hosts << QStringLiteral("busy%1").arg(i);
    ListProcessesTask task;
    task.setHostNames(hosts);
    QSignalSpy partials(&task, &BackgroundTask::partialResult);
    QCOMPARE(task.doTask().toStringList(), QStringList());
    QCOMPARE(task.peakScans(), ListProcessesTask::maxScansAtOnce);
    QCOMPARE(partials.count(), 70);
}

QTEST_GUILESS_MAIN(TestListProcessesTask)
#include "tst_listprocessestask.moc"
