/*
 * Answers a profiler's commands on a ScriptedBackend with made-up sampling data. Each handler
 * returns an empty list and sends its replies as response texts through send(), which logs and
 * injects them. Sampling begins with a "lum_play" command and is tracked rank by rank in
 * mSampling; when the last rank leaves through endSampling(), the analysing and finished progress
 * of the whole run follows. Data commands then get texts built per rank and merged into one
 * response for the run. The bits of mFaults bend the order, number or content of these replies.
 */
#include "scriptedsampler.h"

#include "ccompiler.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "exampleprofiles/cputopologytext.h"
#include "debugger/responses/outputresponse.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/profilerplayresponse.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <map>

namespace {

using namespace SamplerDouble;

// Serves both as the name the handler is registered under and as the command name stamped on each
// play answer, so the two cannot drift apart.
const QString lumPlay = QStringLiteral("lum_play");

// Sample block 1 is the one the block faults bend (block 0 when there is
// only one).
int bentBlock(int blocks)
{
    return blocks > 1 ? 1 : 0;
}

// A parameter that is absent or not a number reads as 0. Callers that divide by the value or use
// it as a size therefore raise it to at least 1 with qMax().
int parameter(const ScriptedBackend::Sent &command, const char *name)
{
    return command.parameters.value(QLatin1String(name)).toInt();
}

// Arguments in order: working time in milliseconds, rank label, exit code, and "hang" to stay
// alive after the end line. With "1500 2 3" it sleeps 1 s and 500000000 ns, prints "rank 2 worked
// 1500 ms" and the end line, and exits with 3. The flush matters because output into a pipe is
// buffered in full, so a hanging program would otherwise never deliver its end line. ENDLINE is
// not defined here but by buildRankProgram() on the compiler's command line.
const char rankProgramSource[] = R"(#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    long ms = argc > 1 ? atol(argv[1]) : 0;
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&wait, NULL);
    printf("rank %s worked %ld ms\n", argc > 2 ? argv[2] : "?", ms);
    printf("%s\n", ENDLINE);
    fflush(stdout);
    if (argc > 4 && strcmp(argv[4], "hang") == 0)
        for (;;)
            pause();
    return argc > 3 ? atoi(argv[3]) : 0;
}
)";

} // namespace

// Compiled into the rank program and compared in programLine(). Another program given to
// setRankProgram() can print it as a line of its own to end sampling before it exits.
const char *const ScriptedSampler::endLine = "sampling ends";

// One rank's running program. The signal handlers in startPrograms() keep a plain pointer to this
// object, so it has to stay at its address until the processes are disconnected.
struct ScriptedSampler::RankProcess
{
    int rank = 0;
    QProcess process;
    // Output received after the last newline, kept until the rest of its line arrives or the
    // program finishes.
    QByteArray pending;
    bool endedSampling = false;
};

// The backend is kept by reference and the answers registered here capture this object, so both
// have to be alive whenever a command is delivered.
ScriptedSampler::ScriptedSampler(ScriptedBackend &backend, QObject *parent)
    : QObject(parent)
    , mBackend(backend)
{
    install();
}

ScriptedSampler::~ScriptedSampler()
{
    // A hanging program is the test's to end, not the machine's.
    for (const std::unique_ptr<RankProcess> &rank : mProcesses) {
        // Disconnecting comes before the kill: the finished signal would otherwise run
        // programEnded() on an object under destruction, sending responses and emitting
        // rankEnded().
        rank->process.disconnect(this);
        if (rank->process.state() != QProcess::NotRunning) {
            rank->process.kill();
            rank->process.waitForFinished(5000);
        }
    }
    closeTrafficLog();
}

// These counts only go into the play answers, and only when the number of tables is above 0. How
// many table blocks are sent later is decided by the parameters of the command that asks for them.
void ScriptedSampler::setSpeTables(int tables, int eventLines)
{
    mSpeTables = tables;
    mSpeEventLines = eventLines;
}

// Read at the next "lum_play". With an empty program name no process is started and the play
// answer ends sampling by itself; with an empty function the programs run without arguments. The
// function is called once for each rank started.
void ScriptedSampler::setRankProgram(const QString &program, const Arguments &arguments)
{
    mProgram = program;
    mArguments = arguments;
}

// Only builds the program; setRankProgram() is what puts one into use. The quotes in the ENDLINE
// definition are part of the argument, so that the macro expands to a C string literal.
QString ScriptedSampler::buildRankProgram(const QString &directory, QString *error)
{
    return CCompiler::build(QDir(directory).filePath(QStringLiteral("rank")), rankProgramSource,
                            {QStringLiteral("-O1"),
                             QStringLiteral("-DENDLINE=\"%1\"").arg(QLatin1String(endLine))},
                            error);
}

// From here on logCommand() and send() write to the same log, so commands and responses appear in
// it in the order they passed.
void ScriptedSampler::setTrafficLog(const QString &fileName)
{
    mLog = std::make_unique<XmlLog>(QStringLiteral("Strix"));
    mLog->setLogging(fileName, XmlLog::NoHeader);
}

// Does nothing without an open log, so the destructor can call it after a test has already closed
// the log itself.
void ScriptedSampler::closeTrafficLog()
{
    if (mLog)
        mLog->closeCurrentLog();
    mLog.reset();
}

void ScriptedSampler::install()
{
    using Sent = ScriptedBackend::Sent;
    // The plugin's start needs no reply; the command is only recorded.
    mBackend.setAnswer(QStringLiteral("init plugin"), [this](const Sent &command) {
        logCommand(command);
        return QStringList();
    });
    mBackend.setAnswer(lumPlay, [this](const Sent &command) { return answerPlay(command); });
    mBackend.setAnswer(QStringLiteral("lum_stop"),
                       [this](const Sent &command) { return answerStop(command); });
    mBackend.setAnswer(QStringLiteral("play"),
                       [this](const Sent &command) { return answerDebuggerPlay(command); });
    mBackend.setAnswer(QStringLiteral("lum_send_samples"),
                       [this](const Sent &command) { return answerSamples(command); });
    mBackend.setAnswer(QStringLiteral("lum_send_histogram"),
                       [this](const Sent &command) { return answerHistograms(command); });
    mBackend.setAnswer(QStringLiteral("lum_send_spe_tables"),
                       [this](const Sent &command) { return answerSpeTables(command); });
    // These four share one handler, which tells them apart by the command's name.
    for (const char *name : {"lum_send_external_metrics", "lum_send_thread_affinity_data",
                             "lum_send_mpi_comm_matrix_data", "lum_metric_errors"}) {
        mBackend.setAnswer(QLatin1String(name),
                           [this](const Sent &command) { return answerOnce(command); });
    }
}

// The range excludes its end: with 4 ranks it holds 0 to 3.
CompactSet<int> ScriptedSampler::allRanks() const
{
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(0, mCourse.ranks));
    return ranks;
}

// The name is recorded even when no log file is open. Handlers call this exactly once for each
// command, before they send anything.
void ScriptedSampler::logCommand(const ScriptedBackend::Sent &command)
{
    mAnswered << command.name;
    if (mLog)
        mLog->writeToLog(command.text, 3);
}

// Logged before it is injected, so that a command set off by this text can only come after it in
// the log.
void ScriptedSampler::send(const QString &text)
{
    if (mLog)
        mLog->writeToLog(text, 3);
    mBackend.inject(text);
}

// Stamps the response itself, not a copy. The node set covers the whole run, even when merge()
// left out a rank whose text gave no response. A uid of -1 is passed for responses sent outside
// any command; "more" is true for the blocks of a requested series and false for its closing
// response.
QString ScriptedSampler::text(Response &response, int uid, bool more) const
{
    response.setNodeIds(allRanks());
    response.setCommandUid(uid);
    response.setMore(more);
    return response.toString();
}

// Merges in two stages, first the ranks of a host, then the hosts. With ranks 0 and 1 on one host
// and 2 and 3 on another, 1 goes into 0 and 3 into 2, then the second result into the first. Ranks
// whose text cannot be read, or reads as a null response, are left out. The result is null when
// none is left, so callers test it before they send.
std::unique_ptr<Response>
ScriptedSampler::merge(const std::function<QString(int rank)> &rankText) const
{
    ResponseFactory *factory = ResponseFactory::getFactory();
    std::map<QString, std::unique_ptr<Response>> byHost;
    // Keeps the hosts in the order their first rank appeared; the map alone would give them sorted
    // by name.
    QStringList hosts;
    for (int rank = 0; rank < mCourse.ranks; ++rank) {
        std::unique_ptr<Response> read(factory->createResponse(rankText(rank)));
        if (!read || read->isNull())
            continue;
        const QString host = Course::hostOf(rank, mCourse);
        std::unique_ptr<Response> &slot = byHost[host];
        if (!slot) {
            hosts << host;
            slot = std::move(read);
        } else {
            slot->merge(nullptr, read.get());
        }
    }
    std::unique_ptr<Response> all;
    for (const QString &host : qAsConst(hosts)) {
        std::unique_ptr<Response> &merged = byHost[host];
        // Has to wait until every rank of this host is merged in, and comes before the host's
        // result joins the others.
        merged->mergeAllRequiredResponsesOnHost(host);
        if (!all)
            all = std::move(merged);
        else
            all->merge(nullptr, merged.get());
    }
    return all;
}

// Starts from the course's own play answer for the rank, parses it and replaces the fields that
// depend on this run. The uid is that of the last "lum_play", so an end brought on by a stop or by
// a program still answers the play. Returns an empty string when the course's text is not a play
// response.
QString ScriptedSampler::playText(int rank, int stopReason, qint64 runtimeMs) const
{
    std::unique_ptr<Response> read(
            ResponseFactory::getFactory()->createResponse(Course::playAnswer(rank, mCourse)));
    auto *play = dynamic_cast<ProfilerPlayResponse *>(read.get());
    if (!play)
        return QString();
    play->setStopReason(stopReason);
    play->setSingleValueCustomMetric(rank, QLatin1String(METRIC_RUNTIME_MS),
                                     SampleValue(runtimeMs));
    play->setSingleValueCustomMetric(rank, QLatin1String(METRIC_NUM_SAMPLES),
                                     SampleValue(qint64(mSamplesRecorded)));
    if (mSpeTables > 0) {
        play->setSingleValueCustomMetric(rank, QLatin1String(METRIC_NUM_SPE_TABLES),
                                         SampleValue(qint64(mSpeTables)));
        play->setSingleValueCustomMetric(rank, QLatin1String(METRIC_NUM_SPE_EVENT_LINES),
                                         SampleValue(qint64(mSpeEventLines)));
    }
    play->setCommandUid(mPlayUid);
    play->setCommandName(lumPlay);
    play->setNodeId(rank);
    return play->toString();
}

QStringList ScriptedSampler::answerPlay(const ScriptedBackend::Sent &command)
{
    logCommand(command);
    // The uid and the clock are set before any rank can end, since playText() and the measured run
    // times depend on them.
    mPlayUid = command.uid;
    mClock.start();
    for (int rank = 0; rank < mCourse.ranks; ++rank) {
        ProfilerSamplerInitResponse init(rank != 1);
        send(Course::answer(rank, mCourse, QStringLiteral("lum_sampler_init"), init).text);
        mSampling.insert(rank);
    }
    // Rank 0 gets an exception in place of its play answer. Taking it out of mSampling makes
    // endSampling() ignore it and keeps startPrograms() from starting its program, while the other
    // ranks carry on.
    if (mFaults & PlayException) {
        send(ScriptedBackend::exceptionText(command.uid, CompactSet<int>(0), 22010,
                                            QStringLiteral("The sampler could not start")));
        mSampling.remove(0);
    }
    // The data that normally follows a request goes out here with uid -1, ahead of the play
    // answers.
    if (mFaults & DataBeforePlay) {
        // The block has room for one sample. With no samples recorded the count is 0, and
        // sampleBlockText() then gives a block without samples.
        const int count = qMin(1, mSamplesRecorded);
        std::unique_ptr<Response> block = merge(
                [&](int rank) { return sampleBlockText(rank, 0, 1, count, false); });
        if (block)
            send(text(*block, -1, false));
        std::unique_ptr<Response> closing = merge([&](int rank) {
            return EndOfRun::samples(rank, mSamplesRecorded);
        });
        if (closing)
            send(text(*closing, -1, false));
        std::unique_ptr<Response> errors =
                merge([&](int rank) { return EndOfRun::metricErrors(rank, {}); });
        if (errors)
            send(text(*errors, -1, false));
        std::unique_ptr<Response> spe = merge([](int) { return EndOfRun::speTablesSent(); });
        if (spe)
            send(text(*spe, -1, false));
    }
    if (mFaults & UnknownNames) {
        send(QStringLiteral("<response name=\"lum_unheard_of_response\" rns=\"lum\" nodes=\"0\"/>"));
        // A play answer outside its command reaches the namespace's listener.
        const QString stray = playText(0, 1, 1);
        std::unique_ptr<Response> read(ResponseFactory::getFactory()->createResponse(stray));
        if (read)
            send(text(*read, -1, false));
    }
    // The ranks stay in mSampling, so a later "lum_stop" can still end them. No program is started
    // either.
    if (mFaults & NeverEnds)
        return {};
    // With programs, the end of sampling comes from their end line or their exit, so nothing more
    // is sent here.
    if (!mProgram.isEmpty()) {
        startPrograms();
        return {};
    }
    for (int rank = 0; rank < mCourse.ranks; ++rank) {
        if (!mSampling.contains(rank))
            continue;
        // Only rank 0 ends now. The others are held until answerDebuggerPlay() sees a "play" that
        // includes rank 0.
        if ((mFaults & WaitForRankZero) && rank > 0)
            continue;
        // Without programs the run time is made up, not measured, so it is the same in every run
        // and differs by rank: rank 2 reports 1002 ms.
        endSampling(rank, 1, 1000 + rank);
    }
    return {};
}

// Each rank sends its play answer and then its stopped progress; the last one to end also sets off
// the closing progress of the whole run. The callers pass stop reason 1 when a rank ends by itself
// and 2 when "lum_stop" ends it.
void ScriptedSampler::endSampling(int rank, int stopReason, qint64 runtimeMs)
{
    // A rank that is not sampling is ignored, so several causes may report the same end. A program
    // that prints its end line and later exits gets here twice but sends one play answer.
    if (!mSampling.remove(rank))
        return;
    send(playText(rank, stopReason, runtimeMs));
    // Sent once, between the last rank's play answer and its stopped progress, with uid -1 as
    // nobody asked for it.
    if ((mFaults & SpeAfterPlay) && mSampling.isEmpty()) {
        std::unique_ptr<Response> block = merge(
                [this](int r) { return speBlockText(r, 0, QStringLiteral("spe_table0")); });
        if (block)
            send(text(*block, -1, false));
        std::unique_ptr<Response> closing = merge([](int) { return EndOfRun::speTablesSent(); });
        if (closing)
            send(text(*closing, -1, false));
    }
    ProfilerProgressResponse stopped(ProfilerProgressResponse::Status::Stopped, 0, 0);
    send(Course::answer(rank, mCourse, QStringLiteral("lum_progress_response"), stopped).text);
    if (!mSampling.isEmpty())
        return;
    // Runs over all ranks, including one whose play ended in an exception. Every rank reports
    // analysing before any reports finished.
    for (int r = 0; r < mCourse.ranks; ++r) {
        ProfilerProgressResponse analysing(ProfilerProgressResponse::Status::Analysing, 50,
                                           short(10 + r));
        send(Course::answer(r, mCourse, QStringLiteral("lum_progress_response"), analysing).text);
    }
    for (int r = 0; r < mCourse.ranks; ++r) {
        ProfilerProgressResponse finished(ProfilerProgressResponse::Status::Finished, 100, 0);
        send(Course::answer(r, mCourse, QStringLiteral("lum_progress_response"), finished).text);
    }
}

QStringList ScriptedSampler::answerStop(const ScriptedBackend::Sent &command)
{
    logCommand(command);
    // Time since the last "lum_play", or 0 when there has been none. Ranks that have already ended
    // keep the run time they reported, and running programs are not killed: their output and exit
    // are still handled.
    const qint64 runtime = mClock.isValid() ? mClock.elapsed() : 0;
    for (int rank = 0; rank < mCourse.ranks; ++rank)
        endSampling(rank, 2, runtime);
    return {};
}

void ScriptedSampler::startPrograms()
{
    for (int rank = 0; rank < mCourse.ranks; ++rank) {
        if (!mSampling.contains(rank))
            continue;
        auto owned = std::make_unique<RankProcess>();
        // Stays valid after the move into mProcesses below, because only the owning pointer moves,
        // not the object.
        RankProcess *process = owned.get();
        process->rank = rank;
        process->process.setProcessChannelMode(QProcess::SeparateChannels);
        connect(&process->process, &QProcess::readyReadStandardOutput, this, [this, process]() {
            process->pending += process->process.readAllStandardOutput();
            // Output arrives in arbitrary pieces. For "ab\ncd" the line "ab" is handed on and "cd"
            // waits in pending for the next piece.
            for (int end = process->pending.indexOf('\n'); end >= 0;
                 end = process->pending.indexOf('\n')) {
                const QByteArray line = process->pending.left(end);
                process->pending.remove(0, end + 1);
                programLine(process->rank, line);
            }
        });
        connect(&process->process,
                QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                [this, process]() {
                    // A last line without a newline is still in pending at this point and is
                    // handed on before the rank counts as ended.
                    process->pending += process->process.readAllStandardOutput();
                    if (!process->pending.isEmpty())
                        programLine(process->rank, process->pending);
                    process->pending.clear();
                    programEnded(process->rank);
                });
        connect(&process->process, &QProcess::errorOccurred, this,
                [this, process](QProcess::ProcessError error) {
                    // QProcess sends no finished signal when the program cannot be started, so the
                    // rank is ended here or it would sample forever. Other errors are passed over:
                    // a crash is followed by finished, which ends the rank.
                    if (error == QProcess::FailedToStart)
                        programEnded(process->rank);
                });
        mProcesses.push_back(std::move(owned));
        // Started only after the signals are connected, as a failure may be reported from within
        // start().
        process->process.start(mProgram, mArguments ? mArguments(rank) : QStringList());
    }
}

// Takes a line without its newline. The end line has to match exactly; it ends sampling and
// appears neither in the collected output nor in the session's.
void ScriptedSampler::programLine(int rank, const QByteArray &line)
{
    if (line == endLine) {
        endSampling(rank, 1, mClock.elapsed());
        return;
    }
    // The newline removed by the splitting is put back, so a last line that had none gains one.
    const QString text = QString::fromLocal8Bit(line) + QLatin1Char('\n');
    mOutput[rank] += text;
    // The program's output reaches the session as the debuggers pass it on.
    OutputResponse output(OUTPUT);
    // The content carries the raw bytes as well as the decoded text. The process is named by rank,
    // "0.2" for rank 2.
    output.setContent(QStringLiteral("0.%1").arg(rank), QStringLiteral("stdout"), line + '\n',
                      text);
    send(output.toString());
}

// The order matters: the rank's play answer goes out before the stop that answers a waiting
// debugger "play", and rankEnded() is emitted last, when all the state is up to date. The first
// step does nothing if the end line came earlier.
void ScriptedSampler::programEnded(int rank)
{
    // A program that ends without its end line has ended sampling all the same.
    endSampling(rank, 1, mClock.elapsed());
    mEnded.insert(rank);
    answerPendingPlays();
    emit rankEnded(rank);
}

// With programs, a "play" waits for the programs of its ranks to end; ranks that have already
// ended are answered at once.
QStringList ScriptedSampler::answerDebuggerPlay(const ScriptedBackend::Sent &command)
{
    logCommand(command);
    mPendingPlays.append(command);
    // Without programs the held processes run to their end at once.
    if (mProgram.isEmpty()) {
        for (const Range<int> &range : command.nodes)
            for (int rank = range.first; rank < range.end; ++rank)
                mEnded.insert(rank);
    }
    // Releases the ranks that WaitForRankZero kept sampling after the play answer of rank 0. Their
    // run time is measured, unlike the fixed one in answerPlay().
    if ((mFaults & WaitForRankZero) && command.nodes.contains(0)) {
        for (int rank = 1; rank < mCourse.ranks; ++rank)
            endSampling(rank, 1, mClock.isValid() ? mClock.elapsed() : 0);
    }
    answerPendingPlays();
    return {};
}

// A play may be answered in parts. If it covers ranks 0 to 3 and 1 and 2 have ended, one stop for
// those two is sent and the play stays pending for 0 and 3. Answered ranks are taken out of it, so
// no rank is reported stopped twice for the same play.
void ScriptedSampler::answerPendingPlays()
{
    QList<ScriptedBackend::Sent> waiting;
    for (ScriptedBackend::Sent play : qAsConst(mPendingPlays)) {
        CompactSet<int> done;
        for (const Range<int> &range : play.nodes)
            for (int rank = range.first; rank < range.end; ++rank)
                if (mEnded.contains(rank))
                    done.insertRange(Range<int>(rank, rank + 1));
        if (!done.isEmpty())
            send(ScriptedBackend::stopText(play.uid, done, 1));
        play.nodes = play.nodes.subtracted(done);
        if (!play.nodes.isEmpty())
            waiting.append(play);
    }
    mPendingPlays = waiting;
}

// The course always makes a full block. When fewer samples are wanted, the first ones move to a
// new block of the same size and number.
QString ScriptedSampler::sampleBlockText(int rank, int block, int blockSize, int count,
                                         bool histograms) const
{
    Course::Options options = mCourse;
    options.blockSize = blockSize;
    options.histograms = histograms;
    std::unique_ptr<SampleBlockResponse> full(Course::sampleBlock(rank, block, options));
    if (count < blockSize) {
        // The last block of a run holds what is left.
        auto shorter = std::make_unique<SampleBlockResponse>(blockSize, block);
        // The new block starts empty, so the histogram flag and the profiled ranks have to be
        // carried over as well as the samples.
        shorter->setCollectingHistogramsFlag(histograms);
        shorter->addProfiledRanks(full->profiledRanks());
        const QList<Sample *> samples = full->samples();
        // The full block must give up its samples before it is replaced below, or it would delete
        // those now in the shorter block. The list was taken first because this call empties the
        // block. Samples past the count have no owner left and are deleted in the loop.
        full->clearAndReleaseSampleOwnership();
        for (int i = 0; i < samples.size(); ++i) {
            if (i < count)
                shorter->addSample(samples.at(i));
            else
                delete samples.at(i);
        }
        full = std::move(shorter);
    }
    return Course::answer(rank, options, QStringLiteral("lum_sample_block_response"), *full).text;
}

// Always fills a new block, with no more histograms than asked for and no more than the course's
// block holds.
QString ScriptedSampler::histogramBlockText(int rank, int block, int blockSize, int count,
                                            int bins) const
{
    Course::Options options = mCourse;
    options.blockSize = blockSize;
    options.bins = bins;
    std::unique_ptr<HistogramBlockResponse> full(Course::histogramBlock(rank, block, options));
    HistogramBlockResponse shorter(blockSize, block, bins);
    for (int i = 0; i < count && i < full->histogramCount(); ++i)
        shorter.addHistogram(full->histogram(i));
    return Course::answer(rank, options, QStringLiteral("lum_histogram_block_response"), shorter)
            .text;
}

// Builds all texts first and sends them afterwards, so that the faults can drop, repeat or reorder
// whole blocks.
QStringList ScriptedSampler::answerSamples(const ScriptedBackend::Sent &command)
{
    logCommand(command);
    const int blockSize = qMax(1, parameter(command, "blockSize"));
    const int blocks = parameter(command, "numBlocks");
    const int samples = parameter(command, "numSamples");
    const bool histograms = command.parameters.value(QStringLiteral("collectHistograms")).toBool();
    const int bent = bentBlock(blocks);
    // Kept for answerHistograms(), which has to cut its last block at the same sample.
    mSamplesAsked = samples;

    QStringList blockTexts;
    int sent = 0;
    for (int b = 0; b < blocks; ++b) {
        // The last block takes the rest: 10 samples in blocks of 4 give 4, 4 and 2. If 5 blocks
        // are asked for, block 3 would hold -2 and the loop stops there.
        const int count = qMin(blockSize, samples - b * blockSize);
        if (count <= 0)
            break;
        std::unique_ptr<Response> block = merge(
                [&](int rank) { return sampleBlockText(rank, b, blockSize, count, histograms); });
        if (!block)
            continue;
        const QString blockText = text(*block, command.uid, true);
        // The closing response still counts the dropped samples, so the receiver gets fewer than
        // announced.
        if (b == bent && (mFaults & SkippedBlock))
            continue;
        sent += count;
        blockTexts << blockText;
        // The same text goes out twice under one block number, and both copies count as sent.
        if (b == bent && (mFaults & DoubledBlock)) {
            blockTexts << blockText;
            sent += count;
        }
    }
    // Needs a block after the bent one. Three blocks are then sent in the order 0, 2, 1.
    if ((mFaults & LateBlock) && blockTexts.size() > bent + 1)
        blockTexts.swapItemsAt(bent, bent + 1);
    // Announces one sample more than was asked for, while the blocks stay complete.
    const int counted = (mFaults & ShortCount) ? samples + 1 : samples;
    std::unique_ptr<Response> closing =
            merge([&](int rank) { return EndOfRun::samples(rank, counted); });
    // Made before any block is sent, because EarlyClosing puts it in front of them.
    const QString closingText = closing ? text(*closing, command.uid, false) : QString();
    if (mFaults & EarlyClosing)
        send(closingText);
    for (const QString &blockText : qAsConst(blockTexts)) {
        send(blockText);
        if (mFaults & HistogramBeforeSamples) {
            // A histogram block asked for by nobody, numbered past the samples.
            Course::Options options = mCourse;
            options.blockSize = blockSize;
            std::unique_ptr<HistogramBlockResponse> stray(
                    Course::histogramBlock(0, blocks + 5, options));
            send(text(*stray, -1, false));
        }
    }
    // Adds up over all sample commands. A sample counts once, however many ranks its merged block
    // covers.
    mSamplesSent += sent;
    if (!(mFaults & EarlyClosing))
        send(closingText);
    return {};
}

// Stands in for a back end that is lost after the samples: the command is recorded but gets no
// answer. On false nothing has been recorded, so the caller logs the command itself.
bool ScriptedSampler::goneInstead(const ScriptedBackend::Sent &command)
{
    if (!(mFaults & GoneAfterSamples))
        return false;
    logCommand(command);
    if (!mGone) {
        mGone = true;
        // Queued, so that the listener runs after the command's handler has returned, and emitted
        // once even if further commands arrive.
        QMetaObject::invokeMethod(
            this, [this] { emit gone(); }, Qt::QueuedConnection);
    }
    return true;
}

QStringList ScriptedSampler::answerHistograms(const ScriptedBackend::Sent &command)
{
    if (goneInstead(command))
        return {};
    logCommand(command);
    const int blockSize = qMax(1, parameter(command, "blockSize"));
    const int blocks = parameter(command, "numBlocks");
    const int bins = qMax(1, parameter(command, "numBins"));
    // The samples were asked for with the same layout; the last block holds
    // what is left of the samples asked for.
    const int samples = qMin(mSamplesAsked, blocks * blockSize);
    std::unique_ptr<Response> closing = merge([](int) { return EndOfRun::histogramsSent(); });
    const QString closingText = closing ? text(*closing, command.uid, false) : QString();
    if (mFaults & EarlyClosing)
        send(closingText);
    for (int b = 0; b < blocks; ++b) {
        const int count = qMin(blockSize, samples - b * blockSize);
        if (count <= 0)
            break;
        std::unique_ptr<Response> block = merge(
                [&](int rank) { return histogramBlockText(rank, b, blockSize, count, bins); });
        if (block)
            send(text(*block, command.uid, true));
    }
    if (!(mFaults & EarlyClosing))
        send(closingText);
    return {};
}

// Block numbers run on across the tables. Two tables of 3 blocks give blocks 0 to 2 to
// "spe_table0" and 3 to 5 to "spe_table1". With no tables only the closing response is sent.
QStringList ScriptedSampler::answerSpeTables(const ScriptedBackend::Sent &command)
{
    if (goneInstead(command))
        return {};
    logCommand(command);
    const int perTable = qMax(1, parameter(command, "numBlocksPerTable"));
    const int tables = parameter(command, "numTables");
    std::unique_ptr<Response> closing = merge([](int) { return EndOfRun::speTablesSent(); });
    const QString closingText = closing ? text(*closing, command.uid, false) : QString();
    if (mFaults & EarlyClosing)
        send(closingText);
    for (int b = 0; b < tables * perTable; ++b) {
        const QString table = QStringLiteral("spe_table%1").arg(b / perTable);
        std::unique_ptr<Response> block =
                merge([&](int rank) { return speBlockText(rank, b, table); });
        if (block)
            send(text(*block, command.uid, true));
    }
    if (!(mFaults & EarlyClosing))
        send(closingText);
    return {};
}

QString ScriptedSampler::speBlockText(int rank, int block, const QString &table) const
{
    return EndOfRun::speTableBlock(
            rank, block, table,
            {{QStringLiteral("main@a.c:3"), QString(), rank + 1},
             {QStringLiteral("solve@a.c:%1").arg(20 + block), QStringLiteral("a.out"), 2}});
}

// Chooses a text for each rank by the command's name and sends the merged result as one complete
// response, with no blocks and no closing. The last branch serves the one remaining name,
// "lum_metric_errors".
QStringList ScriptedSampler::answerOnce(const ScriptedBackend::Sent &command)
{
    logCommand(command);
    std::function<QString(int)> rankText;
    if (command.name == QLatin1String("lum_send_external_metrics")) {
        rankText = [](int rank) {
            EndOfRun::MpiCallText send;
            send.function = QStringLiteral("MPI_Send");
            // Values grow with the rank, so a merge that loses or repeats a rank shows: rank 2 has
            // 30 calls and 3072 bytes.
            send.calls = 10 * (rank + 1);
            send.bytesSent = 1024 * (rank + 1);
            send.seconds = QStringLiteral("0.25");
            EndOfRun::SelfProfileText init;
            init.phase = QStringLiteral("init");
            init.values = {5 + rank, 2048, 1024, 4096, 0, 8192, 512, 100000, 50000, 10};
            return EndOfRun::endOfRunBundles(rank, {send}, {init});
        };
    } else if (command.name == QLatin1String("lum_send_thread_affinity_data")) {
        rankText = [this](int rank) {
            ThreadAffinityProcessData process(1000 + rank, rank, QStringLiteral("a.out"));
            AffinityMask mask;
            // Wraps around to stay within the four cores described below: rank 5 is bound to bit
            // 1.
            mask.setBit(rank % 4);
            process.addThreadData(ThreadAffinityThreadData(
                    TypesafeIndex<ThreadUniqueIdTag>(100 * rank + 1), TAA::MainThread, mask, 0));
            ThreadAffinityExemplar exemplar(1, Course::hostOf(rank, mCourse));
            exemplar.addProcessData(process);
            ThreadAffinitySnapshot snapshot(TAA::InitPhase);
            snapshot.addExemplar(exemplar);
            ThreadAffinityData data;
            data.addSnapshotData(snapshot);
            data.addNodeCpuTopologyData(1, cpuTopologyFromText(QStringLiteral("core:4 pu:1"))
                                                   .release());
            ThreadAffinityResponse answer(data);
            answer.setNodeId(rank);
            return answer.toString();
        };
    } else if (command.name == QLatin1String("lum_send_mpi_comm_matrix_data")) {
        rankText = [this](int rank) {
            EndOfRun::MatrixText matrix;
            matrix.internalName = QStringLiteral("mpi_comm_bytes");
            matrix.displayName = QStringLiteral("Bytes sent");
            // One more than the largest value stored: four ranks store 100 to 103, and this is
            // 104.
            matrix.maxValue = 100 + mCourse.ranks;
            matrix.lines = {{rank, {{3, QStringLiteral("0-%1").arg(mCourse.ranks - 1)}}}};
            matrix.store = {{rank, 0, mCourse.ranks, 100ull + rank}};
            return EndOfRun::commMatrices({matrix});
        };
    } else {
        rankText = [](int rank) {
            QList<EndOfRun::MetricErrorText> errors;
            // Only rank 1 has an error; the others contribute an empty list, and a run with a
            // single rank reports none.
            if (rank == 1)
                errors.append({QStringLiteral("cpu"), 3, QStringLiteral("metric_error"),
                               QStringLiteral("no counters on this node")});
            return EndOfRun::metricErrors(rank, errors);
        };
    }
    std::unique_ptr<Response> answer = merge(rankText);
    if (answer) {
        answer->setCommandName(command.name);
        send(text(*answer, command.uid, false));
    }
    return {};
}
