/*
 * Reads a text through Response::fromString and again through SampleBlockResponse::fromString and
 * compares the two Readings: result, null state, written form, hidden state and messages. It then
 * calls fromStringBytes directly on a block that already holds an answer, to learn whether the
 * byte route took the text or gave up without a trace. Each data row pairs a text with that
 * expectation; the texts are answers of the sampler double, edits of one of them, or built by
 * hand. Messages are collected through a global pointer that is set only while a read runs.
 */
#include "platform/kiv-util/internstringcache.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/samples/gpuprofilepsvmodelitem.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/sample.h"
#include "testing/samplerdoublecourse.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

// A sample block's text read by the byte route (SampleByteReader for the
// samples) against the stream route alone, on the double's answers and on
// odd texts: the same answer, validity and messages either way, and the
// byte route gives up exactly where it should, leaving the answer alone.

namespace {

using namespace SamplerDouble;

// A message handler is a plain function pointer and cannot carry state, so it finds its list here.
// Null outside a read; capture() then drops the message.
QStringList *capturedMessages = nullptr;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedMessages)
        capturedMessages->append(message);
}

struct Reading
{
    bool ok = false;
    bool null = true;
    // Kept apart because a null and an empty QString compare equal, so comparing the strings would
    // miss the difference.
    bool nullNamespace = true;
    QString written;
    QString hidden;
    QStringList messages;
};

// What the written text does not show.
QString hiddenState(const SampleBlockResponse &block)
{
    // A thread with id 7, a null host and the metric cpu gives "7:nullcpu;". The sample's own
    // metric names and a bar follow, so a sample without threads still leaves a mark.
    QString text;
    for (const Sample *sample : block.samples()) {
        for (const Sample::ThreadSample &thread : sample->threadSamples()) {
            text += QStringLiteral("%1:%2%3;")
                        .arg(thread.tid())
                        .arg(thread.context().host.isNull() ? QStringLiteral("null") : QString())
                        .arg(thread.metrics().keys().join(QLatin1Char(',')));
        }
        text += sample->getMetricNames().join(QLatin1Char(',')) + QLatin1Char('|');
    }
    return text;
}

template<typename Route> Reading readBy(const QString &text, Route route)
{
    Reading result;
    SampleBlockResponse block;
    QStringList messages;
    capturedMessages = &messages;
    // The handler covers just the route itself, so warnings from writing the block below do not
    // enter the comparison. The pointer is reset afterwards because it refers to a local of this
    // call.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    result.ok = route(block, text);
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    result.null = block.isNull();
    result.nullNamespace = block.getResponseNamespace().isNull();
    result.written = block.toString();
    result.hidden = hiddenState(block);
    result.messages = messages;
    return result;
}

Course::Options courseOptions()
{
    Course::Options options;
    options.ranks = 3;
    options.blocks = 2;
    return options;
}

QString courseBlock(int rank, int number)
{
    std::unique_ptr<SampleBlockResponse> block(Course::sampleBlock(rank, number, courseOptions()));
    block->setNodeId(rank);
    return block->toString();
}

// Two ranks of one host merged and through the host's step: per-core trees,
// line metrics and footprints.
QString hostStepped()
{
    SampleBlockResponse merged;
    SampleBlockResponse other;
    // A failed read or merge yields an empty text, which sameAnswerEitherRoute() rejects at its
    // start, so the row cannot pass with nothing in it.
    if (!merged.fromString(courseBlock(0, 1)) || !other.fromString(courseBlock(2, 1))
        || !merged.merge(nullptr, &other))
        return QString();
    merged.mergeAllRequiredResponsesOnHost(Course::hostOf(0, courseOptions()));
    HistogramDataCache::instance().clearCoreSampleBlocks();
    return merged.toString();
}

// A sample with metric histograms, a GPU tree and unwind errors.
QString richBlock()
{
    SampleBlockResponse block(1, 0);
    Thread thread;
    thread.tid = 7;
    thread.stack = QStringLiteral("main@a.c:3;solve@a.c:20");
    thread.footprint = 0xbeef;
    thread.metrics.insert(QStringLiteral("cpu instructions"), 1000);
    auto sample = SamplerDouble::sample(Host(), {thread}, 2.5, 0);
    sample->addLibunwindErrorCode(4);
    MetricHistogram::BinValue bin;
    bin.count = 3;
    bin.min = SampleValue(1.0);
    bin.max = SampleValue(2.0);
    sample->setMetric(QStringLiteral("metric_0"), SampleValue(1.5));
    sample->metric(QStringLiteral("metric_0"))
        .setHistogram(MetricHistogram({bin, MetricHistogram::BinValue()}, SampleValue(0.5),
                                      SampleValue(4.0)));
    // The angle brackets in the name must be escaped in XML, so this row has entities in the GPU
    // tree too.
    sample->gpuPsv()->addKernelHit(
        Position(QStringLiteral("kernel<float>"), QStringLiteral("k.cu"), 3, -1, 0));
    block.addSample(sample.release());
    return block.toString();
}

// Takes the text by value because QString::replace edits in place, and changes every occurrence. A
// pattern that does not occur leaves the text as it was, so the patterns below must match the
// writer's spelling exactly.
QString replaced(QString text, const QString &from, const QString &to)
{
    return text.replace(from, to);
}

QString replacedFirst(const QString &text, const QString &from, const QString &to)
{
    // Replacing X by Y in aXbX, the index is 1 and the result is aYbX; the second X stays.
    const int at = text.indexOf(from);
    return at < 0 ? text : text.left(at) + to + text.mid(at + from.size());
}

} // namespace

class TestSampleBlockText : public QObject
{
    Q_OBJECT

private slots:
    void sameAnswerEitherRoute_data();
    void sameAnswerEitherRoute();
    void interningScopedToRead();
};

void TestSampleBlockText::sameAnswerEitherRoute_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fast");

    for (const Course::Answer &answer : Course::run(courseOptions())) {
        if (answer.kind.startsWith(QLatin1String("lum_sample_block_response")))
            QTest::addRow("course: rank %d, %s", answer.rank, qPrintable(answer.kind))
                << answer.text << true;
    }
    QTest::newRow("after the host step") << hostStepped() << true;
    QTest::newRow("histograms, GPU tree, unwind errors") << richBlock() << true;

    const QString base = courseBlock(0, 0);
    const QString head = base.left(base.indexOf(QLatin1Char('>')) + 1);
    QTest::newRow("entities")
        << replaced(base, QStringLiteral("function=\"solve\""),
                    QStringLiteral("function=\"s&lt;o&gt;l&amp;v&quot;e&apos;\""))
        << true;
    // One decimal and two hexadecimal references: 97 is a, E9 is é and 4E2D is 中, which take one,
    // two and three bytes in UTF-8.
    QTest::newRow("character references")
        << replaced(base, QStringLiteral("function=\"main\""),
                    QStringLiteral("function=\"m&#97;in&#xE9;&#x4E2D;\""))
        << true;
    QTest::newRow("single quotes")
        << replaced(replaced(base, QStringLiteral("file=\"a.c\""), QStringLiteral("file='a.c'")),
                    QStringLiteral("rns=\"lum\""), QStringLiteral("rns='lum'"))
        << true;
    // Characters of three and two UTF-8 bytes, and one beyond U+FFFF, which is two UTF-16 units in
    // the QString but four bytes in UTF-8.
    QTest::newRow("non-ASCII names")
        << replaced(replaced(base, QStringLiteral("function=\"main\""),
                             QStringLiteral("function=\"主函数\"")),
                    QStringLiteral("file=\"a.c\""),
                    QStringLiteral("file=\"f\u00efle\U0001D4BB.c\""))
        << true;
    QTest::newRow("live threads as text")
        << QString(base).replace(QRegularExpression(QStringLiteral("<!\\[CDATA\\[([^\\]]*)\\]\\]>")),
                                 QStringLiteral("\\1"))
        << true;
    QTest::newRow("XML declaration")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + base << true;
    // The text is characters already: a declared encoding changes nothing.
    QTest::newRow("other encoding declared")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")
            + replaced(base, QStringLiteral("file=\"a.c\""), QStringLiteral("file=\"ä中.c\""))
        << true;
    QTest::newRow("carriage returns between elements")
        << replaced(base, QStringLiteral("\n"), QStringLiteral("\r\n")) << true;
    QTest::newRow("blanks in the end tag")
        << replaced(base, QStringLiteral("</response>"), QStringLiteral("</response \n>"))
        << true;
    // Reading ends with the answer's end tag, so malformed text behind it must not turn the result
    // into a failure.
    QTest::newRow("garbage after the answer") << base + QStringLiteral("<junk &") << true;
    QTest::newRow("reference in the envelope")
        << replaced(base, QStringLiteral("rns=\"lum\""), QStringLiteral("rns=\"l&#117;m\""))
        << true;
    QTest::newRow("empty sample")
        << replacedFirst(base, QStringLiteral("</response>"),
                         QStringLiteral("<sample/></response>"))
        << true;

    // Several of the forms above in one small text. The live threads mix text and CDATA, so the
    // two pieces have to be joined to "1,2".
    QTest::newRow("odd forms together")
        << QStringLiteral(
               "<?xml version=\"1.0\"?>\n<response name='lum_sample_block_response' rns=\"lum\" "
               "nodes=\"1\" block_size=\"2\" block_number=\"3\" num_samples=\"2\">\n"
               "  <sample new='1'>\n"
               "    <live_threads>1,<![CDATA[2]]></live_threads>\n"
               "    <thread type=\"main\" tid=\"1\" host=\"n&#246;de1\" cputime=\"10\">\n"
               "      <node function=\"operator&lt;&lt;&amp;\" file='fïle.c' line=\"3\" "
               "library=\"lib&#x4E2D;.so\">\n"
               "        <node function=\"&quot;solve&apos;\" file=\"a.c\" line=\"20\"/>\n"
               "      </node>\n"
               "      <metric name=\"cpu\" num=\"1\" min=\"5\" max=\"5\" sum=\"5\"/>\n"
               "    </thread>\n"
               "  </sample>\n"
               "  <sample/>\n"
               "</response >\n")
        << true;
    // From here on the byte route is expected to give up. That says nothing about validity: some
    // of these texts are well-formed and the stream route may accept them, and fromString() must
    // then give the stream route's result.
    QTest::newRow("CDATA in a sample")
        << replacedFirst(base, QStringLiteral("<thread "), QStringLiteral("<![CDATA[x]]><thread "))
        << false;
    QTest::newRow("text in a sample")
        << replacedFirst(base, QStringLiteral("<thread "), QStringLiteral("x<thread ")) << false;
    QTest::newRow("comment between samples")
        << replacedFirst(base, QStringLiteral("</sample>"), QStringLiteral("</sample><!-- c -->"))
        << false;
    QTest::newRow("comment in a sample")
        << replacedFirst(base, QStringLiteral("<thread "), QStringLiteral("<!-- c --><thread "))
        << false;
    QTest::newRow("comment before the answer") << QStringLiteral("<!-- c -->") + base << false;
    // The first sample is already behind the reader when this child turns up, so the row shows
    // whether samples read before giving up leak into the block.
    QTest::newRow("unknown child between samples")
        << replacedFirst(base, QStringLiteral("</sample>"),
                         QStringLiteral("</sample><newer><x/></newer>"))
        << false;
    QTest::newRow("unknown child after the samples")
        << replaced(base, QStringLiteral("</response>"), QStringLiteral("<newer/></response>"))
        << false;
    QTest::newRow("unknown child in a sample")
        << replacedFirst(base, QStringLiteral("<thread "), QStringLiteral("<newer/><thread "))
        << false;
    QTest::newRow("prefixed sample")
        << replacedFirst(base, QStringLiteral("</response>"),
                         QStringLiteral("<x:sample xmlns:x=\"urn:x\"/></response>"))
        << false;
    QTest::newRow("cut in the start tag") << base.left(head.size() / 2) << false;
    QTest::newRow("cut mid-sample") << base.left(base.size() / 2) << false;
    // Four characters off the end still leave part of the closing response tag.
    QTest::newRow("cut in the end tag") << base.left(base.size() - 4) << false;
    // The 9 is the length of the sample end tag, so the last sample stays complete and just the
    // root is left open.
    QTest::newRow("end tag missing")
        << base.left(base.lastIndexOf(QStringLiteral("</sample>")) + 9) << false;
    // A high surrogate without its low half has no valid UTF-8 form, so bytes cannot stand for
    // this text.
    QTest::newRow("lone surrogate")
        << replaced(base, QStringLiteral("function=\"main\""),
                    QStringLiteral("function=\"ma") + QChar(0xD800) + QStringLiteral("in\""))
        << false;
    for (int shift = 0; shift < 4; ++shift) {
        // In each lane of the four-character steps of the check.
        QTest::addRow("lone low surrogate, shifted by %d", shift)
            << replaced(base, QStringLiteral("function=\"main\""),
                        QStringLiteral("function=\"") + QString(shift, QLatin1Char('m'))
                            + QChar(0xDC00) + QStringLiteral("\""))
            << false;
    }
    QTest::newRow("surrogates reversed")
        << replaced(base, QStringLiteral("function=\"main\""),
                    QStringLiteral("function=\"") + QChar(0xDC00) + QChar(0xD800)
                        + QStringLiteral("\""))
        << false;
    QTest::newRow("empty answer") << head.left(head.size() - 1) + QStringLiteral("/>") << false;
    QTest::newRow("namespace declared")
        << replaced(base, QStringLiteral("<response "), QStringLiteral("<response xmlns=\"urn:x\" "))
        << false;
    QTest::newRow("attribute repeated in the envelope")
        << replaced(base, QStringLiteral("rns=\"lum\""), QStringLiteral("rns=\"lum\" rns=\"lum\""))
        << false;
    QTest::newRow("unknown entity in the envelope")
        << replaced(base, QStringLiteral("rns=\"lum\""), QStringLiteral("rns=\"&lum;\"")) << false;
    // The subset defines e as x, so resolving the reference takes a parser that reads
    // declarations.
    QTest::newRow("internal subset")
        << QStringLiteral("<!DOCTYPE response [<!ENTITY e \"x\">]>")
            + replaced(base, QStringLiteral("function=\"main\""), QStringLiteral("function=\"&e;\""))
        << false;
    // Replaces the word wherever it occurs, so the start tag, the end tag and the name attribute
    // change together.
    QTest::newRow("another root")
        << replaced(base, QStringLiteral("response"), QStringLiteral("responses")) << false;
}

void TestSampleBlockText::sameAnswerEitherRoute()
{
    QFETCH(QString, text);
    QFETCH(bool, fast);
    QVERIFY(!text.isEmpty());

    // The qualified call bypasses SampleBlockResponse::fromString and with it the byte route,
    // giving the reference result.
    const Reading stream = readBy(text, [](SampleBlockResponse &block, const QString &t) {
        return block.Response::fromString(t);
    });
    const Reading either = readBy(text, [](SampleBlockResponse &block, const QString &t) {
        return block.fromString(t);
    });
    QCOMPARE(either.ok, stream.ok);
    QCOMPARE(either.null, stream.null);
    QCOMPARE(either.nullNamespace, stream.nullNamespace);
    QCOMPARE(either.written, stream.written);
    QCOMPARE(either.hidden, stream.hidden);
    QCOMPARE(either.messages, stream.messages);

    // The byte route takes the text, or gives up leaving a read answer as
    // it was.
    SampleBlockResponse probe;
    // The probe first holds a real answer of rank 1; on an empty block, giving up cleanly and
    // wiping the content would look alike.
    QVERIFY(probe.fromString(courseBlock(1, 1)));
    const QString before = probe.toString();
    QStringList messages;
    capturedMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    const bool took = probe.fromStringBytes(text);
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    QCOMPARE(took, fast);
    // The byte route stays silent even when it gives up. A warning from it would come on top of
    // the stream route's own and make the messages compared above differ.
    QVERIFY(messages.isEmpty());
    if (!took) {
        QVERIFY(!probe.isNull());
        QCOMPARE(probe.toString(), before);
    } else {
        // The byte route may not be more lenient: what it takes, the stream route must have
        // accepted.
        QVERIFY(stream.ok);
    }
}

// Calling fromStringBytes() directly checks the byte route's own handling of the string cache,
// with and without a cache held by the caller. The half text goes through fromString(), so a read
// that fails by both routes is covered too.
void TestSampleBlockText::interningScopedToRead()
{
    const QString text = courseBlock(0, 0);
    SampleBlockResponse block;
    QVERIFY(!InternStringCache::hasCache());
    QVERIFY(block.fromStringBytes(text));
    QVERIFY(!InternStringCache::hasCache());
    {
        InternStringCache outer;
        QVERIFY(block.fromStringBytes(text));
        QVERIFY(InternStringCache::hasCache());
    }
    QVERIFY(!InternStringCache::hasCache());
    QVERIFY(!block.fromString(text.left(text.size() / 2)));
    QVERIFY(!InternStringCache::hasCache());
}

QTEST_GUILESS_MAIN(TestSampleBlockText)
#include "tst_sampleblocktext.moc"
