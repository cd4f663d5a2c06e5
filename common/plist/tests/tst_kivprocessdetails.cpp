// The process details window: its headers by paradigm, the lazy fill, the
// numeric order of ranks and process ids, finished processes and help.

#include "common/plist/kivprocessdetails.h"
#include "common/config/nomenclature.h"

#include "debugger/session/tests/sessionfixture.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <limits>

namespace {
// Only the MPI answer varies; the version, UPC and MPC answers are fixed, so a difference between
// two runs can come only from the constructor argument.
class FakeSession : public Nomenclature::Session
{
public:
    explicit FakeSession(bool mpi) : mMpi(mpi) {}
    MPIVersionInfo getMPIVersionInfo() const override { return MPIVersionInfo(); }
    bool isNoMPI() const override { return !mMpi; }
    bool isUpc(bool) const override { return false; }
    bool isMpcApplication() const override { return false; }

private:
    bool mMpi;
};

// Reads one column from top to bottom in the table's current row order, so after a sort the list
// shows the sorted order. A cell without an item gives a null string instead of being skipped,
// which keeps list index and row number equal.
QStringList column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// rows for the slot of the same name, which then runs once per row.
class TestKIVProcessDetails : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void firstHeaderByParadigm_data();
    void firstHeaderByParadigm();
    void numericOrder();
    void numericLessThan_data();
    void numericLessThan();
    void numericOrderIsPaddedTextOrder();
    void fillsOnShowOnly();
    void rowsInRankOrderWithTheirProcess();
    void finishedProcess();
    void helpAndClose();
};

// Qt Test calls this after each test function, also after one that failed. A failing QCOMPARE
// returns from its function at once, so a reset at the end of the test could be skipped and leave
// the pointer to a session that lived on the stack.
void TestKIVProcessDetails::cleanup()
{
    Nomenclature::setSession(nullptr);
}

void TestKIVProcessDetails::firstHeaderByParadigm_data()
{
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<QString>("header");
    QTest::newRow("MPI") << true << "Rank";
    QTest::newRow("no MPI") << false << "Process";
}

void TestKIVProcessDetails::firstHeaderByParadigm()
{
    QFETCH(bool, mpi);
    FakeSession session(mpi);
    // The session has to be set before the window is built, because the headers are read straight
    // after construction, without show(). The window is declared last and so is destroyed before
    // the session.
    Nomenclature::setSession(&session);
    KIVProcessDetails details(nullptr, "details");
    QCOMPARE(details.objectName(), QStringLiteral("details"));
    QTEST(details.table()->horizontalHeaderItem(0)->text(), "header");
    QCOMPARE(details.table()->horizontalHeaderItem(1)->text(), QStringLiteral("Host"));
    QCOMPARE(details.table()->horizontalHeaderItem(2)->text(), QStringLiteral("PID"));
    QCOMPARE(details.table()->horizontalHeaderItem(3)->text(), QStringLiteral("Main Thread"));
    QVERIFY(details.windowFlags() & Qt::Tool);
    QVERIFY(!details.isModal());
}

void TestKIVProcessDetails::numericOrder()
{
    QTableWidget table(12, 1);
    // The rows start as 12 down to 1. By text, 10, 11 and 12 would sort between 1 and 2, so only a
    // comparison by number gives the expected list. The table takes ownership of the items.
    for (int i = 0; i < 12; ++i)
        table.setItem(i, 0, new RankNumberItem(QString::number(12 - i)));
    table.sortItems(0, Qt::AscendingOrder);
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QString::number(i);
    QCOMPARE(column(&table, 0), expected);
    // Text that is not a number counts as 0.
    QVERIFY(RankNumberItem(QStringLiteral("x")) < RankNumberItem(QStringLiteral("1")));
}

void TestKIVProcessDetails::numericLessThan_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("less");
    QTest::newRow("9 < 10") << "9" << "10" << true;
    QTest::newRow("10 < 9") << "10" << "9" << false;
    QTest::newRow("equal") << "7" << "7" << false;
    // By text "1000000" would come first, since '1' is below '9'.
    QTest::newRow("large pids") << "99999" << "1000000" << true;
    QTest::newRow("int max last") << "2147483647" << "2147483646" << false;
    QTest::newRow("text is 0") << "x" << "1" << true;
    // Equal values must give false in both directions, as sorting needs a strict order. Text and
    // "0" both count as 0.
    QTest::newRow("text equals 0") << "x" << "0" << false;
    QTest::newRow("empty is 0") << "" << "1" << true;
    // The number does not fit into an int, so it counts as 0 and comes before 1.
    QTest::newRow("too large is 0") << "99999999999" << "1" << true;
    // The padded texts put a minus sign before every digit and then compare
    // the magnitudes.
    QTest::newRow("negative first") << "-1" << "0" << true;
    // Padded, the two are "-00000000001" and "-00000000002". They differ first in the last digit,
    // where 1 is below 2, so -1 comes first.
    QTest::newRow("-1 before -2") << "-1" << "-2" << true;
    QTest::newRow("-2 after -1") << "-2" << "-1" << false;
    QTest::newRow("int min last of negatives") << "-2147483648" << "-1" << false;
    QTest::newRow("int min before 0") << "-2147483648" << "0" << true;
}

void TestKIVProcessDetails::numericLessThan()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QTEST(RankNumberItem(left) < RankNumberItem(right), "less");
}

void TestKIVProcessDetails::numericOrderIsPaddedTextOrder()
{
    // Every pair orders as the numbers' "%012d" texts do.
    const QVector<int> values{std::numeric_limits<int>::min(), -1000, -12, -2, -1, 0, 1, 2,
                              9, 10, 11, 100, 65535, std::numeric_limits<int>::max()};
    // All 14 values are paired with each other, so each pair is tested in both directions and each
    // value against itself. Width 12 holds the sign and ten digits of any int, so all the padded
    // texts have the same length.
    for (int a : values) {
        for (int b : values) {
            const bool padded = QString::asprintf("%012d", a) < QString::asprintf("%012d", b);
            QVERIFY2((RankNumberItem(QString::number(a)) < RankNumberItem(QString::number(b)))
                             == padded,
                     qPrintable(QStringLiteral("%1 < %2").arg(a).arg(b)));
        }
    }
}

void TestKIVProcessDetails::fillsOnShowOnly()
{
    // Twelve processes give ranks of one and two digits, so an order by text would show. The
    // checks below expect rank i to have process id 1000 + i and host "node" plus the rank.
    SessionFixture fixture(12);
    KIVProcessDetails details;
    QCOMPARE(details.table()->rowCount(), 0);
    QVERIFY(details.needsFill());
    details.show();
    // The flag is already cleared when show() returns, while the rows may arrive later through the
    // event loop. That is why the row count is polled and the flag is not.
    QVERIFY(!details.needsFill());
    QTRY_VERIFY_WITH_TIMEOUT(details.table()->rowCount() == 12, 5000);
    QStringList ranks;
    QStringList pids;
    for (int i = 0; i < 12; ++i) {
        ranks << QString::number(i);
        pids << QString::number(1000 + i);
    }
    QCOMPARE(column(details.table(), 0), ranks);
    QCOMPARE(column(details.table(), 2), pids);
    QCOMPARE(details.table()->item(3, 1)->text(), QStringLiteral("node3"));
    QVERIFY(details.table()->verticalHeader()->isHidden());

    // A second show without fill() does not rebuild.
    details.table()->item(0, 1)->setText(QStringLiteral("kept"));
    details.hide();
    details.show();
    // Lets a queued fill run, if there is one. Without this the text "kept" could survive merely
    // because the rebuild had not happened yet.
    QCoreApplication::processEvents();
    QCOMPARE(details.table()->item(0, 1)->text(), QStringLiteral("kept"));

    // fill() empties the cells and marks the table stale, also while shown.
    details.fill();
    QVERIFY(details.needsFill());
    QCOMPARE(details.table()->item(0, 1), nullptr);
    details.hide();
    details.show();
    // Waits for the cell and not for the row count, because the check after it dereferences the
    // item. The host name must replace "kept", which shows that the cells were built anew.
    QTRY_VERIFY_WITH_TIMEOUT(details.table()->item(0, 1), 5000);
    QCOMPARE(details.table()->item(0, 1)->text(), QStringLiteral("node0"));
    details.clear();
    QCOMPARE(details.table()->item(0, 0), nullptr);
}

void TestKIVProcessDetails::rowsInRankOrderWithTheirProcess()
{
    // Each row keeps the process id of its own process.
    SessionFixture fixture(11);
    // Rank and process id stay together in one pair. If sorting during the fill moved a row
    // between setting two of its cells, the process ids would end up beside the wrong ranks and
    // the second column check would fail.
    QVector<QPair<int, QString>> expected;
    for (int i = 0; i < VProcess::getTotal(); ++i) {
        const VProcess *process = VProcess::at(i);
        QVERIFY(process);
        expected.append({process->getRank(), QString::number(process->getTargetPid())});
    }
    // Uses the same padded text order that numericOrderIsPaddedTextOrder() checks. The stable sort
    // keeps processes of equal rank in the order of their index.
    std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
        return QString::asprintf("%012d", a.first) < QString::asprintf("%012d", b.first);
    });
    QStringList ranks;
    QStringList pids;
    for (const auto &entry : qAsConst(expected)) {
        ranks << QString::number(entry.first);
        pids << entry.second;
    }

    KIVProcessDetails details;
    // A user's sort by another column before the refill does not survive it.
    details.table()->sortByColumn(1, Qt::DescendingOrder);
    details.show();
    QTRY_VERIFY_WITH_TIMEOUT(details.table()->rowCount() == expected.size()
                                     && details.table()->item(0, 0),
                             5000);
    QCOMPARE(column(details.table(), 0), ranks);
    QCOMPARE(column(details.table(), 2), pids);
    QCOMPARE(details.table()->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(details.table()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Sorting must be on again after the fill, or clicks on the headers would do nothing.
    QVERIFY(details.table()->isSortingEnabled());

    // Clicking a numeric header still sorts by number.
    details.table()->sortByColumn(2, Qt::DescendingOrder);
    int highest = 0;
    for (const QString &pid : qAsConst(pids))
        highest = std::max(highest, pid.toInt());
    QCOMPARE(details.table()->item(0, 2)->text(), QString::number(highest));
}

void TestKIVProcessDetails::finishedProcess()
{
    SessionFixture fixture(3);
    // The connection is closed before the window exists, so the state has to be read during the
    // fill and not from a later notification.
    VProcess::connectionClosed(ranks(QStringLiteral("1")), false);
    KIVProcessDetails details;
    details.show();
    QTRY_VERIFY_WITH_TIMEOUT(details.table()->rowCount() == 3 && details.table()->item(1, 3),
                             5000);
    QCOMPARE(details.table()->item(1, 3)->text(), QStringLiteral("Finished"));
    // Guards against a column that shows "Finished" for each process.
    QVERIFY(details.table()->item(0, 3)->text() != QStringLiteral("Finished"));
}

void TestKIVProcessDetails::helpAndClose()
{
    KIVProcessDetails details;
    // The spy must be connected before the click, since it records only signals sent afterwards.
    // The count is read without waiting, so the signal has to be sent during click().
    QSignalSpy help(&details, &KIVProcessDetails::launchAssistant);
    details.show();
    auto *buttons = details.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Help)->text(), QStringLiteral("&Help"));
    buttons->button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kiv/variables_and_data/process_details.html#process-details"));
    buttons->button(QDialogButtonBox::Close)->click();
    QVERIFY(details.isHidden());
}

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestKIVProcessDetails)
#include "tst_kivprocessdetails.moc"
