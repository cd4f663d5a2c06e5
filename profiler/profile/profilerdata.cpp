/*
 * Fills and summarises one run's profile: samples arrive one at a time with traits drawn from
 * their call trees, and the totals, file sets and flags are kept current as each is added.
 * Gathering the traits is a static step that touches no profile state, so it can run on a parsing
 * thread, while merging them into the profile changes shared members and takes no lock. The rank
 * count must be settled before the first sample, because each sample's core figures are divided by
 * the count in force at that moment. Registered readers are made to finish before the samples they
 * may be reading are deleted. The remaining setters store side tables, masking secret values in
 * the launch environment before they are kept.
 */
#include "profiler/profile/profilerdata.h"

#include "common/launch/portalutils.h"
#include "common/launch/systeminfo.h"
#include "common/portal/portal.h"
#include "common/utils/compactset.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/profile/profilework.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"

#include <algorithm>
#include <vector>

namespace {

// The metric ids the per-line energy and power flags look for.
const QString RAPL_ENERGY = QStringLiteral("rapl_energy");
const QString RAPL_POWER = QStringLiteral("rapl_power");

// Beyond this many announced samples the list grows as they arrive.
const int MAX_RESERVED_SAMPLES = 1 << 20;

// Gives null for a null or plain node. The plain test has to come before the static_cast, which is
// valid only for nodes derived from BaseLUMPSVModelItem.
const LUMPSVModelItem *asProfilerNode(const PSVModelItem *node)
{
    if (!node || node->isPlainPSVModelItem())
        return nullptr;
    return static_cast<const BaseLUMPSVModelItem *>(node)->asLUMPSVModelItem();
}

// Equal function, file text, line, column and address.
bool samePosition(const Position &a, const Position &b)
{
    return a.line == b.line && a.column == b.column && a.address == b.address
        && a.function == b.function && a.file.toString() == b.file.toString();
}

// A set of (file text storage, line) pairs, open addressing in one array:
// a sample has a node per pair or more, and a set node per pair would cost
// an allocation each.
class SeenFileLines
{
public:
    SeenFileLines() : mSlots(64) {}

    // True when the pair was not in the set before.
    bool insert(const QChar *key, int line)
    {
        // Keeps at least a quarter of the slots free: 64 slots hold 48 pairs, and the next call
        // finds 49 * 4 = 196 > 192 and doubles the table. The test runs before the lookup, so a
        // pair already present can trigger the growth too.
        if ((mCount + 1) * 4 > int(mSlots.size()) * 3)
            grow();
        return place(key, line);
    }

private:
    // The used flag marks an occupied slot, so no key or line value has to be reserved to mean
    // empty.
    struct Slot
    {
        const QChar *key = nullptr;
        int line = 0;
        bool used = false;
    };

    size_t indexOf(const QChar *key, int line) const
    {
        // Multiplying carries information upwards only, and the mask below keeps the low bits, so
        // the shift folds high bits back down. Without it, aligned pointers, whose low bits are
        // alike, would crowd into few slots.
        quint64 h = quint64(quintptr(key)) * 0x9E3779B97F4A7C15ull;
        h ^= quint64(quint32(line)) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        // Masking equals a modulo only because the table's length is a power of two.
        return size_t(h) & (mSlots.size() - 1);
    }

    bool place(const QChar *key, int line)
    {
        // Linear probing that wraps at the end of the table. It terminates because insert and grow
        // leave free slots, and nothing is ever removed, so the first free slot proves the pair
        // absent.
        for (size_t i = indexOf(key, line);; i = (i + 1) & (mSlots.size() - 1)) {
            Slot &slot = mSlots[i];
            if (!slot.used) {
                slot = {key, line, true};
                ++mCount;
                return true;
            }
            // Keys are compared as addresses, not as text: equal file names in two buffers count
            // as two keys.
            if (slot.key == key && slot.line == line)
                return false;
        }
    }

    void grow()
    {
        // After the swap, old holds the previous slots and mSlots the doubled, empty table. Every
        // pair must be placed again because its index depends on the table's length, and the count
        // restarts at zero because place counts each one.
        std::vector<Slot> old(mSlots.size() * 2);
        old.swap(mSlots);
        mCount = 0;
        for (const Slot &slot : old) {
            if (slot.used)
                place(slot.key, slot.line);
        }
    }

    std::vector<Slot> mSlots; // a power of two long
    int mCount = 0;
};

// True when either the active-core or the main-thread metrics of the node define the id.
bool lineMetricsDefine(const LUMPSVModelItem *node, const QString &id)
{
    return node->activeCoreLineMetrics().metricDefined(id)
        || node->mainThreadLineMetrics().metricDefined(id);
}

// The portal's answer comes first, if it is valid and not Unknown, then the architecture recorded
// in the metric definitions, and last that of this build from sc_arch.
QString currentSystemArch(const MetricDefinitions &definitions)
{
    Portal *portal = Portal::getInstance();
    if (portal && portal->utils()) {
        const Maybe<SystemInfo> info = portal->utils()->getSystemInfo();
        if (info.isValid() && info.value().getTargetArchitecture() != SystemInfo::Unknown)
            return SystemInfo::targetArchitectureToString(info.value().getTargetArchitecture());
    }
    if (definitions.hasArchitectureInfo())
        return definitions.getSystemArch();
    return sc_arch();
}

bool profileHasMultipleThreads(const ProfilerData *profile)
{
    return profile->hasMultipleThreads();
}

// The words follow the selected profile's threads through this answer; it
// is in place whenever a profile can exist, since this file makes them.
[[maybe_unused]] const bool multipleThreadsQuerySet
    = (LUMNomenclature::setMultipleThreadsQuery(&profileHasMultipleThreads), true);

} // namespace

ProfilerData::ProfilerData() = default;

// Stamps the profile with this program's version, build and current file format. The profiled rank
// count starts out as numTargetProcs and stays so until setProfiledRanks gives another. The
// reservation is only a hint: -5 announced samples reserve none, 5000000 reserve 1048576, and the
// list still grows past that.
ProfilerData::ProfilerData(int numSamples, const QString &target,
                           const QDateTime &targetLastModified, int numTargetProcs, int numNodes,
                           const QDateTime &jobStartTime, unsigned int samplerStartOffset,
                           const QDateTime &jobEndTime, SamplerStopType stopType,
                           const QString &notes, SamplerType samplerType, WrapperType wrapperType,
                           const MetricDefinitions &metricDefinitions, const QString &hostname,
                           const QSet<QString> &ompNumThreads,
                           GpuProfilingStatus gpuProfilingStatus, CudaPcSamplingMode pcSampling,
                           CudaMemcpyAnalysisMode memcpyAnalysis, CudaUsedStatus cudaStatus,
                           RocmUsedStatus rocmStatus, const IOSummary &ioSummary,
                           OmpRegionsUsedStatus ompRegionsStatus,
                           const QSet<OmpRuntime> &ompRuntimes, const QString &pythonRootScriptname,
                           QHash<QString, QString> sharedLibraries)
    : m_target(target)
    , m_targetLastModified(targetLastModified)
    , m_numTargetProcs(numTargetProcs)
    , m_numNodes(numNodes)
    , m_jobStartTime(jobStartTime)
    , m_jobEndTime(jobEndTime)
    , m_samplerStartOffset(samplerStartOffset)
    , m_samplerStoppedEarly(stopType != SamplerRanToEnd)
    , createVersion(sc_version())
    , createBuildId(QString::fromUtf8(Version::VCS_COMMIT_ID))
    , createBuildDate(QString::fromUtf8(Version::COMPILATION_DATETIME))
    , createBinaryType(Version::buildhostArchOsVersion())
    , lumFileVersion(CURRENT_LUM_FILE_VERSION)
    , systemArch(currentSystemArch(metricDefinitions))
    , notes(notes)
    , samplerStaticallyLinked(samplerType == StaticSampler)
    , mpiWrapperStaticallyLinked(wrapperType == StaticWrapper)
    , m_precompiledWrapperUsed(wrapperType == PrecompiledWrapper)
    , hostname(hostname)
    , metricDefinitions(metricDefinitions)
    , m_ompNumThreads(ompNumThreads)
    , m_ompRuntimes(ompRuntimes)
    , ioSummary(ioSummary)
    , gpuProfilingStatus(gpuProfilingStatus)
    , m_cudaPcSamplingEnabled(pcSampling == CudaPcSamplingOn)
    , m_cudaMemcpyAnalysisEnabled(memcpyAnalysis == CudaMemcpyAnalysisOn)
    , m_cudaUsed(cudaStatus == CudaUsed)
    , m_rocmUsed(rocmStatus == RocmUsed)
    , ompRegionsUsedStatus(ompRegionsStatus)
    , numberOfProfiledRanks(numTargetProcs)
    , m_pythonRootScriptname(pythonRootScriptname)
    , m_sharedLibraries(std::move(sharedLibraries))
{
    // The announced count is the back end's word: room for an absurd one
    // would abort the program before the first sample arrives.
    samples.reserve(qBound(0, numSamples, MAX_RESERVED_SAMPLES));
}

ProfilerData::~ProfilerData()
{
    // Must come before the samples are deleted, since a reader may still be going through them on
    // another thread.
    finishWork();
    qDeleteAll(samples);
}

void ProfilerData::addReader(ProfileReader *reader)
{
    // A reader is held once however often it is added, and null is ignored. The list does not own
    // its readers.
    if (reader && !readers.contains(reader))
        readers.append(reader);
}

void ProfilerData::removeReader(ProfileReader *reader)
{
    readers.removeAll(reader);
}

void ProfilerData::finishWork()
{
    // A reader's end may start or end others: each is taken in turn.
    while (!readers.isEmpty()) {
        // The list is looked at afresh on each turn, because finishReading may add or remove
        // entries and would invalidate an iterator.
        ProfileReader *reader = readers.first();
        reader->finishReading();
        // Does nothing if the reader has already taken itself off. Otherwise it guarantees that
        // the loop moves on; the pointer is only compared here, not followed.
        readers.removeAll(reader);
    }
}

void ProfilerData::addSample(Sample *sample)
{
    if (sample)
        addSample(sample, sampleTraits(*sample));
}

// Takes ownership of the sample and merges its traits, which must have been gathered from this
// same sample. A null sample changes nothing.
void ProfilerData::addSample(Sample *sample, const SampleTraits &traits)
{
    if (!sample)
        return;
    const LUMPSVModelItem *root = sample->psv();
    // The node count is the largest seen, so a sample can raise the number given at construction
    // but not lower it.
    m_numNodes = qMax(m_numNodes, sample->numHosts());

    // A profile read with no profiled ranks would turn every figure into
    // infinity or not-a-number, and the maxima would keep it for good.
    const LUMPSVModelItem::Counts &counts = root->counts();
    // With 4 ranks, 6 active and 2 sleeping cores, this sample adds 8 / 4 = 2.0 to the core sum
    // and 6 / 4 = 1.5 to the active sum. Changing the rank count later does not rescale what has
    // been summed.
    if (numberOfProfiledRanks > 0) {
        const double ranks = numberOfProfiledRanks;
        const double cores = double(counts.activeCores + counts.sleepingCores) / ranks;
        const double active = double(counts.activeCores) / ranks;
        coresPerProcessSum += cores;
        activeCoresPerProcessSum += active;
        m_maxAvgCoresPerProc = qMax(m_maxAvgCoresPerProc, cores);
        m_maxAvgActiveCoresPerProc = qMax(m_maxAvgActiveCoresPerProc, active);
    }

    // With legacyEntryFunction set, the entry positions already held are left alone. Otherwise a
    // position is added once across all samples, in the order first met.
    if (!legacyEntryFunction) {
        for (const Position &position : traits.entryFunctions) {
            const bool known
                = std::any_of(m_entryFunctionPositions.cbegin(), m_entryFunctionPositions.cend(),
                              [&](const Position &p) { return samePosition(p, position); });
            if (!known)
                m_entryFunctionPositions.append(position);
        }
    }

    // From here the destructor deletes the sample.
    samples.append(sample);

    // Files are merged by their text here, so a file listed twice in the traits ends up as one
    // entry with the lines of both.
    for (const SampleTraits::FileLines &file : traits.files) {
        m_profileFileSet.insert(file.file);
        QSet<int> &lines = sampledLinesByFile[file.file];
        for (const int line : file.lines)
            lines.insert(line);
    }

    // -1 marks the cached guess as not computed, since the new sample may change it.
    cachedCoresPerProcess = -1;

    // These flags only ever go from false to true, so one sample with line metrics is enough for
    // the whole profile.
    if (traits.hasLineMetrics) {
        m_hasLineMetrics = true;
        m_hasEnergyLineMetrics = m_hasEnergyLineMetrics || traits.hasEnergyLineMetrics;
        m_hasPowerLineMetrics = m_hasPowerLineMetrics || traits.hasPowerLineMetrics;
    }

    // Only an uncertain status is settled by the samples; an explicit OmpRegionsNotUsed stands
    // even if a sample has such regions.
    if (ompRegionsUsedStatus == OmpRegionsUncertain && traits.hasOmpRegions)
        ompRegionsUsedStatus = OmpRegionsUsed;

    if (traits.hasMultipleThreads)
        m_hasMultipleThreads = true;
}

void ProfilerData::addMetric(const ScalarMetric &metric)
{
    // A later metric of the same name replaces the earlier one.
    if (metric.isDefined())
        metrics.insert(metric.name(), metric);
}

void ProfilerData::findEntryFunctions(const BaseLUMPSVModelItem *node, QVector<Position> &positions)
{
    // A stack rather than recursion: the trees of deep programs are deeper
    // than a thread's stack allows.
    QVector<const PSVModelItem *> pending {node};
    while (!pending.isEmpty()) {
        const PSVModelItem *item = pending.takeLast();
        // A plain node is dropped together with everything below it, and the cast that follows
        // relies on this test.
        if (item->isPlainPSVModelItem())
            continue;
        const auto *lumNode = static_cast<const BaseLUMPSVModelItem *>(item);
        const int special = lumNode->specialType();
        if (special == BaseLUMPSVModelItem::Main) {
            const Position &position = lumNode->position();
            // A main node with neither function nor file gives no usable position; its subtree is
            // not searched either.
            if (position.function.isEmpty() && position.file.toString().isEmpty())
                continue;
            const bool known
                = std::any_of(positions.cbegin(), positions.cend(),
                              [&](const Position &p) { return samePosition(p, position); });
            if (!known)
                positions.append(position);
            // The search stops at a main node, so a second one nested below it is not reported.
            continue;
        }
        // Subtrees under a partial trace or a thread entry point are pruned, so main nodes inside
        // them do not count as entry functions.
        if (special == BaseLUMPSVModelItem::Partial
            || BaseLUMPSVModelItem::isThreadEntryPoint(special))
            continue;
        // Reversed onto the stack, so that children are visited in order.
        for (int i = lumNode->childCount() - 1; i >= 0; --i)
            pending.append(lumNode->childAt(i));
    }
}

// Static and reading nothing but the sample, so that a worker can run it before the sample is
// handed to the profile. Entry functions are sought in the main tree alone, while file lines come
// from the main and both GPU trees.
ProfilerData::SampleTraits ProfilerData::sampleTraits(const Sample &sample)
{
    SampleTraits traits;
    const LUMPSVModelItem *root = sample.psv();
    // Without a main tree the traits stay empty, and the GPU trees are not looked at.
    if (!root)
        return traits;

    findEntryFunctions(root, traits.entryFunctions);

    // Every node's file and line, each pair once and each file's lines
    // together, in the order the nodes are met; files are told apart by
    // their text's storage, so that a file whose text is not shared only
    // comes twice, which the sets then ignore. Most nodes repeat a pair
    // met before, so the pairs sit in a flat table probed in place rather
    // than a set that allocates per entry; the file of the last new pair
    // is kept, since neighbours mostly share it.
    QHash<const QChar *, int> fileIndex;
    SeenFileLines seen;
    const QChar *lastKey = nullptr;
    int lastFile = -1;
    std::vector<const PSVModelItem *> stack;
    const auto addTree = [&](const PSVModelItem *start, bool flags) {
        if (!start)
            return;
        stack.assign(1, start);
        while (!stack.empty()) {
            const PSVModelItem *item = stack.back();
            stack.pop_back();
            const Position &position = item->position();
            const QString &file = position.file.toString();
            const QChar *key = file.constData();
            if (seen.insert(key, position.line)) {
                // The test for a negative lastFile makes the very first pair look its file up
                // whatever its key, so that files is never indexed with -1.
                if (key != lastKey || lastFile < 0) {
                    auto found = fileIndex.constFind(key);
                    if (found == fileIndex.constEnd()) {
                        found = fileIndex.insert(key, traits.files.size());
                        // The copied QString shares the text's storage, which keeps the address
                        // used as key from being taken by another text during the walk.
                        traits.files.append({file, {}});
                    }
                    lastKey = key;
                    lastFile = found.value();
                }
                traits.files[lastFile].lines.append(position.line);
            }
            // Metric and region flags are gathered from the main tree only; the GPU trees
            // contribute just files and lines.
            if (flags) {
                if (const LUMPSVModelItem *node = asProfilerNode(item)) {
                    // Being defined is not enough for a flag: the energy and power ids are looked
                    // up only on nodes that hold at least one line metric.
                    if (node->activeCoreLineMetrics().metricCount() > 0
                        || node->mainThreadLineMetrics().metricCount() > 0) {
                        traits.hasLineMetrics = true;
                        traits.hasEnergyLineMetrics
                            = traits.hasEnergyLineMetrics || lineMetricsDefine(node, RAPL_ENERGY);
                        traits.hasPowerLineMetrics
                            = traits.hasPowerLineMetrics || lineMetricsDefine(node, RAPL_POWER);
                    }
                    if (node->specialType() == BaseLUMPSVModelItem::Omp)
                        traits.hasOmpRegions = true;
                }
            }
            // Children are pushed first to last and popped last to first, so later siblings are
            // visited first. Unlike in findEntryFunctions, the order of the tree is not kept, and
            // the sets that take the lines do not need it.
            for (int i = 0, n = item->childCount(); i < n; ++i)
                stack.push_back(item->childAt(i));
        }
    };
    addTree(root, true);
    addTree(sample.gpuPsv(), false);
    addTree(sample.gpuMemPsv(), false);
    traits.hasMultipleThreads = root->hasMultipleThreads();
    return traits;
}

// Feeds the same two collections as addSample, so positions known only from such a table count
// among the profile's files and sampled lines. Indexing by a new file creates its empty line set
// first.
void ProfilerData::addFilesToSet(const PositionMetricTable &table)
{
    const QSet<Position> positions = table.positions();
    for (const Position &position : positions) {
        const QString &file = position.file.toString();
        m_profileFileSet.insert(file);
        sampledLinesByFile[file].insert(position.line);
    }
}

void ProfilerData::appendSpePositionMetricTables(const PositionMetricTable &table)
{
    addFilesToSet(table);
    spePositionMetricTables.appendTable(table);
}

void ProfilerData::setMpiCommMatrixData(const QList<MpiCommMatrixData> &matrices,
                                        int unsupported, bool waitsomeOrWaitallUsed)
{
    for (const MpiCommMatrixData &matrix : matrices)
        m_mpiCommMatrixData.insert(matrix.internalName(), matrix);
    // These two are overwritten on every call, even with an empty matrix list, whereas matrices
    // accumulate by name.
    unsupportedCommunicator = unsupported;
    mpiWaitsomeOrWaitallUsed = waitsomeOrWaitallUsed;
}

std::optional<MpiCommMatrixData> ProfilerData::mpiCommMatrixData(const QString &name) const
{
    // Searching with constFind leaves the map as it is, and an unknown name gives nullopt rather
    // than a default matrix.
    const auto found = m_mpiCommMatrixData.constFind(name);
    if (found == m_mpiCommMatrixData.constEnd())
        return std::nullopt;
    return found.value();
}

void ProfilerData::setFootprintTable(const FootprintsHashTable &table)
{
    // Stored first, because the categories are built over the member and not over the argument.
    footprintsHashTable = table;
    // Trees built before keep their own share of the previous categories.
    footprintCategories = QSharedPointer<FootprintCategoryPhylum>::create(footprintsHashTable);
}

void ProfilerData::setArchitectureInfo(const QString &arch, TargetProcessor::Enum processor)
{
    systemArch = arch;
    processorType = processor;
}

void ProfilerData::setNumNodesByArchitecture(const CountedStrings &counts)
{
    // Only the data go across, not the two names the argument was made with.
    m_numNodesByArchitecture.setData(counts.data());
}

void ProfilerData::setNumNodesByCpuId(const CountedStrings &counts)
{
    m_numNodesByCpuId.setData(counts.data());
}

// The name is compared in upper case, so "db_password_file" matches by containing PASSWORD and
// "ssh_key" by its ending, while "KEYBOARD" matches neither list.
bool ProfilerData::isSecretVariableName(const QString &name)
{
    const QString upper = name.toUpper();
    static const QStringList contained {QStringLiteral("PASSWORD"), QStringLiteral("PASSWD"),
                                        QStringLiteral("SECRET"), QStringLiteral("TOKEN")};
    static const QStringList endings {QStringLiteral("_KEY"), QStringLiteral("_PWD"),
                                      QStringLiteral("CREDENTIALS")};
    for (const QString &word : contained) {
        if (upper.contains(word))
            return true;
    }
    // These words count only at the end of the name, as they are too common inside harmless ones.
    for (const QString &word : endings) {
        if (upper.endsWith(word))
            return true;
    }
    return false;
}

QString ProfilerData::maskSecretValue(const QString &nameAndValue)
{
    // Splits at the first equals sign, so "API_TOKEN=a=b" becomes "API_TOKEN=***" with nothing of
    // the value left. "MODE=token" stays, since only the name is tested, and so does text without
    // an equals sign.
    const int equals = nameAndValue.indexOf(QLatin1Char('='));
    if (equals < 0 || !isSecretVariableName(nameAndValue.left(equals)))
        return nameAndValue;
    return nameAndValue.left(equals + 1) + QStringLiteral("***");
}

void ProfilerData::setLaunchEnvironment(const QStringList &environment)
{
    // Replaces the earlier environment. Entries are masked on the way in, so the member never
    // holds the raw value of a variable recognised as secret.
    m_launchEnvironment.clear();
    m_launchEnvironment.reserve(environment.size());
    for (const QString &entry : environment)
        m_launchEnvironment.append(maskSecretValue(entry));
    // QString's order is code-unit order: "Z=1" before "a=1".
    std::sort(m_launchEnvironment.begin(), m_launchEnvironment.end());
}

// Call it before adding samples, which divide by the count it sets. The text is stored even when
// it cannot be read; only the count then falls back to numTargetProcs.
void ProfilerData::setProfiledRanks(const QString &ranks)
{
    profiledRanks = ranks;
    if (ranks.isEmpty()) {
        numberOfProfiledRanks = m_numTargetProcs;
        return;
    }
    CompactSet<int> set;
    QString error;
    if (!set.fromString(ranks, &error)) {
        // An unreadable rank text counts as no text, never as no ranks.
        numberOfProfiledRanks = m_numTargetProcs;
        return;
    }
    // The set's size is taken as 64 bits and capped, so a set of 3000000000 ranks gives 2147483647
    // instead of a wrapped number.
    numberOfProfiledRanks = int(qMin<qint64>(set.totalSize(), INT_MAX));
}

// The mean over samples of their per-rank core counts: samples of 2.0 and 4.0 cores give 3.0. With
// no profiled ranks nothing was summed, so a profile that has samples gives 0.
double ProfilerData::averageCoresPerProcess() const
{
    return coresPerProcessSum / double(samples.size());
}

double ProfilerData::averageActiveCoresPerProcess() const
{
    return activeCoresPerProcessSum / double(samples.size());
}

QVariantList ProfilerData::samplesAsVariantList() const
{
    // The static initialiser registers the type name once, on the first call, before any variant
    // is made.
    static const int metaTypeId = qRegisterMetaType<Sample>("Sample");
    Q_UNUSED(metaTypeId)
    QVariantList result;
    result.reserve(samples.size());
    for (const Sample *sample : samples)
        result.append(QVariant::fromValue(*sample));
    return result;
}
