/*
 * Exercises the Sample record from end to end: writing and reading its XML, copying it, filling it
 * thread by thread, and merging. Most tests get a sample either by parsing a short XML text with
 * readSample() or by handing Thread descriptions to SamplerDouble::sample(). The merging tests
 * then follow the two stages of the data: merge() joins two samples, and mergeThreadSamples()
 * turns the per-thread stacks into the per-core tree that psv() returns. Tests keep no state in
 * the class, but some depend on environment variables, which they set through EnvSetting before
 * calling the code that reads them.
 */
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/samples/lumxmlnames.h"
#include "profiler/samples/sample.h"
#include "testing/envsetting.h"
#include "testing/samplerdouble.h"
#include "thrownexception.h"

#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

using Counts = LUMPSVModelItem::Counts;
using SamplerDouble::Host;
using SamplerDouble::Thread;

// readXml() expects the reader to stand on the opening sample element, so the reader is moved
// there first. The result is that of readXml(), and the sample may have been changed even when it
// is false.
bool readSample(Sample &sample, const QString &text, QString *error = nullptr)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    return sample.readXml(reader, error);
}

SamplerDouble::Thread sampled(int tid, const QString &stack, quint64 cpuTime, bool sleeping = false,
                             Sample::ThreadType type = Sample::PThread)
{
    Thread t;
    t.tid = tid;
    t.stack = stack;
    t.cpuTime = cpuTime;
    t.sleeping = sleeping;
    t.type = type;
    return t;
}

// Active plus sleeping cores counted at the root of the CPU tree: the
// number of threads chosen for a core.
quint64 coresCounted(const Sample &sample)
{
    quint64 total = 0;
    for (int i = 0; i < sample.psv()->childCount(); ++i) {
        const Counts c = static_cast<const LUMPSVModelItem *>(sample.psv()->childAt(i))->counts();
        total += c.activeCores + c.sleepingCores;
    }
    return total;
}

// Follows the first child at each level, so it suits trees with a single path. It loops instead of
// recursing because deepSample() walks 100000 levels with it.
const LUMPSVModelItem *innermost(const LUMPSVModelItem *node)
{
    while (node->childCount() > 0)
        node = static_cast<const LUMPSVModelItem *>(node->childAt(0));
    return node;
}

// The golden text of a sample with a bit of everything the writer writes.
const char golden[] =
    "<sample new=\"1\" num_hosts=\"0\" ignore_sample=\"false\">"
    "<gpu-profile process-hits=\"1\" kernel-hits=\"1\">"
    "<node function=\"k\" process-hits=\"1\" kernel-hits=\"1\" special=\"cuda\"/></gpu-profile>"
    "<live_threads><![CDATA[7]]></live_threads>"
    "<unw_err code=\"3\" count=\"1\"/>"
    "<metric name=\"cpu\" num=\"1\" min=\"5\" max=\"5\" minRank=\"-1\" maxRank=\"-1\" sum=\"5\" "
    "exact=\"yes\" mean=\"5\" var=\"0\" M2=\"0\"/>"
    "<thread type=\"main\" tid=\"7\" host=\"node1\" pid=\"100\" rank=\"0\" lcores=\"4\" "
    "rcores=\"2\" cputime=\"30\" sleep=\"no\" footprint=\"99\">"
    "<node function=\"main\" file=\"a.c\" line=\"3\"><node function=\"MPI_Recv\" "
    "library=\"libmpi.so\"/></node>"
    "<metric name=\"instructions\" num=\"1\" min=\"12\" max=\"12\" minRank=\"-1\" "
    "maxRank=\"-1\" sum=\"12\" exact=\"yes\" mean=\"12\" var=\"0\" M2=\"0\"/></thread></sample>";

// Builds the sample that must print as the golden text. Host() supplies the values not set here,
// such as node1, 4 logical cores and 2 real ones, so other tests that use a plain Host() work with
// these numbers too.
std::unique_ptr<Sample> goldenSample()
{
    Thread t = sampled(7, QStringLiteral("main@a.c:3;MPI_Recv!libmpi.so"), 30, false,
                      Sample::MainThread);
    t.footprint = 99;
    t.metrics.insert(QStringLiteral("instructions"), 12);
    auto sample = SamplerDouble::sample(Host(), {t}, -1, 1234);
    // Two copies in a row show that this form of copying keeps the thread metrics and the
    // footprint of 99, both of which the golden text contains. The plain copy constructor drops
    // them, as deepCopyDropsThreadData() checks.
    Sample repeat(*sample, false);
    auto result = std::make_unique<Sample>(repeat, false);
    result->setMetric(QStringLiteral("cpu"), SampleValue(static_cast<long long>(5)));
    // Adding code 3 twice still gives count="1" in the golden text, and code 0 leaves no entry at
    // all.
    result->addLibunwindErrorCode(3);
    result->addLibunwindErrorCode(3);
    result->addLibunwindErrorCode(0);
    result->gpuPsv()->addKernelHit(Position(QStringLiteral("k")));
    return result;
}

} // namespace

// The slots are grouped by what they cover: the record and its text form, the setters used while
// building a sample, and the two merging steps.
class TestSample : public QObject
{
    Q_OBJECT

private slots:
    // The record.
    void goldenRoundTrip();
    void threadTypes_data();
    void threadTypes();
    void metricNamesWithSpaces();
    void attributesAndDefaults_data();
    void attributesAndDefaults();
    void liveThreadsText_data();
    void liveThreadsText();
    void readingKeepsAndAdds();
    void failedThreadIsKept();
    void cutTextFailsCleanly_data();
    void cutTextFailsCleanly();
    void deepCopyDropsThreadData();
    void shallowCopySharesTrees();
    void variantCopyIsDeep();
    void nullTreesThrow();
    void metricForRank();
    void histogramBins_data();
    void histogramBins();
    void histograms();
    void deepSample();

    // The building interface.
    void unknownThread();
    void unsignedThreadMetric();
    void setterFilesThreadUnderItsId();
    void allocatedTimeAdds();
    void addThreadReplaces();

    // Merging.
    void mergeAddsCounts();
    void mergeIgnored();
    void noThreadSamples();
    void coreCount_data();
    void coreCount();
    void sleepingThreadsFillSpareCores();
    void hostMismatchLeavesSampleUnchanged();
    void rankFilterUsesCore();
    void energyShares_data();
    void energyShares();
    void energyWithoutCpuTime();
    void missingMetricEntryIsNamed();
};

// Compares the text in both directions: the built sample must print as golden, and the sample read
// from golden must print the same again.
void TestSample::goldenRoundTrip()
{
    auto sample = goldenSample();
    QCOMPARE(sample->toString(), QString::fromLatin1(golden));
    Sample back;
    QString error;
    QVERIFY2(readSample(back, QString::fromLatin1(golden), &error), qPrintable(error));
    QCOMPARE(back.toString(), QString::fromLatin1(golden));
    // Neither a timestamp nor a rank for the sample is part of the text, so both come back as -1
    // after reading.
    QCOMPARE(back.backendOnly_getTimestamp(), -1);
    QCOMPARE(back.backendOnly_rank(), -1);
    QVERIFY(!back.hasTimestamp());
    QCOMPARE(back.threadSamples().value(7).footprintHash(), 99u);
    QCOMPARE(back.allUnwindErrors(), (QMap<int, int>{{3, 1}}));
}

void TestSample::threadTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readBack");
    QTest::newRow("main") << 0 << "main" << 0;
    QTest::newRow("pthread") << 1 << "pthread" << 1;
    QTest::newRow("openmp") << 2 << "openmp" << 2;
    // A type without a name of its own is written as "other", and reading that gives type 1,
    // PThread. Such a type therefore does not survive a round trip.
    QTest::newRow("other") << 5 << "other" << 1;
}

void TestSample::threadTypes()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, readBack);
    auto sample = SamplerDouble::sample(Host(), {sampled(1, QStringLiteral("main"), 1, false,
                                                        Sample::ThreadType(type))});
    QVERIFY(sample->toString().contains(QStringLiteral("type=\"%1\"").arg(text)));
    Sample back;
    QVERIFY(readSample(back, sample->toString()));
    QCOMPARE(int(back.backendOnly_threadType(1)), readBack);
    // Names are matched with their case: "MAIN" is not recognised and falls back to PThread.
    QCOMPARE(Sample::threadTypeFromString(text.toUpper()), Sample::PThread);
}

// Spaces become underscores in the names of sample metrics only. The same kind of name inside a
// thread element stays as written, so "a b" turns into "a_b" while "c d" is kept.
void TestSample::metricNamesWithSpaces()
{
    Sample sample;
    QVERIFY(readSample(sample, QStringLiteral("<sample><metric name=\"a b\" num=\"1\" min=\"1\" "
                                              "max=\"1\" sum=\"1\" mean=\"1\"/><thread tid=\"4\">"
                                              "<metric name=\"c d\" num=\"1\" min=\"1\" max=\"1\" "
                                              "sum=\"1\" mean=\"1\"/></thread></sample>")));
    QCOMPARE(sample.getMetricNames(), QStringList{QStringLiteral("a_b")});
    QCOMPARE(sample.threadSamples().value(4).metrics().keys(), QStringList{QStringLiteral("c d")});
}

void TestSample::attributesAndDefaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<int>("hosts");
    QTest::addColumn<bool>("ignored");
    // A sample element without a "new" attribute counts as a repeat, although a freshly
    // constructed Sample does not. The test checks that default before it reads.
    QTest::newRow("bare") << "<sample/>" << true << 0 << false;
    // A host count that is not a number is read as 0 and does not make the reading fail.
    QTest::newRow("new") << "<sample new=\"3\" num_hosts=\"x\"/>" << false << 0 << false;
    QTest::newRow("hosts") << "<sample new=\"1\" num_hosts=\"4\" ignore_sample=\"true\"/>" << false
                           << 4 << true;
    // Only the exact lower-case word "true" sets the flag; "TRUE" and "1" leave it off.
    QTest::newRow("TRUE") << "<sample ignore_sample=\"TRUE\"/>" << true << 0 << false;
    QTest::newRow("1") << "<sample ignore_sample=\"1\"/>" << true << 0 << false;
}

void TestSample::attributesAndDefaults()
{
    QFETCH(QString, text);
    QFETCH(bool, repeat);
    QFETCH(int, hosts);
    QFETCH(bool, ignored);
    Sample sample;
    QVERIFY(!sample.isRepeat());
    QVERIFY(readSample(sample, text));
    QCOMPARE(sample.isRepeat(), repeat);
    QCOMPARE(sample.numHosts(), hosts);
    QCOMPARE(sample.ignore(), ignored);
}

void TestSample::liveThreadsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("threads");
    QTest::newRow("ids") << "<live_threads><![CDATA[3,1,2]]></live_threads>" << QList<int>{1, 2, 3};
    QTest::newRow("empty") << "<live_threads/>" << QList<int>{0};
    // Pieces that are not numbers are read as 0 instead of being skipped, so "5,,x" gives 5, 0 and
    // 0, which the set reduces to 0 and 5.
    QTest::newRow("junk") << "<live_threads>5,,x</live_threads>" << QList<int>{0, 5};
}

void TestSample::liveThreadsText()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, threads);
    Sample sample;
    QVERIFY(readSample(sample, QStringLiteral("<sample>%1</sample>").arg(text)));
    QList<int> live = sample.backendOnly_liveThreads().values();
    // Sorted first so that the comparison does not depend on the order in which the set hands out
    // its values.
    std::sort(live.begin(), live.end());
    QCOMPARE(live, threads);
}

// Reading into a sample that already holds data treats its parts differently. Metrics set earlier
// stay, while thread 9 is gone afterwards and only threads from the text remain.
void TestSample::readingKeepsAndAdds()
{
    Sample sample;
    sample.setMetric(QStringLiteral("kept"), SampleValue(1.0));
    sample.backendOnly_addThread(new LUMPSVModelItem, 9, ThreadContext(), InstructionQuery(),
                                 Sample::PThread, 1, false);
    QVERIFY(readSample(sample, QStringLiteral("<sample><unw_err code=\"4\" count=\"0\"/>"
                                              "<thread tid=\"2\"/><thread tid=\"2\" pid=\"8\"/>"
                                              "<odd><x/></odd></sample>")));
    QVERIFY(sample.metricExists(QStringLiteral("kept")));
    QCOMPARE(sample.backendOnly_sampledTids(), QSet<int>{2});
    // Two elements with the same tid leave one thread, and the later one wins: pid 8 comes from
    // the second element.
    QCOMPARE(sample.threadSamples().value(2).context().pid, 8);
    // An error count of 0 is kept in memory but not written out again. The unknown element "odd"
    // is skipped together with its child.
    QCOMPARE(sample.allUnwindErrors(), (QMap<int, int>{{4, 0}}));
    QVERIFY(!sample.toString().contains(QStringLiteral("unw_err")));
}

// The text ends inside the thread element. Reading reports the failure, yet thread 6 is already
// filed, so a caller must not take a failed read to mean an unchanged sample.
void TestSample::failedThreadIsKept()
{
    Sample sample;
    QString error;
    QVERIFY(!readSample(sample, QStringLiteral("<sample><thread tid=\"6\"><node><x>"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(sample.backendOnly_hasSampleForThread(6));
}

void TestSample::cutTextFailsCleanly_data()
{
    QTest::addColumn<int>("cut");
    // golden is an array, so sizeof gives its full length, and the 1 taken off is the terminating
    // zero. With a pointer this would be the size of the pointer.
    const int size = int(sizeof(golden)) - 1;
    for (int cut : {10, 60, 120, 200, 300, 420, 500, 640, size - 20, size - 3})
        QTest::addRow("at %d", cut) << cut;
}

void TestSample::cutTextFailsCleanly()
{
    QFETCH(int, cut);
    Sample sample;
    QString error;
    QXmlStreamReader reader(QString::fromLatin1(golden).left(cut));
    // With the shortest cut the text is only "<sample ne", so this call finds no element, and
    // readXml() has to cope with a reader that already failed.
    reader.readNextStartElement();
    const bool ok = sample.readXml(reader, &error);
    // Whatever the reader reports, the stream knows the text is cut.
    QVERIFY(!ok || reader.hasError());
}

// A plain copy keeps the stack and the CPU time of each thread but resets its metrics, footprint
// and allocated time. The stack tree is a new object with equal content, so changing one sample
// leaves the other alone.
void TestSample::deepCopyDropsThreadData()
{
    Thread t = sampled(3, QStringLiteral("main;work"), 10);
    t.footprint = 77;
    t.metrics.insert(QStringLiteral("m"), 1);
    auto sample = SamplerDouble::sample(Host(), {t});
    sample->backendOnly_addAllocatedCpuTime(3, 4);
    const Sample copy(*sample);
    const Sample::ThreadSample &copied = copy.threadSamples().value(3);
    QVERIFY(copied.metrics().isEmpty());
    QCOMPARE(copied.footprintHash(), 0u);
    QCOMPARE(copied.allocatedCpuTime(), 0u);
    QCOMPARE(copied.cpuTime(), 10u);
    QVERIFY(copied.psvModel() != sample->threadSamples().value(3).psvModel());
    QCOMPARE(copied.psvModel()->toDebugString(0),
             sample->threadSamples().value(3).psvModel()->toDebugString(0));
    QVERIFY(copy.psv() != sample->psv());
}

// Passing true makes the copy a repeat that shares the tree with its source: a child added through
// the copy appears in the original. Code that changes the tree of a repeat therefore changes both
// samples.
void TestSample::shallowCopySharesTrees()
{
    Sample sample;
    Sample repeat(sample, true);
    QVERIFY(repeat.isRepeat());
    repeat.psv()->addChild(new LUMPSVModelItem(Position(QStringLiteral("f")), QString()));
    QCOMPARE(sample.psv()->childCount(), 1);
    QVERIFY(!Sample(sample, false).isRepeat());
}

// Storing a sample in a QVariant and taking it out again goes through the plain copy. The texts
// can still be equal because this thread was given neither metrics nor a footprint, which such a
// copy would lose.
void TestSample::variantCopyIsDeep()
{
    auto sample = SamplerDouble::sample(Host(), {sampled(1, QStringLiteral("main;a"), 3)});
    QVERIFY(QMetaType::type("Sample") != QMetaType::UnknownType);
    const QVariant variant = QVariant::fromValue(*sample);
    const Sample copy = variant.value<Sample>();
    QVERIFY(copy.psv() != sample->psv());
    QCOMPARE(copy.toString(), sample->toString());
}

// Null GPU trees are a permitted state that only the accessors refuse. Writing leaves such a tree
// out, and copying must test for null before it clones.
void TestSample::nullTreesThrow()
{
    Sample sample;
    sample.setGpuPsvModel(nullptr);
    sample.setGpuMemPsvModel(nullptr);
    auto result = thrown([&] { sample.gpuPsv(); });
    QCOMPARE(result.first, 21007);
    QCOMPARE(result.second, QStringLiteral("Sample has a null GpuProfilePSVModel"));
    result = thrown([&] { sample.gpuMemPsv(); });
    QCOMPARE(result.second,
             QStringLiteral("Sample has a null GPU memory transfer ScalarMetricsPSVModelItem"));
    // Written without them, and a deep copy keeps them null.
    QVERIFY(!sample.toString().contains(LUM_GPU_PROFILE));
    const Sample copy(sample);
    QCOMPARE(thrown([&] { copy.gpuPsv(); }).first, 21007);
}

void TestSample::metricForRank()
{
    Sample sample(MetricDefinitions(), 3);
    QVERIFY(!sample.metricExists(QStringLiteral("x")));
    // Asking for a missing metric creates an entry, which takes the rank 3 given to the
    // constructor. The entry then exists but does not count as defined until a value is set, so
    // metricExists() and metricDefined() differ in between.
    QCOMPARE(sample.metric(QStringLiteral("x")).minRank(), 3);
    QVERIFY(sample.metricExists(QStringLiteral("x")));
    QVERIFY(!sample.metricDefined(QStringLiteral("x")));
    sample.setMetric(QStringLiteral("x"), SampleValue(2.0));
    QVERIFY(sample.metricDefined(QStringLiteral("x")));
}

void TestSample::histogramBins_data()
{
    QTest::addColumn<QByteArray>("kiv");
    QTest::addColumn<QByteArray>("lum");
    QTest::addColumn<int>("bins");
    QTest::newRow("unset") << QByteArray() << QByteArray() << 20;
    // The LUM variable is used only when the KIV one is not set.
    QTest::newRow("64") << QByteArray() << QByteArray("64") << 64;
    // The whole value must be a number: "64x" gives the default of 20, not 64.
    QTest::newRow("64x") << QByteArray("64x") << QByteArray() << 20;
    QTest::newRow("empty") << QByteArray("") << QByteArray("30") << 20;
    QTest::newRow("negative") << QByteArray("-3") << QByteArray() << 20;
    // A KIV value that cannot be used still hides the LUM one, so the result here is the default
    // 20 and not 50.
    QTest::newRow("letters first") << QByteArray("abc") << QByteArray("50") << 20;
}

void TestSample::histogramBins()
{
    QFETCH(QByteArray, kiv);
    QFETCH(QByteArray, lum);
    QFETCH(int, bins);
    const EnvSetting a("KIV_SAMPLER_NUM_HISTOGRAM_BINS", kiv);
    const EnvSetting b("LUM_SAMPLER_NUM_HISTOGRAM_BINS", lum);
    QCOMPARE(Sample::requestedNumberOfHistogramBins(), bins);
}

void TestSample::histograms()
{
    Sample sample;
    sample.setMetric(QStringLiteral("a"), SampleValue(static_cast<long long>(4)));
    sample.setMetric(QStringLiteral("b"), SampleValue(static_cast<long long>(8)));
    sample.backendOnly_calculateHistograms(4, {});
    // Taken by value, so it keeps the calculated bins after setHistograms() below replaces the
    // ones in the sample.
    const SampleHistogram own = sample.histogram();
    QCOMPARE(own.metrics(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(own.histogram(QStringLiteral("a")).bins().size(), 4);
    sample.setIgnore(true);
    // The ignore flag was set after the histograms were calculated, and the returned histogram
    // must still carry it.
    QVERIFY(sample.histogram().ignore());
    SampleHistogram other;
    other[QStringLiteral("zz")] = own.histogram(QStringLiteral("a"));
    sample.setHistograms(other);
    // New histograms replace the old set completely, so "a" has no bins left. A histogram for "zz"
    // does not create a metric of that name.
    QVERIFY(sample.histogram().histogram(QStringLiteral("a")).bins().isEmpty());
    QVERIFY(!sample.metricExists(QStringLiteral("zz")));
}

// A stack of 100000 frames would exhaust the call stack if writing, reading, copying, merging or
// destroying the tree recursed once per level. Names repeat every 31 frames, so neighbouring
// frames always differ.
void TestSample::deepSample()
{
    QStringList frames;
    for (int i = 0; i < 100000; ++i)
        frames.append(QStringLiteral("f%1").arg(i % 31));
    auto sample = SamplerDouble::sample(Host(), {sampled(1, frames.join(QLatin1Char(';')), 5)});
    const QString text = sample->toString();
    Sample back;
    QVERIFY(readSample(back, text));
    const Sample copy(back);
    QCOMPARE(copy.toString(), text);
    back.mergeThreadSamples(QStringLiteral("node1"), CompactSet<int>());
    // The single running thread ends as one active core on the innermost frame, and the other
    // three counts stay 0.
    QCOMPARE(innermost(back.psv())->counts(), Counts(1, 0, 0, 0));
}

// Getters for a thread that was never added return defaults and do not throw: a sleeping PThread
// with no CPU time and a null instruction text. The constant sample shows that asking does not
// need to add an entry.
void TestSample::unknownThread()
{
    const Sample sample;
    QCOMPARE(sample.backendOnly_threadType(42), Sample::PThread);
    QVERIFY(sample.backendOnly_isSleeping(42));
    QCOMPARE(sample.backendOnly_cpuTime(42), 0u);
    QCOMPARE(sample.backendOnly_getAllocatedCpuTime(42), 0u);
    QVERIFY(sample.backendOnly_instruction(42).text.isNull());
    QVERIFY(!Sample().backendOnly_mutablePsvModel(42));
}

// Metrics are stored as signed 64-bit numbers. The largest such value, 9223372036854775807, is
// accepted, and one more throws.
void TestSample::unsignedThreadMetric()
{
    Sample sample;
    sample.backendOnly_setThreadMetric(1, QStringLiteral("big"),
                                       quint64(std::numeric_limits<qint64>::max()));
    QCOMPARE(sample.threadSamples().value(1).metrics().value(QStringLiteral("big")).min().to_int64_t(),
             std::numeric_limits<qint64>::max());
    const auto result = thrown([&] {
        sample.backendOnly_setThreadMetric(2, QStringLiteral("big"),
                                           quint64(std::numeric_limits<qint64>::max()) + 1);
    });
    QCOMPARE(result.first, 21006);
    QCOMPARE(result.second, QStringLiteral("Sample thread metric 'big' value '9223372036854775808' "
                                           "does not fit within qint64"));
    // The entry for thread 2 exists although the call threw, so the setter is not free of side
    // effects when it fails.
    QVERIFY(sample.backendOnly_hasSampleForThread(2));
}

// Setting a value for an unknown thread creates its entry. The entry must also record its own tid,
// or the written text would not lead back to thread 12.
void TestSample::setterFilesThreadUnderItsId()
{
    Sample sample;
    sample.backendOnly_setCpuTime(12, 40);
    QCOMPARE(sample.threadSamples().value(12).tid(), 12);
    Sample back;
    QVERIFY(readSample(back, sample.toString()));
    QCOMPARE(back.backendOnly_cpuTime(12), 40u);
}

void TestSample::allocatedTimeAdds()
{
    Sample sample;
    sample.backendOnly_addAllocatedCpuTime(1, 5);
    sample.backendOnly_addAllocatedCpuTime(1, 5);
    QCOMPARE(sample.backendOnly_getAllocatedCpuTime(1), 10u);
    InstructionQuery query;
    query.text = QStringLiteral("0x400");
    query.flag = true;
    sample.backendOnly_setInstruction(1, query);
    // The 0 is a position in the list of instructions and not a thread id; the only thread here is
    // 1.
    QCOMPARE(sample.backendOnly_instructions().value(0).text, QStringLiteral("0x400"));
}

// Adding a thread under a used tid replaces the old data completely: the CPU time is 9, not 5 + 9
// = 14, and the sleeping state is the later one.
void TestSample::addThreadReplaces()
{
    Sample sample;
    sample.backendOnly_addThread(new LUMPSVModelItem, 1, ThreadContext(), InstructionQuery(),
                                 Sample::PThread, 5, false);
    sample.backendOnly_addThread(new LUMPSVModelItem, 1, ThreadContext(), InstructionQuery(),
                                 Sample::MainThread, 9, true);
    QCOMPARE(sample.threadSamples().size(), 1);
    QCOMPARE(sample.backendOnly_cpuTime(1), 9u);
    QVERIFY(sample.backendOnly_isSleeping(1));
}

// Counts are added, not replaced. Code 3 gives 1 + 2 = 3, new gives 1 + 2 = 3 and hosts give 1 + 3
// = 4, while code 5 is taken over from the second sample.
void TestSample::mergeAddsCounts()
{
    Sample a;
    QVERIFY(readSample(a, QStringLiteral("<sample new=\"1\" num_hosts=\"1\"><unw_err code=\"3\" "
                                         "count=\"1\"/></sample>")));
    Sample b;
    QVERIFY(readSample(b, QStringLiteral("<sample new=\"2\" num_hosts=\"3\"><unw_err code=\"3\" "
                                         "count=\"2\"/><unw_err code=\"5\" count=\"1\"/></sample>")));
    a.merge(b);
    QCOMPARE(a.allUnwindErrors(), (QMap<int, int>{{3, 3}, {5, 1}}));
    QCOMPARE(a.newCount(), 3);
    QCOMPARE(a.numHosts(), 4);
}

// An ignored source gives none of its metrics, but its threads are still taken over. In the other
// direction, an ignored target stops being ignored and takes over the data of the source.
void TestSample::mergeIgnored()
{
    auto other = SamplerDouble::sample(Host(), {sampled(5, QStringLiteral("main"), 1)});
    other->setMetric(QStringLiteral("m"), SampleValue(1.0));
    other->setIgnore(true);
    Sample sample;
    sample.merge(*other);
    QVERIFY(!sample.metricExists(QStringLiteral("m")));
    QVERIFY(sample.backendOnly_hasSampleForThread(5));

    other->setIgnore(false);
    Sample ignored;
    ignored.setIgnore(true);
    GpuProfilePSVModelItem *ownGpu = ignored.gpuPsv();
    ignored.merge(*other);
    QVERIFY(!ignored.ignore());
    // The target now points to the same CPU tree as the source, so later changes through either
    // one are visible in both. The GPU tree is not taken over this way and stays the target's own.
    QCOMPARE(ignored.psv(), other->psv());
    QCOMPARE(ignored.gpuPsv(), ownGpu);
    QVERIFY(ignored.metricExists(QStringLiteral("m")));
}

// With no thread data there is nothing to convert, so the host count stays 0; coreCount() shows it
// at 1 after a real conversion.
void TestSample::noThreadSamples()
{
    Sample sample;
    QVERIFY(sample.mergeThreadSamples(QStringLiteral("h"), CompactSet<int>()).isEmpty());
    QCOMPARE(sample.numHosts(), 0);
}

void TestSample::coreCount_data()
{
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<quint64>("chosen");
    // The default host has 2 real and 4 logical cores. Three threads compete for them, so with the
    // flag min(3, 2) = 2 are chosen, and without it min(3, 4) = 3.
    QTest::newRow("real cores") << QByteArray("1") << quint64(2);
    QTest::newRow("logical cores") << QByteArray() << quint64(3);
}

void TestSample::coreCount()
{
    QFETCH(QByteArray, flag);
    QFETCH(quint64, chosen);
    const EnvSetting setting("KIV_NO_HYPERTHREADING_SUPPORT", flag);
    auto sample = SamplerDouble::sample(Host(), {sampled(1, QStringLiteral("a"), 10),
                                                 sampled(2, QStringLiteral("b"), 20),
                                                 sampled(3, QStringLiteral("c"), 0)});
    sample->mergeThreadSamples(QStringLiteral("node1"), CompactSet<int>());
    QCOMPARE(coresCounted(*sample), chosen);
    // The conversion uses up the per-thread data: stacks and live thread ids are gone afterwards,
    // and the sample counts as one host.
    QVERIFY(!sample->hasThreadBacktraces());
    QVERIFY(sample->backendOnly_liveThreads().isEmpty());
    QCOMPARE(sample->numHosts(), 1);
}

// Running threads get cores first. With 2 cores, "run" takes one and a single one of the three
// sleepers takes the other. The test leaves open which sleeper it is and checks only the totals.
void TestSample::sleepingThreadsFillSpareCores()
{
    Host host;
    host.lcores = 2;
    auto sample = SamplerDouble::sample(host, {sampled(1, QStringLiteral("s1"), 0, true),
                                               sampled(2, QStringLiteral("run"), 50),
                                               sampled(3, QStringLiteral("s2"), 0, true),
                                               sampled(4, QStringLiteral("s3"), 0, true)});
    sample->mergeThreadSamples(QStringLiteral("node1"), CompactSet<int>());
    const LUMPSVModelItem *root = sample->psv();
    QCOMPARE(root->childCount(), 2);
    Counts total;
    for (int i = 0; i < root->childCount(); ++i)
        total += static_cast<const LUMPSVModelItem *>(root->childAt(i))->counts();
    QCOMPARE(total, Counts(1, 1, 0, 0));
    QVERIFY(root->findChild(Position(QStringLiteral("run"))));
}

void TestSample::hostMismatchLeavesSampleUnchanged()
{
    Thread first = sampled(1, QStringLiteral("a"), 10);
    first.metrics.insert(QStringLiteral("m"), 3);
    auto sample = SamplerDouble::sample(Host(), {first});
    Host other;
    other.name = QStringLiteral("node2");
    auto foreign = SamplerDouble::sample(other, {sampled(2, QStringLiteral("b"), 10)});
    // The sample now holds threads from node1 and node2, and the tree host named below is neither
    // of them.
    sample->merge(*foreign);
    // Gives the sample its own "m" next to the thread's "m" of 3, so a conversion that stopped
    // halfway would show up in the text compared at the end.
    sample->setMetric(QStringLiteral("m"), SampleValue(static_cast<long long>(1)));
    const QString before = sample->toString();
    const auto result = thrown([&] {
        sample->mergeThreadSamples(QStringLiteral("tree-host"), CompactSet<int>());
    });
    QCOMPARE(result.first, 21008);
    QCOMPARE(result.second, QStringLiteral("Hostname mismatch when converting per-thread data into "
                                           "per-core data.Treeserver running on host 'tree-host'' "
                                           "but thread samples are from 'node2'."));
    QCOMPARE(sample->toString(), before);
}

// Cores are handed out before the rank filter is applied. Threads of rank 0 can therefore take a
// core and then be dropped, leaving fewer counted cores than the host has.
void TestSample::rankFilterUsesCore()
{
    Host host;
    host.lcores = 2;
    auto sample = SamplerDouble::sample(host, {sampled(1, QStringLiteral("a"), 10, false,
                                                      Sample::MainThread),
                                               sampled(2, QStringLiteral("b"), 10)});
    Host rankTwo;
    rankTwo.rank = 2;
    rankTwo.lcores = 2;
    auto second = SamplerDouble::sample(rankTwo, {sampled(3, QStringLiteral("c"), 10, false,
                                                         Sample::MainThread)});
    sample->merge(*second);
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(2, 3));
    const auto metrics = sample->mergeThreadSamples(QStringLiteral("node1"), ranks);
    // Two cores went to three threads: whoever of rank 0 got one used it up.
    QVERIFY(metrics.size() <= 1);
    const LUMPSVModelItem *root = sample->psv();
    QVERIFY(!root->findChild(Position(QStringLiteral("a"))));
    QVERIFY(!root->findChild(Position(QStringLiteral("b"))));
    const auto *c = static_cast<const LUMPSVModelItem *>(root->findChild(Position(QStringLiteral("c"))));
    QVERIFY(c);
    // The main thread of rank 2 is counted whether or not it got a core, while its active core
    // count is 1 or 0 and matches the number of metric sets returned.
    QCOMPARE(c->counts().activeMainThreads, 1u);
    QCOMPARE(c->counts().activeCores, quint64(metrics.size()));
}

void TestSample::energyShares_data()
{
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<bool>("shared");
    // Extra text after a bar does not stop "function" from being recognised, but its case matters,
    // as the next row shows.
    QTest::newRow("function") << QByteArray("function|x") << true;
    QTest::newRow("capital") << QByteArray("Function") << false;
    QTest::newRow("unset") << QByteArray() << false;
}

void TestSample::energyShares()
{
    QFETCH(QByteArray, level);
    QFETCH(bool, shared);
    const EnvSetting setting("LUM_ENERGY_METRIC_LEVEL", level);
    // Two cores let both threads be chosen, so each one can receive its part of the 80.
    Host host;
    host.lcores = 2;
    auto sample = SamplerDouble::sample(host, {sampled(1, QStringLiteral("main;a"), 30, false,
                                                      Sample::MainThread),
                                               sampled(2, QStringLiteral("work;b"), 10)},
                                        80.0);
    sample->mergeThreadSamples(QStringLiteral("node1"), CompactSet<int>());
    const auto *a = static_cast<const LUMPSVModelItem *>(
        sample->psv()->findChild(Position(QStringLiteral("main")))->childAt(0));
    const auto *b = static_cast<const LUMPSVModelItem *>(
        sample->psv()->findChild(Position(QStringLiteral("work")))->childAt(0));
    QCOMPARE(a->activeCoreLineMetrics().metricDefined(METRIC_RAPL_POWER), shared);
    if (!shared)
        return;
    // The value is divided by CPU time: 80 * 30 / (30 + 10) = 60 for this thread and 80 * 10 / 40
    // = 20 for the other. Each share lands on the innermost frame.
    QCOMPARE(a->activeCoreLineMetrics().metric(METRIC_RAPL_POWER, SampleValue()).value().to_double(),
             60.0);
    // The main thread's share also goes to its main-thread metrics.
    QCOMPARE(a->mainThreadLineMetrics().metric(METRIC_RAPL_POWER, SampleValue()).value().to_double(),
             60.0);
    QCOMPARE(b->activeCoreLineMetrics().metric(METRIC_RAPL_POWER, SampleValue()).value().to_double(),
             20.0);
    QVERIFY(!b->mainThreadLineMetrics().metricDefined(METRIC_RAPL_POWER));
}

// With a total CPU time of 0 there is nothing to divide by, so no power share is written. Both
// threads still get their cores.
void TestSample::energyWithoutCpuTime()
{
    const EnvSetting setting("LUM_ENERGY_METRIC_LEVEL", "function");
    auto sample = SamplerDouble::sample(Host(), {sampled(1, QStringLiteral("a"), 0),
                                                 sampled(2, QStringLiteral("b"), 0)},
                                        50.0);
    sample->mergeThreadSamples(QStringLiteral("node1"), CompactSet<int>());
    QCOMPARE(coresCounted(*sample), 2u);
    QVERIFY(!sample->toString().contains(QStringLiteral("rapl_power=")));
}

// The sample has no "cycles" entry before the conversion, only its thread does. Converting must
// create the entry under that name and fill it with the thread's 7, besides returning one metric
// set for the chosen thread.
void TestSample::missingMetricEntryIsNamed()
{
    Thread t = sampled(1, QStringLiteral("a"), 5);
    t.metrics.insert(QStringLiteral("cycles"), 7);
    auto sample = SamplerDouble::sample(Host(), {t});
    const auto metrics = sample->mergeThreadSamples(QStringLiteral("node1"), CompactSet<int>());
    QCOMPARE(metrics.size(), 1);
    QCOMPARE(metrics.first().value(QStringLiteral("cycles")).min().to_int64_t(), 7);
    QCOMPARE(sample->getMetricNames(), QStringList{QStringLiteral("cycles")});
    QVERIFY(sample->metricDefined(QStringLiteral("cycles")));
    QCOMPARE(sample->metric(QStringLiteral("cycles")).max().to_int64_t(), 7);
}

QTEST_GUILESS_MAIN(TestSample)
#include "tst_sample.moc"
