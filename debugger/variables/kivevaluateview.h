#pragma once

#include "debugger/variables/kivevaluatecontroller.h"
#include "debugger/variables/kivevaluateui.h"
#include "debugger/variables/variableview.h"

class KIVEvaluateContextMenu;

// The Evaluate pane: the user's expressions, evaluated in the current
// process at every refresh. Expressions come from its menu, a double click
// below the rows, dropped text and the window (through the controller's
// EvaluateController); the Delete key removes the current expression.
class KIVEvaluateView : public VariableView
{
    Q_OBJECT

public:
    explicit KIVEvaluateView(QWidget *parent = nullptr);

    KIVEvaluateController *controller() const { return mController; }
    KIVEvaluateContextMenu *contextMenu() const { return mContextMenu; }
    VariableUi *ui() const override;
    KIVEvaluateUi *evaluateUi() const { return mUi; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setUp(VariableModel *model);

    KIVEvaluateController *mController;
    KIVEvaluateUi *mUi;
    KIVEvaluateContextMenu *mContextMenu;
};
