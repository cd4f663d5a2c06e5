/*
 * Collects what the sampler measured once a run has ended: requests go out as commands, and the
 * answers come back through the processResponse overloads, which check block numbers and store the
 * contents. The passes for samples, histograms, SPE tables and compiler remarks each end in a
 * maybeComplete method that compares counters and flags, so the parts of a pass may finish in
 * varying order. Samples collect in mSamples first, get their histograms there if these are
 * enabled, and move into mData in samplesReady. The handlers need the play response to have come
 * first, as they report an error while mData or mSamples is null. The passes that feed the profile
 * end in maybeEmitDataReady, which they share.
 */
#include "profiler/session/profilersystem.h"

#include "common/protocol/command.h"
#include "common/protocol/exception.h"
#include "common/startup/branding.h"
#include "common/utils/suiteenv.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/selfprofilepoints.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmetricscollectedattheendresponse.h"
#include "profiler/responses/sendmpicommmatrixresponse.h"
#include "profiler/samples/managedsamplelist.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/samplesranges.h"
#include "profiler/session/makeprofilercommand.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// Samples and histograms travel in at most 100 blocks of the same size, the
// last one possibly shorter; below 100 samples one sample per block.
struct BlockLayout
{
    int blockSize = 1;
    int numBlocks = 0;
};

// Rounds up twice, first for the block size and then for the number of blocks. For 250 samples the
// size is (250 + 99) / 100 = 3 and the count (250 + 2) / 3 = 84, the last block holding one
// sample. For 0 samples the size stays 1, which keeps the division valid, and there are 0 blocks.
BlockLayout blockLayout(int numSamples)
{
    // Widened to 64 bits so that adding 99 to a count near the int limit cannot overflow; a
    // negative count is taken as 0.
    const qint64 n = qMax(0, numSamples);
    BlockLayout layout;
    layout.blockSize = n < 100 ? 1 : int((n + 99) / 100);
    layout.numBlocks = int((n + layout.blockSize - 1) / layout.blockSize);
    return layout;
}

// A count the sampler sent as a statistic: doubles are cut to their whole
// part, and what is not a number at all counts as 0.
qint64 wholeNumber(const SampleValue &value)
{
    switch (value.getDataType()) {
    case SampleValue::Int64:
        return value.to_int64_t();
    case SampleValue::UInt64:
        // Clamped before the cast, as a value above the signed maximum would not fit in qint64.
        return qint64(
            qMin<quint64>(value.to_uint64_t(), quint64(std::numeric_limits<qint64>::max())));
    case SampleValue::Double: {
        const double d = value.to_double();
        // NaN is the one value that differs from itself. It has to be caught here because
        // converting it to an integer is undefined.
        if (!(d == d))
            return 0;
        // 9.0e18 lies just below 2^63, about 9.22e18, so the cast stays in range even for an
        // infinite value.
        return qint64(qBound(-9.0e18, d, 9.0e18));
    }
    default:
        return 0;
    }
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int toInt(qint64 value)
{
    return int(
        qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

// An undefined metric counts as 0, so callers can calculate with the result without checking
// first.
int largestInt(const ScalarMetric &metric)
{
    return metric.isDefined() ? toInt(wholeNumber(metric.max())) : 0;
}

QString supportTeam()
{
    return QString::fromLatin1(Branding::SupportTeamName);
}

// The command is a local of the caller and travels by non-const reference, so the connected slot
// has to run directly, before the emit returns; such an argument cannot be queued.
void sendToSampler(ProfilerSystem *system, Command &command)
{
    command.setResponseExpected(true);
    emit system->sendCommand(command);
}

// The join adds a space between cells on top of the gap and bar cells. Header and rows line up
// because both pass the same sequence of cells through here.
QString selfProfileLine(const QStringList &cells)
{
    return cells.join(QLatin1Char(' '));
}

// rightJustified pads but does not cut, so a text longer than the width pushes the rest of its
// line to the right.
QString plainCell(const SampleValue &value, int width)
{
    return value.toFullString().rightJustified(width);
}

// One line per phase in name order, the table's columns as its header
// names them.
void logSelfProfileTable(const SelfProfilePoints &points)
{
    constexpr int width = 9;
    const QString bar = QStringLiteral(" | ");
    const QString gap = QStringLiteral(" ");
    auto title = [](const char *text) { return QString::fromLatin1(text).rightJustified(width); };
    // The order here must match the cells of the rows below one for one; a column added to one
    // list has to be added to the other at the same place.
    const QStringList header {gap,
                              title("dur (ms)"),
                              bar,
                              gap,
                              title("rider mem"),
                              gap,
                              title("+/- (MiB)"),
                              bar,
                              gap,
                              title("debug mem"),
                              gap,
                              title("+/-"),
                              gap,
                              title("min (MiB)"),
                              bar,
                              gap,
                              title("tar mem"),
                              gap,
                              title("+/- (MiB)"),
                              bar,
                              gap,
                              title("sys (MiB)"),
                              bar,
                              gap,
                              title("elements"),
                              bar,
                              QStringLiteral("Phase")};
    const QString headerLine = selfProfileLine(header);
    qDebug("%s", " ==== Backend self-profile data (initial memory +/- delta ) ====");
    qDebug("%s", qPrintable(headerLine));
    qDebug("%s", qPrintable(QString(headerLine.size(), QLatin1Char('-'))));

    QStringList names = points.points().values();
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        const SelfProfilePoint point = points.dataFor(name);
        // The values are maximums except for the second debugger memory figure, which takes the
        // minimum of the initial size and belongs under the "min (MiB)" title.
        const QStringList cells {
            gap,
            plainCell(point.durationMs().max(), width),
            bar,
            gap,
            ProfilerSystem::formatSelfProfileInitial(point.selfInitialRss().max(), width),
            gap,
            ProfilerSystem::formatSelfProfileDelta(point.selfRssDelta().max(), width),
            bar,
            gap,
            ProfilerSystem::formatSelfProfileInitial(point.debuggerInitialRss().max(), width),
            gap,
            ProfilerSystem::formatSelfProfileDelta(point.debuggerRssDelta().max(), width),
            gap,
            ProfilerSystem::formatSelfProfileInitial(point.debuggerInitialRss().min(), width),
            bar,
            gap,
            ProfilerSystem::formatSelfProfileInitial(point.targetInitialRss().max(), width),
            gap,
            ProfilerSystem::formatSelfProfileDelta(point.targetRssDelta().max(), width),
            bar,
            gap,
            ProfilerSystem::formatSelfProfileInitial(point.sysMemUsed().max(), width),
            bar,
            gap,
            plainCell(point.numElements().max(), width),
            bar,
            name};
        qDebug("%s", qPrintable(selfProfileLine(cells)));
    }
}

// The value a matrix peak is asked for with: the setting's text when it is
// set, else the play response's maximum; text that is not a number gives 0.
quint64 matrixPeak(const QString &name, quint64 reported)
{
    QString setting;
    if (name == QLatin1String("mpi_comm_num_calls"))
        setting = suiteEnvText("MPI_MATRIX_PEAK_NUM_CALLS");
    else if (name == QLatin1String("mpi_comm_bytes"))
        setting = suiteEnvText("MPI_MATRIX_PEAK_BYTES");
    else if (name == QLatin1String("mpi_comm_time"))
        setting = suiteEnvText("MPI_MATRIX_PEAK_TIME");
    else
        return reported;
    // Null means not set, which differs from empty: a text that is empty but not null goes on to
    // the parse, fails there and gives 0 rather than the reported maximum.
    if (setting.isNull())
        return reported;
    bool ok = false;
    // Base 10 is fixed, so neither "0x10" nor "1e6" is accepted as a number; both give 0.
    const quint64 value = setting.toULongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// 1536 KiB gives "1.50", padded on the left to the width.
QString ProfilerSystem::formatSelfProfileInitial(const SampleValue &value, int width)
{
    return QString::number(value.to_double() / 1024.0, 'f', 2).rightJustified(width);
}

QString ProfilerSystem::formatSelfProfileDelta(const SampleValue &value, int width)
{
    QString text = QString::number(value.to_double() / 1024.0, 'f', 2);
    // The test is on the rounded text, so small changes disappear as well: 5 KiB is 0.0049 MiB and
    // becomes blank, while 6 KiB is shown as "0.01". The blank is still padded to keep the columns
    // aligned.
    if (text == QLatin1String("0.00"))
        text.clear();
    return text.rightJustified(width);
}

// ---- Samples and histograms ----

void ProfilerSystem::gatherSamples()
{
    Command externalMetrics
        = makeProfilerCommand(QStringLiteral("lum_send_external_metrics"), nullptr);
    // The requests of this method go out one after another without waiting for answers.
    // maybeCompleteSamplesGathering waits for the samples and the metric errors; the affinity and
    // matrix answers are stored by their own handlers and do not count there.
    sendToSampler(this, externalMetrics);
    gatherThreadAffinityData();
    if (!mMpiCommMatrixType.isEmpty())
        gatherCommsMatrices();

    // gatherHistograms derives its layout from the same mNumSamples, so the block size matches in
    // both passes and a histogram block covers the samples of the sample block with its number.
    const BlockLayout layout = blockLayout(mNumSamples);
    Command samples = makeProfilerCommand(QStringLiteral("lum_send_samples"), nullptr);
    samples.addParameter(QStringLiteral("blockSize"), layout.blockSize);
    samples.addParameter(QStringLiteral("numBlocks"), layout.numBlocks);
    samples.addParameter(QStringLiteral("numSamples"), mNumSamples);
    samples.addParameter(QStringLiteral("duration"), qint64(mDuration));
    samples.addParameter(QStringLiteral("collectHistograms"), mEnableHistograms);
    sendToSampler(this, samples);

    // With histograms every sample counts twice: once itself, once its
    // histogram.
    emit gatherSamplesStarted(mEnableHistograms ? 2 * mNumSamples : mNumSamples,
                              mNumSamplesRecorded);

    // Needed for a run without metric errors too, since the sample pass does not complete until
    // this answer has set mMetricErrorsReceived.
    Command errors = makeProfilerCommand(QStringLiteral("lum_metric_errors"), nullptr);
    sendToSampler(this, errors);
}

// Runs when the sample pass is complete, because the command carries the minimum and maximum of
// every metric in every sample held. The answers go to the HistogramBlockResponse and
// SendHistogramsResponse handlers.
void ProfilerSystem::gatherHistograms()
{
    if (!mSamples) {
        report(tr("gatherHistograms before ProfilerPlayResponse"));
        return;
    }
    const BlockLayout layout = blockLayout(mNumSamples);
    SamplesRanges ranges;
    // Sized by the samples actually held, since the loop below fills one entry for each of them.
    ranges.setNumSamples(mSamples->size());
    // The position in mSamples identifies a sample to the sampler. The histogram handler uses the
    // same positions to find it again, so the list must not be reordered between the request and
    // the answers.
    int index = 0;
    for (Sample *sample : *mSamples) {
        for (const QString &name : sample->getMetricNames()) {
            const ScalarMetric &metric = sample->metric(name);
            SampleValueRange &range = ranges.range(index, name);
            range.min = metric.min();
            range.max = metric.max();
        }
        ++index;
    }

    Command command = makeProfilerCommand(QStringLiteral("lum_send_histogram"), nullptr);
    command.addParameter(QStringLiteral("blockSize"), layout.blockSize);
    command.addParameter(QStringLiteral("numBlocks"), layout.numBlocks);
    command.addParameter(QStringLiteral("numBins"), Sample::requestedNumberOfHistogramBins());
    command.addParameter(QStringLiteral("ranges"), ranges.toBase64());
    sendToSampler(this, command);
}

// Takes one block of samples in number order. A refused block returns before its number is
// recorded and before ownership is released, so its samples stay with the response and the
// expected number does not change.
void ProfilerSystem::processResponse(SampleBlockResponse &response)
{
    if (!mData || !mSamples) {
        report(tr("SampleBlockResponse received before ProfilerPlayResponse"));
        return;
    }
    if (mSamplesComplete)
        qWarning("Unexpected SampleBlockResponse received after gathering deemed complete");

    const int block = response.blockNumber();
    if (block == mLastSampleBlock) {
        report(tr("Received two SampleBlockResponses with blockIndex %1").arg(block));
        return;
    }
    // mLastSampleBlock is -1 until a block has been taken, and the order is not checked for that
    // first one. From then on the number must rise by one: after #4, #5 is accepted, while #3 and
    // #6 are reported and dropped.
    if (mLastSampleBlock >= 0 && block != mLastSampleBlock + 1) {
        report(tr("Unexpected SampleBlockResponses order. Last received was #%1. Expected #%2, "
                  "received #%3.")
                   .arg(mLastSampleBlock)
                   .arg(mLastSampleBlock + 1)
                   .arg(block));
        return;
    }

    mLastSampleBlock = block;
    const QList<Sample *> &samples = response.samples();
    // Such a sample is reported under its own code, 22003, but the block is still taken; refusing
    // it would leave the count short and the pass waiting.
    for (const Sample *sample : samples) {
        if (sample->hasThreadBacktraces())
            report(tr("Unmerged thread backtraces in sample block %1").arg(block), 22003);
    }
    // The list takes the block's pointers; the samples themselves stay put.
    mSamples->append(samples);
    // Must come after the append, because samples may refer to the response's own list. From here
    // on the list alone holds the samples, so the response does not delete them too.
    response.clearAndReleaseSampleOwnership();

    // Counts towards the total announced by gatherSamplesStarted. With 250 samples and histograms
    // enabled that total is 500, and the sample pass ends at 250.
    emit gatherSamplesProgressChanged(mSamples->size()
                                      + (mEnableHistograms ? mNumHistogramsReceived : 0));
    maybeCompleteSamplesGathering();
}

// Carries the number of samples to wait for and may arrive before the last block: with 250
// announced and 248 held, the pass stays open until the rest are in.
void ProfilerSystem::processResponse(SendSamplesResponse &response)
{
    if (!mData) {
        report(tr("SendSamplesResponse received before ProfilerPlayResponse"));
        return;
    }
    // -1 stands for a count not yet known, which keeps it apart from a valid 0 that lets a run
    // without samples complete. Later messages do not change the count.
    if (mNumSamplesExpected < 0 && !mSamplesComplete) {
        mNumSamplesExpected = toInt(wholeNumber(response.numSamples().singleValue()));
        maybeCompleteSamplesGathering();
        return;
    }
    qWarning("Multiple SendSamplesResponse messages received: this suggests inefficiency and "
             "should be reported to %s, but can otherwise be ignored.",
             qPrintable(supportTeam()));
}

void ProfilerSystem::processResponse(SendMetricErrorsResponse &response)
{
    if (!mData) {
        report(tr("SendMetricErrorsResponse received before ProfilerPlayResponse"));
        return;
    }
    mData->setMetricErrors(response.getErrorMessages());
    // A flag of its own, because an empty set of messages must count as received too.
    mMetricErrorsReceived = true;
    maybeCompleteSamplesGathering();
}

void ProfilerSystem::maybeCompleteSamplesGathering()
{
    // Each of the three parts may come last; the pass completes once.
    if (mSamplesComplete || !mSamples || mNumSamplesExpected < 0 || !mMetricErrorsReceived
        || mSamples->size() < mNumSamplesExpected)
        return;
    // Set before anything is sent or emitted, as a directly connected slot may lead back here.
    // maybeCompleteHistogramsGathering also relies on it being set by the time the histogram
    // answers arrive.
    mSamplesComplete = true;
    // With histograms the samples stay in mSamples, where the blocks are attached to them, and
    // maybeCompleteHistogramsGathering emits gatherSamplesStopped and goes on to samplesReady
    // instead.
    if (mEnableHistograms) {
        gatherHistograms();
        return;
    }
    emit gatherSamplesStopped();
    samplesReady();
}

// Attaches a block of histograms to samples already held. The numbering follows the same rule as
// for sample blocks: after the first one, each number must be one above the last block taken.
void ProfilerSystem::processResponse(HistogramBlockResponse &response)
{
    if (!mSamples) {
        report(tr("HistogramBlockResponse received before ProfilerPlayResponse"));
        return;
    }
    if (mHistogramsComplete)
        qWarning("Unexpected HistogramBlockResponse received after gathering deemed complete");

    const int block = response.blockNumber();
    if (block == mLastHistogramBlock) {
        report(tr("Received two HistogramBlockResponses with blockIndex %1").arg(block));
        return;
    }
    if (mLastHistogramBlock >= 0 && block != mLastHistogramBlock + 1) {
        report(tr("Unexpected HistogramBlockResponses order. Last received was #%1. Expected "
                  "#%2, received #%3.")
                   .arg(mLastHistogramBlock)
                   .arg(mLastHistogramBlock + 1)
                   .arg(block));
        return;
    }
    // A block whose samples are not all held is refused whole, before any
    // sample takes its histogram.
    const int count = response.histogramCount();
    const int held = mSamples->size();
    // Block 2 with a block size of 3 starts at sample 6. The product is made in 64 bits so that it
    // cannot overflow, and a negative block number gives a negative start, which the next check
    // refuses.
    const qint64 first = qint64(block) * response.blockSize();
    // An empty block passes, since it touches no sample; it still takes its place in the
    // numbering.
    if (count > 0 && (first < 0 || first + count > held)) {
        report(tr("HistogramBlockResponse #%1 is for samples %2 to %3, but %4 samples are held")
                   .arg(block)
                   .arg(first)
                   .arg(first + count - 1)
                   .arg(held));
        return;
    }

    // Recorded after the range check, so a refused block does not use up its number.
    mLastHistogramBlock = block;
    const QList<SampleHistogram> &histograms = response.histograms();
    for (int i = 0; i < count; ++i)
        mSamples->at(int(first) + i)->setHistograms(histograms.at(i));
    mNumHistogramsReceived += count;
    emit gatherSamplesProgressChanged(mSamples->size() + mNumHistogramsReceived);
    maybeCompleteHistogramsGathering();
}

// Marks the end of the sampler's histogram answers. Blocks may still be outstanding, so completion
// is left to the check that also looks at the number received.
void ProfilerSystem::processResponse(SendHistogramsResponse &)
{
    if (!mData) {
        report(tr("SendHistogramsResponse received before ProfilerPlayResponse"));
        return;
    }
    if (mSendHistogramsResponseReceived) {
        qWarning("Multiple SendHistogramsResponse messages received: this suggests inefficiency "
                 "and should be reported to %s, but can otherwise be ignored.",
                 qPrintable(supportTeam()));
        return;
    }
    mSendHistogramsResponseReceived = true;
    maybeCompleteHistogramsGathering();
}

// Called after each accepted block and after the closing message, whichever is last.
// mNumSamplesExpected is valid here, because mSamplesComplete is not set while it is still -1.
void ProfilerSystem::maybeCompleteHistogramsGathering()
{
    // Only the histogram pass, which starts once the samples are complete,
    // can end in the hand-over, and only once.
    if (mHistogramsComplete || !mEnableHistograms || !mSamplesComplete
        || !mSendHistogramsResponseReceived || mNumHistogramsReceived < mNumSamplesExpected)
        return;
    mHistogramsComplete = true;
    emit gatherSamplesStopped();
    samplesReady();
}

// Moves the samples from mSamples into the profile. It is reached from the sample pass or, with
// histograms, from the histogram pass, so histograms are attached before a sample enters the
// profile.
void ProfilerSystem::samplesReady()
{
    if (!mSamples || !mData) {
        report(tr("samplesReady before ProfilerPlayResponse"));
        return;
    }
    if (mSamplesInProfile)
        return;
    // Set before the loop, so that a slot of reportException that leads back here finds the work
    // already claimed.
    mSamplesInProfile = true;
    // releaseAll gives up the list's ownership. Each pointer then has to end up either in the
    // profile or in the delete below.
    const QList<Sample *> samples = mSamples->releaseAll();
    for (Sample *sample : samples) {
        try {
            mData->addSample(sample);
        } catch (Exception *exception) {
            // A sample the profile cannot take (no call tree) is reported
            // and dropped; the others still go in.
            delete sample;
            emit reportException(exception);
        }
    }
    // Called even if samples were dropped. The SPE and compiler remarks passes end in the same
    // call, so the decision to hand over is made in one place.
    maybeEmitDataReady();
}

// ---- End-of-run metrics, affinity and matrices ----

void ProfilerSystem::processResponse(SendMetricsCollectedAtTheEndResponse &response)
{
    if (!mData) {
        report(tr("SendMetricsCollectedAtTheEndResponse received before ProfilerPlayResponse"));
        return;
    }
    mData->setMpiCallMetrics(response.getMpiCallMetrics());
    if (suiteEnvFlag("TIME_LUM_BACKEND"))
        logSelfProfileTable(response.getSelfProfilePoints());
}

void ProfilerSystem::gatherThreadAffinityData()
{
    // The sampler gets the launch environment as a profile stores it:
    // secrets never leave the front end.
    QStringList environment;
    environment.reserve(mLaunchEnvironment.size());
    // Masked copies go into a new list; mLaunchEnvironment itself keeps its values for the
    // ThreadAffinityResponse handler. qAsConst stops the loop from detaching the shared list.
    for (const QString &entry : qAsConst(mLaunchEnvironment))
        environment.append(ProfilerData::maskSecretValue(entry));
    Command command = makeProfilerCommand(QStringLiteral("lum_send_thread_affinity_data"), nullptr);
    command.addParameter(QStringLiteral("launchEnvironment"), environment);
    sendToSampler(this, command);
}

void ProfilerSystem::processResponse(ThreadAffinityResponse &response)
{
    if (!mData) {
        report(tr("ThreadAffinityResponse received before ProfilerPlayResponse"));
        return;
    }
    // Works on a local copy, which must have its mapping and environment filled in before it is
    // given to the profile.
    ThreadAffinityData data = response.data();
    data.updateThreadAffintyThreadMapping();
    // The affinity advice reads some variables' values (I_MPI_THREAD_ID_KEY
    // among them), so they are kept as launched.
    data.setRelevantLaunchEnvVars(mLaunchEnvironment);
    mData->setThreadAffinityData(data);
}

void ProfilerSystem::gatherCommsMatrices()
{
    Command command = makeProfilerCommand(QStringLiteral("lum_send_mpi_comm_matrix_data"), nullptr);
    // Adds one parameter per matrix, named by its key. quint64 is kept through the QVariant so
    // that large byte counts are not narrowed.
    for (auto it = mMpiCommMatrixMaximums.cbegin(); it != mMpiCommMatrixMaximums.cend(); ++it)
        command.addParameter(it.key(),
                             QVariant::fromValue<quint64>(matrixPeak(it.key(), it.value())));
    sendToSampler(this, command);
}

void ProfilerSystem::processResponse(SendMpiCommMatrixResponse &response)
{
    if (!mData) {
        report(tr("SendMpiCommMatrixResponse received before ProfilerPlayResponse"));
        return;
    }
    mData->setMpiCommMatrixData(response.getMatrices(), response.unsupportedCommunicator(),
                                response.waitsomeOrWaitallUsed());
}

// ---- SPE tables ----

void ProfilerSystem::gatherSpeTables()
{
    if (!mData) {
        report(tr("gatherSpeTables before ProfilerPlayResponse"));
        return;
    }
    // Both counts come from metrics already in the profile, and an undefined one gives 0.
    const int lines = largestInt(mData->metric(QStringLiteral("num_spe_event_lines")));
    const int tables = largestInt(mData->metric(QStringLiteral("num_spe_tables")));
    // The sampler sends at most about 1000 lines a block over all tables;
    // past 1000 tables a block holds one line of each.
    const qint64 linesPerBlock = qMax(1, 1000 / qMax(1, tables));
    // Rounds up. With 3 tables and 2500 lines a block holds 1000 / 3 = 333 lines of a table, so
    // each table needs (2500 + 332) / 333 = 8 blocks.
    qint64 blocksPerTable = (qint64(qMax(0, lines)) + linesPerBlock - 1) / linesPerBlock;
    // Without lines the division gives 0, but one block per table is still asked for.
    if (blocksPerTable <= 0)
        blocksPerTable = 1;
    // Blocks are numbered from 0 across all tables, so 3 tables of 8 blocks end at #23. The
    // product is made in 64 bits and then saturated.
    mLastExpectedSpeBlock = toInt(qint64(qMax(0, tables)) * blocksPerTable - 1);
    // Set before the command goes out, since the handlers refuse answers without it and a directly
    // connected slot could deliver one during the emit.
    mSpeTablesRequested = true;

    Command command = makeProfilerCommand(QStringLiteral("lum_send_spe_tables"), nullptr);
    command.addParameter(QStringLiteral("numBlocksPerTable"), toInt(blocksPerTable));
    command.addParameter(QStringLiteral("numTables"), tables);
    sendToSampler(this, command);
    emit gatherSpeTablesStarted(lines);
}

// Appends one block to the profile's SPE tables. The order check matters because the contents are
// appended as they come.
void ProfilerSystem::processResponse(PositionMetricTableBlockResponse &response)
{
    if (!mData) {
        report(tr("PositionMetricTableBlockResponse received before ProfilerPlayResponse"));
        return;
    }
    // A table block nobody asked for would start the numbering of the pass
    // to come, or complete one that never began.
    if (!mSpeTablesRequested) {
        report(tr("PositionMetricTableBlockResponse received before lum_send_spe_tables"));
        return;
    }
    if (mSpeTablesComplete)
        qWarning("Unexpected PositionMetricTableBlockResponse received after gathering deemed "
                 "complete;");

    const int block = response.blockNumber();
    if (block == mLastSpeBlock) {
        report(tr("Received two PositionMetricTableBlockResponse with blockIndex %1").arg(block));
        return;
    }
    if (mLastSpeBlock >= 0 && block != mLastSpeBlock + 1) {
        report(tr("Unexpected PositionMetricTableBlockResponse order. Last received was #%1. "
                  "Expected #%2, received #%3.")
                   .arg(mLastSpeBlock)
                   .arg(mLastSpeBlock + 1)
                   .arg(block));
        return;
    }
    mLastSpeBlock = block;
    mData->appendSpePositionMetricTables(response.getPositionMetricTable());
    // At least 1, to keep the division below valid when no block is expected. With 24 blocks
    // expected, block #5 gives 100 * 6 / 24 = 25 percent; the upper bound covers numbers beyond
    // the expected last one.
    const qint64 expected = qMax<qint64>(1, qint64(mLastExpectedSpeBlock) + 1);
    emit gatherSpeTablesProgressChanged(
        int(qBound<qint64>(0, 100 * (qint64(block) + 1) / expected, 100)));
    maybeCompleteSpeTableGathering();
}

void ProfilerSystem::processResponse(SendSpeTablesResponse &)
{
    if (!mData) {
        report(tr("SendSpeTablesResponse received before ProfilerPlayResponse"));
        return;
    }
    if (!mSpeTablesRequested) {
        report(tr("SendSpeTablesResponse received before lum_send_spe_tables"));
        return;
    }
    if (mSendSpeTablesResponseReceived) {
        qWarning("Multiple SendSpeTablesResponse messages received: this suggests inefficiency "
                 "and should be reported to %s, but can otherwise be ignored.",
                 qPrintable(supportTeam()));
        return;
    }
    mSendSpeTablesResponseReceived = true;
    maybeCompleteSpeTableGathering();
}

// Needs both the last expected block and the closing message, in either order, so both handlers
// call it.
void ProfilerSystem::maybeCompleteSpeTableGathering()
{
    // Only a pass that was asked for completes.
    if (mSpeTablesComplete || !mSpeTablesRequested || mLastSpeBlock < 0
        || mLastSpeBlock < mLastExpectedSpeBlock || !mSendSpeTablesResponseReceived)
        return;
    // Possible when extra blocks arrive before the closing message, for instance #24 where #23 was
    // to be the last. This is reported, but the pass still completes.
    if (mLastSpeBlock > mLastExpectedSpeBlock) {
        report(tr("Received SPE table / PositionMetricTableBlockResponse with id (%1) greater "
                  "than the last expected block (%2)")
                   .arg(mLastSpeBlock)
                   .arg(mLastExpectedSpeBlock));
    }
    mSpeTablesComplete = true;
    emit gatherSpeTablesStopped();
    maybeEmitDataReady();
}

// ---- Compiler remarks ----

void ProfilerSystem::gatherCompilerRemarks()
{
    if (!mData) {
        report(tr("gatherCompilerRemarks before ProfilerPlayResponse"));
        return;
    }
    // Connected before the models are populated, so that one finishing at once is counted. The
    // unique connection keeps a repeated call from counting every model twice, which would end the
    // pass too early.
    connect(mData, &ProfilerData::optimisationRemarkModelPopulated, this,
            &ProfilerSystem::maybeCompleteCompilerRemarksGathering, Qt::UniqueConnection);
    emit gatherOptimisationModelsStarted();
    mData->populateOptimisationRemarkModels();
    // No source file builds no model, so no model would ever end the pass.
    QSet<QString> files = mData->profileFileSet();
    files.remove(QString());
    // The flag is tested as well, because the slot may have ended the pass already, during the
    // call above or in an earlier gathering.
    if (files.isEmpty() && !mCompilerRemarksComplete) {
        mCompilerRemarksComplete = true;
        maybeEmitDataReady();
    }
}

// Runs once for each populated model and ends the pass when as many have reported as the profile
// has named source files.
void ProfilerSystem::maybeCompleteCompilerRemarksGathering()
{
    // A model that reports again later (new build directories) does not
    // hand the profile over a second time.
    if (mCompilerRemarksComplete || !mData)
        return;
    ++mNumRemarksModelsPopulated;
    // Read again at each call, so the total follows the profile's current set of files; this is
    // also why the final test is >= and not ==.
    QSet<QString> files = mData->profileFileSet();
    files.remove(QString());
    const int total = files.size();
    if (total > 0) {
        // Rounds up, so with 3 files the progress goes 34, 67, 100, and the first model already
        // shows more than 0 however many files there are.
        emit gatherOptimisationModelsProgressChanged(
            int((qint64(mNumRemarksModelsPopulated) * 100 + total - 1) / total));
    }
    if (mNumRemarksModelsPopulated >= total) {
        mCompilerRemarksComplete = true;
        maybeEmitDataReady();
    }
}
