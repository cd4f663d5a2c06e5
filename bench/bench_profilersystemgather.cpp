// Links: strix-profiler-session strix-profiler-profile strix-profiler-responses
// The sampler driver's gathering at the end of a run, the whole path from
// the merged play answer to the profile handed over: 2,000 samples in 100
// blocks with their 100 histogram blocks, the closing answers and the metric
// errors, then 10 SPE tables in 100 blocks each. The answers are made
// before the clock starts (their reading is the session's, timed elsewhere);
// the driver's work is timed, goal 200 ms. Peer: the same data put into a
// profile directly (every sample pointer into a list, its histogram set,
// each added to the profile, each SPE table appended), without the driver's
// checks and requests. The samples must arrive in the profile as the same
// objects the blocks held: moved, never copied.
//
// Usage: profilersystemgather [samples] [speTables] [rounds]

#include "benchutil.h"
#include "common/utils/position.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/samples/sample.h"
#include "profiler/session/profilersystem.h"
#include "testing/samplestext.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int positionsPerSpeBlock = 10;
const int speBlocksPerTable = 100;

// Adds no behaviour: the using-declarations take over the base constructors and make
// processCompletePlayResponse callable from throughDriver, which has to hand in the merged play
// answer itself.
class Driver : public ProfilerSystem
{
public:
    using ProfilerSystem::processCompletePlayResponse;
    using ProfilerSystem::ProfilerSystem;
};

// Every answer of one run's gathering, in the order the sampler sends them.
struct Run
{
    // The run owns its answers until the end of the pass; throughDriver and directly hand them on
    // as plain pointers or read them in place.
    std::unique_ptr<ProfilerPlayResponse> play;
    std::vector<std::unique_ptr<SampleBlockResponse>> sampleBlocks;
    std::unique_ptr<SendSamplesResponse> samplesClosing;
    std::unique_ptr<SendMetricErrorsResponse> errors;
    std::vector<std::unique_ptr<HistogramBlockResponse>> histogramBlocks;
    std::unique_ptr<SendHistogramsResponse> histogramsClosing;
    std::vector<std::unique_ptr<PositionMetricTableBlockResponse>> speBlocks;
    std::unique_ptr<SendSpeTablesResponse> speClosing;
    // Borrowed pointers, kept for samplesMoved to compare addresses with. They stay valid while
    // the blocks or the profile hold the samples, so the comparison must come before both are
    // gone.
    QList<Sample *> samples; // as the blocks hold them, in order
};

// Rounds up so that there are never more than 100 blocks: 2000 samples give 20 a block, 250 give
// (250 + 99) / 100 = 3. Below 100 samples each block holds one. main uses it again to print the
// block count, so the two agree.
int blockSizeFor(int samples)
{
    return samples < 100 ? 1 : (samples + 99) / 100;
}

// Builds a new set of answers for each pass, because a pass takes the samples out of the blocks
// and a used run can't be played again.
Run makeRun(int samples, int speTables)
{
    Run run;
    run.play = std::make_unique<ProfilerPlayResponse>();
    // The totals announced here have to agree with what the loops below produce, since they
    // describe the same run.
    run.play->setSingleValueCustomMetric(0, QStringLiteral("num_samples"), samples);
    run.play->setSingleValueCustomMetric(0, QStringLiteral("runtime_ms"), qint64(samples) * 10);
    run.play->setSingleValueCustomMetric(0, QStringLiteral("num_spe_tables"), speTables);
    // 1000 lines a block over all tables: 100 blocks of each table.
    run.play->setSingleValueCustomMetric(0, QStringLiteral("num_spe_event_lines"),
                                         (1000 / speTables) * speBlocksPerTable);

    const int blockSize = blockSizeFor(samples);
    // Rounded up as well, so a remainder gets its own block: 250 samples at 3 a block make (250 +
    // 2) / 3 = 84 blocks.
    const int blocks = (samples + blockSize - 1) / blockSize;
    const QStringList stacks {
        QStringLiteral("main@/src/a.c:3>solve@/src/a.c:20>MPI_Recv ac=2 am=1 sm=1 fp=1"),
        QStringLiteral("main@/src/a.c:3>io@/src/b.c:7>write ac=1 sc=1"),
        QStringLiteral("start@/src/c.c:1>work@/src/c.c:9 ac=3")};
    for (int b = 0; b < blocks; ++b) {
        auto block = std::make_unique<SampleBlockResponse>(blockSize, b);
        block->setCollectingHistogramsFlag(true);
        auto histograms = std::make_unique<HistogramBlockResponse>(blockSize, b, 20);
        // The second condition cuts the last block short. With 250 samples, block 83 starts at
        // index 249 and takes one sample.
        for (int i = 0; i < blockSize && b * blockSize + i < samples; ++i) {
            const int index = b * blockSize + i;
            // Two neighbouring stacks from the list of three, wrapping round: index 2 takes stacks
            // 2 and 0. The pointer is released because the block takes over the sample.
            Sample *sample = SamplesText::sample({stacks.at(index % stacks.size()),
                                                  stacks.at((index + 1) % stacks.size())})
                                 .release();
            // Repeats every 100 samples (index 150 gives 50), while "mem" differs for each sample.
            // samplesMoved looks up "cpu", so each sample must have it.
            sample->setMetric(QStringLiteral("cpu"), qint64(index % 100));
            sample->setMetric(QStringLiteral("mem"), qint64(1000 + index));
            block->addSample(sample);
            run.samples.append(sample);
            // One histogram for each sample, in the same order; directly pairs them by position
            // alone.
            histograms->addHistogram(SampleHistogram());
        }
        run.sampleBlocks.push_back(std::move(block));
        run.histogramBlocks.push_back(std::move(histograms));
    }
    run.samplesClosing = std::make_unique<SendSamplesResponse>(0, samples);
    run.errors = std::make_unique<SendMetricErrorsResponse>();
    run.histogramsClosing = std::make_unique<SendHistogramsResponse>();

    for (int t = 0; t < speTables; ++t) {
        const PositionMetricTable header(0, QStringLiteral("spe_table_%1").arg(t),
                                         QStringLiteral("SPE table %1").arg(t), QString(),
                                         QString());
        for (int b = 0; b < speBlocksPerTable; ++b) {
            auto block = std::make_unique<PositionMetricTableBlockResponse>(
                QStringLiteral("spe_position_metric_tables"), header, t * speBlocksPerTable + b);
            for (int p = 0; p < positionsPerSpeBlock; ++p) {
                const int line = b * positionsPerSpeBlock + p + 1;
                block->append(Position(QStringLiteral("kernel%1").arg(t),
                                       QStringLiteral("/src/k%1.c").arg(t), line, 0, 0),
                              QStringLiteral("libk.so"),
                              ScalarMetric(0, QStringLiteral("num_hits"), qint64(line)));
            }
            run.speBlocks.push_back(std::move(block));
        }
    }
    run.speClosing = std::make_unique<SendSpeTablesResponse>();
    return run;
}

// The program path, the counts 4 and 1, the shared sampler and wrapper and the host name match
// what throughDriver gives its driver.
std::unique_ptr<ProfilerData> emptyProfile(int samples)
{
    return std::make_unique<ProfilerData>(
        samples, QStringLiteral("/bin/app"), QDateTime(), 4, 1, QDateTime(), 0, QDateTime(),
        ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
        ProfilerData::SharedWrapper, MetricDefinitions(), QStringLiteral("login1"), QSet<QString>(),
        ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
        ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed, ProfilerData::RocmNotUsed,
        IOSummary(), ProfilerData::OmpRegionsNotUsed, QSet<OmpRuntime>(), QString(),
        QHash<QString, QString>());
}

// The samples of the profile are the blocks' own objects: the same metric
// entry at the same address.
bool samplesMoved(const ProfilerData &data, const QList<Sample *> &samples)
{
    // Comes first so that the loop's index is in range on both sides.
    if (data.numSamples() != samples.size())
        return false;
    for (int i = 0; i < samples.size(); ++i) {
        // Addresses, not values: a copied sample would have an equal "cpu" entry somewhere else. A
        // changed order fails too, as entry i must belong to sample i.
        if (&data.getMetricAt(QStringLiteral("cpu"), i)
            != &samples.at(i)->metric(QStringLiteral("cpu")))
            return false;
    }
    return true;
}

struct Outcome
{
    // CPU milliseconds of the timed part, without makeRun and the checks.
    double ms = 0;
    bool ok = false;
};

Outcome throughDriver(int samples, int speTables)
{
    // Made before the clock, and declared before the driver so that the answers outlive it.
    Run run = makeRun(samples, speTables);
    MetricDefinitions definitions;
    std::unique_ptr<ProfilerData> profile;
    int ready = 0;
    Outcome outcome;
    {
        PhaseClock clock;
        // Construction counts as the driver's time. The definitions are declared outside this
        // scope and so outlive it.
        Driver driver(QStringLiteral("/bin/app"), QDateTime(), 4, 1, ProfilerSystem::Flags(),
                      ProfilerData::SharedSampler, ProfilerData::SharedWrapper, definitions, 0, 0,
                      false, false, true, QString(), CompactSet<int>(), false,
                      QStringLiteral("login1"), MpiCommMatrixType());
        // Takes ownership of the profile, which must outlast the driver. No event loop runs in
        // this function, so the signal has to arrive during the calls below. The count exposes a
        // second delivery, which the pointer alone would hide.
        QObject::connect(&driver, &ProfilerSystem::dataReady, &driver, [&](ProfilerData *data) {
            profile.reset(data);
            ++ready;
        });
        driver.processCompletePlayResponse(nullptr, run.play.get());
        driver.gatherSamples();
        for (auto &block : run.sampleBlocks)
            driver.responseReceived(block.get());
        driver.responseReceived(run.samplesClosing.get());
        driver.responseReceived(run.errors.get());
        for (auto &block : run.histogramBlocks)
            driver.responseReceived(block.get());
        driver.responseReceived(run.histogramsClosing.get());
        for (auto &block : run.speBlocks)
            driver.responseReceived(block.get());
        driver.responseReceived(run.speClosing.get());
        // Read inside the scope, so the driver's destruction is not counted.
        outcome.ms = clock.cpuMs();
    }
    // Checks the pointer before using it: without a profile the result is false, not a crash.
    outcome.ok = ready == 1 && profile && samplesMoved(*profile, run.samples)
        && profile->getSpePositionMetricTables().tableNames().size() == speTables;
    return outcome;
}

// The peer does the same work on a run of its own, with the profile's creation timed as the
// driver's construction is.
Outcome directly(int samples, int speTables)
{
    Run run = makeRun(samples, speTables);
    Outcome outcome;
    std::unique_ptr<ProfilerData> profile;
    {
        PhaseClock clock;
        profile = emptyProfile(samples);
        QList<Sample *> list;
        list.reserve(samples);
        for (auto &block : run.sampleBlocks) {
            list.append(block->samples());
            // The list must have the pointers before the block is cleared. Ownership has to leave
            // the block, or block and profile would both delete the samples.
            block->clearAndReleaseSampleOwnership();
        }
        // Runs on across the blocks, so with 20 a block the first histogram of block 1 goes to
        // sample 20.
        int index = 0;
        for (auto &block : run.histogramBlocks) {
            for (const SampleHistogram &histogram : block->histograms())
                list.at(index++)->setHistograms(histogram);
        }
        for (Sample *sample : qAsConst(list))
            profile->addSample(sample);
        for (auto &block : run.speBlocks)
            profile->appendSpePositionMetricTables(block->getPositionMetricTable());
        outcome.ms = clock.cpuMs();
    }
    outcome.ok = samplesMoved(*profile, run.samples);
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argument(argc, argv, 1, 2000);
    // Above 1000 tables, the integer division 1000 / speTables in makeRun would give 0 event
    // lines.
    const int speTables = qMin(1000, argument(argc, argv, 2, 10));
    const int rounds = argument(argc, argv, 3, 5);
    // Set before the first driver exists, with the same count as the play answer's "num_samples".
    qputenv("STRIX_SAMPLER_NUM_SAMPLES", QByteArray::number(samples));
    qputenv("STRIX_SAMPLER_ENABLE_HISTOGRAMS", "1");

    bool ok = true;
    const auto times = fastestByTurnsMs(
        rounds,
        [&] {
            const Outcome outcome = throughDriver(samples, speTables);
            // One failed pass on either side keeps this false for good, however fast the other
            // rounds are.
            ok = ok && outcome.ok;
            return outcome.ms;
        },
        [&] {
            const Outcome outcome = directly(samples, speTables);
            ok = ok && outcome.ok;
            return outcome.ms;
        });
    // Judged on the driver's fastest time alone; the peer's time goes into the printed ratio.
    const bool met = ok && times.first <= 200;
    std::printf("gathering %d samples in %d blocks with histograms and %d SPE tables x %d blocks "
                "through the driver: %.1f ms CPU; peer (the same data put into a profile "
                "directly) %.1f ms CPU, ratio %.2f; samples moved, not copied: %s (goal: 200 ms "
                "or less) %s\n",
                samples, (samples + blockSizeFor(samples) - 1) / blockSizeFor(samples), speTables,
                speBlocksPerTable, times.first, times.second, times.first / times.second,
                ok ? "yes" : "NO", met ? "met" : "NOT MET");
    // The exit status carries the verdict, so a script can tell a missed goal or a failed check
    // without reading the text.
    return met ? 0 : 1;
}
