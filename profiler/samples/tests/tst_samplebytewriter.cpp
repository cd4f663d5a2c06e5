/*
 * Runs one sample at a time through SampleByteWriter and requires its bytes to equal what
 * SamplesText::streamWritten gives for the same samples. Small builders make the samples: single
 * chains of frames, a sample with a wide mix of fields, and very deep chains. Each test function
 * reads rows from its `_data` partner, and a row's `written` flag says whether the byte writer
 * takes the sample or refuses it. Refusals matter as much as matches: after one, the writer must
 * hold no part of the refused sample and must be able to go on.
 */
#include "profiler/samples/samplebytewriter.h"

#include "profiler/samples/sample.h"
#include "testing/profilegenerator.h"
#include "testing/samplerdouble.h"
#include "testing/samplestext.h"

#include <QSharedPointer>
#include <QXmlStreamWriter>
#include <QtTest>

#include <limits>
#include <memory>

using SamplePointer = QSharedPointer<Sample>;
// Test rows pass through QVariant, which needs a registered, copyable type. That is why samples
// travel as shared pointers and not as std::unique_ptr.
Q_DECLARE_METATYPE(SamplePointer)

namespace {

using SamplerDouble::Host;
using SamplerDouble::Thread;

Thread sampledThread(int tid, const QString &stack, quint64 cpuTime = 10)
{
    Thread t;
    t.tid = tid;
    t.stack = stack;
    t.cpuTime = cpuTime;
    return t;
}

// Takes the sample over from the unique pointer, so the last copy of the returned pointer deletes
// it.
SamplePointer owned(std::unique_ptr<Sample> sample)
{
    return SamplePointer(sample.release());
}

// A merged sample whose CPU tree has one chain of frames, the innermost
// named `function` in `file`, with `library`.
SamplePointer chainSample(const QString &function, const QString &file = QStringLiteral("a.c"),
                          const QString &library = QString())
{
    auto sample = std::make_unique<Sample>();
    // Constructing a node with a parent is what hangs it in the tree; no separate insert call
    // follows.
    auto *node = new LUMPSVModelItem(sample->psv(), Position(QStringLiteral("main")), QString());
    auto *leaf = new LUMPSVModelItem(node, Position(function, file, 7, -1, 0), library);
    Q_UNUSED(leaf)
    return owned(std::move(sample));
}

SamplePointer hostNamed(const QString &name)
{
    Host host;
    host.name = name;
    return owned(SamplerDouble::sample(host, {sampledThread(3, QStringLiteral("main@a.c:3;f"))}));
}

SamplePointer metricSample(const QString &name, const SampleValue &value)
{
    auto sample = std::make_unique<Sample>();
    sample->setMetric(name, value);
    return owned(std::move(sample));
}

// Every field of a node and a sample the writer writes, in one sample.
SamplePointer everything()
{
    Thread main
        = sampledThread(7, QStringLiteral("main@a.c:3;solve@b.c:20;MPI_Recv!libmpi.so"), 30);
    main.type = Sample::MainThread;
    main.footprint = 99;
    main.metrics.insert(QStringLiteral("instructions"), 12);
    Thread worker = sampledThread(9, QStringLiteral("start@c.c:1;work"), 5);
    worker.type = Sample::OpenMpThread;
    worker.sleeping = true;
    worker.metrics.insert(QStringLiteral("cycles"), -4);
    auto sample = SamplerDouble::sample(Host(), {main, worker}, 12.5, 1234);
    // The merged tree beside the threads: counts, footprints, kinds,
    // libraries, addresses and line metrics of both kinds.
    for (const Thread &t : {main, worker}) {
        // The chain is only lent to the merge and dies at the end of each round.
        std::unique_ptr<LUMPSVModelItem> chain(SamplerDouble::backtrace(t.stack));
        // Thread 7 goes in as active main thread with address 0xbeef07, thread 9 as sleeping with
        // 0xbeef09, so the merged tree sees both states.
        sample->psv()->mergeThreadIntoModel(chain.get(),
                                            t.sleeping ? CoreStatus::Sleeping : CoreStatus::Active,
                                            t.type == Sample::MainThread, 0xbeef00 + t.tid);
    }
    // Needs the merges above: before them the tree has no first child to fetch.
    auto *top = static_cast<LUMPSVModelItem *>(sample->psv()->childAt(0));
    top->setSpecial(BaseLUMPSVModelItem::Main);
    top->setMergeIgnoresAddress(false);
    // The largest 64-bit address, 18446744073709551615, is the longest one a writer can meet.
    Position addressed(QStringLiteral("inlined"), QStringLiteral("d.c"), 0, -1,
                       std::numeric_limits<unsigned long long>::max());
    auto *deep = new LUMPSVModelItem(top, addressed, QStringLiteral("libx.so"));
    LineMetrics metrics;
    metrics.setMetric(QStringLiteral("cpu_instructions"), SampleValue(qint64(-17)));
    // 2^63 is one more than a signed 64-bit value can hold, so it must stay unsigned up to the
    // text. With the negative integer and the fraction around it, three kinds of number are
    // covered, under names not added in alphabetical order.
    metrics.setMetric(QStringLiteral("a_first"), SampleValue(quint64(1) << 63));
    metrics.setMetric(QStringLiteral("z_last"), SampleValue(0.25));
    deep->mergeActiveCoreLineMetrics(metrics);
    deep->mergeMainThreadLineMetrics(metrics);
    sample->setMetric(QStringLiteral("num_bytes"), SampleValue(qint64(1) << 40));
    // Called for its side effect: asking for a metric by name creates it, here without any value.
    sample->metric(QStringLiteral("empty"));
    ScalarMetric spread(0, QStringLiteral("spread"), SampleValue(3.0));
    spread.merge(ScalarMetric(5, QStringLiteral("spread"), SampleValue(8.5)));
    spread.calculateSingleRankHistogram(4, 0, SampleValue(0.0), SampleValue(10.0));
    // Stores a copy, so the merge and the histogram have to be done on `spread` before this line.
    sample->metric(QStringLiteral("spread")) = spread;
    sample->addLibunwindErrorCode(3);
    sample->addLibunwindErrorCode(-2);
    return owned(std::move(sample));
}

// A chain of frames `depth` deep under the sample's root.
SamplePointer deepChain(int depth)
{
    auto sample = std::make_unique<Sample>();
    BaseLUMPSVModelItem *parent = sample->psv();
    // Each new node becomes the parent of the next, which gives one branch and no siblings. Names
    // repeat from f0 to f6, so a frame never has the name of its direct parent.
    for (int i = 0; i < depth; ++i)
        parent = new LUMPSVModelItem(parent, Position(QStringLiteral("f%1").arg(i % 7)), QString());
    return owned(std::move(sample));
}

// A node class of its own, with more to write than the sample tree's.
class TaggedNode : public LUMPSVModelItem
{
public:
    using LUMPSVModelItem::LUMPSVModelItem;
    // The base class writes first and the extra attribute follows, which works only while the
    // element's start tag is still open. A writer that ignored this override would lose the
    // attribute.
    void writeExtraXml(QXmlStreamWriter &writer) const override
    {
        LUMPSVModelItem::writeExtraXml(writer);
        writer.writeAttribute(QStringLiteral("tag"), QStringLiteral("1"));
    }
};

} // namespace

class TestSampleByteWriter : public QObject
{
    Q_OBJECT

private slots:
    void sameBytes_data();
    void sameBytes();
    void generatedProfileSamples_data();
    void generatedProfileSamples();
    void deepChains_data();
    void deepChains();
};

// Rows come in two groups: samples the byte writer must write itself, then samples it must refuse.
void TestSampleByteWriter::sameBytes_data()
{
    QTest::addColumn<SamplePointer>("sample");
    // False: the sample is left to the stream writer.
    QTest::addColumn<bool>("written");

    QTest::newRow("empty sample") << owned(std::make_unique<Sample>()) << true;
    QTest::newRow("everything") << everything() << true;
    {
        SamplePointer ignored = everything();
        ignored->setIgnore(true);
        QTest::newRow("ignored repeat") << SamplePointer(new Sample(*ignored, true)) << true;
    }
    // The second thread has a null stack, between two threads that have frames.
    QTest::newRow("threads of a rank") << owned(
        SamplerDouble::sample(Host(),
                              {sampledThread(1, QStringLiteral("main@a.c:3;f")),
                               sampledThread(2, QString()), sampledThread(4, QStringLiteral("g"))}))
                                       << true;
    // The function and the file name each hold all five characters that XML has predefined
    // entities for.
    QTest::newRow("markup characters")
        << chainSample(QStringLiteral("operator<<(a&, \"b\") > 'c'"), QStringLiteral("<&>\"'.c"),
                       QStringLiteral("lib&.so"))
        << true;
    // An XML reader turns a literal tab or line break in an attribute into a space, so these
    // characters need care of their own.
    QTest::newRow("tab, CR and LF") << chainSample(QStringLiteral("a\tb\r\nc\n")) << true;
    QTest::newRow("empty texts") << chainSample(QString(), QString(), QString()) << true;
    // The characters sit at the edges of the UTF-8 lengths: U+07FF is the last to take two bytes,
    // U+0800 the first to take three.
    QTest::newRow("non-ASCII") << chainSample(
        QStringLiteral("f\u00e9\u00ff\u0100\u07ff\u0800\u4e2d\ufffd"), QStringLiteral("\u00e4.c"),
        QStringLiteral("\u6f22.so"))
                               << true;
    // QString holds each of these as a surrogate pair, and UTF-8 needs four bytes for it. U+1F600
    // is d83d followed by de00, the same halves that stand alone in the refused rows below.
    QTest::newRow("above U+FFFF") << chainSample(QString::fromUcs4(U"g\U0001F600h\U0010FFFF"))
                                  << true;
    // XML 1.0 allows these, unlike most control characters below U+0020.
    QTest::newRow("DEL and C1 controls") << chainSample(QStringLiteral("a\u007fb\u0085c")) << true;
    QTest::newRow("host with markup") << hostNamed(QStringLiteral("n<1>&\"x\"\t")) << true;
    QTest::newRow("metric name with markup")
        << metricSample(QStringLiteral("a<b & \"c\""), SampleValue(qint64(1))) << true;
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << metricSample(QStringLiteral("m"),
                                         SampleValue(std::numeric_limits<double>::quiet_NaN()))
                         << true;
    QTest::newRow("infinity") << metricSample(QStringLiteral("m"), SampleValue(inf)) << true;
    QTest::newRow("minus infinity") << metricSample(QStringLiteral("m"), SampleValue(-inf)) << true;
    QTest::newRow("huge double") << metricSample(QStringLiteral("m"), SampleValue(1.7e308)) << true;
    QTest::newRow("tiny double") << metricSample(QStringLiteral("m"), SampleValue(-4.9e-324))
                                 << true;
    QTest::newRow("largest unsigned")
        << metricSample(QStringLiteral("m"), SampleValue(std::numeric_limits<quint64>::max()))
        << true;
    // The value is -9223372036854775808. Its magnitude does not fit a signed 64-bit integer, so
    // digits cannot be had by simply negating it.
    QTest::newRow("smallest signed")
        << metricSample(QStringLiteral("m"),
                        SampleValue(static_cast<long long>(std::numeric_limits<qint64>::min())))
        << true;
    {
        auto sample = std::make_unique<Sample>();
        ScalarMetric &metric = sample->metric(QStringLiteral("undefined"));
        metric.setNumbers(SampleValue(), -1, SampleValue(), -1, 2, false, SampleValue(),
                          SampleValue(), SampleValue(), SampleValue());
        QTest::newRow("empty values counted") << owned(std::move(sample)) << true;
    }

    // What the stream writer refuses or writes in its own way.
    QTest::newRow("control character") << chainSample(QStringLiteral("a\u0001b")) << false;
    QTest::newRow("vertical tab") << chainSample(QStringLiteral("a\vb")) << false;
    // This string has length one and is not empty, so it differs from the empty texts above.
    QTest::newRow("NUL in a host") << hostNamed(QString(QChar(0))) << false;
    // U+FFFF and U+FFFE are not XML characters, while U+FFFD in the non-ASCII row is.
    QTest::newRow("U+FFFF") << chainSample(QStringLiteral("a\uffffb")) << false;
    QTest::newRow("U+FFFE") << chainSample(QStringLiteral("\ufffe")) << false;
    QTest::newRow("lone high surrogate")
        << chainSample(QString(QChar(0xd83d)) + QStringLiteral("x")) << false;
    // With no character after the high surrogate, the check for its other half meets the end of
    // the text.
    QTest::newRow("lone high surrogate at the end") << chainSample(QString(QChar(0xd83d))) << false;
    QTest::newRow("lone low surrogate") << chainSample(QString(QChar(0xde00))) << false;
    QTest::newRow("control character in a metric name")
        << metricSample(QStringLiteral("m\u001f"), SampleValue(qint64(1))) << false;
    {
        SamplePointer sample = chainSample(QStringLiteral("f"));
        LineMetrics metrics;
        metrics.setMetric(QStringLiteral("\u00e9v\u00e9nements"), SampleValue(qint64(2)));
        static_cast<LUMPSVModelItem *>(sample->psv()->childAt(0))
            ->mergeActiveCoreLineMetrics(metrics);
        // Other non-ASCII texts are written in the rows above; here the line metric's name alone
        // causes the refusal.
        QTest::newRow("line metric name not ASCII") << sample << false;
    }
    {
        SamplePointer sample = chainSample(QStringLiteral("f"));
        sample->gpuPsv()->addKernelHit(Position(QStringLiteral("kernel")));
        QTest::newRow("GPU tree") << sample << false;
    }
    {
        SamplePointer sample = chainSample(QStringLiteral("f"));
        new TaggedNode(static_cast<LUMPSVModelItem *>(sample->psv()->childAt(0)),
                       Position(QStringLiteral("tagged")), QString());
        QTest::newRow("node of a derived class") << sample << false;
    }
}

// Checks the sample alone first, then between two others, where indentation and position carried
// over from one sample to the next would show.
void TestSampleByteWriter::sameBytes()
{
    QFETCH(SamplePointer, sample);
    QFETCH(bool, written);

    SampleByteWriter writer(2);
    QCOMPARE(writer.write(*sample), written);
    if (written) {
        const QByteArray expected = SamplesText::streamWritten({sample.data()});
        // Keeps the comparison below from passing on two empty texts.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(writer.bytes(), expected);
    } else {
        QCOMPARE(writer.bytes(), QByteArray());
    }

    // Between samples of its own, with the stream writer's text of a sample
    // it leaves, the writer stands where the stream writer stands.
    const SamplePointer plain = everything();
    SampleByteWriter row(2);
    QVERIFY(row.write(*plain));
    if (!row.write(*sample))
        row.append(SamplesText::streamWritten({sample.data()}));
    QVERIFY(row.write(*plain));
    const QByteArray expected
        = SamplesText::streamWritten({plain.data(), sample.data(), plain.data()});
    // The stream writer's text is empty when it refuses a sample. Then there is nothing to
    // compare, and the sample alone must give an empty text too.
    if (!expected.isEmpty())
        QCOMPARE(row.bytes(), expected);
    else
        QVERIFY(SamplesText::streamWritten({sample.data()}).isEmpty());
}

void TestSampleByteWriter::generatedProfileSamples_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<bool>("realistic");
    // Bytes of an old text whose storage the writer takes over.
    QTest::addColumn<int>("storage");

    QTest::newRow("default, one rank") << 1 << false << 0;
    QTest::newRow("default, 8 ranks") << 8 << false << 0;
    QTest::newRow("cluster run, 32 ranks") << 32 << true << 0;
    QTest::newRow("cluster run in old storage") << 32 << true << 1000000;
    QTest::newRow("cluster run in small old storage") << 32 << true << 100;
}

void TestSampleByteWriter::generatedProfileSamples()
{
    QFETCH(int, ranks);
    QFETCH(bool, realistic);
    QFETCH(int, storage);

    ProfileGenerator::Options options;
    if (realistic) {
        options = ProfileGenerator::realisticRun(6, ranks);
    } else {
        options.samples = 6;
        options.ranks = ranks;
        options.threadsPerRank = 3;
        options.sleepingEvery = 2;
        options.stacks = QStringList {QStringLiteral("main@m.c:1;solve@s.c:9;MPI_Recv!libmpi.so"),
                                      QStringLiteral("main@m.c:1;io@i.c:4")};
        options.lineMetrics = QStringList {QStringLiteral("cpu_instructions")};
        options.sampleMetrics = QStringList {QStringLiteral("num_bytes")};
    }
    std::vector<std::unique_ptr<Sample>> samples;
    // Borrowed pointers; they stay valid as `samples` grows, because growing moves the unique
    // pointers and not the samples.
    QList<const Sample *> all;
    SampleByteWriter writer(2);
    if (storage > 0) {
        // For 1000000 the old text is cut to 500000 bytes of '<', and any of them left in the
        // output would break the comparison. For 100 only 50 remain, far less than the text needs,
        // so the storage has to grow.
        QByteArray old(storage, '<');
        old.truncate(storage / 2);
        writer.reuse(std::move(old));
    }
    for (int s = 0; s < options.samples; ++s) {
        samples.push_back(ProfileGenerator::sample(s, options));
        all.append(samples.back().get());
        QVERIFY(writer.write(*samples.back()));
    }
    const QByteArray expected = SamplesText::streamWritten(all);
    QVERIFY(expected.size() > 1000);
    QCOMPARE(writer.bytes(), expected);
}

void TestSampleByteWriter::deepChains_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("written");

    // Indenting makes the text of a chain d deep about 2 d * d bytes.
    QTest::newRow("2,000 deep") << 2000 << qint64(64) * 1024 * 1024 << true;
    // By the estimate above, 2 * 2000 * 2000 is about 8 million bytes: within 64 MB, but over 1
    // MB. At 100,000 deep it would be about 20 GB, so the writer has to give up early.
    QTest::newRow("2,000 deep, 1 MB") << 2000 << qint64(1024) * 1024 << false;
    QTest::newRow("100,000 deep, 16 MB") << 100000 << qint64(16) * 1024 * 1024 << false;
}

// A sample goes in before the deep one, so that a refusal must take the text back to exactly where
// that first sample ended.
void TestSampleByteWriter::deepChains()
{
    QFETCH(int, depth);
    QFETCH(qint64, limit);
    QFETCH(bool, written);

    const SamplePointer plain = everything();
    const SamplePointer deep = deepChain(depth);
    const QByteArray plainText = SamplesText::streamWritten({plain.data()});
    SampleByteWriter writer(2, limit);
    QVERIFY(writer.write(*plain));
    QCOMPARE(writer.write(*deep), written);
    QCOMPARE(writer.overflowed(), !written);
    if (written)
        QCOMPARE(writer.bytes(), SamplesText::streamWritten({plain.data(), deep.data()}));
    else
        QCOMPARE(writer.bytes(), plainText);
    // The writer goes on where it stood.
    QVERIFY(writer.write(*plain));
    // The overflow flag speaks of the latest write, so a write that fits clears it.
    QVERIFY(!writer.overflowed());
    if (!written)
        QCOMPARE(writer.bytes(), plainText + plainText);
}

QTEST_GUILESS_MAIN(TestSampleByteWriter)
#include "tst_samplebytewriter.moc"
