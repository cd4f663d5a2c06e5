/*
 * Assembles the Registers pane: the actor fills the model, the view shows it, and the controller
 * links it to the UI and to the menu's peer.
 */
#include "kivregistersview.h"

#include "debugger/variables/kivregistersactor.h"
#include "debugger/variables/kivvariablecontextmenu.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/variablecontextmenu.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

#include <QHeaderView>

KIVRegistersView::KIVRegistersView(QWidget *parent)
    : VariableView(parent)
{
    auto *model = new VariableModel(this);
    // Set before any answer can arrive, so that a register sent as rax appears as $rax from the
    // first fill.
    model->setTopLevelVariablePrefix(QStringLiteral("$"));
    mActor = new KIVRegistersActor(model, this);
    model->setActor(mActor);
    setModel(model);
    mController = new KIVVariableController(model, this);
    // The UI needs the controller at construction, so the way back is set afterwards.
    auto *paneUi = new KIVVariableUi(mController, this);
    mController->setUi(paneUi);
    // The generic entries only, not tied to a sort entry; the menu lives
    // with the view, whose actions call it.
    auto *menu = new VariableContextMenu(paneUi, mController->peer(), this, this);
    KIVVariableContextMenu::addActionsTo(this, menu->createActions());
    setDragEnabled(true);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

VariableUi *KIVRegistersView::ui() const
{
    return mController ? mController->ui() : nullptr;
}
