// What the attach dialog keeps of a scan: each process once (this host's
// own name and "localhost" being one host, a job's report winning over a
// lone one) and the jobs made of what is left.
#include "common/dialogs/attachscan.h"

#include <QtTest>

namespace {
// Processes written as "host:pid" with an optional "@jobid".
AttachList processes(const QStringList &texts)
{
    AttachList list;
    for (const QString &text : texts) {
        const QString process = text.section(QLatin1Char('@'), 0, 0);
        const QString jobId = text.section(QLatin1Char('@'), 1);
        list << ProcessListItem(process.section(QLatin1Char(':'), 1).toInt(), 1, "p", "/bin/p",
                                process.section(QLatin1Char(':'), 0, 0), jobId,
                                ProcessListItem::noRank);
    }
    return list;
}

QStringList texts(const AttachList &list)
{
    QStringList found;
    for (const ProcessListItem &item : list)
        found << item.getHost() + QLatin1Char(':') + QString::number(item.getPid())
                + (item.getJobID().isEmpty() ? QString() : QLatin1Char('@') + item.getJobID());
    return found;
}
} // namespace

class TestAttachScan : public QObject
{
    Q_OBJECT

private slots:
    void removeDuplicates_data();
    void removeDuplicates();
    void buildJobs();
    void palsJobs_data();
    void palsJobs();
};

void TestAttachScan::removeDuplicates_data()
{
    QTest::addColumn<QStringList>("scanned");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("nothing twice") << QStringList {"a:1", "b:1", "a:2@j"}
                                   << QStringList {"a:1", "b:1", "a:2@j"};
    QTest::newRow("own name is localhost") << QStringList {"here:5", "localhost:5"}
                                           << QStringList {"here:5"};
    QTest::newRow("job wins over lone") << QStringList {"a:7", "a:7@a:3"}
                                        << QStringList {"a:7@a:3"};
    QTest::newRow("first job report stays") << QStringList {"a:7@a:3", "a:7@other"}
                                            << QStringList {"a:7@a:3"};
    QTest::newRow("job under both names") << QStringList {"localhost:4@x", "here:4@y"}
                                          << QStringList {"localhost:4@x"};
    QTest::newRow("job pids below 1 stay") << QStringList {"a:0@j", "a:0@j", "a:-1@j"}
                                           << QStringList {"a:0@j", "a:0@j", "a:-1@j"};
    QTest::newRow("lone negative pids once") << QStringList {"a:-1", "a:-1"}
                                             << QStringList {"a:-1"};
    QTest::newRow("other host same pid") << QStringList {"b:5", "here:5"}
                                         << QStringList {"b:5", "here:5"};
}

void TestAttachScan::removeDuplicates()
{
    QFETCH(QStringList, scanned);
    QFETCH(QStringList, kept);
    AttachList list = processes(scanned);
    AttachScan::removeDuplicates(list, QStringLiteral("here"));
    QCOMPARE(texts(list), kept);
}

void TestAttachScan::buildJobs()
{
    AttachList list = processes({"n1:10@n1:9", "n2:11@n1:9", "n1:10@n1:9", "n1:12", "n2:13@n2:1"});
    list[1].setExe(QStringLiteral("/other/p"));
    const QHash<QString, JobData> jobs = AttachScan::buildJobs(list);
    QCOMPARE(jobs.keys().size(), 2);
    const JobData job = jobs.value(QStringLiteral("n1:9"));
    QCOMPARE(job.application, QStringLiteral("/bin/p"));
    QCOMPARE(texts(job.processes), (QStringList {"n1:10@n1:9", "n2:11@n1:9"}));
    QCOMPARE(job.nodes, (QSet<QString> {"n1", "n2"}));
    QVERIFY(job.jobId.isEmpty());
    QCOMPARE(jobs.value(QStringLiteral("n2:1")).nodes, QSet<QString> {"n2"});
}

void TestAttachScan::palsJobs_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("displayId");
    QTest::newRow("pals") << "[pals]x:123" << "123";
    QTest::newRow("pals without colon") << "[pals]x" << "";
    QTest::newRow("plain") << "x:123" << "";
}

void TestAttachScan::palsJobs()
{
    QFETCH(QString, jobId);
    QFETCH(QString, displayId);
    const QHash<QString, JobData> jobs
        = AttachScan::buildJobs(processes({"a:1@" + jobId, "b:2@" + jobId}));
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.value(jobId).jobId, displayId);
    QCOMPARE(jobs.value(jobId).nodes.size(), 2);
}

QTEST_MAIN(TestAttachScan)
#include "tst_attachscan.moc"
