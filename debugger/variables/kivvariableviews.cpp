/*
 * Builds the four debugger panes by wiring model, controllers, UI object and context menu together
 * in each constructor. The order is a chain of dependencies: the model is set on the view,
 * controllers take the model, the UI takes the controller, and setUi() then closes the circle
 * before a menu is built from both. Each object gets the view as Qt parent, so the view's
 * destruction ends them. The helpers at the top turn menu entries into view actions and answer
 * ui() from the controller.
 */
#include "kivvariableviews.h"

#include "common/widgets/actions.h"
#include "debugger/variables/kivvariablecontextmenu.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/variablecontextmenu.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

#include <QHeaderView>

namespace {

// The pane's context menu: the view's own actions, in the menu's order.
void addMenuActions(VariableView *view, const Actions &actions)
{
    // Under this policy Qt pops up the widget's own actions() as the menu; under the default
    // policy the actions added below would not appear on a right click.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    const QList<QAction *> list = actions.actions();
    for (QAction *action : list)
        view->addAction(action);
}

// The debugger's menu over the generic one, and the header's click on the
// name column tied to its sort entry.
void addMenuActions(VariableView *view, KIVVariableContextMenu *menu)
{
    addMenuActions(view, menu->createActions());
    view->connectHeaderToSortAction(menu->getSortAction());
}

// Converts to the VariableUi base here, where the full class is known. A null controller, or one
// without a UI, gives null.
VariableUi *uiOf(const KIVVariableController *controller)
{
    KIVVariableUi *ui = controller ? controller->ui() : nullptr;
    return ui;
}

} // namespace

KIVLocalsView::KIVLocalsView(QWidget *parent)
    : VariableView(parent)
{
    auto *model = new VariableModel(this);
    model->setShouldEscapeTopLevelItems(true);
    setModel(model);
    auto *peer = new LocalsController(model, this);
    mController = new KIVVariableController(peer, model, this);
    auto *paneUi = new KIVLocalsUi(mController, this);
    mController->setUi(paneUi);
    // The tool-independent menu is handed to the debugger's menu, which is the one whose actions
    // reach the view.
    addMenuActions(
        this,
        new KIVCurrentLineLocalsContextMenu(new LocalsContextMenu(paneUi, peer, this, this), paneUi,
                                            mController, this, this));
}

VariableUi *KIVLocalsView::ui() const
{
    return uiOf(mController);
}

KIVCurrentLineView::KIVCurrentLineView(QWidget *parent)
    : VariableView(parent)
{
    auto *model = new VariableModel(this);
    model->setShouldEscapeTopLevelItems(true);
    setModel(model);
    auto *peer = new CurrentLineController(model, this);
    mController = new KIVVariableController(peer, model, this);
    auto *paneUi = new KIVCurrentLineUi(mController, this);
    mController->setUi(paneUi);
    addMenuActions(
        this,
        new KIVCurrentLineLocalsContextMenu(new VariableContextMenu(paneUi, peer, this, this),
                                            paneUi, mController, this, this));
}

VariableUi *KIVCurrentLineView::ui() const
{
    return uiOf(mController);
}

KIVEvaluateView::KIVEvaluateView(QWidget *parent)
    : VariableView(parent)
{
    auto *model = new VariableModel(this);
    // Two rows may hold the same expression; their settings must not mix.
    model->setIncludeTagInKeys(true);
    model->setCanEditNames(true);
    setModel(model);
    auto *peer = new EvaluateController(model, this);
    mController = new KIVVariableController(peer, model, this);
    auto *paneUi = new KIVEvaluateUi(mController, this);
    mController->setUi(paneUi);
    // Unlike the two panes above, no generic menu is passed in.
    addMenuActions(this, new KIVVariableContextMenu(paneUi, mController, this, this));
}

VariableUi *KIVEvaluateView::ui() const
{
    return uiOf(mController);
}

KIVRegistersView::KIVRegistersView(QWidget *parent)
    : VariableView(parent)
{
    auto *model = new VariableModel(this);
    model->setTopLevelVariablePrefix(QStringLiteral("$"));
    setModel(model);
    // No peer is made here; the menu below asks the controller for its own.
    mController = new KIVVariableController(model, this);
    auto *paneUi = new KIVVariableUi(mController, this);
    mController->setUi(paneUi);
    // The generic entries only; the menu lives with the view, whose actions
    // call it.
    auto *menu = new VariableContextMenu(paneUi, mController->peer(), this, this);
    // This picks the overload for plain actions, so the header is not connected to a sort entry in
    // this pane.
    addMenuActions(this, menu->createActions());
    setDragEnabled(true);
    // Column 0 follows the width of its contents, and the user cannot drag it.
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

VariableUi *KIVRegistersView::ui() const
{
    return uiOf(mController);
}
