/*
 * Declares a context menu whose accessors return the Current Line ui and controller types.
 */
#pragma once

#include "debugger/variables/variablecontextmenu.h"

// Pointers are enough here, so the full types stay out.
class CurrentLineController;
class CurrentLineUi;

// The Current Line(s) pane's menu: the shared entries.
class CurrentLineContextMenu : public VariableContextMenu
{
    Q_OBJECT

public:
    CurrentLineContextMenu(CurrentLineUi *ui, CurrentLineController *controller, VariableView *view,
                           QObject *parent = nullptr);

    CurrentLineUi *ui() const;
    CurrentLineController *controller() const;
};
