/*
 * Builds the Locals menu by making a LocalsContextMenu and handing it to the base class; without a
 * controller that menu gets a null peer.
 */
#include "kivlocalscontextmenu.h"

#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivlocalscontroller.h"
#include "debugger/variables/variablecontextmenu.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableview.h"

KIVLocalsContextMenu::KIVLocalsContextMenu(KIVLocalsUi *ui, KIVLocalsController *controller,
                                           VariableView *view, QObject *parent)
    : KIVCurrentLineLocalsContextMenu(
        new LocalsContextMenu(ui, controller ? controller->peer() : nullptr, view, parent), ui,
        controller, view, parent)
{
}
