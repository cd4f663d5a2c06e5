// Rebuilding a profile from the traffic log of a 4,096-rank profiling run,
// 1 GB of log written by the traffic logger itself into a temporary folder
// (deleted after): every rank's start-up, progress and play answers, then
// the run's sample blocks, each already merged over all ranks as the front
// end receives it, and the answers that close the samples pass.
// - the whole conversion (both passes over the log, every answer read and
//   replayed through the sampler driver, the profile built) on one core,
//   goal 30 s; peer: a plain line read of the same file, twice (the
//   conversion reads it twice);
// - the peak memory of the conversion above what the process held before,
//   against the profile it built plus twice the largest recorded answer.
//
// Usage: lumlogreplay [megabytes of log] [ranks]     (default: 1024 4096)
// The size may also come from STRIX_BENCH_LUMLOG_MB.
// Links: strix-profiler-session strix-streams strix-testing

#include "benchutil.h"

#include "common/protocol/command.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/responsefactory.h"
#include "common/streams/xmllog.h"
#include "debugger/responses/filesresponse.h"
#include "debugger/responses/registerresponses.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/session/profilersystemlogloader.h"
#include "testing/samplerdoublecourse.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <malloc.h>
#include <sched.h>

#include <cstdio>
#include <memory>

namespace {

using namespace SamplerDouble;

// The number of blocks the driver asks a run's samples in.
constexpr int blocks = 100;

CompactSet<int> allRanks(int ranks)
{
    CompactSet<int> set;
    set.insertRange(Range<int>(0, ranks));
    return set;
}

std::unique_ptr<Response> read(const QString &text)
{
    return std::unique_ptr<Response>(ResponseFactory::getFactory()->createResponse(text));
}

// Block 0 of the run: every rank's answer through its host's step, merged
// into one.
QString mergedBlock(const Course::Options &options)
{
    std::unique_ptr<Response> merged;
    for (int r = 0; r < options.ranks; ++r) {
        std::unique_ptr<SampleBlockResponse> block(Course::sampleBlock(r, 0, options));
        block->setNodeId(r);
        std::unique_ptr<Response> again = read(block->toString());
        again->mergeAllRequiredResponsesOnHost(Course::hostOf(r, options));
        if (!merged)
            merged = std::move(again);
        else
            merged->merge(nullptr, again.get());
    }
    HistogramDataCache::instance().clearCoreSampleBlocks();
    return merged ? merged->toString() : QString();
}

Command playCommand(int ranks)
{
    Command command(QStringLiteral("lum_play"), QStringLiteral("profiler"));
    command.setTargetNodes(allRanks(ranks));
    command.setResponseExpected(true);
    command.addParameter(QStringLiteral("numSamples"), 2000);
    command.addParameter(QStringLiteral("samplerType"), QStringLiteral("SharedSampler"));
    command.addParameter(QStringLiteral("wrapperType"), QStringLiteral("SharedWrapper"));
    command.addParameter(QStringLiteral("staticLinked"), QStringLiteral("no"));
    command.addParameter(QStringLiteral("metricDefinitions"), QVariantMap());
    command.addParameter(QStringLiteral("startOffset"), 0u);
    command.addParameter(QStringLiteral("stopOffset"), 0u);
    return command;
}

struct Generated
{
    qint64 fileBytes = 0;
    qint64 largestAnswerBytes = 0;
    int samples = 0;
};

// The recorded run, of about the given size: the block size is what makes
// the hundred blocks that big.
Generated generate(const QString &path, qint64 bytes, int ranks)
{
    Generated result;
    PhaseClock clock;
    Course::Options options;
    options.ranks = ranks;
    options.hosts = qMax(1, ranks / 64);
    options.histograms = false;
    options.blocks = blocks;
    // Ten samples merged over the ranks, then the block made as large as
    // the size asks by repeating them.
    options.blockSize = 10;
    const QString ten = mergedBlock(options);
    const int first = ten.indexOf(QLatin1String("<sample"));
    const int end = ten.lastIndexOf(QLatin1String("</sample>")) + 9;
    if (first < 0 || end < first) {
        std::printf("no samples in the merged block\n");
        return result;
    }
    const QString head = ten.left(first);
    const QString tail = ten.mid(end);
    const QString tenSamples = ten.mid(first, end - first);
    const qint64 tenBytes = tenSamples.toUtf8().size();
    const int repeats = int(qBound<qint64>(1, bytes / blocks / qMax<qint64>(1, tenBytes), 10000));
    QString samplesText;
    samplesText.reserve(tenSamples.size() * repeats);
    for (int i = 0; i < repeats; ++i)
        samplesText += tenSamples;
    options.blockSize = 10 * repeats;
    const auto numbered = [&](int number) {
        QString start = head;
        static const QRegularExpression size(QStringLiteral(" (block_size|num_samples)=\"[0-9]+\""));
        static const QRegularExpression block(QStringLiteral(" block_number=\"[0-9]+\""));
        start.replace(size, QStringLiteral(" \\1=\"%1\"").arg(options.blockSize));
        start.replace(block, QStringLiteral(" block_number=\"%1\"").arg(number));
        return start + samplesText + tail;
    };
    result.largestAnswerBytes = numbered(0).toUtf8().size();
    result.samples = blocks * options.blockSize;

    XmlLog log(QStringLiteral("Strix"));
    log.setLogging(path, XmlLog::NoHeader);
    Command init(QStringLiteral("init"), QStringLiteral("treeserver"));
    init.addParameter(QStringLiteral("target"), QStringLiteral("/home/user/wave"));
    log.writeToLog(init.toString(), 5);
    for (int r = 0; r < ranks; ++r) {
        InitSucceededResponse started;
        started.addProcessInfo(QStringLiteral("/home/user/wave"), {QStringLiteral("wave")},
                               1000 + r, r, QString(), QStringLiteral("/home/user/wave"));
        started.setNodeId(r);
        log.writeToLog(started.toString(), 5);
    }
    log.writeToLog(playCommand(ranks).toString(), 5);
    for (int r = 0; r < ranks; ++r) {
        ProfilerSamplerInitResponse sampler(true);
        log.writeToLog(Course::answer(r, options, QString(), sampler).text, 5);
    }
    for (int r = 0; r < ranks; ++r) {
        ProfilerProgressResponse progress(ProfilerProgressResponse::Status::Finished, 100, 10);
        log.writeToLog(Course::answer(r, options, QString(), progress).text, 5);
    }
    // The play answers say how many samples each rank took.
    for (int r = 0; r < ranks; ++r)
        log.writeToLog(Course::playAnswer(r, options), 5);
    for (int b = 0; b < blocks; ++b)
        log.writeToLog(numbered(b), 5);
    SendSamplesResponse samples(0, result.samples);
    samples.setNodeIds(allRanks(ranks));
    log.writeToLog(samples.toString(), 5);
    SendMetricErrorsResponse errors;
    errors.setNodeIds(allRanks(ranks));
    log.writeToLog(errors.toString(), 5);
    FilesResponse files({{QStringLiteral("/home/user/wave"),
                          {QStringLiteral("/src/wave.c"), QStringLiteral("/src/solve.c")}}});
    files.setCommandName(QStringLiteral("get files"));
    files.setNodeIds(allRanks(ranks));
    log.writeToLog(files.toString(), 5);
    log.closeCurrentLog();

    result.fileBytes = QFileInfo(path).size();
    std::printf("generated the log of %d ranks: %.1f MB, %d samples in %d blocks of %.1f MB, "
                "in %.0f ms\n",
                ranks, result.fileBytes / 1e6, result.samples, blocks,
                result.largestAnswerBytes / 1e6, clock.wallMs());
    return result;
}

// The plain peer: every line of the file read, twice.
double plainLineReadMs(const QString &path)
{
    PhaseClock clock;
    qint64 lines = 0;
    for (int pass = 0; pass < 2; ++pass) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        QByteArray line;
        while (!file.atEnd()) {
            line = file.readLine();
            ++lines;
        }
    }
    if (lines == 0)
        std::printf("no lines\n");
    return clock.cpuMs();
}

// Small blocks and the large ones the allocator maps on their own.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The conversion runs on the core the program starts on.
void stayOnOneCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof set, &set);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text.left(300)));
    });
    registerDebuggerResponses();
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);

    const int fromEnvironment = qEnvironmentVariableIntValue("STRIX_BENCH_LUMLOG_MB");
    const int megabytes = argument(argc, argv, 1, fromEnvironment > 0 ? fromEnvironment : 1024);
    const int ranks = argument(argc, argv, 2, 4096);
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv((QByteArray(prefix) + "OVERWRITE_LOG").constData());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    const Generated generated = generate(path, qint64(megabytes) * 1000 * 1000, ranks);

    stayOnOneCore();
    const double peerMs = plainLineReadMs(path);

    malloc_trim(0);
    const bool freshPeak = resetPeak();
    const long beforeKb = statusKb("VmRSS");
    const size_t heapBefore = heapInUse();
    int sessions = 0;
    QString error;
    PhaseClock clock;
    std::unique_ptr<ProfilerData> profile(
        ProfilerSystemLogLoader::createFromFile(path, &sessions, &error));
    const double wallMs = clock.wallMs();
    const double cpuMs = clock.cpuMs();
    const long peakKb = statusKb("VmHWM") - beforeKb;
    const double profileMb = (double(heapInUse()) - double(heapBefore)) / 1e6;

    if (!profile) {
        std::printf("NO PROFILE: %s\n", qPrintable(error));
        return 1;
    }
    const bool timeMet = cpuMs <= 30000;
    std::printf("replayed %.1f MB of log into a profile of %d samples of %d ranks: wall %.0f ms, "
                "cpu %.0f ms (goal: 30 s or less on one core) %s; peer (plain line read of the "
                "file, twice) cpu %.0f ms, ratio %.2f\n",
                generated.fileBytes / 1e6, profile->numSamples(), profile->numTargetProcs(),
                wallMs, cpuMs, timeMet ? "met" : "NOT MET", peerMs,
                peerMs > 0 ? cpuMs / peerMs : 0.0);
    const double peakMb = peakKb / 1024.0 * 1.048576;
    const double budgetMb = profileMb + 2 * generated.largestAnswerBytes / 1e6;
    const bool memoryMet = freshPeak && peakMb <= budgetMb;
    std::printf("peak memory grew %.1f MB%s; the profile holds %.1f MB of heap, the largest "
                "answer is %.1f MB of log: goal %.1f MB or less %s (peak above the profile "
                "%.2f x the largest answer)\n",
                peakMb, freshPeak ? "" : " (peak not reset: the whole run's)", profileMb,
                generated.largestAnswerBytes / 1e6, budgetMb, memoryMet ? "met" : "NOT MET",
                (peakMb - profileMb) / (generated.largestAnswerBytes / 1e6));
    return timeMet && memoryMet ? 0 : 1;
}
