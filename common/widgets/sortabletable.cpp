/*
 * Keeps tree rows ordered by the value their cell texts stand for. A change of the header's sort
 * indicator reaches sortItems, which parses each row's text in the sorted column into a key, lets
 * the base class sort through operator<, then clears the keys. The byte counts kept beside the
 * texts play no part in the ordering, so two sizes that display alike tie.
 */
#include "common/widgets/sortabletable.h"

#include "common/widgets/humanbytes.h"

#include <QHeaderView>

void SortableTableItem::setBytes(int column, quint64 bytes)
{
    if (column < 0)
        return;
    if (mBytes.size() <= size_t(column))
        mBytes.resize(size_t(column) + 1, 0);
    mBytes[size_t(column)] = bytes;
    // The base version is called because this class's own setText would reset the count just
    // stored.
    QTreeWidgetItem::setText(column, humanBytes(bytes));
}

void SortableTableItem::setText(int column, const QString &text)
{
    if (column < 0)
        return;
    if (mBytes.size() <= size_t(column))
        mBytes.resize(size_t(column) + 1, 0);
    mBytes[size_t(column)] = 0;
    QTreeWidgetItem::setText(column, text);
}

quint64 SortableTableItem::bytes(int column) const
{
    if (column < 0 || size_t(column) >= mBytes.size())
        return 0;
    return mBytes[size_t(column)];
}

SortableTableItem::SortKey SortableTableItem::makeSortKey(const QString &text)
{
    SortKey key;
    key.text = text;
    key.endsWithB = text.endsWith(QLatin1Char('B'));
    key.startsWith0x = text.startsWith(QLatin1String("0x"));
    key.bytes = humanBytesToULongLong(text);
    // Skips the two characters of the prefix: "0x1f" is read as "1f", giving 31.
    key.hex = text.midRef(2).toULongLong(&key.hexOk, 16);
    key.integer = text.toInt(&key.integerOk, 10);
    return key;
}

bool SortableTableItem::lessThan(const SortKey &mine, const SortKey &other)
{
    if (mine.endsWithB)
        return mine.bytes < other.bytes;
    if (mine.startsWith0x) {
        if (mine.hexOk && other.hexOk)
            return mine.hex < other.hex;
        return mine.text < other.text;
    }
    // Integers go by value, so 9 sorts before 10; as text it would come after.
    if (mine.integerOk && other.integerOk)
        return mine.integer < other.integer;
    return mine.text < other.text;
}

bool SortableTableItem::operator<(const QTreeWidgetItem &other) const
{
    const QTreeWidget *tree = treeWidget();
    const int column = tree ? tree->sortColumn() : 0;
    const auto *sortable = dynamic_cast<const SortableTableItem *>(&other);
    // Both items must hold keys for this column; a plain QTreeWidgetItem, for one, makes both
    // texts be parsed here.
    if (sortable && mSortKeyColumn == column && sortable->mSortKeyColumn == column)
        return lessThan(mSortKey, sortable->mSortKey);
    return lessThan(makeSortKey(text(column)), makeSortKey(other.text(column)));
}

SortableTable::SortableTable(QWidget *parent)
    : QTreeWidget(parent)
{
    connect(header(), &QHeaderView::sortIndicatorChanged, this, &SortableTable::sortItems);
}

void SortableTable::sortItems(int column, Qt::SortOrder order)
{
    if (int(order) == mLastOrder)
        return;
    // Set before the sort, because the base call moves the header's sort indicator, whose signal
    // leads back here and must find the order unchanged.
    mLastOrder = int(order);

    // Every text is read once here instead of twice per comparison; the
    // keys are dropped again after the sort.
    std::vector<SortableTableItem *> keyed;
    // Holds the parents still to visit, so that nested rows get keys too.
    std::vector<QTreeWidgetItem *> pending {invisibleRootItem()};
    while (!pending.empty()) {
        QTreeWidgetItem *parent = pending.back();
        pending.pop_back();
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem *child = parent->child(i);
            if (child->childCount() > 0)
                pending.push_back(child);
            if (auto *item = dynamic_cast<SortableTableItem *>(child)) {
                item->mSortKey = SortableTableItem::makeSortKey(item->text(column));
                item->mSortKeyColumn = column;
                keyed.push_back(item);
            }
        }
    }
    QTreeWidget::sortItems(column, order);
    for (SortableTableItem *item : keyed) {
        item->mSortKeyColumn = -1;
        item->mSortKey = SortableTableItem::SortKey();
    }
    emit orderChanged();
}
