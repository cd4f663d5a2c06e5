#include "debugger/control/messagequeuetable.h"

#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

Message entry(int type, const QString &communicator, int from, int to, int tag)
{
    return ScriptedBackend::queueEntry(type, communicator, from, to, tag);
}

} // namespace

// The table of queue entries: its cells, the types shown and its filters.
class TestMessageQueueTable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cellsOfAnEntry_data();
    void cellsOfAnEntry();
    void hiddenTypesComeBackWithoutAGather();
    void numberColumnsSortNumerically();
    void filters_data();
    void filters();
    void communicatorDropsTheProcessSelection();
    void clearKeepsTheStoredEntries();

private:
    QStringList shownTags() const;

    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<MessageQueueTable> mTable;
    QMap<Message::MessageType, bool> mFlags;
};

void TestMessageQueueTable::init()
{
    mFixture = std::make_unique<SessionFixture>(8);
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
    all->addProcesses(ranks("0-7"));
    auto *low = new VProcessGroup(QStringLiteral("Low"), Qt::red);
    low->addProcesses(ranks("0-1"));
    mFlags = {{Message::Send, true}, {Message::Receive, true}, {Message::Unexpected, true}};
    mTable = std::make_unique<MessageQueueTable>(nullptr);
    mTable->setMessageTypeVisibility(&mFlags);
    mTable->update({entry(Message::Send, "world", 0, 1, 10), entry(Message::Receive, "world", 2, 3, 2),
                    entry(Message::Unexpected, "split", 4, 5, 30),
                    entry(Message::Send, "split", -1, -1, 40)});
}

void TestMessageQueueTable::cleanup()
{
    mTable.reset();
    VProcessGroup::destroy();
    mFixture.reset();
}

QStringList TestMessageQueueTable::shownTags() const
{
    QStringList tags;
    for (int row = 0; row < mTable->rowCount(); ++row) {
        if (!mTable->isRowHidden(row))
            tags << mTable->item(row, MessageQueueTable::TagColumn)->text();
    }
    return tags;
}

void TestMessageQueueTable::cellsOfAnEntry_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("queue");
    QTest::newRow("send") << int(Message::Send) << "Send";
    QTest::newRow("receive") << int(Message::Receive) << "Receive";
    QTest::newRow("unexpected") << int(Message::Unexpected) << "Unexpected";
    QTest::newRow("other") << 9 << "unknown";
}

void TestMessageQueueTable::cellsOfAnEntry()
{
    QFETCH(int, type);
    QFETCH(QString, queue);
    MessageQueueTable table(nullptr);
    QAbstractItemModelTester tester(table.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    Message message = entry(type, "world", 3, 4, 12);
    message.status = 1;
    message.length = 64;
    message.pointer = 0x10;
    table.update({message});
    QCOMPARE(table.columnCount(), 16);
    QCOMPARE(table.horizontalHeaderItem(15)->text(), QStringLiteral("System buffer"));
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.item(0, MessageQueueTable::TextColumn)->text(), QStringLiteral("3->4"));
    QCOMPARE(table.item(0, MessageQueueTable::QueueColumn)->text(), queue);
    QCOMPARE(table.item(0, MessageQueueTable::PointerColumn)->text(), QStringLiteral("0x10"));
    QCOMPARE(table.item(0, MessageQueueTable::FromGlobalColumn)->data(Qt::DisplayRole),
             QVariant(qint64(3)));
    QCOMPARE(table.item(0, MessageQueueTable::StatusColumn)->text(), message.getStatus());
    QCOMPARE(table.item(0, MessageQueueTable::LengthColumn)->text(), QStringLiteral("64"));
}

void TestMessageQueueTable::hiddenTypesComeBackWithoutAGather()
{
    for (Message::MessageType type : {Message::Send, Message::Receive, Message::Unexpected})
        mFlags[type] = false;
    mTable->repopulateMessages();
    QCOMPARE(mTable->rowCount(), 0);
    QCOMPARE(mTable->storedMessages().size(), 4);
    mFlags[Message::Send] = true;
    mTable->repopulateMessages();
    QCOMPARE(shownTags(), (QStringList {"10", "40"}));
}

void TestMessageQueueTable::numberColumnsSortNumerically()
{
    mTable->setSortingEnabled(true);
    mTable->sortByColumn(MessageQueueTable::TagColumn, Qt::AscendingOrder);
    QCOMPARE(shownTags(), (QStringList {"2", "10", "30", "40"}));
    // A new filling keeps the order chosen.
    mTable->repopulateMessages();
    QCOMPARE(shownTags(), (QStringList {"2", "10", "30", "40"}));
}

void TestMessageQueueTable::filters_data()
{
    QTest::addColumn<QString>("communicator");
    QTest::addColumn<QList<int>>("procs");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<QStringList>("tags");
    const QList<int> none;
    QTest::newRow("all") << QString() << none << false << none
                         << QStringList {"10", "2", "30", "40"};
    QTest::newRow("communicator") << "split" << none << false << none
                                  << QStringList {"30", "40"};
    QTest::newRow("processes") << QString() << QList<int> {1, 4} << false << none
                               << QStringList {"10", "30"};
    QTest::newRow("processes in a communicator")
            << "world" << QList<int> {1, 4} << true << none << QStringList {"10"};
    QTest::newRow("ranks of -1 are never picked")
            << QString() << QList<int> {0, 1, 2, 3, 4, 5} << false << none
            << QStringList {"10", "2", "30"};
    QTest::newRow("group") << QString() << none << false << QList<int> {1}
                           << QStringList {"10"};
    QTest::newRow("group that is gone") << QString() << none << false << QList<int> {9}
                                        << QStringList();
}

void TestMessageQueueTable::filters()
{
    QFETCH(QString, communicator);
    QFETCH(QList<int>, procs);
    QFETCH(bool, local);
    QFETCH(QList<int>, groups);
    QFETCH(QStringList, tags);
    mTable->filterByCommunicator(communicator);
    if (!procs.isEmpty())
        mTable->filterByProcs(QSet<int>(procs.begin(), procs.end()), local);
    if (!groups.isEmpty())
        mTable->filterByGroups(QSet<int>(groups.begin(), groups.end()));
    QCOMPARE(shownTags(), tags);
}

void TestMessageQueueTable::communicatorDropsTheProcessSelection()
{
    mTable->filterByProcs({0}, false);
    QCOMPARE(shownTags(), QStringList {"10"});
    mTable->filterByCommunicator(QStringLiteral("world"));
    QCOMPARE(shownTags(), (QStringList {"10", "2"}));
}

void TestMessageQueueTable::clearKeepsTheStoredEntries()
{
    mTable->clear();
    QCOMPARE(mTable->rowCount(), 0);
    mTable->repopulateMessages();
    QCOMPARE(mTable->rowCount(), 4);
}

QTEST_MAIN(TestMessageQueueTable)
#include "tst_messagequeuetable.moc"
