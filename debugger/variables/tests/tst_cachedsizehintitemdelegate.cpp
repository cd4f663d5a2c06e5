/*
 * Tests a delegate that answers size questions from a cache and measures items later, in a timed
 * batch. A subclass with a predictable size formula counts measurements and batch requests, so
 * each test can tell a cached answer from a measured one. The usual path is: sizeHint() queues an
 * item without a stored hint, the batch measures it after BatchDelayMs, stores the size in the
 * model under Qt::SizeHintRole and emits sizeHintChanged. Tests wait twice the delay, which either
 * sees the signal or shows that no batch ran.
 */
#include "debugger/variables/cachedsizehintitemdelegate.h"

#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

class tst_CachedSizeHintItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void firstRequestAnswersTheCacheThenTheBatchMeasures();
    void rowZeroWithoutHintEmptiesTheCache();
    void storedHintIsNeverBatched_data();
    void storedHintIsNeverBatched();
    void columnNeverMeasuredAnswersZero();
    void addingDropsAStoredHint();
    void removedRowsAreSkipped();
    void batchingAnswersNoChange();
    void treeViewLaysOutWithMeasuredSizes();
};

namespace {

// Measures an item as 10 pixels per character of its text and 5 more per
// row, and counts what it was asked.
class MeasuringDelegate : public CachedSizeHintItemDelegate
{
public:
    using CachedSizeHintItemDelegate::CachedSizeHintItemDelegate;

    // The width tells the texts apart and the height tells the rows apart: "abcd" in row 1
    // measures 40 by 25. The style option is ignored, so an empty one will do.
    QSize actualSizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        ++measured;
        return QSize(10 * index.data().toString().size(), 20 + 5 * index.row());
    }

    // Counts requests, including repeated ones for the same item, then leaves the queueing to the
    // base class.
    void addIndexToSizeHintBatch(const QModelIndex &index) override
    {
        ++batched;
        CachedSizeHintItemDelegate::addIndexToSizeHintBatch(index);
    }

    // Mutable because actualSizeHint() is const.
    mutable int measured = 0;
    int batched = 0;
};

// Column c holds the row's text repeated c + 1 times, so columns differ in width: "ab" gives
// "ababab" in column 2, 60 pixels wide.
void fill(QStandardItemModel &model, const QStringList &rows, int columns = 1)
{
    model.clear();
    // clear() also drops the columns, so their number is set again afterwards.
    model.setColumnCount(columns);
    for (const QString &text : rows) {
        QList<QStandardItem *> items;
        for (int column = 0; column < columns; ++column)
            items.append(new QStandardItem(text.repeated(column + 1)));
        model.appendRow(items);
    }
}

QStyleOptionViewItem option()
{
    return QStyleOptionViewItem();
}

} // namespace

void tst_CachedSizeHintItemDelegate::firstRequestAnswersTheCacheThenTheBatchMeasures()
{
    QStandardItemModel model;
    fill(model, {QStringLiteral("a"), QStringLiteral("abcd"), QStringLiteral("ab")});
    MeasuringDelegate delegate;
    QSignalSpy changed(&delegate, &QAbstractItemDelegate::sizeHintChanged);

    // Nothing has been measured yet, so the cache answers zero and each question only queues its
    // item.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(delegate.sizeHint(option(), model.index(row, 0)), QSize(0, 0));
    QCOMPARE(delegate.measured, 0);

    QVERIFY(changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    // One signal stands for the whole batch of three and carries the first item's index.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(model.index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(10, 20));
    QCOMPARE(model.index(1, 0).data(Qt::SizeHintRole).toSize(), QSize(40, 25));
    QCOMPARE(model.index(2, 0).data(Qt::SizeHintRole).toSize(), QSize(20, 30));
    QCOMPARE(delegate.measured, 3);
    // The column answers its widest item, 40 from "abcd". The row answer does not depend on the
    // row: row 7 does not exist and still gets the tallest height, 30.
    QCOMPARE(delegate.sizeHintForColumn(0), 40);
    QCOMPARE(delegate.sizeHintForRow(7), 30);

    // Later questions are the model's stored sizes.
    QCOMPARE(delegate.sizeHint(option(), model.index(1, 0)), QSize(40, 25));
    // Here the wait must run out: a stored size starts no further batch.
    QVERIFY(!changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    QCOMPARE(delegate.measured, 3);
}

void tst_CachedSizeHintItemDelegate::rowZeroWithoutHintEmptiesTheCache()
{
    QStandardItemModel model;
    fill(model, {QStringLiteral("abc"), QStringLiteral("abcdef")});
    MeasuringDelegate delegate;
    QSignalSpy changed(&delegate, &QAbstractItemDelegate::sizeHintChanged);
    // Only row 1 is measured, which fills the cache with 60 by 25.
    delegate.sizeHint(option(), model.index(1, 0));
    QVERIFY(changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    QCOMPARE(delegate.sizeHintForColumn(0), 60);

    // Another row asked about answers the cache; row 0 empties it first.
    model.setData(model.index(1, 0), QVariant(), Qt::SizeHintRole);
    // With its stored hint removed, row 1 falls back on the cached 60 by 25 and is queued again.
    // The question about row 0 then resets the cache, so it gets zero.
    QCOMPARE(delegate.sizeHint(option(), model.index(1, 0)), QSize(60, 25));
    QCOMPARE(delegate.sizeHint(option(), model.index(0, 0)), QSize(0, 0));
    QVERIFY(changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    QCOMPARE(delegate.sizeHintForColumn(0), 60);
    // Row 0 itself measures 20 high; 25 comes from row 1, measured in the same batch.
    QCOMPARE(delegate.sizeHintForRow(0), 25);
}

void tst_CachedSizeHintItemDelegate::storedHintIsNeverBatched_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QSize>("answer");
    QTest::newRow("size") << QVariant(QSize(7, 9)) << QSize(7, 9);
    // Reals are rounded to the nearest whole number, so 7.4 by 9.6 becomes 7 by 10.
    QTest::newRow("size of reals") << QVariant(QSizeF(7.4, 9.6)) << QSize(7, 10);
    // Text cannot be converted to a size, so the answer is Qt's invalid size, -1 by -1. It still
    // counts as a stored hint and is not queued.
    QTest::newRow("no size") << QVariant(QStringLiteral("wide")) << QSize(-1, -1);
}

void tst_CachedSizeHintItemDelegate::storedHintIsNeverBatched()
{
    QFETCH(QVariant, stored);
    QFETCH(QSize, answer);
    QStandardItemModel model;
    fill(model, {QStringLiteral("a"), QStringLiteral("b")});
    model.setData(model.index(0, 0), stored, Qt::SizeHintRole);
    MeasuringDelegate delegate;
    QCOMPARE(delegate.sizeHint(option(), model.index(0, 0)), answer);
    QCOMPARE(delegate.batched, 0);
}

void tst_CachedSizeHintItemDelegate::columnNeverMeasuredAnswersZero()
{
    QStandardItemModel model;
    fill(model, {QStringLiteral("ab"), QStringLiteral("ab")}, 3);
    MeasuringDelegate delegate;
    QSignalSpy changed(&delegate, &QAbstractItemDelegate::sizeHintChanged);
    // Only column 2 is measured. Width is cached per column, so the others stay at 0, as does
    // column 3, which the model does not have.
    delegate.sizeHint(option(), model.index(0, 2));
    QVERIFY(changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    QCOMPARE(delegate.sizeHintForColumn(2), 60);
    QCOMPARE(delegate.sizeHintForColumn(0), 0);
    QCOMPARE(delegate.sizeHintForColumn(1), 0);
    QCOMPARE(delegate.sizeHintForColumn(3), 0);
    // Width 0 comes from the unmeasured column 1, height 20 from the cache that all columns share.
    QCOMPARE(delegate.sizeHint(option(), model.index(1, 1)), QSize(0, 20));

    delegate.resetCachedSizeHints();
    QCOMPARE(delegate.sizeHintForColumn(2), 0);
    QCOMPARE(delegate.sizeHintForRow(0), 0);
}

void tst_CachedSizeHintItemDelegate::addingDropsAStoredHint()
{
    QStandardItemModel model;
    fill(model, {QStringLiteral("abc")});
    model.setData(model.index(0, 0), QSize(1, 1), Qt::SizeHintRole);
    MeasuringDelegate delegate;
    QSignalSpy changed(&delegate, &QAbstractItemDelegate::sizeHintChanged);
    // Queueing directly, without sizeHint(), removes the stored 1 by 1 at once; the batch then
    // stores the measured 30 by 20.
    delegate.addIndexToSizeHintBatch(model.index(0, 0));
    QVERIFY(!model.index(0, 0).data(Qt::SizeHintRole).isValid());
    QVERIFY(changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    QCOMPARE(model.index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(30, 20));
}

void tst_CachedSizeHintItemDelegate::removedRowsAreSkipped()
{
    QStandardItemModel model;
    fill(model, {QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("ccc")});
    MeasuringDelegate delegate;
    QSignalSpy changed(&delegate, &QAbstractItemDelegate::sizeHintChanged);
    for (int row = 0; row < 3; ++row)
        delegate.sizeHint(option(), model.index(row, 0));
    // The first two rows go while the batch waits: the one left moves up
    // and is measured where it is then.
    model.removeRows(0, 2);
    QVERIFY(changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    QCOMPARE(delegate.measured, 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    // The height 20 belongs to row 0. Measured at its old row 2, "ccc" would be 30 high.
    QCOMPARE(model.index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(30, 20));

    // A model gone meanwhile leaves nothing to measure.
    auto *gone = new QStandardItemModel;
    fill(*gone, {QStringLiteral("x")});
    delegate.sizeHint(option(), gone->index(0, 0));
    delete gone;
    // With its only item gone, the batch ends without a signal or a measurement.
    QVERIFY(!changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    QCOMPARE(delegate.measured, 1);
}

void tst_CachedSizeHintItemDelegate::batchingAnswersNoChange()
{
    // An item without a hint announces no change when asked about: a tree
    // view answers a change by asking again.
    QStandardItemModel model;
    fill(model, {QStringLiteral("a"), QStringLiteral("b")});
    MeasuringDelegate delegate;
    QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
    for (int round = 0; round < 3; ++round) {
        delegate.sizeHint(option(), model.index(0, 0));
        delegate.sizeHint(option(), model.index(1, 0));
    }
    QCOMPARE(dataChanged.count(), 0);
    // Three rounds over two items make six requests, though the batch below measures just two
    // items.
    QCOMPARE(delegate.batched, 6);
    QSignalSpy changed(&delegate, &QAbstractItemDelegate::sizeHintChanged);
    QVERIFY(changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    // Each item once, however often it was asked about.
    QCOMPARE(delegate.measured, 2);
    // These two changes are the batch storing one hint per item.
    QCOMPARE(dataChanged.count(), 2);
}

void tst_CachedSizeHintItemDelegate::treeViewLaysOutWithMeasuredSizes()
{
    QStandardItemModel model;
    fill(model, {QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("seven")});
    QTreeView view;
    // A view does not take ownership of its delegate, hence the parent.
    auto *delegate = new MeasuringDelegate(&view);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy changed(delegate, &QAbstractItemDelegate::sizeHintChanged);
    QVERIFY(changed.wait(2 * CachedSizeHintItemDelegate::BatchDelayMs));
    QCOMPARE(model.index(2, 0).data(Qt::SizeHintRole).toSize(), QSize(50, 30));
    // The view lays out again some time after the signal, so the first height is waited for; once
    // it is right, row 1 can be read directly.
    QTRY_COMPARE(view.visualRect(model.index(2, 0)).height(), 30);
    QCOMPARE(view.visualRect(model.index(1, 0)).height(), 25);
}

QTEST_MAIN(tst_CachedSizeHintItemDelegate)
#include "tst_cachedsizehintitemdelegate.moc"
