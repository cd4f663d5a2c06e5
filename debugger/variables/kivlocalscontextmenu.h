#pragma once

#include "debugger/variables/kivcurrentlinelocalscontextmenu.h"

class KIVLocalsController;
class KIVLocalsUi;

// The Locals pane's menu, over a LocalsContextMenu peer.
class KIVLocalsContextMenu : public KIVCurrentLineLocalsContextMenu
{
    Q_OBJECT

public:
    KIVLocalsContextMenu(KIVLocalsUi *ui, KIVLocalsController *controller, VariableView *view,
                         QObject *parent);
};
