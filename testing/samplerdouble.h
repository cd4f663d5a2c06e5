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
#include "exampleprofiles/backtrace.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QXmlStreamWriter>

#include <memory>

namespace SamplerDouble {

// Stacks read as the examples' profiles read them.
using ProfileGenerator::backtrace;
using ProfileGenerator::frame;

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

    // What each of its threads' samples says of where it ran.
    ThreadContext context() const
    {
        ThreadContext context;
        context.host = name;
        context.rank = rank;
        context.pid = pid;
        context.lcores = lcores;
        context.rcores = rcores;
        return context;
    }
};

// A sample of one rank; "rapl_power", when given, becomes a sample metric.
inline std::unique_ptr<Sample> sample(const Host &host, const QList<Thread> &threads,
                                      double raplPower = -1, qint64 timestamp = 0)
{
    auto result = std::make_unique<Sample>();
    result->backendOnly_setTimestamp(timestamp);
    const ThreadContext context = host.context();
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

// ---- End-of-run answers ----
// The end of a run as the sampler answers it: each function gives one rank's
// answer text (namespace "lum"), written here from the protocol's grammar,
// not by the system's own writers, so that reading them tests the readers.
namespace EndOfRun {

template<typename Body>
QString answer(const QString &name, const Body &body,
               const QList<QPair<QString, QString>> &attributes = {})
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("response"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("rns"), QStringLiteral("lum"));
    writer.writeAttribute(QStringLiteral("mergeAllRequired"), QStringLiteral("yes"));
    for (const auto &attribute : attributes)
        writer.writeAttribute(attribute.first, attribute.second);
    body(writer);
    writer.writeEndElement();
    return text;
}

// One value of one rank, as the statistics element of the answers.
inline void singleValue(QXmlStreamWriter &writer, const QString &name, int rank, qint64 value)
{
    const QString v = QString::number(value);
    writer.writeEmptyElement(QStringLiteral("metric"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("num"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("min"), v);
    writer.writeAttribute(QStringLiteral("max"), v);
    writer.writeAttribute(QStringLiteral("minRank"), QString::number(rank));
    writer.writeAttribute(QStringLiteral("maxRank"), QString::number(rank));
    writer.writeAttribute(QStringLiteral("sum"), v);
    writer.writeAttribute(QStringLiteral("exact"), QStringLiteral("yes"));
    writer.writeAttribute(QStringLiteral("mean"), v);
    writer.writeAttribute(QStringLiteral("var"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("M2"), QStringLiteral("0"));
}

// "lum_send_samples_response": how many samples the rank kept.
inline QString samples(int rank, qint64 count)
{
    return answer(QStringLiteral("lum_send_samples_response"), [&](QXmlStreamWriter &w) {
        singleValue(w, QStringLiteral("num_samples"), rank, count);
    });
}

struct MetricErrorText
{
    QString metricId;
    int errorId = 0;
    QString type = QStringLiteral("metric_error"); // or "metric_warning", ...
    QString message;
};

// "lum_metric_errors_response" of one rank.
inline QString metricErrors(int rank, const QList<MetricErrorText> &errors)
{
    return answer(QStringLiteral("lum_metric_errors_response"), [&](QXmlStreamWriter &w) {
        for (const MetricErrorText &error : errors) {
            w.writeEmptyElement(QStringLiteral("metric_error"));
            w.writeAttribute(QStringLiteral("metric_id"), error.metricId);
            w.writeAttribute(QStringLiteral("error_id"), QString::number(error.errorId));
            w.writeAttribute(QStringLiteral("error_type"), error.type);
            w.writeAttribute(QStringLiteral("message"), error.message);
            w.writeAttribute(QStringLiteral("rank_list"), QString::number(rank));
        }
    });
}

// "lum_send_external_metrics_response" holding bundles given by name, each
// with one entry of the given type; the sampler's own bundles are made by
// their own writers elsewhere.
inline QString externalMetrics(const QStringList &bundleNames, int rank)
{
    return answer(QStringLiteral("lum_send_external_metrics_response"), [&](QXmlStreamWriter &w) {
        for (const QString &bundle : bundleNames) {
            w.writeStartElement(QStringLiteral("metric_bundle"));
            w.writeAttribute(QStringLiteral("bundle_name"), bundle);
            w.writeAttribute(QStringLiteral("num_merged"), QStringLiteral("1"));
            w.writeAttribute(QStringLiteral("lowest_rank"), QString::number(rank));
            w.writeAttribute(QStringLiteral("num_entries"), QStringLiteral("1"));
            w.writeStartElement(QStringLiteral("metric_bundle_entry"));
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("unknown_entry"));
            w.writeAttribute(QStringLiteral("name"), QStringLiteral("x"));
            singleValue(w, QStringLiteral("x"), rank, 1);
            w.writeEndElement();
            w.writeEndElement();
        }
    });
}

// One position of an SPE table: "function@file:line" (see frame()), the
// library and the rank's hits there.
struct SpeHit
{
    QString frame;
    QString library;
    qint64 hits = 0;
};

// "lum_send_position_metric_block_response": one rank's block of one SPE
// table.
inline QString speTableBlock(int rank, int block, const QString &table, const QList<SpeHit> &hits,
                             const QString &bundle = QStringLiteral("spe_position_metric_tables"))
{
    return answer(
            QStringLiteral("lum_send_position_metric_block_response"),
            [&](QXmlStreamWriter &w) {
                w.writeStartElement(QStringLiteral("metric_bundle"));
                w.writeAttribute(QStringLiteral("type"), QStringLiteral("position_metric_table"));
                w.writeAttribute(QStringLiteral("display_name"), table.toUpper());
                w.writeAttribute(QStringLiteral("name"), table);
                w.writeAttribute(QStringLiteral("brief_description"), QStringLiteral("SPE ") + table);
                w.writeAttribute(QStringLiteral("full_description"), QString());
                w.writeAttribute(QStringLiteral("num_entries"), QString::number(hits.size()));
                w.writeAttribute(QStringLiteral("num_merged"), QStringLiteral("1"));
                w.writeAttribute(QStringLiteral("lowest_rank"), QString::number(rank));
                for (const SpeHit &hit : hits) {
                    const Position position = frame(hit.frame);
                    w.writeStartElement(QStringLiteral("metric_bundle_entry"));
                    w.writeAttribute(QStringLiteral("type"),
                                     QStringLiteral("position_metric_table_entry"));
                    if (!position.file.isEmpty())
                        w.writeAttribute(QStringLiteral("file"), position.file.toString());
                    if (!position.function.isEmpty())
                        w.writeAttribute(QStringLiteral("function"), position.function);
                    if (position.line > 0)
                        w.writeAttribute(QStringLiteral("line"), QString::number(position.line));
                    if (!hit.library.isEmpty())
                        w.writeAttribute(QStringLiteral("library"), hit.library);
                    singleValue(w, QStringLiteral("num_hits"), rank, hit.hits);
                    w.writeEndElement();
                }
                w.writeEndElement();
            },
            {{QStringLiteral("bundle_name"), bundle},
             {QStringLiteral("block_number"), QString::number(block)}});
}

// The two end markers: all histogram blocks, all SPE table blocks sent.
inline QString histogramsSent()
{
    return answer(QStringLiteral("lum_send_histograms_response"), [](QXmlStreamWriter &) { });
}
inline QString speTablesSent()
{
    return answer(QStringLiteral("lum_send_spe_tables_response"), [](QXmlStreamWriter &) { });
}

} // namespace EndOfRun

// ---- End-of-run metrics, MPI calls and communication matrices ----
namespace EndOfRun {

// One value of one rank given as its text ("0.25" for a double).
inline void singleValueText(QXmlStreamWriter &writer, const QString &name, int rank,
                            const QString &value)
{
    writer.writeEmptyElement(QStringLiteral("metric"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("num"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("min"), value);
    writer.writeAttribute(QStringLiteral("max"), value);
    writer.writeAttribute(QStringLiteral("minRank"), QString::number(rank));
    writer.writeAttribute(QStringLiteral("maxRank"), QString::number(rank));
    writer.writeAttribute(QStringLiteral("sum"), value);
    writer.writeAttribute(QStringLiteral("exact"), QStringLiteral("yes"));
    writer.writeAttribute(QStringLiteral("mean"), value);
    writer.writeAttribute(QStringLiteral("var"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("M2"), QStringLiteral("0"));
}

// One MPI function of one rank. With small and large counts the entry has
// both histograms, of two bins each: messages up to 1024 bytes and larger,
// calls up to 0.01 s and longer.
struct MpiCallText
{
    QString function;
    qint64 calls = 0;
    qint64 bytesSent = 0;
    qint64 bytesReceived = 0;
    QString seconds = QStringLiteral("0");
    bool histograms = false;
    qint64 small = 0;
    qint64 large = 0;
};

inline void mpiCallHistogram(QXmlStreamWriter &w, const QString &name, const QString &limit,
                             int rank, qint64 small, qint64 large, const QString &smallTotal,
                             const QString &largeTotal)
{
    w.writeStartElement(QStringLiteral("metric_histogram"));
    w.writeAttribute(QStringLiteral("name"), name);
    w.writeAttribute(QStringLiteral("num_bins"), QStringLiteral("2"));
    w.writeAttribute(QStringLiteral("hist_limits"), limit);
    w.writeStartElement(QStringLiteral("hist_bins"));
    singleValue(w, QString(), rank, small);
    singleValue(w, QString(), rank, large);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("bin_totals"));
    singleValueText(w, QString(), rank, smallTotal);
    singleValueText(w, QString(), rank, largeTotal);
    w.writeEndElement();
    w.writeEndElement();
}

inline void mpiCallBundle(QXmlStreamWriter &w, int rank, const QList<MpiCallText> &calls)
{
    w.writeStartElement(QStringLiteral("metric_bundle"));
    w.writeAttribute(QStringLiteral("bundle_name"), QStringLiteral("mpi_call_metrics"));
    w.writeAttribute(QStringLiteral("num_merged"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("lowest_rank"), QString::number(rank));
    w.writeAttribute(QStringLiteral("num_entries"), QString::number(calls.size()));
    for (const MpiCallText &call : calls) {
        w.writeStartElement(QStringLiteral("metric_bundle_entry"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("mpi_call_metric"));
        w.writeAttribute(QStringLiteral("name"), call.function);
        singleValue(w, QStringLiteral("num_calls"), rank, call.calls);
        singleValue(w, QStringLiteral("bytes_sent"), rank, call.bytesSent);
        singleValue(w, QStringLiteral("bytes_recv"), rank, call.bytesReceived);
        singleValueText(w, QStringLiteral("time_secs"), rank, call.seconds);
        if (call.histograms) {
            mpiCallHistogram(w, QStringLiteral("mpi_msg_size_hist"), QStringLiteral("1024"), rank,
                             call.small, call.large, QString::number(call.small * 64),
                             QString::number(call.large * 4096));
            mpiCallHistogram(w, QStringLiteral("mpi_call_time_hist"), QStringLiteral("0.01"),
                             rank, call.small, call.large, QString::number(call.small * 0.001),
                             QString::number(call.large * 0.5));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

// One phase of the sampler's own cost on one rank: its name and the ten
// values, duration first (see SelfProfilePoint).
struct SelfProfileText
{
    QString phase;
    QList<qint64> values;
};

inline void selfProfileBundle(QXmlStreamWriter &w, int rank, const QList<SelfProfileText> &points)
{
    static const char *const names[] = {
            "duration",         "rss_self_initial", "rss_self_delta", "rss_gdb_initial",
            "rss_gdb_delta",    "rss_target_initial", "rss_target_delta", "sys_mem_final",
            "sys_mem_used",     "num_elements"};
    w.writeStartElement(QStringLiteral("metric_bundle"));
    w.writeAttribute(QStringLiteral("bundle_name"), QStringLiteral("self_profile_points"));
    w.writeAttribute(QStringLiteral("num_merged"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("lowest_rank"), QString::number(rank));
    w.writeAttribute(QStringLiteral("num_entries"), QString::number(points.size()));
    for (const SelfProfileText &point : points) {
        w.writeStartElement(QStringLiteral("metric_bundle_entry"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("self_profile_point"));
        w.writeAttribute(QStringLiteral("name"), point.phase);
        for (int i = 0; i < 10; ++i)
            singleValue(w, QLatin1String(names[i]), rank, point.values.value(i));
        w.writeEndElement();
    }
    w.writeEndElement();
}

// "lum_send_external_metrics_response" of one rank with its MPI calls and
// its self-profile points.
inline QString endOfRunBundles(int rank, const QList<MpiCallText> &calls,
                               const QList<SelfProfileText> &points)
{
    return answer(QStringLiteral("lum_send_external_metrics_response"), [&](QXmlStreamWriter &w) {
        mpiCallBundle(w, rank, calls);
        selfProfileBundle(w, rank, points);
    });
}

// One node's communication matrix: bucketed rows (source rank to bucket
// index to a rank list such as "1-3,7") and the exact store, runs of
// destinations [first, end) of a source that share a value. hasStore false
// writes no store at all.
struct MatrixText
{
    QString internalName;
    QString displayName;
    unsigned long long maxValue = 0;
    int buckets = 20;
    QList<QPair<int, QList<QPair<int, QString>>>> lines;
    bool hasStore = true;
    struct Run
    {
        int source;
        int first;
        int end;
        unsigned long long value;
    };
    QList<Run> store;
};

inline void commMatrix(QXmlStreamWriter &w, const MatrixText &matrix)
{
    w.writeStartElement(QStringLiteral("comm_mat_data"));
    w.writeAttribute(QStringLiteral("num_lines"), QString::number(matrix.lines.size()));
    w.writeAttribute(QStringLiteral("nb"), QString::number(matrix.buckets));
    w.writeAttribute(QStringLiteral("max_value"), QString::number(matrix.maxValue));
    w.writeAttribute(QStringLiteral("display_name"), matrix.displayName);
    w.writeAttribute(QStringLiteral("internal_name"), matrix.internalName);
    for (const auto &line : matrix.lines) {
        w.writeStartElement(QStringLiteral("line"));
        w.writeAttribute(QStringLiteral("nb"), QString::number(line.second.size()));
        w.writeAttribute(QStringLiteral("src"), QString::number(line.first));
        for (const auto &bucket : line.second) {
            w.writeEmptyElement(QStringLiteral("b"));
            w.writeAttribute(QStringLiteral("v"), QString::number(bucket.first));
            w.writeAttribute(QStringLiteral("p"), bucket.second);
        }
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("comm_mat_absolute"));
    w.writeAttribute(QStringLiteral("has_data"), matrix.hasStore ? QStringLiteral("1")
                                                                 : QStringLiteral("0"));
    if (matrix.hasStore) {
        QMap<int, QList<MatrixText::Run>> bySource;
        for (const MatrixText::Run &run : matrix.store)
            bySource[run.source].append(run);
        w.writeStartElement(QStringLiteral("comm_mat_unbucketed"));
        w.writeAttribute(QStringLiteral("nr"), QString::number(bySource.size()));
        for (auto source = bySource.cbegin(); source != bySource.cend(); ++source) {
            w.writeStartElement(QStringLiteral("s"));
            w.writeAttribute(QStringLiteral("r"), QString::number(source.key()));
            w.writeAttribute(QStringLiteral("nr"), QString::number(source->size()));
            for (const MatrixText::Run &run : *source) {
                w.writeEmptyElement(QStringLiteral("d"));
                w.writeAttribute(QStringLiteral("s"), QString::number(run.first));
                w.writeAttribute(QStringLiteral("e"), QString::number(run.end));
                w.writeAttribute(QStringLiteral("v"), QString::number(run.value));
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
}

// "lum_send_mpi_comm_matrix_data_response" of one node; announced below 0
// announces the matrices given.
inline QString commMatrices(const QList<MatrixText> &matrices, int unsupportedCommunicator = 0,
                            const QString &waitsomeOrWaitall = QStringLiteral("no"),
                            int announced = -1)
{
    return answer(
            QStringLiteral("lum_send_mpi_comm_matrix_data_response"),
            [&](QXmlStreamWriter &w) {
                for (const MatrixText &matrix : matrices)
                    commMatrix(w, matrix);
            },
            {{QStringLiteral("num_matrices"),
              QString::number(announced < 0 ? matrices.size() : announced)},
             {QStringLiteral("unsupported_communicator"), QString::number(unsupportedCommunicator)},
             {QStringLiteral("waitsome_or_waitall_used"), waitsomeOrWaitall}});
}

} // namespace EndOfRun

} // namespace SamplerDouble
