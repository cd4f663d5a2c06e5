#include "cachedsizehintitemdelegate.h"

#include <utility>

CachedSizeHintItemDelegate::CachedSizeHintItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(BatchDelayMs);
    connect(&m_batchTimer, &QTimer::timeout, this,
            &CachedSizeHintItemDelegate::doBatchedUpdateCachedSizeHints);
}

QSize CachedSizeHintItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    // The view asks through a const delegate, but answering means batching;
    // the delegate itself is never a const object.
    auto *self = const_cast<CachedSizeHintItemDelegate *>(this);
    if (!m_optionStored) {
        self->m_option = option;
        self->m_optionStored = true;
    }
    if (!index.isValid())
        return QSize(sizeHintForColumn(0), sizeHintForRow(0));
    const QVariant stored = index.data(Qt::SizeHintRole);
    if (stored.isValid())
        return stored.canConvert<QSize>() ? stored.toSize() : QSize(-1, -1);
    if (index.row() == 0)
        self->resetCachedSizeHints();
    self->addIndexToSizeHintBatch(index);
    return QSize(sizeHintForColumn(index.column()), sizeHintForRow(index.row()));
}

int CachedSizeHintItemDelegate::sizeHintForColumn(int column) const
{
    return column >= 0 && column < m_columnWidths.size() ? m_columnWidths.at(column) : 0;
}

int CachedSizeHintItemDelegate::sizeHintForRow(int) const
{
    return m_rowHeight;
}

void CachedSizeHintItemDelegate::resetCachedSizeHints()
{
    m_batchTimer.stop();
    m_columnWidths.clear();
    m_rowHeight = 0;
}

void CachedSizeHintItemDelegate::addIndexToSizeHintBatch(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Only a stored hint is dropped: writing "nothing" over nothing would
    // still announce a change, and a tree view answers a change by asking
    // for the size again, which would come straight back here.
    if (index.data(Qt::SizeHintRole).isValid())
        const_cast<QAbstractItemModel *>(index.model())->setData(index, QVariant(),
                                                                Qt::SizeHintRole);
    const QPersistentModelIndex persistent(index);
    if (!m_batched.contains(persistent)) {
        m_batched.insert(persistent);
        m_batch.append(persistent);
    }
    m_batchTimer.start();
}

QSize CachedSizeHintItemDelegate::actualSizeHint(const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

void CachedSizeHintItemDelegate::doBatchedUpdateCachedSizeHints()
{
    m_batchTimer.stop();
    // Taken first: storing a size makes the model announce a change, and a
    // view that asks again meanwhile starts a batch of its own.
    const QList<QPersistentModelIndex> batch = std::exchange(m_batch, {});
    m_batched.clear();
    QModelIndex first;
    for (const QPersistentModelIndex &persistent : batch) {
        if (!persistent.isValid())
            continue;
        const QModelIndex index = persistent;
        const QSize size = actualSizeHint(m_option, index);
        const_cast<QAbstractItemModel *>(index.model())->setData(index, size, Qt::SizeHintRole);
        m_rowHeight = qMax(m_rowHeight, size.height());
        if (m_columnWidths.size() <= index.column())
            m_columnWidths.resize(index.column() + 1);
        m_columnWidths[index.column()] = qMax(m_columnWidths.at(index.column()), size.width());
        if (!first.isValid())
            first = index;
    }
    if (first.isValid())
        emit sizeHintChanged(first);
}
