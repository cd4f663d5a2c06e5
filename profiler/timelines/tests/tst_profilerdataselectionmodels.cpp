/*
 * Checks the models that ProfilerDataSelectionModels offers for a range of samples of one profile,
 * with an optional second profile to compare against. Apart from the test that has no profile, the
 * tests generate a small one, pass it to the models object as a raw pointer and read trees, time
 * glyphs, metric models and file models back. The trees are filled by build(), while metric and
 * file models are made on request and then cached. What the models answer without a profile, after
 * a cancelled build and once the profile is gone is pinned down too.
 */
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/profilerdataselectionmodels.h"
#include "profiler/views/model/fileprofilemodel.h"
#include "exampleprofiles/examplegpu.h"
#include "testing/profilegenerator.h"

#include <QtTest>

#include <memory>

namespace {

using Models = ProfilerDataSelectionModels;

// Threads of two ranks in a library, with one per-sample metric.
ProfileGenerator::Options threadedRun()
{
    ProfileGenerator::Options options;
    options.samples = 6;
    options.ranks = 2;
    options.threadsPerRank = 2;
    // Frames are separated by semicolons with the caller first, and each is written as
    // function@file:line!library, where the parts after the function may be left out. The two
    // library names are what gives the library tab rows to show.
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@a.c:20!libsolver.so;MPI_Recv"),
                                  QStringLiteral("main@a.c:3;io@b.c:7!libio.so")};
    options.sampleMetrics = QStringList {QStringLiteral("num_bytes")};
    return options;
}

// Both ends of the range are included, so 0 to 5 covers all six samples. The models do not own the
// profile: the tests declare it before the models, so that it is destroyed after them, and one
// test destroys it early on purpose.
std::unique_ptr<Models> built(ProfilerData *profile, int first, int last, int cores,
                              Models::BuildType type = Models::FULL_BUILD,
                              ProfilerData *other = nullptr)
{
    auto models = std::make_unique<Models>(profile, first, last, cores, DataScope::Threads, other);
    models->build(nullptr, nullptr, nullptr, type);
    return models;
}

// The id serves as the display name as well. The second argument is the id of the metric's
// integral, and leaving it empty means that the metric has none.
Metric integerMetric(const QString &id, const QString &integral = QString())
{
    Metric metric(id);
    metric.setDisplayName(id);
    metric.setDataType(QStringLiteral("int64"));
    metric.setEnabled(true);
    metric.setIntegralMetric(integral);
    return metric;
}

// The GPU tree's figures: its capacity, then a line per node indented by
// depth with its name (and line), the processes and kernel samples that hit
// it and its stalls by reason.
void gpuTreeFigures(const PSVModelItem &node, int depth, QString &text)
{
    for (int i = 0; i < node.childCount(); ++i) {
        const PSVModelItem *child = node.childAt(i);
        const auto *gpu = dynamic_cast<const MultiSampleGpuPSVModelItem *>(child);
        text += QString(2 * depth, QLatin1Char(' ')) + child->position().function;
        if (child->position().line > 0)
            text += QLatin1Char(':') + QString::number(child->position().line);
        // A child that is not a GPU item still gets a line with its name, but no figures, so a
        // wrong item type shows up as a text difference.
        if (gpu)
            text += QStringLiteral(" processes %1 kernels %2 stalls {%3}")
                        .arg(gpu->numProcessWithActiveKernelHits())
                        .arg(gpu->numActiveKernelHits())
                        .arg(gpu->stalls().toString());
        text += QLatin1Char('\n');
        gpuTreeFigures(*child, depth + 1, text);
    }
}

// Turns the whole tree into one string, so that a single comparison covers its shape, order and
// figures. A root of another type yields a capacity of -1, which no expected text contains.
QString gpuTreeFigures(const PSVModelItem &root)
{
    const auto *gpu = dynamic_cast<const MultiSampleGpuPSVModelRootItem *>(&root);
    QString text
        = QStringLiteral("capacity %1\n").arg(gpu ? gpu->maximumPotentialGlobalHits() : -1.0);
    gpuTreeFigures(root, 0, text);
    return text;
}

// A null library model and one without children both count as having no rows, so callers need not
// know which of the two a build leaves behind.
bool libraryHasRows(const Models &models)
{
    const MultiSamplePSVModelRootItem *library = models.libraryTabModel()->libraryModel();
    return library && library->childCount() > 0;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data supplies the rows
// for the test of the same name. No state is shared between the tests, as the class has no fields.
class tst_ProfilerDataSelectionModels : public QObject
{
    Q_OBJECT

private slots:
    void withoutProfile();
    void libraryByFileVersion_data();
    void libraryByFileVersion();
    void glyphOnlyBuild();
    void cancelledBuildLeavesNoMainTree();
    void metricModelsAreCachedOverTheWholeRun();
    void metricOfTheOtherSideSaysItIsMissing();
    void integralCycleEndsWhereItCloses();
    void coresRescaleCpuTreesLibraryAndMetrics();
    void fileModelsAreTakenOnce();
    void fileModelFollowsRegionsMode();
    void queriesOfADestroyedProfile();
};

// With no profile the requested range 3 to 9 and the 4 cores are dropped in favour of 0 to 0 and
// -1. That range still counts as one sample, because both ends are included. The trees exist but
// are empty, so a view can use them without a null check, whereas metric and file models are null.
void tst_ProfilerDataSelectionModels::withoutProfile()
{
    Models models(nullptr, 3, 9, 4, DataScope::Threads, nullptr);
    QCOMPARE(models.startIndex(), 0);
    QCOMPARE(models.endIndex(), 0);
    QCOMPARE(models.coresPerProcess(), -1);
    QCOMPARE(models.numSelectedSamples(), 1);
    QVERIFY(models.isSelectingAll());
    QVERIFY(!models.hasData());
    QVERIFY(models.psvModel() && models.ompRegionPsvModel() && models.functionsModel()
            && models.gpuPsvModel() && models.gpuMemPsvModel() && models.libraryTabModel());
    QVERIFY(models.metricModel(QStringLiteral("num_bytes")) == nullptr);
    QVERIFY(models.fileProfileModel(QStringLiteral("a.c"), DataScope::Threads, nullptr, nullptr)
            == nullptr);
    // Building without a profile must be harmless and leave the main tree present and empty.
    models.build(nullptr, nullptr, nullptr, Models::FULL_BUILD);
    QCOMPARE(models.psvModel()->childCount(), 0);
    const SelectionTimeGlyphs glyphs = models.timeGlyphs();
    QVERIFY(glyphs.cpu[0].isEmpty() && glyphs.gpu.isEmpty() && glyphs.regions[2].isEmpty());
}

void tst_ProfilerDataSelectionModels::libraryByFileVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("library");
    QTest::newRow("11 has none") << 11 << false;
    QTest::newRow("12 keeps it") << 12 << true;
}

// Writes the generated profile in the file version of the row and reads it back, since the version
// that was read decides whether a library tree is built.
void tst_ProfilerDataSelectionModels::libraryByFileVersion()
{
    QFETCH(int, version);
    QString error;
    auto profile
        = ProfileGenerator::readBack(*ProfileGenerator::profile(threadedRun()), version, &error);
    // A failed check returns from the test here, which matters because the next lines dereference
    // the profile.
    QVERIFY2(profile, qPrintable(error));
    QCOMPARE(profile->getLumFileVersion(), version);
    auto models = built(profile.get(), 0, profile->numSamples() - 1, 2);
    QTEST(libraryHasRows(*models), "library");
    // The functions tree does not depend on the version. This also shows that an empty library in
    // version 11 is not the result of a build that did nothing.
    QVERIFY(models->functionsModel()->childCount() > 0);
}

// The glyph build fills the main tree and the time glyphs but leaves the functions, region and
// library trees empty. Code that needs those has to ask for the full build.
void tst_ProfilerDataSelectionModels::glyphOnlyBuild()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    auto models = built(profile.get(), 0, 5, 2, Models::TIME_GLYPHS_BUILD);
    QVERIFY(models->psvModel()->childCount() > 0);
    QCOMPARE(models->functionsModel()->childCount(), 0);
    QCOMPARE(models->ompRegionPsvModel()->childCount(), 0);
    QVERIFY(!libraryHasRows(*models));
    const SelectionTimeGlyphs glyphs = models->timeGlyphs();
    // The glyphs are held in one entry per scope, and each entry has to cover all six selected
    // samples, not just the scope the models were made with.
    for (int scope = 0; scope < 3; ++scope) {
        QCOMPARE(glyphs.cpu[scope].numSamples(), 6);
        QCOMPARE(glyphs.regions[scope].numSamples(), 6);
    }
    QVERIFY(!glyphs.cpu[0].isEmpty());
}

// A cancelled build leaves a null main tree, unlike the empty one that is there without a profile.
// Whoever passes a progress object must therefore check the pointer afterwards.
void tst_ProfilerDataSelectionModels::cancelledBuildLeavesNoMainTree()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    Models models(profile.get(), 0, 5, 2, DataScope::Threads, nullptr);
    MultiSamplePSVModelProgress progress;
    // Cancelling before the build starts makes the outcome independent of timing.
    progress.cancel();
    models.build(nullptr, nullptr, &progress, Models::FULL_BUILD);
    QVERIFY(models.psvModel() == nullptr);
}

// The selection is samples 2 to 3, yet the metric model has a row for each of the run's six
// samples: a metric model ignores the range. An empty or unknown id gives null instead of an empty
// model.
void tst_ProfilerDataSelectionModels::metricModelsAreCachedOverTheWholeRun()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    auto models = built(profile.get(), 2, 3, 2);
    QVERIFY(models->metricModel(QString()) == nullptr);
    QVERIFY(models->metricModel(QStringLiteral("unknown")) == nullptr);
    MetricModel *bytes = models->metricModel(QStringLiteral("num_bytes"));
    QVERIFY(bytes);
    QCOMPARE(models->metricModel(QStringLiteral("num_bytes")), bytes);
    QCOMPARE(bytes->rowCount(), 6);
    // The models object is the QObject parent and deletes the metric model with itself, so callers
    // must neither delete the pointer nor keep it longer.
    QCOMPARE(bytes->parent(), models.get());
}

// A metric that only the compared profile has still gets a model, with no rows and an error text,
// where an id known to neither side gives null. Its name and number format are filled in, so it
// can be shown beside the other side's model.
void tst_ProfilerDataSelectionModels::metricOfTheOtherSideSaysItIsMissing()
{
    auto current = ProfileGenerator::profile(threadedRun());
    ProfileGenerator::Options other = threadedRun();
    other.sampleMetrics = QStringList {QStringLiteral("io_bytes")};
    auto baseline = ProfileGenerator::profile(other);
    auto models = built(current.get(), 0, 5, 3, Models::FULL_BUILD, baseline.get());
    MetricModel *missing = models->metricModel(QStringLiteral("io_bytes"));
    QVERIFY(missing);
    QCOMPARE(missing->rowCount(), 0);
    QCOMPARE(missing->getFirstError(), QStringLiteral("Metric is not present in this profile"));
    QCOMPARE(missing->displayOptions().displayName, QStringLiteral("io_bytes"));
    QVERIFY(missing->displayOptions().integerValues);
    // The placeholder is cached like a real model, so asking again returns the same pointer.
    QCOMPARE(models->metricModel(QStringLiteral("io_bytes")), missing);
}

// The two metrics name each other as their integral. Following the links from rate_a gives rate_b
// and then null, so code that walks the chain of integral models comes to an end.
void tst_ProfilerDataSelectionModels::integralCycleEndsWhereItCloses()
{
    ProfileGenerator::Options options = threadedRun();
    options.sampleMetrics = QStringList {QStringLiteral("rate_a"), QStringLiteral("rate_b")};
    options.catalogue = [](MetricDefinitions &definitions) {
        definitions.addDefinition(
            integerMetric(QStringLiteral("rate_a"), QStringLiteral("rate_b")));
        definitions.addDefinition(
            integerMetric(QStringLiteral("rate_b"), QStringLiteral("rate_a")));
    };
    QString error;
    auto profile = ProfileGenerator::readBack(*ProfileGenerator::profile(options), 0, &error);
    QVERIFY2(profile, qPrintable(error));
    // Makes sure that the link survived writing and reading. Without it there would be no cycle
    // left to test.
    QCOMPARE(profile->getMetricDefinitions()
                 .getMetricById(QStringLiteral("rate_a"))
                 ->getIntegralMetric(),
             QStringLiteral("rate_b"));
    auto models = built(profile.get(), 0, 5, 2);
    MetricModel *a = models->metricModel(QStringLiteral("rate_a"));
    QVERIFY(a);
    MetricModel *b = a->getIntegralModel();
    QVERIFY(b);
    QCOMPARE(b->displayOptions().metricId, QStringLiteral("rate_b"));
    QVERIFY(b->getIntegralModel() == nullptr);
    // The model made along the way as the integral of rate_a is the one the cache hands out for
    // rate_b, not a second copy.
    QCOMPARE(models->metricModel(QStringLiteral("rate_b")), b);
}

// Changes the cores per process from 2 to 4 on finished models and checks that they are adjusted
// in place, without another build(). The figures taken before the change are compared with those
// after it.
void tst_ProfilerDataSelectionModels::coresRescaleCpuTreesLibraryAndMetrics()
{
    ProfileGenerator::Options options = threadedRun();
    // A share of the cores, shown per core, and kernels on a GPU.
    options.sampleMetrics << QStringLiteral("core_share");
    options.catalogue = [](MetricDefinitions &definitions) {
        Metric share = integerMetric(QStringLiteral("core_share"));
        share.setDisplayUnits(QStringLiteral("%"));
        share.setNormalizePercentagesToCoresPerProcess(true);
        definitions.addDefinition(share);
    };
    options.gpuProfiling = ProfilerData::GpuProfilingEnabled;
    options.cuda = ProfilerData::CudaUsed;
    // The second argument is the index of the sample. Samples 0, 2 and 4 stall with sync=0.25 and
    // samples 1, 3 and 5 with sync=0.5 and mem_dep=0.25, so the sums are 3 * 0.25 + 3 * 0.5 = 2.25
    // for sync and 3 * 0.25 = 0.75 for mem_dep.
    options.extendSample = [](Sample &sample, int s) {
        ExampleGpu::addKernelHit(
            sample, QStringLiteral("/home/u/prog"), QStringLiteral("step"), QStringLiteral("k.cu"),
            12, s % 2 ? QStringLiteral("sync=0.5 mem_dep=0.25") : QStringLiteral("sync=0.25"));
    };
    auto profile = ProfileGenerator::profile(options);
    auto models = built(profile.get(), 0, 5, 2);
    MetricModel *share = models->metricModel(QStringLiteral("core_share"));
    QVERIFY(share);
    const QString units = QStringLiteral("%");
    // With 2 cores a value of 40 is shown as 40 / 2 = 20 per core and 80 as 40, so the texts
    // differ. With 4 cores 80 becomes 20, the text kept here. The texts are compared with each
    // other so that the test does not depend on the number format.
    const QString twentyPerCore = share->displayValue(SampleValue(qint64(40)), 1, units, 0);
    QVERIFY(!twentyPerCore.isEmpty());
    QVERIFY(share->displayValue(SampleValue(qint64(80)), 1, units, 0) != twentyPerCore);
    const qint64 potential = models->psvModel()->maximumPotentialGlobalHits(DataScope::Threads);
    PSVModelItem *gpu = models->gpuPsvModel();
    QVERIFY(gpu);
    // Six samples of two processes at one kernel line, its stalls by turns;
    // a program made in a sample counts a hit of its own there.
    const QString gpuFigures
        = QStringLiteral("capacity 12\n"
                         "/home/u/prog processes 6 kernels 12 stalls {mem_dep=0.75, sync=2.25}\n"
                         "  step processes 6 kernels 6 stalls {mem_dep=0.75, sync=2.25}\n"
                         "    step:12 processes 6 kernels 6 stalls {mem_dep=0.75, sync=2.25}\n");
    QCOMPARE(gpuTreeFigures(*gpu), gpuFigures);

    models->setCoresPerProcess(4);
    QVERIFY(models->hasCoresPerProcess(4));
    QCOMPARE(models->coresPerProcess(), 4);
    // The CPU trees and the library count twice the cores.
    QCOMPARE(models->psvModel()->numCoresPerProcess(), 4);
    QCOMPARE(models->psvModel()->maximumPotentialGlobalHits(DataScope::Threads), 2 * potential);
    QCOMPARE(
        static_cast<MultiSamplePSVModelRootItem *>(models->functionsModel())->numCoresPerProcess(),
        4);
    QCOMPARE(static_cast<MultiSamplePSVModelRootItem *>(models->ompRegionPsvModel())
                 ->numCoresPerProcess(),
             4);
    QCOMPARE(models->libraryTabModel()->numCoresPerProcess(), 4);
    // The share of four cores: twice the value is the same per core.
    QCOMPARE(share->displayValue(SampleValue(qint64(80)), 1, units, 0), twentyPerCore);
    // The GPU's kernels count warps, not cores: their tree stays as it was,
    // every figure.
    QCOMPARE(models->gpuPsvModel(), gpu);
    QCOMPARE(gpuTreeFigures(*gpu), gpuFigures);
}

// File models are cached by request until takeFileProfileModels() hands them over. From then on
// the caller owns them and the cache is empty, so the next request makes a new model.
void tst_ProfilerDataSelectionModels::fileModelsAreTakenOnce()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    auto models = built(profile.get(), 0, 5, 2);
    QVERIFY(models->fileProfileModel(QString(), DataScope::Threads, nullptr, nullptr) == nullptr);
    FileProfileModel *a
        = models->fileProfileModel(QStringLiteral("a.c"), DataScope::Threads, nullptr, nullptr);
    QVERIFY(a);
    // The highest line of a.c in the stacks is 20, and the model has one row more than that.
    QCOMPARE(a->rowCount(), 21);
    QCOMPARE(models->fileProfileModel(QStringLiteral("a.c"), DataScope::Threads, nullptr, nullptr),
             a);
    const QList<FileProfileModel *> taken = models->takeFileProfileModels();
    QCOMPARE(taken, QList<FileProfileModel *> {a});
    QVERIFY(models->takeFileProfileModels().isEmpty());
    FileProfileModel *again
        = models->fileProfileModel(QStringLiteral("a.c"), DataScope::Threads, nullptr, nullptr);
    // The comparison of pointers is only meaningful while the first model is still alive, as a
    // freed address could be used again. That is why the taken models are deleted last.
    QVERIFY(again && again != a);
    qDeleteAll(taken);
}

// The mode is switched on before the model is made and off afterwards, and the model shows both
// states. It takes the mode over at creation and then follows the selection it was given.
void tst_ProfilerDataSelectionModels::fileModelFollowsRegionsMode()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    auto models = built(profile.get(), 0, 5, 2);
    ProfilerDataSelection selection;
    selection.setRegionsFocusedTimeGlyphModeEnabled(true);
    FileProfileModel *model
        = models->fileProfileModel(QStringLiteral("a.c"), DataScope::Threads, &selection, nullptr);
    QVERIFY(model->isRegionsFocusedTimeGlyphModeEnabled());
    selection.setRegionsFocusedTimeGlyphModeEnabled(false);
    QVERIFY(!model->isRegionsFocusedTimeGlyphModeEnabled());
}

// The models notice that their profile has been destroyed and fall back to the answers they give
// without one. The range 1 to 2 is part of the run, so isSelectingAll() visibly turns from false
// to true.
void tst_ProfilerDataSelectionModels::queriesOfADestroyedProfile()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    auto models = built(profile.get(), 1, 2, 2);
    QVERIFY(!models->isSelectingAll());
    profile.reset();
    QVERIFY(!models->hasData());
    QVERIFY(models->isSelectingAll());
    QVERIFY(models->metricModel(QStringLiteral("num_bytes")) == nullptr);
    QVERIFY(models->fileProfileModel(QStringLiteral("a.c"), DataScope::Threads, nullptr, nullptr)
            == nullptr);
    models->build(nullptr, nullptr, nullptr, Models::FULL_BUILD);
    QCOMPARE(models->psvModel()->childCount(), 0);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_ProfilerDataSelectionModels)
#include "tst_profilerdataselectionmodels.moc"
