/*
 * Builds, serialises and merges the answer that sums up a profiled run. The run metrics come from
 * a single list of names, which both constructors and init() walk, so each answer holds the same
 * basic set under the same keys. A process fills in its answer through the long constructor and
 * the setters, writeXml() turns it into attributes followed by child elements, and readXml()
 * restores it by dispatching on the element names. mergeResponse() then folds one answer into
 * another, with a separate rule for each kind of fact: sum, maximum, logical or, union, first
 * value or last value.
 */
#include "profiler/responses/profilerplayresponse.h"

#include "profiler/responses/lumresponsenames.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

// These names serve as keys of mMetrics. The extern declarations in the header give the
// definitions external linkage; without them, const objects at namespace scope would be private to
// this source file.
const char *const METRIC_NUM_SAMPLES = "num_samples";
const char *const METRIC_RUNTIME_MS = "runtime_ms";
const char *const METRIC_NUM_MISSING_BACKTRACE = "num_missing_backtraces";
const char *const METRIC_AV_SAMPLE_INTERVAL_NS = "interval_measured";
const char *const METRIC_CHARS_READ = "rchar_total";
const char *const METRIC_CHARS_WRITTEN = "wchar_total";
const char *const METRIC_LUSTRE_CHARS_READ = "lustre_rchar_total";
const char *const METRIC_LUSTRE_CHARS_WRITTEN = "lustre_wchar_total";
const char *const METRIC_NUM_PHDR_CACHE_REBUILDS = "num_phdr_cache_rebuilds";
const char *const METRIC_NUM_PHDR_CACHE_CHECK_FOR_CHANGES = "num_phdr_cache_check_for_changes";
const char *const METRIC_NUM_DOWNSAMPLES = "num_downsamples";
const char *const METRIC_NUM_SAMPLES_SKIPPED_WHILE_SUSPENDED = "num_samples_skipped_while_suspended";
const char *const METRIC_NUM_SAMPLES_TAKEN_WHILE_RESUMING = "num_samples_taken_while_resuming";
const char *const METRIC_NUM_SAMPLES_TAKEN_IN_TOTAL = "num_samples_taken_in_total";
const char *const METRIC_NUM_CORES_PER_NODE = "num_cores_per_node";
const char *const METRIC_NUM_PHYSICAL_CORES_PER_NODE = "num_physical_cores_per_node";
const char *const METRIC_PEAK_NUM_NON_MAIN_THREADS = "peak_num_non_main_threads_per_process";
const char *const METRIC_NUM_MPI_THREADS = "num_mpi_helper_threads_per_process";
const char *const METRIC_NUM_OMP_THREADS = "num_omp_threads_per_process";
const char *const METRIC_NUM_OMP_THREADS_WITH_REGIONS = "num_omp_threads_with_regions_per_process";
const char *const METRIC_NUM_MONITOR_THREADS = "num_monitor_threads_per_process";
const char *const METRIC_NUM_SPE_EVENT_LINES = "num_spe_event_lines";
const char *const METRIC_NUM_SPE_TABLES = "num_spe_tables";
const char *const METRIC_CUDA_RUNTIME_VERSION = "cuda_runtime_version";
const char *const METRIC_ROCM_RUNTIME_VERSION = "rocm_runtime_version";
const char *const METRIC_NUM_GPU_KERNELS_LAUNCHED = "gpu_num_kernels_launched_per_process";
const char *const METRIC_MIN_GPU_KERNEL_DURATION = "gpu_kernel_duration_ms_min";
const char *const METRIC_MAX_GPU_KERNEL_DURATION = "gpu_kernel_duration_ms_max";
const char *const METRIC_MEAN_GPU_KERNEL_DURATION = "gpu_kernel_duration_ms_mean";
const char *const METRIC_MIN_CUDA_KERNEL_SAMPLING_PERIOD = "cuda_kernel_sampling_period_cycles_min";
const char *const METRIC_MAX_CUDA_KERNEL_SAMPLING_PERIOD = "cuda_kernel_sampling_period_cycles_max";

namespace {

// The run metrics in the order they are made.
const char *const *runMetrics()
{
    // The closing nullptr must stay last, because the loops over this list have no count and stop
    // only there. A name added before it is picked up by both constructors and by init().
    static const char *const names[] = {
            METRIC_NUM_SAMPLES,
            METRIC_RUNTIME_MS,
            METRIC_NUM_MISSING_BACKTRACE,
            METRIC_AV_SAMPLE_INTERVAL_NS,
            METRIC_CHARS_READ,
            METRIC_CHARS_WRITTEN,
            METRIC_LUSTRE_CHARS_READ,
            METRIC_LUSTRE_CHARS_WRITTEN,
            METRIC_NUM_PHDR_CACHE_REBUILDS,
            METRIC_NUM_PHDR_CACHE_CHECK_FOR_CHANGES,
            METRIC_NUM_DOWNSAMPLES,
            METRIC_NUM_SAMPLES_SKIPPED_WHILE_SUSPENDED,
            METRIC_NUM_SAMPLES_TAKEN_WHILE_RESUMING,
            METRIC_NUM_SAMPLES_TAKEN_IN_TOTAL,
            METRIC_NUM_CORES_PER_NODE,
            METRIC_NUM_PHYSICAL_CORES_PER_NODE,
            METRIC_PEAK_NUM_NON_MAIN_THREADS,
            METRIC_NUM_MPI_THREADS,
            METRIC_NUM_OMP_THREADS,
            METRIC_NUM_OMP_THREADS_WITH_REGIONS,
            METRIC_NUM_MONITOR_THREADS,
            METRIC_NUM_SPE_EVENT_LINES,
            METRIC_NUM_SPE_TABLES,
            METRIC_CUDA_RUNTIME_VERSION,
            METRIC_ROCM_RUNTIME_VERSION,
            METRIC_NUM_GPU_KERNELS_LAUNCHED,
            METRIC_MIN_GPU_KERNEL_DURATION,
            METRIC_MAX_GPU_KERNEL_DURATION,
            METRIC_MEAN_GPU_KERNEL_DURATION,
            METRIC_MIN_CUDA_KERNEL_SAMPLING_PERIOD,
            METRIC_MAX_CUDA_KERNEL_SAMPLING_PERIOD,
            nullptr,
    };
    return names;
}

// Stands in for a path when merged answers name different paths for one library. It differs from a
// real path, so once set it survives later merges.
const QString MULTIPLE_LOCATIONS = QStringLiteral("[multiple locations]");

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// Only the exact text "yes" counts. A missing attribute gives an empty value and so reads as
// false, which lets answers without a flag be read as if it were off.
bool isYes(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name) == QLatin1String("yes");
}

} // namespace

ProfilerPlayResponse::ProfilerPlayResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_PLAY)
    , mNodesByArchitecture(QStringLiteral("num_nodes_by_arch"), QStringLiteral("arch"))
    , mNodesByCpuId(QStringLiteral("num_nodes_by_cpuid"), QStringLiteral("cpu"))
{
    // Every template answer starts with the same 31 unvalued metrics: they
    // are made once and shared, so that making an answer costs no more than
    // the other answers do. The first change detaches the copy.
    static const QMap<QString, ScalarMetric> unranked = [] {
        // Each metric is stored under its own name, the same pairing that readXml() keeps when it
        // inserts by metric.name(). Rank -1 marks metrics that belong to no particular rank yet.
        QMap<QString, ScalarMetric> metrics;
        for (const char *const *name = runMetrics(); *name; ++name) {
            const QString key = QLatin1String(*name);
            metrics[key].init(-1, key);
        }
        return metrics;
    }();
    mMetrics = unranked;
}

ProfilerPlayResponse::ProfilerPlayResponse(
        int rank, bool interrupted, int numSamples, qint64 runtimeMs,
        const QMap<QString, unsigned int> &uncategorisedInstructions, bool mpiThreadMultiple,
        bool ignoreProfile, bool hasOmpRegions, const QSet<OmpRuntime> &ompRuntimes,
        const QString &pythonRootScriptname, const QString &architecture,
        QHash<QString, QString> sharedLibraries)
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_PLAY)
    , mInterrupted(interrupted)
    , mUncategorised(uncategorisedInstructions)
    , mMpiThreadMultiple(mpiThreadMultiple)
    , mIgnoreProfile(ignoreProfile)
    , mHasOmpRegions(hasOmpRegions)
    , mOmpRuntimes(ompRuntimes)
    , mPythonRootScriptname(pythonRootScriptname)
    , mArchitecture(architecture)
    , mSharedLibraries(std::move(sharedLibraries))
    , mNodesByArchitecture(QStringLiteral("num_nodes_by_arch"), QStringLiteral("arch"))
    , mNodesByCpuId(QStringLiteral("num_nodes_by_cpuid"), QStringLiteral("cpu"))
{
    // Naming and ranking come first, because the loop below only sets values. Two metrics take
    // theirs from the arguments and the others start at 0: with numSamples 500 and runtimeMs 2000,
    // "num_samples" holds 500, "runtime_ms" holds 2000 and "rchar_total" holds 0 until setMetric()
    // changes it.
    init(rank);
    for (const char *const *name = runMetrics(); *name; ++name) {
        const QString key = QLatin1String(*name);
        if (key == QLatin1String(METRIC_NUM_SAMPLES))
            mMetrics[key].set(SampleValue(numSamples));
        else if (key == QLatin1String(METRIC_RUNTIME_MS))
            mMetrics[key].set(SampleValue(static_cast<long long>(runtimeMs)));
        else
            mMetrics[key].set(SampleValue(0));
    }
}

// The index operator creates an entry that is not there yet, so this works on an empty map as well
// as on a filled one.
void ProfilerPlayResponse::init(int rank)
{
    for (const char *const *name = runMetrics(); *name; ++name) {
        const QString key = QLatin1String(*name);
        mMetrics[key].init(rank, key);
    }
}

// Passes on a value but neither a rank nor a name. It therefore suits metrics that init() has
// prepared; an unknown name would get a default-made entry that has only been given a value.
void ProfilerPlayResponse::setMetric(const QString &name, const SampleValue &value)
{
    mMetrics[name].set(value);
}

// Hands over rank, name and value in one call, so the entry need not have been prepared by init().
// This is the way to add a metric outside the fixed list.
void ProfilerPlayResponse::setSingleValueCustomMetric(int rank, const QString &name,
                                                      const SampleValue &value)
{
    mMetrics[name].init(rank, name, value);
}

void ProfilerPlayResponse::setNodeArchitecture(const QString &architecture)
{
    // Clearing first keeps this a statement about a single node: a second call replaces the
    // earlier architecture instead of adding another one.
    mNodesByArchitecture.clear();
    mNodesByArchitecture[architecture] = 1;
}

void ProfilerPlayResponse::setNodeCpuId(const QString &cpuId)
{
    // As with the architecture, a repeated call replaces the earlier CPU id, so one answer never
    // claims two through this setter.
    mNodesByCpuId.clear();
    mNodesByCpuId[cpuId] = 1;
}

void ProfilerPlayResponse::setMpiCommMatrixMaximum(const QString &name, unsigned long long value)
{
    // Stores the value as given, even if it is smaller than the present one. The larger value is
    // chosen only when answers are merged.
    mMatrixMaximums[name] = value;
}

unsigned long long ProfilerPlayResponse::mpiCommMatrixMaximum(const QString &name) const
{
    // An unknown name gives 0 and adds no entry.
    return mMatrixMaximums.value(name);
}

// Expects the response's start element to be open already. All attributes have to be written
// before the first child element, as the stream writer cannot add them afterwards.
void ProfilerPlayResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("stop_reason"), QString::number(mStopReason));
    writer.writeAttribute(QStringLiteral("interrupted"), yesNo(mInterrupted));
    writer.writeAttribute(QStringLiteral("mpi_thread_multiple"), yesNo(mMpiThreadMultiple));
    writer.writeAttribute(QStringLiteral("gpu_profiling_enabled"), yesNo(mGpuProfilingEnabled));
    writer.writeAttribute(QStringLiteral("cuda_used"), yesNo(mCudaUsed));
    writer.writeAttribute(QStringLiteral("rocm_used"), yesNo(mRocmUsed));
    // This count and the one for the OMP strings only describe the children written further down.
    // readXml() does not look at them; it rebuilds both containers from the elements themselves.
    writer.writeAttribute(QStringLiteral("num_unknown_instructions"),
                          QString::number(mUncategorised.size()));
    writer.writeAttribute(QStringLiteral("num_omp_num_threads_strings"),
                          QString::number(mOmpNumThreads.size()));
    writer.writeAttribute(QStringLiteral("ignore_profile"), yesNo(mIgnoreProfile));
    writer.writeAttribute(QStringLiteral("has_omp_regions"), yesNo(mHasOmpRegions));
    writer.writeAttribute(QStringLiteral("omp_runtime"), ompRuntimeEnumSetToStringList(mOmpRuntimes));
    // Empty texts are left out, and readXml() leaves its field untouched when the attribute is
    // absent, so an empty field stays empty across a round trip into a new object.
    if (!mPythonRootScriptname.isEmpty())
        writer.writeAttribute(QStringLiteral("python_root_scriptname"), mPythonRootScriptname);
    if (!mArchitecture.isEmpty())
        writer.writeAttribute(QStringLiteral("architecture"), mArchitecture);

    // Child elements start here, so any new attribute belongs above this line.
    mNodesByArchitecture.writeXml(writer);
    mNodesByCpuId.writeXml(writer);
    for (const ScalarMetric &metric : mMetrics)
        metric.writeXml(writer);
    for (auto it = mUncategorised.cbegin(); it != mUncategorised.cend(); ++it) {
        writer.writeStartElement(QStringLiteral("unknown_instruction"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("count"), QString::number(it.value()));
        writer.writeEndElement();
    }
    // The set and the library hash below have no fixed order, unlike the maps, so equal answers
    // may list these elements differently.
    for (const QString &text : mOmpNumThreads) {
        writer.writeStartElement(QStringLiteral("omp_num_threads"));
        writer.writeAttribute(QStringLiteral("value"), text);
        writer.writeEndElement();
    }
    for (auto it = mSharedLibraries.cbegin(); it != mSharedLibraries.cend(); ++it) {
        writer.writeStartElement(QStringLiteral("library"));
        writer.writeAttribute(QStringLiteral("basename"), it.key());
        writer.writeAttribute(QStringLiteral("path"), it.value());
        writer.writeEndElement();
    }
    for (auto it = mMatrixMaximums.cbegin(); it != mMatrixMaximums.cend(); ++it) {
        writer.writeStartElement(QStringLiteral("matrix_maximum"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("value"), QString::number(it.value()));
        writer.writeEndElement();
    }
    mFootprints.writeXml(writer);
}

// Fills the object directly while reading, so after a false return it may hold part of the answer
// and should not be used. The reader must stand on the response's start element on entry.
bool ProfilerPlayResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // Copied now, because the reader shows the attributes of the current element only and the loop
    // below moves it on.
    const QXmlStreamAttributes attributes = reader.attributes();
    // A missing or malformed reason becomes 0, the value that mergeResponse() treats as no reason
    // given.
    mStopReason = attributes.value(QStringLiteral("stop_reason")).toInt();
    mInterrupted = isYes(attributes, QStringLiteral("interrupted"));
    mMpiThreadMultiple = isYes(attributes, QStringLiteral("mpi_thread_multiple"));
    mGpuProfilingEnabled = isYes(attributes, QStringLiteral("gpu_profiling_enabled"));
    mCudaUsed = isYes(attributes, QStringLiteral("cuda_used"));
    mRocmUsed = isYes(attributes, QStringLiteral("rocm_used"));
    mIgnoreProfile = isYes(attributes, QStringLiteral("ignore_profile"));
    mHasOmpRegions = isYes(attributes, QStringLiteral("has_omp_regions"));
    if (attributes.hasAttribute(QStringLiteral("python_root_scriptname")))
        mPythonRootScriptname = attributes.value(QStringLiteral("python_root_scriptname")).toString();
    mOmpRuntimes.clear();
    if (attributes.hasAttribute(QStringLiteral("omp_runtime")))
        mOmpRuntimes = ompRuntimeEnumSetFromStringList(
                attributes.value(QStringLiteral("omp_runtime")).toString());
    if (attributes.hasAttribute(QStringLiteral("architecture")))
        mArchitecture = attributes.value(QStringLiteral("architecture")).toString();

    // Emptied so that nothing from before mixes with the children read below. The metrics are not
    // emptied: those in the text replace entries of the same name, and the rest of the prepared
    // set stays. The two node counters must still know their element names after clear(), since
    // the loop compares against xmlName().
    mOmpNumThreads.clear();
    mSharedLibraries.clear();
    mNodesByArchitecture.clear();
    mNodesByCpuId.clear();
    mMatrixMaximums.clear();

    while (Response::readNextStartElement(reader)) {
        // This is a reference and not a copy of the name, so the comparisons are made before a
        // branch moves the reader.
        const QStringRef name = reader.name();
        const QXmlStreamAttributes child = reader.attributes();
        bool ok = true;
        if (name == QLatin1String("metric")) {
            ScalarMetric metric;
            if (!metric.readXml(reader, errorText)) {
                // The general message is used only when the metric left no more exact one, and
                // callers may pass no errorText at all.
                if (errorText && errorText->isNull())
                    *errorText = QCoreApplication::translate("ProfilerPlayResponse",
                                                             "failed to read child metric element");
                return false;
            }
            // If a name occurs twice, the later element replaces the earlier one.
            mMetrics.insert(metric.name(), metric);
        } else if (name == QLatin1String("unknown_instruction")) {
            // A repeated name overwrites the count instead of adding to it; adding up is left to
            // mergeResponse().
            mUncategorised[child.value(QStringLiteral("name")).toString()] =
                    child.value(QStringLiteral("count")).toUInt();
            // The element's end has to be consumed before the loop asks for the next child. The
            // other elements whose data sits in attributes alone are finished in the same way.
            ok = Response::readNextEndElement(reader, QStringLiteral("unknown_instruction"), errorText);
        } else if (name == QLatin1String("omp_num_threads")) {
            mOmpNumThreads.insert(child.value(QStringLiteral("value")).toString());
            ok = Response::readNextEndElement(reader, QStringLiteral("omp_num_threads"), errorText);
        } else if (name == QLatin1String("library")) {
            mSharedLibraries.insert(child.value(QStringLiteral("basename")).toString(),
                                    child.value(QStringLiteral("path")).toString());
            ok = Response::readNextEndElement(reader, QStringLiteral("library"), errorText);
        } else if (name == QLatin1String("footprints_hash_table")) {
            ok = mFootprints.readXml(reader, errorText);
        } else if (name == mNodesByArchitecture.xmlName()) {
            ok = mNodesByArchitecture.readXml(reader, errorText);
        } else if (name == mNodesByCpuId.xmlName()) {
            ok = mNodesByCpuId.readXml(reader, errorText);
        } else if (name == QLatin1String("matrix_maximum")) {
            mMatrixMaximums[child.value(QStringLiteral("name")).toString()] =
                    child.value(QStringLiteral("value")).toULongLong();
            ok = Response::readNextEndElement(reader, QStringLiteral("matrix_maximum"), errorText);
        } else {
            // A newer back end's addition.
            ok = Response::readNextEndElement(reader);
        }
        if (!ok)
            return false;
    }
    // Cut text ends the children too: only a clean end of the answer counts.
    if (reader.hasError()) {
        // A more exact message from a child's reader is kept here too.
        if (errorText && errorText->isNull())
            *errorText = reader.errorString();
        return false;
    }
    return true;
}

bool ProfilerPlayResponse::mergeResponse(const Command *, const ProfilerPlayResponse &other)
{
    // Done before either test of the ignore flags, so that the maxima of ignored answers count on
    // both sides.
    for (auto it = other.mMatrixMaximums.cbegin(); it != other.mMatrixMaximums.cend(); ++it) {
        // A name not seen before starts at 0, so the other's value is taken as it is. With 7 here
        // and 12 there, 12 remains.
        unsigned long long &mine = mMatrixMaximums[it.key()];
        mine = qMax(mine, it.value());
    }
    // Tested before this object's own flag: an ignored answer must not take over a template that
    // is itself still ignored.
    if (other.mIgnoreProfile)
        return true;
    if (mIgnoreProfile) {
        // Values are replaced, not merged, so that these measurements of the ignored answer do not
        // leak into the result. Clearing the flag makes the next answer go through the ordinary
        // merge below.
        mUncategorised = other.mUncategorised;
        mStopReason = other.mStopReason;
        mInterrupted = other.mInterrupted;
        mMetrics = other.mMetrics;
        mOmpNumThreads = other.mOmpNumThreads;
        mMpiThreadMultiple = other.mMpiThreadMultiple;
        mHasOmpRegions = other.mHasOmpRegions;
        mOmpRuntimes = other.mOmpRuntimes;
        mIgnoreProfile = false;
        return true;
    }
    for (auto it = other.mUncategorised.cbegin(); it != other.mUncategorised.cend(); ++it) {
        // Held at the largest count rather than wrapping round.
        unsigned int &mine = mUncategorised[it.key()];
        // The comparison uses the room that is left, because testing the sum itself would come
        // after the wrap. With 32-bit counts, 4294967290 here leaves room for 5, so adding 10
        // gives 4294967295.
        mine = it.value() > std::numeric_limits<unsigned int>::max() - mine
                       ? std::numeric_limits<unsigned int>::max()
                       : mine + it.value();
    }
    // The first reason other than 0 wins: merging answers with 0, 3 and 5 in that order leaves 3.
    // The result thus depends on the order of merging.
    if (mStopReason == 0)
        mStopReason = other.mStopReason;
    mInterrupted = mInterrupted || other.mInterrupted;
    for (auto it = other.mMetrics.cbegin(); it != other.mMetrics.cend(); ++it) {
        // Looked up with find() so that a metric known only to the other answer is copied whole,
        // rank and name included, instead of being merged into a default-made entry.
        auto mine = mMetrics.find(it.key());
        if (mine == mMetrics.end())
            mMetrics.insert(it.key(), it.value());
        else
            mine->merge(it.value());
    }
    mOmpNumThreads.unite(other.mOmpNumThreads);
    mMpiThreadMultiple = mMpiThreadMultiple || other.mMpiThreadMultiple;
    mGpuProfilingEnabled = mGpuProfilingEnabled || other.mGpuProfilingEnabled;
    mCudaUsed = mCudaUsed || other.mCudaUsed;
    mRocmUsed = mRocmUsed || other.mRocmUsed;
    mHasOmpRegions = mHasOmpRegions || other.mHasOmpRegions;
    mOmpRuntimes.unite(other.mOmpRuntimes);
    mFootprints.merge(other.mFootprints);
    // The last non-empty text wins here and for the architecture, the opposite of the stop reason.
    // An answer that lacks the text cannot erase one already known.
    if (!other.mPythonRootScriptname.isEmpty())
        mPythonRootScriptname = other.mPythonRootScriptname;
    if (!other.mArchitecture.isEmpty())
        mArchitecture = other.mArchitecture;
    // Answers with identical libraries skip the walk, which would change nothing.
    if (mSharedLibraries != other.mSharedLibraries) {
        for (auto it = other.mSharedLibraries.cbegin(); it != other.mSharedLibraries.cend(); ++it) {
            // With "/a/libm.so" here and "/b/libm.so" there, the entry becomes the marker. A third
            // answer with "/a/libm.so" differs from the marker, which is then simply written
            // again.
            auto mine = mSharedLibraries.find(it.key());
            if (mine == mSharedLibraries.end())
                mSharedLibraries.insert(it.key(), it.value());
            else if (*mine != it.value())
                *mine = MULTIPLE_LOCATIONS;
        }
    }
    mNodesByArchitecture.merge(other.mNodesByArchitecture);
    mNodesByCpuId.merge(other.mNodesByCpuId);
    return true;
}
