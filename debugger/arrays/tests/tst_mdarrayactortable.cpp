/*
 * Checks how MDArrayActor sizes, fills and hides its sparse table, mostly without any back end:
 * expressions and answers are built by hand and passed straight to the actor. Most tests first
 * call prepareTableFor(), which fixes the table's shape and marks it dirty, then hand over answers
 * through populateTable() and read back cell texts, dirty regions and the newData signal. The last
 * two tests put a populate action between answers and actor, so they also cover when a multi-rank
 * request writes to the table. Corners of blocks and regions are inclusive, while Range excludes
 * its upper end.
 */
#include "common/protocol/arrayresponse.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/mdapopulatetableaction.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "gui-util/mdatable.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QtTest>

// The array viewer's sparse table: its limits, its shape from the
// expression's axes, and the answers that fill it.
class TestMDArrayActorTable : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the latter once
    // per row, so the two names must change together.
    void largestCounts_data();
    void largestCounts();
    void totalsFollowTheAxes_data();
    void totalsFollowTheAxes();
    void tooBigTableIsRefused();
    void rowMajorBlockFillsItsBox();
    void columnMajorRunsWalkTheFirstIndexFirst();
    void valuesOutsideTheTableAreDropped();
    void filteredAnswerHidesWhatIsNotVisible();
    void distributedSpan_data();
    void distributedSpan();
    void unfilteredAnswersFillAsTheyCome();
    void filteredAnswersFillOnceAfterTheLastRank();
};

namespace {

// An expression of one dimension per axis entry, bounds lo..hi each.
ArrayExpression expressionOf(const QVector<long long> &lows, const QVector<long long> &highs,
                             const QVector<int> &axes, int distributed = 0)
{
    // The size of axes sets the number of dimensions, so lows and highs need as many entries. Axes
    // {0, 1} give the text "a[$i][$j]" with replacees i and j; distributed counts leading
    // dimensions.
    QStringList replacees;
    QString text = QStringLiteral("a");
    for (int i = 0; i < axes.size(); ++i) {
        replacees << QString(QChar('i' + i));
        text += QStringLiteral("[$%1]").arg(replacees.last());
    }
    return ArrayExpression(text, replacees, distributed, lows, highs, {}, {}, {}, {}, axes, false);
}

// Makes one block whose single run of values covers the whole box. Both corners are inclusive: top
// 2, left 3, bottom 3, right 5 is two rows of three cells and takes six values.
ArrayBlock blockOf(unsigned long long top, unsigned long long left, unsigned long long bottom,
                   unsigned long long right, const QStringList &values, bool columnMajor = false)
{
    ArrayBlock block(0, {top, left}, {bottom, right});
    block.addElements({top, left}, {bottom, right}, values, columnMajor);
    return block;
}

} // namespace

void TestMDArrayActorTable::largestCounts_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("rows");
    QTest::addColumn<quint32>("columns");
    // The expected counts match 2147483647 / (pixels + 6) cut down to two significant digits.
    // Height 20 gives 82595524, hence 82000000; height 21000000 gives 102, hence 100; height
    // 30000000 gives 71, which has two digits already and stays. Heights below 14 and widths below
    // 24 count as 14 and 24.
    QTest::newRow("smallest font") << 14 << 24 << 100000000u << 71000000u;
    QTest::newRow("below the least counts as it") << 9 << 12 << 100000000u << 71000000u;
    QTest::newRow("larger font") << 20 << 50 << 82000000u << 38000000u;
    QTest::newRow("just above a hundred") << 21000000 << 24 << 100u << 71000000u;
    QTest::newRow("small counts stay") << 30000000 << 24 << 71u << 71000000u;
}

void TestMDArrayActorTable::largestCounts()
{
    QFETCH(int, height);
    QFETCH(int, width);
    QFETCH(quint32, rows);
    QFETCH(quint32, columns);
    const MDArrayActor::TableLimits limits = MDArrayActor::largestTableCounts(height, width);
    QCOMPARE(limits.rows, rows);
    QCOMPARE(limits.columns, columns);
}

void TestMDArrayActorTable::totalsFollowTheAxes_data()
{
    QTest::addColumn<QVector<long long>>("lows");
    QTest::addColumn<QVector<long long>>("highs");
    QTest::addColumn<QVector<int>>("axes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("leftLines");
    QTest::addColumn<int>("topLines");
    // Axis 0 multiplies into the rows and axis 1 into the columns, each dimension counting high -
    // low + 1. In the second row 1..3 and 0..4 give 3 * 5 = 15 rows, and with nothing on axis 1
    // the column count is 1, not 0. Dimensions on axis 2 or -1 leave both totals alone, so the z
    // dimension of length 100 adds nothing.
    QTest::newRow("rows and columns") << QVector<long long>{0, 0} << QVector<long long>{9, 19}
                                      << QVector<int>{0, 1} << 10 << 20 << 1 << 1;
    QTest::newRow("all on rows") << QVector<long long>{1, 0} << QVector<long long>{3, 4}
                                 << QVector<int>{0, 0} << 15 << 1 << 2 << 0;
    QTest::newRow("z axis takes no part") << QVector<long long>{0, 0, 0}
                                          << QVector<long long>{1, 2, 99}
                                          << QVector<int>{0, 1, 2} << 2 << 3 << 1 << 1;
    QTest::newRow("hidden dimension") << QVector<long long>{0, 0} << QVector<long long>{4, 7}
                                      << QVector<int>{-1, 1} << 1 << 8 << 0 << 1;
}

void TestMDArrayActorTable::totalsFollowTheAxes()
{
    QFETCH(QVector<long long>, lows);
    QFETCH(QVector<long long>, highs);
    QFETCH(QVector<int>, axes);
    QFETCH(int, rows);
    QFETCH(int, columns);
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(expressionOf(lows, highs, axes)));
    QCOMPARE(actor.numRows(), rows);
    QCOMPARE(actor.numColumns(), columns);
    MDATable *table = actor.viewer()->getDataTable();
    QCOMPARE(table->numRows(), qint64(rows));
    QCOMPARE(table->numCols(), qint64(columns));
    QVERIFY(table->isSparse());
    // A freshly prepared table is dirty up to its last cell, while a region just past the last row
    // is not dirty, so nothing would be fetched for cells that do not exist.
    QVERIFY(actor.isRegionDirty(0, 0, rows - 1, columns - 1));
    QVERIFY(actor.isRegionDirty(rows - 1, columns - 1, rows - 1, columns - 1));
    QVERIFY(!actor.isRegionDirty(rows, 0, rows, 0));
    QVERIFY(!actor.isPopulated());
}

void TestMDArrayActorTable::tooBigTableIsRefused()
{
    MDArrayActor actor(nullptr, QString());
    // The limits depend on the font, so they are computed from the table's own font and the width
    // of the same sample text that the actor's limits rest on. With another text the exact
    // boundary checked below would shift.
    const QFontMetrics metrics(actor.viewer()->getDataTable()->font());
    const MDArrayActor::TableLimits limits = MDArrayActor::largestTableCounts(
        metrics.height(), metrics.horizontalAdvance(QStringLiteral("999999W")));

    // Exactly the largest counts fit.
    QVERIFY(actor.prepareTableFor(
        expressionOf({0, 0}, {limits.rows - 1, limits.columns - 1}, {0, 1})));
    QCOMPARE(actor.numRows(), int(limits.rows));

    QString text;
    QString title;
    // The answer has to be arranged before the call, because the message box is modal and
    // prepareTableFor() returns only after it is dismissed. That is also why title and text can be
    // compared straight afterwards.
    answerNextModal<QMessageBox>(this, [&text, &title](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    // Bounds 0..limits.rows make limits.rows + 1 rows, one more than fits, while the single column
    // is well within its limit.
    QVERIFY(!actor.prepareTableFor(expressionOf({0, 0}, {limits.rows, 0}, {0, 1})));
    QCOMPARE(title, QStringLiteral("Table Too Big"));
    QVERIFY(text.startsWith(QStringLiteral("The table is too big to view all at once.")));
    QVERIFY(text.contains(QStringLiteral("Max. visible rows supported: %1\nMax. visible columns "
                                         "supported: %2")
                              .arg(limits.rows)
                              .arg(limits.columns)));
    // A refusal also drops the table accepted before it: no rows are left and not even cell (0, 0)
    // is dirty.
    QCOMPARE(actor.numRows(), 0);
    QVERIFY(!actor.isRegionDirty(0, 0, 0, 0));

    // Thirty long dimensions overflow any count without wrapping round.
    QVector<long long> lows(30, 0);
    // Each length is 2000000000, which is 2^10 * 5^9. Seven such factors already contain 2^70, so
    // a plain 64-bit product would wrap to 0 and look like a tiny table; the count has to stop at
    // a ceiling instead.
    QVector<long long> highs(30, 1999999999);
    QVector<int> axes(30, 0);
    clickNextMessageBox(this, QMessageBox::Ok);
    QVERIFY(!actor.prepareTableFor(expressionOf(lows, highs, axes)));
}

void TestMDArrayActorTable::rowMajorBlockFillsItsBox()
{
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(expressionOf({0, 0}, {9, 9}, {0, 1})));
    QSignalSpy arrived(&actor, &MDArrayActor::newData);
    ArrayResponse response;
    // Values run along the row first. "f" has index 5 in a box three wide, so it lands in row 2 +
    // 5 / 3 = 3 and column 3 + 5 % 3 = 5.
    response.addBlock(blockOf(2, 3, 3, 5, {"a", "b", "c", "d", "e", "f"}));
    actor.populateTable(&response);
    QCOMPARE(actor.data(2, 3), QStringLiteral("a"));
    QCOMPARE(actor.data(2, 5), QStringLiteral("c"));
    QCOMPARE(actor.data(3, 3), QStringLiteral("d"));
    QCOMPARE(actor.data(3, 5), QStringLiteral("f"));
    QCOMPARE(arrived.size(), 1);
    // The signal carries top, left, bottom and right of the filled region, in table cells and
    // inclusive.
    QCOMPARE(arrived.at(0), (QVariantList{2, 3, 3, 5}));
    QVERIFY(!actor.isRegionDirty(2, 3, 3, 5));
    // One unfilled row is enough to make a region dirty: rows 2 and 3 have arrived here, row 4 has
    // not.
    QVERIFY(actor.isRegionDirty(2, 3, 4, 5));
    QVERIFY(actor.isRegionDirty(0, 0, 1, 9));
    QVERIFY(actor.isPopulated());
    QVERIFY(actor.viewer()->isDataComplete());
    QVERIFY(actor.viewer()->getDataTable()->isSectionValid(3, 4));

    // An empty answer changes nothing.
    ArrayResponse empty;
    actor.populateTable(&empty);
    QCOMPARE(arrived.size(), 1);
}

void TestMDArrayActorTable::columnMajorRunsWalkTheFirstIndexFirst()
{
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(expressionOf({0, 0}, {2, 1}, {0, 1})));
    ArrayResponse response;
    // Column-major values run down the rows first. In this box of three rows, index k goes to row
    // k % 3 and column k / 3, so "4" at index 3 starts column 1 and "6" at index 5 ends it.
    response.addBlock(blockOf(0, 0, 2, 1, {"1", "2", "3", "4", "5", "6"}, true));
    actor.populateTable(&response);
    QCOMPARE(actor.data(0, 0), QStringLiteral("1"));
    QCOMPARE(actor.data(1, 0), QStringLiteral("2"));
    QCOMPARE(actor.data(2, 0), QStringLiteral("3"));
    QCOMPARE(actor.data(0, 1), QStringLiteral("4"));
    QCOMPARE(actor.data(2, 1), QStringLiteral("6"));
    QVERIFY(!actor.isRegionDirty(0, 0, 2, 1));
}

void TestMDArrayActorTable::valuesOutsideTheTableAreDropped()
{
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(expressionOf({0, 0}, {1, 1}, {0, 1})));
    QSignalSpy arrived(&actor, &MDArrayActor::newData);
    ArrayResponse response;
    // A box reaching past the table, and a run longer than its box.
    response.addBlock(blockOf(1, 0, 3, 1, {"a", "b", "c", "d", "e", "f"}));
    // The box is a single cell but the run has three values. Only "x" may be stored; "y" must not
    // spill over into (0, 1), which is checked to stay empty.
    ArrayBlock tooLong(0, {0, 0}, {0, 0});
    tooLong.addElements({0, 0}, {0, 0}, QStringList{"x", "y", "z"}, false);
    response.addBlock(tooLong);
    actor.populateTable(&response);
    QCOMPARE(actor.data(1, 0), QStringLiteral("a"));
    QCOMPARE(actor.data(1, 1), QStringLiteral("b"));
    QCOMPARE(actor.data(0, 0), QStringLiteral("x"));
    QCOMPARE(actor.data(0, 1), QString());
    QCOMPARE(arrived.size(), 1);
    // Both blocks are reported by one signal, whose region is the box around them cut to the
    // table. The first block asked for rows 1 to 3, but the table ends at row 1, so "c" to "f" are
    // gone.
    QCOMPARE(arrived.at(0), (QVariantList{0, 0, 1, 1}));
    // Cell (0, 1) received no value, yet it is no longer dirty, since it lies within the region
    // around both blocks.
    QVERIFY(!actor.isRegionDirty(0, 0, 1, 1));
}

void TestMDArrayActorTable::filteredAnswerHidesWhatIsNotVisible()
{
    MDArrayActor actor(nullptr, QString());
    actor.setFilter(QStringLiteral("$value > 2"));
    QVERIFY(actor.prepareTableFor(expressionOf({0, 0}, {3, 2}, {0, 1})));
    MDATable *table = actor.viewer()->getDataTable();
    // Text placed beforehand shows whether the empty value that the answer has for (1, 0)
    // overwrites it.
    table->setText(1, 0, QStringLiteral("old"));
    ArrayResponse response;
    response.addBlock(blockOf(0, 0, 3, 2, {"", "", "", "", "", "", "7", "", "9", "", "", ""}));
    CompactSet<int> rows;
    // The upper end is excluded, so this is row 2 alone; the column ranges below likewise mean 0
    // and 2. Of the twelve values, "7" at index 6 is cell (2, 0) and "9" at index 8 is cell (2,
    // 2), the crossings of those visible rows and columns.
    rows.insertRange(Range<int>(2, 3));
    CompactSet<int> columns;
    columns.insertRange(Range<int>(0, 1));
    columns.insertRange(Range<int>(2, 3));
    response.setVisible({rows, columns});
    actor.populateTable(&response);
    QCOMPARE(actor.data(1, 0), QStringLiteral("old"));
    QCOMPARE(actor.data(2, 0), QStringLiteral("7"));
    QCOMPARE(actor.data(2, 2), QStringLiteral("9"));
    QVERIFY(table->isRowHidden(0));
    QVERIFY(table->isRowHidden(1));
    QVERIFY(!table->isRowHidden(2));
    QVERIFY(table->isRowHidden(3));
    QVERIFY(!table->isColumnHidden(0));
    QVERIFY(table->isColumnHidden(1));
    QVERIFY(!table->isColumnHidden(2));
}

void TestMDArrayActorTable::distributedSpan_data()
{
    QTest::addColumn<QVector<int>>("axes");
    QTest::addColumn<int>("distributed");
    QTest::addColumn<quint64>("span");
    // Lengths 2, 3 and 5.
    QTest::newRow("two distributed on rows and columns") << QVector<int>{0, 1, 1} << 2 << 6ull;
    QTest::newRow("one on the z axis") << QVector<int>{0, 2, 1} << 2 << 2ull;
    QTest::newRow("none distributed") << QVector<int>{0, 1, 1} << 0 << 1ull;
}

void TestMDArrayActorTable::distributedSpan()
{
    QFETCH(QVector<int>, axes);
    QFETCH(int, distributed);
    QFETCH(quint64, span);
    QCOMPARE(MDArrayActor::distributedRankSpan(
                 expressionOf({0, 1, 0}, {1, 3, 4}, axes, distributed)),
             span);
}

namespace {

ArrayResponse *answerOf(int rank, const ArrayBlock &block)
{
    auto *response = new ArrayResponse;
    // This reference belongs to the test, so the response can still be used after the action is
    // deleted. Each answerOf() needs a matching release().
    response->ref.ref();
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(rank, rank + 1));
    response->setNodeIds(ranks);
    response->addBlock(block);
    return response;
}

void release(ArrayResponse *response)
{
    // deref() returns false when the count reaches zero, so the response is deleted only if nobody
    // else still holds it.
    if (!response->ref.deref())
        delete response;
}

} // namespace

void TestMDArrayActorTable::unfilteredAnswersFillAsTheyCome()
{
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(expressionOf({0, 0}, {1, 1}, {0, 1})));
    // Each answer is written as soon as it arrives: after rank 0 its row can be read while row 1
    // is still dirty. The action is completed once both ranks added to it have answered.
    auto *action = new MDAPopulateTableAction(&actor, true);
    QVERIFY(action->isSilent());
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(0, 2));
    action->addRanks(ranks);
    ArrayResponse *first = answerOf(0, blockOf(0, 0, 0, 1, {"1", "2"}));
    action->responseReceived(nullptr, first);
    QCOMPARE(actor.data(0, 1), QStringLiteral("2"));
    QVERIFY(actor.isRegionDirty(1, 0, 1, 1));
    ArrayResponse *second = answerOf(1, blockOf(1, 0, 1, 1, {"3", "4"}));
    action->responseReceived(nullptr, second);
    QCOMPARE(actor.data(1, 1), QStringLiteral("4"));
    QVERIFY(action->completed());
    QVERIFY(!actor.isRegionDirty(0, 0, 1, 1));
    // The action goes first, so the responses it was given still exist while it is destroyed.
    delete action;
    release(first);
    release(second);
}

void TestMDArrayActorTable::filteredAnswersFillOnceAfterTheLastRank()
{
    MDArrayActor actor(nullptr, QString());
    actor.setFilter(QStringLiteral("$value > 0"));
    QVERIFY(actor.prepareTableFor(expressionOf({0, 0}, {1, 1}, {0, 1})));
    QSignalSpy arrived(&actor, &MDArrayActor::newData);
    // With a filter the answers are merged: the first one leaves the table and the signal count
    // untouched, and the second writes both ranks' values in one go, with a single newData. Rows
    // or columns hidden on the strength of one rank's answer could otherwise be wrong for the next
    // rank.
    auto *action = new MDAMergedPopulateTableAction(&actor, false);
    QVERIFY(!action->isSilent());
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(0, 2));
    action->addRanks(ranks);
    // The actor is busy from the moment ranks are added to this action, which is not silent, and
    // is checked to be idle again once the action has been deleted.
    QVERIFY(actor.isBusy());
    CompactSet<int> all;
    all.insertRange(Range<int>(0, 2));
    ArrayResponse *first = answerOf(0, blockOf(0, 0, 0, 1, {"1", "2"}));
    // Each answer describes the same 2 by 2 slice by origin and extents, although its block holds
    // just one row of it. The set named all covers indices 0 and 1 and serves for rows and columns
    // alike.
    first->setOriginSubscript({0, 0});
    first->setExtents({2, 2});
    first->setVisible({all, all});
    action->responseReceived(nullptr, first);
    QCOMPARE(arrived.size(), 0);
    QCOMPARE(actor.data(0, 0), QString());
    ArrayResponse *second = answerOf(1, blockOf(1, 0, 1, 1, {"3", "4"}));
    second->setOriginSubscript({0, 0});
    second->setExtents({2, 2});
    second->setVisible({all, all});
    action->responseReceived(nullptr, second);
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(actor.data(0, 0), QStringLiteral("1"));
    QCOMPARE(actor.data(1, 1), QStringLiteral("4"));
    delete action;
    QVERIFY(!actor.isBusy());
    release(first);
    release(second);
}

// QTEST_MAIN creates the application object that the widgets and font metrics need. The moc output
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMDArrayActorTable)
#include "tst_mdarrayactortable.moc"
