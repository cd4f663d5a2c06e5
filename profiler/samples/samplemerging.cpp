// Merging samples of one time slice, and turning one host's thread samples
// into per-core data.
#include "profiler/samples/sample.h"

#include "common/protocol/exception.h"
#include "common/utils/suiteenv.h"
#include "profiler/samples/lumxmlnames.h"

#include <QRandomGenerator>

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
            for (auto it = other.m_defaults.metrics.constBegin();
                 it != other.m_defaults.metrics.constEnd(); ++it) {
                auto mine = m_defaults.metrics.find(it.key());
                if (mine != m_defaults.metrics.end())
                    mine->merge(it.value());
                else
                    m_defaults.metrics.insert(it.key(), it.value());
            }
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
    // or 1 each once only sleeping threads are left.
    QList<int> running;
    QList<int> sleeping;
    quint64 remaining = 0;
    for (auto it = m_threadSamples.constBegin(); it != m_threadSamples.constEnd(); ++it) {
        if (it->isSleeping()) {
            sleeping.append(it.key());
        } else {
            running.append(it.key());
            remaining += it->cpuTime();
        }
    }

    // Every core is drawn and every host checked before anything changes, so
    // that a mismatch leaves the sample as it was.
    QList<int> chosen;
    QRandomGenerator *random = QRandomGenerator::global();
    for (quint64 core = 0; core < cores; ++core) {
        if (running.isEmpty()) {
            if (sleeping.isEmpty())
                continue;
            running = std::exchange(sleeping, {});
            remaining = quint64(running.size());
        }
        const quint32 r = random->generate();
        const auto target = quint64(double(r) / 4294967295.0 * double(remaining));
        quint64 sum = 0;
        int index = 0;
        quint64 weight = 0;
        for (; index < running.size(); ++index) {
            const ThreadSample &thread = *m_threadSamples.constFind(running.at(index));
            weight = thread.isSleeping() ? 1 : thread.cpuTime();
            sum += weight;
            if (sum >= target || index == running.size() - 1)
                break;
        }
        const int tid = running.at(index);
        const ThreadSample &thread = *m_threadSamples.constFind(tid);
        if (thread.context().host != referenceHost) {
            throw new Exception(
                21008, QStringLiteral("Hostname mismatch when converting per-thread data into "
                                      "per-core data.Treeserver running on host '%1'' but thread "
                                      "samples are from '%2'.")
                           .arg(hostName, thread.context().host));
        }
        running.removeAt(index);
        chosen.append(tid);
        remaining -= weight;
    }

    for (int tid : qAsConst(chosen)) {
        const ThreadSample &thread = *m_threadSamples.constFind(tid);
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
    for (int tid : qAsConst(chosen)) {
        const ThreadSample &thread = *m_threadSamples.constFind(tid);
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
