// Merging samples of one time slice, and turning one host's thread samples
// into per-core data.
#include "profiler/samples/sample.h"

#include "common/protocol/exception.h"
#include "common/utils/suiteenv.h"
#include "profiler/samples/lumxmlnames.h"

#include <QRandomGenerator>

#include <iterator>
#include <vector>

namespace {

template<typename Tree>
void mergeTree(QSharedPointer<Tree> &into, const QSharedPointer<Tree> &from)
{
    if (!from)
        return;
    if (!into) {
        into = from;
        return;
    }
    into->mergePSVModelItem(*from, nullptr);
}

// The other's entries, in name order, merged into ours of the same name or
// copied in. Both maps are in name order, so one walk of both finds every
// partner, instead of a search of ours per entry.
void mergeMetricsByName(QMap<QString, ScalarMetric> &into, const QMap<QString, ScalarMetric> &from)
{
    if (from.isEmpty())
        return;
    auto mine = into.begin();
    for (auto it = from.constBegin(); it != from.constEnd(); ++it) {
        const QString &name = it.key();
        int order = 1;
        while (mine != into.end()) {
            // Names of one statistic usually share their text.
            order = mine.key().isSharedWith(name) ? 0 : QString::compare(mine.key(), name);
            if (order >= 0)
                break;
            ++mine;
        }
        if (mine != into.end() && order == 0) {
            mine->merge(it.value());
            ++mine;
        } else {
            mine = std::next(into.insert(mine, name, it.value()));
        }
    }
}

bool passesFilter(const CompactSet<int> &ranks, const ThreadContext &context)
{
    return ranks.isEmpty() || ranks.contains(context.rank);
}

} // namespace

void Sample::merge(const Sample &other)
{
    if (!other.m_ignore) {
        if (m_ignore) {
            m_ignore = false;
            m_psvModel = other.m_psvModel;
            m_defaults = other.m_defaults;
        } else {
            mergeTree(m_psvModel, other.m_psvModel);
            mergeTree(m_gpuPsvModel, other.m_gpuPsvModel);
            mergeTree(m_gpuMemPsvModel, other.m_gpuMemPsvModel);
            mergeMetricsByName(m_defaults.metrics, other.m_defaults.metrics);
            for (auto it = other.m_defaults.unwindErrors.constBegin();
                 it != other.m_defaults.unwindErrors.constEnd(); ++it)
                m_defaults.unwindErrors[it.key()] += it.value();
            m_defaults.newCount += other.m_defaults.newCount;
            m_defaults.numHosts += other.m_defaults.numHosts;
        }
    }
    for (auto it = other.m_threadSamples.constBegin(); it != other.m_threadSamples.constEnd();
         ++it)
        m_threadSamples.insert(it.key(), it.value());
}

QList<QMap<QString, ScalarMetric>> Sample::mergeThreadSamples(const QString &hostName,
                                                              const CompactSet<int> &ranks)
{
    QList<QMap<QString, ScalarMetric>> result;
    if (m_threadSamples.isEmpty())
        return result;

    const ThreadSample &first = m_threadSamples.constBegin().value();
    const QString referenceHost = first.context().host;
    const quint64 cores = suiteEnvFlag("NO_HYPERTHREADING_SUPPORT") ? first.context().rcores
                                                                    : first.context().lcores;

    // Running and sleeping threads in ascending id; weights are CPU times,
    // or 1 each once only sleeping threads are left. Each entry keeps its
    // thread and weight, so that the walk of every core reads them directly.
    struct Candidate
    {
        int tid;
        const ThreadSample *thread;
        quint64 weight;
    };
    std::vector<Candidate> running;
    std::vector<Candidate> sleeping;
    running.reserve(size_t(m_threadSamples.size()));
    quint64 remaining = 0;
    for (auto it = m_threadSamples.constBegin(); it != m_threadSamples.constEnd(); ++it) {
        const quint64 weight = it->isSleeping() ? 1 : it->cpuTime();
        if (it->isSleeping()) {
            sleeping.push_back(Candidate{it.key(), &*it, weight});
        } else {
            running.push_back(Candidate{it.key(), &*it, weight});
            remaining += it->cpuTime();
        }
    }

    // Every core is drawn and every host checked before anything changes, so
    // that a mismatch leaves the sample as it was.
    QList<int> chosen;
    QVector<const ThreadSample *> chosenThreads;
    QRandomGenerator *random = QRandomGenerator::global();
    for (quint64 core = 0; core < cores; ++core) {
        if (running.empty()) {
            if (sleeping.empty())
                continue;
            running = std::exchange(sleeping, {});
            remaining = quint64(running.size());
        }
        const quint32 r = random->generate();
        const auto target = quint64(double(r) / 4294967295.0 * double(remaining));
        quint64 sum = 0;
        size_t index = 0;
        const size_t last = running.size() - 1;
        for (; index < last; ++index) {
            sum += running[index].weight;
            if (sum >= target)
                break;
        }
        const Candidate picked = running[index];
        if (picked.thread->context().host != referenceHost) {
            throw new Exception(
                21008, QStringLiteral("Hostname mismatch when converting per-thread data into "
                                      "per-core data.Treeserver running on host '%1'' but thread "
                                      "samples are from '%2'.")
                           .arg(hostName, picked.thread->context().host));
        }
        running.erase(running.begin() + std::ptrdiff_t(index));
        chosen.append(picked.tid);
        chosenThreads.append(picked.thread);
        remaining -= picked.weight;
    }

    for (const ThreadSample *chosenThread : qAsConst(chosenThreads)) {
        const ThreadSample &thread = *chosenThread;
        if (!passesFilter(ranks, thread.context()))
            continue;
        result.append(thread.metrics());
        for (auto it = thread.metrics().constBegin(); it != thread.metrics().constEnd(); ++it)
            metric(it.key()).merge(it.value());
    }

    const QStringList levels = suiteEnvText("ENERGY_METRIC_LEVEL").split(QLatin1Char('|'));
    if (levels.contains(QStringLiteral("function")))
        approximateEnergyUsage(chosen);

    QScopedPointer<LUMPSVModelItem> coreTree(new LUMPSVModelItem);
    const auto statusOf = [](const ThreadSample &thread) {
        return thread.isSleeping() ? CoreStatus::Sleeping : CoreStatus::Active;
    };
    for (const ThreadSample *chosenThread : qAsConst(chosenThreads)) {
        const ThreadSample &thread = *chosenThread;
        if (passesFilter(ranks, thread.context()) && thread.psvModel()) {
            coreTree->mergeThreadIntoModel(thread.psvModel().data(), statusOf(thread), false,
                                           thread.footprintHash());
        }
    }
    LUMPSVModelItem *tree = psv();
    for (const ThreadSample &thread : qAsConst(m_threadSamples)) {
        if (thread.isMainThread() && passesFilter(ranks, thread.context()) && thread.psvModel()) {
            tree->mergeThreadIntoModel(thread.psvModel().data(), statusOf(thread), true,
                                       thread.footprintHash());
        }
    }
    tree->mergePSVModelItem(*coreTree, nullptr);

    m_threadSamples.clear();
    m_defaults.liveThreads.clear();
    ++m_defaults.numHosts;
    return result;
}

void Sample::approximateEnergyUsagePerThread(const QSet<int> &tids)
{
    QList<int> ordered(tids.cbegin(), tids.cend());
    std::sort(ordered.begin(), ordered.end());
    approximateEnergyUsage(ordered);
}

void Sample::approximateEnergyUsage(const QList<int> &tids)
{
    quint64 total = 0;
    for (int tid : tids) {
        const auto it = m_threadSamples.constFind(tid);
        if (it != m_threadSamples.constEnd() && !it->isSleeping())
            total += it->cpuTime();
    }
    // No CPU time to share by: each share would be 0 / 0.
    if (total == 0)
        return;
    static const QStringList energyMetrics{METRIC_RAPL_POWER};
    for (int tid : tids) {
        const auto it = m_threadSamples.constFind(tid);
        if (it == m_threadSamples.constEnd() || it->isSleeping() || !it->psvModel())
            continue;
        for (const QString &name : energyMetrics) {
            if (!metricDefined(name))
                continue;
            const double value = m_defaults.metrics.value(name).singleValue().to_double();
            const double share = value / double(total) * double(it->cpuTime());
            LUMPSVModelItem *node = it->psvModel().data();
            while (node->childCount() > 0) {
                auto *next = dynamic_cast<LUMPSVModelItem *>(node->childAt(0));
                if (!next)
                    break;
                node = next;
            }
            LineMetrics lineMetrics;
            lineMetrics.setMetric(name, SampleValue(share));
            node->mergeActiveCoreLineMetrics(lineMetrics);
            if (it->isMainThread())
                node->mergeMainThreadLineMetrics(lineMetrics);
        }
    }
}
