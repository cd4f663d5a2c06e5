// The "Overall Memory Stats" window: its request, the table with its total
// and memory-kind rows, the filters, the charts and the CSV export.
#include "debugger/memory/memorystatistics.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/memorystatisticsresponse.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

using Table = MemoryStatisticsResponse::StatisticsTable;

// Builds the statistics of one process, or of one memory kind when memkind is given. Call counts
// default to 2 allocations and 1 free, which the CSV test relies on. Currently allocated bytes are
// not stored; the window has to derive them from the first two values.
Table table(int rank, quint64 allocated, quint64 freed, quint64 calls = 2, quint64 frees = 1,
            const QString &memkind = QString())
{
    Table result;
    result.rank = rank;
    result.host = QStringLiteral("node%1").arg(rank);
    result.memkind = memkind;
    result.values.insert(STATS_TOTAL_ALLOC_BYTES, allocated);
    result.values.insert(STATS_TOTAL_FREE_BYTES, freed);
    result.values.insert(STATS_ALLOC_CALLS, calls);
    result.values.insert(STATS_FREE_CALLS, frees);
    // A memory kind's table lacks this key altogether, which the window shows as "-". For
    // processes the value depends on the rank, so rank 3 has 1003 bytes and totals can be told
    // apart from single rows.
    if (memkind.isEmpty())
        result.values.insert(STATS_FREE_SYSTEM_MEMORY, 1000 + quint64(rank));
    return result;
}

// Collects one displayed row as formatted text. The index counts rows in the window's sorted
// order, not in the order the tables were added.
QStringList row(const MemoryStatistics &window, int index)
{
    QStringList texts;
    for (int column = 0; column < window.columnCount(); ++column)
        texts << window.getTableData(column, index);
    return texts;
}

// The caller states how many rows to read, so a check can cover just the leading rows.
QStringList column(const MemoryStatistics &window, int column, int rows)
{
    QStringList texts;
    for (int i = 0; i < rows; ++i)
        texts << window.getTableData(column, i);
    return texts;
}

// Finds a widget anywhere below the parent by object name. findChild() returns null when nothing
// matches, so the names have to equal those the window sets.
template<typename T> T *field(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

// Tests the window along two routes. Most tests build a MemoryStatisticsResponse with table() and
// pass it straight to memoryStatisticsResult(), which needs no session and takes effect at once.
// The others call makeGroup() for a session with a scripted back end and then refreshData(), whose
// answer arrives through the event loop and therefore has to be waited for with the QTRY macros.
// The current group and the group mode are static state, so cleanup() resets them after each test.
class TestMemoryStatistics : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void rowsPerProcessThenTotal_data();
    void rowsPerProcessThenTotal();
    void memoryKindRows();
    void defaultUncheckedLowersTheTotal();
    void requestAndGroupTotal();
    void newRefreshCancelsTheOneInFlight();
    void noProcessesCompletesAtOnce();
    void errorAnswerEnablesRefresh();
    void chartsWithOneKind();
    void chartsWithThreeKinds();
    void atMostSixtyFourRowsFeedTheCharts();
    void exportQuotesEveryField();
    void exportFailureIsReported();
    void help();

private:
    void makeGroup(int size);

    std::unique_ptr<SessionFixture> mFixture;
    // Owned by the test and deleted in cleanup(); it stays null in tests that do not call
    // makeGroup().
    VProcessGroup *mGroup = nullptr;
};

void TestMemoryStatistics::cleanup()
{
    // Undoes makeGroup() in reverse. The current group is cleared before the object is deleted so
    // that the static setting is not left pointing at it, and the group goes before the session it
    // was filled from. In tests without a group, deleting the null pointer does nothing.
    VProcessGroup::setCurrent(nullptr);
    delete mGroup;
    mGroup = nullptr;
    mFixture.reset();
    // requestAndGroupTotal() switches this on, and it would otherwise carry over into the tests
    // that follow, even when that test fails halfway.
    Morphable::setGroupMode(false);
}

void TestMemoryStatistics::makeGroup(int size)
{
    mFixture = std::make_unique<SessionFixture>(size);
    mGroup = new VProcessGroup(QStringLiteral("All"), QColor());
    // Ranks start at 0, so a size of 4 gives "0-3". The size must be at least 1 for the range to
    // make sense.
    mGroup->addProcesses(ranks(QStringLiteral("0-%1").arg(size - 1)));
    VProcessGroup::setCurrent(mGroup);
}

void TestMemoryStatistics::rowsPerProcessThenTotal_data()
{
    QTest::addColumn<quint64>("allocated");
    QTest::addColumn<quint64>("freed");
    QTest::addColumn<QString>("current");
    // Currently allocated is allocated minus freed: 300 - 100 = 200. In the last row the unsigned
    // difference 100 - 300 would wrap to a huge number, so 0 is expected instead.
    QTest::newRow("some still held") << quint64(300) << quint64(100) << "200 B";
    QTest::newRow("all freed") << quint64(300) << quint64(300) << "0 B";
    // A back end that counts more freed than allocated never shows a wrapped
    // number.
    QTest::newRow("more freed than allocated") << quint64(100) << quint64(300) << "0 B";
}

void TestMemoryStatistics::rowsPerProcessThenTotal()
{
    QFETCH(quint64, allocated);
    QFETCH(quint64, freed);
    QFETCH(QString, current);
    MemoryStatistics window(nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Overall Memory Stats"));
    MemoryStatisticsResponse answer;
    // Call counts beyond 32 bits are shown whole.
    answer.addStatisticsTable(table(3, allocated, freed, 5000000000ULL, 1));
    window.memoryStatisticsResult(&answer);
    QCOMPARE(window.columnCount(), 7);
    // Columns in order: process, allocated, freed, allocation calls, free calls, currently
    // allocated, free memory. The 1003 bytes that table() gives rank 3 are displayed as 1.00 kB.
    QCOMPARE(row(window, 0),
             (QStringList{"3", QStringLiteral("%1 B").arg(allocated),
                          QStringLiteral("%1 B").arg(freed), "5000000000", "1", current,
                          "1.00 kB"}));
    // With a single process its row and the total tie on currently allocated bytes, and the
    // process then comes first. With several processes holding memory the total is the largest and
    // moves to row 0.
    QCOMPARE(window.getTableData(0, 1), QStringLiteral("Total"));
    QCOMPARE(window.getTableData(5, 1), current);
    QCOMPARE(window.getStatisticsList().at(0).value("Total Allocation Calls"),
             QStringLiteral("5000000000"));
}

void TestMemoryStatistics::memoryKindRows()
{
    MemoryStatistics window(nullptr);
    MemoryStatisticsResponse answer;
    Table withKind = table(0, 500, 100);
    // An additional key in the values must not create a column: the count below is the usual 7
    // plus one for the memory kind.
    withKind.values.insert(QStringLiteral("NUMANODE_1"), 7);
    // Tables of memory kinds hang below the table of their process; they are not added to the
    // answer by themselves.
    withKind.memkindTables.append(table(0, 50, 10, 4, 2, QStringLiteral("hbw")));
    answer.addStatisticsTable(withKind);
    window.memoryStatisticsResult(&answer);
    QCOMPARE(window.columnCount(), 8);
    // By currently allocated bytes, the largest first.
    QCOMPARE(column(window, 7, 3), (QStringList{"All", "Default", "hbw"}));
    // A memory kind's free memory is unknown: "-".
    QCOMPARE(window.getTableData(6, 2), QStringLiteral("-"));
    QCOMPARE(window.getTableData(0, 0), QStringLiteral("Total"));
    // The total sums both kinds, 500 + 50. It holds 440 bytes at present against 400 for Default
    // and 40 for hbw, which explains the row order. Free memory comes from the process's table
    // alone, as hbw has none.
    QCOMPARE(window.getTableData(1, 0), QStringLiteral("550 B"));
    QCOMPARE(window.getTableData(6, 0), QStringLiteral("1.00 kB"));
    // isHidden() is asked because the window is not shown here, and isVisible() would be false
    // whatever the window decided. The label's comma goes with this check box: without memory
    // kinds the box is hidden and the comma is gone.
    QVERIFY(!field<QCheckBox>(&window, "showMemkind")->isHidden());
    QCOMPARE(field<QLabel>(&window, "processTextLabel")->text(), QStringLiteral("processes,"));
}

void TestMemoryStatistics::defaultUncheckedLowersTheTotal()
{
    MemoryStatistics window(nullptr);
    // Unchecked before the answer arrives, so the filter has to be applied while the rows are
    // being built.
    field<QCheckBox>(&window, "showDefault")->setChecked(false);
    MemoryStatisticsResponse answer;
    answer.addStatisticsTable(table(0, 500, 100, 6, 3));
    answer.addStatisticsTable(table(1, 300, 100, 4, 1));
    window.memoryStatisticsResult(&answer);
    // Only the total, lowered by every default table; its free memory stays.
    QCOMPARE(window.getStatisticsList().size(), 1);
    // The sums would be 800 and 200 bytes with 10 and 4 calls; taking both default tables away
    // leaves zeros. Free memory is 1000 + 1001 = 2001 bytes, shown as 2.00 kB.
    QCOMPARE(row(window, 0), (QStringList{"Total", "0 B", "0 B", "0", "0", "0 B", "2.00 kB"}));
    QVERIFY(field<QCheckBox>(&window, "showMemkind")->isHidden());
    QCOMPARE(field<QLabel>(&window, "processTextLabel")->text(), QStringLiteral("processes"));
}

void TestMemoryStatistics::requestAndGroupTotal()
{
    makeGroup(4);
    Morphable::setGroupMode(true);
    // Equal byte counts with call counts 1 to 4 make the sum of calls, 10, easy to recognise in
    // the total and in the mean.
    mFixture->backend.setMemoryStatistics({{0, table(0, 10, 0, 1)}, {1, table(1, 10, 0, 2)},
                                           {2, table(2, 10, 0, 3)}, {3, table(3, 10, 0, 4)}});
    MemoryStatistics window(nullptr);
    window.refreshData();
    // Four processes and the total. The answer comes in through the event loop, so the rows are
    // not there when refreshData() returns.
    QTRY_COMPARE(window.getStatisticsList().size(), 5);
    const ScriptedBackend::Sent sent = mFixture->backend.sentNamed("get memory statistics").last();
    QCOMPARE(sent.nodes.toString(), QStringLiteral("0-3"));
    // The spin box's maximum is the group's size.
    QCOMPARE(sent.parameters.value("limit").toString(), QStringLiteral("4"));
    QCOMPARE(sent.parameters.value("kind").toString(), QStringLiteral("host"));
    QVERIFY(window.windowTitle().startsWith(
            QStringLiteral("Memory Statistics for \"All\" group (")));
    // In group mode the total carries the group's name. It is row 0 because its 40 bytes exceed
    // the 10 of any single process.
    QCOMPARE(window.getTableData(0, 0), QStringLiteral("Total (All)"));
    QCOMPARE(window.getTableData(3, 0), QStringLiteral("10"));
    // The mean: 10 allocation calls over 4 processes is 2.
    const QList<QMap<QString, QString>> calls = window.getTotalCallsChartData();
    QCOMPARE(calls.at(0).value("0"), QStringLiteral("2"));
    // Chart 1 shows the calls and names the group in its mean; chart 2 shows the current bytes and
    // does not.
    QCOMPARE(window.chartLabels(1).first(), QStringLiteral("Mean (All)"));
    QCOMPARE(window.chartLabels(2).first(), QStringLiteral("Mean"));
    QVERIFY(field<QPushButton>(&window, "mRefreshButton")->isEnabled());
}

void TestMemoryStatistics::newRefreshCancelsTheOneInFlight()
{
    makeGroup(2);
    mFixture->backend.setMemoryStatistics({{0, table(0, 10, 0)}, {1, table(1, 20, 0)}});
    // Answers are held back so that the first request is still open when the second refresh
    // begins.
    mFixture->backend.setHoldAnswers(true);
    MemoryStatistics window(nullptr);
    window.refreshData();
    // Waiting until the first request has reached the back end makes sure the second refresh meets
    // one that is truly in flight.
    QTRY_COMPARE(mFixture->backend.sentNamed("get memory statistics").size(), 1);
    window.refreshData();
    QTRY_COMPARE(mFixture->backend.sentNamed("get memory statistics").size(), 2);
    mFixture->backend.setHoldAnswers(false);
    mFixture->backend.release();
    QTRY_COMPARE(window.getStatisticsList().size(), 3);
    // Leaves time for a late answer to the first request, which would add its rows a second time.
    QTest::qWait(100);
    // One set of rows and one total.
    QCOMPARE(column(window, 0, 3), (QStringList{"Total", "1", "0"}));
}

void TestMemoryStatistics::noProcessesCompletesAtOnce()
{
    MemoryStatistics window(nullptr);
    // There is no current group here, so no answer can be waited for. The checks follow directly,
    // without QTRY, and would fail if the window stayed busy. Not even a total row appears.
    window.refreshData();
    QVERIFY(field<QPushButton>(&window, "mRefreshButton")->isEnabled());
    QVERIFY(field<QLabel>(&window, "mStatusLabel")->isHidden());
    QCOMPARE(window.getStatisticsList().size(), 0);
}

void TestMemoryStatistics::errorAnswerEnablesRefresh()
{
    makeGroup(2);
    mFixture->backend.setExceptionAnswer(QStringLiteral("get memory statistics"), 1,
                                         QStringLiteral("no heap"));
    MemoryStatistics window(nullptr);
    window.refreshData();
    // The button is disabled as soon as the request starts. Checking this first gives the wait on
    // the next line its meaning; otherwise a button that was enabled throughout would pass.
    QVERIFY(!field<QPushButton>(&window, "mRefreshButton")->isEnabled());
    QTRY_VERIFY(field<QPushButton>(&window, "mRefreshButton")->isEnabled());
    QCOMPARE(window.getStatisticsList().size(), 0);
}

void TestMemoryStatistics::chartsWithOneKind()
{
    MemoryStatistics window(nullptr);
    MemoryStatisticsResponse answer;
    answer.addStatisticsTable(table(0, 500, 100, 6, 3));
    answer.addStatisticsTable(table(1, 300, 100, 4, 1));
    window.memoryStatisticsResult(&answer);
    QCOMPARE(window.chartLegendTexts(1), (QStringList{"allocation calls", "deallocation calls"}));
    // Mean, then the processes in table order, two bars each.
    QCOMPARE(window.chartLabels(1), (QStringList{"Mean", "Mean", "Process 0", "Process 0",
                                                 "Process 1", "Process 1"}));
    const QList<QMap<QString, QString>> calls = window.getTotalCallsChartData();
    QCOMPARE(calls.size(), 2);
    // The maps are keyed by bar position, with one map per series. Positions 0 and 1 belong to the
    // mean, 2 and 3 to process 0, 4 and 5 to process 1. Allocation calls take the first position
    // of each pair and deallocation calls the second, so series 0 has nothing at 3.
    QCOMPARE(calls.at(0).value("2"), QStringLiteral("6"));
    QCOMPARE(calls.at(1).value("3"), QStringLiteral("3"));
    QCOMPARE(calls.at(0).value("3"), QString());
    // The bytes chart has a single bar per category, so process 0 is at position 1: 500 - 100 =
    // 400.
    QCOMPARE(window.getCurrentBytesChartData().at(0).value("1"), QStringLiteral("400"));
    QCOMPARE(window.chartLegendTexts(2).first(), QStringLiteral("currently allocated bytes"));
    QCOMPARE(window.chartHeaderText(1),
             QStringLiteral("Total number of memory allocation/deallocation calls"));
}

void TestMemoryStatistics::chartsWithThreeKinds()
{
    MemoryStatistics window(nullptr);
    MemoryStatisticsResponse answer;
    Table both = table(0, 500, 100);
    both.memkindTables.append(table(0, 50, 10, 4, 2, QStringLiteral("hbw")));
    both.memkindTables.append(table(0, 60, 10, 4, 2, QStringLiteral("pmem")));
    answer.addStatisticsTable(both);
    window.memoryStatisticsResult(&answer);
    const QStringList legend = window.chartLegendTexts(1);
    QVERIFY(legend.contains(QStringLiteral("allocation calls (All)")));
    QVERIFY(legend.contains(QStringLiteral("deallocation calls (hbw)")));
    QVERIFY(legend.contains(QStringLiteral("allocation calls (pmem)")));
    QVERIFY(legend.contains(QStringLiteral("allocation calls (Default)")));
    // The kinds of one process share its category.
    QCOMPARE(window.chartLabels(1).size(), 4);
}

void TestMemoryStatistics::atMostSixtyFourRowsFeedTheCharts()
{
    MemoryStatistics window(nullptr);
    MemoryStatisticsResponse answer;
    answer.setLimit(100);
    // Each rank allocates a different amount, 1000 to 1099 bytes, so the sort order has no ties
    // among the processes.
    for (int rank = 0; rank < 100; ++rank)
        answer.addStatisticsTable(table(rank, 1000 + quint64(rank), 0));
    window.memoryStatisticsResult(&answer);
    QCOMPARE(window.getStatisticsList().size(), 101);
    // 63 processes and the mean, two rows each, when the total is among the
    // first 64; else 64 processes and an empty mean.
    const int rows = window.getTotalCallsChartData().first().size();
    // That makes 128 or 130 entries. The actual number is printed on failure, since the condition
    // alone would not reveal it.
    QVERIFY2(rows == 2 * 64 || rows == 2 * 65, qPrintable(QString::number(rows)));
}

void TestMemoryStatistics::exportQuotesEveryField()
{
    MemoryStatistics window(nullptr);
    MemoryStatisticsResponse answer;
    answer.addStatisticsTable(table(3, 300, 100));
    window.memoryStatisticsResult(&answer);
    const QStringList lines = window.exportCSVText().split(QLatin1Char('\n'));
    // Header, process 3, the total, and an empty last piece because the text ends with a newline.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("\"Process\",\"Total Allocated (bytes)\",\"Total Freed "
                                         "(bytes)\",\"Total Allocation Calls\",\"Total Free "
                                         "Calls\",\"Currently Allocated (bytes)\",\"Free Memory "
                                         "(bytes)\""));
    QCOMPARE(lines.at(1),
             QStringLiteral("\"3\",\"300\",\"100\",\"2\",\"1\",\"200\",\"1003\""));
    QCOMPARE(lines.last(), QString());

    // A window without an answer still exports its header line, hence exactly one newline.
    MemoryStatistics empty(nullptr);
    QCOMPARE(empty.exportCSVText().count(QLatin1Char('\n')), 1);
}

void TestMemoryStatistics::exportFailureIsReported()
{
    QTemporaryDir dir;
    // An ordinary file takes the place of a directory in the target path, so opening
    // "plain/stats.csv" for writing has to fail.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = dir.filePath(QStringLiteral("plain/stats.csv"));
    MemoryStatistics window(nullptr);
    // Both answers are set up before the click, because the modal dialogs block inside it: first
    // the file dialog, then the error box that follows the failed write.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *box) {
        chooseFileInDialog(box, target);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(box)->accept();
    });
    QString title;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        box->accept();
    });
    field<QTabWidget>(&window, "mTabWidget")->setCurrentIndex(1);
    field<QPushButton>(&window, "exportPushButton")->click();
    QTRY_COMPARE(title, QStringLiteral("Export Error"));

    // A writable target gets the whole text.
    const QString good = dir.filePath(QStringLiteral("stats.csv"));
    answerNextModal<QFileDialog>(this, [&](QFileDialog *box) {
        chooseFileInDialog(box, good);
        static_cast<QDialog *>(box)->accept();
    });
    field<QPushButton>(&window, "exportPushButton")->click();
    QFile file(good);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // This window received no answer, so the file holds the header line alone; the comparison
    // shows that the text reaches the disk unchanged.
    QCOMPARE(QString::fromUtf8(file.readAll()), window.exportCSVText());
}

void TestMemoryStatistics::help()
{
    MemoryStatistics window(nullptr);
    QSignalSpy help(&window, &MemoryStatistics::launchAssistant);
    // Reading the first signal below also requires that the click emitted one, with the page and
    // its anchor in a single string.
    field<QPushButton>(&window, "helpPushButton")->click();
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/memory_debugging_kiv/memory_statistics.html#memory-statistics"));
}

QTEST_MAIN(TestMemoryStatistics)
#include "tst_memorystatistics.moc"
