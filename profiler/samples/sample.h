#pragma once

#include "common/utils/compactset.h"
#include "profiler/samples/gpuprofilepsvmodelitem.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/metrichistogram.h"
#include "profiler/samples/scalarmetric.h"
#include "profiler/samples/scalarmetricspsvmodelitem.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <functional>

class Exception;
class MetricDefinitions;
class QXmlStreamReader;
class QXmlStreamWriter;

// Where a sampled thread ran.
struct ThreadContext
{
    int rank = -1;
    int pid = 0;
    quint32 lcores = 0; // logical cores of the host
    quint32 rcores = 0; // real cores of the host
    QString host;
};

// The instruction a thread was executing, as the back end names it; stored
// and copied, never interpreted or written.
struct InstructionQuery
{
    QString text;
    bool flag = false;
};

// One sampled time slice of the job, or of the part one host or one set of
// ranks gave: the merged CPU call tree, the GPU kernel and memory-transfer
// trees, the statistics of every metric over the ranks, the unwinder's error
// codes, and before the per-host merge one call tree per sampled thread.
//
// <sample new="1" num_hosts="2" ignore_sample="false" ...root attributes...>
//   <node>..</node>*
//   <gpu-profile ...>..</gpu-profile>          (when the GPU tree has children)
//   <gpu_mem_psv ...>..</gpu_mem_psv>          (likewise)
//   <live_threads><![CDATA[4,7,9]]></live_threads>
//   <unw_err code="3" count="1"/>*
//   <metric name=".." .../>*
//   <thread type="main|pthread|openmp|other" tid=".." host=".." pid=".."
//           rank=".." lcores=".." rcores=".." cputime=".." sleep="yes|no"
//           footprint=".." ...root attributes...>
//     <node>..</node>* <metric .../>*
//   </thread>*
// </sample>
// Children may come in any order when read. Time stamp and rank, the
// threads' instructions and allocated CPU times are not written.
class Sample
{
    Q_DECLARE_TR_FUNCTIONS(Sample)

public:
    // Stored by text; values only grow at the end.
    enum ThreadType : int {
        MainThread = 0,
        PThread = 1,
        OpenMpThread = 2,
    };

    class ThreadSample
    {
    public:
        ThreadSample();
        ThreadSample(const QSharedPointer<LUMPSVModelItem> &psvModel, int tid,
                     const ThreadContext &context, const InstructionQuery &instruction,
                     ThreadType threadType, quint64 cpuTime, bool sleeping);

        QSharedPointer<LUMPSVModelItem> psvModel() const { return m_psvModel; }
        int tid() const { return m_tid; }
        ThreadType threadType() const { return m_threadType; }
        const ThreadContext &context() const { return m_context; }
        const InstructionQuery &instruction() const { return m_instruction; }
        QMap<QString, ScalarMetric> &metrics() { return m_metrics; }
        const QMap<QString, ScalarMetric> &metrics() const { return m_metrics; }
        quint64 cpuTime() const { return m_cpuTime; }
        quint64 allocatedCpuTime() const { return m_allocatedCpuTime; }
        bool isSleeping() const { return m_sleeping; }
        quint64 footprintHash() const { return m_footprintHash; }
        bool isMainThread() const { return m_threadType == MainThread; }

        // The building interface of the back end.
        void setCpuTime(quint64 value) { m_cpuTime = value; }
        // Adds to what was allocated before.
        void setAllocatedCpuTime(quint64 value) { m_allocatedCpuTime += value; }
        void setInstruction(const InstructionQuery &instruction) { m_instruction = instruction; }
        void setFootprintHash(quint64 value) { m_footprintHash = value; }
        void setThreadMetric(int rank, const QString &name, qint64 value);
        // Throws Exception* 21006 for a value beyond the signed range.
        void setThreadMetric(int rank, const QString &name, quint64 value);
        // Only for a thread filed under an id it did not come with.
        void setTid(int tid) { m_tid = tid; }

        void writeXml(QXmlStreamWriter &writer) const;
        bool readXml(QXmlStreamReader &reader, QString *error);

    private:
        // Reads the same element from its bytes, field by field.
        friend class SampleByteReader;

        QSharedPointer<LUMPSVModelItem> m_psvModel;
        int m_tid = 0;
        ThreadType m_threadType = PThread;
        ThreadContext m_context;
        InstructionQuery m_instruction;
        QMap<QString, ScalarMetric> m_metrics;
        quint64 m_cpuTime = 0;
        quint64 m_allocatedCpuTime = 0;
        bool m_sleeping = false;
        quint64 m_footprintHash = 0;
    };

    // The members that copies take over one by one.
    struct DefaultCopyMembers
    {
        qint64 timestamp = -1;
        QMap<QString, ScalarMetric> metrics;
        QMap<int, int> unwindErrors;
        QSet<int> liveThreads;
        int numHosts = 0;
        int newCount = -1;
        int rank = -1;
    };

    Sample();
    // With an entry for every metric of the catalogue's time domain.
    Sample(const MetricDefinitions &definitions, int rank);
    // A deep copy; the thread samples keep no metrics, allocated CPU time or
    // footprint.
    Sample(const Sample &other);
    // A shallow copy sharing the trees; a repeat has new count 0, else 1.
    Sample(const Sample &source, bool repeat);
    Sample &operator=(const Sample &) = delete;
    virtual ~Sample();

    void init(const MetricDefinitions &definitions, int rank);

    // Throw Exception* 21007 when the tree is null.
    virtual LUMPSVModelItem *psv() const;
    GpuProfilePSVModelItem *gpuPsv() const;
    virtual ScalarMetricsPSVModelItem *gpuMemPsv() const;
    void setGpuPsvModel(GpuProfilePSVModelItem *node);
    void setGpuMemPsvModel(ScalarMetricsPSVModelItem *node);

    int numHosts() const { return m_defaults.numHosts; }
    bool isRepeat() const { return m_defaults.newCount == 0; }
    bool hasTimestamp() const { return m_defaults.timestamp != -1; }
    bool hasThreadBacktraces() const { return !m_threadSamples.isEmpty(); }
    void clearThreadBacktraces() { m_threadSamples.clear(); }
    bool ignore() const { return m_ignore; }
    void setIgnore(bool ignore) { m_ignore = ignore; }
    const QMap<int, ThreadSample> &threadSamples() const { return m_threadSamples; }
    int newCount() const { return m_defaults.newCount; }

    bool metricExists(const QString &name) const { return m_defaults.metrics.contains(name); }
    bool metricDefined(const QString &name) const;
    // Created for the sample's rank when absent.
    ScalarMetric &metric(const QString &name);
    // Null when absent; the sample is left as it is.
    const ScalarMetric *findMetric(const QString &name) const;
    QStringList getMetricNames() const { return m_defaults.metrics.keys(); }
    // Every statistic by name, for walks over all of them.
    const QMap<QString, ScalarMetric> &metricMap() const { return m_defaults.metrics; }
    void setMetric(const QString &name, const SampleValue &value);
    // A code counts once per sample; counts add up only by merging.
    void addLibunwindErrorCode(int code);
    QMap<int, int> allUnwindErrors() const { return m_defaults.unwindErrors; }

    void setHistograms(const SampleHistogram &histograms);
    SampleHistogram histogram() const;
    // SAMPLER_NUM_HISTOGRAM_BINS when it is a positive number, else 20.
    static int requestedNumberOfHistogramBins();

    static QString threadTypeToString(ThreadType type);
    static ThreadType threadTypeFromString(const QString &text);
    static ThreadType threadTypeFromString(const QStringRef &text);

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);
    QString toString() const;

    // The building interface of the back end.
    void backendOnly_addThread(LUMPSVModelItem *psvModel, int tid, const ThreadContext &context,
                               const InstructionQuery &instruction, ThreadType threadType,
                               quint64 cpuTime, bool sleeping);
    void backendOnly_setTimestamp(qint64 timestamp) { m_defaults.timestamp = timestamp; }
    qint64 backendOnly_getTimestamp() const { return m_defaults.timestamp; }
    int backendOnly_rank() const { return m_defaults.rank; }
    bool backendOnly_hasSampleForThread(int tid) const { return m_threadSamples.contains(tid); }
    QSet<int> backendOnly_sampledTids() const;
    ThreadType backendOnly_threadType(int tid) const;
    bool backendOnly_isSleeping(int tid) const;
    quint64 backendOnly_cpuTime(int tid) const;
    quint64 backendOnly_getAllocatedCpuTime(int tid) const;
    InstructionQuery backendOnly_instruction(int tid) const;
    QList<InstructionQuery> backendOnly_instructions() const;
    QSharedPointer<LUMPSVModelItem> backendOnly_mutablePsvModel(int tid);
    QSharedPointer<ScalarMetricsPSVModelItem> backendOnly_mutableGpuMemPsvModel()
    {
        return m_gpuMemPsvModel;
    }
    QSet<int> backendOnly_liveThreads() const { return m_defaults.liveThreads; }
    void backendOnly_setLiveThreads(const QSet<int> &threads) { m_defaults.liveThreads = threads; }
    void backendOnly_setCpuTime(int tid, quint64 value);
    void backendOnly_addAllocatedCpuTime(int tid, quint64 value);
    void backendOnly_setInstruction(int tid, const InstructionQuery &instruction);
    void backendOnly_setFootprintHash(int tid, quint64 value);
    void backendOnly_setThreadMetric(int tid, const QString &name, qint64 value);
    void backendOnly_setThreadMetric(int tid, const QString &name, quint64 value);
    void backendOnly_calculateHistograms(int numBins,
                                         const QMap<QString, SampleValueRange> &ranges);

    // Adds another sample of the same time slice.
    void merge(const Sample &other);
    // Turns one host's thread samples into per-core data: a thread per core,
    // chosen at random by CPU time, running threads first. Returns the
    // metrics of the chosen threads that pass the rank filter, in core order.
    // Throws Exception* 21008, with the sample unchanged, when a chosen
    // thread ran on another host than the first, and 21010, the same, when
    // memory runs out. Virtual so that a test can stand in a merge that
    // leaves backtraces behind.
    virtual QList<QMap<QString, ScalarMetric>> mergeThreadSamples(const QString &hostName,
                                                                  const CompactSet<int> &ranks);
    // One host's samples converted as mergeThreadSamples converts them one
    // after the other: the same results in sample order, the same draws of
    // the generator, the same exception and the same states after it. The
    // cores are drawn in sample order, the conversions run on several
    // threads. Only for samples convertsTogether accepts.
    static QVector<QList<QMap<QString, ScalarMetric>>>
    mergeThreadSamplesTogether(const QList<Sample *> &samples, const QString &hostName,
                               const CompactSet<int> &ranks);
    // Samples of this class, none of them null, whose call trees are their
    // own (shallow copies share them), so that their conversions do not
    // meet.
    static bool convertsTogether(const QList<Sample *> &samples);
    // Shares "rapl_power" among the running threads by CPU time, as line
    // metrics of their innermost frames.
    void approximateEnergyUsagePerThread(const QSet<int> &tids);

private:
    // Write and read the same element as bytes, field by field.
    friend class SampleByteWriter;
    friend class SampleByteReader;

    // The threads that one conversion gives the cores, in core order.
    struct CoreDraw
    {
        QVector<const ThreadSample *> threads;
        QList<int> tids;
    };
    // What the draw reads of the thread samples, gathered beforehand (on
    // any thread) so that the draws, which run in sample order on one
    // thread, touch nothing else.
    struct CoreCandidates;
    CoreCandidates coreCandidates() const;
    // The two halves of mergeThreadSamples for a sample with thread
    // samples: the draw throws 21008 and changes nothing, the conversion
    // reads nothing of other samples.
    CoreDraw drawCores(const QString &hostName) const;
    static CoreDraw drawCores(const QString &hostName, CoreCandidates candidates);
    // The thread samples go to *spent when given, for the caller to free.
    QList<QMap<QString, ScalarMetric>> convertDrawn(const CoreDraw &draw,
                                                   const CompactSet<int> &ranks, bool energy,
                                                   QMap<int, ThreadSample> *spent);
    // No conversion, whatever cores it draws, would throw.
    bool convertsWithoutError(const CompactSet<int> &ranks) const;
    // ENERGY_METRIC_LEVEL asks for shares per function.
    static bool energyPerFunction();

    // The thread sample of the id, created under it when absent.
    ThreadSample &threadSampleFor(int tid);
    // The shares by the statistics given, into the trees that treeFor gives
    // for the threads.
    void approximateEnergyUsage(
        const QList<int> &tids, const QMap<QString, ScalarMetric> &metrics,
        const std::function<LUMPSVModelItem *(const ThreadSample &)> &treeFor) const;
    // What a merge that ran out of memory throws; the sample converting
    // then is left as it was.
    static Exception *mergeFailed(const QString &hostName);
    static QVector<QList<QMap<QString, ScalarMetric>>>
    convertTogether(const QList<Sample *> &samples, const QString &hostName,
                    const CompactSet<int> &ranks);

    QSharedPointer<LUMPSVModelItem> m_psvModel;
    QSharedPointer<GpuProfilePSVModelItem> m_gpuPsvModel;
    QSharedPointer<ScalarMetricsPSVModelItem> m_gpuMemPsvModel;
    QMap<int, ThreadSample> m_threadSamples;
    DefaultCopyMembers m_defaults;
    bool m_ignore = false;
};

Q_DECLARE_METATYPE(Sample)
