#include "kivevaluateview.h"

#include "debugger/variables/kivevaluateui.h"
#include "debugger/variables/kivvariablecontextmenu.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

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
    KIVVariableContextMenu::installOn(this, new KIVVariableContextMenu(paneUi, mController, this, this));
}

VariableUi *KIVEvaluateView::ui() const
{
    return mController ? mController->ui() : nullptr;
}
