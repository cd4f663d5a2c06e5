/*
 * Converts generated, saved and checked-in profiles into reports and checks their figures, advice
 * and written formats. A typical test chooses options, generates a profile, converts it with the
 * definition that initTestCase loaded, and then reads single metrics or searches a whole output.
 * The portal, the globals, the copied yardsticks and the loader must be in place before the first
 * conversion. Two tests convert on a second thread, with a ConversionContext taken beforehand on
 * the test's own thread.
 */
#include "report/model/reportconversion.h"

#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "report/model/defaultmetrics.h"
#include "report/model/yardstickdefinitionloader.h"
#include "report/render/yardstick.h"
#include "testing/copytree.h"
#include "testing/envsetting.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using namespace gauge;
using ProfileGenerator::Options;

namespace {

// Main-thread time: MPI, I/O and compute in turn.
Options mixedRun()
{
    // Four samples with one stack each make every stack a quarter of the 10 s: 2.5 s of MPI, 2.5 s
    // of I/O and 5 s of compute. Many expected numbers below rest on this, so changing a stack or
    // the run time changes them too.
    Options options;
    options.samples = 4;
    options.ranks = 2;
    options.nodes = 1;
    options.runtimeMs = 10000;
    options.stacks = QStringList {"main;MPI_Allreduce", "main;read", "main;solve", "main;solve"};
    return options;
}

// Two ranks on one node with two threads each, a quarter of the main
// thread's time in an OpenMP region that every core runs: the OpenMP figures
// are all there, and the system load only with `load`.
std::unique_ptr<ProfilerData> openMpRun(bool load)
{
    Options options = mixedRun();
    options.ranksPerHost = 2;
    options.threadsPerRank = 2;
    // Three of the four stacks compute and one of those three is in the OpenMP region, which gives
    // 75 percent compute with a third of it parallel.
    options.stacks = QStringList {"main;MPI_Allreduce!libmpi.so.40", "main;solve",
                                  "main;GOMP_parallel!libgomp.so.1;solve._omp_fn.0", "main;solve"};
    if (load) {
        options.sampleMetrics = QStringList {"loadavg"};
        // The function ignores its arguments, so the load is a constant 2.
        options.metricValues = {{"loadavg", [](int, int) { return qint64(2); }}};
    }
    auto profile = ProfileGenerator::profile(options);
    for (const char *id : {"num_cores_per_node", "num_physical_cores_per_node"}) {
        // The count is given for rank 0 and merged with the same count for rank 1, covering both
        // ranks of mixedRun. More ranks would need more merges.
        ScalarMetric metric(0, QLatin1String(id), SampleValue(4));
        metric.merge(ScalarMetric(1, QLatin1String(id), SampleValue(4)));
        profile->addMetric(metric);
    }
    return profile;
}

// A file that cannot be opened reads as empty, so a missing golden file shows up as a difference
// from the output.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares an output with its golden file; with STRIX_WRITE_GOLDEN set the
// golden file is written instead (scripts/regenerate-golden-profile).
bool matchesGolden(const QByteArray &output, const QString &name, QString *why)
{
    const QString path = QDir(QStringLiteral(GOLDEN_DIR)).filePath(name);
    if (qEnvironmentVariableIsSet("STRIX_WRITE_GOLDEN")) {
        QFile file(path);
        // A short write counts as a failure too, since write returns the number of bytes it took.
        if (!file.open(QIODevice::WriteOnly) || file.write(output) != output.size()) {
            *why = QStringLiteral("could not write ") + path;
            return false;
        }
        // Nothing is compared in this mode: the output just produced becomes the new expectation.
        return true;
    }
    const QByteArray golden = fileBytes(path);
    if (golden == output)
        return true;
    const QList<QByteArray> want = golden.split('\n');
    const QList<QByteArray> got = output.split('\n');
    // Runs to the end of the longer list. value(i) gives an empty array past the end, so surplus
    // lines are compared with empty text instead of being read out of range. Only the first
    // difference is reported.
    for (int i = 0; i < qMax(want.size(), got.size()); ++i) {
        const QByteArray a = want.value(i);
        const QByteArray b = got.value(i);
        if (a != b) {
            *why = QStringLiteral("%1 line %2: expected \"%3\", got \"%4\"")
                       .arg(name)
                       .arg(i + 1)
                       .arg(QString::fromUtf8(a), QString::fromUtf8(b));
            return false;
        }
    }
    *why = name + QStringLiteral(" differs");
    // Reached when the bytes differ but no pair of lines does, as with "x" against "x\n": the
    // second line is empty on one side and absent, so read as empty, on the other.
    return false;
}

} // namespace

class TestConvertToReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mismatchedCores();
    void filledReport();
    void resourcesLine_data();
    void resourcesLine();
    void otherTemplate();
    void noVerdictWithoutFigures_data();
    void noVerdictWithoutFigures();
    void overviewPointsAtGivenAdvice_data();
    void overviewPointsAtGivenAdvice();
    void savedProfile();
    void goldenProfile();
    void conversionOnAWorkerReadsTheSame();
    void cancelledConversion_data();
    void cancelledConversion();

private:
    // The members stand in order of creation, so they are also destroyed in reverse if
    // cleanupTestCase has not reset them.
    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
    std::unique_ptr<EnvSetting> m_source;
    std::unique_ptr<YardstickDefinitionLoader> m_loader;
};

void TestConvertToReport::initTestCase()
{
    QVERIFY(Portal::setLocalPortal(new InProcessPortal));
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_globals->isValid());
    // Set before the loader exists, so that a value from the caller's environment does not decide
    // what is loaded.
    m_source = std::make_unique<EnvSetting>("STRIX_PARTIAL_REPORT_SOURCE", QByteArray());
    // The load call below is given no path, so the yardsticks have to be in the fixture's install
    // directory before it runs.
    QVERIFY(copyTree(QStringLiteral(YARDSTICKS_SOURCE_DIR),
                     QDir(m_globals->installPath()).filePath(QStringLiteral("yardsticks"))));
    m_loader = std::make_unique<YardstickDefinitionLoader>();
    QString error;
    m_loader->load(MetricDefinitions(), DefaultMetrics::templateName(), false, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(m_loader->definition());
}

void TestConvertToReport::cleanupTestCase()
{
    // Undone in reverse: the loader was set up under the source setting and the globals, so it
    // goes first.
    m_loader.reset();
    m_source.reset();
    m_globals.reset();
}

void TestConvertToReport::mismatchedCores()
{
    const auto profile = ProfileGenerator::profile(mixedRun());
    const std::unique_ptr<MultiSamplePSVModelRootItem> tree(
        profile->mergedPSVModelWithoutSourceInfo(MergedTreeContext::take(nullptr),
                                                 DataScope::Threads, -1, -1));
    QVERIFY(tree);
    // Three cores more than the profile's maximum make the tree contradict the profile it is
    // passed with.
    tree->setCoresPerProcess(profile->maxNumCoresPerProcess() + 3);
    // Recognisable values instead of zeros: the checks at the end can then tell that the
    // conversion left the summary untouched.
    YardstickSummary summary {1, 2, 3, 4};
    // This does more than silence the warning: the test fails if no matching message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Internal error")));
    const std::unique_ptr<yardstick> report(convertToReport(
        *profile, nullptr, tree.get(), *m_loader->definition(), DefaultMetrics::templateName(),
        &summary));
    // A contradiction still yields a report, but one without the overview figures. The problem
    // goes to the log, not into the report's own warning.
    QVERIFY(report);
    QVERIFY(!report->getMetricValue(QStringLiteral("overview.cpu.percent")).isValid());
    QVERIFY(!report->hasWarningMessage());
    QCOMPARE(summary.computePercent, 1.0);
    QCOMPARE(summary.pythonPercent, 4.0);
}

void TestConvertToReport::filledReport()
{
    const auto profile = ProfileGenerator::profile(mixedRun());
    YardstickSummary summary;
    // With a null tree the conversion builds its own from the profile.
    const std::unique_ptr<yardstick> report(convertToReport(
        *profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
        &summary));
    QVERIFY(report);
    // One sample in four is MPI, one is I/O and two are compute. The absolute MPI figure below is
    // the same quarter in seconds: 0.25 * 10 = 2.5.
    QCOMPARE(summary.mpiPercent, 25.0);
    QCOMPARE(summary.ioPercent, 25.0);
    QCOMPARE(summary.computePercent, 50.0);
    QCOMPARE(report->getMetricValue(QStringLiteral("overview.cpu.percent")).toDouble(), 50.0);
    QCOMPARE(report->getMetricValue(QStringLiteral("overview.mpi.absolute")).toDouble(), 2.5);
    QCOMPARE(report->getMetricValue(QStringLiteral("applicationDetails.exeName")).toString(),
             QStringLiteral("a.out"));
    // Exactly the 16 characters of the expected beginning are compared; the rest of the name is
    // left open.
    QCOMPARE(report->getMetricValue(QStringLiteral("report.src.values")).toString().left(16),
             QStringLiteral("zorvane:/a.out_2"));
    QCOMPARE(report->getMetricValue(QStringLiteral("applicationDetails.time.plain")).toInt(), 10);
    // A rate that was not measured is NaN, since 0 would read as a measured rate.
    QVERIFY(std::isnan(report->getMetricValue(QStringLiteral("nccl.p2pRate")).toDouble()));
    // The run holds no memory figures and no error for them: nothing to name.
    QCOMPARE(report->getMetricValue(QStringLiteral("memory.error")).toString(), QString());

    // Has to come before the calls that use the cached information. One preparation then serves
    // each output type below.
    QCOMPARE(report->prepareCachedInfo(), 0);
    QByteArray json;
    const int result = report->generateAndWriteUsingCachedInfo(json, YardstickJson);
    QVERIFY2(result == 0, report->getErrorMessage());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(document.isObject());
    for (const YardstickType type : {YardstickText, YardstickCsv, YardstickCommandLineSummary}) {
        QByteArray out;
        QCOMPARE(report->generateAndWriteUsingCachedInfo(out, type), 0);
        QVERIFY(!out.isEmpty());
    }
    QByteArray text;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(text, YardstickText), 0);
    // The whole output is the failure message, so a mismatch shows what was written.
    QVERIFY2(text.contains("a.out"), text.constData());
    // The run holds no memory figures: no advice on a node's, and no
    // sentence naming an error that was not recorded.
    QVERIFY2(!text.contains("peak node memory"), text.constData());
    QVERIFY2(!text.contains("Process memory usage metrics"), text.constData());
    QVERIFY2(!text.contains("Node memory usage metrics"), text.constData());
}

void TestConvertToReport::resourcesLine_data()
{
    QTest::addColumn<int>("logical"); // 0: not recorded
    QTest::addColumn<int>("physical");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("both counts") << 8 << 4
                                 << QByteArray("1 node (4 physical, 8 logical cores per node)");
    QTest::newRow("no counts") << 0 << 0 << QByteArray("1 node");
    // A physical count without the logical one drops the whole bracket, not just the logical half
    // of it.
    QTest::newRow("physical count only") << 0 << 4 << QByteArray("1 node");
}

// A core count the profile does not hold is left out of the text report's
// resources, not shown as a number.
void TestConvertToReport::resourcesLine()
{
    QFETCH(int, logical);
    QFETCH(int, physical);
    QFETCH(QByteArray, line);

    Options options = mixedRun();
    // Puts both ranks on a single host, in line with the "1 node" of each expected line.
    options.ranksPerHost = options.ranks;
    const auto profile = ProfileGenerator::profile(options);
    const QPair<const char *, int> counts[]
        = {{"num_cores_per_node", logical}, {"num_physical_cores_per_node", physical}};
    for (const auto &count : counts) {
        // The metric is left out entirely; storing it as 0 would be a recorded count and a
        // different case.
        if (count.second == 0)
            continue;
        ScalarMetric metric(0, QLatin1String(count.first), SampleValue(count.second));
        metric.merge(ScalarMetric(1, QLatin1String(count.first), SampleValue(count.second)));
        profile->addMetric(metric);
    }
    const std::unique_ptr<yardstick> report(
        convertToReport(*profile, nullptr, nullptr, *m_loader->definition(),
                        DefaultMetrics::templateName(), nullptr));
    QVERIFY(report);
    QByteArray text;
    // generateAndWrite needs no prepareCachedInfo before it, unlike the variant that works from
    // cached information.
    QCOMPARE(report->generateAndWrite(text, YardstickText), 0);
    QByteArray resources;
    // Takes what follows the label and trims the padding. Without such a row the result stays
    // empty, which matches none of the expected lines.
    for (const QByteArray &row : text.split('\n')) {
        if (row.startsWith("Resources:"))
            resources = row.mid(int(strlen("Resources:"))).trimmed();
    }
    QCOMPARE(resources, line);
}

void TestConvertToReport::otherTemplate()
{
    const auto profile = ProfileGenerator::profile(mixedRun());
    const std::unique_ptr<yardstick> withSummary(convertToReport(
        *profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
        nullptr));
    const std::unique_ptr<yardstick> without(convertToReport(
        *profile, nullptr, nullptr, *m_loader->definition(), QStringLiteral("custom"), nullptr));
    const QString advice = QStringLiteral("overview.advice");
    // Shows that this run does earn overview advice, so the empty text in the next check can only
    // come from the other template name.
    QVERIFY(!withSummary->getMetricValue(advice).toString().isEmpty());
    QVERIFY(without->getMetricValue(advice).toString().isEmpty());
}

void TestConvertToReport::noVerdictWithoutFigures_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("instructions"); // else the system load is missing

    // The command-line summary shows no section's advice, so it has no row:
    // it could not show a verdict to begin with.
    const QPair<const char *, YardstickType> types[]
        = {{"text", YardstickText}, {"HTML", YardstickHtml}, {"CSV", YardstickCsv},
           {"JSON", YardstickJson}};
    // Four formats times two missing figures make eight rows. The format is kept as an int and
    // cast back in the test, so the column needs no metatype for the enum.
    for (const auto &type : types)
        QTest::addRow("%s, no instruction mix", type.first) << int(type.second) << true;
    for (const auto &type : types)
        QTest::addRow("%s, no system load", type.first) << int(type.second) << false;
}

// A run without instruction metrics reads "not supported" for its scalar,
// vector and memory figures, and one without the load metric holds no
// system load: no output judges the code on the missing figure. The same
// output of the run with its load praises it, so each row can see a verdict.
void TestConvertToReport::noVerdictWithoutFigures()
{
    QFETCH(int, type);
    QFETCH(bool, instructions);

    const auto output = [&](const ProfilerData &profile, QByteArray *out) {
        const std::unique_ptr<yardstick> report(convertToReport(
            profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
            nullptr));
        QVERIFY(report);
        // First makes sure that the row's figure really is missing; otherwise an absent verdict
        // would say nothing about how the gap is handled.
        const char *missing = instructions ? "cpu.scalarNumPercent" : "overview.systemLoadPercent";
        QVERIFY(std::isnan(report->getMetricValue(QLatin1String(missing)).toDouble()));
        QCOMPARE(report->prepareCachedInfo(), 0);
        QCOMPARE(report->generateAndWriteUsingCachedInfo(*out, YardstickType(type)), 0);
        QVERIFY(!out->isEmpty());
    };
    QByteArray out;
    QList<const char *> verdicts;
    if (instructions) {
        output(*ProfileGenerator::profile(mixedRun()), &out);
        // The padded wording is particular to the text report, so the other formats are searched
        // for verdicts only.
        if (type == YardstickText)
            QVERIFY2(out.contains("Scalar numeric ops:                       not supported"),
                     out.constData());
        verdicts = {"well-optimized", "memory-bound", "arithmetic-bound"};
    } else {
        const char *praise = "OpenMP thread performance looks good";
        // The temporary profile is gone when this statement ends, so the report must hold
        // everything that the later output needs.
        const std::unique_ptr<yardstick> loaded(
            convertToReport(*openMpRun(true), nullptr, nullptr, *m_loader->definition(),
                            DefaultMetrics::templateName(), nullptr));
        QByteArray withLoad;
        QCOMPARE(loaded->generateAndWrite(withLoad, YardstickType(type)), 0);
        QVERIFY2(withLoad.contains(praise), withLoad.constData());
        output(*openMpRun(false), &out);
        verdicts = {praise, "fine-grained parallelism", "Thread usage appears to be well-optimized"};
    }
    // A failing check inside the lambda leaves only the lambda. Without this test the loop would
    // go on to search an output that may be empty, and find no verdict in it.
    if (QTest::currentTestFailed())
        return;
    // The verdict itself is the message, so a failure names the sentence that should not be there.
    for (const char *verdict : verdicts)
        QVERIFY2(!out.contains(verdict), verdict);
}

void TestConvertToReport::overviewPointsAtGivenAdvice_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");

    // The stored text is HTML, with the rating in a span. What follows the rating is the point of
    // the rows: a bare full stop, or a hint that sends the reader to a section.
    const QString high = QStringLiteral("This is <span class=\"summary_class\">high</span>");
    // Three quarters compute, all of it serial on one thread: the CPU
    // section has figures but, without the instruction mix, no advice.
    QTest::newRow("CPU section without advice") << "serial" << "cpu" << high + ".";
    // A third of the compute in OpenMP: the section advises on the serial
    // rest.
    QTest::newRow("CPU section with advice")
        << "openmp" << "cpu" << high + "; check the CPU performance section for advice";
    // Three quarters in MPI calls without their byte counts: no transfer
    // rate to judge, but the section tells which calls take the time.
    QTest::newRow("MPI section without rates")
        << "mpi" << "mpi"
        << "This is <span class=\"summary_class\">very high</span>; check the MPI breakdown for "
           "advice on reducing it";
}

// The summary's entries send the reader to a section only where that
// section gives advice, in the page as in the stored text.
void TestConvertToReport::overviewPointsAtGivenAdvice()
{
    QFETCH(QString, run);
    QFETCH(QString, entry);
    QFETCH(QString, text);

    Options options = mixedRun();
    if (run == QLatin1String("serial"))
        options.stacks = QStringList {"main;MPI_Allreduce", "main;solve", "main;solve", "main;solve"};
    else
        options.stacks = QStringList {"main;MPI_Allreduce", "main;MPI_Allreduce", "main;MPI_Recv",
                                      "main;solve"};
    // The OpenMP run brings its own options, including the core counts; the other two runs use the
    // stacks chosen above.
    const auto profile
        = run == QLatin1String("openmp") ? openMpRun(true) : ProfileGenerator::profile(options);
    const std::unique_ptr<yardstick> report(convertToReport(
        *profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
        nullptr));
    QVERIFY(report);
    // Three of the four stacks belong to the row's entry in each run, so 75 percent holds for all
    // rows. The same share rates "high" for the CPU and "very high" for MPI.
    QCOMPARE(report->getMetricValue(QStringLiteral("overview.%1.percent").arg(entry)).toDouble(),
             75.0);
    QCOMPARE(report->getMetricValue(QStringLiteral("overview.%1.advice").arg(entry)).toString(),
             text);
    QByteArray html;
    QCOMPARE(report->generateAndWrite(html, YardstickHtml), 0);
    // The whole page is searched, so the phrase must not turn up in any other section of a run
    // whose entry gives no advice.
    QCOMPARE(html.contains("for advice"), text.contains(QLatin1String("for advice")));
}

void TestConvertToReport::savedProfile()
{
    // Written as a saved profile and read back, as an offline report reads it.
    const QByteArray document
        = ProfileGenerator::profile(mixedRun())->toXml(ProfilerData::WriteSavedProfile);
    // A fresh object, so that what the report shows can only have come through the XML. The
    // generated profile no longer exists at this point.
    ProfilerData profile;
    QXmlStreamReader reader(document);
    QString error;
    QVERIFY2(profile.readXml(reader, &error, nullptr), qPrintable(error));
    const std::unique_ptr<yardstick> report(convertToReport(
        profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
        nullptr));
    QVERIFY2(!report->hasErrorMessage(), report->getErrorMessage());

    QByteArray json;
    // This also leaves the cached information behind, which is why the CSV and text below need no
    // prepareCachedInfo of their own.
    QCOMPARE(report->generateAndWrite(json, YardstickJson), 0);
    const QJsonDocument parsed = QJsonDocument::fromJson(json);
    QVERIFY(parsed.isObject());
    QVERIFY2(json.contains("\"exeName\""), json.constData());
    QByteArray csv;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(csv, YardstickCsv), 0);
    // 25 is the percentage of MPI and of I/O in mixedRun; it may stand anywhere in the CSV.
    QVERIFY2(csv.contains("25"), csv.constData());
    QByteArray text;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(text, YardstickText), 0);
    QVERIFY2(text.contains("a.out"), text.constData());
}

// The checked-in profile (written by strix-golden-profile, with MPI, I/O,
// OpenMP, pthread and Python frames, a metric error and a thread-affinity
// snapshot) gives the golden text and CSV, and a JSON holding its figures.
void TestConvertToReport::goldenProfile()
{
    const QString path = QDir(QStringLiteral(GOLDEN_DIR)).filePath(QStringLiteral("golden.lum"));
    // The raw pointer is owned from here on, and is checked for null before its first use.
    const std::unique_ptr<ProfilerData> profile(ProfilerData::createFromFile(path, nullptr, nullptr));
    QVERIFY(profile);
    // Checks the input first: without the snapshot, the affinity figures at the end could not be
    // there.
    QVERIFY(profile->hasThreadAffinityData());
    YardstickSummary summary;
    const std::unique_ptr<yardstick> report(convertToReport(
        *profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
        &summary));
    QVERIFY(report);
    QVERIFY2(!report->hasErrorMessage(), report->getErrorMessage());
    // Each share must be above zero, so that the golden files really cover these four sections. It
    // also gives the JSON comparisons below something other than 0 to match.
    QVERIFY(summary.mpiPercent > 0);
    QVERIFY(summary.ioPercent > 0);
    QVERIFY(summary.pythonPercent > 0);
    QVERIFY(summary.computePercent > 0);

    QCOMPARE(report->prepareCachedInfo(), 0);
    QString why;
    QByteArray text;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(text, YardstickText), 0);
    QVERIFY2(matchesGolden(text, QStringLiteral("golden.txt"), &why), qPrintable(why));
    QByteArray csv;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(csv, YardstickCsv), 0);
    QVERIFY2(matchesGolden(csv, QStringLiteral("golden.csv"), &why), qPrintable(why));

    QByteArray json;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(json, YardstickJson), 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(document.isObject());
    const QJsonObject data = document.object().value(QStringLiteral("data")).toObject();
    const QJsonObject overview = data.value(QStringLiteral("overview")).toObject();
    const auto percent = [&overview](const char *section) {
        return overview.value(QLatin1String(section)).toObject().value(QStringLiteral("percent"));
    };
    QCOMPARE(percent("cpu").toDouble(), summary.computePercent);
    QCOMPARE(percent("mpi").toDouble(), summary.mpiPercent);
    QCOMPARE(percent("io").toDouble(), 25.0);
    QCOMPARE(percent("python").toDouble(), summary.pythonPercent);
    // The checked-in run has a Python script, whose name stands in place of the program's.
    QCOMPARE(data.value(QStringLiteral("applicationDetails")).toObject()
                 .value(QStringLiteral("exeName")).toString(),
             QStringLiteral("model.py"));
    const QJsonObject taa = data.value(QStringLiteral("taa")).toObject();
    // Percentage and text agree here, as 4 / 8 is 50 percent, but they are separate entries and
    // are checked separately.
    QCOMPARE(taa.value(QStringLiteral("boundLogicalCorePercent")).toDouble(), 50.0);
    QCOMPARE(taa.value(QStringLiteral("boundLogicalCoreString")).toString(),
             QStringLiteral("(4 of 8 cores utilized)"));
}

void TestConvertToReport::conversionOnAWorkerReadsTheSame()
{
    const auto profile = ProfileGenerator::profile(mixedRun());
    // The reference: the same profile converted on the test's own thread, with the overload that
    // takes no context.
    const std::unique_ptr<yardstick> here(convertToReport(
        *profile, nullptr, nullptr, *m_loader->definition(), DefaultMetrics::templateName(),
        nullptr));
    QVERIFY(here);
    QCOMPARE(here->prepareCachedInfo(), 0);

    // Taken on this thread before the worker starts, then handed to the overload that works from
    // it.
    const ConversionContext context = ConversionContext::take(*profile);
    MultiSamplePSVModelProgress progress;
    QSignalSpy stages(&progress, &MultiSamplePSVModelProgress::stageFinished);
    std::unique_ptr<yardstick> there;
    std::thread worker([&] {
        there.reset(convertToReport(*profile, context, *m_loader->definition(),
                                    DefaultMetrics::templateName(), &progress));
    });
    // After the join the worker no longer writes to the report pointer, so it can be read here
    // without a lock.
    worker.join();
    QVERIFY(there);
    // The tree's progress reached its displays.
    QTRY_VERIFY(stages.count() >= 1);
    for (const YardstickType type : {YardstickText, YardstickCsv, YardstickJson}) {
        QByteArray a;
        QByteArray b;
        QCOMPARE(here->generateAndWriteUsingCachedInfo(a, type), 0);
        // No prepareCachedInfo is called for this report, unlike the other one: it has to be ready
        // for output as the worker returns it.
        QCOMPARE(there->generateAndWriteUsingCachedInfo(b, type), 0);
        // Two empty outputs would be equal as well, so that case is ruled out first.
        QVERIFY(!a.isEmpty());
        QCOMPARE(b, a);
    }
}

void TestConvertToReport::cancelledConversion_data()
{
    QTest::addColumn<bool>("beforeTheStart");
    QTest::newRow("before the start") << true;
    QTest::newRow("while the tree is built") << false;
}

void TestConvertToReport::cancelledConversion()
{
    QFETCH(bool, beforeTheStart);
    Options options = mixedRun();
    // A hundred times the usual samples, so that the stage has a half-way point at which to
    // cancel.
    options.samples = 400;
    const auto profile = ProfileGenerator::profile(options);
    const ConversionContext context = ConversionContext::take(*profile);
    MultiSamplePSVModelProgress progress;
    if (beforeTheStart)
        progress.cancel();
    // The cancel comes from the worker's own progress report, half-way
    // through the samples.
    std::atomic<int> reports {0};
    // The direct connection runs the function on the worker, inside the signal, so the cancel
    // lands while samples are still being added. A queued call would wait for this thread's event
    // loop, which is blocked in join until the conversion is over.
    QObject::connect(
        &progress, &MultiSamplePSVModelProgress::stageProgressUpdated, &progress,
        [&](MultiSamplePSVModelProgress::Stage stage, int percentage, const QString &) {
            // Counted on the worker and read on the test's thread, hence the atomic.
            ++reports;
            if (stage == MultiSamplePSVModelProgress::AddSamplesStage && percentage >= 50)
                progress.cancel();
        },
        Qt::DirectConnection);
    std::unique_ptr<yardstick> report;
    std::thread worker([&] {
        report.reset(convertToReport(*profile, context, *m_loader->definition(),
                                     DefaultMetrics::templateName(), &progress));
    });
    worker.join();
    // A cancelled conversion gives no report at all, rather than a half-filled one.
    QVERIFY(!report);
    QVERIFY(progress.isCancelled());
    // Confirms that the second row was cancelled from inside the run. After a cancel before the
    // start there may be no progress report, so none is asked for.
    if (!beforeTheStart)
        QVERIFY(reports > 0);
}

// Provides a QCoreApplication: no display is needed, even for the HTML output, and QTRY_VERIFY has
// an event loop to run while it waits.
QTEST_GUILESS_MAIN(TestConvertToReport)
#include "tst_converttoreport.moc"
