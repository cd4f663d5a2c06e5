/*
 * Checks the shared table that maps metric ids to user guide texts, and the rule by which a text
 * is joined to a metric's own description. A text either replaces the description or follows it
 * after a blank line written as two br tags; an id without a text returns the description
 * unchanged. The tests work on the one instance of the table, so a test that adds an entry has to
 * take it out again.
 */
#include "profiler/timelines/graphs/metricviewuserguidesnippets.h"

#include <QtTest>

class tst_MetricViewUserguideSnippets : public QObject
{
    Q_OBJECT

private slots:
    void sixtyEightEntries();
    void snippetForMetric_data();
    void snippetForMetric();
    void transfersShareOneText();
    void ncclSentAndReceivedAlike();
    void laterAddReplacesAndAppendingStays();
    void oneInstance();
};

void tst_MetricViewUserguideSnippets::sixtyEightEntries()
{
    auto *snippets = MetricViewUserguideSnippets::instance();
    // Exact counts: whoever adds or removes an entry, or makes one appending, has to adjust these
    // numbers as well.
    QCOMPARE(snippets->mSnippets.size(), 68);
    QCOMPARE(snippets->mAppended.size(), 14);
    for (auto it = snippets->mSnippets.cbegin(); it != snippets->mSnippets.cend(); ++it)
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
}

void tst_MetricViewUserguideSnippets::snippetForMetric_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");

    const QString rapl = QStringLiteral(
        "The cumulative power consumption of all CPUs on the node, as measured by the Intel "
        "on-board sensor (Intel RAPL).");
    // Read from the table itself with an empty description, so the two appending rows check the
    // joining and not the wording of the text.
    const QString sent = MetricViewUserguideSnippets::instance()->snippetForMetric(
        QStringLiteral("mpi_sent"), QString());
    QTest::newRow("unknown id") << "no_such_metric" << "D" << "D";
    QTest::newRow("unknown id, no description") << "no_such_metric" << "" << "";
    QTest::newRow("empty id") << "" << "D" << "D";
    QTest::newRow("replacing") << "rapl_power" << "D" << rapl;
    QTest::newRow("replacing, no description") << "rapl_power" << "" << rapl;
    // The explicit QString gives the cell the declared column type, also where + yields a string
    // builder expression.
    QTest::newRow("appending") << "mpi_sent" << "D" << QString("D<br/><br/>" + sent);
    QTest::newRow("appending, no description") << "mpi_sent" << "" << sent;
    QTest::newRow("quoted with markup")
        << "syscr" << "D"
        << "The rate at which the application invokes the <tt>read</tt> system call. Measured "
           "in calls per second, not the amount of data transferred.";
}

void tst_MetricViewUserguideSnippets::snippetForMetric()
{
    QFETCH(QString, id);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    QCOMPARE(MetricViewUserguideSnippets::instance()->snippetForMetric(id, description), expected);
}

void tst_MetricViewUserguideSnippets::transfersShareOneText()
{
    const QString note = QStringLiteral(
        "Note: if a very large number of memory transfer events occur in the program, the "
        "time spent in memory transfers metric might only provide an approximation.");
    const auto *snippets = MetricViewUserguideSnippets::instance();
    // The ids differ only in this part, as in gpu_htod_transfer_time_percentage.
    for (const char *kind : {"unknown", "htod", "dtoh", "dtod", "htoh", "ptop", "offdevice"}) {
        const QString id = QStringLiteral("gpu_%1_transfer_time_percentage").arg(kind);
        QCOMPARE(snippets->snippetForMetric(id, QStringLiteral("D")), "D<br/><br/>" + note);
    }
}

void tst_MetricViewUserguideSnippets::ncclSentAndReceivedAlike()
{
    const auto *snippets = MetricViewUserguideSnippets::instance();
    const QString sent = snippets->snippetForMetric(QStringLiteral("nccl_sent"), QStringLiteral("D"));
    // The description D does not show up in the result, so this text replaces it; the next
    // comparison shows the same for the receiving side.
    QCOMPARE(sent, QStringLiteral("The number of bytes that NCCL ops operate on per second."));
    QCOMPARE(snippets->snippetForMetric(QStringLiteral("nccl_recv"), QStringLiteral("D")), sent);
}

void tst_MetricViewUserguideSnippets::laterAddReplacesAndAppendingStays()
{
    auto *snippets = MetricViewUserguideSnippets::instance();
    const QString id = QStringLiteral("test_only_metric");
    // The second add changes the text but does not clear the appending mark set by the first,
    // hence D, the two breaks and then "two".
    snippets->add(id, MetricViewUserguideSnippets::APPEND_TO_DESCRIPTION, QStringLiteral("one"));
    snippets->add(id, MetricViewUserguideSnippets::REPLACE_DESCRIPTION, QStringLiteral("two"));
    QCOMPARE(snippets->snippetForMetric(id, QStringLiteral("D")), QStringLiteral("D<br/><br/>two"));
    // An empty text leaves the description alone, whatever the type.
    snippets->add(id, MetricViewUserguideSnippets::REPLACE_DESCRIPTION, QString());
    QCOMPARE(snippets->snippetForMetric(id, QStringLiteral("D")), QStringLiteral("D"));
    // The instance outlives this test. An entry left behind would make the sizes checked in
    // sixtyEightEntries 69 and 15, so both containers are cleaned up.
    snippets->mSnippets.remove(id);
    snippets->mAppended.remove(id);
}

void tst_MetricViewUserguideSnippets::oneInstance()
{
    QCOMPARE(MetricViewUserguideSnippets::instance(), MetricViewUserguideSnippets::instance());
    // Without a parent, no other QObject deletes the instance along with its children.
    QVERIFY(!MetricViewUserguideSnippets::instance()->parent());
}

QTEST_GUILESS_MAIN(tst_MetricViewUserguideSnippets)
#include "tst_metricviewuserguidesnippets.moc"
