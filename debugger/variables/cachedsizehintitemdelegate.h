#pragma once

#include <QPersistentModelIndex>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVector>

// An item delegate that never measures an item while the view asks for its
// size. It answers from a cache (a width per column, one height for all
// rows) and measures the items asked about in one batch, half a second after
// the last question; the measured sizes go into the model under
// Qt::SizeHintRole, which answers later questions, and the view is told to
// lay out again. The model must store and give back that role.
class CachedSizeHintItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CachedSizeHintItemDelegate(QObject *parent = nullptr);

    // The model's stored hint, or the cached column width and row height
    // while the item waits to be measured.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // 0 for a column never measured.
    virtual int sizeHintForColumn(int column) const;
    // The same for every row.
    virtual int sizeHintForRow(int row) const;
    // Forgets the cached sizes and stops the timer; the batch stays.
    virtual void resetCachedSizeHints();
    // Drops the index's stored hint and measures it with the next batch,
    // 500 ms after the last index added.
    virtual void addIndexToSizeHintBatch(const QModelIndex &index);
    // The real measurement; by default the standard delegate's.
    virtual QSize actualSizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const;

    // Milliseconds between the last question and the batch.
    static constexpr int BatchDelayMs = 500;

protected slots:
    void doBatchedUpdateCachedSizeHints();

private:
    QTimer m_batchTimer;
    QStyleOptionViewItem m_option;
    bool m_optionStored = false;
    // Persistent, so that rows removed while the batch waits are skipped
    // rather than measured through a stale index.
    QList<QPersistentModelIndex> m_batch;
    QSet<QPersistentModelIndex> m_batched;
    QVector<int> m_columnWidths;
    int m_rowHeight = 0;
};
