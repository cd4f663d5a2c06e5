/*
 * Follows MPI call statistics from one rank's bundle through merging, writing as XML and reading
 * back. Small helpers build bundles with known numbers or hand-made XML whose announced counts can
 * disagree with its content, and readFirst() places a reader on the first element before a lambda
 * reads from it. Fixed cases pin down the zeros added for missing functions, the histogram size
 * limits and the behaviour on broken text. Two seeded random tests then compare whole merges with
 * the same result reached another way, so a change to the merge has to keep ranks, counts and
 * floating-point bits alike.
 */
#include "common/protocol/exception.h"
#include "profiler/responses/mpicallmetrics.h"

#include <QtTest>

#include <QRandomGenerator>

#include <cstring>
#include <limits>

// MPI call statistics: one rank's bundles, their merge over ranks with zeros
// for ranks that lack a function, the histograms, and the XML form.
class TestMpiCallMetrics : public QObject
{
    Q_OBJECT

private slots:
    void mergeOverRanks();
    void unsetBundleMergesNothing_data();
    void unsetBundleMergesNothing();
    void functionOnlyIncomingGetsZeros();
    void addCallState();
    void clearKeepsCounters();
    void roundTrip();
    void unsetBundleText();
    void histogramLimits_data();
    void histogramLimits();
    void perRankHistogramData_data();
    void perRankHistogramData();
    void histogramsWithoutData();
    void histogramLayoutsDiffer();
    void hugeMergedCountGivesNoNegativeZeros();
    void entryCounts_data();
    void entryCounts();
    void brokenEntries_data();
    void brokenEntries();
    void entryWithoutHistogramsKeepsThem();
    void cutText_data();
    void cutText();
    void randomBundlesMergeAlike_data();
    void randomBundlesMergeAlike();
    void missingFunctionsMergeAsZeros_data();
    void missingFunctionsMergeAsZeros();
};

namespace {

// Three limits, four bins.
MPICallHistogram<unsigned long long> sizes(quint64 calls)
{
    // All calls fall into the first bin at 8 bytes each, which agrees with the bytes sent in
    // call(). For 3 calls the counts are 3, 0, 0, 0 and the byte totals 24, 0, 0, 0.
    return MPICallHistogram<unsigned long long>({64, 1024, 65536}, {calls, 0, 0, 0},
                                                {calls * 8, 0, 0, 0});
}

// Two limits make three bins, and the calls go into the middle one because 0.01 seconds lies
// between 0.001 and 0.1. For 3 calls its total is 0.03 seconds.
MPICallHistogram<double> times(quint64 calls)
{
    return MPICallHistogram<double>({0.001, 0.1}, {0, calls, 0}, {0.0, 0.01 * calls, 0.0});
}

// With 3 calls this gives 24 bytes sent, none received and 1.5 seconds. The seconds are chosen
// apart from the 0.01 per call in times(), so the time bins do not add up to them. With 0 calls
// the statistics are zero, but the histograms still have their limits.
MpiCallMetric call(int rank, const QString &name, int calls)
{
    return MpiCallMetric(rank, name, SampleValue(qulonglong(calls)),
                         SampleValue(qulonglong(8 * calls)), SampleValue(qulonglong(0)),
                         SampleValue(0.5 * calls), sizes(calls), times(calls));
}

// One rank's bundle with the given number of calls of each function.
MpiCallMetrics rankBundle(int rank, const QMap<QString, int> &functions)
{
    // The rank has to be given here: a default-constructed bundle is unset and throws on
    // addCall(), as addCallState() shows.
    MpiCallMetrics bundle(rank);
    for (auto it = functions.cbegin(); it != functions.cend(); ++it)
        bundle.addCall(call(rank, it.key(), it.value()));
    // The keys of a QMap are unique, so no addCall() above was refused as a duplicate and its
    // result can go unread.
    return bundle;
}

// No document start is written, so the text begins with the bundle's own element, just where
// readFirst() puts the reader.
QString written(const MpiCallMetrics &bundle)
{
    QString text;
    QXmlStreamWriter writer(&text);
    bundle.writeXml(writer);
    return text;
}

// Reads the first element of the text with read(reader, error).
template<typename F> bool readFirst(const QString &text, F read)
{
    // The callable gets the reader only; a test that wants the error message captures a string of
    // its own.
    QXmlStreamReader reader(text);
    // The outcome is not checked, so the callable runs even when there is no element at all. With
    // empty text, as in cutText(), it is the reading method that has to report failure.
    Response::readNextStartElement(reader);
    return read(reader);
}

// The announced number of bins is a string independent of the number of statistics really written,
// so a test can announce 2147483648 bins and write two. The same statistics go into both the
// counts and the totals.
QString histogramText(const QString &numBins, const QString &limits, int statistics)
{
    QString metrics;
    for (int i = 0; i < statistics; ++i)
        metrics += QStringLiteral("<metric name=\"\" num=\"1\" min=\"1\" max=\"1\" minRank=\"0\" "
                                  "maxRank=\"0\" sum=\"1\" exact=\"yes\" mean=\"1\" var=\"0\" "
                                  "M2=\"0\"/>");
    return QStringLiteral("<metric_histogram name=\"mpi_msg_size_hist\" num_bins=\"%1\" "
                          "hist_limits=\"%2\"><hist_bins>%3</hist_bins><bin_totals>%3</bin_totals>"
                          "</metric_histogram>")
        .arg(numBins, limits, metrics);
}

// A count of 3 gives "10,20,30": rising limits without repeats.
QString limitList(int count)
{
    QStringList limits;
    for (int i = 1; i <= count; ++i)
        limits.append(QString::number(i * 10));
    return limits.join(',');
}

// The attributes agree with each other as one value of 2 from rank 0: minimum, maximum, sum and
// mean are 2 and the variance is 0.
QString statisticText(const QString &name)
{
    return QStringLiteral("<metric name=\"%1\" num=\"1\" min=\"2\" max=\"2\" minRank=\"0\" "
                          "maxRank=\"0\" sum=\"2\" exact=\"yes\" mean=\"2\" var=\"0\" M2=\"0\"/>")
        .arg(name);
}

QString entryText(const QString &name, const QStringList &statistics, const QString &rest = {})
{
    QString body;
    for (const QString &statistic : statistics)
        body += statisticText(statistic);
    return QStringLiteral("<metric_bundle_entry type=\"mpi_call_metric\" name=\"%1\">%2%3"
                          "</metric_bundle_entry>")
        .arg(name, body, rest);
}

// The statistics in the order in which entryText() writes them; taking the first three leaves out
// time_secs.
const QStringList fourStatistics = {"num_calls", "bytes_sent", "bytes_recv", "time_secs"};

// The announced number of entries need not match the entries passed in. The merged count of 1 and
// lowest rank of 0 are fixed text, which tests change with replace() when they need other values.
QString bundleText(int numEntries, const QString &entries)
{
    return QStringLiteral("<metric_bundle bundle_name=\"mpi_call_metrics\" num_merged=\"1\" "
                          "lowest_rank=\"0\" num_entries=\"%1\">%2</metric_bundle>")
        .arg(numEntries)
        .arg(entries);
}

// Takes over the thrown exception and deletes it, so messages have to be read from it before this
// call.
int codeOf(Exception *e)
{
    const int code = e->getTraceAsNum();
    delete e;
    return code;
}

// A value's type and its 64 bits: doubles compare bit for bit.
QPair<int, quint64> bitsOf(const SampleValue &value)
{
    // Stays 0 for a value of any other type; such values are then told apart by the type in the
    // pair and not by their content.
    quint64 bits = 0;
    if (value.getDataType() == SampleValue::Double) {
        const double number = value.to_double();
        // Copying the bytes keeps differences that == hides, such as 0.0 against -0.0, and makes
        // two equal NaN patterns compare as equal.
        std::memcpy(&bits, &number, sizeof bits);
    } else if (value.getDataType() == SampleValue::Int64) {
        bits = quint64(value.to_int64_t());
    } else if (value.getDataType() == SampleValue::UInt64) {
        bits = value.to_uint64_t();
    }
    return qMakePair(value.getDataType(), bits);
}

} // namespace

void TestMpiCallMetrics::mergeOverRanks()
{
    // MPI_Send is on rank 0 alone. Merged forwards, the incoming bundle lacks it; merged
    // backwards, the merged bundle does. The two orders thus cover both places where zeros have to
    // be filled in.
    const MpiCallMetrics rank0 = rankBundle(0, {{"MPI_Send", 3}, {"MPI_Recv", 2}});
    const MpiCallMetrics rank1 = rankBundle(1, {{"MPI_Recv", 5}});

    MpiCallMetrics forward;
    forward.merge(rank0);
    forward.merge(rank1);
    QCOMPARE(forward.lowestRank(), 0);
    QCOMPARE(forward.numMerged(), quint64(2));
    QCOMPARE(forward.calls(), QSet<QString>({"MPI_Send", "MPI_Recv"}));

    const ScalarMetric send = forward.metricsFor("MPI_Send").numCalls();
    // Two values: the 3 calls of rank 0 and a zero for rank 1, which is therefore the rank of the
    // minimum.
    QCOMPARE(send.num(), quint64(2));
    QCOMPARE(send.min(), SampleValue(0));
    QCOMPARE(send.minRank(), 1);
    QCOMPARE(send.max(), SampleValue(3));
    QCOMPARE(send.maxRank(), 0);
    // Every bin counts rank 1 as well, with no calls.
    const auto hist = forward.metricsFor("MPI_Send").messageSizeHistogram();
    QVERIFY(hist.hasData());
    QCOMPARE(hist.bins().at(0).num(), quint64(2));
    QCOMPARE(hist.bins().at(0).max(), SampleValue(qulonglong(3)));

    MpiCallMetrics backward;
    backward.merge(rank1);
    backward.merge(rank0);
    // Rank 1 was merged first, so the lowest rank has to move down from 1 to 0 with the second
    // merge.
    QCOMPARE(backward.lowestRank(), 0);
    QCOMPARE(backward.numMerged(), quint64(2));
    const QStringList names = {"MPI_Send", "MPI_Recv"};
    for (const QString &name : names) {
        const MpiCallMetric a = forward.metricsFor(name);
        const MpiCallMetric b = backward.metricsFor(name);
        const QVector<ScalarMetric> left = {a.numCalls(), a.numBytesSent(), a.timeSeconds()};
        // Values, counts and sums must not depend on the order of merging. The ranks of minimum
        // and maximum are left out of this comparison.
        const QVector<ScalarMetric> right = {b.numCalls(), b.numBytesSent(), b.timeSeconds()};
        for (int i = 0; i < left.size(); ++i) {
            QCOMPARE(left[i].min(), right[i].min());
            QCOMPARE(left[i].max(), right[i].max());
            QCOMPARE(left[i].num(), right[i].num());
            QCOMPARE(left[i].sum(), right[i].sum());
        }
    }
}

void TestMpiCallMetrics::unsetBundleMergesNothing_data()
{
    // Each row spoils one of the two marks of a set bundle and leaves the other valid, so either
    // mark alone has to make the bundle count as unset.
    QTest::addColumn<QString>("text");
    QTest::newRow("lowest rank -1")
        << bundleText(0, {}).replace("lowest_rank=\"0\"", "lowest_rank=\"-1\"");
    QTest::newRow("none merged") << bundleText(0, {}).replace("num_merged=\"1\"",
                                                              "num_merged=\"0\"");
}

void TestMpiCallMetrics::unsetBundleMergesNothing()
{
    QFETCH(QString, text);
    MpiCallMetrics empty;
    // A null error pointer is allowed when the message is of no interest.
    QVERIFY(readFirst(text, [&](QXmlStreamReader &r) { return empty.readXml(r, nullptr); }));

    // Had the unset bundle been counted, the merged count would be 2, MPI_Send would have gained a
    // zero, and the lowest rank could have dropped below 4.
    MpiCallMetrics bundle = rankBundle(4, {{"MPI_Send", 1}});
    bundle.merge(empty);
    QCOMPARE(bundle.numMerged(), quint64(1));
    QCOMPARE(bundle.lowestRank(), 4);
    QCOMPARE(bundle.metricsFor("MPI_Send").numCalls().num(), quint64(1));
}

void TestMpiCallMetrics::functionOnlyIncomingGetsZeros()
{
    MpiCallMetrics bundle;
    bundle.merge(rankBundle(2, {{"MPI_Send", 1}}));
    bundle.merge(rankBundle(3, {{"MPI_Send", 1}}));
    // MPI_Bcast first turns up here, after two ranks were merged without it. It gets two zeros for
    // ranks 2 and 3 and then the 4 calls of rank 7: three values with the sum 4.
    bundle.merge(rankBundle(7, {{"MPI_Bcast", 4}}));

    const ScalarMetric bcast = bundle.metricsFor("MPI_Bcast").numCalls();
    QCOMPARE(bcast.num(), quint64(3));
    QCOMPARE(bcast.sum(), SampleValue(qulonglong(4)));
    QCOMPARE(bcast.minRank(), 2); // the zeros stand at the lowest rank
    const ScalarMetric send = bundle.metricsFor("MPI_Send").numCalls();
    QCOMPARE(send.num(), quint64(3));
    // Here the incoming bundle lacked the function, so the zero stands at that bundle's rank, 7,
    // while ranks 2 and 3 had one call each.
    QCOMPARE(send.minRank(), 7);
}

// A call can be added to a bundle that stands for one rank, but not to one that is unset or
// already merged from two. A refusal throws and names both counters in its message.
void TestMpiCallMetrics::addCallState()
{
    const QString text = QStringLiteral(
        "Invalid state in which to add an MPI call metric: mLowestRank=%1 mNumMerged=%2");
    MpiCallMetrics unset;
    try {
        unset.addCall(call(0, "MPI_Send", 1));
        QFAIL("an unset bundle took a call");
    } catch (Exception *e) {
        QCOMPARE(e->getMessages().value(0), text.arg(-1).arg(0));
        // This has to come after the message check, since codeOf() deletes the exception.
        QCOMPARE(codeOf(e), 21017);
    }
    QVERIFY(unset.calls().isEmpty());

    MpiCallMetrics merged;
    // A bundle without functions still counts as a merged rank. Two of them give a merged count of
    // 2 and a lowest rank of 0, the numbers expected in the message below.
    merged.merge(rankBundle(0, {}));
    merged.merge(rankBundle(1, {}));
    try {
        merged.addCall(call(0, "MPI_Send", 1));
        QFAIL("a merged bundle took a call");
    } catch (Exception *e) {
        QCOMPARE(e->getMessages().value(0), text.arg(0).arg(2));
        QCOMPARE(codeOf(e), 21017);
    }

    MpiCallMetrics rank(5);
    QVERIFY(rank.addCall(call(5, "MPI_Send", 1)));
    // A second entry for a name is refused by the return value and not by an exception, and the
    // first one stays: the sum below is 1, not 9.
    QVERIFY(!rank.addCall(call(5, "MPI_Send", 9)));
    QCOMPARE(rank.metricsFor("MPI_Send").numCalls().sum(), SampleValue(qulonglong(1)));
    // Asking for an unknown function gives a null metric and does not throw.
    QVERIFY(rank.metricsFor("MPI_Wait").isNull());
}

// Clearing drops the functions but not the identity of the bundle: it still stands for rank 3 with
// one rank merged.
void TestMpiCallMetrics::clearKeepsCounters()
{
    MpiCallMetrics bundle = rankBundle(3, {{"MPI_Send", 1}});
    bundle.clear();
    QVERIFY(bundle.calls().isEmpty());
    QCOMPARE(bundle.numMerged(), quint64(1));
    QCOMPARE(bundle.lowestRank(), 3);
}

void TestMpiCallMetrics::roundTrip()
{
    MpiCallMetrics bundle;
    // "collective" is on rank 0 alone, so the text also carries an entry in which a zero was
    // filled in by the merge.
    bundle.merge(rankBundle(0, {{"MPI_Send", 3}, {"collective", 1}}));
    bundle.merge(rankBundle(1, {{"MPI_Send", 4}}));

    MpiCallMetrics read;
    QString error;
    QVERIFY(
        readFirst(written(bundle), [&](QXmlStreamReader &r) { return read.readXml(r, &error); }));
    // Success must leave the error string empty as well as return true.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.numMerged(), quint64(2));
    QCOMPARE(read.lowestRank(), 0);
    QCOMPARE(read.calls(), bundle.calls());
    for (const QString &name : bundle.calls()) {
        const MpiCallMetric a = bundle.metricsFor(name);
        const MpiCallMetric b = read.metricsFor(name);
        QCOMPARE(b.numCalls(), a.numCalls());
        QCOMPARE(b.numBytesRecv(), a.numBytesRecv());
        QCOMPARE(b.timeSeconds(), a.timeSeconds());
        QCOMPARE(b.messageSizeHistogram().limits(), a.messageSizeHistogram().limits());
        QCOMPARE(b.messageSizeHistogram().bins(), a.messageSizeHistogram().bins());
        // Seconds are doubles: their text keeps them to its precision, and
        // the text alone decides the type read back.
        const QVector<ScalarMetric> readTotals = b.callTimeHistogram().binTotals();
        const QVector<ScalarMetric> totals = a.callTimeHistogram().binTotals();
        // Checked before the loop, which uses one index for both lists.
        QCOMPARE(readTotals.size(), totals.size());
        for (int i = 0; i < totals.size(); ++i) {
            QCOMPARE(readTotals[i].num(), totals[i].num());
            QCOMPARE(readTotals[i].maxRank(), totals[i].maxRank());
            // Converting both sides to double leaves the type out of the comparison, so a total
            // read back as an integer still matches.
            QCOMPARE(readTotals[i].max().to_double(), totals[i].max().to_double());
        }
        QCOMPARE(b.callTimeHistogram().name(), QStringLiteral("mpi_call_time_hist"));
        QVERIFY(b.callTimeHistogram().hasData());
    }
    // Written again it gives the same text.
    QCOMPARE(written(read).size(), written(bundle).size());
}

void TestMpiCallMetrics::unsetBundleText()
{
    // The lowest rank of -1 and merged count of 0 are the marks by which
    // unsetBundleMergesNothing() expects a bundle to be ignored, so an unset bundle stays unset
    // through its text.
    QCOMPARE(written(MpiCallMetrics()),
             QStringLiteral("<metric_bundle bundle_name=\"mpi_call_metrics\" num_merged=\"0\" "
                            "lowest_rank=\"-1\" num_entries=\"0\"/>"));
}

// The limits column matters only in rows that should be read; rows that fail leave it empty and
// the test does not look at it.
void TestMpiCallMetrics::histogramLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVector<unsigned long long>>("limits");

    QTest::newRow("three limits") << histogramText("4", "64,1024,65536", 4) << true << QString()
                                  << QVector<unsigned long long> {64, 1024, 65536};
    // Three announced bins call for 3 - 1 = 2 limits, but the text has three.
    QTest::newRow("one bin short")
        << histogramText("3", "64,1024,65536", 3) << false
        << "ScalarMetricHistogram: The number of histogram bin limits found (3) does not match "
           "the expected (2)"
        << QVector<unsigned long long>();
    // The limits are whole numbers, yet text in floating-point form has to be accepted for them:
    // 1e+06 reads as 1000000.
    QTest::newRow("exponent form") << histogramText("2", "1e+06", 2) << true << QString()
                                   << QVector<unsigned long long> {1000000};
    QVector<unsigned long long> most;
    for (int i = 1; i <= 31; ++i)
        most.append(i * 10);
    // The largest layout that can be read: 31 limits and 32 bins.
    QTest::newRow("31 limits") << histogramText("32", limitList(31), 32) << true << QString()
                               << most;
    // The counts agree, since 33 bins call for 32 limits, so it is the size alone that is refused.
    QTest::newRow("32 limits")
        << histogramText("33", limitList(32), 33) << false
        << "ScalarMetricHistogram: Unable to resize the histogram bin limits. 32 is not a valid "
           "size (may be too large or too small)"
        << QVector<unsigned long long>();
    // One more than the largest int. The expected number of limits is 2147483648 - 1 = 2147483647,
    // and the mismatch with the one limit found is reported before the bins are of interest.
    QTest::newRow("huge bin count")
        << histogramText("2147483648", "1", 2) << false
        << "ScalarMetricHistogram: The number of histogram bin limits found (1) does not match "
           "the expected (2147483647)"
        << QVector<unsigned long long>();
    // A negative limit does not fail the read; for the unsigned type it becomes 0 and does not
    // wrap to a huge number.
    QTest::newRow("negative limit")
        << histogramText("2", "-5", 2) << true << QString() << QVector<unsigned long long> {0};
    // Here the limits fit the three bins, but each list holds two statistics, so reading fails
    // when the third is wanted. The message speaks of the end of the XML although closing tags
    // still follow.
    QTest::newRow("too few bins") << histogramText("3", "1,2", 2) << false
                                  << "ScalarMetricHistogram: Unexpectedly reached end of XML"
                                  << QVector<unsigned long long>();
    QTest::newRow("not a histogram")
        << QStringLiteral("<hist/>") << false
        << "ScalarMetricHistogram: Trying to read a ScalarMetricHistogram from an element which "
           "is not a ScalarMetricHistogram: \"hist\""
        << QVector<unsigned long long>();
    // The attributes agree with each other; what is missing are the two child elements.
    QTest::newRow("bins missing") << QStringLiteral(
        "<metric_histogram name=\"x\" num_bins=\"2\" hist_limits=\"1\"/>")
                                  << false
                                  << "ScalarMetricHistogram: Unexpectedly reached end of XML"
                                  << QVector<unsigned long long>();
    QTest::newRow("other child")
        << QStringLiteral("<metric_histogram name=\"x\" num_bins=\"2\" hist_limits=\"1\">"
                          "<bins/></metric_histogram>")
        << false << "ScalarMetricHistogram: Expected \"hist_bins\" tag, but found \"bins\""
        << QVector<unsigned long long>();
}

void TestMpiCallMetrics::histogramLimits()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QVector<unsigned long long>, limits);

    ScalarMetricHistogram<unsigned long long> histogram;
    QString message;
    QCOMPARE(readFirst(text, [&](QXmlStreamReader &r) { return histogram.readXml(r, &message); }),
             ok);
    QCOMPARE(message, error);
    // After a failed read the histogram must not claim to have data, even when its limits were
    // already accepted.
    QCOMPARE(histogram.hasData(), ok);
    if (ok) {
        QCOMPARE(histogram.limits(), limits);
        // One bin more than limits, for the values beyond the last limit.
        QCOMPARE(histogram.numBins(), quint64(limits.size() + 1));
        QCOMPARE(histogram.name(), QStringLiteral("mpi_msg_size_hist"));
    }
}

// Being valid and having data are separate. Up to 29 limits give both, 30 and 31 give a valid
// layout without data, and 32 give neither. This differs from reading text, where
// histogramLimits() expects data with 31 limits too.
void TestMpiCallMetrics::perRankHistogramData_data()
{
    QTest::addColumn<int>("limits");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("data");

    QTest::newRow("none") << 0 << false << false;
    QTest::newRow("1") << 1 << true << true;
    QTest::newRow("29") << 29 << true << true;
    QTest::newRow("30") << 30 << true << false;
    QTest::newRow("31") << 31 << true << false;
    QTest::newRow("32") << 32 << false << false;
}

void TestMpiCallMetrics::perRankHistogramData()
{
    QFETCH(int, limits);
    QFETCH(bool, valid);
    QFETCH(bool, data);

    QVector<double> bounds;
    for (int i = 0; i < limits; ++i)
        bounds.append(i + 1);
    // Fewer counts than bins: the missing ones read as none.
    const MPICallHistogram<double> input(bounds, {2}, {0.5});
    const ScalarMetricHistogram<double> histogram(3, "mpi_call_time_hist", input);
    QCOMPARE(histogram.isValid(), valid);
    QCOMPARE(histogram.hasData(), data);
    // The number of bins follows from being valid, not from having data: 30 limits still report 31
    // bins, and 32 limits report none.
    QCOMPARE(histogram.numBins(), quint64(valid ? limits + 1 : 0));
    // The bins are looked at only where data is expected, since at(0) and last() need a list that
    // is not empty.
    if (data) {
        QCOMPARE(histogram.bins().at(0).sum(), SampleValue(qulonglong(2)));
        QCOMPARE(histogram.bins().at(0).minRank(), 3);
        QCOMPARE(histogram.binTotals().at(0).sum(), SampleValue(0.5));
        // The input named one count, so the last bin was filled in with zero. Every row with data
        // has at least two bins, so this is never the bin holding the 2.
        QCOMPARE(histogram.bins().last().sum(), SampleValue(qulonglong(0)));
    }
}

void TestMpiCallMetrics::histogramsWithoutData()
{
    // With 30 limits the layout is valid but carries no data, as perRankHistogramData() shows;
    // that the limits are all equal plays no part here.
    const MPICallHistogram<double> tooMany(QVector<double>(30, 1.0), {}, {});
    ScalarMetricHistogram<double> mine(1, "mpi_call_time_hist", tooMany);
    const ScalarMetricHistogram<double> other(2, "mpi_call_time_hist", tooMany);
    mine.merge(other);
    QVERIFY(!mine.hasData());

    // Entries of such histograms write only the name and read back alike.
    MpiCallMetrics bundle(0);
    // Two ways of having no data meet in one entry: a default-constructed size histogram and a
    // time histogram with too many limits.
    bundle.addCall(MpiCallMetric(0, "MPI_Send", SampleValue(1), SampleValue(1), SampleValue(1),
                                 SampleValue(1.0), MPICallHistogram<unsigned long long>(),
                                 tooMany));
    const QString text = written(bundle);
    // The bare element has neither num_bins nor child elements, so the reader has to accept it as
    // an empty histogram inside an entry.
    QVERIFY(text.contains("<metric_histogram name=\"mpi_msg_size_hist\"/>"));
    QVERIFY(text.contains("<metric_histogram name=\"mpi_call_time_hist\"/>"));
    MpiCallMetrics read;
    QVERIFY(readFirst(text, [&](QXmlStreamReader &r) { return read.readXml(r, nullptr); }));
    const MpiCallMetric entry = read.metricsFor("MPI_Send");
    QVERIFY(!entry.messageSizeHistogram().hasData());
    QCOMPARE(entry.messageSizeHistogram().name(), QStringLiteral("mpi_msg_size_hist"));
    QCOMPARE(entry.callTimeHistogram().name(), QStringLiteral("mpi_call_time_hist"));
}

void TestMpiCallMetrics::histogramLayoutsDiffer()
{
    ScalarMetricHistogram<unsigned long long> mine(0, "mpi_msg_size_hist", sizes(2));
    const ScalarMetricHistogram<unsigned long long> other(
        1, "mpi_msg_size_hist", MPICallHistogram<unsigned long long>({8}, {1, 1}, {4, 16}));
    // Has to come before the merge. Qt Test also fails the test if the announced warning does not
    // appear, so this checks the text of the warning too.
    QTest::ignoreMessage(
        QtWarningMsg, "Not merging MPI call histogram \"mpi_msg_size_hist\": 4 bins cannot take 2");
    mine.merge(other);
    QCOMPARE(mine.numBins(), quint64(4));
    // Both bins still hold one value, so the refused merge changed nothing, not even in the bins
    // that exist on both sides.
    QCOMPARE(mine.bins().at(0).num(), quint64(1));
    QCOMPARE(mine.bins().at(1).num(), quint64(1));
}

void TestMpiCallMetrics::hugeMergedCountGivesNoNegativeZeros()
{
    // 2^32 + 5 ranks as an int would be 5; past the int range it is held.
    MpiCallMetrics many;
    // The bundle read here has no functions, so merging it has to supply zeros for MPI_Send on
    // behalf of all its ranks.
    QVERIFY(readFirst(bundleText(0, {}).replace("num_merged=\"1\"", "num_merged=\"4294967301\""),
                      [&](QXmlStreamReader &r) { return many.readXml(r, nullptr); }));
    MpiCallMetrics bundle = rankBundle(9, {{"MPI_Send", 1}});
    bundle.merge(many);
    // The bundle's own counter is 64 bits wide and is not held: 4294967301 + 1 = 4294967302.
    QCOMPARE(bundle.numMerged(), quint64(4294967302ULL));
    // The zeros are held at 2147483647, and rank 9's own value makes it 2147483648. Cut down to an
    // int, the count would have been 5 and the result 6.
    QCOMPARE(bundle.metricsFor("MPI_Send").numCalls().num(),
             quint64(std::numeric_limits<int>::max()) + 1);
}

void TestMpiCallMetrics::entryCounts_data()
{
    QTest::addColumn<int>("numEntries");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("entries");

    // Reading stops after the announced number, so the second entry in the text is left alone and
    // this is no error.
    QTest::newRow("fewer announced") << 1 << true << QString() << 1;
    QTest::newRow("as many") << 2 << true << QString() << 2;
    // Looking for a third entry, the reader meets the end of the bundle, which is why the message
    // names metric_bundle as the unexpected element. The two entries already read are kept.
    QTest::newRow("more announced")
        << 3 << false
        << "Unexpected element metric_bundle in MPI call metric, was expecting metric_bundle_entry"
        << 2;
    // This has to end at the same place as the row above, so the announced number must not be
    // taken as a size to rely on.
    QTest::newRow("2^31 - 1 announced")
        << std::numeric_limits<int>::max() << false
        << "Unexpected element metric_bundle in MPI call metric, was expecting metric_bundle_entry"
        << 2;
    // A negative number reads as no entries at all and succeeds.
    QTest::newRow("negative") << -4 << true << QString() << 0;
}

void TestMpiCallMetrics::entryCounts()
{
    QFETCH(int, numEntries);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(int, entries);

    const QString text = bundleText(
        numEntries, entryText("MPI_Send", fourStatistics) + entryText("MPI_Recv", fourStatistics));
    MpiCallMetrics bundle;
    QString message;
    QCOMPARE(readFirst(text, [&](QXmlStreamReader &r) { return bundle.readXml(r, &message); }), ok);
    QCOMPARE(message, error);
    QCOMPARE(bundle.calls().size(), entries);
    // The counters come from the bundle's attributes, so they are set even in the rows whose
    // entries fail.
    QCOMPARE(bundle.numMerged(), quint64(1));
}

void TestMpiCallMetrics::brokenEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("error");

    // The read fails but leaves the message alone, which is why the test starts with a text of its
    // own and expects to find it again.
    QTest::newRow("three statistics")
        << entryText("MPI_Send", fourStatistics.mid(0, 3)) << "untouched";
    // The reader has reached the closing tag of the entry when the first statistic is wanted, so
    // the message names the entry's element.
    QTest::newRow("no statistics") << entryText("MPI_Send", {})
                                   << "Not in a ScalarMetric XML element: \"metric_bundle_entry\"";
    QTest::newRow("other type")
        << entryText("MPI_Send", fourStatistics).replace("mpi_call_metric", "mpi_call")
        << "Unexpected type 'mpi_call' for element metric_bundle_entry in MPI call metric, was "
           "expecting mpi_call_metric";
    QTest::newRow("other element")
        << QStringLiteral("<entry/>")
        << "Unexpected element entry in MPI call metric, was expecting metric_bundle_entry";
}

void TestMpiCallMetrics::brokenEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, error);

    MpiCallMetrics bundle;
    // Not empty on purpose: a message that was never written can be told from one that was set to
    // nothing.
    QString message = "untouched";
    QVERIFY(!readFirst(bundleText(1, entry),
                       [&](QXmlStreamReader &r) { return bundle.readXml(r, &message); }));
    QCOMPARE(message, error);
}

void TestMpiCallMetrics::entryWithoutHistogramsKeepsThem()
{
    MpiCallMetric entry = call(0, "MPI_Send", 2);
    // The text has the four statistics but no histograms. That is no error, and the histograms the
    // entry had before have to survive.
    QVERIFY(readFirst(entryText("MPI_Send", fourStatistics),
                      [&](QXmlStreamReader &r) { return entry.readXml(r, nullptr); }));
    QCOMPARE(entry.numCalls().sum(), SampleValue(2));
    QVERIFY(entry.messageSizeHistogram().hasData());
    // The 2 in this bin comes from sizes(2) in the entry built above; the text holds no bins.
    QCOMPARE(entry.messageSizeHistogram().bins().at(0).sum(), SampleValue(qulonglong(2)));
}

void TestMpiCallMetrics::cutText_data()
{
    QTest::addColumn<int>("length");
    MpiCallMetrics bundle;
    bundle.merge(rankBundle(0, {{"MPI_Send", 3}}));
    bundle.merge(rankBundle(1, {{"MPI_Recv", 4}}));
    const int size = written(bundle).size();
    // The lengths run from no text at all to the loss of the closing bracket alone, with cuts in
    // the start tag and among the entries between them.
    for (int length : {0, 20, size / 4, size / 2, size - 40, size - 1})
        QTest::newRow(qPrintable(QString::number(length))) << length;
}

void TestMpiCallMetrics::cutText()
{
    QFETCH(int, length);
    MpiCallMetrics bundle;
    // Built just as in the _data slot, so the lengths worked out there fit this text.
    bundle.merge(rankBundle(0, {{"MPI_Send", 3}}));
    bundle.merge(rankBundle(1, {{"MPI_Recv", 4}}));
    const QString text = written(bundle).left(length);
    MpiCallMetrics read;
    QString message;
    // Only the failure is checked, because the message depends on where the cut falls.
    QVERIFY(!readFirst(text, [&](QXmlStreamReader &r) { return read.readXml(r, &message); }));
}

// Bundles of random functions and values merged as they are made (names
// sharing their text) and as read back from their text (names of their
// own) give the same text; the function every rank has holds, bit for bit,
// what merging the ranks' own statistics gives.
void TestMpiCallMetrics::randomBundlesMergeAlike_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("missing"); // per cent of functions a rank leaves out
    QTest::newRow("every function on every rank") << quint32(1) << 0;
    QTest::newRow("every function, other values") << quint32(7) << 0;
    QTest::newRow("some functions missing") << quint32(3) << 20;
    QTest::newRow("many functions missing") << quint32(5) << 60;
}

void TestMpiCallMetrics::randomBundlesMergeAlike()
{
    QFETCH(quint32, seed);
    QFETCH(int, missing);
    // A fixed seed gives the same draws on every run, so a failing row can be repeated.
    QRandomGenerator random(seed);
    const QStringList names = {"MPI_Send", "MPI_Recv", "MPI_Bcast", "MPI_Allreduce",
                               "MPI_Wait", "point-to-point", "collective"};
    // Function 0 is on every rank.
    QVector<ScalarMetric> calls;
    QVector<ScalarMetric> seconds;
    MpiCallMetrics shared;
    MpiCallMetrics read;
    for (int rank = 0; rank < 40; ++rank) {
        MpiCallMetrics bundle(rank);
        for (int f = 0; f < names.size(); ++f) {
            // Function 0 skips the draw altogether. With missing at 0 the comparison is never
            // true, since the draw is at least 0.
            if (f > 0 && int(random.bounded(100)) < missing)
                continue;
            // Zeros now and then, so that zeros meet zeros.
            const quint64 n = random.bounded(4) == 0 ? 0 : random.bounded(100000);
            // Seconds in steps of 1/4096, which the text carries exactly.
            const double time = n == 0 ? 0.0 : double(random.bounded(3 * 4096)) / 4096.0;
            QVector<quint64> counts(4, 0);
            QVector<unsigned long long> byteTotals(4, 0);
            QVector<double> timeTotals(3, 0.0);
            // All calls go into one random bin. The bytes below go into bin 0 regardless, and the
            // seconds into a bin drawn separately: the merge treats counts and totals as
            // independent numbers, so they need not fit each other.
            counts[int(random.bounded(4))] = n;
            byteTotals[0] = n * 8;
            timeTotals[int(random.bounded(3))] = time;
            const MPICallHistogram<unsigned long long> sizeHistogram({64, 1024, 65536}, counts,
                                                                     byteTotals);
            // Two limits take three bins, so the fourth count is cut off. If the calls were drawn
            // into that one, the time histogram counts none.
            const MPICallHistogram<double> timeHistogram({0.001, 0.1}, counts.mid(0, 3),
                                                         timeTotals);
            bundle.addCall(MpiCallMetric(rank, names.at(f), SampleValue(qulonglong(n)),
                                         SampleValue(qulonglong(8 * n)),
                                         SampleValue(qulonglong(n / 2)), SampleValue(time),
                                         sizeHistogram, timeHistogram));
            if (f == 0) {
                // The same value as in the bundle, kept as a statistic of its own, so that the
                // expected result can be merged without any bundle.
                calls.append(ScalarMetric(rank, QStringLiteral("num_calls"),
                                          SampleValue(qulonglong(n))));
                seconds.append(ScalarMetric(rank, QStringLiteral("time_secs"), SampleValue(time)));
            }
        }
        // The same bundle goes two ways from here: straight into one sum, and through its text
        // into the other.
        shared.merge(bundle);
        MpiCallMetrics again;
        QString error;
        QVERIFY(readFirst(written(bundle), [&](QXmlStreamReader &reader) {
            return again.readXml(reader, &error);
        }));
        read.merge(again);
    }
    // Comparing the whole text also covers the order of the entries, the histograms and the
    // bundle's counters.
    QCOMPARE(written(read), written(shared));

    ScalarMetric expectedCalls = calls.first();
    ScalarMetric expectedSeconds = seconds.first();
    // Merged in rank order like the bundles. Rounding in the mean and in m2 depends on that order,
    // so another one could differ in the last bits. Function 0 is never left out, so both lists
    // hold 40 values.
    for (int i = 1; i < calls.size(); ++i) {
        expectedCalls.merge(calls.at(i));
        expectedSeconds.merge(seconds.at(i));
    }
    const MpiCallMetric first = shared.metricsFor(names.first());
    const QPair<ScalarMetric, ScalarMetric> pairs[] = {{first.numCalls(), expectedCalls},
                                                       {first.timeSeconds(), expectedSeconds}};
    for (const auto &pair : pairs) {
        const ScalarMetric &merged = pair.first;
        const ScalarMetric &expected = pair.second;
        QCOMPARE(merged.num(), expected.num());
        // With zeros on several ranks the minimum is often a tie, so this also fixes which of the
        // tied ranks is kept.
        QCOMPARE(merged.minRank(), expected.minRank());
        QCOMPARE(merged.maxRank(), expected.maxRank());
        QCOMPARE(bitsOf(merged.min()), bitsOf(expected.min()));
        QCOMPARE(bitsOf(merged.max()), bitsOf(expected.max()));
        QCOMPARE(bitsOf(merged.sum()), bitsOf(expected.sum()));
        QCOMPARE(bitsOf(merged.mean()), bitsOf(expected.mean()));
        QCOMPARE(bitsOf(merged.m2()), bitsOf(expected.m2()));
    }
}

void TestMpiCallMetrics::missingFunctionsMergeAsZeros_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("missing"); // per cent of functions a rank leaves out
    QTest::addColumn<int>("functions");
    // With nothing missing, every function is on both sides from the second rank on and no zeros
    // are filled in.
    QTest::newRow("none missing") << quint32(11) << 0 << 12;
    QTest::newRow("a few missing") << quint32(12) << 10 << 12;
    QTest::newRow("half missing") << quint32(13) << 50 << 12;
    // With 85 per cent left out, many functions first appear at a late rank, which exercises the
    // zeros for the ranks before them.
    QTest::newRow("most missing") << quint32(14) << 85 << 30;
    QTest::newRow("many functions, some missing") << quint32(15) << 25 << 60;
}

// Per function, the merge of every rank's entry, one rank at a time, as a
// job's bundle merges them: a rank lacking the function counts as one zero
// at its rank, and the ranks before the function's first entry as zeros at
// the lowest of them. Bundles lacking functions, lacking none, or holding
// ones the merged bundle lacks take different ways through the merge.
void TestMpiCallMetrics::missingFunctionsMergeAsZeros()
{
    QFETCH(quint32, seed);
    QFETCH(int, missing);
    QFETCH(int, functions);
    QRandomGenerator random(seed);
    QStringList names;
    for (int f = 0; f < functions; ++f)
        names.append(QStringLiteral("MPI_Function_%1").arg(f));
    // Holds the expected entry per function, built by merging single entries only, so it does not
    // rely on how bundles are merged.
    QMap<QString, MpiCallMetric> model;
    MpiCallMetrics merged;
    const int ranks = 30;
    for (int rank = 0; rank < ranks; ++rank) {
        MpiCallMetrics bundle(rank);
        QSet<QString> present;
        for (const QString &name : names) {
            if (int(random.bounded(100)) < missing)
                continue;
            const int calls = random.bounded(3) == 0 ? 0 : int(random.bounded(1000));
            bundle.addCall(call(rank, name, calls));
            present.insert(name);
            // A function first seen at rank 5 starts as five zeros at rank 0, for ranks 0 to 4,
            // and then takes in rank 5's entry. At rank 0 there is nobody before it, so the entry
            // itself is the start.
            if (!model.contains(name)) {
                MpiCallMetric first = rank == 0 ? call(rank, name, calls)
                                                : MpiCallMetric(0, name, rank);
                if (rank > 0)
                    first.merge(call(rank, name, calls));
                model.insert(name, first);
            } else {
                model[name].merge(call(rank, name, calls));
            }
        }
        // Runs after the rank's own entries are in. A function added to the model in this round is
        // also in present, so it does not get a zero on top of its value.
        for (auto it = model.begin(); it != model.end(); ++it) {
            if (!present.contains(it.key()))
                it->merge(MpiCallMetric(rank, it.key(), 1));
        }
        merged.merge(bundle);
    }
    QCOMPARE(merged.numMerged(), quint64(ranks));
    // A function that no rank drew is in neither of the two, so the sizes are compared with each
    // other and not with the number of names.
    QCOMPARE(merged.calls().size(), model.size());
    for (auto it = model.cbegin(); it != model.cend(); ++it) {
        QString expected;
        QString actual;
        QXmlStreamWriter expectedWriter(&expected);
        QXmlStreamWriter actualWriter(&actual);
        it->writeXml(expectedWriter);
        merged.metricsFor(it.key()).writeXml(actualWriter);
        // The text of an entry carries its statistics and both histograms, so one comparison
        // covers them together.
        QCOMPARE(actual, expected);
    }
}

QTEST_GUILESS_MAIN(TestMpiCallMetrics)
#include "tst_mpicallmetrics.moc"
