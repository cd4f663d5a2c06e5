// The "Current Memory Usage" window: its request to the processes, the
// allocation table and its filters, the charts, the pointer lists, the CSV
// export and the custom allocators.
#include "debugger/memory/memoryusagedialog.h"

#include "common/config/kivconfig.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/memory/memorywindowlink.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/pointerlistresponse.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

using Item = MemoryUsageResponse::UsageItem;
using Table = MemoryUsageResponse::UsageTable;

// Fills the fields with values that differ from one another: size 900 gives count 2, cumulative
// size 901 and cumulative count 3. A test that expects "2","900","3","901" therefore fails if two
// number columns are ever swapped. The same text serves as key and as shown location.
Item item(const QString &where, quint64 size, const QString &memkind = QString())
{
    Item usage;
    usage.key = where;
    usage.prettyAddress = where;
    usage.size = size;
    usage.count = 2;
    usage.cumulativeSize = size + 1;
    usage.cumulativeCount = 3;
    usage.memkind = memkind;
    return usage;
}

// Sets just the memory-kind rows. The plain items and the totals stay as UsageTable creates them,
// so this helper suits tests of the allocation table and the export, while the chart tests use
// plainTable() or kindTable(), which fill the totals too.
Table table(int rank, const QList<Item> &kinds)
{
    Table usage;
    usage.rank = rank;
    usage.memkindItems = kinds;
    return usage;
}

// A rank's table with plain items and their memory-kind rows: each plain
// item sums its kinds, as the back end reports them.
Table kindTable(int rank, const QList<QPair<QString, QList<Item>>> &locations)
{
    Table usage;
    usage.rank = rank;
    for (const auto &location : locations) {
        // item() presets count 2 and cumulative values of 1 and 3, so these are set back to zero
        // before the kinds are added up. Kinds of 100 and 50 bytes then give a plain item of 150
        // bytes, count 4, cumulative size 152 and cumulative count 6.
        Item plain = item(location.first, 0);
        plain.count = 0;
        plain.cumulativeSize = 0;
        plain.cumulativeCount = 0;
        // Taken by value because the copy is changed: it gets the location's text, and a key made
        // of location and kind, such as "f#memkind_hbw". Default memory has an empty kind, so its
        // key is "f#", and the keys of one location stay distinct.
        for (Item kind : location.second) {
            kind.prettyAddress = location.first;
            kind.key = location.first + QLatin1Char('#') + kind.memkind;
            plain.size += kind.size;
            plain.count += kind.count;
            plain.cumulativeSize += kind.cumulativeSize;
            plain.cumulativeCount += kind.cumulativeCount;
            usage.memkindItems.append(kind);
        }
        usage.items.append(plain);
        usage.totalSize += plain.size;
        usage.totalCount += plain.count;
    }
    return usage;
}

// Plain items only, for the charts.
Table plainTable(int rank, const QList<QPair<QString, quint64>> &sizes)
{
    Table usage;
    usage.rank = rank;
    for (const auto &size : sizes) {
        Item plain = item(size.first, size.second);
        usage.items.append(plain);
        // The same item goes into both lists: with no memory kind given, a location has a single
        // row, and that row equals its plain item. The charts and the allocation table thus see
        // the same sizes.
        usage.memkindItems.append(plain);
        usage.totalSize += size.second;
    }
    return usage;
}

// The header of a table without memory kinds. It has no line end of its own; the export adds one
// after each line, which is why the expected lists below end with an empty string once the text is
// split at '\n'.
const QString header = QStringLiteral(
        "\"Rank\",\"Allocated by\",\"Count\",\"Total Size\","
        "\"Count (including called functions)\",\"Total Size (including called functions)\"");

// Finds a child by its object name, at any depth. The names are those of the dialog's widgets, so
// a renamed widget has to be renamed here as well; no match of that name and type gives null.
template<typename T> T *field(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Reads the shown texts from top to bottom in the table's current order, so one comparison checks
// both the formatting and the sorting.
QStringList column(const MemoryUsageDialog &dialog, int column)
{
    QStringList texts;
    const AllocationTableModel *model = dialog.allocationTable();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Picks the entry of the next popup menu with that text.
void chooseInNextMenu(QObject *context, const QString &text, QStringList *entries = nullptr)
{
    // Has to be called before the menu opens: the menu's handler blocks in the menu's own event
    // loop, and this timer fires inside that loop. It polls every 20 ms until a popup menu is
    // active. The list behind entries must live until then.
    auto *timer = new QTimer(context);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, context, [timer, text, entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        // The timer is running its own slot here, so it may not be deleted on the spot. Stopping
        // it first makes sure that a later menu is left alone.
        timer->deleteLater();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (entries && !action->isSeparator())
                entries->append(action->text());
            // The text is compared with its mnemonic sign, so a caller writes "&Add as Custom
            // Allocator". If nothing matches, the menu is just closed and the caller's checks show
            // the difference.
            if (action->text() == text)
                chosen = action;
        }
        // Closing comes first so that the action runs with no popup active; an action that opens a
        // window or sends a request is then not held up by the menu.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    timer->start();
}

} // namespace

// Lets the item lists serve as test data columns, which are stored as QVariant. The macro
// specializes a template of the global namespace, so it has to stand outside the unnamed one and
// ahead of the first addColumn() that uses the type.
Q_DECLARE_METATYPE(QList<MemoryUsageResponse::UsageItem>)

class tst_MemoryUsageDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each test function, and for data-driven ones around
    // each row, so no row sees the settings or the group of the row before it.
    void init();
    void cleanup();

    void exportFollowsTheTable_data();
    void exportFollowsTheTable();
    void exportWithoutTheWindow();
    void byteColumnsSortByBytes();
    void largeAnswersFillInStages();
    void textSortOnAWorker_data();
    void textSortOnAWorker();
    void newerSortOrAnswerWins();

    void requestCarriesTheSettings();
    void spinBoxFollowsTheGroup();
    void allFinishedCompletesAtOnce();
    void errorAnswersEnableRefresh();
    void tableRowsAndTexts();
    void withoutBacktracesFourColumns();
    void defaultFilterDropsRowsAndLowersTotals();
    void fullAnswerShowsTheNote();

    void chartsOfTwoProcesses();
    void noLocationsHidesTheBarLegend();
    void pieSlicesExplodeAlternately();
    void legendTextsAreShortened_data();
    void legendTextsAreShortened();

    void otherAllocationsSendsNothing();
    void pointerListIsDrawn();
    void siteTexts_data();
    void siteTexts();
    void answerAfterCloseReachesNothing();
    void totalsAreThoseOfTheRankAndLocation();
    void activatingLines();

    void exportWritesTheFile();
    void exportTakesTheRowsAsTheyStood();
    void exportOutlivesTheWindow();
    void exportFailureIsReported();
    void customAllocatorFromTheTable();
    void customAllocatorsNeedBacktraces();

private:
    void makeGroup(int size);
    // Asks the group and waits until the window took the answer in.
    void refresh(MemoryUsageDialog &dialog);

    // Holds the files of mConfig, so it is created before the configuration and removed after it.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
    // Null until makeGroup() is called. Tests that hand an answer straight to the dialog run
    // without a session and must not touch it, nor call refresh(), which counts the requests seen
    // by its back end.
    std::unique_ptr<SessionFixture> mFixture;
    // Owned by the test and deleted in cleanup(). A test that builds its own group stores it here
    // so that it is released the same way.
    VProcessGroup *mGroup = nullptr;
};

void tst_MemoryUsageDialog::initTestCase()
{
    // Signal spies and queued connections look up argument types by name at run time, so the type
    // is registered under the plain name before any test records a signal that carries it.
    qRegisterMetaType<ProcessRank>("ProcessRank");
}

void tst_MemoryUsageDialog::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    mDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system")),
                                          mDir->filePath(QStringLiteral("user")));
    // Backtraces are on by default here. A test that needs them off changes this before it creates
    // its dialog, because the number of table columns is already settled once the dialog is built.
    mConfig->setMemoryDebuggingBacktracesEnabled(true);
    mConfig->setCustomAllocators({});
}

// Undoes init() and makeGroup() in reverse. The group stops being the current one before it is
// deleted, and the configuration goes before the directory that holds its files. The dialogs are
// locals of the test functions and are gone by now. Group mode is a global switch, so it is put
// back for the next test.
void tst_MemoryUsageDialog::cleanup()
{
    VProcessGroup::setCurrent(nullptr);
    delete mGroup;
    mGroup = nullptr;
    mFixture.reset();
    mConfig.reset();
    mDir.reset();
    Morphable::setGroupMode(false);
}

// Creates a session of that many processes and makes a group of them the current one, which is the
// group the dialog asks. Ranks start at 0: size 20 gives the range "0-19" and size 1 gives "0-0".
void tst_MemoryUsageDialog::makeGroup(int size)
{
    mFixture = std::make_unique<SessionFixture>(size);
    mGroup = new VProcessGroup(QStringLiteral("All"), QColor());
    mGroup->addProcesses(ranks(QStringLiteral("0-%1").arg(size - 1)));
    VProcessGroup::setCurrent(mGroup);
}

void tst_MemoryUsageDialog::refresh(MemoryUsageDialog &dialog)
{
    // The number of requests is noted first and must grow by exactly one. Only then is the enabled
    // button taken as the sign of a finished answer; without the count, a refresh that sent
    // nothing would pass too. A failed check returns from this function alone, so the calling test
    // still runs on.
    const int before = mFixture->backend.sentNamed(QStringLiteral("get memory usage")).size();
    dialog.refreshData();
    QTRY_COMPARE(mFixture->backend.sentNamed(QStringLiteral("get memory usage")).size(),
                 before + 1);
    QTRY_VERIFY(field<QPushButton>(&dialog, "mRefreshButton")->isEnabled());
}

void tst_MemoryUsageDialog::exportFollowsTheTable_data()
{
    // The columns stand in the order in which the tables are added, rank 1 before rank 0. An
    // expected line of rank 0 above one of rank 1 with an equal size therefore comes from sorting
    // and not from the order of arrival.
    QTest::addColumn<QList<Item>>("rank1");
    QTest::addColumn<QList<Item>>("rank0");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty table") << QList<Item>() << QList<Item>() << QStringList{header, ""};
    // 900 comes first, then the two rows of 10 bytes: "a" of rank 0 goes above "b" of rank 1
    // although rank 1 was added first.
    QTest::newRow("largest first, equal sizes by rank")
            << QList<Item>{item("b", 10), item("c", 900)} << QList<Item>{item("a", 10)}
            << QStringList{header, "\"1\",\"c\",\"2\",\"900\",\"3\",\"901\"",
                           "\"0\",\"a\",\"2\",\"10\",\"3\",\"11\"",
                           "\"1\",\"b\",\"2\",\"10\",\"3\",\"11\"", ""};
    // A null location is written as "Other allocations". Quotes inside a text are doubled and the
    // comma needs no escape, since each field is quoted.
    QTest::newRow("other allocations and quotes")
            << QList<Item>{item(QString(), 5)} << QList<Item>{item("say \"hi\", bye", 4)}
            << QStringList{header, "\"1\",\"Other allocations\",\"2\",\"5\",\"3\",\"6\"",
                           "\"0\",\"say \"\"hi\"\", bye\",\"2\",\"4\",\"3\",\"5\"", ""};
    // item() adds one for the cumulative size, so the size given is two below 2^64 and the
    // cumulative one is the largest value a quint64 holds. One more would wrap round to 0. A
    // detour through a signed or floating-point number would show here.
    QTest::newRow("widest and narrowest numbers")
            << QList<Item>{item("z", 0)} << QList<Item>{item("w", 18446744073709551614ULL)}
            << QStringList{header,
                           "\"0\",\"w\",\"2\",\"18446744073709551614\",\"3\","
                           "\"18446744073709551615\"",
                           "\"1\",\"z\",\"2\",\"0\",\"3\",\"1\"", ""};
    // One row with a memory kind is enough to bring in the extra column for the whole table; the
    // row without a kind then reads "Default".
    QTest::newRow("memory kinds shown")
            << QList<Item>{item("m", 8, "memkind_hbw")} << QList<Item>{item("d", 7)}
            << QStringList{header + ",\"Memory Type\"",
                           "\"1\",\"m\",\"2\",\"8\",\"3\",\"9\",\"memkind_hbw\"",
                           "\"0\",\"d\",\"2\",\"7\",\"3\",\"8\",\"Default\"", ""};
}

void tst_MemoryUsageDialog::exportFollowsTheTable()
{
    QFETCH(QList<Item>, rank1);
    QFETCH(QList<Item>, rank0);
    QFETCH(QStringList, lines);
    MemoryUsageResponse answer;
    answer.setRankLimit(8);
    answer.addUsageTable(table(1, rank1));
    answer.addUsageTable(table(0, rank0));
    MemoryUsageDialog dialog;
    // The answer goes straight into the dialog, with no session and no waiting. For a handful of
    // rows the table is complete when the call returns, so the export can be read at once.
    dialog.memoryUsageResult(&answer);
    QCOMPARE(dialog.getExportCSVText().split(QLatin1Char('\n')), lines);
    QCOMPARE(dialog.isMemoryTypeColumnShown(), lines.first().contains("Memory Type"));
    // Without the window, the same text.
    QCOMPARE(MemoryUsageDialog::exportCSVText(&answer).split(QLatin1Char('\n')), lines);
}

// A later table of a rank takes the earlier one's place, in the window and
// in the export made without it; no answer gives the header alone.
void tst_MemoryUsageDialog::exportWithoutTheWindow()
{
    MemoryUsageResponse answer;
    answer.setRankLimit(8);
    // Rank 2 is added twice. Its 5 bytes from "first" must vanish and its 7 bytes from "second"
    // must lead the list, ahead of the 5 bytes of rank 1.
    answer.addUsageTable(table(2, {item("first", 5)}));
    answer.addUsageTable(table(1, {item("one", 5)}));
    answer.addUsageTable(table(2, {item("second", 7)}));
    MemoryUsageDialog dialog;
    dialog.memoryUsageResult(&answer);
    const QStringList lines {header, "\"2\",\"second\",\"2\",\"7\",\"3\",\"8\"",
                             "\"1\",\"one\",\"2\",\"5\",\"3\",\"6\"", ""};
    QCOMPARE(dialog.getExportCSVText().split(QLatin1Char('\n')), lines);
    QCOMPARE(MemoryUsageDialog::exportCSVText(&answer).split(QLatin1Char('\n')), lines);
    QCOMPARE(MemoryUsageDialog::exportCSVText(nullptr), header + '\n');
}

void tst_MemoryUsageDialog::byteColumnsSortByBytes()
{
    MemoryUsageResponse answer;
    // The sizes are chosen so that sorting the shown texts would go wrong: as text "900.00 kB"
    // comes after "2.00 MB", as a number it is the smallest.
    answer.addUsageTable(table(0, {item("small", 900000), item("Large", 2000000),
                                   item("big", 1500000)}));
    MemoryUsageDialog dialog;
    dialog.memoryUsageResult(&answer);
    QCOMPARE(column(dialog, AllocationTableModel::SizeColumn),
             (QStringList{"2.00 MB", "1.50 MB", "900.00 kB"}));
    auto *view = field<QTreeView>(&dialog, "mAllocationsList");
    view->sortByColumn(AllocationTableModel::SizeColumn, Qt::AscendingOrder);
    QCOMPARE(column(dialog, AllocationTableModel::AllocatedByColumn),
             (QStringList{"small", "big", "Large"}));
    // Text columns: case-sensitive, capitals first.
    view->sortByColumn(AllocationTableModel::AllocatedByColumn, Qt::AscendingOrder);
    // 'L' has a lower character code than 'b' and 's', so "Large" leads. A comparison that ignores
    // case would put "big" first.
    QCOMPARE(column(dialog, AllocationTableModel::AllocatedByColumn),
             (QStringList{"Large", "big", "small"}));
    // The tester checks the rules of Qt's item models already in its constructor, here on a table
    // that has been filled and sorted three ways.
    QAbstractItemModelTester tester(dialog.allocationTable());
}

// A large answer keeps the window answering: its rows come in over several
// turns of the event loop, and a newer answer replaces one still coming.
void tst_MemoryUsageDialog::largeAnswersFillInStages()
{
    MemoryUsageResponse answer;
    answer.setRankLimit(8);
    // Four ranks of 20,000 locations make 80,000 rows. Sizes are i + rank, so the largest is 19999
    // + 3 = 20002, found once and on rank 3, which is what the checks on the first row look for.
    for (int rank = 0; rank < 4; ++rank) {
        QList<QPair<QString, quint64>> sizes;
        for (int i = 0; i < 20000; ++i)
            sizes.append({QStringLiteral("f%1").arg(i), quint64(i + rank)});
        answer.addUsageTable(plainTable(rank, sizes));
    }
    MemoryUsageDialog dialog;
    auto *refresh = field<QPushButton>(&dialog, "mRefreshButton");
    dialog.memoryUsageResult(&answer);
    // The button stays disabled until the last row is in. That makes it usable as the sign of
    // completion, here and in refresh().
    QVERIFY(!refresh->isEnabled());
    QVERIFY(dialog.allocationTable()->rowCount() < 80000);
    // Replaced before it is done.
    dialog.memoryUsageResult(&answer);
    QTRY_VERIFY(refresh->isEnabled());
    // Exactly 80,000 rows: rows of the replaced answer that stayed behind or still arrived would
    // raise the number.
    QCOMPARE(dialog.allocationTable()->rowCount(), 80000);
    QCOMPARE(dialog.allocationTable()->itemAt(0).size, quint64(20002));
    QCOMPARE(dialog.allocationTable()->itemAt(0).process, 3);
    // The largest rank leads the charts.
    QCOMPARE(dialog.getOverallChartDataValue(0), answer.getUsageTableList().last().totalSize);
}

namespace {

// Rows of three ranks where texts repeat and sizes tie, so a stable order
// differs from any other.
std::vector<AllocationTableItem> sortRows()
{
    // Eight rows with process i % 3, size 10 or 9 by turns, and memory kinds that are empty for
    // rows 0 and 4, "hbw0" for 2 and 6 and "hbw1" for the odd ones. Each sortable column thus has
    // ties, and the order within a tie shows what the earlier sort left behind.
    std::vector<AllocationTableItem> rows;
    const QStringList where {"b", "", "A", "b", "a", "", "A", "c"};
    for (int i = 0; i < where.size(); ++i) {
        AllocationTableItem row;
        row.process = i % 3;
        row.key = where.at(i);
        row.prettyAddress = where.at(i);
        row.size = quint64(10 - i % 2);
        row.memkindName = i % 4 == 0 ? QString() : QStringLiteral("hbw%1").arg(i % 2);
        rows.push_back(row);
    }
    return rows;
}

// Translates the shown rows into the numbers of the stored items. It compares addresses, because
// several rows have equal texts; that works as long as item() and itemAt() return references to
// the same stored objects. The nested search is quadratic, which eight rows can bear.
QVector<int> shownOrder(const AllocationTableModel &model)
{
    QVector<int> order;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int n = 0; n < model.itemCount(); ++n) {
            if (&model.item(n) == &model.itemAt(row))
                order.append(n);
        }
    }
    return order;
}

} // namespace

void tst_MemoryUsageDialog::textSortOnAWorker_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::newRow("location ascending") << int(AllocationTableModel::AllocatedByColumn) << false;
    QTest::newRow("location descending") << int(AllocationTableModel::AllocatedByColumn) << true;
    QTest::newRow("memory type ascending") << int(AllocationTableModel::MemoryTypeColumn) << false;
    QTest::newRow("memory type descending") << int(AllocationTableModel::MemoryTypeColumn) << true;
}

// A text sort of a large table gives the order the quick one gives, from
// the same starting order, after the turn it was asked in; a selected row
// stays selected.
void tst_MemoryUsageDialog::textSortOnAWorker()
{
    QFETCH(int, column);
    QFETCH(bool, descending);
    const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    // The reference: eight rows lie below the default threshold, so this model sorts within the
    // call. It goes through the same sort by size first, since a stable text sort keeps that order
    // among equal texts.
    AllocationTableModel quick(true);
    quick.append(sortRows());
    quick.sort(AllocationTableModel::SizeColumn, Qt::DescendingOrder);
    QVERIFY(quick.backgroundSortRows() > quick.rowCount());
    quick.sort(column, order);
    QVERIFY(!quick.isSorting());

    AllocationTableModel model(true);
    QAbstractItemModelTester tester(&model);
    // With the threshold down at 1, eight rows already count as a large table and the text sort
    // moves to a worker.
    model.setBackgroundSortRows(1);
    model.append(sortRows());
    model.sort(AllocationTableModel::SizeColumn, Qt::DescendingOrder);
    // A persistent index is what a view's selection is made of. The model has to move it along
    // when the rows change places, so the number of the item behind it is kept for comparison
    // afterwards.
    QPersistentModelIndex picked = model.index(2, AllocationTableModel::AllocatedByColumn);
    const int pickedNumber = shownOrder(model).at(2);
    const QVector<int> before = shownOrder(model);
    // A view asks twice for one header click.
    model.sort(column, order);
    // The repeated request must neither sort twice nor end the sort that is running; the result
    // still has to match the single sort of the quick model.
    model.sort(column, order);
    QVERIFY(model.isSorting());
    // Until the event loop turns, the table shows the old order as a whole, not a half-sorted one.
    QCOMPARE(shownOrder(model), before);
    QTRY_VERIFY(!model.isSorting());
    QCOMPARE(shownOrder(model), shownOrder(quick));
    QVERIFY(picked.isValid());
    QCOMPARE(shownOrder(model).at(picked.row()), pickedNumber);
    // Rows without a location sort as their shown text "Other allocations" and not as empty
    // strings; otherwise one of them would stand above "A". The expected order is A, A, Other
    // allocations twice, a, b, b, c.
    if (column == AllocationTableModel::AllocatedByColumn && !descending) {
        QCOMPARE(model.index(0, column).data().toString(), QStringLiteral("A"));
        QCOMPARE(model.index(model.rowCount() - 1, column).data().toString(), QStringLiteral("c"));
    }
}

// A sort or an answer that comes while a text sort runs on a worker wins:
// the older order is never applied over it.
void tst_MemoryUsageDialog::newerSortOrAnswerWins()
{
    AllocationTableModel model(true);
    model.setBackgroundSortRows(1);
    model.append(sortRows());
    model.sort(AllocationTableModel::AllocatedByColumn, Qt::AscendingOrder);
    QVERIFY(model.isSorting());
    // A sort by a number column is done within the call even with the threshold at 1, and it ends
    // the text sort under way. The processes are 0 to 2, so 2 must come first.
    model.sort(AllocationTableModel::ProcessColumn, Qt::DescendingOrder);
    QVERIFY(!model.isSorting());
    QCOMPARE(model.index(0, AllocationTableModel::ProcessColumn).data().toString(),
             QStringLiteral("2"));
    // Two worker sorts: only the later one's order is applied.
    model.sort(AllocationTableModel::AllocatedByColumn, Qt::AscendingOrder);
    // The location sort is overtaken before it lands, so it may not show even among ties. The
    // quick model below therefore goes from the process order directly to the memory types, with
    // no location sort in between.
    model.sort(AllocationTableModel::MemoryTypeColumn, Qt::DescendingOrder);
    QTRY_VERIFY(!model.isSorting());
    AllocationTableModel quick(true);
    quick.append(sortRows());
    quick.sort(AllocationTableModel::ProcessColumn, Qt::DescendingOrder);
    quick.sort(AllocationTableModel::MemoryTypeColumn, Qt::DescendingOrder);
    QCOMPARE(shownOrder(model), shownOrder(quick));
    QCOMPARE(model.index(0, AllocationTableModel::MemoryTypeColumn).data().toString(),
             QStringLiteral("hbw1"));
    // Wait past the turn where the first worker sort would have landed.
    QTest::qWait(50);
    QCOMPARE(shownOrder(model), shownOrder(quick));

    // New rows while a sort runs: the old order lacks them and is dropped.
    model.sort(AllocationTableModel::AllocatedByColumn, Qt::AscendingOrder);
    AllocationTableItem extra;
    extra.process = 7;
    extra.prettyAddress = QStringLiteral("0");
    model.append(extra);
    QVERIFY(!model.isSorting());
    QTest::qWait(50);
    // Eight rows plus the new one. It stands last, where append() put it; a late order of the old
    // sort would cover just eight rows.
    QCOMPARE(model.rowCount(), 9);
    QCOMPARE(model.itemAt(8).process, 7);

    // Through the window: a newer answer during a header-click sort shows
    // its own rows in its own order.
    MemoryUsageDialog dialog;
    dialog.allocationTable()->setBackgroundSortRows(1);
    MemoryUsageResponse first;
    first.addUsageTable(table(0, {item("x", 5), item("y", 7), item("z", 6)}));
    dialog.memoryUsageResult(&first);
    auto *view = field<QTreeView>(&dialog, "mAllocationsList");
    view->sortByColumn(AllocationTableModel::AllocatedByColumn, Qt::DescendingOrder);
    QVERIFY(dialog.allocationTable()->isSorting());
    MemoryUsageResponse second;
    second.addUsageTable(table(1, {item("p", 1), item("q", 3)}));
    // As a refresh does: the old rows go, then the answer comes.
    dialog.clear();
    dialog.memoryUsageResult(&second);
    // Leaves time for the old sort's result to arrive, so that the check covers the moment in
    // which it could do harm. The expected order is q with 3 bytes, then p with 1, the largest
    // first as in a fresh answer.
    QTest::qWait(50);
    QCOMPARE(column(dialog, AllocationTableModel::AllocatedByColumn), (QStringList {"q", "p"}));
}

// Compares the request's parameters as text. The group has 20 processes while the limit is 16: the
// limit travels as a parameter and the request still goes to ranks 0-19. An empty answer is set so
// that refresh() can see the end.
void tst_MemoryUsageDialog::requestCarriesTheSettings()
{
    makeGroup(20);
    Morphable::setGroupMode(true);
    mConfig->setCustomAllocators({QStringLiteral("my_alloc")});
    mFixture->backend.setMemoryUsage(QHash<int, Table>{}, CompactSet<int>());
    MemoryUsageDialog dialog;
    refresh(dialog);
    const ScriptedBackend::Sent sent = mFixture->backend.sentNamed("get memory usage").last();
    QCOMPARE(sent.nodes.toString(), QStringLiteral("0-19"));
    QCOMPARE(sent.parameters.value("kind").toString(), QStringLiteral("host"));
    QCOMPARE(sent.parameters.value("device_id").toString(), QStringLiteral("0"));
    QCOMPARE(sent.parameters.value("limit").toString(), QStringLiteral("16"));
    QCOMPARE(sent.parameters.value("customAllocators").toStringList(),
             QStringList{"my_alloc"});
    QCOMPARE(sent.parameters.value("leakReport").toString(), QStringLiteral("false"));
    QVERIFY(!sent.parameters.contains("locationLimit"));
    QVERIFY(!sent.parameters.contains("traceLimit"));
    QVERIFY(dialog.windowTitle().startsWith(QStringLiteral("Memory Usage for \"All\" group (")));
}

// Before the first refresh the box allows up to 64 ranks; the refresh raises that to the 100
// processes of the group. The value starts at 16.
void tst_MemoryUsageDialog::spinBoxFollowsTheGroup()
{
    makeGroup(100);
    mFixture->backend.setMemoryUsage(QHash<int, Table>{}, CompactSet<int>());
    MemoryUsageDialog dialog;
    auto *spin = field<QSpinBox>(&dialog, "restrictSpinBox");
    dialog.show();
    QCOMPARE(spin->value(), 16);
    QCOMPARE(spin->maximum(), 64);
    refresh(dialog);
    QCOMPARE(spin->maximum(), 100);
}

void tst_MemoryUsageDialog::allFinishedCompletesAtOnce()
{
    MemoryUsageDialog dialog;
    // A group without processes, and no session behind it, so there is nobody who could answer.
    // The refresh has to finish within the call, or the button would stay disabled for good.
    auto *group = new VProcessGroup(QStringLiteral("Empty"), QColor());
    mGroup = group;
    VProcessGroup::setCurrent(group);
    dialog.refreshData();
    QVERIFY(field<QPushButton>(&dialog, "mRefreshButton")->isEnabled());
    // The dialog is never shown, so isVisible() would be false for any of its widgets. isHidden()
    // tells whether the label itself was hidden.
    QVERIFY(field<QLabel>(&dialog, "mStatusLabel")->isHidden());
    QCOMPARE(dialog.allocationTable()->rowCount(), 0);
}

// One of the two ranks answers with an exception instead of a table. The window must still come
// out of its waiting state, with an empty table and a button that allows another try.
void tst_MemoryUsageDialog::errorAnswersEnableRefresh()
{
    makeGroup(2);
    mFixture->backend.setExceptionAnswer(QStringLiteral("get memory usage"), 1,
                                         QStringLiteral("no heap"));
    MemoryUsageDialog dialog;
    dialog.refreshData();
    QTRY_VERIFY(!mFixture->backend.sentNamed("get memory usage").isEmpty());
    QTRY_VERIFY(field<QPushButton>(&dialog, "mRefreshButton")->isEnabled());
    QCOMPARE(dialog.allocationTable()->rowCount(), 0);
}

void tst_MemoryUsageDialog::tableRowsAndTexts()
{
    makeGroup(2);
    // Rank 0 has one location with default and high-bandwidth memory, rank 1 has memory without a
    // location. That makes rows of 100, 50 and 30 bytes, and the two kinds of one location stay
    // apart.
    mFixture->backend.setMemoryUsage(
            {{0, kindTable(0, {{"f (a.c:1)", {item("", 100), item("", 50, "memkind_hbw")}}})},
             {1, plainTable(1, {{"", 30}})}},
            CompactSet<int>());
    MemoryUsageDialog dialog;
    refresh(dialog);
    // One row per rank, location and memory kind, the largest first.
    QCOMPARE(column(dialog, 0), (QStringList{"0", "0", "1"}));
    QCOMPARE(column(dialog, 1), (QStringList{"f (a.c:1)", "f (a.c:1)", "Other allocations"}));
    QCOMPARE(column(dialog, 6), (QStringList{"Default", "memkind_hbw", "Default"}));
    QVERIFY(dialog.isMemkindColumnVisible());
    QVERIFY(dialog.memkindMemoryDisplayedInAllocationTable());
    QVERIFY(dialog.defaultMemoryDisplayedInAllocationTable());
    // The last table taken in had no memory kind: the filters are hidden.
    QVERIFY(field<QCheckBox>(&dialog, "showMemkind")->isHidden());
    QCOMPARE(field<QLabel>(&dialog, "processTextLabel")->text(), QStringLiteral("processes"));

    // The second answer has no memory kinds, so the column that the first one brought in has to go
    // again, from the view as well as from the rows of getAllocationList(). "h" leads with 6 bytes
    // against 5.
    mFixture->backend.setMemoryUsage({{0, plainTable(0, {{"g", 5}})}, {1, plainTable(1, {{"h", 6}})}},
                                     CompactSet<int>());
    refresh(dialog);
    QVERIFY(!dialog.isMemkindColumnVisible());
    QCOMPARE(dialog.getAllocationList().first().value("Allocated by"), QStringLiteral("h"));
    QVERIFY(!dialog.getAllocationList().first().contains("Memory Type"));
}

// Checks the narrower table. The setting is changed before the dialog is created, as the columns
// are counted straight after construction.
void tst_MemoryUsageDialog::withoutBacktracesFourColumns()
{
    mConfig->setMemoryDebuggingBacktracesEnabled(false);
    MemoryUsageDialog dialog;
    QCOMPARE(dialog.allocationTable()->columnCount(), 4);
    MemoryUsageResponse answer;
    answer.addUsageTable(table(0, {item("a", 5)}));
    dialog.memoryUsageResult(&answer);
    // The value lines keep their six fields; the memory type is not hidden
    // where the column does not exist.
    QCOMPARE(dialog.getExportCSVText().split('\n').at(1),
             QStringLiteral("\"0\",\"a\",\"2\",\"5\",\"3\",\"6\",\"Default\""));
}

// Three rows of 100, 50 and 40 bytes give a total of 190. After the default kind is switched off,
// just the 50 bytes of "f" are left.
void tst_MemoryUsageDialog::defaultFilterDropsRowsAndLowersTotals()
{
    makeGroup(1);
    Morphable::setGroupMode(true);
    mFixture->backend.setMemoryUsage(
            {{0, kindTable(0, {{"f", {item("", 100), item("", 50, "memkind_hbw")}},
                               {"g", {item("", 40)}}})}},
            CompactSet<int>());
    MemoryUsageDialog dialog;
    refresh(dialog);
    QCOMPARE(dialog.allocationTable()->rowCount(), 3);
    QCOMPARE(dialog.getOverallChartDataValue(0), quint64(190));

    // Toggling alone changes nothing until Refresh.
    field<QCheckBox>(&dialog, "showDefault")->setChecked(false);
    // refreshData() fetches a new answer but keeps the filters last taken over;
    // refreshButtonClicked() is what reads the check boxes. That is why three rows remain here and
    // one further down.
    refresh(dialog);
    QCOMPARE(dialog.allocationTable()->rowCount(), 3);

    dialog.refreshButtonClicked();
    QTRY_COMPARE(dialog.allocationTable()->rowCount(), 1);
    QTRY_VERIFY(field<QPushButton>(&dialog, "mRefreshButton")->isEnabled());
    QCOMPARE(column(dialog, 6), QStringList{"memkind_hbw"});
    // The rank's total lost the default rows; "g" held only default memory
    // and is gone from the bars, "f" keeps its memory kind's share.
    QCOMPARE(dialog.getOverallChartDataValue(0), quint64(50));
    QCOMPARE(dialog.getStackedChartLegendText(0), QStringLiteral("f"));
    QCOMPARE(dialog.getStackedChartCellValue(0, 0), quint64(50));
    QCOMPARE(dialog.getStackedChartLegendTextCount(), 1);

    // With both kinds switched off, no row can pass and the table is empty.
    field<QCheckBox>(&dialog, "showMemkind")->setChecked(false);
    dialog.refreshButtonClicked();
    QTRY_VERIFY(field<QPushButton>(&dialog, "mRefreshButton")->isEnabled());
    QCOMPARE(dialog.allocationTable()->rowCount(), 0);
}

// The second argument of setMemoryUsage() is an empty set in the other tests; here it is built
// with 1, and that makes the note appear. The dialog is shown because isVisible() needs a visible
// window.
void tst_MemoryUsageDialog::fullAnswerShowsTheNote()
{
    makeGroup(2);
    mFixture->backend.setMemoryUsage({{0, plainTable(0, {{"a", 5}})}, {1, plainTable(1, {{"b", 5}})}},
                                     CompactSet<int>(1));
    MemoryUsageDialog dialog;
    dialog.show();
    refresh(dialog);
    QVERIFY(field<QLabel>(&dialog, "tableFullLabel")->isVisible());
}

void tst_MemoryUsageDialog::chartsOfTwoProcesses()
{
    Morphable::setGroupMode(true);
    MemoryUsageDialog dialog;
    // Two locations get segments of their own. A holds 300 + 100 = 400 bytes over both ranks and B
    // 250, while C with 10 is folded into "Other allocations". Rank 3 leads with 550 bytes in
    // total against 110.
    field<QSpinBox>(&dialog, "mAllocationsSpinBox")->setValue(2);
    MemoryUsageResponse answer;
    answer.setRankLimit(8);
    // P is rank 3, Q rank 1.
    answer.addUsageTable(plainTable(3, {{"A", 300}, {"B", 250}}));
    answer.addUsageTable(plainTable(1, {{"A", 100}, {"C", 10}}));
    dialog.memoryUsageResult(&answer);
    QCOMPARE(dialog.stackedChartLabels(), (QStringList{"Rank 3", "Rank 1"}));
    QCOMPARE(dialog.getStackedChartLegendTextCount(), 3);
    QCOMPARE(dialog.getStackedChartLegendText(0), QStringLiteral("A"));
    QCOMPARE(dialog.getStackedChartLegendText(1), QStringLiteral("B"));
    QCOMPARE(dialog.getStackedChartLegendText(2), QStringLiteral("Other allocations"));
    // The first argument is the segment, the second the bar. Rank 1 has no B, so its cell reads 0,
    // and the 10 bytes of C appear in its third segment.
    QCOMPARE(dialog.getStackedChartCellValue(0, 0), quint64(300));
    QCOMPARE(dialog.getStackedChartCellValue(1, 0), quint64(250));
    QCOMPARE(dialog.getStackedChartCellValue(2, 0), quint64(0));
    QCOMPARE(dialog.getStackedChartCellValue(0, 1), quint64(100));
    QCOMPARE(dialog.getStackedChartCellValue(1, 1), quint64(0));
    QCOMPARE(dialog.getStackedChartCellValue(2, 1), quint64(10));
    QCOMPARE(dialog.getOverallChartDataValue(0), quint64(550));
    QCOMPARE(dialog.getOverallChartDataValue(1), quint64(110));
    QCOMPARE(dialog.getPieLegendText(1), QStringLiteral("Rank 1"));
    QVERIFY(dialog.isStackedLegendVisible());
    // The value axis has readable ticks up to the tallest bar.
    QCOMPARE(dialog.stackedChartAnnotations().lastKey(), 550.0);
    // Twelve ticks with the last one at 550 fit steps of 50 counted from 0.
    QCOMPARE(dialog.stackedChartAnnotations().size(), 12);

    // A click on Q's "A" segment asks for that location.
    QSignalSpy asked(&dialog, &MemoryUsageDialog::addressInfo);
    // Stands in for the chart's own model, so that a click can be made up from a row and a column.
    // Here the row is the bar and the column the segment, the reverse of
    // getStackedChartCellValue().
    QStandardItemModel cells(2, 3);
    dialog.dataSelected(cells.index(1, 0));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toInt(), 1);
    QCOMPARE(asked.at(0).at(1).toString(), QStringLiteral("A"));
    // "Other allocations" has no location: the hint, nothing asked.
    dialog.dataSelected(cells.index(1, 2));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(dialog.getAddressInfoText(), QStringLiteral("See Table View"));
}

// With 0 locations no memory is split up: the single segment holds 300 + 250 = 550 bytes and a
// legend would have nothing to name. Going to 1 gives A its 300 bytes without a new answer being
// handed in.
void tst_MemoryUsageDialog::noLocationsHidesTheBarLegend()
{
    MemoryUsageDialog dialog;
    field<QSpinBox>(&dialog, "mAllocationsSpinBox")->setValue(0);
    MemoryUsageResponse answer;
    answer.addUsageTable(plainTable(0, {{"A", 300}, {"B", 250}}));
    dialog.memoryUsageResult(&answer);
    QVERIFY(!dialog.isStackedLegendVisible());
    // One segment holds all of the process's memory.
    QCOMPARE(dialog.getStackedChartCellValue(0, 0), quint64(550));
    QCOMPARE(dialog.getStackedChartCellValue(1, 0), quint64(0));
    // The spin box redraws at once from the kept answer.
    field<QSpinBox>(&dialog, "mAllocationsSpinBox")->setValue(1);
    QVERIFY(dialog.isStackedLegendVisible());
    QCOMPARE(dialog.getStackedChartCellValue(0, 0), quint64(300));
}

// The totals fall from 100 to 96 with the rank, so the slices keep the order of the ranks. Slices
// 0, 2 and 4 stand out, 1 and 3 do not.
void tst_MemoryUsageDialog::pieSlicesExplodeAlternately()
{
    MemoryUsageDialog dialog;
    MemoryUsageResponse answer;
    answer.setRankLimit(8);
    for (int rank = 0; rank < 5; ++rank)
        answer.addUsageTable(plainTable(rank, {{"A", quint64(100 - rank)}}));
    dialog.memoryUsageResult(&answer);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(dialog.isPieSliceExploded(i), i % 2 == 0);
}

// Each row needs one more step than the one before to get down to 40 characters. Without
// qualifiers the first long text has 39 and may keep its source position. The next would have 48,
// so the position goes as well and 31 remain. With its long argument list the following one would
// still have 51, so the arguments shrink to "(...)". A text without such parts is cut to 37
// characters plus three dots.
void tst_MemoryUsageDialog::legendTextsAreShortened_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << "main (a.c:3)" << "main (a.c:3)";
    QTest::newRow("qualifiers go first")
            << "outer::inner::Klass::make(int, double) (source.cpp:120)"
            << "...::make(int, double) (source.cpp:120)";
    QTest::newRow("then the suffix")
            << "outer::inner::Klass::makeSomething(int, double) (source.cpp:120)"
            << "...::makeSomething(int, double)";
    QTest::newRow("then the arguments")
            << "outer::Klass::makeSomethingElse(const std::string &, double) (s.cpp:1)"
            << "...::makeSomethingElse(...)";
    QTest::newRow("then the tail") << QString(60, QLatin1Char('x'))
                                   << QString(37, QLatin1Char('x')) + "...";
}

void tst_MemoryUsageDialog::legendTextsAreShortened()
{
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QCOMPARE(MemoryUsageDialog::shortenLegendText(key), shown);
    QVERIFY(MemoryUsageDialog::shortenLegendText(key).size() <= 40);
}

void tst_MemoryUsageDialog::otherAllocationsSendsNothing()
{
    makeGroup(1);
    mFixture->backend.setMemoryUsage({{0, plainTable(0, {{"", 30}})}}, CompactSet<int>());
    MemoryUsageDialog dialog;
    refresh(dialog);
    auto *view = field<QTreeView>(&dialog, "mAllocationsList");
    // The signal is emitted by hand, which has the effect of a double click or Return on the row
    // without depending on the platform's activation setting.
    emit view->activated(dialog.allocationTable()->index(0, 1));
    QCOMPARE(dialog.getAddressInfoText(), QStringLiteral("See Table View"));
    QCOMPARE(field<QTabWidget>(&dialog, "mTabWidget")->currentIndex(), 0);
    // A request would leave in a later turn of the event loop, so the check waits a little before
    // it looks for one.
    QTest::qWait(50);
    QVERIFY(mFixture->backend.sentNamed("get pointers").isEmpty());
}

namespace {

// Site tree of rank r: "main" with a child site "f" holding three pointers
// of ten allocations, and an incomplete site "g" of no count.
void sampleTree(int, const QString &, PointerListResponse &answer)
{
    // The sites are references into the answer. The rank and the key are ignored, so whatever is
    // asked gets the same tree; activatingLines() also calls this directly, without a back end.
    PointerListResponse::Site &root = answer.rootSite();
    root.position = QStringLiteral("main");
    PointerListResponse::Site &f = answer.findOrAddSite(&root, QStringLiteral("f (a.c:5)"));
    f.addPointer(0x1f40, 1024, QStringLiteral("hbw"), false);
    f.addPointer(0x2000, 2048, QString(), false);
    f.addPointer(0x3000, 10, QString(), false);
    f.size = 5000;
    // Ten allocations but three listed pointers: the difference is what makes the dialog add a
    // "..." line below them.
    f.count = 10;
    PointerListResponse::Site &g = answer.findOrAddSite(&root, QStringLiteral("g (b.c:7)"));
    g.incomplete = true;
    g.size = 1;
    g.count = 0;
}

} // namespace

// Follows a pointer list from the request to the drawn tree. The waiting text has to be there as
// soon as requestAddressInfo() returns, and the request names the one rank and the exact location.
void tst_MemoryUsageDialog::pointerListIsDrawn()
{
    makeGroup(2);
    mFixture->backend.setMemoryUsage({{1, plainTable(1, {{"f (a.c:5)", 99}})}}, CompactSet<int>());
    mFixture->backend.setPointerList(sampleTree);
    MemoryUsageDialog dialog;
    refresh(dialog);
    dialog.requestAddressInfo(1, QStringLiteral("f (a.c:5)"));
    QCOMPARE(dialog.getAddressInfoText(), QStringLiteral("Waiting for data..."));
    QTRY_COMPARE(mFixture->backend.sentNamed("get pointers").size(), 1);
    const ScriptedBackend::Sent sent = mFixture->backend.sentNamed("get pointers").first();
    QCOMPARE(sent.nodes.toString(), QStringLiteral("1"));
    QCOMPARE(sent.parameters.value("key").toString(), QStringLiteral("f (a.c:5)"));
    QCOMPARE(sent.parameters.value("limit").toString(), QStringLiteral("200"));
    QCOMPARE(sent.parameters.value("siteLimit").toString(), QStringLiteral("200"));
    QTRY_VERIFY(dialog.getAddressInfoText() != QStringLiteral("Waiting for data..."));
    QCOMPARE(dialog.getAddressInfoPointerText(0, 0),
             QStringLiteral("At: 0x1f40, size: 1,024 bytes, kind: hbw"));
    QCOMPARE(dialog.getAddressInfoPointerText(0, 1),
             QStringLiteral("At: 0x2000, size: 2,048 bytes"));
    QCOMPARE(dialog.getAddressInfoPointerText(0, 3), QStringLiteral("..."));
    QCOMPARE(dialog.getAddressInfoPointerText(0, 4), QString());
    QCOMPARE(dialog.getAddressInfoPointerText(-1, 0), QString());
    QCOMPARE(dialog.getAddressInfoPointerText(1, 0), QString());
    QCOMPARE(dialog.addressInfoRank(), 1);
    QCOMPARE(dialog.addressInfoKey(), QStringLiteral("f (a.c:5)"));

    const auto *view = field<QTreeWidget>(&dialog, "mAddressInfoView");
    QTreeWidgetItem *site = view->topLevelItem(0)->child(0);
    QCOMPARE(site->text(0), QStringLiteral("f (a.c:5) (5,000 bytes, 10 allocations)"));
    // The tooltip gives the rounded size in decimal units, 1024 bytes as 1.02 kB, next to the
    // exact number in the line itself.
    QCOMPARE(site->child(0)->toolTip(0), QStringLiteral("1.02 kB"));
    QTreeWidgetItem *missing = view->topLevelItem(0)->child(1);
    // An incomplete site with a count of 0 shows no numbers, although its size is 1.
    QCOMPARE(missing->text(0), QStringLiteral("g (b.c:7) (missing data)"));
    QCOMPARE(missing->toolTip(0), QStringLiteral("missing data"));
}

// The rows vary the count, the incomplete mark and the position while the size stays 7. A plus
// sign marks lower bounds, the singular is used for exactly 1, and a position of "..." stands
// alone without numbers. The last count lies above 2^32, so it would be cut off in a 32-bit
// variable.
void tst_MemoryUsageDialog::siteTexts_data()
{
    QTest::addColumn<bool>("incomplete");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << false << quint64(1) << "p" << "p (7 bytes, 1 allocation)";
    QTest::newRow("none") << false << quint64(0) << "" << "7 bytes, 0 allocations";
    QTest::newRow("incomplete one") << true << quint64(1) << "" << "7+ bytes, 1+ allocation";
    QTest::newRow("incomplete five") << true << quint64(5) << "" << "7+ bytes, 5+ allocations";
    QTest::newRow("incomplete none") << true << quint64(0) << "" << "missing data";
    QTest::newRow("elided") << false << quint64(3) << "..." << "...";
    QTest::newRow("beyond 32 bits") << false << quint64(5000000000ULL) << ""
                                    << "7 bytes, 5,000,000,000 allocations";
}

void tst_MemoryUsageDialog::siteTexts()
{
    QFETCH(bool, incomplete);
    QFETCH(quint64, count);
    QFETCH(QString, position);
    MemoryUsageDialog dialog;
    PointerListResponse answer(0);
    answer.rootSite().position = position;
    answer.rootSite().size = 7;
    answer.rootSite().count = count;
    answer.rootSite().incomplete = incomplete;
    // The dialog has no table rows, so there are no totals for the location that could take the
    // place of the answer's own numbers.
    dialog.displayAddressInfo(QStringLiteral("k"), &answer);
    QTEST(dialog.getAddressInfoText(), "text");
}

// The back end holds its answer back until the dialog is destroyed, then releases it. The wait
// gives the answer time to arrive; it must not reach the deleted dialog or lead to a report.
void tst_MemoryUsageDialog::answerAfterCloseReachesNothing()
{
    makeGroup(1);
    mFixture->backend.setPointerList(sampleTree);
    mFixture->backend.setHoldAnswers(true);
    auto dialog = std::make_unique<MemoryUsageDialog>();
    dialog->requestAddressInfo(0, QStringLiteral("f (a.c:5)"));
    QTRY_COMPARE(mFixture->backend.sentNamed("get pointers").size(), 1);
    dialog.reset();
    mFixture->backend.release();
    QTest::qWait(100);
    QVERIFY(mFixture->reported.isEmpty());
}

// The table's totals of a location are those of its rank and its exact
// location: neither a longer location nor a rank whose number starts alike
// adds to them.
void tst_MemoryUsageDialog::totalsAreThoseOfTheRankAndLocation()
{
    MemoryUsageDialog dialog;
    MemoryUsageResponse answer;
    answer.setRankLimit(8);
    answer.addUsageTable(plainTable(1, {{"foo", 100}, {"foo_bar", 50}}));
    answer.addUsageTable(plainTable(12, {{"foo", 70}}));
    dialog.memoryUsageResult(&answer);
    PointerListResponse pointers(1);
    pointers.rootSite().position = QStringLiteral("foo");
    // An incomplete site of 3 bytes and the only one below the root. It is drawn with the table's
    // 100 bytes and 2 allocations instead of "3+ bytes, 1+ allocation".
    PointerListResponse::Site &only = pointers.findOrAddSite(&pointers.rootSite(), "main");
    only.size = 3;
    only.count = 1;
    only.incomplete = true;
    dialog.displayAddressInfo(QStringLiteral("foo"), &pointers);
    QCOMPARE(dialog.getAddressInfoText(), QStringLiteral("foo (100 bytes, 2 allocations)"));
    const auto *view = field<QTreeWidget>(&dialog, "mAddressInfoView");
    QCOMPARE(view->topLevelItem(0)->child(0)->text(0),
             QStringLiteral("main (100 bytes, 2 allocations)"));
}

void tst_MemoryUsageDialog::activatingLines()
{
    Morphable::setGroupMode(true);
    MemoryUsageDialog dialog;
    MemoryUsageResponse answer;
    // "h" with 9000 bytes sorts above "f (a.c:5)" with 5000, so the location looked for is in row
    // 1. A selection that simply fell on the first row would be noticed.
    answer.addUsageTable(plainTable(2, {{"f (a.c:5)", 5000}, {"h", 9000}}));
    dialog.memoryUsageResult(&answer);
    PointerListResponse pointers(2);
    sampleTree(2, QString(), pointers);
    dialog.requestAddressInfo(2, QStringLiteral("f (a.c:5)"));
    dialog.displayAddressInfo(QStringLiteral("f (a.c:5)"), &pointers);
    auto *view = field<QTreeWidget>(&dialog, "mAddressInfoView");
    QSignalSpy clicked(&dialog, &MemoryUsageDialog::pointerClicked);
    // A pointer line asks for its details (the dialog opens without a
    // session and waits).
    emit view->itemActivated(view->topLevelItem(0)->child(0)->child(0), 0);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 2);
    QCOMPARE(clicked.at(0).at(1).toString(), QStringLiteral("0x1f40"));
    // A site line selects the location's row on the table's tab.
    emit view->itemActivated(view->topLevelItem(0)->child(0), 0);
    auto *table = field<QTreeView>(&dialog, "mAllocationsList");
    QCOMPARE(field<QTabWidget>(&dialog, "mTabWidget")->currentIndex(), 1);
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(table->currentIndex().siblingAtColumn(1).data().toString(),
             QStringLiteral("f (a.c:5)"));
    // Return on a table row shows the charts' tab and asks again.
    QSignalSpy asked(&dialog, &MemoryUsageDialog::addressInfo);
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(field<QTabWidget>(&dialog, "mTabWidget")->currentIndex(), 0);
    QCOMPARE(dialog.getAddressInfoText(), QStringLiteral("Waiting for data..."));
}

void tst_MemoryUsageDialog::exportWritesTheFile()
{
    MemoryUsageDialog dialog;
    MemoryUsageResponse answer;
    answer.addUsageTable(table(0, {item("a", 5)}));
    dialog.memoryUsageResult(&answer);
    const QString target = mDir->filePath(QStringLiteral("table.csv"));
    // Set up before the export starts, because the file dialog blocks its caller until somebody
    // answers it.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *box) {
        chooseFileInDialog(box, target);
        // accept() is protected in QFileDialog but public in QDialog. The call through the base
        // class is virtual and still runs the file dialog's own version, which checks the chosen
        // name.
        static_cast<QDialog *>(box)->accept();
    });
    field<QTabWidget>(&dialog, "mTabWidget")->setCurrentIndex(1);
    QVERIFY(field<QPushButton>(&dialog, "exportPushButton")->isVisibleTo(&dialog));
    QSignalSpy finished(&dialog, &MemoryUsageDialog::exportFinished);
    // The slot is called by its name and runs within this call. The name is checked at run time
    // and not by the compiler, so a renamed slot has to be followed here.
    QMetaObject::invokeMethod(&dialog, "exportCSV");
    // The text is made and written aside: the end comes in a later turn.
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), target);
    QCOMPARE(finished.at(0).at(1).toBool(), true);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), dialog.getExportCSVText());
}

namespace {

// A table of ranks x locations rows, with quotes and commas in the texts.
void fillAnswer(MemoryUsageResponse &answer, int ranks, int locations)
{
    answer.setRankLimit(ranks);
    for (int rank = 0; rank < ranks; ++rank) {
        QList<Item> items;
        for (int i = 0; i < locations; ++i) {
            Item row = item(QStringLiteral("f_%1 (\"a,b\".c:%2)").arg(i).arg(rank),
                            quint64((rank * 131 + i * 17) % 1000 + 1),
                            i % 3 ? QString() : QStringLiteral("HBW"));
            // Some rows without a location ("Other allocations").
            if (i % 97 == 0)
                row.prettyAddress.clear();
            items << row;
        }
        answer.addUsageTable(table(rank, items));
    }
}

// Gives an empty string if the file cannot be opened, so a missing file shows up as a difference
// in the comparison.
QString readText(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

void tst_MemoryUsageDialog::exportTakesTheRowsAsTheyStood()
{
    MemoryUsageDialog dialog;
    MemoryUsageResponse answer;
    fillAnswer(answer, 4, 5000);
    dialog.memoryUsageResult(&answer);
    // So many rows come in over several turns of the event loop; sorting and exporting start when
    // the last one is there.
    QTRY_COMPARE(dialog.allocationTable()->rowCount(), 20000);
    dialog.allocationTable()->sort(AllocationTableModel::SizeColumn, Qt::AscendingOrder);
    const QString expected = dialog.getExportCSVText();
    // 4 x 5000 rows and the header line, each with its own line end.
    QCOMPARE(expected.count(QLatin1Char('\n')), 20001);
    const QString target = mDir->filePath(QStringLiteral("large.csv"));
    QSignalSpy finished(&dialog, &MemoryUsageDialog::exportFinished);
    // The rows and their order are taken during this call. What follows changes the table in three
    // ways before the event loop turns again: a new row, another order, and finally no rows at
    // all.
    dialog.exportCSVTo(target);
    QCOMPARE(finished.count(), 0);
    // What the table shows next is not what was exported.
    AllocationTableItem added;
    added.prettyAddress = QStringLiteral("late (a.c:1)");
    dialog.allocationTable()->append(added);
    dialog.allocationTable()->sort(AllocationTableModel::ProcessColumn, Qt::DescendingOrder);
    dialog.clear();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(1).toBool(), true);
    QCOMPARE(readText(target), expected);
}

void tst_MemoryUsageDialog::exportOutlivesTheWindow()
{
    auto dialog = std::make_unique<MemoryUsageDialog>();
    MemoryUsageResponse answer;
    fillAnswer(answer, 2, 3000);
    dialog->memoryUsageResult(&answer);
    QTRY_COMPARE(dialog->allocationTable()->rowCount(), 6000);
    const QString expected = dialog->getExportCSVText();
    const QString target = mDir->filePath(QStringLiteral("closed.csv"));
    dialog->exportCSVTo(target);
    // The window goes while its export is being made; the file is still
    // written whole, and the end reaches nobody.
    dialog.reset();
    // The signal has gone with the window, so the file's appearance is the one sign of the end. It
    // is read immediately afterwards, which requires that the export does not show a half-written
    // file under its final name.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target), 30000);
    QCOMPARE(readText(target), expected);
}

void tst_MemoryUsageDialog::exportFailureIsReported()
{
    MemoryUsageDialog dialog;
    // A path below a regular file cannot be written, even by root.
    QFile blocker(mDir->filePath(QStringLiteral("plain")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = mDir->filePath(QStringLiteral("plain/table.csv"));
    // Two answers are prepared, one for the file dialog and one for the message box that follows
    // the failed write; the type tells them apart. Both work on locals of this test, which
    // therefore have to live until the box has been answered.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *box) {
        box->setFileMode(QFileDialog::AnyFile);
        chooseFileInDialog(box, target);
        static_cast<QDialog *>(box)->accept();
    });
    QString title;
    QString text;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    QSignalSpy finished(&dialog, &MemoryUsageDialog::exportFinished);
    QMetaObject::invokeMethod(&dialog, "exportCSV");
    // The attempt to write happens outside the call above, so the message box comes in a later
    // turn and has to be waited for.
    QTRY_COMPARE(title, QStringLiteral("Export Error"));
    QCOMPARE(text, QStringLiteral("Could not open file for writing.\nMake sure you have write "
                                  "access."));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QVERIFY(!QFile::exists(target));
}

void tst_MemoryUsageDialog::customAllocatorFromTheTable()
{
    makeGroup(1);
    // Sorted by size, the named location is row 0 and "Other allocations" row 1. The two halves of
    // the test rely on these rows.
    mFixture->backend.setMemoryUsage({{0, plainTable(0, {{"ns::alloc (a.c:5)", 5}, {"", 3}})}},
                                     CompactSet<int>());
    MemoryUsageDialog dialog;
    dialog.show();
    refresh(dialog);
    auto *table = field<QTreeView>(&dialog, "mAllocationsList");
    field<QTabWidget>(&dialog, "mTabWidget")->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList entries;
    chooseInNextMenu(this, QStringLiteral("&Add as Custom Allocator"), &entries);
    const QPoint at = table->visualRect(dialog.allocationTable()->index(0, 1)).center();
    // Returns when the menu has been closed, so the entries and the configuration can be checked
    // without waiting. The position is in the coordinates of the view's viewport, as visualRect()
    // gives it.
    QMetaObject::invokeMethod(&dialog, "on_mAllocationsList_customContextMenuRequested",
                              Q_ARG(QPoint, at));
    QCOMPARE(entries, (QStringList{"Show Allocations", "&Add as Custom Allocator"}));
    // Just the function's name is stored; the source position "(a.c:5)" is cut off.
    QCOMPARE(mConfig->getCustomAllocators(), QStringList{"ns::alloc"});
    // Adding an allocator asks the processes again by itself: one request came from refresh(), the
    // second one already carries the new name.
    QTRY_COMPARE(mFixture->backend.sentNamed("get memory usage").size(), 2);
    QCOMPARE(mFixture->backend.sentNamed("get memory usage")
                     .last()
                     .parameters.value("customAllocators")
                     .toStringList(),
             QStringList{"ns::alloc"});
    QTRY_VERIFY(field<QPushButton>(&dialog, "mRefreshButton")->isEnabled());

    // The row "Other allocations" offers no menu at all.
    QPointer<QTimer> anyMenu = new QTimer(this);
    bool shown = false;
    connect(anyMenu, &QTimer::timeout, this, [&] {
        // A menu that did open would block the test, so the timer closes it and merely remembers
        // that it was there.
        if (auto *menu = QApplication::activePopupWidget()) {
            shown = true;
            menu->close();
        }
    });
    anyMenu->start(10);
    const QPoint other = table->visualRect(dialog.allocationTable()->index(1, 1)).center();
    QMetaObject::invokeMethod(&dialog, "on_mAllocationsList_customContextMenuRequested",
                              Q_ARG(QPoint, other));
    QTest::qWait(50);
    // The timer's slot refers to a local variable, so the timer must not outlive this function.
    delete anyMenu;
    QVERIFY(!shown);
}

void tst_MemoryUsageDialog::customAllocatorsNeedBacktraces()
{
    mConfig->setMemoryDebuggingBacktracesEnabled(false);
    MemoryUsageDialog dialog;
    QString title;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        box->accept();
    });
    // click() returns when the message box has been answered, which is why the title can be
    // compared directly. The list of allocators must still be empty, as no editor was offered.
    field<QPushButton>(&dialog, "editCustomAllocatorsPushButton")->click();
    QCOMPARE(title, QStringLiteral("Custom Allocators"));
    QVERIFY(mConfig->getCustomAllocators().isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The include below brings in the
// meta-object code, required because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_MAIN(tst_MemoryUsageDialog)
#include "tst_memoryusagedialog.moc"
