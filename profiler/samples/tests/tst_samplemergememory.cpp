// A host's samples converted on several threads while memory runs out: one
// allocation of the conversion fails, on whichever thread makes it. The
// program goes on, the failure reaches the caller on its own thread as the
// merge's error, and every sample is either converted or left as it was.
// Only our own code's allocations fail: Qt cannot start or run a pool
// thread without memory.
#include "common/protocol/exception.h"
#include "profiler/samples/sample.h"
#include "testing/samplerdouble.h"

#include <QRandomGenerator>
#include <QXmlStreamWriter>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <memory>
#include <new>
#include <vector>

namespace {

// The code of this program and of the project's libraries (the samples
// library is one of them where libraries are shared), noted before any
// allocation is made to fail.
struct CodeRange
{
    const char *begin;
    const char *end;
};
CodeRange ownCode[256];
int ownCodeCount = 0;

int noteCode(dl_phdr_info *info, size_t, void *)
{
    const bool own = !info->dlpi_name || !*info->dlpi_name
        || std::strstr(info->dlpi_name, "libstrix-") != nullptr;
    if (!own)
        return 0;
    for (int i = 0; i < info->dlpi_phnum && ownCodeCount < 256; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || !(header.p_flags & PF_X))
            continue;
        const auto *begin = reinterpret_cast<const char *>(info->dlpi_addr + header.p_vaddr);
        ownCode[ownCodeCount++] = {begin, begin + header.p_memsz};
    }
    return 0;
}

bool isOwnCode(const void *caller)
{
    const auto *at = static_cast<const char *>(caller);
    for (int i = 0; i < ownCodeCount; ++i) {
        if (at >= ownCode[i].begin && at < ownCode[i].end)
            return true;
    }
    return false;
}

// Allocations of our code that succeed before the one that fails; below
// zero, none fails.
std::atomic<long> allocationsBeforeFailure {-1};

// Unused in the thread sanitizer's build, which keeps its own allocator.
[[maybe_unused]] void *allocate(size_t size, const void *caller)
{
    if (allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 && isOwnCode(caller)
        && allocationsBeforeFailure.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace

// Every allocation of the program, Qt's among them, comes through here. Not
// with the thread sanitizer, which must see every allocation itself to tell
// a block's reuse from a race.
#if !defined(__SANITIZE_THREAD__)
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
#endif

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
    void initTestCase();
    void failedAllocationEndsTheMerge_data();
    void failedAllocationEndsTheMerge();
};

void tst_SampleMergeMemory::initTestCase()
{
#if defined(__SANITIZE_THREAD__)
    QSKIP("the thread sanitizer keeps the allocator to itself");
#endif
    dl_iterate_phdr(noteCode, nullptr);
    QVERIFY(ownCodeCount > 0);
}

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
    bool raw = false;
    int code = 0;
    QString message;
    QVector<QList<QMap<QString, ScalarMetric>>> results;
    const QString host = QStringLiteral("node1");
    const CompactSet<int> ranks;
    allocationsBeforeFailure.store(succeeding);
    try {
        results = Sample::mergeThreadSamplesTogether(list, host, ranks);
    } catch (Exception *error) {
        const std::unique_ptr<Exception> owned(error);
        failed = true;
        code = error->getTraceAsNum();
        message = error->getMessages().value(0);
    } catch (const std::bad_alloc &) {
        failed = raw = true;
    }
    const bool allocationFailed = allocationsBeforeFailure.exchange(-1) < 0;
    QVERIFY(allocationFailed || !failed);
    QVERIFY(!raw);
    if (failed) {
        QCOMPARE(code, 21010);
        QCOMPARE(message,
                 QStringLiteral("Failed to merge ThreadBacktraces inside a Sample on host node1."));
    }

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
    QCOMPARE(halfDone, 0);
}

QTEST_GUILESS_MAIN(tst_SampleMergeMemory)
#include "tst_samplemergememory.moc"
