/*
 * Declares the play answer together with the names under which its run metrics are stored. The
 * same class serves two roles: a process's own answer, made with the long constructor and
 * completed by setters, and a default-made object that collects other answers through
 * mergeResponse(). Either can be written and read as XML, and the getters work alike on a single
 * answer and on a merged one. What a getter returns after merging depends on the rule for that
 * field, so the field comments below name these rules.
 */
#pragma once

#include "common/protocol/responseadaptor.h"
#include "profiler/responses/ompruntime.h"
#include "profiler/samples/countedstrings.h"
#include "profiler/samples/footprintshashtable.h"
#include "profiler/samples/scalarmetric.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

// Names of the run metrics every play answer carries.
extern const char *const METRIC_NUM_SAMPLES;
extern const char *const METRIC_RUNTIME_MS;
extern const char *const METRIC_NUM_MISSING_BACKTRACE;
extern const char *const METRIC_AV_SAMPLE_INTERVAL_NS;
extern const char *const METRIC_CHARS_READ;
extern const char *const METRIC_CHARS_WRITTEN;
extern const char *const METRIC_LUSTRE_CHARS_READ;
extern const char *const METRIC_LUSTRE_CHARS_WRITTEN;
extern const char *const METRIC_NUM_PHDR_CACHE_REBUILDS;
extern const char *const METRIC_NUM_PHDR_CACHE_CHECK_FOR_CHANGES;
extern const char *const METRIC_NUM_DOWNSAMPLES;
extern const char *const METRIC_NUM_SAMPLES_SKIPPED_WHILE_SUSPENDED;
extern const char *const METRIC_NUM_SAMPLES_TAKEN_WHILE_RESUMING;
extern const char *const METRIC_NUM_SAMPLES_TAKEN_IN_TOTAL;
extern const char *const METRIC_NUM_CORES_PER_NODE;
extern const char *const METRIC_NUM_PHYSICAL_CORES_PER_NODE;
extern const char *const METRIC_PEAK_NUM_NON_MAIN_THREADS;
extern const char *const METRIC_NUM_MPI_THREADS;
extern const char *const METRIC_NUM_OMP_THREADS;
extern const char *const METRIC_NUM_OMP_THREADS_WITH_REGIONS;
extern const char *const METRIC_NUM_MONITOR_THREADS;
extern const char *const METRIC_NUM_SPE_EVENT_LINES;
extern const char *const METRIC_NUM_SPE_TABLES;
extern const char *const METRIC_CUDA_RUNTIME_VERSION;
extern const char *const METRIC_ROCM_RUNTIME_VERSION;
extern const char *const METRIC_NUM_GPU_KERNELS_LAUNCHED;
extern const char *const METRIC_MIN_GPU_KERNEL_DURATION;
extern const char *const METRIC_MAX_GPU_KERNEL_DURATION;
extern const char *const METRIC_MEAN_GPU_KERNEL_DURATION;
extern const char *const METRIC_MIN_CUDA_KERNEL_SAMPLING_PERIOD;
extern const char *const METRIC_MAX_CUDA_KERNEL_SAMPLING_PERIOD;

// "lum_play_response": one profiled process's answer to the play command,
// sent when it stops sampling, with what is known about its whole run. The
// session driver merges every rank's answer into a default-made template and
// reads the facts of the job from it.
class ProfilerPlayResponse : public ResponseAdaptor<ProfilerPlayResponse>
{
public:
    // The 31 run metrics, for rank -1 and without values.
    ProfilerPlayResponse();
    // Covers only part of the answer. The stop reason, GPU flags, footprints, node counts, OMP
    // strings and matrix maxima keep their defaults until their setters are called, which has to
    // happen before the answer is written.
    ProfilerPlayResponse(int rank, bool interrupted, int numSamples, qint64 runtimeMs,
                         const QMap<QString, unsigned int> &uncategorisedInstructions,
                         bool mpiThreadMultiple, bool ignoreProfile, bool hasOmpRegions,
                         const QSet<OmpRuntime> &ompRuntimes, const QString &pythonRootScriptname,
                         const QString &architecture, QHash<QString, QString> sharedLibraries);

    // Names and ranks the 31 run metrics; other entries stay.
    void init(int rank);

    int stopReason() const { return mStopReason; }
    void setStopReason(int reason) { mStopReason = reason; }
    bool interrupted() const { return mInterrupted; }

    // An unknown name gives a default-made metric and leaves the map as it is, so the result alone
    // does not tell whether the entry exists.
    ScalarMetric metric(const QString &name) const { return mMetrics.value(name); }
    // Ascending by name.
    QMap<QString, ScalarMetric> allMetrics() const { return mMetrics; }
    void setMetric(const QString &name, const SampleValue &value);
    void setSingleValueCustomMetric(int rank, const QString &name, const SampleValue &value);

    QMap<QString, unsigned int> getUncategorisedInstructions() const { return mUncategorised; }
    QSet<QString> getOmpNumThreadsStrings() const { return mOmpNumThreads; }
    // Adding the same text again has no effect, as the strings form a set.
    void addOmpNumThreadsString(const QString &text) { mOmpNumThreads.insert(text); }

    bool isMPIThreadMultiple() const { return mMpiThreadMultiple; }
    bool gpuProfilingEnabled() const { return mGpuProfilingEnabled; }
    bool cudaUsedByTarget() const { return mCudaUsed; }
    bool rocmUsedByTarget() const { return mRocmUsed; }
    bool hasOmpRegions() const { return mHasOmpRegions; }
    bool ignoreProfile() const { return mIgnoreProfile; }
    void setGpuProfilingEnabled(bool on) { mGpuProfilingEnabled = on; }
    void setCudaUsedByTarget(bool on) { mCudaUsed = on; }
    void setRocmUsedByTarget(bool on) { mRocmUsed = on; }

    QString pythonRootScriptname() const { return mPythonRootScriptname; }
    QString architecture() const { return mArchitecture; }
    bool hasArchitectureInfo() const { return !mArchitecture.isEmpty(); }
    QSet<OmpRuntime> ompRuntimes() const { return mOmpRuntimes; }

    void setFootprintsTable(const FootprintsHashTable &table) { mFootprints = table; }
    // Refers to the member itself: it is valid only as long as this answer lives, and it shows
    // later merges.
    const FootprintsHashTable &getFootprintsTable() const { return mFootprints; }

    // Base name to path; "[multiple locations]" where ranks disagreed.
    QHash<QString, QString> sharedLibraries() const { return mSharedLibraries; }

    // Counts of one node: the text with count 1.
    void setNodeArchitecture(const QString &architecture);
    // Like the architecture setter, drops what was counted before.
    void setNodeCpuId(const QString &cpuId);
    CountedStrings numNodesByArchitecture() const { return mNodesByArchitecture; }
    CountedStrings numNodesByCpuId() const { return mNodesByCpuId; }

    void setMpiCommMatrixMaximum(const QString &name, unsigned long long value);
    unsigned long long mpiCommMatrixMaximum(const QString &name) const;
    // Holds only names that were set, read or merged, whereas the getter for a single name gives 0
    // for the others.
    QMap<QString, unsigned long long> mpiCommMatrixMaximums() const { return mMatrixMaximums; }

    bool useXmlStreamReader() const override { return true; }
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    // Always true. An answer that asks to be ignored gives only its matrix
    // maxima; a template still marked ignored takes the next answer over.
    bool mergeResponse(const Command *command, const ProfilerPlayResponse &other) override;

private:
    // True after merging if it was true in either answer, like the MPI, GPU, CUDA, ROCm and OMP
    // region flags below.
    bool mInterrupted = false;
    // Keyed by metric name; the ordered map is what makes allMetrics() and the written elements
    // ascend by name.
    QMap<QString, ScalarMetric> mMetrics;
    // 0 stands for no reason given, and a merge fills it in only while it is 0.
    int mStopReason = 0;
    // Instruction name to number of occurrences, added up in merges and held at the largest
    // unsigned value.
    QMap<QString, unsigned int> mUncategorised;
    // United in merges, so a text reported by many ranks appears once.
    QSet<QString> mOmpNumThreads;
    bool mMpiThreadMultiple = false;
    bool mGpuProfilingEnabled = false;
    bool mCudaUsed = false;
    bool mRocmUsed = false;
    // Marks an answer whose measurements are to be left out of a merge. It is cleared when such an
    // object takes over an answer that counts.
    bool mIgnoreProfile = false;
    bool mHasOmpRegions = false;
    QSet<OmpRuntime> mOmpRuntimes;
    FootprintsHashTable mFootprints;
    // In a merge, the latest non-empty value replaces this one; the same holds for the
    // architecture.
    QString mPythonRootScriptname;
    QString mArchitecture;
    // Largest value per name over all merged answers, those marked as ignored included.
    QMap<QString, unsigned long long> mMatrixMaximums;
    QHash<QString, QString> mSharedLibraries;
    // Both counters get their element and attribute names in the constructors' initialiser lists,
    // so a new constructor has to name them as well; readXml() finds their elements by these
    // names.
    CountedStrings mNodesByArchitecture;
    CountedStrings mNodesByCpuId;
};
