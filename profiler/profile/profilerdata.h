#pragma once

#include "common/utils/labelledlisting.h"
#include "common/utils/position.h"
#include "debugger/logbook/iosummary.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/categories/datascope.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/metricerror.h"
#include "profiler/metrics/targetprocessor.h"
#include "profiler/profile/optimisationremarksfilecache.h"
#include "profiler/profile/optimisationremarksmodels.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/responses/mpicommmatrixdata.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/samples/countedstrings.h"
#include "profiler/samples/footprintshashtable.h"
#include "profiler/samples/linemetrics.h"
#include "profiler/samples/ompruntime.h"
#include "profiler/samples/scalarmetric.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class BackgroundTaskProgress;
class BaseLUMPSVModelItem;
class Exception;
class FootprintCategoryPhylum;
class LibraryTabModel;
class MetricModel;
class SampleMetricIndex;
class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSampleGpuPSVModelRootItem;
class MultiSamplePSVModelProgress;
class MultiSamplePSVModelRootItem;
class ProjectFilesIndex;
class ProfileLoadProgress;
class ProgressObject;
class PSVModelItem;
class ProfileReader;
class QIODevice;
class QXmlStreamReader;
class RegionsCategorisationPolicy;
class Sample;
class SourceLinesCacheReceiver;

// What building a merged tree reads of the settings and of the project
// files index, taken together on the GUI thread before the build, so that a
// build on a worker reads neither. Made empty it holds the settings'
// defaults and no index.
struct MergedTreeContext
{
    ExternalCodeContext external;
    // The share of the hits below which a node's children are grouped.
    double insignificantNodeThreshold = defaultInsignificantNodeThreshold();

    // The settings and the answers of the index (may be null) now.
    static MergedTreeContext take(ProjectFilesIndex *index);
    static double defaultInsignificantNodeThreshold();
};

// One profile: the samples of one profiled run with its whole-run metrics,
// metric definitions and errors, the run's metadata and the side tables
// gathered at its end. Built by the session driver (the gathering
// constructor, the setters and one addSample per sample) or by the profile
// reader (the default constructor and the same setters), then only read.
// It owns its samples and deletes them with itself.
class ProfilerData : public QObject
{
    Q_OBJECT

public:
    // The values of these enumerations are stored as integers.
    enum SamplerStopType { SamplerRanToEnd = 0, SamplerStoppedEarly = 1 };
    enum SamplerType { SharedSampler = 0, StaticSampler = 1 };
    enum WrapperType { PrecompiledWrapper = 0, SharedWrapper = 1, StaticWrapper = 2 };
    enum GpuProfilingStatus { GpuProfilingEnabled = 0, GpuProfilingDisabled = 1 };
    enum CudaPcSamplingMode { CudaPcSamplingOn = 0, CudaPcSamplingOff = 1 };
    enum CudaMemcpyAnalysisMode { CudaMemcpyAnalysisOn = 0, CudaMemcpyAnalysisOff = 1 };
    enum CudaUsedStatus { CudaUsed = 0, CudaNotUsed = 1 };
    enum RocmUsedStatus { RocmUsed = 0, RocmNotUsed = 1 };
    enum OmpRegionsUsedStatus {
        OmpRegionsUsed = 0,
        OmpRegionsNotUsed = 1,
        OmpRegionsUncertain = 2
    };
    // Which compiler remarks are written with the profile: 0 for a freshly
    // gathered run, 1 when a window saves a profile or a log is converted, 2
    // for every remark.
    enum WriteMode { WriteGatheredRun = 0, WriteSavedProfile = 1, WriteAllRemarks = 2 };
    Q_ENUM(WriteMode)

    using MetricErrorTable = QMap<QString, QMap<MetricError::ErrorType, QMap<int, MetricError>>>;

    // The format version a new profile is written in, and the oldest format
    // whose readers read it.
    static const int CURRENT_LUM_FILE_VERSION = 16;
    static const int OLDEST_COMPATIBLE_LUM_FILE_VERSION = 16;

    ProfilerData();
    ProfilerData(int numSamples, const QString &target, const QDateTime &targetLastModified,
                 int numTargetProcs, int numNodes, const QDateTime &jobStartTime,
                 unsigned int samplerStartOffset, const QDateTime &jobEndTime,
                 SamplerStopType stopType, const QString &notes, SamplerType samplerType,
                 WrapperType wrapperType, const MetricDefinitions &metricDefinitions,
                 const QString &hostname, const QSet<QString> &ompNumThreads,
                 GpuProfilingStatus gpuProfilingStatus, CudaPcSamplingMode pcSampling,
                 CudaMemcpyAnalysisMode memcpyAnalysis, CudaUsedStatus cudaStatus,
                 RocmUsedStatus rocmStatus, const IOSummary &ioSummary,
                 OmpRegionsUsedStatus ompRegionsStatus, const QSet<OmpRuntime> &ompRuntimes,
                 const QString &pythonRootScriptname, QHash<QString, QString> sharedLibraries);
    ~ProfilerData() override;

    ProfilerData(const ProfilerData &) = delete;
    ProfilerData &operator=(const ProfilerData &) = delete;

    // ---- Readers beyond the call that started them (profilework.h) ----
    // Kept by the reader itself while it may read the profile.
    void addReader(ProfileReader *reader);
    void removeReader(ProfileReader *reader);
    // Has every reader finish (a worker is cancelled, waited for and has
    // taken its result), so that the profile can go; the owner calls it
    // first (so does the destructor).
    void finishWork();
    bool hasWork() const { return !readers.isEmpty(); }

    // ---- The profile file ----
    // A new profile read from the file (plain or gzipped XML, through the
    // portal), or null after reporting the failure or the cancel on the
    // progress object. Both may be null.
    static ProfilerData *createFromFile(const QString &path, ProgressObject *progress,
                                        bool (*cancelled)());
    // Reads one "profile" document into this empty profile; false with the
    // reason in error (may be null; a reason already there stands) on a
    // document it cannot read to its end. Polls cancelled between samples.
    virtual bool readXml(QXmlStreamReader &reader, QString *error, bool (*cancelled)());
    // Builds the document, frames it and writes it through the portal; false
    // after a warning when it could not. The mode selects the compiler
    // remarks written.
    Q_INVOKABLE bool writeToFile(const QString &path, WriteMode mode) const;
    // createFromFile on a thread of its own, so that the calling thread's
    // events keep flowing: the progress object gets its reports queued on
    // its own thread (it may be deleted before the load ends: what follows
    // goes nowhere then), the cancel function is
    // asked from the worker, and done runs on the context's thread with the
    // new profile (moved to that thread, done's to own) or null. A profile
    // whose context went first is deleted; without a context done gets null
    // at once and nothing loads.
    static void createFromFileInBackground(const QString &path, ProgressObject *progress,
                                           bool (*cancelled)(), QObject *context,
                                           std::function<void(ProfilerData *)> done);
    // The whole file at path through the portal; false after a warning.
    static bool writeViaPortal(const QString &path, const QByteArray &data);
    // The XML document of the profile; empty when the XML writer could not
    // finish it.
    QByteArray toXml(WriteMode mode) const;
    // The document onto the device; false when the writer could not finish
    // it (the device refused bytes), what was written being a cut document.
    bool writeXml(QIODevice *device, WriteMode mode) const;

    // ---- Building ----
    // Takes the sample over; samples come in time order.
    void addSample(Sample *sample);

    // What adding a sample reads from its trees. Gathered beforehand, on the
    // thread that parsed the sample, it makes adding the sample cheap.
    struct SampleTraits
    {
        struct FileLines
        {
            QString file;
            QVector<int> lines; // in the order first met
        };
        QVector<Position> entryFunctions; // main-function nodes, first of each
        QVector<FileLines> files; // in the order first met
        bool hasLineMetrics = false;
        bool hasEnergyLineMetrics = false;
        bool hasPowerLineMetrics = false;
        bool hasOmpRegions = false;
        bool hasMultipleThreads = false;
    };
    static SampleTraits sampleTraits(const Sample &sample);
    // As addSample(sample), with the sample's traits already gathered.
    void addSample(Sample *sample, const SampleTraits &traits);
    // Stores a defined metric under its name; an undefined one is ignored.
    void addMetric(const ScalarMetric &metric);

    void setCommandLine(const QString &text) { commandLine = text; }
    void setPrologue(QList<QPair<QString, QString>> lines) { prologue = std::move(lines); }
    void setDebugFileSet(const QSet<QString> &files) { m_debugFileSet = files; }
    void setMetricErrors(const MetricErrorTable &errors) { metricErrors = errors; }
    void setArchitectureInfo(const QString &arch, TargetProcessor::Enum processor);
    void setNumNodesByArchitecture(const CountedStrings &counts);
    void setNumNodesByCpuId(const CountedStrings &counts);
    // Sorted in code-unit order. The value of a variable whose name marks a
    // secret (PASSWORD, PASSWD, SECRET or TOKEN in it, or ending in _KEY,
    // _PWD or CREDENTIALS, in any case) is kept as "***", so no profile stores
    // or shows it; the name stays.
    void setLaunchEnvironment(const QStringList &environment);
    void setThreadAffinityData(const ThreadAffinityData &data) { m_threadAffinityData = data; }
    // The rank count of the rank-set text, or numTargetProcs for no text.
    void setProfiledRanks(const QString &ranks);
    // Also builds the footprint categories over the stored table afresh.
    void setFootprintTable(const FootprintsHashTable &table);
    void setMpiCallMetrics(const MpiCallMetrics &callMetrics) { mpiCallMetrics = callMetrics; }
    // Adds the table's positions to the file sets, then the table.
    void appendSpePositionMetricTables(const PositionMetricTable &table);
    // Each matrix replaces the one of its internal name; the others stay.
    void setMpiCommMatrixData(const QList<MpiCommMatrixData> &matrices, int unsupportedCommunicator,
                              bool mpiWaitsomeOrWaitallUsed);

    // "API_TOKEN=x" as "API_TOKEN=***"; other texts unchanged.
    static QString maskSecretValue(const QString &nameAndValue);
    static bool isSecretVariableName(const QString &name);

    // ---- Accessors ----
    int numSamples() const { return samples.size(); }
    QString target() const { return m_target; }
    QDateTime targetLastModified() const { return m_targetLastModified; }
    int numTargetProcs() const { return m_numTargetProcs; }
    int numNodes() const { return m_numNodes; }
    QDateTime jobStartTime() const { return m_jobStartTime; }
    QDateTime jobEndTime() const { return m_jobEndTime; }
    unsigned int samplerStartOffset() const { return m_samplerStartOffset; }
    bool samplerStoppedEarly() const { return m_samplerStoppedEarly; }
    bool precompiledWrapperUsed() const { return m_precompiledWrapperUsed; }
    QList<Position> entryFunctionPositions() const { return m_entryFunctionPositions; }
    bool hasMultipleThreads() const { return m_hasMultipleThreads; }
    bool hasLineMetrics() const { return m_hasLineMetrics; }
    bool hasEnergyLineMetrics() const { return m_hasEnergyLineMetrics; }
    bool hasPowerLineMetrics() const { return m_hasPowerLineMetrics; }
    bool cudaUsed() const { return m_cudaUsed; }
    bool rocmUsed() const { return m_rocmUsed; }
    bool cudaPcSamplingEnabled() const { return m_cudaPcSamplingEnabled; }
    bool cudaMemcpyAnalysisEnabled() const { return m_cudaMemcpyAnalysisEnabled; }
    QStringList launchEnvironment() const { return m_launchEnvironment; }
    const ThreadAffinityData &threadAffinityData() const { return m_threadAffinityData; }
    QHash<QString, QString> sharedLibraries() const { return m_sharedLibraries; }
    QSet<OmpRuntime> ompRuntimes() const { return m_ompRuntimes; }
    CountedStrings numNodesByArchitecture() const { return m_numNodesByArchitecture; }
    CountedStrings numNodesByCpuId() const { return m_numNodesByCpuId; }
    QSet<QString> profileFileSet() const { return m_profileFileSet; }
    QSet<QString> debugFileSet() const { return m_debugFileSet; }
    QString pythonRootScriptname() const { return m_pythonRootScriptname; }
    QString sourceLumFile() const { return m_sourceLumFile; }

    int getNumberOfProfiledRanks() const { return numberOfProfiledRanks; }
    int getLumFileVersion() const { return lumFileVersion; }
    QString getCreateVersion() const { return createVersion; }
    QString getCommandLine() const { return commandLine; }
    QString getNotes() const { return notes; }
    QString getHostname() const { return hostname; }
    QString getProfiledRanks() const { return profiledRanks; }
    QList<QPair<QString, QString>> getPrologue() const { return prologue; }
    bool isNotesEmpty() const { return notes.isEmpty(); }
    bool isSamplerStaticallyLinked() const { return samplerStaticallyLinked; }
    bool isMpiWrapperStaticallyLinked() const { return mpiWrapperStaticallyLinked; }
    // Not a number for a profile without samples (0 / 0).
    double averageCoresPerProcess() const;
    double averageActiveCoresPerProcess() const;
    double maxAvgCoresPerProc() const { return m_maxAvgCoresPerProc; }
    double maxAvgActiveCoresPerProc() const { return m_maxAvgActiveCoresPerProc; }
    bool gpuUsed() const { return m_cudaUsed || m_rocmUsed; }
    bool gpuProfilingEnabled() const { return gpuProfilingStatus == GpuProfilingEnabled; }
    bool hasOmpRegions() const { return ompRegionsUsedStatus == OmpRegionsUsed; }
    bool isOmpRegionDetectionUncertain() const
    {
        return ompRegionsUsedStatus == OmpRegionsUncertain;
    }
    // The profile can feed the summary report.
    bool isYardstickCompatible() const { return lumFileVersion > 1; }
    QSet<QString> ompNumThreads() const { return m_ompNumThreads; }
    const IOSummary &getIOSummary() const { return ioSummary; }
    const MetricDefinitions &getMetricDefinitions() const { return metricDefinitions; }
    MetricErrorTable getMetricsErrors() const { return metricErrors; }
    FootprintsHashTable &getFootprintsHashTable() { return footprintsHashTable; }
    bool hasThreadAffinityData() const { return m_threadAffinityData.isValid(); }
    MpiCallMetrics getMpiCallMetrics() const { return mpiCallMetrics; }
    const SpePositionMetricTables &getSpePositionMetricTables() const
    {
        return spePositionMetricTables;
    }
    bool hasSpeTables() const { return !spePositionMetricTables.isNull(); }
    QSharedPointer<FootprintCategoryPhylum> getFootprintCategories() { return footprintCategories; }
    bool hasMpiCommMatrixData() const { return !m_mpiCommMatrixData.isEmpty(); }
    // In ascending order of internal name.
    QList<MpiCommMatrixData> mpiCommMatrixData() const { return m_mpiCommMatrixData.values(); }
    std::optional<MpiCommMatrixData> mpiCommMatrixData(const QString &name) const;
    int getUnsupportedCommunicator() const { return unsupportedCommunicator; }
    bool isMpiWaitsomeOrWaitallUsed() const { return mpiWaitsomeOrWaitallUsed; }
    // Copies of the samples under the metatype "Sample", in order.
    QVariantList samplesAsVariantList() const;

    // ---- Merged call trees ----
    // Each is the caller's, or null: cancelled through the progress object,
    // or an exception reported through reportException.
    // The out-parameters may be null; only the results asked for are built.
    // Built on a worker, a tree is given the settings and the project files
    // index's answers taken on the GUI thread (MergedTreeContext::take).
    MultiSamplePSVModelRootItem *mergedPSVModel(const MergedTreeContext &context,
                                                DataScope::Enum scope, int coresPerProcess,
                                                int first, int last,
                                                MultiSamplePSVModelRootItem **ompRegionTree,
                                                MultiSamplePSVModelRootItem **functionsTree,
                                                LibraryTabModel **libraryModel,
                                                const RegionsCategorisationPolicy *policy,
                                                MultiSamplePSVModelProgress *progress) const;
    // For the summary report: no files index (the context's answers are not
    // asked), regions or scaling. A profile whose file named its entry
    // function gives a warning and null; so does a cancelled progress.
    MultiSamplePSVModelRootItem *
    mergedPSVModelWithoutSourceInfo(const MergedTreeContext &context, DataScope::Enum scope,
                                    int first, int last,
                                    MultiSamplePSVModelProgress *progress = nullptr) const;
    // The GPU kernel and memory-transfer trees of the range, restructured
    // with the context's threshold.
    // A sample without a GPU tree is reported through reportException.
    MultiSampleGpuPSVModelRootItem *mergedGpuPSVModel(const MergedTreeContext &context, int first,
                                                      int last,
                                                      MultiSamplePSVModelProgress *progress) const;
    MultiSampleGpuMemoryTransferPSVModelRootItem *
    mergedGpuMemPSVModel(const MergedTreeContext &context, int first, int last,
                         MultiSamplePSVModelProgress *progress) const;

    // ---- Run summary ----
    // The run summary as labelled lines, texts never shortened.
    QString metadataSummary() const;
    QString metadataSummary(LabelledListing::Format format) const;
    QString metadataSummary(int maxWidth, LabelledListing::Format format) const;
    LabelledListing::Listing metadataListing() const;
    // Emits metadataLoaded with the run summary.
    void announceMetadata() const;

    // ---- Source lines ----
    // Reads the text of every sampled line in the background and hands the
    // cache to the receiver when done; a later call replaces the receiver
    // and stops the earlier read. Null, starting nothing, without an index.
    BackgroundTaskProgress *createSourceLinesCache(ProjectFilesIndex *index,
                                                   SourceLinesCacheReceiver *receiver);
    // The task parameters createSourceLinesCache sends.
    QVariantMap sourceLinesTaskParameters(ProjectFilesIndex *index) const;
    // Where the index finds the profile's source files now, in the order of
    // the files the task reads; a recorded path stands for one not found.
    QStringList sourceLinesLocalFiles(ProjectFilesIndex *index) const;

    // ---- Compiler remarks ----
    // Makes a model for every source file of the profile; each relays its
    // finished remarks as optimisationRemarkModelPopulated.
    void populateOptimisationRemarkModels();
    // The model of one source file, made on first request; null when the
    // profile carries remarks and none for this file.
    QSharedPointer<OptimisationRemarksModel> optimisationRemarksModel(const QString &path);
    bool hasEmbeddedCompilerRemarks() const;

    // ---- Warnings ----
    // Where the profile's warnings go (a failed write, a tree it cannot
    // build): the main window sets a message box; until then they are
    // logged.
    using WarningHook = std::function<void(const QString &text)>;
    static void setWarningHook(WarningHook hook);
    static void warning(const QString &text);

    // ---- Queries ----
    // The metric, or an undefined one after reporting code 22002; never
    // throws.
    const ScalarMetric &metric(const QString &id) const;
    ScalarMetric getMetricOrEmpty(const QString &id) const;
    QStringList metricNames() const { return metrics.keys(); }
    bool hasMetric(const QString &id) const { return metrics.contains(id); }
    bool hasDefinedMetric(const QString &id) const;
    bool hasMetricNoErrors(const QString &id) const;
    bool hasSampledMetric(const QString &id) const;
    bool hasSampledMetricNoErrors(const QString &id) const;
    bool metricFromSamplesIsDefined(const QString &id) const;
    // The index must be valid.
    const ScalarMetric &getMetricAt(const QString &id, int index) const;
    // As getMetricAt, but null where the sample has no such metric, which
    // getMetricAt would add to it.
    const ScalarMetric *findMetricAt(const QString &id, int index) const;
    // The message under the smallest error type and rank; null when none.
    QString getFirstMetricError(const QString &id) const;
    // The series of the metric over the samples first to last; null when
    // the definitions do not know the id. Owned by the parent, or the caller.
    MetricModel *metricModel(const QString &id, QObject *parent, int first, int last) const;

    // The active-core line metrics of every node of the range, by position.
    SampleLineMetrics lineMetrics(int first, int last) const;

    QDateTime samplerStartTime() const;
    QDateTime samplerEndTime() const;
    quint64 getSampledRuntimeMs() const;
    qint64 averageSampleDurationMs() const;
    // Milliseconds from the start of sampling to the start of the sample.
    qint64 timeAt(int index) const;
    // The sample that covers the time; none in a profile without samples.
    std::optional<int> sampleIndexAt(long long ms) const;

    // Cores one process typically keeps busy; cached until addSample.
    int guessNumCoresPerProcess() const;
    int maxNumCoresPerProcess() const;

    // "0", the one value, or "[[4], [8]]".
    QString formatOmpNumThreads() const;
    // Node counts by CPU family name.
    CountedStrings numNodesByCpuFamily() const;

public slots:
    // New build directories for the compiler reports: listed again when
    // they differ.
    void buildDirectoriesChanged(const QStringList &dirs);
    // The end of the source-lines read: the cache for the receiver, when the
    // read succeeded and the receiver still exists.
    void receiveReadSourceLinesFinished(QVariant result, bool success);

signals:
    // The exception lives only during the emission.
    void reportException(Exception *exception) const;
    void metadataLoaded(QString summary) const;
    // A compiler remarks model made by populateOptimisationRemarkModels is
    // ready.
    void optimisationRemarkModelPopulated();

private:
    // createFromFile reporting through a guard made where the progress
    // object was known to live.
    static ProfilerData *loadFromFile(const QString &path, const ProfileLoadProgress &progress,
                                      bool (*cancelled)());
    // Fields that share their name with an accessor carry the prefix m_;
    // the others are named as the profile's readers and writers name them.
    void addFilesToSet(const PositionMetricTable &table);
    void clampRange(int &first, int &last) const;
    // Appends to positions the main-function nodes at or below node that are
    // reached without passing a thread entry point or a partial trace, each
    // position once, in the order of the tree.
    static void findEntryFunctions(const BaseLUMPSVModelItem *node, QVector<Position> &positions);
    // Where the merged tree of all samples puts the entry point of a file
    // that named only its entry function; empty when it cannot be built.
    Position entryPointInSamples(ProjectFilesIndex *index, const Position &entry) const;
    // Runs the build of a merged tree: null when it throws (reported) or
    // the progress object was cancelled.
    template<typename Root, typename Build>
    Root *builtTree(MultiSamplePSVModelProgress *progress, Build build) const;

    bool readAllSamplesXml(QXmlStreamReader &reader, int, int expected, QString *error,
                           bool (*cancelled)());
    bool readOmpNumThreadsXml(QXmlStreamReader &reader, QString *error);
    bool readOmpMetadata(QXmlStreamReader &reader, QString *error);
    bool readLumBuildInfoXml(QXmlStreamReader &reader, QString *error);
    bool readLumArchitectureInfoXml(QXmlStreamReader &reader, QString *error);
    bool readGpuProfilingXml(QXmlStreamReader &reader, QString *error);
    bool readFilesXml(QXmlStreamReader &reader, QString *error, bool (*cancelled)());
    bool readLibrariesXml(QXmlStreamReader &reader, QString *error, bool (*cancelled)());
    bool readLaunchEnvironmentXml(QXmlStreamReader &reader, QString *error);
    bool readCompilerRemarksXml(QXmlStreamReader &reader, QString *error);
    bool readMpiCommsMatrixXml(QXmlStreamReader &reader, QString *error);
    bool readTopLevelElement(QXmlStreamReader &reader, int expectedSamples, QString *error,
                             bool (*cancelled)(), bool *metricDefinitionsRead);
    bool loadInstalledMetricDefinitions(QString *error);
    SampleValue maxRuntimeMs() const;

    QList<Sample *> samples;
    QString m_target;
    QDateTime m_targetLastModified;
    int m_numTargetProcs = 0;
    int m_numNodes = 0;
    QDateTime m_jobStartTime;
    QDateTime m_jobEndTime;
    unsigned int m_samplerStartOffset = 0;
    bool m_samplerStoppedEarly = false;
    double coresPerProcessSum = 0;
    double m_maxAvgCoresPerProc = 0;
    double activeCoresPerProcessSum = 0;
    double m_maxAvgActiveCoresPerProc = 0;
    QMap<QString, ScalarMetric> metrics;
    QSet<QString> m_profileFileSet;
    QSet<QString> m_debugFileSet;
    QHash<QString, QSet<int>> sampledLinesByFile;
    QString createVersion;
    QString createBuildId;
    QString createBuildDate;
    QString createBinaryType;
    int lumFileVersion = -1;
    QString systemArch;
    TargetProcessor::Enum processorType = TargetProcessor::Unknown;
    QString notes;
    bool samplerStaticallyLinked = false;
    bool mpiWrapperStaticallyLinked = false;
    bool m_precompiledWrapperUsed = false;
    QString hostname;
    QList<Position> m_entryFunctionPositions;
    bool legacyEntryFunction = false;
    bool m_hasMultipleThreads = false;
    bool m_hasLineMetrics = false;
    bool m_hasEnergyLineMetrics = false;
    bool m_hasPowerLineMetrics = false;
    mutable int cachedCoresPerProcess = -1;
    // Made on the first metric series asked for and again when samples came
    // since; shared, so that a series being read keeps the one it read.
    std::shared_ptr<const SampleMetricIndex> sampleMetricIndex() const;
    mutable std::shared_ptr<const SampleMetricIndex> m_sampleMetricIndex;
    mutable std::mutex m_sampleMetricIndexLock;
    ScalarMetric emptyMetric;
    MetricErrorTable metricErrors;
    MetricDefinitions metricDefinitions;
    QList<QPair<QString, QString>> prologue;
    QString commandLine;
    QSet<QString> m_ompNumThreads;
    QSet<OmpRuntime> m_ompRuntimes;
    IOSummary ioSummary;
    mutable QString m_sourceLumFile;
    GpuProfilingStatus gpuProfilingStatus = GpuProfilingDisabled;
    bool m_cudaPcSamplingEnabled = false;
    bool m_cudaMemcpyAnalysisEnabled = false;
    bool m_cudaUsed = false;
    bool m_rocmUsed = false;
    OmpRegionsUsedStatus ompRegionsUsedStatus = OmpRegionsUncertain;
    QString profiledRanks;
    int numberOfProfiledRanks = 0;
    FootprintsHashTable footprintsHashTable;
    QString m_pythonRootScriptname;
    QHash<QString, QString> m_sharedLibraries;
    CountedStrings m_numNodesByArchitecture {QStringLiteral("num_nodes_by_arch"),
                                             QStringLiteral("arch")};
    CountedStrings m_numNodesByCpuId {QStringLiteral("num_nodes_by_cpuid"), QStringLiteral("cpu")};
    QStringList m_launchEnvironment;
    OptimisationRemarksModels optimisationRemarksModels;
    OptimisationRemarksFileCache optimisationRemarksFileCache;
    ThreadAffinityData m_threadAffinityData;
    MpiCallMetrics mpiCallMetrics;
    SpePositionMetricTables spePositionMetricTables;
    QMap<QString, MpiCommMatrixData> m_mpiCommMatrixData;
    int unsupportedCommunicator = 0;
    bool mpiWaitsomeOrWaitallUsed = false;
    QSharedPointer<FootprintCategoryPhylum> footprintCategories;
    QPointer<SourceLinesCacheReceiver> sourceLinesCacheReceiver;
    QList<ProfileReader *> readers;
};
