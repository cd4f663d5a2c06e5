#include "kivlocalsview.h"

#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivlocalsactor.h"
#include "debugger/variables/kivlocalscontextmenu.h"
#include "debugger/variables/kivlocalscontroller.h"
#include "debugger/variables/variablemodel.h"

KIVLocalsView::KIVLocalsView(QWidget *parent)
    : VariableView(parent)
{
    auto *model = new VariableModel(this);
    model->setShouldEscapeTopLevelItems(true);
    mActor = new KIVLocalsActor(model, this);
    model->setActor(mActor);
    setModel(model);
    mController = new KIVLocalsController(model, this);
    auto *paneUi = new KIVLocalsUi(mController, this);
    mController->setUi(paneUi);
    KIVVariableContextMenu::installOn(this,
                                      new KIVLocalsContextMenu(paneUi, mController, this, this));
}

VariableUi *KIVLocalsView::ui() const
{
    return mController ? static_cast<VariableUi *>(mController->ui()) : nullptr;
}
