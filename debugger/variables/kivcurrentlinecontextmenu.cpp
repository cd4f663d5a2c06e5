/*
 * Builds the Current Line(s) menu by taking the inherited entries and appending one switch bound
 * to a config getter and setter. The switch does not refresh the pane itself:
 * KIVCurrentLineController listens for the setting and asks the model to refresh.
 */
#include "kivcurrentlinecontextmenu.h"

#include "common/config/kivconfig.h"
#include "debugger/variables/configaction.h"
#include "debugger/variables/currentlinecontextmenu.h"
#include "debugger/variables/kivcurrentlinecontroller.h"
#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableview.h"

const QString KIVCurrentLineContextMenu::ControlFlowEntry
    = QStringLiteral("show variables from control flow statements");

// The controller may be null; the peer menu then gets a null controller too.
KIVCurrentLineContextMenu::KIVCurrentLineContextMenu(KIVCurrentLineUi *ui,
                                                     KIVCurrentLineController *controller,
                                                     VariableView *view, QObject *parent)
    : KIVCurrentLineLocalsContextMenu(
        new CurrentLineContextMenu(ui, controller ? controller->peer() : nullptr, view, parent), ui,
        controller, view, parent)
{
}

Actions KIVCurrentLineContextMenu::createActions()
{
    Actions actions = KIVCurrentLineLocalsContextMenu::createActions();
    // The view becomes the parent of the new entry, so without one the inherited actions are
    // returned as they are.
    if (VariableView *pane = view()) {
        auto *controlFlow
            = new ConfigAction(tr("&Show variables from control statements"),
                               QStringLiteral("show control flow statement variables"),
                               &KIVConfig::getShowControlFlowStatementVariables,
                               &KIVConfig::setShowControlFlowStatementVariables, pane);
        actions.addAction(ControlFlowEntry, controlFlow);
    }
    return actions;
}
