/*
 * Builds answer texts from attributes and child elements, turns them into objects through the
 * shared factory, and checks what remains after merging them in order. Fields follow different
 * merge rules: the stop reason keeps the largest value, a library found at two paths gets a
 * marker, and the architecture follows the last answer that names one. An answer marked
 * ignore_profile contributes its matrix maxima and nothing else that is checked here. Further
 * tests cover the default metrics, the text round trip and damaged input.
 */
#include "common/protocol/responsefactory.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerplayresponse.h"

#include <QtTest>

#include <memory>

// The play answers of a job's ranks, read through the factory's text path
// and merged into a default-made template as the session model does.
class TestProfilerPlayResponse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void templateHasRunMetrics();
    void stopReasonsMerge();
    void librariesAtTwoPaths();
    void ignoredAnswerGivesOnlyMaxima();
    void ignoredTemplateTakesNextAnswer();
    void architectureKeptWhenAbsent();
    void nodeArchitectureReplaced();
    void roundTrip();
    void unknownChildSkipped();
    void brokenAnswers_data();
    void brokenAnswers();
};

namespace {

QString answer(const QString &attributes, const QString &children = QString())
{
    // One arg() call fills both places in a single pass, so a percent sign followed by a digit in
    // the attributes is not taken for a place marker. An empty first argument gives an answer
    // without the optional attributes.
    return QStringLiteral("<response name=\"lum_play_response\" rns=\"lum\" nodes=\"0\" %1>%2</response>")
            .arg(attributes, children);
}

std::unique_ptr<ProfilerPlayResponse> read(const QString &text)
{
    std::unique_ptr<Response> made(ResponseFactory::getFactory()->createResponse(text));
    // Ownership moves to the typed pointer only if the cast succeeds. Otherwise made still deletes
    // the object and the caller gets null, the same as for a text the factory could not read.
    auto *typed = dynamic_cast<ProfilerPlayResponse *>(made.get());
    if (typed)
        made.release();
    return std::unique_ptr<ProfilerPlayResponse>(typed);
}

void mergeAll(ProfilerPlayResponse &into, const QStringList &texts)
{
    // Order matters, since some fields depend on which answer comes last. QVERIFY leaves a
    // function by a plain return when it fails, so this helper has to return void; the remaining
    // texts are then not merged.
    for (const QString &text : texts) {
        auto next = read(text);
        QVERIFY(next && !next->isNull());
        QVERIFY(into.merge(nullptr, next.get()));
    }
}

QString library(const QString &base, const QString &path)
{
    return QStringLiteral("<library basename=\"%1\" path=\"%2\"/>").arg(base, path);
}

} // namespace

void TestProfilerPlayResponse::initTestCase()
{
    // Has to live as long as the factory may use it, hence static and not a plain local.
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestProfilerPlayResponse::templateHasRunMetrics()
{
    const ProfilerPlayResponse play;
    QVERIFY(!play.isMergeAllRequired());
    // The run metrics exist by name before any value is set: they are named but not defined, and
    // their minRank is -1. Looking up an unknown name gives an unnamed metric instead of failing.
    QCOMPARE(play.allMetrics().size(), 31);
    QCOMPARE(play.metric(METRIC_NUM_SAMPLES).name(), QStringLiteral("num_samples"));
    QVERIFY(!play.metric(METRIC_MAX_CUDA_KERNEL_SAMPLING_PERIOD).isDefined());
    QCOMPARE(play.stopReason(), 0);
    QVERIFY(!play.metric(QStringLiteral("no such")).isNamed());
    QCOMPARE(play.metric(METRIC_RUNTIME_MS).minRank(), -1);
    // The templates start alike but are apart: a value set in one is in no
    // other.
    ProfilerPlayResponse first;
    // One call changes an existing metric and the next adds a new one, since both kinds of change
    // could leak through shared data. Later templates must still have 31 metrics and no sample
    // count.
    first.setMetric(METRIC_NUM_SAMPLES, SampleValue(qlonglong(5)));
    first.setSingleValueCustomMetric(0, QStringLiteral("custom"), SampleValue(qlonglong(1)));
    const ProfilerPlayResponse second;
    QCOMPARE(first.metric(METRIC_NUM_SAMPLES).singleValue().to_int64_t(), qint64(5));
    QVERIFY(!second.metric(METRIC_NUM_SAMPLES).isDefined());
    QCOMPARE(second.allMetrics().size(), 31);
    QCOMPARE(ProfilerPlayResponse().allMetrics().size(), 31);
}

void TestProfilerPlayResponse::stopReasonsMerge()
{
    ProfilerPlayResponse merged;
    // The largest reason comes in the middle, so keeping the first (0) or the last (1) would both
    // fail.
    mergeAll(merged, {answer("stop_reason=\"0\""), answer("stop_reason=\"2\""),
                      answer("stop_reason=\"1\"")});
    QCOMPARE(merged.stopReason(), 2);
}

void TestProfilerPlayResponse::librariesAtTwoPaths()
{
    ProfilerPlayResponse merged;
    // The third answer names the first path again, yet the marker stays: once two paths were seen,
    // agreement does not bring a path back. The same answer lacks libc.so, which takes nothing
    // away from the merged list.
    mergeAll(merged, {answer("", library("libm.so", "/lib/libm.so") + library("libc.so", "/lib/libc.so")),
                      answer("", library("libm.so", "/opt/libm.so") + library("libc.so", "/lib/libc.so")),
                      answer("", library("libm.so", "/lib/libm.so"))});
    QCOMPARE(merged.sharedLibraries().value("libm.so"), QStringLiteral("[multiple locations]"));
    QCOMPARE(merged.sharedLibraries().value("libc.so"), QStringLiteral("/lib/libc.so"));
    QCOMPARE(merged.sharedLibraries().size(), 2);
}

void TestProfilerPlayResponse::ignoredAnswerGivesOnlyMaxima()
{
    ProfilerPlayResponse merged;
    // The ignored answer's byte maximum is the largest unsigned 64-bit number, so reading or
    // comparing it as signed would lose to 10. Its time of 3 does not replace 9, which shows that
    // a maximum is taken and not the last value. Its library, its metric, its stop reason 5 and
    // its interrupted flag must all stay out.
    mergeAll(merged, {answer("stop_reason=\"1\"",
                             "<matrix_maximum name=\"mpi_comm_bytes\" value=\"10\"/>"
                             "<matrix_maximum name=\"mpi_comm_time\" value=\"9\"/>"
                             + library("libm.so", "/lib/libm.so")),
                      answer("ignore_profile=\"yes\" stop_reason=\"5\" interrupted=\"yes\"",
                             "<matrix_maximum name=\"mpi_comm_bytes\" value=\"18446744073709551615\"/>"
                             "<matrix_maximum name=\"mpi_comm_time\" value=\"3\"/>"
                             + library("libx.so", "/lib/libx.so")
                             + "<metric name=\"extra\" num=\"0\"/>")});
    QCOMPARE(merged.mpiCommMatrixMaximum("mpi_comm_bytes"), 18446744073709551615ULL);
    QCOMPARE(merged.mpiCommMatrixMaximum("mpi_comm_time"), 9ULL);
    QCOMPARE(merged.sharedLibraries().keys(), QStringList{"libm.so"});
    QVERIFY(!merged.allMetrics().contains("extra"));
    QCOMPARE(merged.stopReason(), 1);
    QVERIFY(!merged.interrupted());
}

void TestProfilerPlayResponse::ignoredTemplateTakesNextAnswer()
{
    auto first = read(answer("ignore_profile=\"yes\" architecture=\"aarch64\""));
    QVERIFY(first);
    // Here the target itself is the ignored one. The next answer's values replace its own, and it
    // stops being ignored, so the order in which an ignored rank arrives does not spoil the
    // result.
    mergeAll(*first, {answer("stop_reason=\"4\" omp_runtime=\"gcc\" architecture=\"x86_64\"")});
    QVERIFY(!first->ignoreProfile());
    QCOMPARE(first->stopReason(), 4);
    QCOMPARE(first->ompRuntimes(), QSet<OmpRuntime>{OmpRuntime::GCC});
    QCOMPARE(first->architecture(), QStringLiteral("aarch64")); // not taken over here
}

void TestProfilerPlayResponse::architectureKeptWhenAbsent()
{
    ProfilerPlayResponse merged;
    // A later architecture replaces an earlier one, but an answer without one does not erase it:
    // aarch64, then x86_64, then nothing gives x86_64.
    mergeAll(merged, {answer("architecture=\"aarch64\""), answer("architecture=\"x86_64\""),
                      answer("")});
    QCOMPARE(merged.architecture(), QStringLiteral("x86_64"));
    QVERIFY(merged.hasArchitectureInfo());
}

void TestProfilerPlayResponse::nodeArchitectureReplaced()
{
    ProfilerPlayResponse play;
    play.setNodeArchitecture("aarch64");
    play.setNodeArchitecture("x86_64");
    // A response describes a single node until it is merged, so the second call replaces the first
    // entry. Adding instead would leave two architectures with a count of 1 each.
    QCOMPARE(play.numNodesByArchitecture().data(), (QHash<QString, quint64>{{"x86_64", 1}}));
}

void TestProfilerPlayResponse::roundTrip()
{
    // The runtime of 4500000000 ms does not fit in 32 bits, so a narrower type anywhere on the way
    // would change it. The script name is left empty on purpose of the check that an empty one is
    // not written.
    ProfilerPlayResponse made(3, true, 120, 4500000000LL, {{"vfmadd", 7}}, true, false, true,
                              {OmpRuntime::GCC, OmpRuntime::CRAY}, QString(), "x86_64",
                              {{"libm.so", "/lib/libm.so"}});
    made.setStopReason(1);
    made.setGpuProfilingEnabled(true);
    made.addOmpNumThreadsString("8");
    made.setNodeCpuId("cpu-a");
    made.setMpiCommMatrixMaximum("mpi_comm_num_calls", 12);
    made.setSingleValueCustomMetric(3, "custom", SampleValue(2.5));
    QCOMPARE(made.metric(METRIC_RUNTIME_MS).sum(), SampleValue(4500000000LL));
    const QString text = made.toString();
    QVERIFY(!text.contains("python_root_scriptname"));
    auto back = read(text);
    QVERIFY(back && !back->isNull());
    // Compares the whole text first, which also covers what has no check of its own below. It
    // needs sets and hashes with the same content to be written in the same order by both objects.
    QCOMPARE(back->toString(), text);
    // The 31 run metrics and the one custom metric set above.
    QCOMPARE(back->allMetrics().size(), 32);
    for (const ScalarMetric &metric : made.allMetrics())
        QCOMPARE(back->metric(metric.name()), metric);
    QCOMPARE(back->getUncategorisedInstructions(), made.getUncategorisedInstructions());
    QCOMPARE(back->ompRuntimes(), made.ompRuntimes());
    QCOMPARE(back->sharedLibraries(), made.sharedLibraries());
    QCOMPARE(back->numNodesByCpuId().data(), made.numNodesByCpuId().data());
    QCOMPARE(back->getOmpNumThreadsStrings(), made.getOmpNumThreadsStrings());
    QVERIFY(back->pythonRootScriptname().isEmpty());
    QVERIFY(back->interrupted() && back->isMPIThreadMultiple() && back->hasOmpRegions()
            && back->gpuProfilingEnabled() && !back->cudaUsedByTarget());
}

void TestProfilerPlayResponse::unknownChildSkipped()
{
    // The unknown element has a child of its own, so the reader must skip to its matching end.
    // Stopping at the inner one would lose the library that follows.
    auto play = read(answer("", "<newer><deep a=\"1\"/></newer>" + library("libm.so", "/lib/libm.so")));
    QVERIFY(play && !play->isNull());
    QCOMPARE(play->sharedLibraries().value("libm.so"), QStringLiteral("/lib/libm.so"));
}

void TestProfilerPlayResponse::brokenAnswers_data()
{
    QTest::addColumn<QString>("text");
    // The rows break the text at different depths: inside a child's tag, before the end tag of the
    // response, and with an end tag that matches no open element.
    QTest::newRow("cut in a child")
            << "<response name=\"lum_play_response\" rns=\"lum\"><library basename=\"a\"";
    QTest::newRow("cut after a child")
            << "<response name=\"lum_play_response\" rns=\"lum\"><library basename=\"a\"/>";
    QTest::newRow("wrong end") << "<response name=\"lum_play_response\" rns=\"lum\"><library></x></response>";
}

void TestProfilerPlayResponse::brokenAnswers()
{
    QFETCH(QString, text);
    auto play = read(text);
    // Either outcome is a proper refusal: no object at all, or one that reports itself null. Code
    // that reads answers has to test for both.
    QVERIFY(!play || play->isNull());
}

QTEST_GUILESS_MAIN(TestProfilerPlayResponse)
#include "tst_profilerplayresponse.moc"
