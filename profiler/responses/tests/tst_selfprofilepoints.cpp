/*
 * Builds bundles of self-profile points, through the API or as XML text, and checks how they
 * merge, store and read back. Two counters steer a bundle: the lowest rank and the number merged.
 * An unset bundle starts at -1 and 0, one made for a rank counts as one merged, and merging
 * updates both. Points can be added to a rank's own bundle, while unset and merged bundles refuse
 * them. The helpers give the ten statistics consecutive values, so a swapped column shows up as a
 * wrong number.
 */
#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "profiler/responses/selfprofilepoints.h"

#include <QtTest>

// The sampler's self-profile points: one rank's bundles, their merge over
// ranks (no zeros for missing ranks) and the XML form.
class TestSelfProfilePoints : public QObject
{
    Q_OBJECT

private slots:
    void mergeOverRanks();
    void unsetBundleMergesNothing_data();
    void unsetBundleMergesNothing();
    void addPointState();
    void addPointsGoesOn();
    void clearKeepsCounters();
    void roundTrip();
    void brokenText_data();
    void brokenText();
};

namespace {

// Statistic i gets base + i in constructor order. With base 50 the duration is 50, the system
// memory total 57 and the number of elements 59.
SelfProfilePoint point(int rank, const QString &name, int base)
{
    return SelfProfilePoint(rank, name, SampleValue(base), SampleValue(base + 1),
                            SampleValue(base + 2), SampleValue(base + 3), SampleValue(base + 4),
                            SampleValue(base + 5), SampleValue(base + 6), SampleValue(base + 7),
                            SampleValue(base + 8), SampleValue(base + 9));
}

// The base is ten times the rank, so rank 2 uses 20 to 29 and rank 5 uses 50 to 59, without
// overlap. Adding is allowed because the bundle belongs to one rank.
SelfProfilePoints rankBundle(int rank, const QStringList &names)
{
    SelfProfilePoints bundle(rank);
    for (const QString &name : names)
        bundle.addPoint(point(rank, name, 10 * rank));
    return bundle;
}

QString written(const SelfProfilePoints &bundle)
{
    QString text;
    QXmlStreamWriter writer(&text);
    bundle.writeXml(writer);
    return text;
}

// readXml() starts from the element the reader stands on, so the reader is first moved to the root
// element.
bool read(SelfProfilePoints &bundle, const QString &text, QString *error)
{
    QXmlStreamReader reader(text);
    Response::readNextStartElement(reader);
    return bundle.readXml(reader, error);
}

// Writes the first statistics of one point, as many as asked for; statistic i has the value i.
// Fewer than ten make the point incomplete, which the broken rows use.
QString pointText(const QString &name, int statistics, const QString &type = "self_profile_point")
{
    const QStringList names
        = {"duration",      "rss_self_initial",   "rss_self_delta",   "rss_gdb_initial",
           "rss_gdb_delta", "rss_target_initial", "rss_target_delta", "sys_mem_final",
           "sys_mem_used",  "num_elements"};
    QString body;
    for (int i = 0; i < statistics; ++i) {
        body += QStringLiteral("<metric name=\"%1\" num=\"1\" min=\"%2\" max=\"%2\" minRank=\"4\" "
                               "maxRank=\"4\" sum=\"%2\" exact=\"yes\" mean=\"%2\" var=\"0\" "
                               "M2=\"0\"/>")
                    .arg(names.at(i))
                    .arg(i);
    }
    return QStringLiteral("<metric_bundle_entry type=\"%1\" name=\"%2\">%3</metric_bundle_entry>")
        .arg(type, name, body);
}

// The count is the announced number of entries and is not derived from the entries passed in, so a
// row can announce more than it holds.
QString bundleText(const QString &entries, int count = 1,
                   const QString &bundleName = "self_profile_points")
{
    return QStringLiteral("<metric_bundle bundle_name=\"%1\" num_merged=\"1\" lowest_rank=\"4\" "
                          "num_entries=\"%2\">%3</metric_bundle>")
        .arg(bundleName)
        .arg(count)
        .arg(entries);
}

int codeOf(Exception *e)
{
    const int code = e->getTraceAsNum();
    delete e;
    return code;
}

} // namespace

void TestSelfProfilePoints::mergeOverRanks()
{
    SelfProfilePoints bundle;
    bundle.merge(rankBundle(2, {"startup"}));
    bundle.merge(rankBundle(5, {"startup", "sampling"}));
    QCOMPARE(bundle.lowestRank(), 2);
    QCOMPARE(bundle.numMerged(), quint64(2));
    QCOMPARE(bundle.points(), QSet<QString>({"startup", "sampling"}));

    // Only rank 5 had it: one value, no zero for rank 2.
    const SelfProfilePoint sampling = bundle.dataFor("sampling");
    QCOMPARE(sampling.durationMs().num(), quint64(1));
    QCOMPARE(sampling.durationMs().minRank(), 5);
    QCOMPARE(sampling.sysMemTotal().sum(), SampleValue(57));
    QCOMPARE(sampling.numElements().name(), QStringLiteral("num_elements"));

    const SelfProfilePoint startup = bundle.dataFor("startup");
    QCOMPARE(startup.durationMs().num(), quint64(2));
    // Statistic 6 of each rank: 20 + 6 from rank 2 and 50 + 6 from rank 5.
    QCOMPARE(startup.targetRssDelta().min(), SampleValue(26));
    QCOMPARE(startup.targetRssDelta().max(), SampleValue(56));

    QVERIFY(bundle.dataFor("teardown").isNull());
}

void TestSelfProfilePoints::unsetBundleMergesNothing_data()
{
    QTest::addColumn<QString>("text");
    // Either counter alone marks a bundle as unset. The rows spoil one and leave the other at a
    // normal value: rank -1 with one merged, then rank 4 with none merged.
    QTest::newRow("lowest rank -1")
        << bundleText({}, 0).replace("lowest_rank=\"4\"", "lowest_rank=\"-1\"");
    QTest::newRow("none merged") << bundleText({}, 0).replace("num_merged=\"1\"",
                                                              "num_merged=\"0\"");
}

void TestSelfProfilePoints::unsetBundleMergesNothing()
{
    QFETCH(QString, text);
    SelfProfilePoints other;
    QVERIFY(read(other, text, nullptr));
    SelfProfilePoints bundle = rankBundle(3, {"startup"});
    bundle.merge(other);
    // If the first row's bundle were merged like a normal one, the count would rise to 2 and the
    // lowest rank would drop from 3 to -1.
    QCOMPARE(bundle.numMerged(), quint64(1));
    QCOMPARE(bundle.lowestRank(), 3);
}

void TestSelfProfilePoints::addPointState()
{
    const QString text = QStringLiteral(
        "Invalid state in which to add an self-profile datapoint: mLowestRank=%1 mNumMerged=%2");
    SelfProfilePoints unset;
    try {
        unset.addPoint(point(0, "startup", 1));
        QFAIL("an unset bundle took a point");
    } catch (Exception *e) {
        QCOMPARE(e->getMessages().value(0), text.arg(-1).arg(0));
        QCOMPARE(codeOf(e), 21023);
    }
    // Both ranks come without points, yet they count: the lowest rank becomes 0 and the number
    // merged 2, and that state alone makes the bundle refuse points.
    SelfProfilePoints merged;
    merged.merge(rankBundle(1, {}));
    merged.merge(rankBundle(0, {}));
    try {
        merged.addPoints({point(0, "startup", 1), point(0, "sampling", 1)});
        QFAIL("a merged bundle took a point");
    } catch (Exception *e) {
        QCOMPARE(e->getMessages().value(0), text.arg(0).arg(2));
        QCOMPARE(codeOf(e), 21023);
    }
    QVERIFY(merged.points().isEmpty());

    SelfProfilePoints rank(0);
    QVERIFY(rank.addPoint(point(0, "startup", 1)));
    // A name that is already there returns false and keeps the first value, 1 rather than 7.
    QVERIFY(!rank.addPoint(point(0, "startup", 7)));
    QCOMPARE(rank.dataFor("startup").durationMs().sum(), SampleValue(1));
}

void TestSelfProfilePoints::addPointsGoesOn()
{
    SelfProfilePoints bundle(0);
    bundle.addPoint(point(0, "startup", 1));
    // The duplicate in the middle makes the result false but does not stop the adding: teardown
    // behind it still gets in, and startup keeps 1.
    QVERIFY(!bundle.addPoints(
        {point(0, "sampling", 2), point(0, "startup", 3), point(0, "teardown", 4)}));
    QCOMPARE(bundle.points(), QSet<QString>({"startup", "sampling", "teardown"}));
    QCOMPARE(bundle.dataFor("startup").durationMs().sum(), SampleValue(1));
}

void TestSelfProfilePoints::clearKeepsCounters()
{
    SelfProfilePoints bundle = rankBundle(6, {"startup"});
    bundle.clear();
    QVERIFY(bundle.points().isEmpty());
    QCOMPARE(bundle.numMerged(), quint64(1));
    QCOMPARE(bundle.lowestRank(), 6);
}

void TestSelfProfilePoints::roundTrip()
{
    SelfProfilePoints bundle;
    bundle.merge(rankBundle(1, {"startup", "sampling"}));
    bundle.merge(rankBundle(3, {"startup"}));
    SelfProfilePoints back;
    QString error;
    QVERIFY(read(back, written(bundle), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(back.numMerged(), quint64(2));
    QCOMPARE(back.lowestRank(), 1);
    QCOMPARE(back.points(), bundle.points());
    QCOMPARE(back.dataFor("startup").debuggerInitialRss(),
             bundle.dataFor("startup").debuggerInitialRss());
    QCOMPARE(back.dataFor("sampling").sysMemUsed(), bundle.dataFor("sampling").sysMemUsed());

    // Read from text, sys_mem_final is the system memory total.
    SelfProfilePoints single;
    // pointText() gives the statistic at index 7 the value 7, which is read as an unsigned whole
    // number.
    QVERIFY(read(single, bundleText(pointText("startup", 10)), nullptr));
    QCOMPARE(single.dataFor("startup").sysMemTotal().sum(), SampleValue(qulonglong(7)));
    QCOMPARE(single.dataFor("startup").sysMemTotal().name(), QStringLiteral("sys_mem_final"));
}

void TestSelfProfilePoints::brokenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // The test presets its message to "untouched", so that word means reading failed without
    // setting an error. The last column counts the points still held after the failure.
    QTest::addColumn<int>("points");

    QTest::newRow("nine statistics") << bundleText(pointText("startup", 9)) << "untouched" << 0;
    // The first point is complete and stays in the bundle, although the read as a whole fails.
    QTest::newRow("second point short")
        << bundleText(pointText("startup", 10) + pointText("sampling", 3), 2) << "untouched" << 1;
    QTest::newRow("other bundle")
        << bundleText({}, 0, "mpi_call_metrics")
        << "Unexpected bundle_name 'mpi_call_metrics' for element metric_bundle, was expecting "
           "self_profile_points"
        << 0;
    QTest::newRow("other element") << QStringLiteral("<bundle/>")
                                   << "Unexpected element bundle, was expecting metric_bundle" << 0;
    QTest::newRow("other type")
        << bundleText(pointText("startup", 10, "mpi_call_metric"))
        << "Unexpected type 'mpi_call_metric' for element metric_bundle_entry in self-profile "
           "datapoint, was expecting self_profile_point"
        << 0;
    // Two entries are announced and one is there, so the reader meets the bundle's own end tag,
    // which is why the message names metric_bundle.
    QTest::newRow("more announced")
        << bundleText(pointText("startup", 10), 2)
        << "Unexpected element metric_bundle in self-profile datapoint, was expecting "
           "metric_bundle_entry"
        << 1;
    // 300 characters end inside the second of the ten statistics, so no point is complete.
    QTest::newRow("cut short") << bundleText(pointText("startup", 10)).left(300) << "untouched"
                               << 0;
}

void TestSelfProfilePoints::brokenText()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, points);

    SelfProfilePoints bundle;
    QString message = "untouched";
    QVERIFY(!read(bundle, text, &message));
    QCOMPARE(message, error);
    QCOMPARE(bundle.points().size(), points);
}

QTEST_GUILESS_MAIN(TestSelfProfilePoints)
#include "tst_selfprofilepoints.moc"
