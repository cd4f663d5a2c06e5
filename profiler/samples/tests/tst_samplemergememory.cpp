// A host's samples converted on several threads while memory runs out: one
// allocation of the conversion fails, on whichever thread makes it. The
// program goes on, the failure reaches the caller on its own thread, and
// no sample but the one whose conversion failed is left half done. Only
// our own code's allocations fail: Qt cannot start or run a pool thread
// without memory.
#include "profiler/samples/sample.h"
#include "testing/samplerdouble.h"

#include <QRandomGenerator>
#include <QXmlStreamWriter>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// The bounds of this program's code, from the linker: the samples library
// is linked into it, Qt's libraries are not.
extern "C" const char __executable_start;
extern "C" const char etext;

namespace {

// Allocations of our code that succeed before the one that fails; below
// zero, none fails.
std::atomic<long> allocationsBeforeFailure {-1};

void *allocate(size_t size, const void *caller)
{
    const auto *at = static_cast<const char *>(caller);
    if (allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0
        && at >= &__executable_start && at < &etext
        && allocationsBeforeFailure.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace

// Every allocation of the program, Qt's among them, comes through here.
void *operator new(size_t size)
{
    return allocate(size, __builtin_return_address(0));
}

void *operator new[](size_t size)
{
    return allocate(size, __builtin_return_address(0));
}

void operator delete(void *block) noexcept
{
    std::free(block);
}

void operator delete[](void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, size_t) noexcept
{
    std::free(block);
}

void operator delete[](void *block, size_t) noexcept
{
    std::free(block);
}

namespace {

std::vector<std::unique_ptr<Sample>> hostSamples(int count)
{
    QRandomGenerator random(17);
    SamplerDouble::StackSource stacks(12, 24, &random);
    std::vector<std::unique_ptr<Sample>> samples;
    for (int s = 0; s < count; ++s) {
        SamplerDouble::Host host;
        host.lcores = 8;
        host.rcores = 4;
        QList<SamplerDouble::Thread> threads;
        for (int t = 0; t < 12; ++t) {
            SamplerDouble::Thread thread;
            thread.tid = 10 + t;
            thread.stack = stacks.next();
            thread.type = t % 4 == 0 ? Sample::MainThread : Sample::PThread;
            thread.cpuTime = quint64(random.bounded(1, 100));
            thread.metrics.insert(QStringLiteral("m%1").arg(t % 3), random.bounded(100));
            threads.append(thread);
        }
        auto sample = SamplerDouble::sample(host, threads, -1, s);
        for (int m = 0; m < 3; ++m)
            sample->setMetric(QStringLiteral("m%1").arg(m), SampleValue(double(s)));
        samples.push_back(std::move(sample));
    }
    return samples;
}

QString sampleText(const Sample &sample)
{
    QString text;
    QXmlStreamWriter writer(&text);
    sample.writeXml(writer);
    return text + QStringLiteral(" hosts=%1 threads=%2")
                      .arg(sample.numHosts())
                      .arg(sample.hasThreadBacktraces());
}

} // namespace

class tst_SampleMergeMemory : public QObject
{
    Q_OBJECT

private slots:
    void failedAllocationEndsTheMerge_data();
    void failedAllocationEndsTheMerge();
};

void tst_SampleMergeMemory::failedAllocationEndsTheMerge_data()
{
    QTest::addColumn<long>("succeeding");
    for (long succeeding : {0L, 1L, 3L, 10L, 30L, 100L, 300L, 1000L, 3000L, 10000L, 30000L,
                            100000L, 100000000L})
        QTest::addRow("%ld", succeeding) << succeeding;
}

void tst_SampleMergeMemory::failedAllocationEndsTheMerge()
{
    QFETCH(long, succeeding);
    constexpr int count = 48;
    const auto samples = hostSamples(count);
    QList<Sample *> list;
    QStringList before;
    for (const auto &sample : samples) {
        list.append(sample.get());
        before.append(sampleText(*sample));
    }
    QVERIFY(Sample::convertsTogether(list));

    bool failed = false;
    QVector<QList<QMap<QString, ScalarMetric>>> results;
    allocationsBeforeFailure.store(succeeding);
    try {
        results = Sample::mergeThreadSamplesTogether(list, QStringLiteral("node1"), {});
    } catch (const std::bad_alloc &) {
        failed = true;
    }
    const bool allocationFailed = allocationsBeforeFailure.exchange(-1) < 0;
    QVERIFY(allocationFailed || !failed);

    int converted = 0;
    int halfDone = 0;
    for (int i = 0; i < count; ++i) {
        const Sample &sample = *samples[size_t(i)];
        if (!sample.hasThreadBacktraces()) {
            QCOMPARE(sample.numHosts(), 1);
            ++converted;
        } else if (sampleText(sample) != before.at(i)) {
            ++halfDone;
        }
    }
    if (!failed) {
        QCOMPARE(converted, count);
        QCOMPARE(results.size(), count);
    }
    QVERIFY(halfDone <= 1);
}

QTEST_GUILESS_MAIN(tst_SampleMergeMemory)
#include "tst_samplemergememory.moc"
