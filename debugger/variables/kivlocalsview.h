#pragma once

#include "debugger/variables/kivlocalsactor.h"
#include "debugger/variables/kivlocalscontroller.h"
#include "debugger/variables/variableview.h"

#include <QPointer>

// The local variables of the current frame of the current process or
// thread. The view makes the rest of the pane: its model, actor,
// controller, UI (a KIVLocalsUi) and context menu. Every burst of changes of
// its model becomes one "Locals" entry of the logbook.
class KIVLocalsView : public VariableView
{
    Q_OBJECT

public:
    explicit KIVLocalsView(QWidget *parent = nullptr);

    KIVLocalsController *controller() const { return mController; }
    KIVLocalsActor *actor() const { return mActor; }
    VariableUi *ui() const override;
    // Wide enough for the name column and a pointer value beside it.
    QSize sizeHint() const override;

private:
    QPointer<KIVLocalsController> mController;
    QPointer<KIVLocalsActor> mActor;
};
