// Merging samples of one time slice, and turning one host's thread samples
// into per-core data.
#include "profiler/samples/sample.h"

#include "common/protocol/exception.h"
#include "common/utils/suiteenv.h"
#include "common/utils/threadhandoff.h"
#include "profiler/samples/lumxmlnames.h"

#include <QHash>
#include <QRandomGenerator>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <typeinfo>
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

// Walks both maps (both in name order) once, finding for each of the
// other's entries ours of the same name instead of searching ours per
// entry. A partner found merges the entry; where there is none, absent puts
// one in, already holding the entry, and returns it.
template<typename Absent>
void mergeMetricsInNameOrder(QMap<QString, ScalarMetric> &into,
                             const QMap<QString, ScalarMetric> &from, Absent absent)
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
        if (mine != into.end() && order == 0)
            mine->merge(it.value());
        else
            mine = absent(mine, it);
        ++mine;
    }
}

// The other's entries merged into ours of the same name or copied in.
void mergeMetricsByName(QMap<QString, ScalarMetric> &into, const QMap<QString, ScalarMetric> &from)
{
    mergeMetricsInNameOrder(into, from, [&into](auto at, auto entry) {
        return into.insert(at, entry.key(), entry.value());
    });
}

// The other's statistics merged into ours of the same name, one made for
// the rank first where ours has none: what Sample::metric and
// ScalarMetric::merge give name by name.
void mergeMetricsCreating(QMap<QString, ScalarMetric> &into,
                          const QMap<QString, ScalarMetric> &from, int rank)
{
    mergeMetricsInNameOrder(into, from, [&into, rank](auto at, auto entry) {
        at = into.insert(at, entry.key(), ScalarMetric());
        at->init(rank, entry.key());
        at->merge(entry.value());
        return at;
    });
}

bool hasFileAndLine(const Position &position)
{
    return !position.file.isEmpty() && position.line > 0;
}

// Thread backtraces are chains of nodes that are separate allocations,
// mostly not in the cache, and a walk down one chain can only ask for one
// node at a time. Walked side by side, a window of chains asks for a node of
// each at once, so that the merge or free that follows finds them in the
// cache. The window's nodes fit the cache beside a merged tree.
constexpr int chainsSideBySide = 16;

// Walks the first-child chains below the roots (at most chainsSideBySide)
// side by side, asking for their nodes and for the headers of their
// function names: a node is made by copying its frame's name and freed by
// releasing it, both of which read the header, and the names of the frames
// deep in a program are as many as those frames.
void prefetchChains(const PSVModelItem *const *roots, int count)
{
    const PSVModelItem *at[chainsSideBySide];
    for (int i = 0; i < count; ++i) {
        at[i] = roots[i];
        LUMPSVModelItem::prefetch(at[i]);
    }
    for (int live = count; live > 0;) {
        live = 0;
        for (int i = 0; i < count; ++i) {
            if (!at[i])
                continue;
            __builtin_prefetch(const_cast<QString &>(at[i]->position().function).data_ptr());
            at[i] = at[i]->firstChild();
            if (at[i]) {
                LUMPSVModelItem::prefetch(at[i]);
                ++live;
            }
        }
    }
}

// Frees thread samples in windows whose backtraces were asked for side by
// side first: one node's read at a time would take the most of it.
void freeThreadSamples(QMap<int, Sample::ThreadSample> &threads)
{
    // A map that another sample shares (a repeat) stays whole: only this
    // sample lets go of it.
    if (!threads.isDetached()) {
        threads.clear();
        return;
    }
    while (!threads.isEmpty()) {
        const PSVModelItem *roots[chainsSideBySide];
        int count = 0;
        int window = 0;
        for (auto it = threads.constBegin(); it != threads.constEnd() && window < chainsSideBySide;
             ++it, ++window) {
            if (const LUMPSVModelItem *root = it->psvModel().data())
                roots[count++] = root;
        }
        prefetchChains(roots, count);
        for (; window > 0; --window)
            threads.erase(threads.begin());
    }
}

// Frees the thread samples of a host's step on a thread of their own: the
// step's caller (the GUI thread) does not wait for some hundred thousand
// frees. One batch at a time, so that memory stays that of one step.
void releaseLater(std::vector<QMap<int, Sample::ThreadSample>> spent)
{
    static std::mutex lock;
    static std::future<void> pending;
    const std::lock_guard<std::mutex> guard(lock);
    if (pending.valid())
        pending.wait();
    pending = std::async(std::launch::async,
                         [batch = std::move(spent)]() mutable { batch.clear(); });
}

// Runs work(i) for every i below count on this thread and on up to helpers
// pool threads that are idle now. Only the items a helper has taken are
// waited for: on a loaded machine a helper may get no core until this
// thread is done, and it then takes none and touches nothing but the
// shared counters, which it keeps alive. An exception must not leave a pool
// thread (it would end the program), nor this one while helpers still run
// the work: an item that throws (no memory, say) ends the sharing, the
// items not taken yet are skipped, and once the taken ones are done the
// exception of the first item that threw is thrown on here.
void shareItems(int count, int helpers, const std::function<void(int)> &work)
{
    struct Shared
    {
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        std::atomic<bool> failed{false};
        int count = 0;
        const std::function<void(int)> *work = nullptr;
        QMutex lock;
        QWaitCondition finished;
        std::exception_ptr failure; // under lock
        int failedAt = 0;

        void drain()
        {
            for (int i = next++; i < count; i = next++) {
                if (!failed.load()) {
                    try {
                        (*work)(i);
                    } catch (...) {
                        const QMutexLocker locker(&lock);
                        if (!failure || i < failedAt) {
                            failure = std::current_exception();
                            failedAt = i;
                        }
                        failed.store(true);
                    }
                }
                if (done.fetch_add(1) + 1 == count) {
                    const QMutexLocker locker(&lock);
                    finished.wakeAll();
                }
            }
        }
    };
    const auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->work = &work;
    try {
        for (int h = 0; h < qMin(helpers, count - 1); ++h) {
            if (!QThreadPool::globalInstance()->tryStart(
                        ThreadHandOff::marked([shared] { shared->drain(); })))
                break;
        }
    } catch (const std::bad_alloc &) {
        // No memory for another helper: the helpers started and this thread
        // share the items.
    }
    shared->drain();
    const QMutexLocker locker(&shared->lock);
    while (shared->done.load() < count)
        shared->finished.wait(&shared->lock);
    if (shared->failure)
        std::rethrow_exception(shared->failure);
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
    if (m_threadSamples.isEmpty())
        return {};
    try {
        const CoreDraw draw = drawCores(hostName);
        return convertDrawn(draw, ranks, energyPerFunction(), nullptr);
    } catch (const std::bad_alloc &) {
        throw mergeFailed(hostName);
    }
}

bool Sample::energyPerFunction()
{
    const QStringList levels = suiteEnvText("ENERGY_METRIC_LEVEL").split(QLatin1Char('|'));
    return levels.contains(QStringLiteral("function"));
}

// Running and sleeping threads in ascending id; weights are CPU times, or 1
// each once only sleeping threads are left. Each entry keeps its thread and
// weight, so that the walk of every core reads them directly.
struct Sample::CoreCandidates
{
    struct Candidate
    {
        int tid;
        const ThreadSample *thread;
        quint64 weight;
        bool elsewhere; // ran on another host than the first thread
    };
    std::vector<Candidate> running;
    std::vector<Candidate> sleeping;
    quint64 remaining = 0;
    quint32 lcores = 0;
    quint32 rcores = 0;
};

Sample::CoreCandidates Sample::coreCandidates() const
{
    CoreCandidates candidates;
    const ThreadSample &first = m_threadSamples.constBegin().value();
    const QString &referenceHost = first.context().host;
    candidates.lcores = first.context().lcores;
    candidates.rcores = first.context().rcores;
    candidates.running.reserve(size_t(m_threadSamples.size()));
    for (auto it = m_threadSamples.constBegin(); it != m_threadSamples.constEnd(); ++it) {
        const bool elsewhere = it->context().host != referenceHost;
        if (it->isSleeping()) {
            candidates.sleeping.push_back({it.key(), &*it, 1, elsewhere});
        } else {
            candidates.running.push_back({it.key(), &*it, it->cpuTime(), elsewhere});
            candidates.remaining += it->cpuTime();
        }
    }
    return candidates;
}

Sample::CoreDraw Sample::drawCores(const QString &hostName) const
{
    return drawCores(hostName, coreCandidates());
}

Sample::CoreDraw Sample::drawCores(const QString &hostName, CoreCandidates candidates)
{
    CoreDraw draw;
    const quint64 cores =
        suiteEnvFlag("NO_HYPERTHREADING_SUPPORT") ? candidates.rcores : candidates.lcores;
    std::vector<CoreCandidates::Candidate> &running = candidates.running;
    std::vector<CoreCandidates::Candidate> &sleeping = candidates.sleeping;
    quint64 remaining = candidates.remaining;
    draw.threads.reserve(int(qMin(cores, quint64(running.size() + sleeping.size()))));

    // Every core is drawn and every host checked before anything changes, so
    // that a mismatch leaves the sample as it was.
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
        const CoreCandidates::Candidate picked = running[index];
        if (picked.elsewhere) {
            throw new Exception(
                21008, QStringLiteral("Hostname mismatch when converting per-thread data into "
                                      "per-core data.Treeserver running on host '%1'' but thread "
                                      "samples are from '%2'.")
                           .arg(hostName, picked.thread->context().host));
        }
        running.erase(running.begin() + std::ptrdiff_t(index));
        draw.tids.append(picked.tid);
        draw.threads.append(picked.thread);
        remaining -= picked.weight;
    }
    return draw;
}

QList<QMap<QString, ScalarMetric>> Sample::convertDrawn(const CoreDraw &draw,
                                                        const CompactSet<int> &ranks,
                                                        bool energy,
                                                        QMap<int, ThreadSample> *spent)
{
    // Everything is built aside and put in place only at the end, by steps
    // that cannot fail: a conversion that runs out of memory leaves the
    // sample as it was.
    QList<QMap<QString, ScalarMetric>> result;
    result.reserve(draw.threads.size());
    QMap<QString, ScalarMetric> metrics = m_defaults.metrics;
    for (const ThreadSample *chosenThread : draw.threads) {
        const ThreadSample &thread = *chosenThread;
        if (!passesFilter(ranks, thread.context()))
            continue;
        result.append(thread.metrics());
        mergeMetricsCreating(metrics, thread.metrics(), m_defaults.rank);
    }

    // The energy shares go into copies of the backtraces they are for,
    // which then stand for them in the merges.
    QHash<const LUMPSVModelItem *, QSharedPointer<LUMPSVModelItem>> withEnergy;
    if (energy) {
        approximateEnergyUsage(draw.tids, metrics, [&withEnergy](const ThreadSample &thread) {
            QSharedPointer<LUMPSVModelItem> &copy = withEnergy[thread.psvModel().data()];
            if (!copy)
                copy.reset(static_cast<LUMPSVModelItem *>(thread.psvModel()->clone()));
            return copy.data();
        });
    }
    const auto treeOf = [&withEnergy](const ThreadSample &thread) -> const LUMPSVModelItem * {
        const LUMPSVModelItem *own = thread.psvModel().data();
        const auto copy = withEnergy.constFind(own);
        return copy == withEnergy.constEnd() ? own : copy.value().data();
    };

    QScopedPointer<LUMPSVModelItem> coreTree(new LUMPSVModelItem);
    const auto statusOf = [](const ThreadSample &thread) {
        return thread.isSleeping() ? CoreStatus::Sleeping : CoreStatus::Active;
    };
    for (int first = 0; first < draw.threads.size(); first += chainsSideBySide) {
        const int end = std::min(draw.threads.size(), first + chainsSideBySide);
        const PSVModelItem *roots[chainsSideBySide];
        int count = 0;
        for (int i = first; i < end; ++i) {
            const ThreadSample &thread = *draw.threads.at(i);
            if (passesFilter(ranks, thread.context()) && thread.psvModel())
                roots[count++] = treeOf(thread);
        }
        prefetchChains(roots, count);
        for (int i = first; i < end; ++i) {
            const ThreadSample &thread = *draw.threads.at(i);
            if (passesFilter(ranks, thread.context()) && thread.psvModel()) {
                coreTree->mergeThreadIntoModel(treeOf(thread), statusOf(thread), false,
                                               thread.footprintHash());
            }
        }
    }
    QSharedPointer<LUMPSVModelItem> tree(static_cast<LUMPSVModelItem *>(psv()->clone()));
    for (const ThreadSample &thread : qAsConst(m_threadSamples)) {
        if (thread.isMainThread() && passesFilter(ranks, thread.context()) && thread.psvModel()) {
            tree->mergeThreadIntoModel(treeOf(thread), statusOf(thread), true,
                                       thread.footprintHash());
        }
    }
    tree->mergePSVModelItem(*coreTree, nullptr);

    m_psvModel.swap(tree);
    m_defaults.metrics.swap(metrics);
    if (spent)
        *spent = std::move(m_threadSamples);
    freeThreadSamples(m_threadSamples);
    m_defaults.liveThreads.clear();
    ++m_defaults.numHosts;
    return result;
}

bool Sample::convertsWithoutError(const CompactSet<int> &ranks) const
{
    // What a conversion throws for: a backtrace frame with two or more
    // children (21013), a main thread's root placed otherwise than the
    // sample's root, both with file and line (21015). Every thread that
    // passes the filter is looked at, whether it gets a core or not.
    const auto chainIsValid = [](const LUMPSVModelItem *node) {
        while (node) {
            if (node->childCount() >= 2)
                return false;
            if (node->childCount() == 0)
                return true;
            const PSVModelItem *below = node->childAt(0);
            node = typeid(*below) == typeid(*node) ? static_cast<const LUMPSVModelItem *>(below)
                                                   : dynamic_cast<const LUMPSVModelItem *>(below);
        }
        return true;
    };
    if (!m_psvModel)
        return false;
    const Position &root = m_psvModel->position();
    for (const ThreadSample &thread : m_threadSamples) {
        if (!passesFilter(ranks, thread.context()) || !thread.psvModel())
            continue;
        if (thread.isMainThread()) {
            const Position &own = thread.psvModel()->position();
            if (hasFileAndLine(own) && hasFileAndLine(root) && !positionFieldsEqual(own, root))
                return false;
        }
        if (!chainIsValid(thread.psvModel().data()))
            return false;
    }
    return true;
}

bool Sample::convertsTogether(const QList<Sample *> &samples)
{
    // Only plain samples (a derived class may convert otherwise) whose trees
    // are their own: the sample trees are written, and with energy shares
    // so are the thread trees.
    // Trees are gathered and sorted, so that one that is met twice stands
    // beside itself.
    const bool energy = energyPerFunction();
    std::vector<const void *> trees;
    trees.reserve(size_t(samples.size()));
    for (const Sample *sample : samples) {
        if (!sample || typeid(*sample) != typeid(Sample))
            return false;
        if (sample->m_threadSamples.isEmpty())
            continue;
        // Conversions of nodes of a derived class could match otherwise.
        const LUMPSVModelItem *tree = sample->m_psvModel.data();
        if (!tree || typeid(*tree) != typeid(LUMPSVModelItem))
            return false;
        trees.push_back(tree);
    }
    if (energy) {
        // Threads of one sample may share a tree; samples may not.
        std::vector<const void *> own;
        for (const Sample *sample : samples) {
            own.clear();
            for (const ThreadSample &thread : sample->m_threadSamples) {
                if (thread.psvModel())
                    own.push_back(thread.psvModel().data());
            }
            std::sort(own.begin(), own.end());
            trees.insert(trees.end(), own.begin(), std::unique(own.begin(), own.end()));
        }
    }
    std::sort(trees.begin(), trees.end());
    return std::adjacent_find(trees.begin(), trees.end()) == trees.end();
}

Exception *Sample::mergeFailed(const QString &hostName)
{
    return new Exception(
        21010,
        QStringLiteral("Failed to merge ThreadBacktraces inside a Sample on host %1.").arg(hostName));
}

QVector<QList<QMap<QString, ScalarMetric>>>
Sample::mergeThreadSamplesTogether(const QList<Sample *> &samples, const QString &hostName,
                                   const CompactSet<int> &ranks)
{
    try {
        return convertTogether(samples, hostName, ranks);
    } catch (const std::bad_alloc &) {
        throw mergeFailed(hostName);
    }
}

QVector<QList<QMap<QString, ScalarMetric>>>
Sample::convertTogether(const QList<Sample *> &samples, const QString &hostName,
                        const CompactSet<int> &ranks)
{
    const int count = samples.size();
    QVector<QList<QMap<QString, ScalarMetric>>> results(count);
    const bool energy = energyPerFunction();
    const int helpers = qBound(0, QThread::idealThreadCount() - 1, qMin(count - 1, 7));

    // The first sample whose conversion could throw: it and the samples
    // after it are converted one by one, here, so that they throw with the
    // states and generator draws of one by one. What the draws read of the
    // others is gathered at the same time.
    std::vector<char> suspect(static_cast<size_t>(count), 0);
    std::vector<CoreCandidates> candidates(static_cast<size_t>(count));
    shareItems(count, helpers, [&](int i) {
        const Sample *sample = samples.at(i);
        if (sample->m_threadSamples.isEmpty())
            return;
        if (!sample->convertsWithoutError(ranks))
            suspect[size_t(i)] = 1;
        else
            candidates[size_t(i)] = sample->coreCandidates();
    });
    int together = 0;
    while (together < count && !suspect[size_t(together)])
        ++together;

    // The cores are drawn in sample order, so that the generator gives each
    // sample what it gives one by one. A host mismatch stops the draws: the
    // samples before it are still converted, as they would have been.
    std::vector<CoreDraw> draws(static_cast<size_t>(together));
    std::unique_ptr<Exception> drawError;
    for (int i = 0; i < together; ++i) {
        if (samples.at(i)->m_threadSamples.isEmpty())
            continue;
        try {
            draws[size_t(i)] = drawCores(hostName, std::move(candidates[size_t(i)]));
        } catch (Exception *error) {
            drawError.reset(error);
            together = i;
            break;
        }
    }
    candidates.clear();

    // Each thread writes its own entries only. The thread samples are freed
    // afterwards by one thread: the threads freeing them at once would wait
    // for each other at the allocator.
    QList<QMap<QString, ScalarMetric>> *out = results.data();
    std::vector<QMap<int, ThreadSample>> spent(static_cast<size_t>(together));
    // An exception the check does not foresee (a node class's own search,
    // no memory) is the caller's: the one of the first sample that threw.
    std::mutex errorLock;
    std::unique_ptr<Exception> convertError;
    int convertErrorAt = count;
    std::exception_ptr convertFailure;
    try {
        shareItems(together, helpers, [&](int i) {
            Sample *sample = samples.at(i);
            if (sample->m_threadSamples.isEmpty())
                return;
            try {
                out[i] = sample->convertDrawn(draws[size_t(i)], ranks, energy, &spent[size_t(i)]);
            } catch (Exception *error) {
                const std::lock_guard<std::mutex> guard(errorLock);
                if (i < convertErrorAt) {
                    convertError.reset(error);
                    convertErrorAt = i;
                } else {
                    delete error;
                }
            }
        });
    } catch (...) {
        convertFailure = std::current_exception();
    }
    // The thread samples of the samples converted go as on success.
    releaseLater(std::move(spent));
    if (convertFailure)
        std::rethrow_exception(convertFailure);
    if (convertError)
        throw convertError.release();
    if (drawError)
        throw drawError.release();
    for (int i = together; i < count; ++i)
        results[i] = samples.at(i)->mergeThreadSamples(hostName, ranks);
    return results;
}

void Sample::approximateEnergyUsagePerThread(const QSet<int> &tids)
{
    QList<int> ordered(tids.cbegin(), tids.cend());
    std::sort(ordered.begin(), ordered.end());
    approximateEnergyUsage(ordered, m_defaults.metrics,
                           [](const ThreadSample &thread) { return thread.psvModel().data(); });
}

void Sample::approximateEnergyUsage(
    const QList<int> &tids, const QMap<QString, ScalarMetric> &metrics,
    const std::function<LUMPSVModelItem *(const ThreadSample &)> &treeFor) const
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
            const auto metric = metrics.constFind(name);
            if (metric == metrics.constEnd() || !metric->isDefined())
                continue;
            const double value = metric->singleValue().to_double();
            const double share = value / double(total) * double(it->cpuTime());
            LUMPSVModelItem *node = treeFor(*it);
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
