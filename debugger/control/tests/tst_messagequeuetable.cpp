/*
 * Checks a MessageQueueTable, which makes, removes, filters and sorts its rows over several turns
 * of the event loop and leaves part of the work to pool threads. The measure is a plain
 * QTableWidget that oneStepFill() fills in one go: after any series of calls, difference() must
 * find nothing between the two. Tests set the rows per turn low, take many entries or hold the
 * pool to interrupt the work halfway, then wait with settled() before they compare. init() gives
 * each test a table of four known entries, while the larger cases build their own from
 * mixedEntries(). A last group follows the cells themselves, to see on which thread they are
 * deleted.
 */
#include "debugger/control/messagequeuerows.h"
#include "debugger/control/messagequeuetable.h"

#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

Message entry(int type, const QString &communicator, int from, int to, int tag)
{
    return ScriptedBackend::queueEntry(type, communicator, from, to, tag);
}

// Entries with repeated and mixed-case texts, unknown types, ranks of -1
// and equal keys, so that sorting has ties to keep in order.
MessageList mixedEntries(int count)
{
    static const QStringList texts {"b", "B", "a", "A10", "a2", "", "a"};
    MessageList entries;
    for (int i = 0; i < count; ++i) {
        // Each fourth entry (3, 7, 11 and so on) has type 9, which belongs to no queue and is left
        // out when flags are set: 200 entries give 150 rows. The sender runs from -1 to 11, so
        // entry 0 has -1 and entry 1 has 4.
        Message m = entry(i % 4 == 3 ? 9 : i % 3, i % 2 ? "world" : "split", (i * 5) % 13 - 1,
                          (i * 3) % 7, (i * 31) % 17);
        m.text = texts.at((i * 7) % texts.size());
        m.pointer = quint64(i % 5) * 16;
        // Few different values on purpose, as ties show whether a sort is stable. Status 3 falls
        // on the very entries of type 9, so the rows shown have 0, 1 or 2: among 150 rows, 50
        // share each.
        m.status = i % 4;
        m.length = (i * 11) % 9;
        entries << m;
    }
    return entries;
}

// The table as one step made it: every row filled with sorting off, the
// communicator's rows shown, then sorting switched on, so the view sorts.
std::unique_ptr<QTableWidget> oneStepFill(const MessageList &entries,
                                          const QMap<Message::MessageType, bool> &flags,
                                          const QString &communicator, bool sorting, int column,
                                          Qt::SortOrder order)
{
    auto table = std::make_unique<QTableWidget>(0, int(MessageQueueTable::ColumnCount));
    // Set while sorting is still off, so nothing moves yet. Switching sorting on at the end sorts
    // by the column and order given here.
    table->horizontalHeader()->setSortIndicator(column, order);
    MessageList shown;
    for (const Message &m : entries) {
        // The range is checked before the cast, so an unknown type never becomes a key. A type
        // missing from the flags counts as hidden, since value() then returns false.
        if (m.type >= Message::Send && m.type <= Message::Unexpected
            && flags.value(Message::MessageType(m.type)))
            shown << m;
    }
    table->setRowCount(shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        for (int c = 0; c < MessageQueueTable::ColumnCount; ++c) {
            auto *cell = new QTableWidgetItem;
            // Stored as data and not as text, so that numbers stay numbers and sort as such.
            cell->setData(Qt::DisplayRole, messageQueueCellData(shown.at(row), c));
            table->setItem(row, c, cell);
        }
        // A null communicator hides nothing. Rows of the others are hidden, not left out, so they
        // still count in rowCount().
        table->setRowHidden(row, !communicator.isNull()
                                         && shown.at(row).communicator != communicator);
    }
    // Comes last: with sorting on, setItem() could move a row while its other cells are still
    // being set.
    table->setSortingEnabled(sorting);
    return table;
}

// The first cell, hidden row or sort setting in which the tables differ.
QString difference(const QTableWidget &a, const QTableWidget &b)
{
    // Compared first, because the loops below use the row numbers of the first table for both.
    // Callers pass the table under test first and the reference second, so a message reads as
    // found, not expected.
    if (a.rowCount() != b.rowCount())
        return QStringLiteral("%1 rows, not %2").arg(a.rowCount()).arg(b.rowCount());
    if (a.isSortingEnabled() != b.isSortingEnabled()
        || a.horizontalHeader()->sortIndicatorSection() != b.horizontalHeader()->sortIndicatorSection()
        || a.horizontalHeader()->sortIndicatorOrder() != b.horizontalHeader()->sortIndicatorOrder())
        return QStringLiteral("sorting differs");
    for (int row = 0; row < a.rowCount(); ++row) {
        if (a.isRowHidden(row) != b.isRowHidden(row))
            return QStringLiteral("row %1 hidden differs").arg(row);
        for (int c = 0; c < a.columnCount(); ++c) {
            const QTableWidgetItem *x = a.item(row, c);
            const QTableWidgetItem *y = b.item(row, c);
            // A missing cell counts as a difference even if both tables lack it, so a row left
            // half made cannot pass.
            if (!x || !y || x->data(Qt::DisplayRole) != y->data(Qt::DisplayRole))
                return QStringLiteral("cell %1, %2: %3, not %4")
                        .arg(row)
                        .arg(c)
                        .arg(x ? x->text() : QStringLiteral("none"))
                        .arg(y ? y->text() : QStringLiteral("none"));
        }
    }
    // An empty text means no difference; the callers test for that and otherwise print it.
    return QString();
}

// Runs the event loop while it waits, which the table needs to get its turns. Returns at once when
// no work is left, and false if the work is not over within 20 seconds.
bool settled(MessageQueueTable &table)
{
    return QTest::qWaitFor([&] { return !table.isWorking(); }, 20000);
}

// Keeps every thread of the global pool busy while it lives, so that an
// order handed to a worker stays unworked out: what a slow worker on a
// busy machine does, on any machine.
class PoolHeld
{
public:
    // Starts one blocking job for each thread the pool may have. With 4 threads that makes 4 jobs,
    // and a job started later has to queue until release().
    PoolHeld()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            pool->start([this] {
                mStarted.release();
                mRelease.acquire();
            });
        }
        // Waits until every job really has its thread. Without this a job could still be queued
        // when the constructor returns, and the table's own job might find a free thread.
        mStarted.acquire(threads);
        mHeld = threads;
    }
    ~PoolHeld() { release(); }
    // Lets the blocked jobs end, after which the pool takes up what has queued. A second call, as
    // from the destructor, releases 0 and changes nothing.
    void release()
    {
        mRelease.release(mHeld);
        mHeld = 0;
    }

private:
    // The first semaphore counts the jobs that have got a thread; the second is the one they block
    // on.
    QSemaphore mStarted;
    QSemaphore mRelease;
    int mHeld = 0;
};

// Shown wide enough for every header section to be clicked.
void showWide(QTableWidget &table)
{
    table.resize(4000, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
}

// Clicks the middle of the section, as near its edge a press would take hold of the border to
// resize it. A section at 200 that is 100 wide is hit at 250. The event takes the way of a real
// click, so a header that is not clickable ignores it.
void clickHeader(QTableWidget &table, int section)
{
    QHeaderView *header = table.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The selected rows and the current cell, as one text.
QString selectionText(const QTableWidget &table)
{
    QStringList rows;
    for (const QModelIndex &index : table.selectionModel()->selectedRows())
        rows << QString::number(index.row());
    // Sorted as text, so "10" comes before "9". That does no harm, as the result is only compared
    // with another text made the same way. A selected row 4 with the current cell in column 3
    // gives "4 at 4,3".
    rows.sort();
    return QStringLiteral("%1 at %2,%3")
            .arg(rows.join(','))
            .arg(table.currentIndex().row())
            .arg(table.currentIndex().column());
}

// The widths of the header sections.
QList<int> sectionSizes(const QTableWidget &table)
{
    QList<int> sizes;
    for (int c = 0; c < table.columnCount(); ++c)
        sizes << table.horizontalHeader()->sectionSize(c);
    return sizes;
}

// A cell that counts its deletion, and those on the GUI thread.
class CountedCell : public QTableWidgetItem
{
public:
    // Atomic, because several workers may delete cells at the same time.
    struct Counts
    {
        std::atomic<int> deleted {0};
        std::atomic<int> onGuiThread {0};
    };

    // Shared: a test that fails early leaves the counts to the workers.
    CountedCell(const QString &text, std::shared_ptr<Counts> counts)
        : QTableWidgetItem(text)
        , mCounts(std::move(counts))
    {
    }
    ~CountedCell() override
    {
        ++mCounts->deleted;
        // The application object lives in the GUI thread, so its thread() tells which one that is.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++mCounts->onGuiThread;
    }

private:
    std::shared_ptr<Counts> mCounts;
};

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
    void fillEqualsTheOneStepFill_data();
    void fillEqualsTheOneStepFill();
    void newFillingReplacesTheOneUnderWay_data();
    void newFillingReplacesTheOneUnderWay();
    void filterUnderWayIsReplaced();
    void sortedAnewWhileFilling();
    void selectionMadeWhileFillingStays();
    void headerClicksSortAsTheView_data();
    void headerClicksSortAsTheView();
    void sortedAgainWhileSorting_data();
    void sortedAgainWhileSorting();
    void clickWhileFillingWaits();
    void closedWhileSorting_data();
    void closedWhileSorting();
    void queueHiddenAndShownAgain_data();
    void queueHiddenAndShownAgain();
    void removedCellsAreDeletedOnAWorker_data();
    void removedCellsAreDeletedOnAWorker();
    void destroyedWhileCellsAreHandedOff_data();
    void destroyedWhileCellsAreHandedOff();
    void newEntriesReplaceTheRows_data();
    void newEntriesReplaceTheRows();

private:
    QStringList shownTags() const;

    // Made anew by init() and dropped by cleanup() around each test and each data row.
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<MessageQueueTable> mTable;
    // The tables hold a pointer to this map, so a test changes a flag here and then calls
    // repopulateMessages() to have it take effect. It has to outlive the tables, and init() sets
    // all three flags again.
    QMap<Message::MessageType, bool> mFlags;
};

void TestMessageQueueTable::init()
{
    mFixture = std::make_unique<SessionFixture>(8);
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
    all->addProcesses(ranks("0-7"));
    // The second group made, which the filter tests address as group 1. It holds ranks 0 and 1.
    auto *low = new VProcessGroup(QStringLiteral("Low"), Qt::red);
    low->addProcesses(ranks("0-1"));
    mFlags = {{Message::Send, true}, {Message::Receive, true}, {Message::Unexpected, true}};
    mTable = std::make_unique<MessageQueueTable>(nullptr);
    mTable->setMessageTypeVisibility(&mFlags);
    // Tags 10, 2, 30 and 40 in this order. As text "10" would come before "2", so a sort by text
    // would show. The last entry has -1 for both ranks.
    mTable->update({entry(Message::Send, "world", 0, 1, 10), entry(Message::Receive, "world", 2, 3, 2),
                    entry(Message::Unexpected, "split", 4, 5, 30),
                    entry(Message::Send, "split", -1, -1, 40)});
    // Each turn fills for a bounded time: on a busy machine even four rows
    // may take more than one.
    QVERIFY(settled(*mTable));
}

void TestMessageQueueTable::cleanup()
{
    // The table goes before the process groups and the session it was used with.
    mTable.reset();
    VProcessGroup::destroy();
    mFixture.reset();
}

QStringList TestMessageQueueTable::shownTags() const
{
    // Reads the tag of each visible row from top to bottom. The cells have to exist, so call it
    // once the table has settled.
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
    // No flags are set on this table, which is why even the entry of type 9 gets a row here, with
    // "unknown" as its queue.
    MessageQueueTable table(nullptr);
    // Listens to the model's signals and checks its consistency at each change; a broken rule
    // fails the test.
    QAbstractItemModelTester tester(table.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    Message message = entry(type, "world", 3, 4, 12);
    message.status = 1;
    message.length = 64;
    message.pointer = 0x10;
    table.update({message});
    // Sixteen columns, so 15 is the last index.
    QCOMPARE(table.columnCount(), 16);
    QCOMPARE(table.horizontalHeaderItem(15)->text(), QStringLiteral("System buffer"));
    QCOMPARE(table.rowCount(), 1);
    // Made from the two ranks of the entry, 3 and 4.
    QCOMPARE(table.item(0, MessageQueueTable::TextColumn)->text(), QStringLiteral("3->4"));
    QCOMPARE(table.item(0, MessageQueueTable::QueueColumn)->text(), queue);
    QCOMPARE(table.item(0, MessageQueueTable::PointerColumn)->text(), QStringLiteral("0x10"));
    // Compared as a QVariant, to show that the cell holds a number and not its text. The pointer
    // above is text, in hexadecimal: 0x10 for 16.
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
    QVERIFY(settled(*mTable));
    QCOMPARE(mTable->rowCount(), 0);
    // The rows are gone but the entries are kept, which is what lets a queue come back without
    // asking the backend again.
    QCOMPARE(mTable->storedMessages().size(), 4);
    mFlags[Message::Send] = true;
    mTable->repopulateMessages();
    QVERIFY(settled(*mTable));
    // Tags 10 and 40 belong to the two Send entries, in the order they were given.
    QCOMPARE(shownTags(), (QStringList {"10", "40"}));
}

void TestMessageQueueTable::numberColumnsSortNumerically()
{
    mTable->setSortingEnabled(true);
    mTable->sortByColumn(MessageQueueTable::TagColumn, Qt::AscendingOrder);
    QVERIFY(settled(*mTable));
    QCOMPARE(shownTags(), (QStringList {"2", "10", "30", "40"}));
    // A new filling keeps the order chosen.
    mTable->repopulateMessages();
    QVERIFY(settled(*mTable));
    QCOMPARE(shownTags(), (QStringList {"2", "10", "30", "40"}));
}

void TestMessageQueueTable::filters_data()
{
    QTest::addColumn<QString>("communicator");
    QTest::addColumn<QList<int>>("procs");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<int>("perTurn");
    // One case: the filters to set and the tags left visible. An empty list of processes or groups
    // means that this filter is not called at all.
    struct Case
    {
        const char *name;
        QString communicator;
        QList<int> procs;
        bool local;
        QList<int> groups;
        QStringList tags;
    };
    // An entry is kept if either of its ranks is chosen. With 1 and 4 chosen, tag 10 (0 to 1)
    // stays for its receiver and tag 30 (4 to 5) for its sender. In "world" only tag 10 is left of
    // these. Tag 40 has no real ranks, so no choice of processes keeps it, and a group number that
    // does not exist leaves no row.
    const QList<Case> cases {
            {"all", QString(), {}, false, {}, {"10", "2", "30", "40"}},
            {"communicator", "split", {}, false, {}, {"30", "40"}},
            {"processes", QString(), {1, 4}, false, {}, {"10", "30"}},
            {"processes in a communicator", "world", {1, 4}, true, {}, {"10"}},
            {"ranks of -1 are never picked", QString(), {0, 1, 2, 3, 4, 5}, false, {},
             {"10", "2", "30"}},
            {"group", QString(), {}, false, {1}, {"10"}},
            {"group that is gone", QString(), {}, false, {9}, {}}};
    // Once on the complete rows, once started while they are made a row a
    // turn.
    for (int perTurn : {0, 1}) {
        for (const Case &c : cases)
            QTest::addRow("%s%s", c.name, perTurn ? ", while filling" : "")
                    << c.communicator << c.procs << c.local << c.groups << c.tags << perTurn;
    }
}

void TestMessageQueueTable::filters()
{
    QFETCH(QString, communicator);
    QFETCH(QList<int>, procs);
    QFETCH(bool, local);
    QFETCH(QList<int>, groups);
    QFETCH(QStringList, tags);
    QFETCH(int, perTurn);
    if (perTurn) {
        // Each filter starts while the rows are still being made.
        mTable->setRowsPerTurn(perTurn);
        mTable->repopulateMessages();
        // Makes sure that the four rows, at one a turn, are not finished yet, or the case would
        // repeat the plain one.
        QVERIFY(mTable->isWorking());
    }
    // The communicator has to come first: choosing one drops a process selection made before it.
    mTable->filterByCommunicator(communicator);
    if (!procs.isEmpty())
        mTable->filterByProcs(QSet<int>(procs.begin(), procs.end()), local);
    if (!groups.isEmpty())
        mTable->filterByGroups(QSet<int>(groups.begin(), groups.end()));
    QVERIFY(settled(*mTable));
    QCOMPARE(shownTags(), tags);
}

void TestMessageQueueTable::communicatorDropsTheProcessSelection()
{
    mTable->filterByProcs({0}, false);
    QVERIFY(settled(*mTable));
    QCOMPARE(shownTags(), QStringList {"10"});
    mTable->filterByCommunicator(QStringLiteral("world"));
    QVERIFY(settled(*mTable));
    // Rank 0 alone had left tag 10. With the communicator chosen, both "world" entries show, so
    // the selection is gone.
    QCOMPARE(shownTags(), (QStringList {"10", "2"}));
}

void TestMessageQueueTable::clearKeepsTheStoredEntries()
{
    // Removes the rows but not the stored entries, from which all four are made again below.
    mTable->clear();
    QCOMPARE(mTable->rowCount(), 0);
    mTable->repopulateMessages();
    QCOMPARE(mTable->rowCount(), 4);
}

void TestMessageQueueTable::fillEqualsTheOneStepFill_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sorting");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("perTurn");
    QTest::addColumn<bool>("receives");
    QTest::addColumn<QString>("communicator");
    // Plain numbers, because the order travels through an int column and is cast back in the test.
    const int asc = Qt::AscendingOrder;
    const int desc = Qt::DescendingOrder;
    // 4096 is more than the 40 entries, so the rows fit into one turn. The next case makes the
    // same table one row at a time.
    QTest::newRow("unsorted, in the call") << 40 << false << 0 << desc << 4096 << true << QString();
    QTest::newRow("unsorted, a row a turn") << 40 << false << 0 << desc << 1 << true << QString();
    QTest::newRow("text descending, as the view starts")
            << 200 << true << 0 << desc << 7 << true << QString();
    QTest::newRow("text ascending") << 200 << true << 0 << asc << 7 << true << QString();
    QTest::newRow("queue, receives hidden") << 200 << true << 2 << asc << 5 << false << QString();
    QTest::newRow("pointer") << 100 << true << 3 << desc << 3 << true << QString();
    QTest::newRow("from, ranks of -1") << 200 << true << 5 << asc << 9 << true << "world";
    QTest::newRow("tag descending") << 200 << true << 8 << desc << 9 << true << "split";
    QTest::newRow("status") << 100 << true << 10 << asc << 4 << true << QString();
    // Section -1 means that no column is sorted, although sorting is switched on.
    QTest::newRow("no column sorted") << 60 << true << -1 << asc << 4 << true << QString();
    // More rows than are ordered in the call: the order comes from a worker.
    QTest::newRow("text, ordered off the GUI thread")
            << 5000 << true << 0 << desc << 4096 << true << "world";
    QTest::newRow("tag, ordered off the GUI thread")
            << 5000 << true << 8 << asc << 4096 << false << QString();
    QTest::newRow("empty") << 0 << true << 0 << asc << 1 << true << QString();
}

void TestMessageQueueTable::fillEqualsTheOneStepFill()
{
    QFETCH(int, count);
    QFETCH(bool, sorting);
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(int, perTurn);
    QFETCH(bool, receives);
    QFETCH(QString, communicator);
    mFlags[Message::Receive] = receives;
    const MessageList entries = mixedEntries(count);
    MessageQueueTable table(nullptr);
    table.setMessageTypeVisibility(&mFlags);
    // Column and order are set before sorting is switched on, and the filter before there are
    // rows. Both must hold for rows that are made later.
    table.horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));
    table.setSortingEnabled(sorting);
    table.setRowsPerTurn(perTurn);
    table.filterByCommunicator(communicator);
    // Set before update(), since a small filling may be over when that call returns. The number of
    // signals is left open; one at least must come.
    QSignalSpy finished(&table, &MessageQueueTable::workFinished);
    table.update(entries);
    QVERIFY(settled(table));
    QVERIFY(finished.size() >= 1);
    const auto expected = oneStepFill(entries, mFlags, communicator, sorting, column,
                                      Qt::SortOrder(order));
    const QString diff = difference(table, *expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The user can sort again once the rows are in.
    QVERIFY(table.horizontalHeader()->sectionsClickable());
}

void TestMessageQueueTable::newFillingReplacesTheOneUnderWay_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("new entries") << "update";
    QTest::newRow("a queue hidden") << "repopulate";
    QTest::newRow("rows removed") << "clear";
}

void TestMessageQueueTable::newFillingReplacesTheOneUnderWay()
{
    QFETCH(QString, second);
    const MessageList first = mixedEntries(60);
    // Entries 5 to 24, so 20 against the 60 of the first filling. Rows left over from the first
    // would show as too many, and the first places get other entries.
    const MessageList next = mixedEntries(25).mid(5);
    MessageQueueTable table(nullptr);
    table.setMessageTypeVisibility(&mFlags);
    table.setSortingEnabled(true);
    table.sortByColumn(MessageQueueTable::TagColumn, Qt::AscendingOrder);
    table.setRowsPerTurn(4);
    table.update(first);
    // The second filling has to meet an unfinished first one, so the test stops here if nothing is
    // left to do.
    QVERIFY(table.isWorking());
    QVERIFY(table.rowCount() < 60);
    // While the rows are made no column is the sorted one and the user
    // cannot choose one.
    QVERIFY(!table.horizontalHeader()->sectionsClickable());
    // Gives the event loop a moment, so that turns may have passed when the second filling comes.
    QTest::qWait(1);
    MessageList expected = first;
    if (second == QLatin1String("update")) {
        table.update(next);
        expected = next;
    } else if (second == QLatin1String("repopulate")) {
        mFlags[Message::Send] = false;
        table.repopulateMessages();
    } else {
        table.clear();
        QVERIFY(settled(table));
        QCOMPARE(table.rowCount(), 0);
        // While rows are made the header names no sorted column. After clear() the column chosen
        // before must be back, even with no rows.
        QCOMPARE(table.horizontalHeader()->sortIndicatorSection(),
                 int(MessageQueueTable::TagColumn));
        table.repopulateMessages();
    }
    QVERIFY(settled(table));
    // Built from the last entries and flags alone: nothing of the filling that was replaced may be
    // left.
    const auto reference = oneStepFill(expected, mFlags, QString(), true,
                                       MessageQueueTable::TagColumn, Qt::AscendingOrder);
    const QString diff = difference(table, *reference);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestMessageQueueTable::filterUnderWayIsReplaced()
{
    MessageList entries;
    // Entries with even numbers belong to "split". Sender and receiver are neighbours among ranks
    // 0 to 4, and the tag is the number of the entry.
    for (int i = 0; i < 50; ++i)
        entries << entry(Message::Send, i % 2 ? "world" : "split", i % 5, (i + 1) % 5, i);
    mTable->setRowsPerTurn(3);
    mTable->update(entries);
    // The rows are complete here, so the work under way after the next call is the filter's own.
    QVERIFY(settled(*mTable));
    mTable->filterByProcs({0}, false);
    QVERIFY(mTable->isWorking());
    // The later filter wins, and drops the process selection.
    mTable->filterByCommunicator(QStringLiteral("split"));
    QVERIFY(settled(*mTable));
    QStringList expected;
    for (int i = 0; i < 50; i += 2)
        expected << QString::number(i);
    QCOMPARE(shownTags(), expected);
    // A filter set while the rows are made holds for the rows made later,
    // within the communicator.
    mTable->repopulateMessages();
    mTable->filterByProcs({4}, false);
    QVERIFY(mTable->isWorking());
    QVERIFY(settled(*mTable));
    expected.clear();
    // Of the even entries those with rank 4 on either side remain: 4 sends from rank 4, 8 sends to
    // it, then 14, 18, 24 and so on.
    for (int i = 0; i < 50; i += 2) {
        if (i % 5 == 4 || (i + 1) % 5 == 4)
            expected << QString::number(i);
    }
    QCOMPARE(shownTags(), expected);
}

void TestMessageQueueTable::sortedAnewWhileFilling()
{
    const MessageList entries = mixedEntries(80);
    MessageQueueTable table(nullptr);
    table.setMessageTypeVisibility(&mFlags);
    table.setSortingEnabled(true);
    table.setRowsPerTurn(5);
    table.update(entries);
    QVERIFY(table.isWorking());
    // Changes the order in the middle of the filling. The reference is sorted only once, so rows
    // of equal length must stand in the order of the entries, with no trace of the order given up.
    table.sortByColumn(MessageQueueTable::LengthColumn, Qt::DescendingOrder);
    QVERIFY(settled(table));
    const auto reference = oneStepFill(entries, mFlags, QString(), true,
                                       MessageQueueTable::LengthColumn, Qt::DescendingOrder);
    const QString diff = difference(table, *reference);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestMessageQueueTable::selectionMadeWhileFillingStays()
{
    MessageQueueTable table(nullptr);
    table.setMessageTypeVisibility(&mFlags);
    table.setSortingEnabled(true);
    table.sortByColumn(MessageQueueTable::TagColumn, Qt::AscendingOrder);
    table.setRowsPerTurn(4);
    table.update(mixedEntries(60));
    QVERIFY(table.isWorking());
    // Row 1 is among the first four rows, so it exists after the first turn. Rows are made in
    // their final order, which is why it does not move when the rest arrive.
    table.selectRow(1);
    const QString tag = table.item(1, MessageQueueTable::TagColumn)->text();
    const QString text = table.item(1, MessageQueueTable::TextColumn)->text();
    QVERIFY(settled(table));
    // The rows made first keep their places: the same entry stays selected.
    const QModelIndexList rows = table.selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 1);
    QCOMPARE(table.item(1, MessageQueueTable::TagColumn)->text(), tag);
    QCOMPARE(table.item(1, MessageQueueTable::TextColumn)->text(), text);
    // A new filling starts with no selection, as a filling in one step.
    table.repopulateMessages();
    QVERIFY(settled(table));
    QVERIFY(table.selectionModel()->selectedRows().isEmpty());
}

void TestMessageQueueTable::headerClicksSortAsTheView_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perTurn");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("communicator");
    QTest::addColumn<int>("selected");
    // The last column chooses a table that was filled with sorting off and sorted by the view
    // before the clicks start.
    QTest::addColumn<bool>("viewSortsFirst");
    const int asc = Qt::AscendingOrder;
    const int desc = Qt::DescendingOrder;
    const int text = MessageQueueTable::TextColumn;
    const int tag = MessageQueueTable::TagColumn;
    const int length = MessageQueueTable::LengthColumn;
    const int status = MessageQueueTable::StatusColumn;
    const int queue = MessageQueueTable::QueueColumn;
    // Each later click on the same column turns its order round; equal
    // keys keep the order the rows had.
    QTest::newRow("text, then both orders")
            << 200 << 7 << tag << asc << QList<int> {text, text, text} << QString() << -1 << false;
    // The third click is on length again, but status came between, so it starts ascending and does
    // not turn round. Rows of equal length must then stand in the order that the status click
    // left.
    QTest::newRow("numbers, equal keys in the order left")
            << 300 << 5 << text << desc << QList<int> {length, status, length} << QString() << 4
            << false;
    QTest::newRow("hidden rows follow their entries")
            << 200 << 3 << tag << desc << QList<int> {queue, tag} << "world" << 7 << false;
    QTest::newRow("in the call") << 60 << 4096 << -1 << asc << QList<int> {length, tag}
                                 << QString() << 2 << false;
    QTest::newRow("a row a turn") << 30 << 1 << text << asc << QList<int> {MessageQueueTable::FromGlobalColumn}
                                  << "split" << 0 << false;
    // More rows than are ordered in the call: the order comes from a worker.
    QTest::newRow("ordered off the GUI thread")
            << 5000 << 4096 << tag << asc << QList<int> {text, length, length} << "world" << 10
            << false;
    QTest::newRow("after the view sorted by itself")
            << 100 << 6 << tag << asc << QList<int> {text, MessageQueueTable::PointerColumn}
            << QString() << 5 << true;
}

// Gives the same clicks to the table and to a plain QTableWidget and compares them after each one:
// cells, hidden rows, sort setting, selection and current cell. The plain one sorts inside the
// click, so only the table has to be waited for.
void TestMessageQueueTable::headerClicksSortAsTheView()
{
    QFETCH(int, count);
    QFETCH(int, perTurn);
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, communicator);
    QFETCH(int, selected);
    QFETCH(bool, viewSortsFirst);
    const MessageList entries = mixedEntries(count);
    MessageQueueTable table(nullptr);
    table.setMessageTypeVisibility(&mFlags);
    table.horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));
    table.setRowsPerTurn(perTurn);
    table.filterByCommunicator(communicator);
    table.setSortingEnabled(!viewSortsFirst);
    table.update(entries);
    QVERIFY(settled(table));
    const auto expected = oneStepFill(entries, mFlags, communicator, !viewSortsFirst, column,
                                      Qt::SortOrder(order));
    if (viewSortsFirst) {
        // Sorted by the view in one step, then sorting switched on.
        for (QTableWidget *t : {static_cast<QTableWidget *>(&table), expected.get()}) {
            // With sorting off, sortByColumn() still sorts once, inside the call. That leaves the
            // order to the view and no work to the table, as the check below confirms.
            t->sortByColumn(MessageQueueTable::StatusColumn, Qt::DescendingOrder);
            t->setSortingEnabled(true);
        }
        QVERIFY(!table.isWorking());
    }
    showWide(table);
    showWide(*expected);
    // Whole rows, one at a time, as the table selects.
    expected->setSelectionMode(table.selectionMode());
    expected->setSelectionBehavior(table.selectionBehavior());
    // Set in both, so that which window has the focus does not matter.
    table.setCurrentCell(selected, 3);
    expected->setCurrentCell(selected, 3);
    for (int section : clicks) {
        clickHeader(table, section);
        clickHeader(*expected, section);
        QVERIFY(settled(table));
        const QString diff = difference(table, *expected);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(selectionText(table), selectionText(*expected));
        QVERIFY(table.horizontalHeader()->sectionsClickable());
    }
}

void TestMessageQueueTable::sortedAgainWhileSorting_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perTurn");
    // In the first case 150 rows move at most 7 a turn. In the second 4500 rows are shown, enough
    // for a worker to be given the order.
    QTest::newRow("while the rows move") << 200 << 7;
    QTest::newRow("while the order is worked out") << 6000 << 4096;
}

void TestMessageQueueTable::sortedAgainWhileSorting()
{
    QFETCH(int, count);
    QFETCH(int, perTurn);
    const MessageList entries = mixedEntries(count);
    MessageQueueTable table(nullptr);
    table.setMessageTypeVisibility(&mFlags);
    table.setSortingEnabled(true);
    table.sortByColumn(MessageQueueTable::TextColumn, Qt::AscendingOrder);
    table.setRowsPerTurn(perTurn);
    table.update(entries);
    QVERIFY(settled(table));
    const auto expected = oneStepFill(entries, mFlags, QString(), true,
                                      MessageQueueTable::TextColumn, Qt::AscendingOrder);
    showWide(table);
    // Taken only after the table has settled, as the first filling may need a worker as well. From
    // here on no worker can finish an order.
    PoolHeld pool;
    clickHeader(table, MessageQueueTable::StatusColumn);
    QVERIFY(table.isWorking());
    // No column is the sorted one while the rows move.
    QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), -1);
    QVERIFY(!table.horizontalHeader()->sectionsClickable());
    // Replaces the sort by status before it is finished.
    table.sortByColumn(MessageQueueTable::LengthColumn, Qt::DescendingOrder);
    // A filter set meanwhile holds for the rows as they end up.
    table.filterByProcs({2, 3}, false);
    // Has to come before the wait: with the pool held, an order given to a worker never arrives
    // and settled() would time out.
    pool.release();
    QVERIFY(settled(table));
    // Both sorts are done on the reference, one after the other. So the sort that was overtaken
    // still counts: rows of equal length stand by ascending status.
    expected->sortByColumn(MessageQueueTable::StatusColumn, Qt::AscendingOrder);
    expected->sortByColumn(MessageQueueTable::LengthColumn, Qt::DescendingOrder);
    for (int row = 0; row < expected->rowCount(); ++row) {
        // The plain widget has no process filter, so its rows are hidden by hand: a row stays if
        // rank 2 or 3 is on either side. Done after the sorts, when the row numbers are final.
        const auto rank = [&](int c) { return expected->item(row, c)->data(Qt::DisplayRole).toInt(); };
        const int from = rank(MessageQueueTable::FromGlobalColumn);
        const int to = rank(MessageQueueTable::ToGlobalColumn);
        expected->setRowHidden(row, !(from == 2 || from == 3 || to == 2 || to == 3));
    }
    const QString diff = difference(table, *expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestMessageQueueTable::clickWhileFillingWaits()
{
    const MessageList entries = mixedEntries(120);
    MessageQueueTable table(nullptr);
    table.setMessageTypeVisibility(&mFlags);
    table.setSortingEnabled(true);
    table.sortByColumn(MessageQueueTable::TagColumn, Qt::DescendingOrder);
    table.setRowsPerTurn(5);
    // Shown before the filling, so that the click can land while rows are still coming in.
    showWide(table);
    table.update(entries);
    QVERIFY(table.isWorking());
    // The header takes no click until the rows are in.
    clickHeader(table, MessageQueueTable::TextColumn);
    QVERIFY(settled(table));
    // The reference is sorted by tag: the early click must be dropped, not kept for later.
    auto expected = oneStepFill(entries, mFlags, QString(), true, MessageQueueTable::TagColumn,
                                Qt::DescendingOrder);
    QString diff = difference(table, *expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    showWide(*expected);
    // The same click is given again, now to both tables, and this time it must sort.
    clickHeader(table, MessageQueueTable::TextColumn);
    clickHeader(*expected, MessageQueueTable::TextColumn);
    QVERIFY(settled(table));
    diff = difference(table, *expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestMessageQueueTable::closedWhileSorting_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perTurn");
    QTest::newRow("while the rows move") << 300 << 7;
    QTest::newRow("while the order is worked out") << 6000 << 4096;
    // The value 50 also tells the test to destroy the table during the first filling, without
    // waiting or clicking.
    QTest::newRow("while the cells are made") << 5000 << 50;
}

void TestMessageQueueTable::closedWhileSorting()
{
    QFETCH(int, count);
    QFETCH(int, perTurn);
    auto table = std::make_unique<MessageQueueTable>(nullptr);
    table->setMessageTypeVisibility(&mFlags);
    table->setSortingEnabled(true);
    table->setRowsPerTurn(perTurn);
    table->update(mixedEntries(count));
    if (perTurn != 50) {
        QVERIFY(settled(*table));
        showWide(*table);
        // Lives until the end of the block, past the reset of the table. An order given to a
        // worker is thus still queued when the table goes, and runs once the pool is let go.
        PoolHeld pool;
        clickHeader(*table, MessageQueueTable::PointerColumn);
        QVERIFY(table->isWorking());
        QTest::qWait(1);
        // Closed before a worker has taken the order: the job outlives it.
        table.reset();
    }
    // Destroys the table in the case with 50 rows a turn; in the others it is null already.
    table.reset();
    // The workers let go of what they made.
    QThreadPool::globalInstance()->waitForDone();
}

void TestMessageQueueTable::queueHiddenAndShownAgain_data()
{
    QTest::addColumn<int>("count");
    // The queue to hide, and the moment to show it again: once the table has settled, while rows
    // are still being removed, or once the first row has been inserted again.
    QTest::addColumn<int>("perTurn");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QString>("shownAgain");
    QTest::addColumn<int>("column");
    // A row's cell taken out by others: the row's entry gets all its cells
    // made anew.
    QTest::addColumn<int>("takenRow");
    const int none = -1;
    QTest::newRow("receives, once the rows are in") << 300 << 7 << int(Message::Receive)
            << "settled" << int(MessageQueueTable::TagColumn) << none;
    QTest::newRow("receives, while the rows are removed") << 300 << 7 << int(Message::Receive)
            << "removing" << int(MessageQueueTable::TextColumn) << none;
    QTest::newRow("sends, while the rows are made again") << 300 << 7 << int(Message::Send)
            << "filling" << int(MessageQueueTable::PointerColumn) << none;
    QTest::newRow("unexpected, made off the GUI thread, once the rows are in")
            << 6000 << 4096 << int(Message::Unexpected) << "settled"
            << int(MessageQueueTable::StatusColumn) << none;
    QTest::newRow("receives, made off the GUI thread, while the rows are made again")
            << 6000 << 512 << int(Message::Receive) << "filling"
            << int(MessageQueueTable::TagColumn) << none;
    QTest::newRow("a cell taken out, in the call") << 300 << 4096 << int(Message::Receive)
            << "settled" << int(MessageQueueTable::TagColumn) << 5;
    // Of 6000 entries 4500 get a row, so row 4000 exists, and they are more than one turn of 4096
    // takes.
    QTest::newRow("a cell taken out, off the GUI thread") << 6000 << 4096 << int(Message::Send)
            << "removing" << int(MessageQueueTable::LengthColumn) << 4000;
}

// Hides one queue, shows it again at the moment named, and expects the table to end as it began:
// same rows in the same order, same column widths, same selection.
void TestMessageQueueTable::queueHiddenAndShownAgain()
{
    QFETCH(int, count);
    QFETCH(int, perTurn);
    QFETCH(int, hidden);
    QFETCH(QString, shownAgain);
    QFETCH(int, column);
    QFETCH(int, takenRow);
    const MessageList entries = mixedEntries(count);
    MessageQueueTable table(nullptr);
    table.setMessageTypeVisibility(&mFlags);
    table.setSortingEnabled(true);
    table.sortByColumn(column, Qt::AscendingOrder);
    table.setRowsPerTurn(perTurn);
    table.resize(1500, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.update(entries);
    QVERIFY(settled(table));
    // Lets pending layout events run, so that the widths are measured in their final state. The
    // same is done before they are compared.
    QCoreApplication::processEvents();
    const QList<int> widths = sectionSizes(table);
    const QString selected = selectionText(table);
    if (takenRow >= 0) {
        // takeItem() hands the cell over to the caller, who has to delete it, and leaves a gap in
        // the row. When the rows are made again the gap must be filled, as difference() reports a
        // missing cell.
        std::unique_ptr<QTableWidgetItem> cell(table.takeItem(takenRow, MessageQueueTable::TagColumn));
        QVERIFY(cell);
    }

    const Message::MessageType type = Message::MessageType(hidden);
    mFlags[type] = false;
    // Tells the two halves of the work apart: as long as nothing has been inserted, rows are only
    // being removed.
    QSignalSpy inserted(table.model(), &QAbstractItemModel::rowsInserted);
    table.repopulateMessages();
    if (shownAgain == QLatin1String("settled")) {
        QVERIFY(settled(table));
        const auto without = oneStepFill(entries, mFlags, QString(), true, column,
                                         Qt::AscendingOrder);
        const QString diff = difference(table, *without);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    } else if (shownAgain == QLatin1String("removing")) {
        QVERIFY(table.rowCount() > 0);
        QVERIFY(table.rowCount() < count);
        QCOMPARE(inserted.size(), 0);
    } else {
        QVERIFY(QTest::qWaitFor([&] { return inserted.size() > 0; }, 20000));
        // The rows must not be complete yet, or the queue would come back to a settled table.
        QVERIFY(table.isWorking());
    }
    mFlags[type] = true;
    table.repopulateMessages();
    QVERIFY(settled(table));
    // The reference has every queue again, just as before the hiding.
    const auto expected = oneStepFill(entries, mFlags, QString(), true, column, Qt::AscendingOrder);
    const QString diff = difference(table, *expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCoreApplication::processEvents();
    QCOMPARE(sectionSizes(table), widths);
    QCOMPARE(selectionText(table), selected);
}

void TestMessageQueueTable::removedCellsAreDeletedOnAWorker_data()
{
    // Cells are counted row by row: 300 rows make 4800 cells, and 0 rows show that clearing an
    // empty table works too.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perTurn");
    QTest::addColumn<QString>("how");
    QTest::newRow("no rows cleared") << 0 << 4096 << "clear";
    QTest::newRow("a row cleared") << 1 << 4096 << "clear";
    QTest::newRow("cleared in the call") << 300 << 4096 << "clear";
    QTest::newRow("cleared a few rows a turn") << 300 << 7 << "clear";
    QTest::newRow("a queue hidden") << 3000 << 64 << "repopulate";
    QTest::newRow("new entries") << 3000 << 4096 << "update";
    QTest::newRow("the table destroyed") << 3000 << 4096 << "destroy";
}

// Fills the table with counting cells of its own, has the table get rid of them in one of four
// ways, and checks that a worker deleted each of them.
void TestMessageQueueTable::removedCellsAreDeletedOnAWorker()
{
    QFETCH(int, rows);
    QFETCH(int, perTurn);
    QFETCH(QString, how);
    // Shared with every cell, so the numbers can still be read when the cells and the table are
    // gone.
    const auto counts = std::make_shared<CountedCell::Counts>();
    auto table = std::make_unique<MessageQueueTable>(nullptr);
    table->setMessageTypeVisibility(&mFlags);
    table->setRowsPerTurn(perTurn);
    table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < MessageQueueTable::ColumnCount; ++column)
            table->setItem(row, column, new CountedCell(QString::number(row), counts));
    }
    if (how == QLatin1String("clear")) {
        table->clear();
    } else if (how == QLatin1String("repopulate")) {
        mFlags[Message::Receive] = false;
        table->repopulateMessages();
    } else if (how == QLatin1String("update")) {
        table->update(mixedEntries(10));
    } else {
        table.reset();
    }
    if (table) {
        QVERIFY(settled(*table));
        // For the ten new entries this means 8 rows, as entries 3 and 7 have type 9.
        QCOMPARE(table->rowCount(), int(table->shownMessages().size()));
    }
    // The deletions run in the pool, so the counts are final only when it is idle.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(counts->deleted.load(), rows * int(MessageQueueTable::ColumnCount));
    // None on the GUI thread: deleting many cells there would hold up the window.
    QCOMPARE(counts->onGuiThread.load(), 0);
}

void TestMessageQueueTable::destroyedWhileCellsAreHandedOff_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perTurn");
    QTest::addColumn<QString>("second");
    QTest::newRow("while the rows are removed") << 300 << 7 << "clear";
    QTest::newRow("right after the rows are removed") << 300 << 4096 << "clear";
    QTest::newRow("while the rows are made again") << 6000 << 300 << "repopulate";
    QTest::newRow("while new entries replace them") << 6000 << 4096 << "update";
}

void TestMessageQueueTable::destroyedWhileCellsAreHandedOff()
{
    QFETCH(int, count);
    QFETCH(int, perTurn);
    QFETCH(QString, second);
    auto table = std::make_unique<MessageQueueTable>(nullptr);
    table->setMessageTypeVisibility(&mFlags);
    table->setSortingEnabled(true);
    table->setRowsPerTurn(perTurn);
    table->update(mixedEntries(count));
    QVERIFY(settled(*table));
    QSignalSpy inserted(table->model(), &QAbstractItemModel::rowsInserted);
    if (second == QLatin1String("clear")) {
        table->clear();
    } else if (second == QLatin1String("repopulate")) {
        mFlags[Message::Send] = false;
        table->repopulateMessages();
        // Waits for the first rows to be made again, so that the table is destroyed in that half
        // and not while removing.
        QVERIFY(QTest::qWaitFor([&] { return inserted.size() > 0; }, 20000));
    } else {
        table->update(mixedEntries(count / 2));
    }
    // Work is left in every case but one: 300 entries cleared at 4096 a turn are gone within the
    // call. With 7 a turn, or with new rows to make, some remains.
    QCOMPARE(table->isWorking(), perTurn < count || second != QLatin1String("clear"));
    // Every cell, in the table, handed off or still to be made, is freed
    // once the workers are through: the leak checker holds the test to it.
    table.reset();
    QThreadPool::globalInstance()->waitForDone();
}

void TestMessageQueueTable::newEntriesReplaceTheRows_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("perTurn");
    // What happens to the table between the two sets of entries; an empty text means that it only
    // settles.
    QTest::addColumn<QString>("before");
    QTest::newRow("fewer, in the call") << 300 << 120 << 4096 << "";
    QTest::newRow("more, a few rows a turn") << 120 << 300 << 7 << "";
    QTest::newRow("emptied first") << 300 << 300 << 7 << "clear";
    QTest::newRow("while the first are made") << 300 << 200 << 7 << "filling";
    QTest::newRow("a queue hidden first") << 6000 << 5000 << 4096 << "hide";
    QTest::newRow("more, off the GUI thread") << 5000 << 7000 << 1000 << "";
}

void TestMessageQueueTable::newEntriesReplaceTheRows()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, perTurn);
    QFETCH(QString, before);
    MessageQueueTable table(nullptr);
    table.setMessageTypeVisibility(&mFlags);
    table.setSortingEnabled(true);
    table.sortByColumn(MessageQueueTable::LengthColumn, Qt::DescendingOrder);
    table.setRowsPerTurn(perTurn);
    table.update(mixedEntries(first));
    // In the "filling" case the new entries arrive while the first rows are still being made.
    if (before != QLatin1String("filling"))
        QVERIFY(settled(table));
    if (before == QLatin1String("clear")) {
        table.clear();
    } else if (before == QLatin1String("hide")) {
        mFlags[Message::Receive] = false;
        table.repopulateMessages();
        QVERIFY(settled(table));
        // Switched on again without refilling, so that update() finds a table without Receive rows
        // and has to make more than it would only replace.
        mFlags[Message::Receive] = true;
    }
    // Other entries: each cell's value differs from the one before.
    MessageList entries = mixedEntries(second + 3).mid(3);
    for (Message &m : entries)
        m.text += QLatin1String("x");
    table.update(entries);
    QVERIFY(settled(table));
    const auto expected = oneStepFill(entries, mFlags, QString(), true,
                                      MessageQueueTable::LengthColumn, Qt::DescendingOrder);
    const QString diff = difference(table, *expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // Numbers stay numbers, so that they sort as numbers.
    for (int row = 0; row < table.rowCount(); ++row) {
        // Checked apart from difference(), because comparing two QVariants may convert between
        // types, so a number and its text could pass as equal there.
        for (int c = 0; c < MessageQueueTable::ColumnCount; ++c)
            QCOMPARE(table.item(row, c)->data(Qt::DisplayRole).type(),
                     expected->item(row, c)->data(Qt::DisplayRole).type());
    }
}

// The application object made here also serves CountedCell, which asks it for the GUI thread.
QTEST_MAIN(TestMessageQueueTable)
#include "tst_messagequeuetable.moc"
