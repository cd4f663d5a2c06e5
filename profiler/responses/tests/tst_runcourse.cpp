/*
 * Plays a complete run through the reading and merging code and checks the end result. The test
 * double supplies the answers of all ranks as texts, each with its rank, host and kind;
 * mergeCourse() merges them per host, runs the per-host steps and then joins the hosts. summary()
 * turns the result into lines of text, so that two runs can be compared line by line. One test
 * checks the figures directly, one changes the order of the answers, and one damages or drops a
 * single answer. The per-core values pass through a cache shared by the whole process, which has
 * to be empty between runs.
 */
#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "testing/samplerdoublecourse.h"

#include <QtTest>

#include <map>
#include <memory>

// A whole run's answers of R ranks on H hosts, read through the factory's
// text path and merged as the session does: the ranks of a host into one
// answer of each kind, the per-host steps (sample blocks before histogram
// blocks), then the hosts into one.
class TestRunCourse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void wholeRun_data();
    void wholeRun();
    void orderOfRanksDoesNotMatter();
    void brokenCourse_data();
    void brokenCourse();
};

namespace {

using namespace SamplerDouble::Course;

// The outcome of one run: a merged response for each kind, and how many answers were lost on the
// way. An answer that cannot be read and one that refuses to merge are counted apart, because they
// fail at different steps.
struct Merged
{
    // Owns the responses. The key is the course's label for the answer, in which blocks carry
    // their number after a hash sign, so block 0 merges only with block 0.
    std::map<QString, std::unique_ptr<Response>> byKind;
    int unreadable = 0;
    int refused = 0;

    // Lends a pointer that is valid as long as this object lives. It is null both when no answer
    // of the kind arrived and when the response has another type.
    template<typename T> T *get(const QString &kind) const
    {
        const auto found = byKind.find(kind);
        return found == byKind.end() ? nullptr : dynamic_cast<T *>(found->second.get());
    }
};

void mergeInto(std::map<QString, std::unique_ptr<Response>> &into, const QString &kind,
               std::unique_ptr<Response> answer, int *refused)
{
    // The lookup creates an empty slot for a new kind, and the first answer becomes the base that
    // later ones merge into. Later answers are destroyed on return, merged or not. A refusal is
    // counted and the slot keeps what it had.
    std::unique_ptr<Response> &slot = into[kind];
    if (!slot)
        slot = std::move(answer);
    else if (!slot->merge(nullptr, answer.get()))
        ++*refused;
}

// Works in two levels, because the per-host step needs all ranks of a host merged and must be done
// before hosts are mixed. Answers that cannot be read are counted and skipped, so one bad text
// does not end the run.
Merged mergeCourse(const QList<Answer> &answers)
{
    Merged result;
    std::map<QString, std::map<QString, std::unique_ptr<Response>>> perHost;
    // Keeps the hosts in the order in which they first appear, which the map, sorted by name,
    // would lose. That way the order of the answers also decides the order in which hosts are
    // joined.
    QStringList hosts;
    for (const Answer &answer : answers) {
        std::unique_ptr<Response> read(ResponseFactory::getFactory()->createResponse(answer.text));
        // Leaves before the host is noted, so a host whose answers all fail adds nothing.
        if (!read || read->isNull()) {
            ++result.unreadable;
            continue;
        }
        if (!hosts.contains(answer.host))
            hosts.append(answer.host);
        mergeInto(perHost[answer.host], answer.kind, std::move(read), &result.refused);
    }
    for (const QString &host : hosts) {
        auto &kinds = perHost[host];
        // The histogram blocks take what the sample blocks left in the cache.
        for (const bool samples : {true, false}) {
            // Two passes are needed because the map is sorted by kind: in a single pass
            // lum_histogram_block_response would come before lum_sample_block_response and find no
            // per-core values. The first pass takes the sample blocks, the second everything else.
            for (auto &entry : kinds) {
                if (entry.first.startsWith(QLatin1String("lum_sample_block_response")) == samples)
                    entry.second->mergeAllRequiredResponsesOnHost(host);
            }
        }
        for (auto &entry : kinds)
            mergeInto(result.byKind, entry.first, std::move(entry.second), &result.refused);
    }
    return result;
}

// What a merged run tells, in words, for comparisons: every figure the
// session takes from it that does not depend on which thread a core drew.
QString summary(const Merged &merged, const Options &options)
{
    QStringList lines;
    // A kind that is missing from the run writes no line at all. The number of lines therefore
    // tells whether every kind has at least one answer.
    if (auto *init
        = merged.get<ProfilerSamplerInitResponse>(QStringLiteral("lum_sampler_init_response")))
        lines << QStringLiteral("wrapped %1").arg(init->wrappedMpi());
    if (auto *progress
        = merged.get<ProfilerProgressResponse>(QStringLiteral("lum_progress_response")))
        lines << QStringLiteral("analysing %1 memory %2")
                     .arg(progress->numAnalysing())
                     .arg(progress->sysMemUsage());
    if (auto *play = merged.get<ProfilerPlayResponse>(QStringLiteral("lum_play_response"))) {
        QStringList libraries;
        // Kept in a variable because both iterators must come from the same object.
        const QHash<QString, QString> shared = play->sharedLibraries();
        for (auto it = shared.cbegin(); it != shared.cend(); ++it)
            libraries << it.key() + QLatin1Char('=') + it.value();
        // The order of a QHash is not fixed, so without sorting two equal runs could give
        // different text.
        libraries.sort();
        lines << QStringLiteral("stop %1 bytes %2 libraries %3")
                     .arg(play->stopReason())
                     .arg(play->mpiCommMatrixMaximum(QStringLiteral("mpi_comm_bytes")))
                     .arg(libraries.join(QLatin1Char(',')));
    }
    for (int b = 0; b < options.blocks; ++b) {
        auto *block = merged.get<SampleBlockResponse>(
            QStringLiteral("lum_sample_block_response#%1").arg(b));
        if (!block)
            continue;
        QStringList samples;
        for (const Sample *sample : block->samples()) {
            const LUMPSVModelItem::Counts &counts = sample->psv()->counts();
            // The two core counts are added because the split between them can change with the
            // thread that a core drew, while the sum does not. The suffix makes leftover
            // backtraces visible in a comparison.
            samples << QStringLiteral("%1%2")
                           .arg(counts.activeCores + counts.sleepingCores)
                           .arg(sample->hasThreadBacktraces() ? QStringLiteral("+backtraces")
                                                              : QString());
        }
        lines << QStringLiteral("block %1 cores %2").arg(b).arg(samples.join(QLatin1Char(' ')));
    }
    for (int b = 0; b < options.blocks; ++b) {
        auto *block = merged.get<HistogramBlockResponse>(
            QStringLiteral("lum_histogram_block_response#%1").arg(b));
        if (!block)
            continue;
        QStringList counts;
        for (const SampleHistogram &histogram : block->histograms()) {
            int total = 0;
            // Summing the bins gives the number of values counted, wherever they fell. It shows a
            // missing rank without depending on the bin borders.
            const MetricHistogram cpu = histogram.histogram(QStringLiteral("cpu"));
            for (const MetricHistogram::BinValue &bin : cpu.bins())
                total += bin.count;
            counts << QString::number(total);
        }
        lines
            << QStringLiteral("histograms %1 counts %2").arg(b).arg(counts.join(QLatin1Char(' ')));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void TestRunCourse::initTestCase()
{
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestRunCourse::cleanup()
{
    // Qt Test calls this after each test function and each data row. The cache outlives a test, so
    // values left by one run would otherwise enter the histograms of the next.
    HistogramDataCache::instance().clearCoreSampleBlocks();
}

void TestRunCourse::wholeRun_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<int>("hosts");
    QTest::addColumn<bool>("histograms");
    QTest::newRow("4 ranks on 2 hosts") << 4 << 2 << true;
    // Five ranks cannot be shared out evenly over three hosts, so the hosts have unequal numbers
    // of ranks to merge.
    QTest::newRow("5 ranks on 3 hosts") << 5 << 3 << true;
    QTest::newRow("3 ranks on 1 host, no histograms") << 3 << 1 << false;
}

void TestRunCourse::wholeRun()
{
    Options options;
    QFETCH(int, ranks);
    QFETCH(int, hosts);
    QFETCH(bool, histograms);
    options.ranks = ranks;
    options.hosts = hosts;
    options.histograms = histograms;
    const Merged merged = mergeCourse(run(options));
    // Both must be zero before the figures below mean anything, since a lost answer could still
    // leave a plausible result.
    QCOMPARE(merged.unreadable, 0);
    QCOMPARE(merged.refused, 0);

    // Rank 1 runs without the MPI wrapper: the run does.
    auto *init
        = merged.get<ProfilerSamplerInitResponse>(QStringLiteral("lum_sampler_init_response"));
    QVERIFY(init);
    QVERIFY(!init->wrappedMpi());
    // Each rank has to be counted once over both merge levels, so the node ids add up to the
    // number of ranks.
    QCOMPARE(init->getNodeIds().totalSize(), qint64(ranks));

    auto *progress = merged.get<ProfilerProgressResponse>(QStringLiteral("lum_progress_response"));
    QVERIFY(progress);
    QCOMPARE(progress->numAnalysing(), ranks);

    // Rank 0 keeps libm.so elsewhere; the ignored last rank adds only its
    // matrix maximum, the largest.
    auto *play = merged.get<ProfilerPlayResponse>(QStringLiteral("lum_play_response"));
    QVERIFY(play);
    QCOMPARE(play->stopReason(), 2);
    QCOMPARE(play->sharedLibraries().value(QStringLiteral("libm.so")),
             QStringLiteral("[multiple locations]"));
    QCOMPARE(play->sharedLibraries().value(QStringLiteral("libc.so")),
             QStringLiteral("/lib/libc.so"));
    // With 4 ranks the maximum is 103, with 5 it is 104. It comes from the last rank, whose answer
    // is otherwise ignored.
    QCOMPARE(play->mpiCommMatrixMaximum(QStringLiteral("mpi_comm_bytes")),
             100ull + unsigned(ranks - 1));
    QVERIFY(!play->ignoreProfile());

    for (int b = 0; b < options.blocks; ++b) {
        auto *block = merged.get<SampleBlockResponse>(
            QStringLiteral("lum_sample_block_response#%1").arg(b));
        QVERIFY(block);
        QCOMPARE(block->blockNumber(), b);
        QCOMPARE(block->sampleCount(), options.blockSize);
        QCOMPARE(block->getNodeIds().totalSize(), qint64(ranks));
        for (const Sample *sample : block->samples()) {
            QVERIFY(!sample->hasThreadBacktraces());
            const LUMPSVModelItem::Counts &counts = sample->psv()->counts();
            // Every rank's running main thread has a core of its own.
            QVERIFY(counts.activeCores >= quint64(ranks));
        }
        if (!histograms)
            continue;
        auto *histogram = merged.get<HistogramBlockResponse>(
            QStringLiteral("lum_histogram_block_response#%1").arg(b));
        QVERIFY(histogram);
        QCOMPARE(histogram->histogramCount(), options.blockSize);
        for (const SampleHistogram &set : histogram->histograms())
            QVERIFY(set.metricExists(QStringLiteral("cpu")));
    }
    // Every host's per-core values went into its histogram blocks.
    for (int b = 0; b < options.blocks; ++b)
        QVERIFY(!HistogramDataCache::instance().hasCoreSampleBlock(b));
}

void TestRunCourse::orderOfRanksDoesNotMatter()
{
    Options options;
    options.ranks = 6;
    options.hosts = 2;
    const QString inOrder = summary(mergeCourse(run(options)), options);
    // Makes sure that the summary has content, since two empty summaries would compare as equal.
    QVERIFY(inOrder.contains(QLatin1String("block 1")));
    // Both runs share one test function, so cleanup() does not come between them. The second run
    // relies on the histogram step of the first having emptied the cache.
    QCOMPARE(summary(mergeCourse(reordered(run(options))), options), inOrder);
}

void TestRunCourse::brokenCourse_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("follows");
    // Each broken answer is refused alone; the rest of the run merges. A
    // host's histogram block follows the per-core values of its sample block.
    QTest::newRow("play answer cut") << "cut play" << 1 << "stop"
                                     << "-";
    QTest::newRow("sample block cut") << "cut block" << 1 << "block 1"
                                      << "histograms 1";
    QTest::newRow("histogram block cut") << "cut histograms" << 1 << "histograms 0"
                                         << "-";
    // A dropped answer never reaches the factory, so it does not count as unreadable, though its
    // block still loses a rank.
    QTest::newRow("sample block dropped") << "drop block" << 0 << "block 0"
                                          << "histograms 0";
}

void TestRunCourse::brokenCourse()
{
    QFETCH(QString, variant);
    Options options;
    const QList<Answer> answers = run(options);
    // Finds an answer by rank and kind, or gives -1 if the course has none.
    auto indexOf = [&answers](int rank, const QString &kind) {
        for (int i = 0; i < answers.size(); ++i) {
            if (answers.at(i).rank == rank && answers.at(i).kind == kind)
                return i;
        }
        return -1;
    };
    QList<Answer> broken;
    if (variant == QLatin1String("cut play"))
        broken = cut(answers, indexOf(0, QStringLiteral("lum_play_response")), 0.6);
    else if (variant == QLatin1String("cut block"))
        broken = cut(answers, indexOf(2, QStringLiteral("lum_sample_block_response#1")), 0.5);
    else if (variant == QLatin1String("cut histograms"))
        broken = cut(answers, indexOf(1, QStringLiteral("lum_histogram_block_response#0")), 0.7);
    else
        broken = dropped(answers, 3, QStringLiteral("lum_sample_block_response#0"));
    QVERIFY(broken.size() > 0);

    const Merged merged = mergeCourse(broken);
    QTEST(merged.unreadable, "unreadable");
    // A damaged answer has to fail while it is read. A refusal here would mean that it got as far
    // as the merge.
    QCOMPARE(merged.refused, 0);
    const QStringList whole = summary(mergeCourse(answers), options).split(QLatin1Char('\n'));
    const QStringList got = summary(merged, options).split(QLatin1Char('\n'));
    // Other ranks still supply every kind, so no line may vanish. The loop below also needs equal
    // sizes, because it compares line i with line i.
    QCOMPARE(got.size(), whole.size());
    // Only the broken answer's kind differs, and what follows from it.
    QFETCH(QString, changed);
    QFETCH(QString, follows);
    for (int i = 0; i < whole.size(); ++i) {
        // There are three cases: the line of the broken kind must differ, the line that follows
        // from it may differ or not, and all others must be equal. For a cut sample block 1, the
        // block 1 line has to change, histograms 1 is left open, and block 0 has to stay the same.
        if (whole.at(i).startsWith(changed))
            QVERIFY2(got.at(i) != whole.at(i), qPrintable(got.at(i)));
        else if (!whole.at(i).startsWith(follows))
            QCOMPARE(got.at(i), whole.at(i));
    }
}

// Provides a main() with a core application only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestRunCourse)
#include "tst_runcourse.moc"
