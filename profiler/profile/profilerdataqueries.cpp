// The read-side queries of a profile: whole-run metrics and their errors,
// metric series, line metrics, sample times, core guesses and node counts.

#include "common/protocol/exception.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/metrics/metric.h"
#include "profiler/metrics/pmuevent.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/samplemetricindex.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString RUNTIME_MS = QStringLiteral("runtime_ms");
const QString NUM_CORES_PER_NODE = QStringLiteral("num_cores_per_node");

const PmuEvent::Factory &installedPmuEvents()
{
    // Loaded once per process: the tables of the installation do not change.
    static const PmuEvent::Factory factory
        = PmuEvent::Factory::fromInstall(Singleton<ZorvaneGlobals>::instance()->installPath());
    return factory;
}

// At least this many samples for each worker that folds line metrics.
const int SAMPLES_PER_WORKER = 32;

// The line metrics of every node of some samples, folded per position: keyed
// by the storage of the file text and the line, since the reader interns
// paths so that one file shares one storage, and the key then costs no text
// comparison. Positions whose equal texts do not share storage meet again
// when the folds go into the result, which compares texts.
//
// The walk is bound by memory: an open-addressed table of keys costs one
// cache miss a node where chained buckets cost three, and each node is
// fetched a few nodes ahead of the walk, so that it has arrived when the
// walk reaches it.
class FoldedLines
{
public:
    struct Line
    {
        const QChar *file;
        int line;
        SampleLineMetrics::FileLine position;
        LineMetrics metrics;
    };

    std::vector<Line> lines;
    std::unique_ptr<Exception> error;

    // Breadth first through each sample's CPU tree, every node visited.
    void foldSamples(const QList<Sample *> &samples, int first, int last)
    {
        std::vector<const PSVModelItem *> pending;
        try {
            for (int i = first; i <= last; ++i) {
                pending.clear();
                pending.push_back(samples.at(i)->psv());
                for (size_t head = 0; head < pending.size(); ++head) {
                    if (head + FETCH_DISTANCE < pending.size())
                        fetchAhead(pending[head + FETCH_DISTANCE]);
                    if (head + FETCH_DISTANCE / 2 < pending.size())
                        fetchSlot(pending[head + FETCH_DISTANCE / 2]->position());
                    const PSVModelItem *item = pending[head];
                    if (!item->isPlainPSVModelItem()) {
                        const LUMPSVModelItem *node
                            = static_cast<const BaseLUMPSVModelItem *>(item)->asLUMPSVModelItem();
                        if (node && node->activeCoreLineMetrics().metricCount() > 0)
                            add(node->position(), node->activeCoreLineMetrics());
                    }
                    const int children = item->childCount();
                    for (int c = 0; c < children; ++c)
                        pending.push_back(item->childAt(c));
                }
            }
        } catch (Exception *e) {
            error.reset(e);
        }
    }

    // The other's samples come after these.
    void join(FoldedLines &&other)
    {
        if (other.error && !error)
            error = std::move(other.error);
        try {
            for (const Line &line : other.lines)
                add(
                    line.file, line.line, [&] { return line.position; }, line.metrics);
        } catch (Exception *e) {
            if (!error)
                error.reset(e);
            else
                delete e;
        }
    }

private:
    // Nodes between the one fetched and the one visited: enough to cover a
    // trip to memory, few enough that the fetched ones stay in the cache.
    static const size_t FETCH_DISTANCE = 12;

    struct Slot
    {
        const QChar *file = nullptr;
        int line = 0;
        int index = -1; // -1: free
    };

    static void fetchAhead(const PSVModelItem *node)
    {
        // The node's first lines: its virtual table, counts and line metrics.
        const char *bytes = reinterpret_cast<const char *>(node);
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + 64);
        __builtin_prefetch(bytes + 128);
    }

    // The table slot of a node fetched earlier, for the same reason.
    void fetchSlot(const Position &position) const
    {
        if (!m_slots.empty()) {
            const size_t at
                = hash(position.file.toString().constData(), position.line) & (m_slots.size() - 1);
            __builtin_prefetch(&m_slots[at]);
        }
    }

    void add(const Position &position, const LineMetrics &metrics)
    {
        add(
            position.file.toString().constData(), position.line,
            [&] { return SampleLineMetrics::FileLine(position); }, metrics);
    }

    template<typename MakePosition>
    void add(const QChar *file, int line, MakePosition makePosition, const LineMetrics &metrics)
    {
        if ((lines.size() + 1) * 2 > m_slots.size())
            grow();
        Slot &slot = find(file, line);
        if (slot.index >= 0) {
            lines[size_t(slot.index)].metrics.merge(metrics);
            return;
        }
        slot = {file, line, int(lines.size())};
        lines.push_back({file, line, makePosition(), metrics});
    }

    Slot &find(const QChar *file, int line)
    {
        const size_t mask = m_slots.size() - 1;
        size_t at = hash(file, line) & mask;
        while (m_slots[at].index >= 0 && (m_slots[at].file != file || m_slots[at].line != line))
            at = (at + 1) & mask;
        return m_slots[at];
    }

    static size_t hash(const QChar *file, int line)
    {
        const size_t h = reinterpret_cast<quintptr>(file) ^ (size_t(uint(line)) << 32 | uint(line));
        return (h * 0x9e3779b97f4a7c15ULL) >> 17;
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot());
        for (const Slot &slot : old) {
            if (slot.index >= 0)
                find(slot.file, slot.line) = slot;
        }
    }

    std::vector<Slot> m_slots;
};

} // namespace

void ProfilerData::clampRange(int &first, int &last) const
{
    const int n = samples.size();
    if (first < 0 || first > n)
        first = 0;
    if (last < 0 || last >= n)
        last = n - 1;
}

const ScalarMetric &ProfilerData::metric(const QString &id) const
{
    const auto it = metrics.constFind(id);
    if (it != metrics.constEnd())
        return it.value();
    Exception exception(
        22002,
        tr("The metric '%1' is not contained within the profiler data. Available metrics "
           "are: %2")
            .arg(id, metricNames().join(QStringLiteral(", "))));
    emit reportException(&exception);
    return emptyMetric;
}

ScalarMetric ProfilerData::getMetricOrEmpty(const QString &id) const
{
    return metrics.value(id);
}

bool ProfilerData::hasDefinedMetric(const QString &id) const
{
    const auto it = metrics.constFind(id);
    return it != metrics.constEnd() && it.value().isDefined();
}

bool ProfilerData::hasMetricNoErrors(const QString &id) const
{
    return hasMetric(id) && getFirstMetricError(id).isNull();
}

bool ProfilerData::hasSampledMetric(const QString &id) const
{
    const Metric *definition = metricDefinitions.getMetricById(id);
    return definition && definition->isEnabled();
}

bool ProfilerData::hasSampledMetricNoErrors(const QString &id) const
{
    return hasSampledMetric(id) && getFirstMetricError(id).isNull();
}

bool ProfilerData::metricFromSamplesIsDefined(const QString &id) const
{
    if (samples.isEmpty() || !samples.first()->metricExists(id))
        return false;
    const ScalarMetric *metric = samples.first()->findMetric(id);
    return metric && metric->isDefined();
}

const ScalarMetric &ProfilerData::getMetricAt(const QString &id, int index) const
{
    // Read without a search that would copy a map shared with the index.
    if (const ScalarMetric *found = samples.at(index)->findMetric(id))
        return *found;
    return samples.at(index)->metric(id);
}

const ScalarMetric *ProfilerData::findMetricAt(const QString &id, int index) const
{
    return samples.at(index)->findMetric(id);
}

QString ProfilerData::getFirstMetricError(const QString &id) const
{
    const auto byType = metricErrors.constFind(id);
    if (byType == metricErrors.constEnd() || byType->isEmpty())
        return QString();
    const QMap<int, MetricError> &byRank = byType->constBegin().value();
    if (byRank.isEmpty())
        return QString();
    return byRank.constBegin().value().getMessage();
}

MetricModel *ProfilerData::metricModel(const QString &id, QObject *parent, int first,
                                       int last) const
{
    clampRange(first, last);
    const Metric *definition = metricDefinitions.getMetricById(id);
    if (!definition)
        return nullptr;

    MetricModelDisplayOptions options;
    options.metricId = id;
    options.name = definition->getDisplayName();
    options.displayName = definition->getDisplayName();
    options.description = definition->getDescription();
    options.displayUnits = definition->getDisplayUnits();
    options.displayFactor = definition->getDisplayFactor();
    options.significantFigures = int(definition->getSignificantFigures());
    options.decimalPlaces = int(definition->getDecimalPlaces());
    options.integerValues = definition->getDataType().contains(QLatin1String("int"));
    options.firstError = getFirstMetricError(id);
    options.normalizePercentagesToCoresPerProcess
        = definition->getNormalizePercentagesToCoresPerProcess();
    options.clampPercentages = definition->getClampPercentages();

    MetricModelCollectionDetails details;
    details.accumulate = definition->isAccumulate();
    details.nonSiBytes = !definition->getBytesInSI();
    details.perProcess = !definition->isOnePerNode();
    details.percentage = definition->getUnits() == QLatin1String("%");

    auto *model = new MetricModel(samples.size(), options, details, lumFileVersion, parent);
    const std::shared_ptr<const SampleMetricIndex> index = sampleMetricIndex();
    const SampleMetricIndex::Column *column = index->column(id);
    for (int i = first; i <= last; ++i) {
        Sample *sample = samples.at(i);
        const ScalarMetric *found = index->indexes(i, sample)
            ? (column ? column->at(size_t(i)) : nullptr)
            : sample->findMetric(id);
        // Sample::metric adds an undefined entry to a sample that lacks one.
        const ScalarMetric &m = found ? *found : sample->metric(id);
        model->appendSample(m.isDefined(), m.min(), m.max(), m.minRank(), m.maxRank(), m.mean(),
                            m.standardDeviation(), m.histogram(), m.sum());
    }
    if (definition->getAutoDisplayFactor())
        model->updateDisplayUnitsAndFactor(model->maximumValue());
    return model;
}

std::shared_ptr<const SampleMetricIndex> ProfilerData::sampleMetricIndex() const
{
    const std::lock_guard<std::mutex> lock(m_sampleMetricIndexLock);
    if (!m_sampleMetricIndex || m_sampleMetricIndex->sampleCount() != samples.size())
        m_sampleMetricIndex = std::make_shared<const SampleMetricIndex>(samples);
    return m_sampleMetricIndex;
}

SampleLineMetrics ProfilerData::lineMetrics(int first, int last) const
{
    SampleLineMetrics result;
    clampRange(first, last);
    if (first == samples.size())
        first = 0;
    if (last < first)
        return result;

    // Samples are independent: ranges of them are folded on workers, and the
    // folds are joined in sample order, so that each position still merges
    // its nodes in the order of the samples.
    const int count = last - first + 1;
    const int workers = qBound(1, QThread::idealThreadCount(), count / SAMPLES_PER_WORKER);
    std::vector<FoldedLines> folds(static_cast<size_t>(workers));
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers - 1));
    for (int w = 0; w < workers; ++w) {
        const int from = first + int(qint64(count) * w / workers);
        const int to = first + int(qint64(count) * (w + 1) / workers) - 1;
        FoldedLines *fold = &folds[size_t(w)];
        if (w + 1 < workers)
            threads.emplace_back([=] { fold->foldSamples(samples, from, to); });
        else
            fold->foldSamples(samples, from, to);
    }
    for (std::thread &thread : threads)
        thread.join();
    for (size_t w = 1; w < folds.size(); ++w)
        folds.front().join(std::move(folds[w]));
    // An error of a worker is the caller's, as it would be without workers.
    for (FoldedLines &fold : folds) {
        if (fold.error)
            throw fold.error.release();
    }
    // Into the result in key order, so that each line goes to its end; the
    // sort is stable, so that folds of one text under several storages
    // still merge in the order they were met.
    const std::vector<FoldedLines::Line> &lines = folds.front().lines;
    std::vector<const FoldedLines::Line *> order;
    order.reserve(lines.size());
    for (const FoldedLines::Line &line : lines)
        order.push_back(&line);
    std::stable_sort(order.begin(), order.end(),
                     [](const FoldedLines::Line *a, const FoldedLines::Line *b) {
                         return a->position.compare(b->position) < 0;
                     });
    for (const FoldedLines::Line *line : order)
        result.mergeMetrics(line->position, line->metrics);
    return result;
}

SampleValue ProfilerData::maxRuntimeMs() const
{
    const auto it = metrics.constFind(RUNTIME_MS);
    if (it == metrics.constEnd())
        return SampleValue();
    return it.value().max();
}

QDateTime ProfilerData::samplerStartTime() const
{
    return m_jobStartTime.addSecs(m_samplerStartOffset);
}

QDateTime ProfilerData::samplerEndTime() const
{
    const SampleValue runtime = maxRuntimeMs();
    if (runtime.empty())
        return samplerStartTime();
    return samplerStartTime().addMSecs(runtime.to_int64_t());
}

quint64 ProfilerData::getSampledRuntimeMs() const
{
    const SampleValue runtime = maxRuntimeMs();
    return runtime.empty() ? 0 : runtime.to_uint64_t();
}

qint64 ProfilerData::averageSampleDurationMs() const
{
    if (samples.isEmpty())
        return 0;
    const SampleValue runtime = maxRuntimeMs();
    const qint64 total = runtime.empty() ? 0 : runtime.to_int64_t();
    return qMax<qint64>(1, total / samples.size());
}

qint64 ProfilerData::timeAt(int index) const
{
    const SampleValue runtime = maxRuntimeMs();
    if (samples.isEmpty() || runtime.empty())
        return 0;
    // Halves to even, as the sample times were cut.
    const SampleValue start = SampleValue::round(runtime * index / samples.size());
    return start.to_int64_t();
}

std::optional<int> ProfilerData::sampleIndexAt(long long ms) const
{
    const int n = samples.size();
    if (n == 0)
        return std::nullopt;
    const SampleValue runtime = maxRuntimeMs();
    const qint64 r = runtime.empty() ? 0 : runtime.to_int64_t();
    const double quotient = std::trunc(double(ms) * double(n) / double(r));
    // R of 0 gives infinity or not-a-number: no sample starts after 0 then.
    if (!(quotient >= 0) || r <= 0)
        return 0;
    if (quotient >= double(n))
        return n - 1;
    const int g = int(quotient);
    return timeAt(g + 1) <= ms ? g + 1 : g;
}

int ProfilerData::guessNumCoresPerProcess() const
{
    if (!m_hasMultipleThreads)
        return 1;
    if (cachedCoresPerProcess > 0)
        return cachedCoresPerProcess;
    if (m_numTargetProcs <= 0)
        return 1;
    std::map<double, int> histogram;
    for (const Sample *sample : samples) {
        const double cores
            = std::ceil(double(sample->psv()->counts().activeCores) / double(m_numTargetProcs));
        ++histogram[cores];
    }
    const int threshold = int(samples.size() * 0.95);
    int sum = 0;
    for (const auto &entry : histogram) {
        sum += entry.second;
        if (sum >= threshold) {
            const int result = entry.first < 1 ? 1 : int(qMin<double>(entry.first, INT_MAX));
            cachedCoresPerProcess = result;
            return result;
        }
    }
    return 1;
}

int ProfilerData::maxNumCoresPerProcess() const
{
    if (m_numTargetProcs <= 0)
        return 1;
    int k = 1;
    const auto it = metrics.constFind(NUM_CORES_PER_NODE);
    if (it != metrics.constEnd() && it.value().isDefined())
        k = it.value().max().to_int();
    // In 64 bits: cores per node times nodes can pass the int range.
    const qint64 result
        = (qint64(m_numTargetProcs) + qint64(k) * m_numNodes - 1) / m_numTargetProcs;
    if (result <= 0)
        return 1;
    return int(qMin<qint64>(result, INT_MAX));
}

QString ProfilerData::formatOmpNumThreads() const
{
    if (m_ompNumThreads.isEmpty())
        return QStringLiteral("0");
    if (m_ompNumThreads.size() == 1)
        return *m_ompNumThreads.constBegin();
    QStringList values = m_ompNumThreads.values();
    std::sort(values.begin(), values.end());
    for (QString &value : values)
        value = QLatin1Char('[') + value + QLatin1Char(']');
    return QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']');
}

CountedStrings ProfilerData::numNodesByCpuFamily() const
{
    CountedStrings result(QStringLiteral("num_nodes_by_cpu_family_model"), QStringLiteral("cpu"));
    const QHash<QString, quint64> counts = m_numNodesByCpuId.data();
    if (counts.isEmpty())
        return result;
    // Ids in ascending order, so that of two ids of one family the same one
    // wins every time.
    QStringList ids = counts.keys();
    std::sort(ids.begin(), ids.end());
    const PmuEvent::Factory &events = installedPmuEvents();
    for (const QString &id : ids) {
        const QString family = events.getCpuNameFromId(id);
        result[family.isEmpty() ? id : family] = counts.value(id);
    }
    return result;
}
