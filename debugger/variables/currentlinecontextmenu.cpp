/*
 * Narrows what the base menu returns to the Current Line types, so callers get the specific ui and
 * controller without casting.
 */
#include "currentlinecontextmenu.h"

#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableui.h"

CurrentLineContextMenu::CurrentLineContextMenu(CurrentLineUi *ui, CurrentLineController *controller,
                                               VariableView *view, QObject *parent)
    : VariableContextMenu(ui, controller, view, parent)
{
}

CurrentLineUi *CurrentLineContextMenu::ui() const
{
    // Null when the base holds an object of another type.
    return dynamic_cast<CurrentLineUi *>(VariableContextMenu::ui());
}

CurrentLineController *CurrentLineContextMenu::controller() const
{
    return qobject_cast<CurrentLineController *>(VariableContextMenu::controller());
}
