/*
 * Draws the cells and tool tips of a table whose rows are either leaves or groups. A row is a
 * group when its cell in column 0 has children, and painting and tool tips both branch on that. A
 * leaf hands its own bar cell to the glyph delegate; a collapsed group hands over the bar cells of
 * its children instead, while an expanded group draws no bar, as its child rows show theirs.
 */
#include "profiler/analysis/gui/spetreeviewdelegate.h"

#include "profiler/analysis/gui/speglyphdelegate.h"
#include "profiler/analysis/spetreeviewmodel.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>

SPETreeViewDelegate::SPETreeViewDelegate(QObject *parent)
    : QItemDelegate(parent)
    , mSPEGlyphDelegate(new SPEGlyphDelegate(parent))
{
    mSPEGlyphDelegate->setObjectName(QStringLiteral("SPETreeView::mSPEGlyphDelegate"));
}

SPETreeViewDelegate::~SPETreeViewDelegate()
{
    // The QPointer is null if the parent has already deleted the glyph delegate, which makes this
    // a no-op; without a parent, this is the delete that frees it.
    delete mSPEGlyphDelegate.data();
}

QList<QModelIndex> SPETreeViewDelegate::childValueCells(const QModelIndex &index)
{
    QList<QModelIndex> cells;
    // Children hang under column 0, so the row's first cell is the parent to ask, whichever cell
    // was passed in. An index without a model gives an empty list.
    const QModelIndex row = index.sibling(index.row(), 0);
    const QAbstractItemModel *model = index.model();
    const int count = model ? model->rowCount(row) : 0;
    cells.reserve(count);
    for (int i = 0; i < count; ++i)
        cells.append(model->index(i, SPETreeViewModel::BarColumn, row));
    return cells;
}

bool SPETreeViewDelegate::isExpanded(const QStyleOptionViewItem &option, const QModelIndex &row)
{
    if (option.state & QStyle::State_Open)
        return true;
    // A missing open flag does not settle that the row is collapsed, so the view is asked too.
    // Without a tree view the row counts as collapsed.
    const auto *view = qobject_cast<const QTreeView *>(option.widget);
    return view && view->isExpanded(row.sibling(row.row(), 0));
}

void SPETreeViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const QAbstractItemModel *model = index.model();
    const bool group = model && model->hasChildren(index.sibling(index.row(), 0));
    const int column = index.column();
    if (!group) {
        if (column == SPETreeViewModel::BarColumn && mSPEGlyphDelegate)
            mSPEGlyphDelegate->paint(painter, option, index);
        else
            QItemDelegate::paint(painter, option, index);
        return;
    }
    if (column == SPETreeViewModel::FunctionColumn) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's selection shows across its empty cells.
    drawBackground(painter, option, index);
    if (column == SPETreeViewModel::BarColumn && !isExpanded(option, index) && mSPEGlyphDelegate)
        mSPEGlyphDelegate->paintMultiple(painter, option, childValueCells(index));
}

bool SPETreeViewDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || event->type() != QEvent::ToolTip)
        return QItemDelegate::helpEvent(event, view, option, index);
    QString text;
    const QAbstractItemModel *model = index.model();
    if (mSPEGlyphDelegate && model) {
        if (model->hasChildren(index.sibling(index.row(), 0))) {
            if (!isExpanded(option, index))
                text = mSPEGlyphDelegate->multipleIndexTooltipText(childValueCells(index));
        } else {
            // A leaf answers with its bar's text whichever column the pointer is over.
            text = mSPEGlyphDelegate->indexToolTipText(
                index.sibling(index.row(), SPETreeViewModel::BarColumn));
        }
    }
    if (!text.isEmpty())
        QToolTip::showText(event->globalPos(), text, view);
    return true;
}
