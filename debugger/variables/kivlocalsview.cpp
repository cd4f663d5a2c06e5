#include "kivlocalsview.h"

#include "debugger/variables/kivcurrentlinelocalscontextmenu.h"
#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivvariablecontextmenu.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/variablecontextmenu.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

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
    KIVVariableContextMenu::installOn(
        this, new KIVCurrentLineLocalsContextMenu(new LocalsContextMenu(paneUi, peer, this, this), paneUi,
                                            mController, this, this));
}

VariableUi *KIVLocalsView::ui() const
{
    return mController ? mController->ui() : nullptr;
}
