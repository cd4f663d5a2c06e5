#include "common/protocol/exception.h"
#include "common/utils/fileandlineencoding.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/samples/sample.h"
#include "testing/profilegenerator.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using ProfileGenerator::Options;

MpiCommMatrixData matrix(const QString &name, unsigned long long value)
{
    return MpiCommMatrixData(name, name.toUpper(), value, std::nullopt, {{0, 1, value}});
}

std::unique_ptr<ProfilerData> emptyGathered(int ranks)
{
    Options options;
    options.samples = 0;
    options.ranks = ranks;
    return ProfileGenerator::profile(options);
}

QStringList summaryLabels(const ProfilerData &profile)
{
    QStringList labels;
    for (const auto &line : profile.metadataListing())
        labels.append(line.first);
    return labels;
}

} // namespace

class TestProfilerDataModels : public QObject
{
    Q_OBJECT

private slots:
    void matricesOfTwoCallsAreKept();
    void speTablesJoinTheFileSets();
    void footprintTableBuildsCategories();
    void mergedTreeCoversTheRange_data();
    void mergedTreeCoversTheRange();
    void cancelledTreeIsNull();
    void treeWithoutSourceInfo();
    void summaryLines_data();
    void summaryLines();
    void summaryTexts();
    void summaryIsAnnounced();
    void wordsFollowTheProfilesThreads();
};

void TestProfilerDataModels::matricesOfTwoCallsAreKept()
{
    auto profile = emptyGathered(2);
    QVERIFY(!profile->hasMpiCommMatrixData());
    QVERIFY(!profile->mpiCommMatrixData(QStringLiteral("a")).has_value());
    profile->setMpiCommMatrixData({matrix(QStringLiteral("b"), 5)}, 3, true);
    profile->setMpiCommMatrixData({matrix(QStringLiteral("a"), 7), matrix(QStringLiteral("b"), 9)},
                                  4, false);
    QVERIFY(profile->hasMpiCommMatrixData());
    const QList<MpiCommMatrixData> all = profile->mpiCommMatrixData();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).internalName(), QStringLiteral("a"));
    QCOMPARE(all.at(1).internalName(), QStringLiteral("b"));
    // The later matrix of a name replaces the earlier one.
    QCOMPARE(profile->mpiCommMatrixData(QStringLiteral("b"))->maxValue(), 9ull);
    QCOMPARE(profile->getUnsupportedCommunicator(), 4);
    QVERIFY(!profile->isMpiWaitsomeOrWaitallUsed());
}

void TestProfilerDataModels::speTablesJoinTheFileSets()
{
    auto profile = emptyGathered(2);
    QVERIFY(!profile->hasSpeTables());
    PositionMetricTable table(0, QStringLiteral("loads"), QStringLiteral("Loads"), QString(),
                              QString());
    QVERIFY(table.addPosition(Position(QStringLiteral("f"), QStringLiteral("/src/spe.c"), 42, -1, 0),
                              QString(), 0, SampleValue(qint64(3)), false));
    profile->appendSpePositionMetricTables(table);
    QVERIFY(profile->hasSpeTables());
    QCOMPARE(profile->getSpePositionMetricTables().numTables(), 1);
    QVERIFY(profile->profileFileSet().contains(QStringLiteral("/src/spe.c")));
    const QVariantList codes
        = profile->sourceLinesTaskParameters(nullptr).value(QStringLiteral("encodedPositions"))
              .toList();
    const QStringList files
        = profile->sourceLinesTaskParameters(nullptr).value(QStringLiteral("debugFileList"))
              .toStringList();
    bool found = false;
    for (const QVariant &code : codes)
        found = found
            || (FileAndLineEncoding::decodeFile(code.toLongLong(), files)
                    == QStringLiteral("/src/spe.c")
                && FileAndLineEncoding::decodeLine(code.toLongLong()) == 42);
    QVERIFY(found);
}

void TestProfilerDataModels::footprintTableBuildsCategories()
{
    auto profile = emptyGathered(2);
    QVERIFY(profile->getFootprintCategories().isNull());
    FootprintsHashTable table;
    profile->setFootprintTable(table);
    const QSharedPointer<FootprintCategoryPhylum> first = profile->getFootprintCategories();
    QVERIFY(!first.isNull());
    profile->setFootprintTable(table);
    // A new phylum replaces the old one; whoever held the old keeps it.
    QVERIFY(profile->getFootprintCategories() != first);
}

void TestProfilerDataModels::mergedTreeCoversTheRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("samples");
    QTest::newRow("whole") << -1 << -1 << 5;
    QTest::newRow("middle") << 1 << 3 << 3;
    QTest::newRow("last index at the count") << 2 << 5 << 3;
}

void TestProfilerDataModels::mergedTreeCoversTheRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    Options options;
    options.samples = 5;
    options.ranks = 3;
    auto profile = ProfileGenerator::profile(options);
    FootprintsHashTable table;
    profile->setFootprintTable(table);
    std::unique_ptr<MultiSamplePSVModelRootItem> root(profile->mergedPSVModel(
        nullptr, DataScope::Threads, 2, first, last, nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(root);
    QTEST(root->numSamples(), "samples");
    QCOMPARE(root->numProcesses(), 3);
    QCOMPARE(root->numCoresPerProcess(), 2);
    // The tree holds its own share of the profile's footprint categories.
    QCOMPARE(root->footprintCategories(), profile->getFootprintCategories());
    profile.reset();
    QVERIFY(!root->footprintCategories().isNull());
}

void TestProfilerDataModels::cancelledTreeIsNull()
{
    Options options;
    options.samples = 3;
    auto profile = ProfileGenerator::profile(options);
    MultiSamplePSVModelProgress progress;
    progress.cancel();
    int reports = 0;
    connect(profile.get(), &ProfilerData::reportException, this, [&reports] { ++reports; });
    QVERIFY(!profile->mergedPSVModel(nullptr, DataScope::Threads, 1, 0, 2, nullptr, nullptr,
                                     nullptr, nullptr, &progress));
    QCOMPARE(reports, 0);
}

void TestProfilerDataModels::treeWithoutSourceInfo()
{
    Options options;
    options.samples = 4;
    auto profile = ProfileGenerator::profile(options);
    std::unique_ptr<MultiSamplePSVModelRootItem> root(
        profile->mergedPSVModelWithoutSourceInfo(DataScope::Threads, 1, 2));
    QVERIFY(root);
    QCOMPARE(root->numSamples(), 2);
}

void TestProfilerDataModels::summaryLines_data()
{
    QTest::addColumn<qint64>("runtimeMs");
    QTest::addColumn<int>("runSeconds");
    QTest::addColumn<bool>("runtime");
    QTest::addColumn<bool>("sampledRuntime");
    QTest::newRow("runtime and end") << qint64(5000) << 6 << true << true;
    QTest::newRow("no runtime metric") << qint64(-1) << 6 << false << false;
    QTest::newRow("equal start and end") << qint64(5000) << 0 << false << true;
}

void TestProfilerDataModels::summaryLines()
{
    QFETCH(qint64, runtimeMs);
    QFETCH(int, runSeconds);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    ProfilerData profile(0, QStringLiteral("/work/a.out"), QDateTime(), 2, 1, start, 1,
                         start.addSecs(runSeconds), ProfilerData::SamplerRanToEnd, QString(),
                         ProfilerData::SharedSampler, ProfilerData::SharedWrapper,
                         MetricDefinitions(), QString(), QSet<QString>(),
                         ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
                         ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed,
                         ProfilerData::RocmNotUsed, IOSummary(), ProfilerData::OmpRegionsUncertain,
                         QSet<OmpRuntime>(), QString(), QHash<QString, QString>());
    if (runtimeMs >= 0)
        profile.addMetric(ScalarMetric(0, QStringLiteral("runtime_ms"), SampleValue(runtimeMs)));
    const QStringList labels = summaryLabels(profile);
    QTEST(labels.contains(QStringLiteral("Runtime")), "runtime");
    QTEST(labels.contains(QStringLiteral("Sampled runtime")), "sampledRuntime");
    QVERIFY(!labels.contains(QStringLiteral("Launched from host")));
    QVERIFY(!labels.contains(QStringLiteral("GPU runtime")));
}

void TestProfilerDataModels::summaryTexts()
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    ProfilerData profile(0, QStringLiteral("/work//bin/./a.out"), QDateTime(), 2, 1, start, 2,
                         start.addSecs(3725), ProfilerData::SamplerRanToEnd, QString(),
                         ProfilerData::SharedSampler, ProfilerData::SharedWrapper,
                         MetricDefinitions(), QStringLiteral("login1"),
                         {QStringLiteral("8"), QStringLiteral("4")},
                         ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
                         ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed,
                         ProfilerData::RocmUsed, IOSummary(), ProfilerData::OmpRegionsUncertain,
                         QSet<OmpRuntime>(), QStringLiteral("/work/run.py"),
                         QHash<QString, QString>());
    profile.setPrologue({{QStringLiteral("Program"), QStringLiteral("a.out -n 3")}});
    profile.addMetric(ScalarMetric(0, QStringLiteral("runtime_ms"), SampleValue(qint64(125400))));
    ScalarMetric threads(0, QStringLiteral("num_live_threads"), SampleValue(qint64(4)));
    threads.merge(ScalarMetric(1, QStringLiteral("num_live_threads"), SampleValue(qint64(5))));
    profile.addMetric(threads);

    QHash<QString, QString> texts;
    QStringList ompLabels;
    for (const auto &line : profile.metadataListing()) {
        if (line.second == QLatin1String("4") || line.second == QLatin1String("8"))
            ompLabels.append(line.first);
        else if (!line.first.isEmpty())
            texts.insert(line.first, line.second);
    }
    QCOMPARE(profile.metadataListing().first().first, QStringLiteral("Program"));
    std::sort(ompLabels.begin(), ompLabels.end());
    QCOMPARE(ompLabels, (QStringList {QString(), QStringLiteral("OMP_NUM_THREADS (env var)")}));
    QCOMPARE(texts.value(QStringLiteral("Full target path")),
             QStringLiteral("/work/bin/a.out /work/run.py"));
    QCOMPARE(texts.value(QStringLiteral("Launched from host")), QStringLiteral("login1"));
    QCOMPARE(texts.value(QStringLiteral("Threads per process")), QStringLiteral("4.50"));
    QCOMPARE(texts.value(QStringLiteral("Runtime")), QStringLiteral("3725s"));
    QCOMPARE(texts.value(QStringLiteral("Sampled runtime")), QStringLiteral("125s"));
    QCOMPARE(texts.value(QStringLiteral("GPU runtime")), QStringLiteral("ROCm"));
    QCOMPARE(texts.value(QStringLiteral("Sampling started")),
             start.addSecs(2).toString(Qt::TextDate));

    const QString aligned = profile.metadataSummary();
    QVERIFY(aligned.startsWith(QStringLiteral("Program")));
    QVERIFY(aligned.contains(QStringLiteral(": a.out -n 3\n")));
    const QString cut = profile.metadataSummary(5, LabelledListing::Unaligned);
    QVERIFY(cut.startsWith(QStringLiteral("Program: a.out ...\n")));
}

void TestProfilerDataModels::summaryIsAnnounced()
{
    auto profile = emptyGathered(2);
    QSignalSpy announced(profile.get(), &ProfilerData::metadataLoaded);
    profile->announceMetadata();
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toString(), profile->metadataSummary());
}

void TestProfilerDataModels::wordsFollowTheProfilesThreads()
{
    Options threaded;
    threaded.samples = 2;
    threaded.threadsPerRank = 2;
    auto profile = ProfileGenerator::profile(threaded);
    QVERIFY(profile->hasMultipleThreads());

    LUMNomenclature words;
    QSignalSpy changed(&words, &LUMNomenclature::changed);
    words.profilerDataChanged(profile.get(), true);
    QCOMPARE(words.timeRange(true), QStringLiteral("Total core time"));
    QCOMPARE(changed.count(), 1);
    words.profilerDataChanged(profile.get(), true);
    QCOMPARE(changed.count(), 1);
    words.profilerDataChanged(nullptr, false);
    QCOMPARE(words.timeRange(false), QStringLiteral("selected time"));
    QCOMPARE(changed.count(), 2);
}

QTEST_GUILESS_MAIN(TestProfilerDataModels)
#include "tst_profilerdatamodels.moc"
