#include "profiler/responses/endofrunresponses.h"

#include "common/protocol/responsefactory.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmetricscollectedattheendresponse.h"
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
    std::unique_ptr<Response> answer(ResponseFactory::getFactory()->createResponse(text));
    T *typed = dynamic_cast<T *>(answer.get());
    if (!typed)
        return nullptr;
    answer.release();
    return std::unique_ptr<T>(typed);
}

// The ranks' answers merged as an action merges them: into the first.
template<typename T>
std::unique_ptr<T> mergedOver(const QStringList &texts)
{
    std::unique_ptr<T> merged = made<T>(texts.value(0));
    if (!merged || merged->isNull())
        return nullptr;
    for (int i = 1; i < texts.size(); ++i) {
        const std::unique_ptr<T> next = made<T>(texts.at(i));
        if (!next || next->isNull() || !merged->merge(nullptr, next.get()))
            return nullptr;
    }
    return merged;
}

// Written text without the writer's indentation, attributes in their order.
QString compact(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral(">\\s+<"));
    return QString(text).replace(blanks, QStringLiteral("><")).trimmed();
}

const QString responseStart = QStringLiteral("<response name=\"%1\" rns=\"lum\" mergeAllRequired=\"yes\"");

} // namespace

class TestEndOfRunResponses : public QObject
{
    Q_OBJECT

private slots:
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
};

void TestEndOfRunResponses::initTestCase()
{
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestEndOfRunResponses::samplesMerge_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<QString>("golden");
    QTest::newRow("alike") << qint64(1000) << qint64(1000)
                           << "<metric name=\"num_samples\" num=\"2\" min=\"1000\" max=\"1000\" "
                              "minRank=\"0\" maxRank=\"0\" sum=\"2000\" exact=\"yes\" mean=\"1000\" "
                              "var=\"0\" M2=\"0\"/>";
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
    const auto merged = mergedOver<SendSamplesResponse>({samples(0, first), samples(1, second)});
    QVERIFY(merged);
    QVERIFY(merged->isMergeAllRequired());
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
    QTest::newRow("unknown child") << "<later a=\"1\"><x/></later><metric name=\"num_samples\" "
                                      "num=\"1\" min=\"7\" max=\"7\" mean=\"7\"/>"
                                   << true << QString();
    QTest::newRow("another metric")
            << "<metric name=\"cpu\" num=\"1\"/>" << false
            << "Metric names do not match in readXml: num_samples != cpu";
    QTest::newRow("cut child") << "<later><x/>" << false << "failed to read later end element";
}

void TestEndOfRunResponses::samplesReadErrors()
{
    QFETCH(QString, body);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    const QString text = "<response name=\"lum_send_samples_response\" rns=\"lum\">" + body
            + (body.endsWith("<x/>") ? QString() : QStringLiteral("</response>"));
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    SendSamplesResponse response;
    QString message;
    QCOMPARE(response.readXml(reader, &message), ok);
    if (ok)
        QCOMPARE(response.numSamples().singleValue().to_int64_t(), qint64(7));
    else
        QCOMPARE(message, error);
}

void TestEndOfRunResponses::unmergeableSamplesAreRefused()
{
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
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bins do not match"));
    QVERIFY(!first->merge(nullptr, second.get()));
    QCOMPARE(first->numSamples().num(), quint64(1));
}

void TestEndOfRunResponses::emptyTemplateAddsNoRank()
{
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
    const MetricErrorText shared{"cycles", 3, "metric_error", "not counted"};
    const MetricErrorText other{"cycles", 4, "metric_warning", "multiplexed"};
    const auto merged = mergedOver<SendMetricErrorsResponse>(
            {metricErrors(0, {shared}), metricErrors(1, {shared, other}),
             metricErrors(2, {{"bytes", 1, "metric_error", "no device"}})});
    QVERIFY(merged);
    const SendMetricErrorsResponse::Errors errors = merged->getErrorMessages();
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
    QVERIFY(!response.fromString("<response name=\"lum_metric_errors_response\" rns=\"lum\">"
                                 "<metric_error metric_id=\"a\"><x></metric_error></response>"));
    QVERIFY(response.isNull());
    SendMetricErrorsResponse cut;
    QVERIFY(!cut.fromString("<response name=\"lum_metric_errors_response\" rns=\"lum\">"
                            "<metric_error metric_id=\"a\"/><metric_"));
}

void TestEndOfRunResponses::unknownBundlesAreSkipped()
{
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: gpu_metrics");
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: ");
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: io_metrics");
    QString text = externalMetrics({"gpu_metrics", "", "mpi_call_metrics", "io_metrics"}, 0);
    text.insert(text.indexOf("<metric_bundle bundle_name=\"io_metrics\""), "<note><x/></note>");
    const auto read = made<SendMetricsCollectedAtTheEndResponse>(text);
    QVERIFY(read);
    QVERIFY(!read->isNull());
    QVERIFY(read->isMergeAllRequired());
}

void TestEndOfRunResponses::brokenBundleFails()
{
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: gpu");
    const QString text = externalMetrics({"gpu"}, 0);
    SendMetricsCollectedAtTheEndResponse response;
    QVERIFY(!response.fromString(text.left(text.indexOf("</metric_bundle_entry>"))));
    QVERIFY(response.isNull());
}

void TestEndOfRunResponses::endMarkers()
{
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
    PositionMetricTables plain;
    QXmlStreamReader again(text);
    again.readNextStartElement();
    QVERIFY(!plain.readXml(again, &error));
}

void TestEndOfRunResponses::speTableBlocksOverRanks()
{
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
    QVERIFY(block3 && !block3->isNull());
    QVERIFY(!merged->merge(nullptr, block3.get()));
}

QTEST_GUILESS_MAIN(TestEndOfRunResponses)
#include "tst_endofrunresponses.moc"
