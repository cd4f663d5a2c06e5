// The process details window: its headers by paradigm, the lazy fill, the
// numeric order of ranks and process ids, finished processes and help.

#include "common/plist/kivprocessdetails.h"
#include "common/run/nomenclature.h"

#include "debugger/session/tests/sessionfixture.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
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

QStringList column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}
} // namespace

class TestKIVProcessDetails : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void firstHeaderByParadigm_data();
    void firstHeaderByParadigm();
    void numericOrder();
    void fillsOnShowOnly();
    void finishedProcess();
    void helpAndClose();
};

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
    for (int i = 0; i < 12; ++i)
        table.setItem(i, 0, new NumericTableItem(QString::number(12 - i)));
    table.sortItems(0, Qt::AscendingOrder);
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QString::number(i);
    QCOMPARE(column(&table, 0), expected);
    // Text that is not a number counts as 0.
    QVERIFY(NumericTableItem(QStringLiteral("x")) < NumericTableItem(QStringLiteral("1")));
}

void TestKIVProcessDetails::fillsOnShowOnly()
{
    SessionFixture fixture(12);
    KIVProcessDetails details;
    QCOMPARE(details.table()->rowCount(), 0);
    QVERIFY(details.needsFill());
    details.show();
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
    QCoreApplication::processEvents();
    QCOMPARE(details.table()->item(0, 1)->text(), QStringLiteral("kept"));

    // fill() empties the cells and marks the table stale, also while shown.
    details.fill();
    QVERIFY(details.needsFill());
    QCOMPARE(details.table()->item(0, 1), nullptr);
    details.hide();
    details.show();
    QTRY_VERIFY_WITH_TIMEOUT(details.table()->item(0, 1), 5000);
    QCOMPARE(details.table()->item(0, 1)->text(), QStringLiteral("node0"));
    details.clear();
    QCOMPARE(details.table()->item(0, 0), nullptr);
}

void TestKIVProcessDetails::finishedProcess()
{
    SessionFixture fixture(3);
    VProcess::connectionClosed(ranks(QStringLiteral("1")), false);
    KIVProcessDetails details;
    details.show();
    QTRY_VERIFY_WITH_TIMEOUT(details.table()->rowCount() == 3 && details.table()->item(1, 3),
                             5000);
    QCOMPARE(details.table()->item(1, 3)->text(), QStringLiteral("Finished"));
    QVERIFY(details.table()->item(0, 3)->text() != QStringLiteral("Finished"));
}

void TestKIVProcessDetails::helpAndClose()
{
    KIVProcessDetails details;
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

QTEST_MAIN(TestKIVProcessDetails)
#include "tst_kivprocessdetails.moc"
