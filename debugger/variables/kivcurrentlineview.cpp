/*
 * Assembles the pane in its constructor. The order matters: the model comes first because actor
 * and controller take it, and the UI comes before the menu that is built on it.
 */
#include "kivcurrentlineview.h"

#include "debugger/variables/kivcurrentlinecontextmenu.h"
#include "debugger/variables/kivcurrentlinecontroller.h"
#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/variablemodel.h"

#include <QAction>

KIVCurrentLineView::KIVCurrentLineView(QWidget *parent)
    : VariableView(parent)
{
    auto *model = new VariableModel(this);
    model->setShouldEscapeTopLevelItems(true);
    mActor = new KIVCurrentLineActor(model, this);
    model->setActor(mActor);
    setModel(model);
    mController = new KIVCurrentLineController(model, this);
    auto *paneUi = new KIVCurrentLineUi(mController, this);
    // The UI needs the controller in its constructor, so the controller can learn of the UI only
    // afterwards.
    mController->setUi(paneUi);

    auto *menu = new KIVCurrentLineContextMenu(paneUi, mController, this, this);
    const Actions actions = menu->createActions();
    // Each refresh that finds an editor then enables or greys out this entry.
    if (QAction *controlFlow = actions.action(KIVCurrentLineContextMenu::ControlFlowEntry))
        connect(mActor, &KIVCurrentLineActor::enableVarsFromControlFlowStmt, controlFlow,
                &QAction::setEnabled);
    KIVVariableContextMenu::addActionsTo(this, actions);
    connectHeaderToSortAction(menu->getSortAction());
}

VariableUi *KIVCurrentLineView::ui() const
{
    // The controller pointer becomes null once the controller is destroyed.
    return mController ? static_cast<VariableUi *>(mController->ui()) : nullptr;
}

void KIVCurrentLineView::setEditorLookup(KIVCurrentLineActor::EditorLookup lookup)
{
    if (mActor)
        mActor->setEditorLookup(std::move(lookup));
}
