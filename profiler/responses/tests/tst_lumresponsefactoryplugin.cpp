/*
 * Checks that LUMResponseFactoryPlugin turns an element name into the right answer class, and that
 * ResponseFactory asks its plug-ins in the order they were registered. The table-driven tests call
 * a plug-in directly and take ownership of its answers in a unique_ptr. The last test goes through
 * the factory instead: it parses a small XML element and uses a second, counting plug-in to see
 * whether a request got past the first. Its registrations go to the object that getFactory()
 * returns, and nothing here takes them back.
 */
#include "profiler/responses/lumresponsefactoryplugin.h"

#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmetricscollectedattheendresponse.h"
#include "profiler/responses/sendmpicommmatrixresponse.h"

#include <QtTest>

#include <memory>
#include <typeinfo>

namespace {

// A later plug-in of the same namespace that answers every name, to show
// which plug-in the factory asks first.
class EagerPlugin : public ResponseFactoryPlugin
{
public:
    // The caller owns the returned object. The name is passed on unchecked, so there is an answer
    // here even for names the profiler's plug-in turns down.
    Response *createResponse(const QString &name) const override
    {
        ++asked;
        return new Response(QStringLiteral("lum"), name);
    }
    bool handlesResponseNamespace(const QString &ns) const override { return ns == "lum"; }
    void registerWithSaxHandler() const override { }

    // Mutable because createResponse() is const in the interface and still has to count its calls.
    mutable int asked = 0;
};

// The element has two attributes and no content, so the outcome in the factory test depends on
// name and namespace alone.
QString answerText(const QString &name)
{
    return QStringLiteral("<response name=\"%1\" rns=\"lum\"/>").arg(name);
}

} // namespace

// The profiler's plug-in of the response factory: every "lum" answer by its
// element name, its namespace exactly, and no answer for other names.
class TestLUMResponseFactoryPlugin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data to fill a table, then runs the slot without that
    // ending once per row. Slots run in the order they are declared here.
    void namespaceExactly_data();
    void namespaceExactly();
    void answerClassByName_data();
    void answerClassByName();
    void mergeAllFlagReadsBackAsWritten_data();
    void mergeAllFlagReadsBackAsWritten();
    void unknownNamesGiveNoAnswer_data();
    void unknownNamesGiveNoAnswer();
    void firstRegisteredPluginAnswers();
};

void TestLUMResponseFactoryPlugin::namespaceExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("handled");
    QTest::newRow("lum") << "lum" << true;
    QTest::newRow("capitals") << "LUM" << false;
    // The blank counts as part of the namespace: a look-up that trimmed its input would fail this
    // row.
    QTest::newRow("blank") << " lum" << false;
    QTest::newRow("debugger") << "kiv" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLUMResponseFactoryPlugin::namespaceExactly()
{
    QFETCH(QString, name);
    QFETCH(bool, handled);
    QCOMPARE(LUMResponseFactoryPlugin().handlesResponseNamespace(name), handled);
}

void TestLUMResponseFactoryPlugin::answerClassByName_data()
{
    QTest::addColumn<QString>("name");
    // A std::type_info cannot be copied into a table, so the class travels as the text of its type
    // name. That text differs between compilers, but both sides of the comparison come from the
    // same program.
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("mergeAll");
    const auto row = [](const char *name, const std::type_info &type, bool mergeAll) {
        QTest::newRow(name) << QString::fromLatin1(name) << QByteArray(type.name()) << mergeAll;
    };
    row("lum_play_response", typeid(ProfilerPlayResponse), false);
    row("lum_progress_response", typeid(ProfilerProgressResponse), false);
    row("lum_send_samples_response", typeid(SendSamplesResponse), true);
    row("lum_send_histograms_response", typeid(SendHistogramsResponse), true);
    row("lum_send_external_metrics_response", typeid(SendMetricsCollectedAtTheEndResponse), true);
    row("lum_metric_errors_response", typeid(SendMetricErrorsResponse), true);
    row("lum_sampler_init", typeid(ProfilerSamplerInitResponse), false);
    row("lum_sample_block_response", typeid(SampleBlockResponse), true);
    row("lum_histogram_block_response", typeid(HistogramBlockResponse), true);
    row("lum_send_position_metric_block_response", typeid(PositionMetricTableBlockResponse), true);
    row("lum_send_spe_tables_response", typeid(SendSpeTablesResponse), true);
    row("lum_send_thread_affinity_data_response", typeid(ThreadAffinityResponse), true);
    row("lum_send_mpi_comm_matrix_data_response", typeid(SendMpiCommMatrixResponse), true);
}

void TestLUMResponseFactoryPlugin::answerClassByName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, type);
    QFETCH(bool, mergeAll);
    // The plug-in is a temporary that is gone after this statement, so the answer has to be usable
    // without it.
    std::unique_ptr<Response> answer(LUMResponseFactoryPlugin().createResponse(name));
    QVERIFY(answer);
    // For a reference to a polymorphic class typeid gives the class of the object itself, which is
    // what the table holds; the declared type would be Response on every row.
    const Response &made = *answer;
    QCOMPARE(QByteArray(typeid(made).name()), type);
    QCOMPARE(answer->getResponseName(), name);
    QCOMPARE(answer->getResponseNamespace(), QStringLiteral("lum"));
    QCOMPARE(answer->isMergeAllRequired(), mergeAll);
    QVERIFY(answer->useXmlStreamReader());
    // The same class for a name sharing the text of the class's own name, as
    // the answer's name does, and for a copy of that text.
    const QString copy(name.constData(), name.size());
    // The copy was built from characters and a length, so it has a buffer of its own. A look-up
    // resting on buffer addresses instead of characters would miss it.
    for (const QString &same : {answer->getResponseName(), copy}) {
        std::unique_ptr<Response> again(LUMResponseFactoryPlugin().createResponse(same));
        QVERIFY(again);
        const Response &remade = *again;
        QCOMPARE(QByteArray(typeid(remade).name()), type);
    }
}

void TestLUMResponseFactoryPlugin::mergeAllFlagReadsBackAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("required");
    // Answers merged over all ranks unless they say otherwise, and two that
    // are not.
    for (const char *name :
         {"lum_send_samples_response", "lum_send_histograms_response", "lum_send_spe_tables_response",
          "lum_metric_errors_response", "lum_send_external_metrics_response", "lum_sample_block_response",
          "lum_histogram_block_response", "lum_send_position_metric_block_response",
          "lum_send_mpi_comm_matrix_data_response", "lum_send_thread_affinity_data_response",
          "lum_play_response", "lum_progress_response"}) {
        // Both values are needed: whichever one is the class's default, the other row shows that a
        // changed flag gets into the text. Twelve names give 24 rows.
        for (const bool required : {false, true}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, required ? "set" : "cleared")))
                << QString::fromLatin1(name) << required;
        }
    }
}

void TestLUMResponseFactoryPlugin::mergeAllFlagReadsBackAsWritten()
{
    QFETCH(QString, name);
    QFETCH(bool, required);
    const LUMResponseFactoryPlugin plugin;
    std::unique_ptr<Response> written(plugin.createResponse(name));
    QVERIFY(written);
    written->setMergeAllRequired(required);
    const QString text = written->toString();
    // A recorded answer is read into a fresh answer of its class.
    std::unique_ptr<Response> read(plugin.createResponse(name));
    QVERIFY(read);
    // The fresh answer still has its class's default flag, so in one of the two rows the expected
    // value can only come from the text.
    read->fromString(text);
    QVERIFY2(read->isMergeAllRequired() == required, qPrintable(text));
}

void TestLUMResponseFactoryPlugin::unknownNamesGiveNoAnswer_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a command's name") << "lum_play";
    QTest::newRow("capitals") << "Lum_play_response";
    QTest::newRow("trailing blank") << "lum_play_response ";
    // As long as two answers' names, which the look-up tells apart.
    QTest::newRow("last letter") << "lum_sample_block_responsx";
    // 64 letters, against 39 in the longest name of the class table,
    // lum_send_position_metric_block_response.
    QTest::newRow("longer than all") << QString(64, QLatin1Char('l'));
    QTest::newRow("empty") << "";
}

void TestLUMResponseFactoryPlugin::unknownNamesGiveNoAnswer()
{
    QFETCH(QString, name);
    std::unique_ptr<Response> answer(LUMResponseFactoryPlugin().createResponse(name));
    QVERIFY(!answer);
}

void TestLUMResponseFactoryPlugin::firstRegisteredPluginAnswers()
{
    // The factory is given addresses, and static storage keeps both plug-ins alive after this
    // function returns.
    static LUMResponseFactoryPlugin first;
    static EagerPlugin second;
    ResponseFactory *factory = ResponseFactory::getFactory();
    factory->registerPlugin(&first);
    // The order of these two calls is what is tested: both plug-ins accept the namespace, and
    // EagerPlugin would answer with a plain Response if asked first.
    factory->registerPlugin(&second);
    std::unique_ptr<Response> made(factory->createResponse(answerText("lum_send_histograms_response")));
    // A cast of a null pointer gives null, so this fails for a missing answer as well as for one
    // of another class.
    QVERIFY(dynamic_cast<SendHistogramsResponse *>(made.get()));
    QVERIFY(!made->isNull());
    QCOMPARE(second.asked, 0);
    // A name the first does not know moves on to the next plug-in.
    std::unique_ptr<Response> other(factory->createResponse(answerText("lum_play")));
    QVERIFY(other);
    // The count goes from 0 to 1, so the fallback was asked once for this name and not at all for
    // the one before.
    QCOMPARE(second.asked, 1);
    // Namespace "LUM" is no profiler answer at all.
    std::unique_ptr<Response> capitals(factory->createResponse(
            "<response name=\"lum_send_histograms_response\" rns=\"LUM\"/>"));
    // Either no answer or an answer of another class passes here; the one thing ruled out is the
    // histogram answer.
    QVERIFY(!dynamic_cast<SendHistogramsResponse *>(capitals.get()));
}

QTEST_GUILESS_MAIN(TestLUMResponseFactoryPlugin)
#include "tst_lumresponsefactoryplugin.moc"
