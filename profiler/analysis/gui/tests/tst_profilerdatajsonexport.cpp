/*
 * Exports generated profiles to JSON and checks the text in two ways: byte for byte against Qt's
 * own JSON output, and by asking the external jq program for single values. A test builds options,
 * the generator turns them into a profile, and Fixture saves and reads that back before the export
 * runs on its selection. Changes to a generated profile therefore have to be made before it is
 * handed to Fixture. Expected values are the compact text jq prints, so the tests need jq on the
 * search path.
 */
#include "profiler/analysis/gui/jsonstreamwriter.h"
#include "profiler/analysis/gui/profilerdatajsonexport.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/sample.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A profile as saved and read back, with its selection.
struct Fixture
{
    explicit Fixture(const ProfileGenerator::Options &options)
        : Fixture(ProfileGenerator::profile(options))
    {
    }
    // The other constructor ends up here too. The generated profile is freed when this returns;
    // what the tests see is the copy read back from it, so values that do not survive saving show
    // up as failures.
    explicit Fixture(std::unique_ptr<ProfilerData> generated)
        : profile(ProfileGenerator::readBack(*generated))
    {
        selection.setProfilerData(profile.get());
    }
    QByteArray json() const { return ProfilerDataJsonExport(&selection).toJson(); }

    // Declared before the selection, which is given a plain pointer to it: members are destroyed
    // in reverse order, so the profile outlives the selection.
    std::unique_ptr<ProfilerData> profile;
    ProfilerDataSelection selection;
};

// What Debian's jq prints for the filter over the document, compact, one
// result a line; a failed parse fails the test.
QString jq(const QByteArray &document, const QString &filter)
{
    // Failures come back as text in angle brackets instead of being raised here. Such text matches
    // no expected value, so the caller's QCOMPARE fails and prints the reason, with jq's own error
    // message where it ran.
    QProcess process;
    process.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter});
    if (!process.waitForStarted(10000))
        return QStringLiteral("<jq did not start>");
    process.write(document);
    // jq reads standard input to its end, so without closing the channel it would go on waiting
    // for more of the document.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<jq failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    // Only the outer white space goes. A filter with several results keeps the line breaks between
    // them, as in "false\nfalse".
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// One rank and one sample metric, "num_bytes". Callers change single fields afterwards, such as
// the sample count or the metric list.
ProfileGenerator::Options singleThreaded(int samples = 4, qint64 runtimeMs = 1000)
{
    ProfileGenerator::Options options;
    options.samples = samples;
    options.runtimeMs = runtimeMs;
    options.ranks = 1;
    options.sampleMetrics = QStringList {QStringLiteral("num_bytes")};
    return options;
}

ProfileGenerator::Options threadsWithOpenMP()
{
    ProfileGenerator::Options options;
    options.samples = 4;
    options.ranks = 2;
    options.threadsPerRank = 2;
    // The first stack passes through "main._omp_fn.0", the way GCC names the body of a parallel
    // region; the second ends in an MPI call. OpenMP detection in the tests depends on that first
    // stack.
    options.stacks = QStringList {QStringLiteral("main@a.c:3;main._omp_fn.0@a.c:9;work@a.c:30"),
                                  QStringLiteral("main@a.c:3;solve@a.c:20;MPI_Recv")};
    return options;
}

// Warnings that carry the text, counted while the counter lives.
class WarningCounter
{
public:
    WarningCounter()
    {
        // The list is static, so texts left by an earlier counter have to go first. For the same
        // reason two counters must not live at once: the second would empty the list of the first.
        sCounted.clear();
        mPrevious = qInstallMessageHandler(&WarningCounter::handle);
    }
    // Puts the earlier handler back even when a failing QCOMPARE returns from the test early.
    ~WarningCounter() { qInstallMessageHandler(mPrevious); }
    QStringList texts() const { return sCounted; }

private:
    // Static because Qt takes a plain function pointer, which cannot carry an object. Nothing is
    // passed on to the previous handler, so messages other than warnings are dropped while the
    // counter lives.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            sCounted << message;
    }
    static QStringList sCounted;
    QtMessageHandler mPrevious;
};
QStringList WarningCounter::sCounted;

} // namespace

class tst_ProfilerDataJsonExport : public QObject
{
    Q_OBJECT

private slots:
    void writerMatchesQt_data();
    void writerMatchesQt();
    void documentMatchesQt_data();
    void documentMatchesQt();
    void noSamples();
    void singleThreadedHasMainThreadOnly();
    void threadsAndOpenMPHaveAllViews();
    void shareIsSinglePrecision();
    void infoOfAPlainProfile();
    void notesAndHostAreKept();
    void offsets_data();
    void offsets();
    void missingMetricIsNullAndReportedOnce();
    void metricWithErrorIsLeftOut();
};

void tst_ProfilerDataJsonExport::writerMatchesQt_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::newRow("empty") << QJsonObject();
    QJsonObject nested;
    nested.insert(QStringLiteral("empty object"), QJsonObject());
    nested.insert(QStringLiteral("empty array"), QJsonArray());
    nested.insert(QStringLiteral("deep"),
                  QJsonObject {{QStringLiteral("b"), QJsonArray {1, QJsonArray {}, QJsonObject {}}},
                               {QStringLiteral("a"), QJsonValue::Null}});
    QTest::newRow("nested") << nested;
    QJsonArray numbers;
    // Values where number formatting tends to differ: negative zero, a float widened to double,
    // the switch to exponents, the neighbourhood of 2^53 (9007199254740992), where doubles stop
    // holding every integer, and the smallest and largest doubles. JSON has no notation for NaN
    // and the infinities, so Qt's output decides what stands in their place.
    for (double value : {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3.0, double(1.0f / 3.0f), 1e15, 1e16,
                         1e21, 1e-7, 123456789.125, 9007199254740992.0, 9007199254740994.0,
                         1.8446744073709552e19, -2.5e-300, 5e-324, 1.7976931348623157e308,
                         std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()})
        numbers.append(value);
    // An integer value, next to the doubles above, since QJsonValue can hold both kinds.
    numbers.append(qint64(-42));
    numbers.append(true);
    numbers.append(false);
    QTest::newRow("numbers") << QJsonObject {{QStringLiteral("n"), numbers}};
    QJsonObject texts;
    texts.insert(QStringLiteral("control"), QStringLiteral("a\"b\\c\b\f\n\r\t\x01\x1f\x7f/"));
    texts.insert(QStringLiteral("unicode"), QString::fromUtf8("é€😀 <b>&amp;</b>"));
    // A high surrogate, the letter A and a low surrogate: neither half has its partner, so neither
    // can be encoded as valid UTF-8.
    texts.insert(QStringLiteral("lone"), QString(QChar(0xd800)) + QChar(0x41) + QChar(0xdc00));
    // A null string as the value, beside a key with characters outside ASCII.
    texts.insert(QStringLiteral("z key \xc3\xa9"), QString());
    // Keys are ordered by character code, so "B" comes before "control" although it is inserted
    // last.
    texts.insert(QStringLiteral("B"), QStringLiteral("upper sorts first"));
    QTest::newRow("texts") << texts;
}

void tst_ProfilerDataJsonExport::writerMatchesQt()
{
    QFETCH(QJsonObject, object);
    QByteArray ours;
    JsonStreamWriter writer(&ours);
    writer.writeObject(object);
    writer.finish();
    // toJson() without arguments gives the indented form, so indentation, line breaks and key
    // order have to agree as well as the values. The comparison waits until finish() has been
    // called.
    QCOMPARE(ours, QJsonDocument(object).toJson());
}

void tst_ProfilerDataJsonExport::documentMatchesQt_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("single-threaded") << 0;
    QTest::newRow("threads and OpenMP") << 1;
    QTest::newRow("no samples") << 2;
}

void tst_ProfilerDataJsonExport::documentMatchesQt()
{
    QFETCH(int, shape);
    // Shapes 0 and 2 both start from the single-threaded options; shape 2 then loses its samples.
    ProfileGenerator::Options options = shape == 1 ? threadsWithOpenMP() : singleThreaded();
    if (shape == 2)
        options.samples = 0;
    options.sampleMetrics = QStringList {QStringLiteral("num_bytes"), QStringLiteral("rss")};
    options.notes = QStringLiteral("notes with \"quotes\"\nand a line");
    // The cast comes before the multiplication: for s = 3 the product is 3000000021, beyond the
    // 2147483647 a 32-bit int can hold.
    options.value = [](int s, int r) { return qint64(s) * 1000000007 + r; };
    Fixture fixture(options);
    ProfilerDataJsonExport exporter(&fixture.selection);
    const QByteArray ours = exporter.toJson();
    // The same exporter gives the document as text and as a Qt object; both routes must lead to
    // the same bytes.
    QCOMPARE(ours, QJsonDocument(exporter.exportJson()).toJson());
    // A second opinion from a parser that is not Qt's, which also shows that the sample count was
    // taken over, 0 included.
    QCOMPARE(jq(ours, QStringLiteral(".samples.count")), QString::number(options.samples));
}

void tst_ProfilerDataJsonExport::noSamples()
{
    ProfileGenerator::Options options = threadsWithOpenMP();
    options.samples = 0;
    options.sampleMetrics = QStringList {QStringLiteral("num_bytes")};
    Fixture fixture(options);
    const QByteArray json = fixture.json();
    QCOMPARE(jq(json, QStringLiteral(".samples.count")), QStringLiteral("0"));
    QCOMPARE(jq(json, QStringLiteral(".samples.window_start_offsets")), QStringLiteral("[]"));
    QCOMPARE(jq(json, QStringLiteral(".samples.metrics | keys")), QStringLiteral("[\"num_bytes\"]"));
    // The filter gathers the columns of all metrics and drops duplicates, so a single [] means
    // that each column is an empty array, neither absent nor null.
    QCOMPARE(jq(json, QStringLiteral("[.samples.metrics[][]] | unique")), QStringLiteral("[[]]"));
    QCOMPARE(jq(json, QStringLiteral("[.samples.metrics[] | keys] | unique")),
             QStringLiteral("[[\"maxs\",\"means\",\"mins\",\"sums\",\"vars\"]]"));
    QCOMPARE(jq(json, QStringLiteral("[.samples.activity[][]] | unique")), QStringLiteral("[[]]"));
    // The columns keep their names without samples: 19, as many as in a single-threaded profile
    // with four samples.
    QCOMPARE(jq(json, QStringLiteral(".samples.activity.main_thread | length")),
             QStringLiteral("19"));
}

void tst_ProfilerDataJsonExport::singleThreadedHasMainThreadOnly()
{
    Fixture fixture(singleThreaded());
    const QByteArray json = fixture.json();
    QCOMPARE(jq(json, QStringLiteral(".samples.activity | keys")),
             QStringLiteral("[\"main_thread\"]"));
    QCOMPARE(jq(json, QStringLiteral(".samples.activity.main_thread | length")),
             QStringLiteral("19"));
    // has() with several names gives one result per name, each on its own line.
    QCOMPARE(jq(json, QStringLiteral(".samples.activity.main_thread | has(\"pthreads\", "
                                     "\"mpi_worker\", \"mpi_monitor\", \"openmp_monitor\")")),
             QStringLiteral("false\nfalse\nfalse\nfalse"));
    // Column lengths with duplicates removed: a lone 4 means that each column has one entry for
    // each of the four samples.
    QCOMPARE(jq(json, QStringLiteral("[.samples.activity.main_thread[] | length] | unique")),
             QStringLiteral("[4]"));
}

void tst_ProfilerDataJsonExport::threadsAndOpenMPHaveAllViews()
{
    Fixture fixture(threadsWithOpenMP());
    // Checks the input first: if OpenMP were not recognised in the stacks, the missing "openmp"
    // view below would look like an export error.
    QVERIFY(fixture.selection.hasOmpInAnySample());
    const QByteArray json = fixture.json();
    QCOMPARE(jq(json, QStringLiteral(".samples.activity | keys")),
             QStringLiteral("[\"main_thread\",\"openmp\",\"pthreads\"]"));
    // The counts follow the key order above: main_thread, openmp, pthreads. The thread views have
    // four columns more than the main thread's 19, and the single-threaded test finds four names
    // absent there.
    QCOMPARE(jq(json, QStringLiteral("[.samples.activity[] | length]")),
             QStringLiteral("[19,23,23]"));
    QCOMPARE(jq(json, QStringLiteral(".samples.activity.pthreads | has(\"pthreads\")")),
             QStringLiteral("true"));
}

void tst_ProfilerDataJsonExport::shareIsSinglePrecision()
{
    // Three ranks, one in MPI in each sample: a third of the main threads.
    ProfileGenerator::Options options;
    options.samples = 3;
    options.ranks = 3;
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@a.c:20;MPI_Recv"),
                                  QStringLiteral("main@a.c:3;work@a.c:30"),
                                  QStringLiteral("main@a.c:3;work@a.c:31")};
    Fixture fixture(options);
    const QByteArray json = fixture.json();
    // One main thread of three is 1/3, held as a float. Widened to double that reads
    // 0.3333333432674408, whereas a share computed in double would read 0.3333333333333333.
    QCOMPARE(jq(json, QStringLiteral(".samples.activity.main_thread.point_to_point_mpi")),
             QStringLiteral("[0.3333333432674408,0.3333333432674408,0.3333333432674408]"));
    // Looked up in the raw bytes too, because jq prints numbers in its own format and could hide
    // what the export wrote.
    QVERIFY(json.contains("0.3333333432674408"));
    QVERIFY(!json.contains("0.3333333333333333"));
    // No sample's hits fall in the category: 0 each, as the potential is
    // positive.
    QCOMPARE(jq(json, QStringLiteral(".samples.activity.main_thread.sleep")),
             QStringLiteral("[0,0,0]"));
}

void tst_ProfilerDataJsonExport::infoOfAPlainProfile()
{
    ProfileGenerator::Options options = singleThreaded();
    options.ranks = 3;
    // Used here only for its metric definitions, which the hand-built profile below takes over.
    auto generated = ProfileGenerator::profile(options);
    // A profile recorded on no known host and without notes.
    auto profile = std::make_unique<ProfilerData>(
        0, options.target, QDateTime(), 3, 0, QDateTime(), 1, QDateTime(),
        ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
        ProfilerData::SharedWrapper, generated->getMetricDefinitions(), QString(), QSet<QString>(),
        ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
        ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed, ProfilerData::RocmNotUsed,
        IOSummary(), ProfilerData::OmpRegionsUncertain, QSet<OmpRuntime>(), QString(),
        QHash<QString, QString>());
    ScalarMetric runtime(0, QStringLiteral("runtime_ms"), SampleValue(qint64(1000)));
    profile->addMetric(runtime);
    ScalarMetric cores(0, QStringLiteral("num_cores_per_node"), SampleValue(qint64(8)));
    // Merged before the metric is added, so the profile gets one metric with two values, 8 and 16.
    cores.merge(ScalarMetric(1, QStringLiteral("num_cores_per_node"), SampleValue(qint64(16))));
    profile->addMetric(cores);
    Fixture fixture(std::move(profile));
    const QByteArray json = fixture.json();
    // An empty text for the host or the command line is exported as null, while empty notes leave
    // the key out altogether and an invalid start time becomes "".
    QCOMPARE(jq(json, QStringLiteral(".info.machine")), QStringLiteral("null"));
    QCOMPARE(jq(json, QStringLiteral(".info.command_line")), QStringLiteral("null"));
    QCOMPARE(jq(json, QStringLiteral(".info | has(\"notes\")")), QStringLiteral("false"));
    QCOMPARE(jq(json, QStringLiteral(".info.number_of_nodes")), QStringLiteral("0"));
    QCOMPARE(jq(json, QStringLiteral(".info.number_of_processes")), QStringLiteral("3"));
    QCOMPARE(jq(json, QStringLiteral(".info.start_time")), QStringLiteral("\"\""));
    QCOMPARE(jq(json, QStringLiteral(".info.runtime")), QStringLiteral("1000"));
    // The test adds two metrics, yet nine keys are listed: the list of names does not depend on
    // what was recorded, and a name without a value, as in the next check, is null.
    QCOMPARE(jq(json, QStringLiteral(".info.metrics | keys | length")), QStringLiteral("9"));
    QCOMPARE(jq(json, QStringLiteral(".info.metrics[\"rocm.gpus_count\"]")), QStringLiteral("null"));
    // From 8 and 16: sum 24, mean 12, and variance (4² + 4²) / 2 = 16, divided by the number of
    // values and not by one less.
    QCOMPARE(jq(json, QStringLiteral(".info.metrics.num_cores_per_node")),
             QStringLiteral("{\"max\":16,\"mean\":12,\"min\":8,\"sum\":24,\"var\":16}"));
}

void tst_ProfilerDataJsonExport::notesAndHostAreKept()
{
    ProfileGenerator::Options options = singleThreaded();
    options.notes = QStringLiteral("<b>first</b> run");
    options.nodes = 2;
    auto generated = ProfileGenerator::profile(options);
    // Has to come before the Fixture, which reads back its own copy; a later change to this object
    // would not reach the export.
    generated->setCommandLine(QStringLiteral("./a.out -n 4"));
    Fixture fixture(std::move(generated));
    const QByteArray json = fixture.json();
    // The notes keep their angle brackets: nothing is escaped for HTML or stripped.
    QCOMPARE(jq(json, QStringLiteral(".info.notes")), QStringLiteral("\"<b>first</b> run\""));
    QCOMPARE(jq(json, QStringLiteral(".info.machine")), QStringLiteral("\"login1\""));
    QCOMPARE(jq(json, QStringLiteral(".info.command_line")), QStringLiteral("\"./a.out -n 4\""));
    QCOMPARE(jq(json, QStringLiteral(".info.number_of_nodes")), QStringLiteral("2"));
    // The generator's start time, 1700000000 seconds after the Unix epoch, written in UTC as the Z
    // says.
    QCOMPARE(jq(json, QStringLiteral(".info.start_time")),
             QStringLiteral("\"2023-11-14T22:13:20Z\""));
}

void tst_ProfilerDataJsonExport::offsets_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("runtimeMs");
    QTest::addColumn<QString>("expected");
    // Steps of 1000 / 3 ms: 333.33 and 666.67 ms round to whole milliseconds and are given in
    // seconds.
    QTest::newRow("3 over 1000") << 3 << 1000 << QStringLiteral("[0,0.333,0.667]");
    // The second sample starts at 500.5 ms. Rounding halves to even gives 500, hence 0.5; rounding
    // halves up would give 0.501.
    QTest::newRow("2 over 1001, halves to even") << 2 << 1001 << QStringLiteral("[0,0.5]");
}

void tst_ProfilerDataJsonExport::offsets()
{
    QFETCH(int, samples);
    QFETCH(int, runtimeMs);
    QFETCH(QString, expected);
    Fixture fixture(singleThreaded(samples, runtimeMs));
    QCOMPARE(jq(fixture.json(), QStringLiteral(".samples.window_start_offsets")), expected);
}

void tst_ProfilerDataJsonExport::missingMetricIsNullAndReportedOnce()
{
    // Sample 1 of three lacks "rss".
    ProfileGenerator::Options options = singleThreaded(0);
    options.sampleMetrics = QStringList {QStringLiteral("num_bytes"), QStringLiteral("rss")};
    auto generated = ProfileGenerator::profile(options);
    ProfileGenerator::Options without = options;
    without.sampleMetrics = QStringList {QStringLiteral("num_bytes")};
    // The profile is generated without samples so that these three can be added one by one, the
    // middle one from options without "rss". release() hands over a raw pointer, since addSample
    // does not take the unique_ptr.
    for (int s = 0; s < 3; ++s)
        generated->addSample(ProfileGenerator::sample(s, s == 1 ? without : options).release());
    Fixture fixture(std::move(generated));

    QByteArray json;
    {
        // Alive for the export alone, so warnings from loading the profile or from running jq are
        // not counted.
        WarningCounter warnings;
        json = fixture.json();
        // One warning stands for all four null values, the ones checked in the loop below, instead
        // of one for each.
        QCOMPARE(warnings.texts(),
                 QStringList {QStringLiteral("unsupported datatype: 4 values of data type 0")});
    }
    for (const char *column : {"mins", "maxs", "means", "sums"}) {
        QCOMPARE(jq(json, QStringLiteral(".samples.metrics.rss.%1[1]").arg(QLatin1String(column))),
                 QStringLiteral("null"));
    }
    // The variance of the missing sample is 0, unlike the other four columns.
    QCOMPARE(jq(json, QStringLiteral(".samples.metrics.rss.vars[1]")), QStringLiteral("0"));
    // The gap keeps its place, so entry 2 still belongs to sample 2 and the columns stay aligned
    // with the start offsets.
    QCOMPARE(jq(json, QStringLiteral(".samples.metrics.rss.mins")), QStringLiteral("[10,null,30]"));
    QCOMPARE(jq(json, QStringLiteral(".samples.metrics.num_bytes.sums")),
             QStringLiteral("[10,20,30]"));
    // The export leaves the profile as it was read.
    QVERIFY(!fixture.profile->findMetricAt(QStringLiteral("rss"), 1));
}

void tst_ProfilerDataJsonExport::metricWithErrorIsLeftOut()
{
    ProfileGenerator::Options options = singleThreaded();
    options.sampleMetrics = QStringList {QStringLiteral("num_bytes"), QStringLiteral("rss")};
    auto generated = ProfileGenerator::profile(options);
    ProfilerData::MetricErrorTable errors;
    // The table is keyed by metric name, then by severity, then by a number. "rss" still has
    // values in the samples, so it is the error that keeps it out of the export.
    errors[QStringLiteral("rss")][MetricError::Error][0] = MetricError(
        QStringLiteral("rss"), 1, QStringLiteral("not readable"), 0, MetricError::Error);
    generated->setMetricErrors(errors);
    Fixture fixture(std::move(generated));
    // Makes sure the error survived saving and reading; otherwise the next check would fail for a
    // reason outside the export.
    QVERIFY(!fixture.profile->getFirstMetricError(QStringLiteral("rss")).isNull());
    QCOMPARE(jq(fixture.json(), QStringLiteral(".samples.metrics | keys")),
             QStringLiteral("[\"num_bytes\"]"));
}

// Runs without a GUI application, so the tests need no display. The moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_ProfilerDataJsonExport)
#include "tst_profilerdatajsonexport.moc"
