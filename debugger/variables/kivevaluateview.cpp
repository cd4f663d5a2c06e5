/*
 * Builds the Evaluate pane and turns mouse, keyboard and drop input into changes of its
 * expressions. The constructor makes the model, controller, UI and menu, and setUp() joins them to
 * the view. A double click goes through the UI's dialog, dropped text through the controller's
 * peer, and the Delete key straight to the model.
 */
#include "kivevaluateview.h"

#include "debugger/variables/kivevaluateactor.h"
#include "debugger/variables/kivevaluatecontextmenu.h"
#include "debugger/variables/kivevaluatecontroller.h"
#include "debugger/variables/kivevaluateui.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

const QString PlainText = QStringLiteral("text/plain");

} // namespace

KIVEvaluateView::KIVEvaluateView(QWidget *parent)
    : VariableView(parent)
{
    // Each object takes ones made before it, and setUp() reads mController, mUi and mContextMenu,
    // so that call has to come last.
    auto *model = new VariableModel(this);
    mController = new KIVEvaluateController(model, this);
    mUi = new KIVEvaluateUi(mController, this);
    mContextMenu = new KIVEvaluateContextMenu(mUi, mController, this, this);
    setUp(model);
}

void KIVEvaluateView::setUp(VariableModel *model)
{
    auto *actor = new KIVEvaluateActor(model, this);
    model->setActor(actor);
    setModel(model);
    mController->setLogMode(LogData::Evaluate);
    mController->setUi(mUi);
    KIVVariableContextMenu::addActionsTo(this, mContextMenu->createActions());
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDragDropOverwriteMode(false);
    model->setCanEditNames(true);
    connectHeaderToSortAction(mContextMenu->getSortAction());
}

VariableUi *KIVEvaluateView::ui() const
{
    return mUi;
}

void KIVEvaluateView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (indexAt(event->pos()).isValid()) {
        VariableView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    mUi->addExpression();
}

void KIVEvaluateView::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Delete)) {
        VariableView::keyPressEvent(event);
        return;
    }
    // Members are the program's, not the user's: only expressions go.
    event->accept();
    // A row number counts within its parent: without the nesting test, Delete on a member at row 2
    // of a structure would remove the third top-level expression.
    VariableModel *variables = model();
    const QModelIndex current = currentIndex();
    if (variables && current.isValid() && !variables->expressionIsNested(current))
        variables->deleteExpression(current.row(), QModelIndex());
}

void KIVEvaluateView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(PlainText)) {
        // A source may propose a move and delete its own text afterwards. Setting a copy prevents
        // that, and accept() keeps it where acceptProposedAction() would restore the proposal.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KIVEvaluateView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(PlainText)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KIVEvaluateView::dropEvent(QDropEvent *event)
{
    if (!event->mimeData() || !event->mimeData()->hasFormat(PlainText)) {
        event->ignore();
        return;
    }
    // The text is handed on in one piece, line breaks included.
    if (EvaluateController *peer = mController->peer())
        peer->addExpression(event->mimeData()->text());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
