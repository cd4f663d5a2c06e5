/*
 * Connects a tree of variables to its model and to the pane that carries out its edits. A refresh
 * goes to the model at once while the view is visible; otherwise it only sets mRefreshPending, and
 * the next show event queues the work. Setting a VariableModel also ties OpenMemory to the signals
 * around its refresh, so that expanded rows come back after the reset. Double clicks and header
 * clicks are passed on, to the VariableUi from ui() and to the ConfigAction.
 */
#include "variableview.h"

#include "common/widgets/openmemory.h"
#include "debugger/variables/configaction.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variableitemdelegate.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableui.h"
#include "debugger/variables/variableviewtooltip.h"

#include <QEvent>
#include <QHeaderView>

VariableView::VariableView(QWidget *parent)
    : QTreeView(parent)
    , mOpenMemory(new OpenMemory(this, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setDragEnabled(true);
    setDefaultDropAction(Qt::CopyAction);
    setDragDropMode(QAbstractItemView::DragOnly);
    setItemDelegate(new VariableItemDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    viewport()->installEventFilter(new VariableViewToolTip(this));
}

VariableView::~VariableView() = default;

void VariableView::setModel(VariableModel *model)
{
    // The cast picks the QAbstractItemModel overload; without it this method would call itself
    // without end.
    setModel(static_cast<QAbstractItemModel *>(model));
}

void VariableView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    // The model's refresh resets the rows, and the view opens none itself.
    mOpenMemory->setOnlyRestoreOpensRows(true);
    // SIGNAL() turns the names into strings, so renaming one of these signals in VariableModel
    // would still compile here.
    if (auto *variableModel = qobject_cast<VariableModel *>(model))
        mOpenMemory->setModel(variableModel, SIGNAL(modelAboutToBeRefreshed()),
                              SIGNAL(modelRefreshed()), SIGNAL(modelAboutToFinishRefresh()));
}

VariableModel *VariableView::model() const
{
    return qobject_cast<VariableModel *>(QTreeView::model());
}

QString VariableView::currentVariableName() const
{
    // A view that has had no model yet has no selection model either.
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    if (!current.isValid())
        return QString();
    return current.sibling(current.row(), 0).data(Qt::DisplayRole).toString();
}

QString VariableView::currentExpression() const
{
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    VariableModel *variableModel = model();
    if (!current.isValid() || !variableModel)
        return QString();
    return variableModel->variableItem(current).expression(VariableItem::IncludeItemSettings);
}

void VariableView::resizeVariableNameColumn(int width)
{
    // Multiplying first keeps the integer division useful: 500 pixels give 3000 / 10 = 300, while
    // 6 / 10 alone would be 0.
    if (width == -1)
        width = this->width() * 6 / 10;
    if (width >= 0)
        setColumnWidth(0, width);
}

int VariableView::variablesNameColumnWidth() const
{
    return columnWidth(0);
}

void VariableView::connectHeaderToSortAction(ConfigAction *action)
{
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    mSortAction = action;
    // The unique connection lets a later call swap the action without making one click toggle it
    // twice.
    connect(header(), &QHeaderView::sectionClicked, this, &VariableView::headerClicked,
            Qt::UniqueConnection);
}

void VariableView::headerClicked(int column)
{
    // The QPointer turns null when the action is deleted, after which header clicks do nothing.
    if (column == 0 && mSortAction)
        mSortAction->toggleAction();
}

void VariableView::refresh()
{
    // The flag starts out true, so the first show fetches the rows even if nobody asked.
    if (!isVisible()) {
        mRefreshPending = true;
        return;
    }
    mRefreshPending = false;
    if (VariableModel *variableModel = model())
        variableModel->refresh();
}

void VariableView::refreshBusy()
{
    if (!isVisible()) {
        mRefreshPending = true;
        return;
    }
    VariableModel *variableModel = model();
    // A visible view can still have a refresh pending between its show event and the queued call.
    // Clearing the flag here leaves that call nothing to do.
    if (mRefreshPending) {
        mRefreshPending = false;
        if (variableModel)
            variableModel->refresh();
    } else if (variableModel) {
        variableModel->refreshBusy();
    }
}

bool VariableView::event(QEvent *event)
{
    if (event->type() == QEvent::Show && mRefreshPending && !mRefreshQueued) {
        mRefreshQueued = true;
        // After the show has completed, so that the view counts as visible.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared first, so that a later show can queue again. If the view has been hidden
                // meanwhile, refresh() just leaves the request pending.
                mRefreshQueued = false;
                if (mRefreshPending)
                    refresh();
            },
            Qt::QueuedConnection);
    }
    return QTreeView::event(event);
}

bool VariableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *)
{
    // Cells are never edited in place: the pane opens its own dialog.
    if (trigger != QAbstractItemView::DoubleClicked || !index.isValid() || !index.model()
        || !(index.model()->flags(index) & Qt::ItemIsEditable))
        return false;
    VariableUi *paneUi = ui();
    if (!paneUi)
        return false;
    if (index.column() == 0)
        paneUi->editExpression(index);
    else
        paneUi->editValue(index);
    return true;
}
