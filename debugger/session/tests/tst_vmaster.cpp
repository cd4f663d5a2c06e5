/*
 * Checks the two static tables of masters, the lookup by node id and the set of hidden ones,
 * together with the state each master keeps itself. Setting a rank files a master only when asked
 * to, and hiding it changes both the set and its disposition. The tables merely refer to masters:
 * deleting one removes it from them, while emptying them leaves the masters alive. Most masters
 * here therefore live on the stack.
 */
#include "debugger/session/vmaster.h"

#include <QtTest>

#include <memory>
#include <vector>

class TestVMaster : public QObject
{
    Q_OBJECT
private slots:
    // The tables are static, so entries left by one test would be found by the next.
    void cleanup() { VMaster::destroy(); }
    void newMaster();
    void filing_data();
    void filing();
    void rankWithoutFiling();
    void hiddenAndDisposition();
    void destroyEmptiesTables();
    void deletedMasterLeavesTable();
    void tooManyHiddenMastersStayOutside();
};

void TestVMaster::newMaster()
{
    VMaster master(QStringLiteral("0.1"));
    QCOMPARE(master.getPath(), QString("0.1"));
    // One below -5, the lowest id that can be filed, so the rank of a new master never matches an
    // entry.
    QCOMPARE(master.getRank(), -6);
    QCOMPARE(master.getTargetPid(), -1);
    QCOMPARE(master.getDisposition(), VMaster::DispositionVisible);
    QVERIFY(!master.isHidden());
    QCOMPARE(master.getVProcess(), nullptr);
    QVERIFY(master.getHostname().isEmpty());
}

// A master filed under a rank, and what lookups of other node ids give.
void TestVMaster::filing_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("lookup");
    QTest::addColumn<bool>("found");
    QTest::newRow("rank 3") << 3 << 3 << true;
    QTest::newRow("beyond the table") << 3 << 4 << false;
    QTest::newRow("below it, never filed") << 3 << 2 << false;
    QTest::newRow("hidden -1") << -1 << -1 << true;
    QTest::newRow("below the table") << -1 << -6 << false;
    QTest::newRow("lowest hidden") << -5 << -5 << true;
    // The table is keyed by node id: a far rank costs one entry.
    QTest::newRow("far rank") << 2000000000 << 2000000000 << true;
    QTest::newRow("far below, never filed") << -2000000000 << -2000000000 << false;
}

void TestVMaster::filing()
{
    QFETCH(int, rank);
    QFETCH(int, lookup);
    QFETCH(bool, found);
    VMaster master(QStringLiteral("0.1"));
    // Has to stand before the call that warns. The expected message must also arrive, or the test
    // fails; only the row with -2000000000 gets here.
    if (rank < VMaster::LowestNodeId)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no room for node id")));
    master.setRank(rank, true);
    QCOMPARE(VMaster::getVMasterByNodeId(lookup), found ? &master : nullptr);
}

void TestVMaster::rankWithoutFiling()
{
    VMaster master(QStringLiteral("0.1"));
    // With false the master knows its rank but no lookup leads to it.
    master.setRank(7, false);
    QCOMPARE(master.getRank(), 7);
    QCOMPARE(VMaster::getVMasterByNodeId(7), nullptr);
}

void TestVMaster::hiddenAndDisposition()
{
    VMaster master(QStringLiteral("0.1"));
    master.setHidden(true);
    // Hiding a visible master also moves it to a default disposition.
    QCOMPARE(master.getDisposition(), VMaster::DispositionFollowJob);
    QVERIFY(VMaster::hiddenSet().contains(&master));
    master.setDisposition(VMaster::DispositionRunFree);
    // Hiding it a second time must not bring back that default and lose the disposition chosen in
    // between.
    master.setHidden(true);
    QCOMPARE(master.getDisposition(), VMaster::DispositionRunFree);
    // Showing it again resets the disposition, even one that was set by hand.
    master.setHidden(false);
    QCOMPARE(master.getDisposition(), VMaster::DispositionVisible);
    QVERIFY(!VMaster::hiddenSet().contains(&master));
}

void TestVMaster::destroyEmptiesTables()
{
    VMaster visible(QStringLiteral("0.1"));
    VMaster hidden(QStringLiteral("0.2"));
    visible.setRank(0, true);
    hidden.setHidden(true);
    hidden.setRank(-1, true);
    VMaster::destroy();
    QCOMPARE(VMaster::getVMasterByNodeId(0), nullptr);
    QCOMPARE(VMaster::getVMasterByNodeId(-1), nullptr);
    QVERIFY(VMaster::hiddenSet().isEmpty());
    // Emptying the tables neither deletes the master nor changes its own rank.
    QCOMPARE(visible.getRank(), 0);
}

// A lookup never reaches a master that has gone.
void TestVMaster::deletedMasterLeavesTable()
{
    auto master = std::make_unique<VMaster>(QStringLiteral("0.1"));
    master->setRank(4, true);
    master->setHidden(true);
    master.reset();
    QCOMPARE(VMaster::getVMasterByNodeId(4), nullptr);
    QVERIFY(VMaster::hiddenSet().isEmpty());
}

// The table has room for node ids -5 to -1 below the ranks; a sixth hidden
// master is refused, never written in front of the table.
void TestVMaster::tooManyHiddenMastersStayOutside()
{
    // Filed first, to show that refused ids leave the entry of rank 0 alone.
    VMaster rank0(QStringLiteral("0.0"));
    rank0.setRank(0, true);
    std::vector<std::unique_ptr<VMaster>> hidden;
    for (int i = 1; i <= 7; ++i) {
        hidden.push_back(std::make_unique<VMaster>(QStringLiteral("0.h%1").arg(i)));
        // The loop files ids -1 to -7. The first five fit; -6 and -7 are refused, each with a
        // warning that names its id.
        if (i > 5)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("no room for node id -%1").arg(i)));
        hidden.back()->setRank(-i, true);
    }
    // The master for id -i was pushed i-th and so stands at index i - 1: id -5 is found at index
    // 4.
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(VMaster::getVMasterByNodeId(-i), hidden.at(i - 1).get());
    QCOMPARE(VMaster::getVMasterByNodeId(-6), nullptr);
    QCOMPARE(VMaster::getVMasterByNodeId(-7), nullptr);
    QCOMPARE(VMaster::getVMasterByNodeId(0), &rank0);
    // Being refused by the table does not undo the rank: the last master still says -7, though no
    // lookup finds it.
    QCOMPARE(hidden.back()->getRank(), -7);
}

QTEST_GUILESS_MAIN(TestVMaster)
#include "tst_vmaster.moc"
