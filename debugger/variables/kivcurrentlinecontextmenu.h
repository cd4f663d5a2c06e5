#pragma once

#include "debugger/variables/kivcurrentlinelocalscontextmenu.h"

class KIVCurrentLineController;
class KIVCurrentLineUi;

// The Current Line(s) pane's menu, over a CurrentLineContextMenu peer; it
// ends with the setting that adds the names of the enclosing control
// statements.
class KIVCurrentLineContextMenu : public KIVCurrentLineLocalsContextMenu
{
    Q_OBJECT

public:
    // The key of the control-statement entry in the menu's actions.
    static const QString ControlFlowEntry; // "show variables from control flow statements"

    KIVCurrentLineContextMenu(KIVCurrentLineUi *ui, KIVCurrentLineController *controller,
                              VariableView *view, QObject *parent);

    Actions createActions() override;
};
