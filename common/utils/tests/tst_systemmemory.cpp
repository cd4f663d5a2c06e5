/*
 * Checks the pair of byte counts, available first and total second, that SystemMemory works with.
 * One test compares the live figures with the kernel's sysinfo call; the other gives fixed meminfo
 * texts to fromMeminfo, so that input this machine does not produce is covered too.
 */
#include "common/utils/systemmemory.h"
#include "common/utils/systemmemory_p.h"

#include <QtTest>

#include <sys/sysinfo.h>

using Stats = QPair<quint64, quint64>;

class TestSystemMemory : public QObject
{
    Q_OBJECT

private slots:
    void thisMachine();
    void meminfo_data();
    void meminfo();
};

void TestSystemMemory::thisMachine()
{
    const Stats stats = SystemMemory::stats();
    struct sysinfo info;
    QCOMPARE(::sysinfo(&info), 0);
    // sysinfo counts in units of mem_unit bytes. Widening totalram first keeps the product in 64
    // bits even where unsigned long has 32.
    QCOMPARE(stats.second, quint64(info.totalram) * info.mem_unit);
    QVERIFY(stats.first > 0);
    QVERIFY(stats.first <= stats.second);
}

void TestSystemMemory::meminfo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<quint64>("total");

    QTest::newRow("available given")
        << QByteArray("MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
                      "MemAvailable:    9000000 kB\nBuffers:          100 kB\n")
        << quint64(9000000) * 1024 << quint64(16000000) * 1024;
    // Without a MemAvailable line, free, buffers and cached are added up: 1000 + 200 + 300 = 1500
    // kB.
    QTest::newRow("old kernel") << QByteArray(
        "MemTotal: 4000 kB\nMemFree: 1000 kB\nBuffers: 200 kB\nCached: 300 kB\n")
                                << quint64(1500) * 1024 << quint64(4000) * 1024;
    QTest::newRow("no total") << QByteArray("MemFree: 1000 kB\n") << quint64(0) << quint64(0);
    QTest::newRow("empty") << QByteArray() << quint64(0) << quint64(0);
    QTest::newRow("garbage") << QByteArray("MemTotal: lots\n:\n\n") << quint64(0) << quint64(0);
}

void TestSystemMemory::meminfo()
{
    QFETCH(QByteArray, text);
    QFETCH(quint64, available);
    QFETCH(quint64, total);
    const Stats stats = SystemMemoryInternal::fromMeminfo(text);
    QCOMPARE(stats.first, available);
    QCOMPARE(stats.second, total);
}

QTEST_GUILESS_MAIN(TestSystemMemory)
#include "tst_systemmemory.moc"
