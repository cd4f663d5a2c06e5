/*
 * Answers the tool tip events of a view's viewport from the model behind the view. When the row's
 * type is still null, eventFilter consumes the event, stores its row and positions and requests
 * the type. Once dataChanged finds the type present, it posts a new help event to the same
 * viewport, which runs through eventFilter again and now shows the tip.
 */
#include "variableviewtooltip.h"

#include "common/utils/htmlutil.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>

VariableViewToolTip::VariableViewToolTip(QObject *parent)
    : QObject(parent)
{
}

bool VariableViewToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !watched)
        return false;
    // The watched object is the viewport, so its parent is the view, and the event's position is
    // already in the coordinates indexAt() expects.
    auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
    if (!view)
        return false;
    auto *model = qobject_cast<VariableModel *>(view->model());
    if (!model)
        return false;
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = view->indexAt(help->pos());
    if (!index.isValid())
        return false;

    const VariableItem item = model->variableItem(index);
    // The test is for null, not empty: an empty but non-null type counts as an answer and is not
    // requested again. Python rows never wait.
    if (item.actualLanguage() != LanguagePython && item.actualType().isNull()) {
        mPending = true;
        mRow = index;
        mWatched = watched;
        mEventType = event->type();
        mPos = help->pos();
        mGlobalPos = help->globalPos();
        mModel = model;
        // Stored state and connection come before the request, so an answer arriving during that
        // call is not missed.
        connect(model, &QAbstractItemModel::dataChanged, this, &VariableViewToolTip::dataChanged,
                Qt::UniqueConnection);
        model->requestType(index);
        return true;
    }

    // Names and values share the tip of column 1; further columns leave the index invalid, and the
    // empty text hides the tip.
    QModelIndex tipIndex;
    if (index.column() == 0)
        tipIndex = index.sibling(index.row(), 1);
    else if (index.column() == 1)
        tipIndex = index;
    const QString text
        = tipIndex.isValid() ? model->data(tipIndex, Qt::ToolTipRole).toString() : QString();
    // Types and values of the program, shown as written, never read as
    // markup.
    QToolTip::showText(help->globalPos(), text.isEmpty() ? QString() : HtmlUtil::para(text), view,
                       view->visualRect(tipIndex));
    return true;
}

void VariableViewToolTip::dataChanged(const QModelIndex &topLeft, const QModelIndex &)
{
    // The row, not the cell: the type may be announced for either column.
    if (!mPending || !mRow.isValid() || !mModel || !topLeft.isValid()
        || mRow.model() != topLeft.model() || mRow.row() != topLeft.row()
        || mRow.parent() != topLeft.parent())
        return;
    if (mModel->variableItem(mRow).actualType().isNull())
        return;
    // Cleared before posting, so that more changes to the row do not bring up the tip again.
    mPending = false;
    if (mWatched)
        QCoreApplication::postEvent(mWatched, new QHelpEvent(mEventType, mPos, mGlobalPos));
}
