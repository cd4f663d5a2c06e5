#pragma once

#include <QItemDelegate>
#include <QPointer>

class SPEGlyphDelegate;

// The cells of an SPE table view: the value column as a bar, a collapsed
// group row's value column as the total of its children, the other
// columns of a group row empty; tool tips of the bars and totals.
class SPETreeViewDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit SPETreeViewDelegate(QObject *parent = nullptr);
    ~SPETreeViewDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // The value cells of the children of the row.
    static QList<QModelIndex> childValueCells(const QModelIndex &index);
    static bool isExpanded(const QStyleOptionViewItem &option, const QModelIndex &row);

    // A child of our parent too, which may delete it first.
    QPointer<SPEGlyphDelegate> mSPEGlyphDelegate;
};
