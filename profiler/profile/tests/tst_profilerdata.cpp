/*
 * Checks how ProfilerData stores a run's settings, what it derives from the samples added to it,
 * and which figures it reports when data is absent. Most tests fill an Options value, let
 * ProfileGenerator build a profile or single samples from it, and compare the profile's getters
 * with figures worked out by hand. Two tests take a different path: one compares profiles filled
 * with and without traits gathered beforehand, the other compares those traits with a plain walk
 * over the same trees. Tests share no state, so each builds the profile it needs. Samples are
 * handed over as raw pointers, usually by releasing a unique_ptr.
 */
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "testing/profilegenerator.h"

#include <QtTest>

#include <thread>
#include <vector>

#include <cmath>
#include <memory>

namespace {

using Special = BaseLUMPSVModelItem::Special;
using ProfileGenerator::Options;

Options withStacks(const QStringList &stacks)
{
    Options options;
    options.stacks = stacks;
    options.specials = {{QStringLiteral("main"), BaseLUMPSVModelItem::Main},
                        {QStringLiteral("start_thread"), BaseLUMPSVModelItem::Thread},
                        {QStringLiteral("partial"), BaseLUMPSVModelItem::Partial},
                        {QStringLiteral("omp_region"), BaseLUMPSVModelItem::Omp}};
    return options;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test but fills the table for the slot of the same name without the suffix, which then runs once
// per row. A new test must be declared here as a slot, or it will not run.
class TestProfilerData : public QObject
{
    Q_OBJECT

private slots:
    void emptyProfile();
    void gatheringConstructorStoresTheRun();
    void absurdSampleCountIsNotReserved();
    void entryFunctions_data();
    void entryFunctions();
    void mainWithoutNameOrFileRecordsNothing();
    void addSampleClearsTheCoreGuess();
    void lineMetricFlags_data();
    void lineMetricFlags();
    void ompRegionStatus_data();
    void ompRegionStatus();
    void coreFiguresAndNodes();
    void fileSets();
    void traitsGatheredElsewhereAddTheSame();
    void traitsFilesAndLines_data();
    void traitsFilesAndLines();
    void launchEnvironment_data();
    void launchEnvironment();
    void profiledRanks_data();
    void profiledRanks();
    void addMetricKeepsDefinedOnly();
    void nodeCountsKeepTheirOwnNames();
    void samplesAsVariants();
};

void TestProfilerData::emptyProfile()
{
    ProfilerData profile;
    QCOMPARE(profile.numSamples(), 0);
    // With no samples there is nothing to average, and the answer is NaN rather than zero, so
    // callers have to test for it.
    QVERIFY(std::isnan(profile.averageCoresPerProcess()));
    QVERIFY(std::isnan(profile.averageActiveCoresPerProcess()));
    QCOMPARE(profile.getLumFileVersion(), -1);
    QVERIFY(!profile.isYardstickCompatible());
    // A default-constructed profile starts out uncertain about OpenMP regions rather than denying
    // them, which lets a later sample settle the question.
    QVERIFY(profile.isOmpRegionDetectionUncertain());
    QVERIFY(!profile.gpuProfilingEnabled());
    QCOMPARE(profile.numNodesByArchitecture().xmlName(), QStringLiteral("num_nodes_by_arch"));
    QCOMPARE(profile.numNodesByCpuId().xmlEntryName(), QStringLiteral("cpu"));
}

// With zero samples, the values checked here can only come from the constructor arguments and not
// from a sample tree.
void TestProfilerData::gatheringConstructorStoresTheRun()
{
    Options options;
    options.samples = 0;
    options.ranks = 6;
    const auto profile = ProfileGenerator::profile(options);
    QCOMPARE(profile->getLumFileVersion(), 16);
    QVERIFY(profile->isYardstickCompatible());
    QCOMPARE(profile->getNumberOfProfiledRanks(), 6);
    QCOMPARE(profile->numTargetProcs(), 6);
    QCOMPARE(profile->getHostname(), QStringLiteral("login1"));
    QVERIFY(!profile->samplerStoppedEarly());
    QVERIFY(!profile->precompiledWrapperUsed());
    QVERIFY(!profile->isMpiWrapperStaticallyLinked());
    QVERIFY(!profile->getCreateVersion().isEmpty());
    QCOMPARE(profile->samplerStartTime(), profile->jobStartTime().addSecs(1));
}

// The first argument is the announced number of samples. Reserving room for INT_MAX pointers of 8
// bytes would ask for about 16 GiB, so the test would fail or exhaust memory if the number were
// taken at its word. numSamples() must count the samples added, here 1, not the number announced.
void TestProfilerData::absurdSampleCountIsNotReserved()
{
    ProfilerData profile(INT_MAX, QString(), QDateTime(), 1, 1, QDateTime(), 0, QDateTime(),
                         ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
                         ProfilerData::SharedWrapper, MetricDefinitions(), QString(),
                         QSet<QString>(), ProfilerData::GpuProfilingDisabled,
                         ProfilerData::CudaPcSamplingOff, ProfilerData::CudaMemcpyAnalysisOff,
                         ProfilerData::CudaNotUsed, ProfilerData::RocmNotUsed, IOSummary(),
                         ProfilerData::OmpRegionsNotUsed, QSet<OmpRuntime>(), QString(),
                         QHash<QString, QString>());
    profile.addSample(new Sample);
    QCOMPARE(profile.numSamples(), 1);
}

void TestProfilerData::entryFunctions_data()
{
    QTest::addColumn<QStringList>("stacks");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("once over two samples")
        << QStringList {QStringLiteral("main@a.c:3;solve"), QStringLiteral("main@a.c:3;other")}
        << QStringList {QStringLiteral("main")};
    // A main under a node marked Thread or Partial is not taken as the program's entry, so the
    // expected list is empty although main has a file and a line.
    QTest::newRow("below a thread entry point")
        << QStringList {QStringLiteral("start_thread;main@a.c:3;solve")} << QStringList();
    QTest::newRow("below a partial trace")
        << QStringList {QStringLiteral("partial;main@a.c:3")} << QStringList();
    // The search ends at the outer main: a.c:3 is recorded, while the nested main at b.c:9 is not.
    QTest::newRow("not below an entry function")
        << QStringList {QStringLiteral("main@a.c:3;main@b.c:9")}
        << QStringList {QStringLiteral("main")};
    // Both entries have the same function name but differ in position, so both are kept, with the
    // one from a.c first.
    QTest::newRow("two positions in discovery order")
        << QStringList {QStringLiteral("_start;main@a.c:3"), QStringLiteral("_start;main@b.c:4")}
        << QStringList {QStringLiteral("main"), QStringLiteral("main")};
}

void TestProfilerData::entryFunctions()
{
    QFETCH(QStringList, stacks);
    QFETCH(QStringList, found);
    Options options = withStacks(stacks);
    options.ranks = 1;
    const auto profile = ProfileGenerator::profile(options);
    QStringList functions;
    for (const Position &position : profile->entryFunctionPositions())
        functions.append(position.function);
    QCOMPARE(functions, found);
    // Both names read main, so comparing functions alone would not show a swapped order. The file
    // of the second entry does.
    if (found.size() == 2)
        QCOMPARE(profile->entryFunctionPositions().at(1).file.toString(), QStringLiteral("b.c"));
}

void TestProfilerData::mainWithoutNameOrFileRecordsNothing()
{
    ProfilerData profile;
    auto sample = std::make_unique<Sample>();
    // The parent argument is the node's only link to the sample's tree. Its Position and text are
    // both empty, so the Main mark set next is all that could make it an entry function, and that
    // must not be enough.
    auto *node = new LUMPSVModelItem(sample->psv(), Position(), QString());
    node->setSpecial(BaseLUMPSVModelItem::Main);
    profile.addSample(sample.release());
    QVERIFY(profile.entryFunctionPositions().isEmpty());
}

void TestProfilerData::addSampleClearsTheCoreGuess()
{
    Options eight;
    eight.ranks = 1;
    eight.threadsPerRank = 8;
    Options two = eight;
    two.threadsPerRank = 2;
    eight.samples = 1;
    auto profile = ProfileGenerator::profile(eight);
    QCOMPARE(profile->guessNumCoresPerProcess(), 8);
    // Were the guess still cached, 19 samples of two cores would not change it.
    for (int s = 0; s < 19; ++s)
        profile->addSample(ProfileGenerator::sample(s, two).release());
    QCOMPARE(profile->guessNumCoresPerProcess(), 2);
}

void TestProfilerData::lineMetricFlags_data()
{
    QTest::addColumn<QStringList>("lineMetrics");
    QTest::addColumn<QStringList>("sampleMetrics");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("energy");
    QTest::addColumn<bool>("power");

    QTest::newRow("none") << QStringList() << QStringList() << false << false << false;
    QTest::newRow("energy per line")
        << QStringList {QStringLiteral("rapl_energy")} << QStringList() << true << true << false;
    QTest::newRow("power per line")
        << QStringList {QStringLiteral("rapl_power")} << QStringList() << true << false << true;
    QTest::newRow("other line metric")
        << QStringList {QStringLiteral("cycles")} << QStringList() << true << false << false;
    // The flags look at metrics attached to source lines only. The same metric name recorded for
    // the sample as a whole sets none of them.
    QTest::newRow("energy only as a sample metric")
        << QStringList() << QStringList {QStringLiteral("rapl_energy")} << false << false << false;
}

void TestProfilerData::lineMetricFlags()
{
    QFETCH(QStringList, lineMetrics);
    QFETCH(QStringList, sampleMetrics);
    Options options;
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@a.c:20")};
    options.lineMetrics = lineMetrics;
    options.sampleMetrics = sampleMetrics;
    const auto profile = ProfileGenerator::profile(options);
    QTEST(profile->hasLineMetrics(), "lines");
    QTEST(profile->hasEnergyLineMetrics(), "energy");
    QTEST(profile->hasPowerLineMetrics(), "power");

    // Once set, a sample without line metrics does not clear the flags.
    options.lineMetrics.clear();
    // This sample is made after lineMetrics was cleared, so it carries none. The expected values
    // are still those of the row, because the flags gather over the samples added and are not
    // recomputed from the latest one.
    profile->addSample(ProfileGenerator::sample(9, options).release());
    QTEST(profile->hasLineMetrics(), "lines");
    QTEST(profile->hasEnergyLineMetrics(), "energy");
}

// Only the uncertain state is open to change by a sample: seeing a region turns it into used, and
// seeing none leaves it uncertain. A profile told that regions are not used keeps that answer even
// when a sample contains a node marked Omp.
void TestProfilerData::ompRegionStatus_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("stack");
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("uncertain");

    const QString region = QStringLiteral("main;omp_region;work");
    QTest::newRow("uncertain, region seen")
        << int(ProfilerData::OmpRegionsUncertain) << region << true << false;
    QTest::newRow("uncertain, none seen")
        << int(ProfilerData::OmpRegionsUncertain) << QStringLiteral("main;work") << false << true;
    QTest::newRow("not used stays")
        << int(ProfilerData::OmpRegionsNotUsed) << region << false << false;
}

void TestProfilerData::ompRegionStatus()
{
    QFETCH(int, given);
    QFETCH(QString, stack);
    // The constructor is called directly so that the row can choose the OpenMP status, which the
    // table carries as an int and the cast turns back into the enum.
    ProfilerData profile(1, QString(), QDateTime(), 1, 1, QDateTime(), 0, QDateTime(),
                         ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
                         ProfilerData::SharedWrapper, MetricDefinitions(), QString(),
                         QSet<QString>(), ProfilerData::GpuProfilingDisabled,
                         ProfilerData::CudaPcSamplingOff, ProfilerData::CudaMemcpyAnalysisOff,
                         ProfilerData::CudaNotUsed, ProfilerData::RocmNotUsed, IOSummary(),
                         ProfilerData::OmpRegionsUsedStatus(given), QSet<OmpRuntime>(), QString(),
                         QHash<QString, QString>());
    profile.addSample(ProfileGenerator::sample(0, withStacks({stack})).release());
    QTEST(profile.hasOmpRegions(), "used");
    QTEST(profile.isOmpRegionDetectionUncertain(), "uncertain");
}

void TestProfilerData::coreFiguresAndNodes()
{
    // Four ranks at two per host make 4 / 2 = 2 nodes. Each rank has 3 threads and every third one
    // sleeps, so 3 cores count per process but only 3 - 1 = 2 of them as active.
    Options options;
    options.samples = 2;
    options.ranks = 4;
    options.ranksPerHost = 2;
    options.threadsPerRank = 3;
    options.sleepingEvery = 3;
    const auto profile = ProfileGenerator::profile(options);
    QCOMPARE(profile->numNodes(), 2);
    // Three threads per rank, one of them asleep.
    QCOMPARE(profile->averageCoresPerProcess(), 3.0);
    QCOMPARE(profile->averageActiveCoresPerProcess(), 2.0);
    QCOMPARE(profile->maxAvgCoresPerProc(), 3.0);
    QCOMPARE(profile->maxAvgActiveCoresPerProc(), 2.0);
    QVERIFY(profile->hasMultipleThreads());

    // This profile was never told a rank count, and its largest averages must come out as 0.0
    // rather than as the result of a division by zero. The node count does not depend on that
    // number: the single sample already yields 2.
    ProfilerData noRanks;
    noRanks.addSample(ProfileGenerator::sample(0, options).release());
    QCOMPARE(noRanks.maxAvgCoresPerProc(), 0.0);
    QCOMPARE(noRanks.numNodes(), 2);
}

void TestProfilerData::fileSets()
{
    Options options;
    // The expected set is wrapped in parentheses because the preprocessor would otherwise split it
    // at the commas inside its braces and pass QCOMPARE too many arguments.
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@b.c:20")};
    const auto profile = ProfileGenerator::profile(options);
    // The root stands in no file.
    QCOMPARE(profile->profileFileSet(),
             (QSet<QString> {QString(), QStringLiteral("a.c"), QStringLiteral("b.c")}));
}

// What the profile keeps of its samples' trees, in the order it keeps it.
QString keptOfTheTrees(const ProfilerData &profile)
{
    QStringList parts;
    for (const Position &entry : profile.entryFunctionPositions())
        parts << QStringLiteral("entry %1 %2:%3")
                     .arg(entry.function, entry.file.toString())
                     .arg(entry.line);
    QStringList files = profile.profileFileSet().values();
    // A QSet has no defined order, so the names are sorted to make the text comparable.
    files.sort();
    parts << QStringLiteral("files %1").arg(files.join(QLatin1Char(',')));
    // Each flag prints as 1 or 0, in the order line metrics, energy, power, OpenMP regions,
    // multiple threads.
    parts << QStringLiteral("flags %1%2%3%4%5")
                 .arg(profile.hasLineMetrics())
                 .arg(profile.hasEnergyLineMetrics())
                 .arg(profile.hasPowerLineMetrics())
                 .arg(profile.hasOmpRegions())
                 .arg(profile.hasMultipleThreads());
    // The source lines asked for, in the order of the profile's own sets.
    const QVariantMap lines = profile.sourceLinesTaskParameters(nullptr);
    // The map iterates in key order, but the values under each key are deliberately left unsorted
    // here. Two profiles whose sets were filled in a different order can therefore give different
    // text, which sorting would hide.
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        QStringList values;
        for (const QVariant &value : it.value().toList())
            values << value.toString();
        parts << it.key() + QLatin1Char(' ') + values.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char('\n'));
}

void TestProfilerData::traitsGatheredElsewhereAddTheSame()
{
    Options options = withStacks({QStringLiteral("main@a.c:3;solve@b.c:20;MPI_Recv"),
                                  QStringLiteral("start_thread;main@c.c:1;work@b.c:7"),
                                  QStringLiteral("main@a.c:3;omp_region@a.c:9;work@b.c:8"),
                                  QStringLiteral("partial;main@d.c:2"),
                                  QStringLiteral("main@a.c:4;solve@b.c:20;f@e.c:0")});
    options.samples = 6;
    options.ranks = 5;
    options.threadsPerRank = 3;
    options.lineMetrics = QStringList {QStringLiteral("rapl_power")};

    ProfilerData direct;
    ProfilerData gathered;
    std::vector<std::unique_ptr<Sample>> samples;
    // Sized before any thread starts, so each thread writes to its own element and the vector
    // never reallocates under them.
    std::vector<ProfilerData::SampleTraits> traits(size_t(options.samples));
    for (int s = 0; s < options.samples; ++s)
        samples.push_back(ProfileGenerator::sample(s, options));
    // Gathered on threads of their own, as the file reader's workers do.
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run;
    // the vectors are captured by reference and outlive them.
    for (size_t i = 0; i < samples.size(); ++i)
        threads.emplace_back([&, i] { traits[i] = ProfilerData::sampleTraits(*samples[i]); });
    // Joining makes the written traits visible to this thread. It must also come before the vector
    // is destroyed, since destroying a std::thread that is still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    for (size_t i = 0; i < samples.size(); ++i) {
        // The original sample goes to the other profile, so an equal one is generated again from
        // the same index and options. The comparison relies on the generator giving the same tree
        // for the same arguments.
        direct.addSample(ProfileGenerator::sample(int(i), options).release());
        gathered.addSample(samples[i].release(), traits[i]);
    }
    // The fixed expectations come before the comparison because two profiles that both recorded
    // nothing would also match. In the flags, 10111 has 0 for energy since only rapl_power is
    // given. The position a.c:3 occurs in two stacks but is listed once.
    const QString kept = keptOfTheTrees(direct);
    // Not the main below a thread entry point or a partial trace.
    QVERIFY(kept.startsWith(QStringLiteral("entry main a.c:3\nentry main a.c:4\nfiles")));
    QVERIFY(kept.contains(QStringLiteral("flags 10111")));
    QCOMPARE(keptOfTheTrees(gathered), kept);
}

// Every node's file and line, each pair once, in the order a walk that pops
// the last child pushed meets them: a plain set of pairs, for comparison.
QVector<ProfilerData::SampleTraits::FileLines> plainFileLines(const Sample &sample)
{
    QVector<ProfilerData::SampleTraits::FileLines> files;
    // Files are told apart by the address of their characters, not by their text, so equal names
    // count as one file only when they share a buffer. The QString copied into files shares that
    // buffer too and keeps the address from being reused during the walk.
    QHash<const QChar *, int> fileIndex;
    QSet<QPair<const QChar *, int>> seen;
    // A sample has up to three trees, and a null root is skipped. The lookup tables sit outside
    // the loop, so a pair found in two trees is still listed once. The casts give the list a
    // single element type, which the loop needs.
    for (const PSVModelItem *start : {static_cast<const PSVModelItem *>(sample.psv()),
                                      static_cast<const PSVModelItem *>(sample.gpuPsv()),
                                      static_cast<const PSVModelItem *>(sample.gpuMemPsv())}) {
        QVector<const PSVModelItem *> pending;
        if (start)
            pending.append(start);
        while (!pending.isEmpty()) {
            // Taking from the end makes the walk depth first with the last child first: a root
            // with children A and B is visited as root, B, everything below B, then A. The caller
            // compares by index, so a different order here would fail the test.
            const PSVModelItem *item = pending.takeLast();
            const QString &file = item->position().file.toString();
            const int line = item->position().line;
            if (!seen.contains({file.constData(), line})) {
                seen.insert({file.constData(), line});
                if (!fileIndex.contains(file.constData())) {
                    // The index is the size before the append, which is exactly where the new
                    // entry lands.
                    fileIndex.insert(file.constData(), files.size());
                    files.append({file, {}});
                }
                // Lines are grouped under the file's first appearance. Meeting a.c:3, b.c:20 and
                // a.c:4 in turn gives a.c with 3 and 4, then b.c with 20.
                files[fileIndex.value(file.constData())].lines.append(line);
            }
            for (int i = 0; i < item->childCount(); ++i)
                pending.append(item->childAt(i));
        }
    }
    return files;
}

void TestProfilerData::traitsFilesAndLines_data()
{
    QTest::addColumn<QStringList>("stacks");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("leastPairs"); // in the first sample

    QTest::newRow("one stack") << QStringList {QStringLiteral("main@a.c:3;solve@b.c:20")} << 1 << 2;
    QTest::newRow("files alternate")
        << QStringList {QStringLiteral("main@a.c:3;solve@b.c:20;f@a.c:3;g@b.c:21"),
                        QStringLiteral("main@a.c:4;solve@b.c:20;f@c.c:3"),
                        QStringLiteral("start_thread;main@c.c:3;work@a.c:4")}
        << 4 << 6;
    QTest::newRow("no file, line 0")
        << QStringList {QStringLiteral("main;solve;MPI_Recv"), QStringLiteral("main@a.c:0;x")} << 2 << 1;
    // Enough pairs for the pair table to grow several times.
    QStringList many;
    for (int i = 0; i < 300; ++i) {
        many << QStringLiteral("main@a.c:1;f%1@f%2.c:%3;g@a.c:%4")
                    .arg(i)
                    .arg(i % 7)
                    .arg(i * 13 % 101)
                    .arg(i % 50);
    }
    QTest::newRow("many pairs") << many << 3 << 150;
}

void TestProfilerData::traitsFilesAndLines()
{
    QFETCH(QStringList, stacks);
    QFETCH(int, threads);
    QFETCH(int, leastPairs);
    Options options = withStacks(stacks);
    options.samples = 3;
    // Ranks times threads should roughly match the number of stacks: 300 stacks with 3 threads
    // give 100 ranks. Integer division makes 3 / 4 zero, so the result is raised to at least one
    // rank.
    options.ranks = qMax(1, int(stacks.size()) / threads);
    options.threadsPerRank = threads;
    for (int s = 0; s < options.samples; ++s) {
        const std::unique_ptr<Sample> sample = ProfileGenerator::sample(s, options);
        const QVector<ProfilerData::SampleTraits::FileLines> expected = plainFileLines(*sample);
        const ProfilerData::SampleTraits traits = ProfilerData::sampleTraits(*sample);
        // A failing QCOMPARE returns from the test, so the loop below cannot index past the end of
        // the shorter list.
        QCOMPARE(traits.files.size(), expected.size());
        // Guards the test itself: if the generator produced almost empty trees, both lists would
        // agree without proving much. The count found is printed on failure.
        if (s == 0) {
            int pairs = 0;
            for (const ProfilerData::SampleTraits::FileLines &file : expected)
                pairs += file.lines.size();
            QVERIFY2(pairs >= leastPairs, qPrintable(QString::number(pairs)));
        }
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(traits.files[i].file, expected[i].file);
            QCOMPARE(traits.files[i].lines, expected[i].lines);
        }
    }
}

void TestProfilerData::launchEnvironment_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("stored");

    // Sorting goes by character code, so capitals come before small letters and Z=1 stands ahead
    // of a=1.
    QTest::newRow("code-unit order") << QStringList {QStringLiteral("B=1"), QStringLiteral("a=1"),
                                                     QStringLiteral("Z=1"), QStringLiteral("A=2")}
                                     << QStringList {QStringLiteral("A=2"), QStringLiteral("B=1"),
                                                     QStringLiteral("Z=1"), QStringLiteral("a=1")};
    // The name stays and everything after the first equals sign is replaced, so DB_PASSWORD=p=q
    // leaves no trace of q. The small letters of github_token show that case does not matter.
    QTest::newRow("secrets kept as stars")
        << QStringList {QStringLiteral("API_TOKEN=x"),
                        QStringLiteral("DB_PASSWORD=p=q"),
                        QStringLiteral("MY_PASSWD=1"),
                        QStringLiteral("AWS_SECRET_ACCESS=s"),
                        QStringLiteral("SSH_KEY=k"),
                        QStringLiteral("SMB_PWD=w"),
                        QStringLiteral("GOOGLE_CREDENTIALS=c"),
                        QStringLiteral("github_token=t")}
        << QStringList {QStringLiteral("API_TOKEN=***"),   QStringLiteral("AWS_SECRET_ACCESS=***"),
                        QStringLiteral("DB_PASSWORD=***"), QStringLiteral("GOOGLE_CREDENTIALS=***"),
                        QStringLiteral("MY_PASSWD=***"),   QStringLiteral("SMB_PWD=***"),
                        QStringLiteral("SSH_KEY=***"),     QStringLiteral("github_token=***")};
    // KEYBOARD merely begins with KEY, and PWD on its own is the working directory, unlike SMB_PWD
    // above. An entry without an equals sign has no value to hide and is kept as it is.
    QTest::newRow("near misses stay")
        << QStringList {QStringLiteral("KEYBOARD=us"), QStringLiteral("PWD=/home/u"),
                        QStringLiteral("NO_EQUALS_TOKEN"), QStringLiteral("PATH=/bin")}
        << QStringList {QStringLiteral("KEYBOARD=us"), QStringLiteral("NO_EQUALS_TOKEN"),
                        QStringLiteral("PATH=/bin"), QStringLiteral("PWD=/home/u")};
}

void TestProfilerData::launchEnvironment()
{
    QFETCH(QStringList, given);
    ProfilerData profile;
    profile.setLaunchEnvironment(given);
    QTEST(profile.launchEnvironment(), "stored");
}

void TestProfilerData::profiledRanks_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<int>("count");

    // The range 0-3 covers 4 ranks and the single 8 adds one, giving 5. The other two rows yield
    // no ranks, so the count falls back to the 6 given at construction.
    QTest::newRow("ranges") << QStringLiteral("0-3,8") << 5;
    QTest::newRow("empty text") << QString() << 6;
    QTest::newRow("unreadable text") << QStringLiteral("x-y") << 6;
}

void TestProfilerData::profiledRanks()
{
    QFETCH(QString, ranks);
    Options options;
    options.samples = 0;
    options.ranks = 6;
    const auto profile = ProfileGenerator::profile(options);
    profile->setProfiledRanks(ranks);
    // The text is returned exactly as it was set, even when no ranks can be read from it.
    QCOMPARE(profile->getProfiledRanks(), ranks);
    QTEST(profile->getNumberOfProfiledRanks(), "count");
}

void TestProfilerData::addMetricKeepsDefinedOnly()
{
    ProfilerData profile;
    // A default-constructed metric is undefined and must be dropped, which is why the list of
    // names below holds nothing but m.
    profile.addMetric(ScalarMetric());
    profile.addMetric(ScalarMetric(0, QStringLiteral("m"), SampleValue(1)));
    profile.addMetric(ScalarMetric(0, QStringLiteral("m"), SampleValue(7)));
    QCOMPARE(profile.metricNames(), QStringList {QStringLiteral("m")});
    QCOMPARE(profile.metric(QStringLiteral("m")).max().to_int(), 7);
}

void TestProfilerData::nodeCountsKeepTheirOwnNames()
{
    ProfilerData profile;
    // The setters must take over the counts but not the XML names that come with them. Assigning
    // the whole object would replace num_nodes_by_arch with other, and the profile would then
    // report the wrong element name.
    CountedStrings counts(QStringLiteral("other"), QStringLiteral("entry"));
    counts[QStringLiteral("x86_64")] = 4;
    profile.setNumNodesByArchitecture(counts);
    profile.setNumNodesByCpuId(counts);
    QCOMPARE(profile.numNodesByArchitecture().xmlName(), QStringLiteral("num_nodes_by_arch"));
    QCOMPARE(profile.numNodesByArchitecture().xmlEntryName(), QStringLiteral("arch"));
    QCOMPARE(profile.numNodesByArchitecture().value(QStringLiteral("x86_64")), quint64(4));
    QCOMPARE(profile.numNodesByCpuId().xmlName(), QStringLiteral("num_nodes_by_cpuid"));
    QCOMPARE(profile.numNodesByCpuId().value(QStringLiteral("x86_64")), quint64(4));
}

void TestProfilerData::samplesAsVariants()
{
    Options options;
    options.samples = 3;
    const auto profile = ProfileGenerator::profile(options);
    const QVariantList variants = profile->samplesAsVariantList();
    QCOMPARE(variants.size(), 3);
    // Each variant holds a Sample by value; a pointer would show up as a different type name.
    QCOMPARE(QString::fromLatin1(variants.first().typeName()), QStringLiteral("Sample"));
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc output is included
// after it because the class using Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestProfilerData)
#include "tst_profilerdata.moc"
