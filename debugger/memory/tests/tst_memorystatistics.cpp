#include "debugger/memory/memorystatistics.h"

#include "debugger/values/memorystatisticsresponse.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

// The statistics window's table, filled from prepared answers.
class TestMemoryStatistics : public QObject
{
    Q_OBJECT
private slots:
    void rowsPerProcessThenTotal_data();
    void rowsPerProcessThenTotal();
    void nothingToAskWithoutAGroup();
};

namespace {

MemoryStatisticsResponse::StatisticsTable table(int rank, quint64 allocated, quint64 freed)
{
    MemoryStatisticsResponse::StatisticsTable result;
    result.rank = rank;
    result.values.insert(STATS_TOTAL_ALLOC_BYTES, allocated);
    result.values.insert(STATS_TOTAL_FREE_BYTES, freed);
    result.values.insert(STATS_ALLOC_CALLS, 2);
    result.values.insert(STATS_FREE_CALLS, 1);
    return result;
}

QStringList row(const QTableWidget *widget, int index)
{
    QStringList texts;
    for (int column = 0; column < widget->columnCount(); ++column)
        texts << widget->item(index, column)->text();
    return texts;
}

} // namespace

void TestMemoryStatistics::rowsPerProcessThenTotal_data()
{
    QTest::addColumn<quint64>("allocated");
    QTest::addColumn<quint64>("freed");
    QTest::addColumn<QString>("current");
    QTest::newRow("some still held") << quint64(300) << quint64(100) << "200";
    QTest::newRow("all freed") << quint64(300) << quint64(300) << "0";
    // A back end that counts more freed than allocated never shows a wrapped
    // number.
    QTest::newRow("more freed than allocated") << quint64(100) << quint64(300) << "0";
}

void TestMemoryStatistics::rowsPerProcessThenTotal()
{
    QFETCH(quint64, allocated);
    QFETCH(quint64, freed);
    QFETCH(QString, current);
    MemoryStatistics window(nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Overall Memory Stats"));
    MemoryStatisticsResponse answer;
    answer.addStatisticsTable(table(3, allocated, freed));
    window.addData(&answer);
    auto *widget = window.findChild<QTableWidget *>(QStringLiteral("mTable"));
    QCOMPARE(widget->rowCount(), 2);
    QCOMPARE(row(widget, 0),
             (QStringList {"3", QString::number(allocated), QString::number(freed), "2", "1",
                           current}));
    QCOMPARE(widget->item(1, 0)->text(), QStringLiteral("Total"));
    QCOMPARE(widget->item(1, 5)->text(), current);
    window.addData(nullptr);
    QCOMPARE(widget->rowCount(), 0);
}

void TestMemoryStatistics::nothingToAskWithoutAGroup()
{
    MemoryStatistics window(nullptr);
    window.refreshData();
    QVERIFY(window.requestedRanks().isEmpty());
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("mStatus"))->text(),
             QStringLiteral("There are no processes to ask."));
    QSignalSpy help(&window, &MemoryStatistics::launchAssistant);
    QVERIFY(QMetaObject::invokeMethod(
            window.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")), "helpRequested"));
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/memory_debugging_kiv/memory_statistics.html#memory-statistics"));
}

QTEST_MAIN(TestMemoryStatistics)
#include "tst_memorystatistics.moc"
