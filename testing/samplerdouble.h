#pragma once

// A stand-in for the profiler's sampler: builds per-rank samples through the
// back end's building interface from compact stack texts and writes them with
// the system's own writer, for golden texts, benchmark data and tests.
//
// A stack reads from the outermost frame in, as a call path does:
//   "main@a.c:3;solve@a.c:20;MPI_Recv"
// Each frame is a function, optionally "@file:line" (or "@file" for no line).
// The library of a frame can follow a '!': "MPI_Recv!libmpi.so".
//
// Header only, so that the sample tests and benchmarks need nothing beyond
// the samples library.

#include "profiler/samples/lumxmlnames.h"
#include "profiler/samples/sample.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QXmlStreamWriter>

#include <memory>

namespace SamplerDouble {

inline Position frame(const QString &text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return Position(text, QString(), -1, -1, 0);
    const QString where = text.mid(at + 1);
    const int colon = where.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return Position(text.left(at), where, -1, -1, 0);
    return Position(text.left(at), where.left(colon), where.mid(colon + 1).toInt(), -1, 0);
}

// A thread root (no position) with one chain of frames below it; the caller
// owns it.
inline LUMPSVModelItem *backtrace(const QString &stack)
{
    auto *root = new LUMPSVModelItem;
    BaseLUMPSVModelItem *parent = root;
    if (stack.isEmpty())
        return root;
    for (const QString &part : stack.split(QLatin1Char(';'))) {
        const int bang = part.indexOf(QLatin1Char('!'));
        const QString library = bang < 0 ? QString() : part.mid(bang + 1);
        parent = new LUMPSVModelItem(parent, frame(bang < 0 ? part : part.left(bang)), library);
    }
    return root;
}

// One sampled thread of a sample.
struct Thread
{
    QString stack;
    int tid = 0;
    Sample::ThreadType type = Sample::PThread;
    quint64 cpuTime = 0;
    bool sleeping = false;
    quint64 footprint = 0;
    QMap<QString, qint64> metrics;
};

// Where the sample's threads ran.
struct Host
{
    QString name = QStringLiteral("node1");
    int rank = 0;
    int pid = 100;
    quint32 lcores = 4;
    quint32 rcores = 2;
};

// A sample of one rank; "rapl_power", when given, becomes a sample metric.
inline std::unique_ptr<Sample> sample(const Host &host, const QList<Thread> &threads,
                                      double raplPower = -1, qint64 timestamp = 0)
{
    auto result = std::make_unique<Sample>();
    result->backendOnly_setTimestamp(timestamp);
    ThreadContext context;
    context.host = host.name;
    context.rank = host.rank;
    context.pid = host.pid;
    context.lcores = host.lcores;
    context.rcores = host.rcores;
    QSet<int> live;
    for (const Thread &thread : threads) {
        result->backendOnly_addThread(backtrace(thread.stack), thread.tid, context,
                                      InstructionQuery(), thread.type, thread.cpuTime,
                                      thread.sleeping);
        if (thread.footprint != 0)
            result->backendOnly_setFootprintHash(thread.tid, thread.footprint);
        for (auto it = thread.metrics.constBegin(); it != thread.metrics.constEnd(); ++it)
            result->backendOnly_setThreadMetric(thread.tid, it.key(), it.value());
        live.insert(thread.tid);
    }
    result->backendOnly_setLiveThreads(live);
    if (raplPower >= 0)
        result->setMetric(METRIC_RAPL_POWER, SampleValue(raplPower));
    return result;
}

// Random stacks for benchmark data: paths of the given depth picked from a
// fixed number of distinct paths. The generator is the caller's, so that a
// run can be repeated.
class StackSource
{
public:
    StackSource(int paths, int depth, QRandomGenerator *random)
        : m_random(random)
    {
        for (int p = 0; p < paths; ++p) {
            QStringList frames;
            for (int d = 0; d < depth; ++d) {
                // Paths share their outer frames, as real programs do.
                const int branch = d < depth / 2 ? p % 4 : p;
                frames.append(QStringLiteral("f%1_%2@src%3.c:%4")
                                  .arg(d)
                                  .arg(branch)
                                  .arg(branch % 7)
                                  .arg(10 + d));
            }
            m_paths.append(frames.join(QLatin1Char(';')));
        }
    }

    const QString &next() { return m_paths.at(int(m_random->bounded(quint32(m_paths.size())))); }
    const QStringList &paths() const { return m_paths; }

private:
    QRandomGenerator *m_random;
    QStringList m_paths;
};

inline QString write(const QList<const Sample *> &samples)
{
    QString text;
    QXmlStreamWriter writer(&text);
    for (const Sample *s : samples)
        s->writeXml(writer);
    return text;
}

} // namespace SamplerDouble
