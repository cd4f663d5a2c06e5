/*
 * Freezes a tree's selection by giving the view a selection model that passes requests to its base
 * class only while it is not read only. The freeze is on from construction, so code that wants to
 * select must lift it first and restore it afterwards.
 */
#include "common/widgets/readonlyselectiontreewidget.h"

ReadOnlySelectionModel::ReadOnlySelectionModel(QAbstractItemModel *model, QObject *parent)
    : QItemSelectionModel(model, parent)
{
}

void ReadOnlySelectionModel::select(const QModelIndex &index,
                                    QItemSelectionModel::SelectionFlags command)
{
    if (!mReadOnly)
        QItemSelectionModel::select(index, command);
}

void ReadOnlySelectionModel::select(const QItemSelection &selection,
                                    QItemSelectionModel::SelectionFlags command)
{
    if (!mReadOnly)
        QItemSelectionModel::select(selection, command);
}

void ReadOnlySelectionModel::clear()
{
    // The base call would drop the current index too, so while frozen that stays as well.
    if (!mReadOnly)
        QItemSelectionModel::clear();
}

void ReadOnlySelectionModel::reset()
{
    if (!mReadOnly)
        QItemSelectionModel::reset();
}

ReadOnlySelectionTreeWidget::ReadOnlySelectionTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
    , mSelectionModel(new ReadOnlySelectionModel(model(), this))
{
    // The view does not delete a selection model it is given; this one is
    // our child. The one it replaces was the view's own.
    QItemSelectionModel *previous = selectionModel();
    // The model passed in was built on this view's own model(), as Qt requires here. The old one
    // is released after the switch, when the view no longer uses it.
    setSelectionModel(mSelectionModel);
    if (previous && previous != mSelectionModel)
        previous->deleteLater();
}

void ReadOnlySelectionTreeWidget::setSelectionReadOnly(bool readOnly)
{
    mSelectionModel->setReadOnly(readOnly);
}

bool ReadOnlySelectionTreeWidget::isSelectionReadOnly() const
{
    return mSelectionModel->isReadOnly();
}
