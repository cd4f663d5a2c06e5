/*
 * Builds answer texts with the SamplerDouble::EndOfRun helpers, reads them through the response
 * factory, merges them as ranks or nodes and checks the getters and the written XML. The path is
 * made() for one text and mergedOver() for a list, which folds later answers into the first.
 * Golden strings fix attribute order, number format and types of content, after compact() and
 * entriesInOrder() have removed layout and hash order. initTestCase must register the plug-in
 * before a text can become a typed answer. Further tests give broken or mismatched input and
 * expect a failed read or merge.
 */
#include "profiler/responses/endofrunresponses.h"

#include "common/protocol/responsefactory.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmetricscollectedattheendresponse.h"
#include "profiler/responses/sendmpicommmatrixresponse.h"
#include "testing/samplerdouble.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

using namespace SamplerDouble::EndOfRun;

namespace {

// An answer text as the factory makes it, with the plug-in registered.
template<typename T>
std::unique_ptr<T> made(const QString &text)
{
    // The factory hands out a raw pointer, and holding it at once means an answer of another type
    // is deleted on the early return. A null answer takes the same way out, since dynamic_cast of
    // null is null.
    std::unique_ptr<Response> answer(ResponseFactory::getFactory()->createResponse(text));
    T *typed = dynamic_cast<T *>(answer.get());
    if (!typed)
        return nullptr;
    // Ownership moves to the typed pointer, so the first one has to let go or the answer would be
    // deleted twice. The result can still be an answer for which isNull() is true, and callers
    // check for both.
    answer.release();
    return std::unique_ptr<T>(typed);
}

// The ranks' answers merged as an action merges them: into the first.
template<typename T>
std::unique_ptr<T> mergedOver(const QStringList &texts)
{
    // An empty list gives an empty text instead of an access out of range.
    std::unique_ptr<T> merged = made<T>(texts.value(0));
    if (!merged || merged->isNull())
        return nullptr;
    for (int i = 1; i < texts.size(); ++i) {
        const std::unique_ptr<T> next = made<T>(texts.at(i));
        // One unreadable answer or refused merge drops everything merged so far. A null result
        // therefore means that some step failed, and the tests verify the pointer before they use
        // it.
        if (!next || next->isNull() || !merged->merge(nullptr, next.get()))
            return nullptr;
    }
    return merged;
}

// Written text without the writer's indentation, attributes in their order.
QString compact(const QString &text)
{
    // Only white space between a closing and an opening bracket is removed, so blanks inside
    // attribute values survive. The replacement works on a copy because replace() changes the
    // string in place.
    static const QRegularExpression blanks(QStringLiteral(">\\s+<"));
    return QString(text).replace(blanks, QStringLiteral("><")).trimmed();
}

// Bundles write their entries in hash order, which differs from run to run:
// each run of consecutive entries is put in text order, so that by kind and
// name.
QString entriesInOrder(const QString &text)
{
    // The outer pattern takes a whole run of neighbouring entries and the inner one splits it.
    // Both match as little as possible up to an end tag, so one entry cannot swallow the next.
    // Entries of different bundles are in different runs and never change places.
    static const QRegularExpression run(
            QStringLiteral("(?:<metric_bundle_entry .*?</metric_bundle_entry>)+"));
    static const QRegularExpression entry(
            QStringLiteral("<metric_bundle_entry .*?</metric_bundle_entry>"));
    QString ordered;
    // This is the offset of the first character not yet copied. Text between two runs is copied as
    // it stands, and a text without entries comes back unchanged.
    int done = 0;
    for (auto runs = run.globalMatch(text); runs.hasNext();) {
        const QRegularExpressionMatch found = runs.next();
        QStringList entries;
        for (auto each = entry.globalMatch(found.captured()); each.hasNext();)
            entries.append(each.next().captured());
        entries.sort();
        ordered += text.mid(done, found.capturedStart() - done) + entries.join(QString());
        done = found.capturedEnd();
    }
    return ordered + text.mid(done);
}

// The tag is left open on purpose: callers add further attributes, ">" with a body, or "/>" for an
// empty answer.
const QString responseStart = QStringLiteral("<response name=\"%1\" rns=\"lum\" mergeAllRequired=\"yes\"");

} // namespace

// Each test makes its own answers. What they share is the factory registration from initTestCase,
// so no test depends on another one having run.
class TestEndOfRunResponses : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name once, before the first test.
    void initTestCase();
    void samplesMerge_data();
    void samplesMerge();
    void samplesReadErrors_data();
    void samplesReadErrors();
    void unmergeableSamplesAreRefused();
    void emptyTemplateAddsNoRank();
    void metricErrorsMerge();
    void metricErrorsRepeatReplaces();
    void metricErrorsBadChild();
    void unknownBundlesAreSkipped();
    void brokenBundleFails();
    void endMarkers();
    void speBundleName();
    void speTableBlocksOverRanks();
    void endOfRunBundlesOverRanks();
    void endOfRunBundlesRoundTrip();
    void brokenBundleMergeIsRefused();
    void matricesOverNodes();
    void matrixIndicators_data();
    void matrixIndicators();
    void missingMatrixFails();
    void matrixCounts_data();
    void matrixCounts();
    void takingMatrices();
};

void TestEndOfRunResponses::initTestCase()
{
    // The factory is given a pointer to the plug-in, so the plug-in is static and outlives this
    // function for the tests that follow.
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestEndOfRunResponses::samplesMerge_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<QString>("golden");
    // Equal values leave both extremes with rank 0, the first that had them, and M2 at 0.
    QTest::newRow("alike") << qint64(1000) << qint64(1000)
                           << "<metric name=\"num_samples\" num=\"2\" min=\"1000\" max=\"1000\" "
                              "minRank=\"0\" maxRank=\"0\" sum=\"2000\" exact=\"yes\" mean=\"1000\" "
                              "var=\"0\" M2=\"0\"/>";
    // The mean of 900 and 1100 is 1000. Each lies 100 away, so M2 is 2 * 10000 = 20000, and the
    // variance divides that by the count of 2.
    QTest::newRow("different") << qint64(900) << qint64(1100)
                               << "<metric name=\"num_samples\" num=\"2\" min=\"900\" max=\"1100\" "
                                  "minRank=\"0\" maxRank=\"1\" sum=\"2000\" exact=\"yes\" "
                                  "mean=\"1000\" var=\"10000\" M2=\"20000\"/>";
}

void TestEndOfRunResponses::samplesMerge()
{
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(QString, golden);
    // The answers are merged in list order, rank 1 into rank 0, which is what puts minRank and
    // maxRank where the golden text has them.
    const auto merged = mergedOver<SendSamplesResponse>({samples(0, first), samples(1, second)});
    QVERIFY(merged);
    QVERIFY(merged->isMergeAllRequired());
    // A single value stands for all ranks only if they agree, so it is read in that case alone.
    // Otherwise the extremes have to differ.
    if (first == second)
        QCOMPARE(merged->numSamples().singleValue().to_int64_t(), first);
    else
        QVERIFY(merged->numSamples().min() != merged->numSamples().max());
    QCOMPARE(compact(merged->toString()),
             responseStart.arg("lum_send_samples_response") + ">" + golden + "</response>");
}

void TestEndOfRunResponses::samplesReadErrors_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    // An unknown child is skipped with everything nested in it, and the metric after it is still
    // read.
    QTest::newRow("unknown child") << "<later a=\"1\"><x/></later><metric name=\"num_samples\" "
                                      "num=\"1\" min=\"7\" max=\"7\" mean=\"7\"/>"
                                   << true << QString();
    // A metric element is not skipped like an unknown child: its name has to match, or the read
    // fails.
    QTest::newRow("another metric")
            << "<metric name=\"cpu\" num=\"1\"/>" << false
            << "Metric names do not match in readXml: num_samples != cpu";
    // The text ends inside the unknown child, so the reader fails while skipping it and never gets
    // to a metric.
    QTest::newRow("cut child") << "<later><x/>" << false << "failed to read later end element";
}

void TestEndOfRunResponses::samplesReadErrors()
{
    QFETCH(QString, body);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    // The row that ends in "<x/>" stands for a cut answer, so it is left without the closing tag
    // the other rows get.
    const QString text = "<response name=\"lum_send_samples_response\" rns=\"lum\">" + body
            + (body.endsWith("<x/>") ? QString() : QStringLiteral("</response>"));
    QXmlStreamReader reader(text);
    // readXml expects the reader to stand on the response element already, so the test moves it
    // there first.
    reader.readNextStartElement();
    SendSamplesResponse response;
    QString message;
    // The message is compared only for the rows that fail, and the value only for the one that
    // succeeds.
    QCOMPARE(response.readXml(reader, &message), ok);
    if (ok)
        QCOMPARE(response.numSamples().singleValue().to_int64_t(), qint64(7));
    else
        QCOMPARE(message, error);
}

void TestEndOfRunResponses::unmergeableSamplesAreRefused()
{
    // The text is written by hand because the statistic needs a histogram with a chosen number of
    // bins. Both ranks have the same value and range, 0 to 2000, and differ only in having 2 or 3
    // bins.
    const auto withBins = [](int rank, int bins) {
        ScalarMetric count(rank, "num_samples", SampleValue(qlonglong(1000)));
        count.calculateSingleRankHistogram(bins, rank, SampleValue(qlonglong(0)),
                                           SampleValue(qlonglong(2000)));
        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeStartElement("response");
        writer.writeAttribute("name", "lum_send_samples_response");
        writer.writeAttribute("rns", "lum");
        count.writeXml(writer);
        writer.writeEndElement();
        return text;
    };
    const auto first = made<SendSamplesResponse>(withBins(0, 2));
    const auto second = made<SendSamplesResponse>(withBins(1, 3));
    QVERIFY(first && !first->isNull() && second && !second->isNull());
    // The expected warning has to be announced before the call that prints it. The test also fails
    // if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bins do not match"));
    QVERIFY(!first->merge(nullptr, second.get()));
    // The count is still 1, so the refused merge has not let the second rank in.
    QCOMPARE(first->numSamples().num(), quint64(1));
}

void TestEndOfRunResponses::emptyTemplateAddsNoRank()
{
    // A default answer has the metric's name but a count of 0. After two ranks the count is 2, not
    // 3, and the exact value is still 1000, so the template has not been taken for a rank with a
    // zero.
    SendSamplesResponse merged;
    QCOMPARE(merged.numSamples().num(), quint64(0));
    QCOMPARE(merged.numSamples().name(), QStringLiteral("num_samples"));
    for (int rank = 0; rank < 2; ++rank) {
        const auto answer = made<SendSamplesResponse>(samples(rank, 1000));
        QVERIFY(answer && merged.merge(nullptr, answer.get()));
    }
    QCOMPARE(merged.numSamples().num(), quint64(2));
    QVERIFY(merged.numSamples().hasExactValue());
    QCOMPARE(merged.numSamples().singleValue().to_int64_t(), qint64(1000));
}

void TestEndOfRunResponses::metricErrorsMerge()
{
    // Ranks 0 and 1 report the same error 3 for "cycles", which becomes one entry with the rank
    // list "0-1". The warning 4 comes from rank 1 alone and stays an entry of its own.
    const MetricErrorText shared{"cycles", 3, "metric_error", "not counted"};
    const MetricErrorText other{"cycles", 4, "metric_warning", "multiplexed"};
    const auto merged = mergedOver<SendMetricErrorsResponse>(
            {metricErrors(0, {shared}), metricErrors(1, {shared, other}),
             metricErrors(2, {{"bytes", 1, "metric_error", "no device"}})});
    QVERIFY(merged);
    const SendMetricErrorsResponse::Errors errors = merged->getErrorMessages();
    // The metrics come in name order, not in order of arrival: "bytes" is first although only the
    // last rank reported it. The written text below has the same order.
    QCOMPARE(errors.keys(), QStringList({"bytes", "cycles"}));
    const MetricError both = errors["cycles"][MetricError::Error][3];
    QCOMPARE(both.getRankSet().toPaddedString(0), QStringLiteral("0-1"));
    QCOMPARE(errors["cycles"][MetricError::Warning][4].getRankSet().toPaddedString(0),
             QStringLiteral("1"));
    QCOMPARE(compact(merged->toString()),
             responseStart.arg("lum_metric_errors_response")
                     + "><metric_error metric_id=\"bytes\" error_id=\"1\" error_type=\"metric_error\" "
                       "message=\"no device\" rank_list=\"2\"/>"
                       "<metric_error metric_id=\"cycles\" error_id=\"3\" "
                       "error_type=\"metric_error\" message=\"not counted\" rank_list=\"0-1\"/>"
                       "<metric_error metric_id=\"cycles\" error_id=\"4\" "
                       "error_type=\"metric_warning\" message=\"multiplexed\" rank_list=\"1\"/>"
                       "</response>");
}

void TestEndOfRunResponses::metricErrorsRepeatReplaces()
{
    // Both errors have the same metric, type and id, so they share one place and the later message
    // wins. No second entry is made.
    const auto read = made<SendMetricErrorsResponse>(metricErrors(
            0, {{"cycles", 3, "metric_error", "first"}, {"cycles", 3, "metric_error", "second"}}));
    QVERIFY(read && !read->isNull());
    const SendMetricErrorsResponse::Errors errors = read->getErrorMessages();
    QCOMPARE(errors["cycles"][MetricError::Error].size(), 1);
    QCOMPARE(errors["cycles"][MetricError::Error][3].getMessage(), QStringLiteral("second"));
}

void TestEndOfRunResponses::metricErrorsBadChild()
{
    SendMetricErrorsResponse response;
    // The child <x> is never closed, so the end tag does not match and the XML is malformed. The
    // answer must then be null, not hold a partly read error.
    QVERIFY(!response.fromString("<response name=\"lum_metric_errors_response\" rns=\"lum\">"
                                 "<metric_error metric_id=\"a\"><x></metric_error></response>"));
    QVERIFY(response.isNull());
    SendMetricErrorsResponse cut;
    // The first error is complete and only the second is cut, yet the read as a whole has to fail.
    QVERIFY(!cut.fromString("<response name=\"lum_metric_errors_response\" rns=\"lum\">"
                            "<metric_error metric_id=\"a\"/><metric_"));
}

void TestEndOfRunResponses::unknownBundlesAreSkipped()
{
    // Unknown bundles before, between and after the two known ones, and a
    // child that is no bundle.
    const auto bundle = [](const QString &name) {
        // The helper returns a whole answer, and only its bundle is cut out. The blank at the end
        // of "<metric_bundle " matters, because without it the search would also match
        // "<metric_bundle_entry".
        const QString text = externalMetrics({name}, 0);
        const int start = text.indexOf("<metric_bundle ");
        const QString end = QStringLiteral("</metric_bundle>");
        return text.mid(start, text.lastIndexOf(end) + end.size() - start);
    };
    QString text = endOfRunBundles(0, {{"MPI_Send", 2, 128, 0, "0.5"}},
                                   {{"init", {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}}});
    // This goes in ahead of the self-profile bundle, so the next search still finds the first
    // known bundle as the first match. The empty bundle name is why one of the expected warnings
    // ends right after the colon.
    text.insert(text.indexOf("<metric_bundle bundle_name=\"self_profile_points\""),
                bundle("") + "<note><x/></note>");
    text.insert(text.indexOf("<metric_bundle "), bundle("gpu_metrics"));
    text.insert(text.lastIndexOf("</response>"), bundle("io_metrics"));
    // Each skipped bundle has its own warning, and a bundle taken in silently would fail the test.
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: gpu_metrics");
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: ");
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: io_metrics");
    const auto read = made<SendMetricsCollectedAtTheEndResponse>(text);
    QVERIFY(read);
    QVERIFY(!read->isNull());
    QVERIFY(read->isMergeAllRequired());
    QCOMPARE(read->getMpiCallMetrics().calls(), QSet<QString>{"MPI_Send"});
    // The known bundles on both sides of the skipped ones are read in full: 128 is the third value
    // given for MPI_Send, and 9 the last of the ten for "init".
    QCOMPARE(read->getMpiCallMetrics().metricsFor("MPI_Send").numBytesSent().max().to_int64_t(),
             qint64(128));
    QCOMPARE(read->getSelfProfilePoints().points(), QSet<QString>{"init"});
    QCOMPARE(read->getSelfProfilePoints().dataFor("init").numElements().max().to_int64_t(),
             qint64(9));
}

void TestEndOfRunResponses::brokenBundleFails()
{
    // The warning comes even though the read fails later, because the bundle's name is known
    // before its content turns out to be cut.
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: gpu");
    const QString text = externalMetrics({"gpu"}, 0);
    SendMetricsCollectedAtTheEndResponse response;
    // The text stops right before the first entry's end tag, so the end is missing inside a bundle
    // that is being skipped. Skipping must notice that too and leave the answer null.
    QVERIFY(!response.fromString(text.left(text.indexOf("</metric_bundle_entry>"))));
    QVERIFY(response.isNull());
}

void TestEndOfRunResponses::endMarkers()
{
    // These answers have no content, so merging two of them has to succeed and write just the
    // empty element.
    const auto histograms = mergedOver<SendHistogramsResponse>({histogramsSent(), histogramsSent()});
    QVERIFY(histograms);
    QCOMPARE(compact(histograms->toString()),
             responseStart.arg("lum_send_histograms_response") + "/>");
    const auto tables = mergedOver<SendSpeTablesResponse>({speTablesSent(), speTablesSent()});
    QVERIFY(tables);
    QCOMPARE(compact(tables->toString()), responseStart.arg("lum_send_spe_tables_response") + "/>");
    // Whatever the text holds inside, the marker carries nothing.
    SendSpeTablesResponse marker;
    QVERIFY(marker.fromString("<response name=\"lum_send_spe_tables_response\" rns=\"lum\">"
                              "<x/></response>"));
}

void TestEndOfRunResponses::speBundleName()
{
    // The table is written and read back under the SPE bundle name.
    SpePositionMetricTables bundle;
    QCOMPARE(bundle.bundleName(), QStringLiteral("spe_position_metric_tables"));
    bundle.addTable(PositionMetricTable(0, "loads", "Loads", "", ""));
    QString text;
    QXmlStreamWriter writer(&text);
    bundle.writeXml(writer);
    QVERIFY(text.startsWith("<metric_bundle bundle_name=\"spe_position_metric_tables\""));
    SpePositionMetricTables back;
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    QString error;
    QVERIFY2(back.readXml(reader, &error), qPrintable(error));
    QCOMPARE(back.sortedTableNames(), QStringList{"loads"});
    // The same text is refused by the plain tables, so the bundle name alone keeps the two kinds
    // apart. Each attempt needs a new reader, as the first one has used up its text.
    PositionMetricTables plain;
    QXmlStreamReader again(text);
    again.readNextStartElement();
    QVERIFY(!plain.readXml(again, &error));
}

void TestEndOfRunResponses::speTableBlocksOverRanks()
{
    // Both ranks name the same function, file and line but different libraries. They become one
    // entry with the library names joined. Its hits of 4 and 6 give a mean of 5, an M2 of 1 + 1 =
    // 2 and a variance of 1.
    const auto merged = mergedOver<PositionMetricTableBlockResponse>(
            {speTableBlock(0, 2, "loads", {{"solve@a.c:20", "libsolver.so", 4}}),
             speTableBlock(1, 2, "loads", {{"solve@a.c:20", "libsolver.so.1", 6}})});
    QVERIFY(merged);
    QCOMPARE(compact(merged->toString()),
             responseStart.arg("lum_send_position_metric_block_response")
                     + " bundle_name=\"spe_position_metric_tables\" block_number=\"2\">"
                       "<metric_bundle type=\"position_metric_table\" display_name=\"LOADS\" "
                       "name=\"loads\" brief_description=\"SPE loads\" full_description=\"\" "
                       "num_entries=\"1\" num_merged=\"2\" lowest_rank=\"0\">"
                       "<metric_bundle_entry type=\"position_metric_table_entry\" file=\"a.c\" "
                       "function=\"solve\" line=\"20\" library=\"libsolver.so, libsolver.so.1\">"
                       "<metric name=\"num_hits\" num=\"2\" min=\"4\" max=\"6\" minRank=\"0\" "
                       "maxRank=\"1\" sum=\"10\" exact=\"yes\" mean=\"5\" var=\"1\" M2=\"2\"/>"
                       "</metric_bundle_entry></metric_bundle></response>");
    // Blocks of another number stay apart.
    const auto block3 = made<PositionMetricTableBlockResponse>(speTableBlock(0, 3, "loads", {}));
    // The table name is the same as in the merged block, so the block number is what makes the
    // merge fail.
    QVERIFY(block3 && !block3->isNull());
    QVERIFY(!merged->merge(nullptr, block3.get()));
}

namespace {

// The three ranks below merged, as written, with the entries of each bundle
// in order (see entriesInOrder).
const QString goldenBundles = QStringLiteral(
        "<response name=\"lum_send_external_metrics_response\" rns=\"lum\" mergeAllRequired=\"yes\">"
        "<metric_bundle bundle_name=\"mpi_call_metrics\" num_merged=\"3\" lowest_rank=\"0\" num_entries=\"3\">"
        "<metric_bundle_entry type=\"mpi_call_metric\" name=\"MPI_Allreduce\">"
        "<metric name=\"num_calls\" num=\"3\" min=\"0\" max=\"8\" minRank=\"0\" maxRank=\"2\" sum=\"8\" exact=\"yes\" mean=\"2.66666666666667\" var=\"14.2222222222222\" M2=\"42.6666666666667\"/>"
        "<metric name=\"bytes_sent\" num=\"3\" min=\"0\" max=\"64\" minRank=\"0\" maxRank=\"2\" sum=\"64\" exact=\"yes\" mean=\"21.3333333333333\" var=\"910.222222222222\" M2=\"2730.66666666667\"/>"
        "<metric name=\"bytes_recv\" num=\"3\" min=\"0\" max=\"64\" minRank=\"0\" maxRank=\"2\" sum=\"64\" exact=\"yes\" mean=\"21.3333333333333\" var=\"910.222222222222\" M2=\"2730.66666666667\"/>"
        "<metric name=\"time_secs\" num=\"3\" min=\"0\" max=\"1\" minRank=\"0\" maxRank=\"2\" sum=\"1\" exact=\"yes\" mean=\"0.333333333333333\" var=\"0.222222222222222\" M2=\"0.666666666666667\"/>"
        "<metric_histogram name=\"\"/><metric_histogram name=\"\"/></metric_bundle_entry>"
        "<metric_bundle_entry type=\"mpi_call_metric\" name=\"MPI_Recv\">"
        "<metric name=\"num_calls\" num=\"3\" min=\"0\" max=\"2\" minRank=\"1\" maxRank=\"0\" sum=\"3\" exact=\"yes\" mean=\"1\" var=\"0.666666666666667\" M2=\"2\"/>"
        "<metric name=\"bytes_sent\" num=\"3\" min=\"0\" max=\"0\" minRank=\"0\" maxRank=\"0\" sum=\"0\" exact=\"yes\" mean=\"0\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"bytes_recv\" num=\"3\" min=\"0\" max=\"2048\" minRank=\"1\" maxRank=\"0\" sum=\"2112\" exact=\"yes\" mean=\"704\" var=\"903850.666666667\" M2=\"2711552\"/>"
        "<metric name=\"time_secs\" num=\"3\" min=\"0\" max=\"0.5\" minRank=\"1\" maxRank=\"0\" sum=\"0.625\" exact=\"yes\" mean=\"0.208333333333333\" var=\"0.0451388888888889\" M2=\"0.135416666666667\"/>"
        "<metric_histogram name=\"\"/><metric_histogram name=\"\"/></metric_bundle_entry>"
        "<metric_bundle_entry type=\"mpi_call_metric\" name=\"MPI_Send\">"
        "<metric name=\"num_calls\" num=\"3\" min=\"0\" max=\"6\" minRank=\"2\" maxRank=\"1\" sum=\"10\" exact=\"yes\" mean=\"3.33333333333333\" var=\"6.22222222222222\" M2=\"18.6666666666667\"/>"
        "<metric name=\"bytes_sent\" num=\"3\" min=\"0\" max=\"8192\" minRank=\"2\" maxRank=\"1\" sum=\"12288\" exact=\"yes\" mean=\"4096\" var=\"11184810.6666667\" M2=\"33554432\"/>"
        "<metric name=\"bytes_recv\" num=\"3\" min=\"0\" max=\"0\" minRank=\"0\" maxRank=\"0\" sum=\"0\" exact=\"yes\" mean=\"0\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"time_secs\" num=\"3\" min=\"0\" max=\"0.75\" minRank=\"2\" maxRank=\"1\" sum=\"1\" exact=\"yes\" mean=\"0.333333333333333\" var=\"0.0972222222222222\" M2=\"0.291666666666667\"/>"
        "<metric_histogram name=\"mpi_msg_size_hist\" num_bins=\"2\" hist_limits=\"1024\">"
        "<hist_bins>"
        "<metric name=\"\" num=\"3\" min=\"0\" max=\"6\" minRank=\"2\" maxRank=\"1\" sum=\"9\" exact=\"yes\" mean=\"3\" var=\"6\" M2=\"18\"/>"
        "<metric name=\"\" num=\"3\" min=\"0\" max=\"1\" minRank=\"1\" maxRank=\"0\" sum=\"1\" exact=\"yes\" mean=\"0.333333333333333\" var=\"0.222222222222222\" M2=\"0.666666666666667\"/>"
        "</hist_bins><bin_totals>"
        "<metric name=\"\" num=\"3\" min=\"0\" max=\"384\" minRank=\"2\" maxRank=\"1\" sum=\"576\" exact=\"yes\" mean=\"192\" var=\"24576\" M2=\"73728\"/>"
        "<metric name=\"\" num=\"3\" min=\"0\" max=\"4096\" minRank=\"1\" maxRank=\"0\" sum=\"4096\" exact=\"yes\" mean=\"1365.33333333333\" var=\"3728270.22222222\" M2=\"11184810.6666667\"/>"
        "</bin_totals></metric_histogram>"
        "<metric_histogram name=\"mpi_call_time_hist\" num_bins=\"2\" hist_limits=\"0.01\">"
        "<hist_bins>"
        "<metric name=\"\" num=\"3\" min=\"0\" max=\"6\" minRank=\"2\" maxRank=\"1\" sum=\"9\" exact=\"yes\" mean=\"3\" var=\"6\" M2=\"18\"/>"
        "<metric name=\"\" num=\"3\" min=\"0\" max=\"1\" minRank=\"1\" maxRank=\"0\" sum=\"1\" exact=\"yes\" mean=\"0.333333333333333\" var=\"0.222222222222222\" M2=\"0.666666666666667\"/>"
        "</hist_bins><bin_totals>"
        "<metric name=\"\" num=\"3\" min=\"0\" max=\"0.006\" minRank=\"2\" maxRank=\"1\" sum=\"0.009\" exact=\"yes\" mean=\"0.003\" var=\"6e-06\" M2=\"1.8e-05\"/>"
        "<metric name=\"\" num=\"3\" min=\"0\" max=\"0.5\" minRank=\"1\" maxRank=\"0\" sum=\"0.5\" exact=\"yes\" mean=\"0.166666666666667\" var=\"0.0555555555555556\" M2=\"0.166666666666667\"/>"
        "</bin_totals></metric_histogram></metric_bundle_entry></metric_bundle>"
        "<metric_bundle bundle_name=\"self_profile_points\" num_merged=\"3\" lowest_rank=\"0\" num_entries=\"2\">"
        "<metric_bundle_entry type=\"self_profile_point\" name=\"init\">"
        "<metric name=\"duration\" num=\"3\" min=\"10\" max=\"14\" minRank=\"0\" maxRank=\"1\" sum=\"34\" exact=\"yes\" mean=\"11.3333333333333\" var=\"3.55555555555556\" M2=\"10.6666666666667\"/>"
        "<metric name=\"rss_self_initial\" num=\"3\" min=\"100\" max=\"100\" minRank=\"0\" maxRank=\"0\" sum=\"300\" exact=\"yes\" mean=\"100\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_self_delta\" num=\"3\" min=\"5\" max=\"5\" minRank=\"0\" maxRank=\"0\" sum=\"15\" exact=\"yes\" mean=\"5\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_gdb_initial\" num=\"3\" min=\"200\" max=\"200\" minRank=\"0\" maxRank=\"0\" sum=\"600\" exact=\"yes\" mean=\"200\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_gdb_delta\" num=\"3\" min=\"6\" max=\"6\" minRank=\"0\" maxRank=\"0\" sum=\"18\" exact=\"yes\" mean=\"6\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_target_initial\" num=\"3\" min=\"300\" max=\"300\" minRank=\"0\" maxRank=\"0\" sum=\"900\" exact=\"yes\" mean=\"300\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_target_delta\" num=\"3\" min=\"7\" max=\"7\" minRank=\"0\" maxRank=\"0\" sum=\"21\" exact=\"yes\" mean=\"7\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"sys_mem_final\" num=\"3\" min=\"4000\" max=\"4000\" minRank=\"0\" maxRank=\"0\" sum=\"12000\" exact=\"yes\" mean=\"4000\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"sys_mem_used\" num=\"3\" min=\"1000\" max=\"1200\" minRank=\"0\" maxRank=\"1\" sum=\"3200\" exact=\"yes\" mean=\"1066.66666666667\" var=\"8888.88888888889\" M2=\"26666.6666666667\"/>"
        "<metric name=\"num_elements\" num=\"3\" min=\"1\" max=\"1\" minRank=\"0\" maxRank=\"0\" sum=\"3\" exact=\"yes\" mean=\"1\" var=\"0\" M2=\"0\"/>"
        "</metric_bundle_entry>"
        "<metric_bundle_entry type=\"self_profile_point\" name=\"write\">"
        "<metric name=\"duration\" num=\"1\" min=\"3\" max=\"3\" minRank=\"1\" maxRank=\"1\" sum=\"3\" exact=\"yes\" mean=\"3\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_self_initial\" num=\"1\" min=\"105\" max=\"105\" minRank=\"1\" maxRank=\"1\" sum=\"105\" exact=\"yes\" mean=\"105\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_self_delta\" num=\"1\" min=\"1\" max=\"1\" minRank=\"1\" maxRank=\"1\" sum=\"1\" exact=\"yes\" mean=\"1\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_gdb_initial\" num=\"1\" min=\"206\" max=\"206\" minRank=\"1\" maxRank=\"1\" sum=\"206\" exact=\"yes\" mean=\"206\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_gdb_delta\" num=\"1\" min=\"0\" max=\"0\" minRank=\"1\" maxRank=\"1\" sum=\"0\" exact=\"yes\" mean=\"0\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_target_initial\" num=\"1\" min=\"307\" max=\"307\" minRank=\"1\" maxRank=\"1\" sum=\"307\" exact=\"yes\" mean=\"307\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"rss_target_delta\" num=\"1\" min=\"2\" max=\"2\" minRank=\"1\" maxRank=\"1\" sum=\"2\" exact=\"yes\" mean=\"2\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"sys_mem_final\" num=\"1\" min=\"4000\" max=\"4000\" minRank=\"1\" maxRank=\"1\" sum=\"4000\" exact=\"yes\" mean=\"4000\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"sys_mem_used\" num=\"1\" min=\"1200\" max=\"1200\" minRank=\"1\" maxRank=\"1\" sum=\"1200\" exact=\"yes\" mean=\"1200\" var=\"0\" M2=\"0\"/>"
        "<metric name=\"num_elements\" num=\"1\" min=\"50\" max=\"50\" minRank=\"1\" maxRank=\"1\" sum=\"50\" exact=\"yes\" mean=\"50\" var=\"0\" M2=\"0\"/>"
        "</metric_bundle_entry></metric_bundle></response>");
// The two nodes of matricesOverNodes merged, before forcing.
const QString goldenMatrices = QStringLiteral(
        "<response name=\"lum_send_mpi_comm_matrix_data_response\" rns=\"lum\" mergeAllRequired=\"yes\" num_matrices=\"2\" unsupported_communicator=\"2\" waitsome_or_waitall_used=\"yes\">"
        "<comm_mat_data num_lines=\"3\" nb=\"20\" max_value=\"99\" display_name=\"Bytes sent\" internal_name=\"bytes_sent\">"
        "<line nb=\"1\" src=\"0\"><b v=\"12\" p=\"2-3\"/></line><line nb=\"1\" src=\"1\">"
        "<b v=\"4\" p=\"0\"/></line><line nb=\"1\" src=\"3\"><b v=\"19\" p=\"2\"/></line>"
        "<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed nr=\"1\"><s r=\"0\" nr=\"1\">"
        "<d s=\"1\" e=\"2\" v=\"40\"/></s></comm_mat_unbucketed></comm_mat_absolute>"
        "</comm_mat_data>"
        "<comm_mat_data num_lines=\"1\" nb=\"20\" max_value=\"99\" display_name=\"Calls\" internal_name=\"num_calls\">"
        "<line nb=\"1\" src=\"1\"><b v=\"2\" p=\"0\"/></line><comm_mat_absolute has_data=\"0\"/>"
        "</comm_mat_data></response>");

// Three ranks: MPI_Send with histograms on ranks 0 and 1 only, MPI_Recv on
// ranks 0 and 2, MPI_Allreduce on rank 2 only; self-profile points "init"
// on every rank and "write" on rank 1 only.
QStringList threeRanksAtTheEnd()
{
    // The ten numbers follow the order of a self-profile entry's metrics in the golden text, from
    // "duration" to "num_elements". Rank 1 differs from the others in the first and the ninth, so
    // the durations add up to 10 + 14 + 10 = 34 and sys_mem_used to 3200.
    const QList<qint64> init0{10, 100, 5, 200, 6, 300, 7, 4000, 1000, 1};
    const QList<qint64> init1{14, 100, 5, 200, 6, 300, 7, 4000, 1200, 1};
    const QList<qint64> write1{3, 105, 1, 206, 0, 307, 2, 4000, 1200, 50};
    // After a function's name come calls, bytes sent, bytes received and seconds. Where histograms
    // are switched on, the last two numbers are the calls in each bin: 3 and 1 on rank 0, 6 and 0
    // on rank 1. These inputs and goldenBundles have to be changed together.
    return {endOfRunBundles(0,
                            {{"MPI_Send", 4, 4096, 0, "0.25", true, 3, 1},
                             {"MPI_Recv", 2, 0, 2048, "0.5"}},
                            {{"init", init0}}),
            endOfRunBundles(1, {{"MPI_Send", 6, 8192, 0, "0.75", true, 6, 0}},
                            {{"init", init1}, {"write", write1}}),
            endOfRunBundles(2,
                            {{"MPI_Recv", 1, 0, 64, "0.125"}, {"MPI_Allreduce", 8, 64, 64, "1"}},
                            {{"init", init0}})};
}

} // namespace

void TestEndOfRunResponses::endOfRunBundlesOverRanks()
{
    const auto merged = mergedOver<SendMetricsCollectedAtTheEndResponse>(threeRanksAtTheEnd());
    QVERIFY(merged);
    const MpiCallMetrics calls = merged->getMpiCallMetrics();
    QCOMPARE(calls.numMerged(), quint64(3));
    QCOMPARE(calls.lowestRank(), 0);
    QCOMPARE(calls.calls(), QSet<QString>({"MPI_Send", "MPI_Recv", "MPI_Allreduce"}));
    // Every function covers all three ranks, the ranks without it as zeros.
    for (const QString &function : calls.calls()) {
        // No function occurs on all three ranks, so a count of 3 can only come from zeros that the
        // merge filled in.
        QCOMPARE(calls.metricsFor(function).numCalls().num(), quint64(3));
    }
    // The calls are 4, 6 and a filled-in 0, which puts the minimum at rank 2, the maximum at rank
    // 1 and the sum at 10.
    const ScalarMetric sends = calls.metricsFor("MPI_Send").numCalls();
    QCOMPARE(sends.min().to_int64_t(), qint64(0));
    QCOMPARE(sends.minRank(), 2);
    QCOMPARE(sends.max().to_int64_t(), qint64(6));
    QCOMPARE(sends.maxRank(), 1);
    QCOMPARE(sends.sum().to_int64_t(), qint64(10));
    // MPI_Allreduce first appears with the last rank, so here the zeros stand for ranks that were
    // merged before the function was known.
    const ScalarMetric allreduce = calls.metricsFor("MPI_Allreduce").numCalls();
    QCOMPARE(allreduce.min().to_int64_t(), qint64(0));
    QCOMPARE(allreduce.max().to_int64_t(), qint64(8));
    QCOMPARE(allreduce.sum().to_int64_t(), qint64(8));
    const MpiCallMetric send = calls.metricsFor("MPI_Send");
    // The bins get zeros in the same way: the first one has 3 + 6 + 0 = 9 calls over a count of 3,
    // although rank 2 sent no histogram.
    const auto &sizes = send.messageSizeHistogram();
    QVERIFY(sizes.hasData());
    QCOMPARE(sizes.bins().at(0).sum().to_int64_t(), qint64(9));
    QCOMPARE(sizes.bins().at(0).num(), quint64(3));

    const SelfProfilePoints points = merged->getSelfProfilePoints();
    QCOMPARE(points.numMerged(), quint64(3));
    QCOMPARE(points.lowestRank(), 0);
    // No zeros for the ranks without a point.
    QCOMPARE(points.dataFor("init").durationMs().num(), quint64(3));
    // The point "write" exists on rank 1 only. A filled-in zero would pull its minimum and mean
    // down, so the count has to stay 1.
    QCOMPARE(points.dataFor("write").durationMs().num(), quint64(1));
    QCOMPARE(points.dataFor("init").durationMs().max().to_int64_t(), qint64(14));

    QCOMPARE(entriesInOrder(compact(merged->toString())), goldenBundles);
}

void TestEndOfRunResponses::endOfRunBundlesRoundTrip()
{
    const auto merged = mergedOver<SendMetricsCollectedAtTheEndResponse>(threeRanksAtTheEnd());
    QVERIFY(merged);
    const QString text = merged->toString();
    // The written form of a merged answer has to be readable again with nothing lost, filled-in
    // zeros and histograms included.
    const auto back = made<SendMetricsCollectedAtTheEndResponse>(text);
    QVERIFY(back && !back->isNull());
    QCOMPARE(entriesInOrder(back->toString()), entriesInOrder(text));
    // The setters replace what was read.
    back->setMpiCallMetrics(MpiCallMetrics(7));
    // The 7 differs from the lowest rank read, 0, so it shows which of the two bundles is there
    // afterwards.
    back->setSelfProfilePoints(SelfProfilePoints(7));
    QCOMPARE(back->getMpiCallMetrics().calls(), QSet<QString>());
    QCOMPARE(back->getSelfProfilePoints().lowestRank(), 7);
}

void TestEndOfRunResponses::brokenBundleMergeIsRefused()
{
    const QStringList ranks = threeRanksAtTheEnd();
    const auto merged = made<SendMetricsCollectedAtTheEndResponse>(ranks.at(0));
    QVERIFY(merged && !merged->isNull());
    // The state is kept as text so that a partial change in either bundle would be seen, not just
    // one in the values picked by a getter.
    const QString before = merged->toString();
    // A statistic of another name inside an entry both ranks hold, after
    // statistics that would merge: neither bundle may change.
    QString broken = ranks.at(1);
    // The replacement leaves the text well-formed, so the answer can still be read. The mismatch
    // comes up only when its MPI_Send entry is merged with rank 0's.
    broken.replace("name=\"time_secs\"", "name=\"time\"");
    const auto other = made<SendMetricsCollectedAtTheEndResponse>(broken);
    QVERIFY(other && !other->isNull());
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Metric names do not match in merge: time_secs != time"));
    QVERIFY(!merged->merge(nullptr, other.get()));
    QCOMPARE(entriesInOrder(merged->toString()), entriesInOrder(before));
    // The next good rank still merges.
    const auto good = made<SendMetricsCollectedAtTheEndResponse>(ranks.at(2));
    QVERIFY(merged->merge(nullptr, good.get()));
    // Ranks 0 and 2 are counted, and the refused rank 1 is not.
    QCOMPARE(merged->getMpiCallMetrics().numMerged(), quint64(2));
}

namespace {

// A line is a source rank with its buckets, each naming the destination ranks that fall in it. The
// store holds values not yet put in buckets, as runs of source, first destination, the one after
// the last, and value: {0, 1, 4, 40} is 40 from rank 0 to each of ranks 1 to 3.
MatrixText bytesMatrix(const QList<QPair<int, QList<QPair<int, QString>>>> &lines,
                       const QList<MatrixText::Run> &store)
{
    MatrixText matrix;
    matrix.internalName = "bytes_sent";
    matrix.displayName = "Bytes sent";
    // With the 20 buckets seen in the golden text, a maximum of 99 gives buckets of width 5, so 99
    // itself belongs in the last one, 19.
    matrix.maxValue = 99;
    matrix.lines = lines;
    matrix.store = store;
    return matrix;
}

} // namespace

void TestEndOfRunResponses::matricesOverNodes()
{
    // Node A holds ranks 0 and 1, node B ranks 2 and 3; both hold what rank
    // 0 sent to rank 2 and 3 (one side as sender, one as receiver), with
    // different values.
    MatrixText callsA = bytesMatrix({}, {});
    callsA.internalName = "num_calls";
    callsA.displayName = "Calls";
    // Without a store, the matrix has buckets only and its absolute part is written as
    // has_data="0".
    callsA.hasStore = false;
    callsA.lines = {{1, {{2, "0"}}}};
    const QString nodeA = commMatrices(
            {bytesMatrix({{1, {{4, "0"}}}}, {{0, 1, 4, 40}}), callsA}, 0, "no");
    // Both stores cover what rank 0 sent to ranks 2 and 3. Once both sides are in, the larger
    // value counts, and 60 goes to bucket 60 / 5 = 12. Rank 1 is in node A's run only, so its 40
    // stays in the store, as the golden text shows.
    const QString nodeB = commMatrices({bytesMatrix({{3, {{19, "2"}}}}, {{0, 2, 4, 60}})}, 2, "yes");
    // The calls matrix only node A has arrives in the merge.
    const auto merged = mergedOver<SendMpiCommMatrixResponse>({nodeB, nodeA});
    QVERIFY(merged);
    // The answers carry 0 and 2, and the larger is kept. The flag is set although only node B has
    // it.
    QCOMPARE(merged->unsupportedCommunicator(), 2);
    QVERIFY(merged->waitsomeOrWaitallUsed());
    // The text has to be compared before getMatrices() is called, because that call moves the
    // values left in the store into buckets and so changes what would be written.
    QCOMPARE(compact(merged->toString()), goldenMatrices);

    const QList<MpiCommMatrixData> matrices = merged->getMatrices();
    QCOMPARE(matrices.size(), 2);
    QCOMPARE(matrices.at(0).internalName(), QStringLiteral("bytes_sent"));
    QCOMPARE(matrices.at(1).internalName(), QStringLiteral("num_calls"));
    const MpiCommMatrixData &bytes = matrices.at(0);
    // The 40 for rank 1 was seen from one side only and was forced into bucket 40 / 5 = 8. That
    // makes the matrix partial, while the calls matrix, which had no store, is not.
    QVERIFY(bytes.containsPartialValues());
    // 40 in bucket 8 of width 5, the larger 60 in bucket 12.
    const MpiCommMatrixLine row = bytes.lines().value(0);
    QCOMPARE(row.value(8).toPaddedString(0), QStringLiteral("1"));
    QCOMPARE(row.value(12).toPaddedString(0), QStringLiteral("2-3"));
    QCOMPARE(bytes.lines().value(3).value(19).toPaddedString(0), QStringLiteral("2"));
    QVERIFY(!matrices.at(1).containsPartialValues());
    // Forced in place: the answer holds the bucketed matrices now.
    QVERIFY(merged->getMatrices().at(0) == bytes);
}

void TestEndOfRunResponses::matrixIndicators_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("firstWaits");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("secondWaits");
    QTest::addColumn<int>("unsupported");
    QTest::addColumn<bool>("waits");
    // The code of the unsupported communicator is the larger of the two whichever side has it,
    // which this row and the next check from both directions.
    QTest::newRow("0 and 2") << 0 << "no" << 2 << "no" << 2 << false;
    QTest::newRow("3 and 1") << 3 << "no" << 1 << "yes" << 3 << true;
    // Only the lower-case word counts as set, so "Yes" and "YES" both read as false.
    QTest::newRow("capital Yes") << 0 << "Yes" << 0 << "YES" << 0 << false;
    QTest::newRow("missing") << 0 << "" << 0 << "no" << 0 << false;
}

void TestEndOfRunResponses::matrixIndicators()
{
    QFETCH(int, first);
    QFETCH(QString, firstWaits);
    QFETCH(int, second);
    QFETCH(QString, secondWaits);
    QFETCH(int, unsupported);
    QFETCH(bool, waits);
    const auto merged = mergedOver<SendMpiCommMatrixResponse>(
            {commMatrices({}, first, firstWaits), commMatrices({}, second, secondWaits)});
    QVERIFY(merged);
    QCOMPARE(merged->unsupportedCommunicator(), unsupported);
    QCOMPARE(merged->waitsomeOrWaitallUsed(), waits);
    QCOMPARE(merged->getMatrices().size(), 0);
}

void TestEndOfRunResponses::missingMatrixFails()
{
    // The last argument announces two matrices where the text holds one. After the first, the
    // reader meets the end of the response instead of another matrix, and that becomes the error.
    const QString text = commMatrices({bytesMatrix({}, {{0, 1, 2, 5}})}, 0, "no", 2);
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    SendMpiCommMatrixResponse response;
    QString error;
    QVERIFY(!response.readXml(reader, &error));
    QCOMPARE(error, QStringLiteral("Unexpected name 'response', expected 'comm_mat_data'"));
    // Through the factory the answer is dropped as unreadable.
    const auto made = ::made<SendMpiCommMatrixResponse>(text);
    QVERIFY(!made || made->isNull());
    // Content after the announced matrices is not read.
    const auto fewer = ::made<SendMpiCommMatrixResponse>(
            commMatrices({bytesMatrix({}, {}), bytesMatrix({}, {})}, 0, "no", 1));
    QVERIFY(fewer && !fewer->isNull());
    QCOMPARE(fewer->getMatrices().size(), 1);
}

// Counts read from the answer bound the reading only: nothing is sized by
// them.
void TestEndOfRunResponses::matrixCounts_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("matrices");
    // A negative count asks for no matrices. The answer is read successfully and the matrix in the
    // text is left alone.
    QTest::newRow("negative") << "-3" << true << 0;
    // This is 2^31, one more than a 32-bit int can hold. Like the word in the next row, it counts
    // as 0 and is not an error.
    QTest::newRow("past the int range") << "2147483648" << true << 0;
    QTest::newRow("not a number") << "two" << true << 0;
    // The count is accepted, but the read fails as soon as the second matrix is missing, so it
    // ends after one matrix and not after two thousand million attempts.
    QTest::newRow("largest int") << "2147483647" << false << 0;
    QTest::newRow("exact") << "1" << true << 1;
}

void TestEndOfRunResponses::matrixCounts()
{
    QFETCH(QString, count);
    QFETCH(bool, ok);
    QFETCH(int, matrices);
    QString text = commMatrices({bytesMatrix({}, {{0, 1, 2, 5}})});
    // The helper writes a count of 1 for the one matrix. If its attribute were written in any
    // other way, the replacement would do nothing and the rows would test the plain answer.
    text.replace("num_matrices=\"1\"", "num_matrices=\"" + count + "\"");
    SendMpiCommMatrixResponse response;
    QCOMPARE(response.fromString(text), ok);
    if (ok)
        QCOMPARE(response.getMatrices().size(), matrices);
}

void TestEndOfRunResponses::takingMatrices()
{
    const auto read = made<SendMpiCommMatrixResponse>(
            commMatrices({bytesMatrix({}, {{0, 1, 2, 99}})}));
    QVERIFY(read && !read->isNull());
    // Asking for a name the answer does not have gives nothing back and leaves the other matrices
    // in place.
    QVERIFY(!read->takeMatrix("num_calls"));
    QCOMPARE(read->getMatrices().size(), 1);
    const std::optional<MpiCommMatrixData> taken = read->takeMatrix("bytes_sent");
    QVERIFY(taken);
    // Taking a matrix forces its store just as getMatrices() does: 99 goes to bucket 99 / 5 = 19,
    // and since one node alone gave the value, the matrix counts as partial.
    QVERIFY(taken->containsPartialValues());
    QCOMPARE(taken->lines().value(0).value(19).toPaddedString(0), QStringLiteral("1"));
    // The matrix was moved out, not copied, so the answer no longer lists it.
    QVERIFY(read->getMatrices().isEmpty());
    // Made from a list, a later matrix of a name replaces an earlier one.
    MpiCommMatrixData first("bytes_sent", "First", 99, std::nullopt, {});
    MpiCommMatrixData second("bytes_sent", "Second", 99, std::nullopt, {});
    // Both matrices have the internal name "bytes_sent", which serves as the key, and the
    // different display names show which of the two was kept.
    SendMpiCommMatrixResponse listed({first, second}, 1, true);
    QCOMPARE(listed.getMatrices().size(), 1);
    QCOMPARE(listed.getMatrices().at(0).displayName(), QStringLiteral("Second"));
    QVERIFY(listed.isMergeAllRequired());
}

QTEST_GUILESS_MAIN(TestEndOfRunResponses)
#include "tst_endofrunresponses.moc"
