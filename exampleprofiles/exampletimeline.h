#pragma once

// A model of an example program's run: for every process, and every thread
// of it, the phases the program goes through in order, each with the stack
// and source line it stands on, its length, and, for a phase spent in an
// MPI call, the call's partner and what it moved. The example profiles are
// read off these timelines: a sample at time t holds what each thread does
// at t; the MPI call statistics, the communication matrix and the time in
// MPI calls count the same calls; file traffic and memory follow the same
// phases. Figures drawn from one timeline cannot contradict each other.
//
// The lengths come from the program's source and from runs of it on a
// development machine (testing/exampleruns/ keeps those figures and how
// they were measured).

#include "profiler/profile/profilerdata.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/responses/mpicommmatrixdata.h"
#include "profiler/samples/sample.h"
#include "exampleprofiles/profilegenerator.h"
#include "exampleprofiles/recording.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

namespace ExampleTimeline {

// The MPI call a phase spends its whole length in.
struct Call
{
    QString function;
    // The rank a point-to-point call sends to, and the one it receives
    // from; -1 for none (a collective, or MPI_PROC_NULL, which moves
    // nothing).
    int destination = -1;
    int source = -1;
    quint64 bytesSent = 0;
    quint64 bytesReceived = 0;
};

struct Phase
{
    // Outermost frame first, as ProfileGenerator reads it.
    QString stack;
    qint64 us = 0;
    bool sleeping = false;
    // Null unless the phase is an MPI call.
    std::shared_ptr<const Call> call;
    // What the phase moves to and from files, spread evenly over it.
    quint64 bytesRead = 0;
    quint64 bytesWritten = 0;
    // The resident memory the phase ends at, reached evenly over it; below
    // 0 it keeps what the phase before left.
    qint64 memoryBytes = -1;
    // The code regions the program has marked active.
    QStringList regions;
};

inline Phase compute(const QString &stack, qint64 us)
{
    Phase phase;
    phase.stack = stack;
    phase.us = us;
    return phase;
}

inline Phase mpi(const QString &stack, qint64 us, const Call &call)
{
    Phase phase = compute(stack, us);
    phase.call = std::make_shared<const Call>(call);
    return phase;
}

// The whole microseconds of the k-th of n calls that took `totalUs` in
// all: shared so that the calls add up to the total.
inline qint64 shareOf(qint64 totalUs, qint64 n, qint64 k)
{
    return n <= 0 ? 0 : totalUs * (k + 1) / n - totalUs * k / n;
}

// A length split into n parts that add up to it: each part but the last
// `part(k)` long, the last what the others leave.
inline QVector<qint64> splitOf(qint64 totalUs, int n, const std::function<qint64(int k)> &part)
{
    QVector<qint64> parts;
    qint64 given = 0;
    for (int k = 0; k < n; ++k) {
        parts << (k + 1 == n ? totalUs - given : part(k));
        given += parts.last();
    }
    return parts;
}

// The same for parts of those shares of the length (the second of each
// pair), each rounded to the microsecond.
inline QVector<qint64> splitOf(qint64 totalUs, const QList<QPair<int, double>> &shares)
{
    return splitOf(totalUs, int(shares.size()), [totalUs, &shares](int k) {
        return qint64(double(totalUs) * shares.at(k).second + 0.5);
    });
}

class Thread
{
public:
    explicit Thread(Sample::ThreadType type = Sample::MainThread)
        : mType(type)
    {
    }

    Sample::ThreadType type() const { return mType; }
    const QVector<Phase> &phases() const { return mPhases; }
    qint64 length() const { return mEnds.isEmpty() ? 0 : mEnds.constLast(); }

    // A phase of no length is left out, but for an MPI call: a call that
    // returned within the microsecond still counts.
    void add(const Phase &phase)
    {
        if (phase.us < 0 || (phase.us == 0 && !phase.call))
            return;
        mPhases.append(phase);
        mEnds.append(length() + phase.us);
    }

    // Waits at the end (in that phase's stack) until the thread has run
    // `us` microseconds, as a process waits in its last call for the rest.
    void padTo(qint64 us, const Phase &wait)
    {
        Phase rest = wait;
        rest.us = us - length();
        add(rest);
    }

    // The index of the phase running at t, or -1 outside the run.
    int indexAt(qint64 t) const
    {
        if (t < 0 || t >= length())
            return -1;
        return int(std::upper_bound(mEnds.cbegin(), mEnds.cend(), t) - mEnds.cbegin());
    }

    const Phase *at(qint64 t) const
    {
        const int i = indexAt(t);
        return i < 0 ? nullptr : &mPhases.at(i);
    }

    qint64 startOf(int index) const { return index == 0 ? 0 : mEnds.at(index - 1); }

    // Sums `value` of each phase over [from, to), pro rata where a phase
    // lies partly inside.
    double sumBetween(qint64 from, qint64 to, const std::function<double(const Phase &)> &value) const
    {
        double sum = 0;
        for (int i = qMax(0, indexAt(from)); i >= 0 && i < mPhases.size(); ++i) {
            const qint64 start = startOf(i);
            if (start >= to)
                break;
            const qint64 end = mEnds.at(i);
            const qint64 inside = qMin(end, to) - qMax(start, from);
            if (inside > 0)
                sum += value(mPhases.at(i)) * double(inside) / double(end - start);
        }
        return sum;
    }

    // The resident memory at t: each phase that names one reaches it
    // evenly from what the phases before it left.
    qint64 memoryAt(qint64 t, qint64 initial) const
    {
        qint64 before = initial;
        const int last = indexAt(t) < 0 ? int(mPhases.size()) - 1 : indexAt(t);
        for (int i = 0; i <= last; ++i) {
            const Phase &phase = mPhases.at(i);
            if (phase.memoryBytes < 0)
                continue;
            if (i < last || t >= mEnds.at(i))
                before = phase.memoryBytes;
            else
                before += (phase.memoryBytes - before) * (t - startOf(i)) / phase.us;
        }
        return before;
    }

private:
    Sample::ThreadType mType;
    QVector<Phase> mPhases;
    // Where each phase ends, from the thread's start.
    QVector<qint64> mEnds;
};

struct Process
{
    // Threads after the first start with it and run beside it.
    QVector<Thread> threads {Thread(Sample::MainThread)};
    Thread &main() { return threads.first(); }
    const Thread &main() const { return threads.first(); }
};

// The sampler's interval in microseconds, of a run too short to reach its
// sample count.
constexpr qint64 samplerIntervalUs = 20000;

// A whole run: its processes, by rank, on hosts of `ranksPerHost`, sampled
// `samples` times at even intervals.
struct Run
{
    QVector<Process> processes;
    int ranksPerHost = 1;
    int samples = 100;
    // The memory a process holds before its first phase (its program and
    // libraries).
    qint64 initialMemoryBytes = 0;
    // Whether the sampler recorded the MPI calls and the communication
    // matrix (a run that makes none records neither).
    bool recordsCalls = true;
    bool recordsMatrix = false;
    // The buckets of each matrix, as MPI_MATRIX_NUM_BUCKETS in the run's
    // environment sets them; 0 for the sampler's default.
    int matrixBuckets = 0;
    // The OMP_NUM_THREADS the processes were started with (none when
    // empty), which the run records of its environment.
    QString ompNumThreads;

    explicit Run(int ranks = 1)
        : processes(ranks)
    {
    }

    int ranks() const { return int(processes.size()); }

    // As many samples as a sampler taking one every `intervalUs` takes of
    // the run as it stands: the longer the run, the more samples.
    void sampleEvery(qint64 intervalUs = samplerIntervalUs)
    {
        samples = int(qMax<qint64>(1, (lengthUs() + intervalUs / 2) / intervalUs));
    }

    qint64 lengthUs() const
    {
        qint64 longest = 0;
        for (const Process &process : processes)
            for (const Thread &thread : process.threads)
                longest = qMax(longest, thread.length());
        return longest;
    }

    // The sample at the middle of its interval.
    qint64 sampleTime(int s) const
    {
        return (2 * qint64(s) + 1) * lengthUs() / (2 * qint64(qMax(1, samples)));
    }
    qint64 intervalStart(int s) const { return qint64(s) * lengthUs() / qMax(1, samples); }
    qint64 intervalEnd(int s) const { return intervalStart(s + 1); }

    // Seconds the main thread of a rank spends in MPI calls over sample s's
    // interval: none outside MPI, never more than the interval.
    double mpiSecondsOfSample(int s, int rank) const
    {
        return processes.at(rank).main().sumBetween(
                       intervalStart(s), intervalEnd(s),
                       [](const Phase &phase) { return phase.call ? double(phase.us) : 0.0; })
            / 1e6;
    }

    // Bytes a second a rank reads or writes over sample s's interval.
    double fileRateOfSample(int s, int rank, bool written) const
    {
        const qint64 from = intervalStart(s);
        const qint64 to = intervalEnd(s);
        if (to <= from)
            return 0;
        double bytes = 0;
        for (const Thread &thread : processes.at(rank).threads)
            bytes += thread.sumBetween(from, to, [written](const Phase &phase) {
                return double(written ? phase.bytesWritten : phase.bytesRead);
            });
        return bytes * 1e6 / double(to - from);
    }

    qint64 memoryOfSample(int s, int rank) const
    {
        return processes.at(rank).main().memoryAt(sampleTime(s), initialMemoryBytes);
    }

    // Every phase of a rank's threads that is an MPI call.
    template <typename Visit>
    void forEachCall(int rank, Visit visit) const
    {
        for (const Thread &thread : processes.at(rank).threads)
            for (const Phase &phase : thread.phases())
                if (phase.call)
                    visit(*phase.call, phase.us);
    }

    // The run's totals of MPI calls a rank made, microseconds.
    qint64 mpiUs(int rank) const
    {
        qint64 us = 0;
        forEachCall(rank, [&us](const Call &, qint64 length) { us += length; });
        return us;
    }
};

// Makes the calls of each function in `totalsUs` on a rank's main thread
// take that total in all, shared out over them in proportion to the
// lengths the model gave them (evenly when it gave them none): a model
// that matches the ranks' calls as MPI does gives the shape of their waits,
// the recording what they added up to. With `keepLength` the rank's work
// between its calls gives up (or gains) what its calls gain (or give up),
// in proportion to its length, so that the rank stays in step with the
// ranks it was matched with. The rank's other threads stretch alike, so
// that what they do beside a call stays beside it.
inline void keepTotals(Run &run, int rank, const QMap<QString, qint64> &totalsUs, bool keepLength = false)
{
    Process &process = run.processes[rank];
    const QVector<Phase> phases = process.main().phases();
    QVector<qint64> lengths(phases.size());
    for (int i = 0; i < phases.size(); ++i)
        lengths[i] = phases.at(i).us;
    for (auto total = totalsUs.constBegin(); total != totalsUs.constEnd(); ++total) {
        QVector<int> calls;
        qint64 given = 0;
        for (int i = 0; i < phases.size(); ++i)
            if (phases.at(i).call && phases.at(i).call->function == total.key()) {
                calls << i;
                given += phases.at(i).us;
            }
        qint64 before = 0;
        for (int k = 0; k < calls.size(); ++k) {
            const qint64 us = phases.at(calls.at(k)).us;
            lengths[calls.at(k)] = given > 0
                    ? qint64(double(total.value()) * double(before + us) / double(given))
                            - qint64(double(total.value()) * double(before) / double(given))
                    : shareOf(total.value(), calls.size(), k);
            before += us;
        }
    }
    if (keepLength) {
        qint64 gained = 0;
        for (int i = 0; i < phases.size(); ++i)
            gained += lengths.at(i) - phases.at(i).us;
        QVector<int> work;
        qint64 workUs = 0;
        bool started = false;
        for (int i = 0; i < phases.size(); ++i) {
            started = started || phases.at(i).call;
            if (started && !phases.at(i).call && !phases.at(i).sleeping && !phases.at(i).stack.isEmpty()) {
                work << i;
                workUs += phases.at(i).us;
            }
        }
        const qint64 shift = qMin(gained, workUs);
        qint64 before = 0;
        for (const int i : qAsConst(work)) {
            const qint64 us = phases.at(i).us;
            lengths[i] = us
                    - (qint64(double(shift) * double(before + us) / double(workUs))
                       - qint64(double(shift) * double(before) / double(workUs)));
            before += us;
        }
    }
    // Where each phase of the main thread ends, before and after.
    QVector<qint64> oldEnds {0};
    QVector<qint64> newEnds {0};
    Thread main(process.main().type());
    for (int i = 0; i < phases.size(); ++i) {
        Phase phase = phases.at(i);
        phase.us = lengths.at(i);
        main.add(phase);
        oldEnds << oldEnds.constLast() + phases.at(i).us;
        newEnds << newEnds.constLast() + lengths.at(i);
    }
    const auto moved = [&oldEnds, &newEnds](qint64 t) {
        const int i = int(std::upper_bound(oldEnds.cbegin(), oldEnds.cend(), t) - oldEnds.cbegin()) - 1;
        if (i + 1 >= oldEnds.size())
            return newEnds.constLast() + t - oldEnds.constLast();
        const qint64 span = oldEnds.at(i + 1) - oldEnds.at(i);
        return newEnds.at(i) + (newEnds.at(i + 1) - newEnds.at(i)) * (t - oldEnds.at(i)) / qMax<qint64>(1, span);
    };
    process.main() = main;
    for (int t = 1; t < process.threads.size(); ++t) {
        const Thread &old = process.threads.at(t);
        Thread stretched(old.type());
        qint64 start = 0;
        for (const Phase &phase : old.phases()) {
            Phase moving = phase;
            moving.us = moved(start + phase.us) - moved(start);
            start += phase.us;
            stretched.add(moving);
        }
        process.threads[t] = stretched;
    }
}

// MPI_Finalize ends together on every rank's main thread, once the last
// has come, and takes `finalizeUs` there; `stack` is the call's.
inline void finalizeTogether(Run &run, qint64 finalizeUs, const QString &stack)
{
    qint64 last = 0;
    for (const Process &process : qAsConst(run.processes))
        last = qMax(last, process.main().length());
    for (Process &process : run.processes)
        process.main().padTo(last + finalizeUs, mpi(stack, 0, {QStringLiteral("MPI_Finalize")}));
}

// Makes every rank's calls of each function take what the recorded rank's
// took a call, over as many calls as the model makes, the rank's work
// giving up what they gain (the model made the rank last as long as its
// recorded one did); but for the calls that start and end MPI, whose
// lengths the model gives from when the other ranks come.
inline void keepRecordedTotals(Run &run, const ExampleRecording::Command &command)
{
    const QString finalize = QStringLiteral("MPI_Finalize");
    for (int rank = 0; rank < run.ranks(); ++rank) {
        QMap<QString, quint64> made;
        for (const Phase &phase : run.processes.at(rank).main().phases())
            if (phase.call)
                ++made[phase.call->function];
        QMap<QString, qint64> totalsUs;
        const ExampleRecording::Process recorded = command.ranks.value(rank);
        for (auto it = made.constBegin(); it != made.constEnd(); ++it) {
            const ExampleRecording::Calls calls = recorded.calls.value(it.key());
            if (calls.calls && it.key() != finalize && !it.key().startsWith(QLatin1String("MPI_Init")))
                totalsUs.insert(it.key(), qRound64(calls.seconds * 1e6 * double(it.value()) / double(calls.calls)));
        }
        keepTotals(run, rank, totalsUs, true);
    }
}

// The bins of a histogram the sampler keeps: limits that double from
// `unit`, each value in the bin of its own size.
template <typename T>
MPICallHistogram<T> histogram(const QMap<T, quint64> &valueCounts, T unit)
{
    constexpr int bins = 24;
    QVector<T> limits;
    for (int i = 0; i + 1 < bins; ++i)
        limits.append(unit * T(1ull << i));
    QVector<quint64> counts(bins, 0);
    QVector<T> totals(bins, T(0));
    for (auto it = valueCounts.constBegin(); it != valueCounts.constEnd(); ++it) {
        int bin = 0;
        while (bin < limits.size() && it.key() > limits.at(bin))
            ++bin;
        counts[bin] += it.value();
        totals[bin] += T(it.value()) * it.key();
    }
    return MPICallHistogram<T>(limits, counts, totals);
}

// The MPI call statistics of the run, as the sampler counts them on each
// rank: calls, bytes, seconds and their histograms, by function.
inline MpiCallMetrics callMetrics(const Run &run)
{
    MpiCallMetrics job;
    for (int rank = 0; rank < run.ranks(); ++rank) {
        struct Totals
        {
            quint64 calls = 0;
            quint64 sent = 0;
            quint64 received = 0;
            qint64 us = 0;
            QMap<unsigned long long, quint64> sizes;
            QMap<double, quint64> times;
        };
        QMap<QString, Totals> functions;
        run.forEachCall(rank, [&functions](const Call &call, qint64 us) {
            Totals &totals = functions[call.function];
            ++totals.calls;
            totals.sent += call.bytesSent;
            totals.received += call.bytesReceived;
            totals.us += us;
            if (const quint64 size = qMax(call.bytesSent, call.bytesReceived))
                ++totals.sizes[size];
            ++totals.times[double(us) / 1e6];
        });
        MpiCallMetrics bundle(rank);
        for (auto it = functions.constBegin(); it != functions.constEnd(); ++it) {
            const Totals &totals = it.value();
            bundle.addCall(MpiCallMetric(
                    rank, it.key(), SampleValue(qulonglong(totals.calls)),
                    SampleValue(qulonglong(totals.sent)), SampleValue(qulonglong(totals.received)),
                    SampleValue(double(totals.us) / 1e6),
                    totals.sizes.isEmpty() ? MPICallHistogram<unsigned long long>()
                                           : histogram<unsigned long long>(totals.sizes, 1ull),
                    histogram<double>(totals.times, 1e-6)));
        }
        job.merge(bundle);
    }
    return job;
}

// The point-to-point traffic between the ranks: for each rank and each rank
// it sends to, the calls, the bytes and the nanoseconds of those calls.
inline QList<MpiCommMatrixData> commMatrices(const Run &run)
{
    using Pairs = QList<std::tuple<int, int, unsigned long long>>;
    struct Pair
    {
        unsigned long long calls = 0;
        unsigned long long bytes = 0;
        unsigned long long ns = 0;
    };
    QMap<QPair<int, int>, Pair> traffic;
    for (int rank = 0; rank < run.ranks(); ++rank)
        run.forEachCall(rank, [&traffic, rank](const Call &call, qint64 us) {
            if (call.destination < 0)
                return;
            Pair &pair = traffic[{rank, call.destination}];
            ++pair.calls;
            pair.bytes += call.bytesSent;
            pair.ns += quint64(us) * 1000;
        });
    Pairs calls;
    Pairs bytes;
    Pairs ns;
    for (auto it = traffic.constBegin(); it != traffic.constEnd(); ++it) {
        calls.append({it.key().first, it.key().second, it.value().calls});
        if (it.value().bytes)
            bytes.append({it.key().first, it.key().second, it.value().bytes});
        if (it.value().ns)
            ns.append({it.key().first, it.key().second, it.value().ns});
    }
    const auto matrix = [&run](const QString &id, const QString &name, const Pairs &values) {
        unsigned long long largest = 1;
        for (const auto &value : values)
            largest = qMax(largest, std::get<2>(value));
        if (run.matrixBuckets <= 0)
            return MpiCommMatrixData(id, name, largest, std::nullopt, values);
        // The matrix as a profile of that many buckets holds it, read back
        // empty (this process's environment is not the run's) and filled.
        QString xml;
        QXmlStreamWriter writer(&xml);
        writer.writeStartElement(MpiCommMatrixData::xmlName());
        writer.writeAttribute(QStringLiteral("num_lines"), QStringLiteral("0"));
        writer.writeAttribute(QStringLiteral("nb"), QString::number(run.matrixBuckets));
        writer.writeAttribute(QStringLiteral("max_value"), QString::number(largest));
        writer.writeAttribute(QStringLiteral("display_name"), name);
        writer.writeAttribute(QStringLiteral("internal_name"), id);
        writer.writeStartElement(QStringLiteral("comm_mat_absolute"));
        writer.writeAttribute(QStringLiteral("has_data"), QStringLiteral("0"));
        writer.writeEndElement();
        writer.writeEndElement();
        QXmlStreamReader reader(xml);
        reader.readNextStartElement();
        MpiCommMatrixData data;
        QString error;
        if (!data.readXml(reader, &error))
            qFatal("An example matrix of %d buckets: %s", run.matrixBuckets, qPrintable(error));
        for (const auto &value : values)
            data.addComm(std::get<0>(value), std::get<1>(value), std::get<2>(value));
        return data;
    };
    // Short display names, as the sampler gives them: the dialog's details
    // name the matrix in a narrow column.
    return {matrix(QStringLiteral("mpi_comm_num_calls"), QStringLiteral("Calls"), calls),
            matrix(QStringLiteral("mpi_comm_bytes"), QStringLiteral("Bytes"), bytes),
            matrix(QStringLiteral("mpi_comm_time"), QStringLiteral("Time"), ns)};
}

// Sets the generator to sample the run: its processes, threads and
// samples, its length, and what each thread does at each sample's time.
inline void sample(const std::shared_ptr<const Run> &run, ProfileGenerator::Options &options)
{
    options.ranks = run->ranks();
    options.ranksPerHost = run->ranksPerHost;
    options.samples = run->samples;
    options.runtimeMs = (run->lengthUs() + 500) / 1000;
    if (!run->ompNumThreads.isEmpty())
        options.ompNumThreads = {run->ompNumThreads};
    int threads = 1;
    for (const Process &process : run->processes)
        threads = qMax(threads, int(process.threads.size()));
    options.threadsPerRank = threads;
    for (const Process &process : run->processes)
        for (const Thread &thread : process.threads)
            if (thread.type() != Sample::MainThread)
                options.workerType = thread.type();
    options.threadAt = [run](int s, int rank, int thread) -> std::optional<ProfileGenerator::ThreadState> {
        const Process &process = run->processes.at(rank);
        if (thread >= process.threads.size())
            return std::nullopt;
        const Phase *phase = process.threads.at(thread).at(run->sampleTime(s));
        // A phase of no stack: the thread is not there yet (a runtime
        // starts its threads when they are first needed).
        if (!phase || phase->stack.isEmpty())
            return std::nullopt;
        return ProfileGenerator::ThreadState {phase->stack, phase->sleeping, phase->regions};
    };
}

// Adds the bytes each process read and wrote over the run, which the
// sampler records of a program that moves files ("rchar_total",
// "wchar_total").
inline void addFileTotals(const Run &run, ProfilerData &profile)
{
    QVector<quint64> read(run.ranks(), 0);
    QVector<quint64> written(run.ranks(), 0);
    for (int rank = 0; rank < run.ranks(); ++rank)
        for (const Thread &thread : run.processes.at(rank).threads)
            for (const Phase &phase : thread.phases()) {
                read[rank] += phase.bytesRead;
                written[rank] += phase.bytesWritten;
            }
    if (std::all_of(read.cbegin(), read.cend(), [](quint64 bytes) { return bytes == 0; })
        && std::all_of(written.cbegin(), written.cend(), [](quint64 bytes) { return bytes == 0; }))
        return;
    for (const auto &[id, bytes] : {std::pair(QStringLiteral("rchar_total"), read),
                                    std::pair(QStringLiteral("wchar_total"), written)}) {
        ScalarMetric total(0, id, SampleValue(qulonglong(bytes.at(0))));
        for (int rank = 1; rank < run.ranks(); ++rank)
            total.merge(ScalarMetric(rank, id, SampleValue(qulonglong(bytes.at(rank)))));
        profile.addMetric(total);
    }
}

// Whether a rank of the run waited in MPI_Waitsome or MPI_Waitall, whose
// time the sampler cannot give to any one partner and says so beside the
// matrices.
inline bool waitsForMany(const Run &run)
{
    bool used = false;
    for (int rank = 0; rank < run.ranks() && !used; ++rank)
        run.forEachCall(rank, [&used](const Call &call, qint64) {
            used = used || call.function == QLatin1String("MPI_Waitsome")
                || call.function == QLatin1String("MPI_Waitall");
        });
    return used;
}

// Adds what the sampler records of the run's MPI calls, and of its file
// traffic.
inline void addCalls(const Run &run, ProfilerData &profile)
{
    if (run.recordsCalls)
        profile.setMpiCallMetrics(callMetrics(run));
    if (run.recordsMatrix)
        profile.setMpiCommMatrixData(commMatrices(run), 0, waitsForMany(run));
    addFileTotals(run, profile);
}

} // namespace ExampleTimeline
