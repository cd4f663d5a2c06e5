// A job found for attaching: its title, its spread over nodes, the node
// list as ranges, and the processes of chosen ranks.
#include "common/run/jobdisplay.h"
#include "common/utils/compactset.h"

#include <QLabel>
#include <QtTest>

namespace {

ProcessListItem process(int pid, const QString &host, int rank)
{
    return ProcessListItem(pid, 1, QStringLiteral("solver"), QStringLiteral("/apps/solver"), host,
                           QString(), rank);
}

CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    if (!text.isEmpty())
        set.parseRanges(text);
    return set;
}

QSet<QString> names(const QString &text)
{
    const QStringList list = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

class tst_JobDisplay : public QObject
{
    Q_OBJECT

private slots:
    void compressNodeNames_data();
    void compressNodeNames();
    void limit_data();
    void limit();
    void subset_data();
    void subset();
    void title_data();
    void title();
    void procsPerNode_data();
    void procsPerNode();
    void panel();
};

void tst_JobDisplay::compressNodeNames_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("expected"); // any one of these

    QTest::newRow("ranges and a plain name") << "node1 node2 node3 node5 login"
                                             << QStringList {"login, node1-3,5"};
    QTest::newRow("one prefix costs three") << "node1 node2"
                                            << QStringList {"node1, node2", "node2, node1"};
    QTest::newRow("leading zeros dropped") << "cn001 cn002 cn003" << QStringList {"cn1-3"};
    QTest::newRow("same number twice") << "node01 node1 node2" << QStringList {"node1-2"};
    QTest::newRow("digits only and letter ending stay")
        << "123 hostx a1 a2 a3 a4 a5 a6"
        << QStringList {"123, hostx, a1-6", "hostx, 123, a1-6"};
    QTest::newRow("number too large for an int reads 0")
        << "n99999999999 n1 n2 n3" << QStringList {"n0-3"};
    QTest::newRow("empty") << "" << QStringList {""};
}

void tst_JobDisplay::compressNodeNames()
{
    QFETCH(QString, names);
    QFETCH(QStringList, expected);
    const QString text = ::compressNodeNames(::names(names));
    QVERIFY2(expected.contains(text), qPrintable(text));
}

void tst_JobDisplay::limit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString eighty = QString(80, QLatin1Char('x'));
    QTest::newRow("80 stay") << eighty << eighty;
    QTest::newRow("no comma") << eighty + "x"
                              << "...";
    const QString commaAt77 = QString(77, QLatin1Char('a')) + "," + QString(10, QLatin1Char('b'));
    QTest::newRow("comma at 77") << commaAt77 << QString(77, QLatin1Char('a')) + "...";
    const QString commaAt78 = QString(78, QLatin1Char('a')) + "," + QString(10, QLatin1Char('b'));
    QTest::newRow("comma at 78 too late") << commaAt78 << "...";
    const QString two = "a," + QString(40, QLatin1Char('b')) + "," + QString(50, QLatin1Char('c'));
    QTest::newRow("last early comma") << two << "a," + QString(40, QLatin1Char('b')) + "...";
}

void tst_JobDisplay::limit()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ::limit(text);
    QCOMPARE(text, expected);
}

void tst_JobDisplay::subset_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QList<int>>("pids"); // -1 for an empty entry

    QTest::newRow("as many ranks as processes gives the job")
        << "10-13" << QList<int> {100, 101, 102, 103};
    QTest::newRow("chosen ranks in ascending order") << "0,2" << QList<int> {103, 101};
    QTest::newRow("rank without a process") << "1,7" << QList<int> {102, -1};
    QTest::newRow("nothing") << "" << QList<int>();
}

void tst_JobDisplay::subset()
{
    QFETCH(QString, ranks);
    QFETCH(QList<int>, pids);

    JobData job;
    for (int rank = 0; rank < 4; ++rank)
        job.processes.append(process(100 + rank, QStringLiteral("n1"), 3 - rank));
    // Listed in falling rank order: rank r is pid 103 - r; an empty entry
    // has pid -1.
    QList<int> got;
    for (const ProcessListItem &item : job.subset(::ranks(ranks)))
        got.append(item.getPid());
    QCOMPARE(got, pids);
}

void tst_JobDisplay::title_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("title");

    QTest::newRow("with job id") << 4 << 2 << "123" << "solver (4 processes on 2 nodes) [123]";
    QTest::newRow("one of each") << 1 << 1 << "" << "solver (1 process on 1 node)";
}

void tst_JobDisplay::title()
{
    QFETCH(int, processes);
    QFETCH(int, nodes);
    QFETCH(QString, jobId);
    QFETCH(QString, title);

    JobData job;
    job.application = QStringLiteral("/apps/bin/solver");
    job.jobId = jobId;
    for (int i = 0; i < processes; ++i) {
        const QString host = QStringLiteral("node%1").arg(i % nodes);
        job.processes.append(process(10 + i, host, i));
        job.nodes.insert(host);
    }
    const JobDisplay display(nullptr, job);
    QCOMPARE(display.getTitle(), title);
    QCOMPARE(display.getShortTitle(), QStringLiteral("solver"));
}

void tst_JobDisplay::procsPerNode_data()
{
    QTest::addColumn<QList<int>>("perHost");
    QTest::addColumn<QString>("text");

    QTest::newRow("even") << QList<int> {4, 4} << "<strong>4</strong>";
    QTest::newRow("spread") << QList<int> {4, 4, 4, 8, 2}
                            << "<strong>4</strong> on 3 nodes, <strong>8</strong> on 1 node, "
                               "<strong>2</strong> on 1 node";
    QTest::newRow("largest is the common one")
        << QList<int> {8, 8, 2} << "<strong>8</strong> on 2 nodes, <strong>2</strong> on 1 node";
    QTest::newRow("no processes") << QList<int>() << "<strong>0</strong> on 0 nodes";
}

void tst_JobDisplay::procsPerNode()
{
    QFETCH(QList<int>, perHost);
    QFETCH(QString, text);

    JobData job;
    for (int h = 0; h < perHost.size(); ++h) {
        for (int i = 0; i < perHost.at(h); ++i)
            job.processes.append(process(i, QStringLiteral("host%1").arg(h), -6));
    }
    const JobDisplay display(nullptr, job);
    QCOMPARE(display.getProcsPerNodeText(), text);
}

void tst_JobDisplay::panel()
{
    JobData job;
    job.application = QStringLiteral("solver");
    for (const char *host : {"node1", "node2", "node3", "node5", "login"}) {
        job.processes.append(process(1, QLatin1String(host), -6));
        job.nodes.insert(QLatin1String(host));
    }
    JobDisplay display;
    display.setJobData(job);
    QStringList texts;
    for (const QLabel *label : display.findChildren<QLabel *>())
        texts.append(label->text());
    QCOMPARE(texts, (QStringList {"Application: <strong>solver</strong>",
                                  "Number of processes: <strong>5</strong>",
                                  "Processes per node: <strong>1</strong>",
                                  "Nodes used: <strong>5</strong> (login, node1-3,5)"}));
    QCOMPARE(display.jobData().processes.size(), 5);
}

QTEST_MAIN(tst_JobDisplay)
#include "tst_jobdisplay.moc"
