#pragma once

#include "debugger/variables/kivvariablecontextmenu.h"

class EvaluateContextMenu;
class KIVEvaluateController;
class KIVEvaluateUi;

// The Evaluate pane's menu: the debugger's entries around the evaluate
// entries of its EvaluateContextMenu peer, and loading and saving the
// expressions as an evaluation file just before the sort setting.
class KIVEvaluateContextMenu : public KIVVariableContextMenu
{
    Q_OBJECT

public:
    KIVEvaluateContextMenu(KIVEvaluateUi *ui, KIVEvaluateController *controller, VariableView *view,
                           QObject *parent);

    Actions createActions() override;

private:
    QPointer<KIVEvaluateUi> mEvaluateUi;
};
