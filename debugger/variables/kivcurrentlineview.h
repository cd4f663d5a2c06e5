#pragma once

#include "debugger/variables/kivcurrentlineactor.h"
#include "debugger/variables/kivcurrentlinecontroller.h"
#include "debugger/variables/variableview.h"

#include <QPointer>

// The variables named on the current line or lines of the window's active
// debugger editor, evaluated in the current process. The view makes the
// rest of the pane: its model, actor, controller, UI (a KIVCurrentLineUi)
// and context menu. The window tells it how to read its active editor.
class KIVCurrentLineView : public VariableView
{
    Q_OBJECT

public:
    explicit KIVCurrentLineView(QWidget *parent = nullptr);

    KIVCurrentLineController *controller() const { return mController; }
    KIVCurrentLineActor *actor() const { return mActor; }
    VariableUi *ui() const override;

    void setEditorLookup(KIVCurrentLineActor::EditorLookup lookup);

private:
    QPointer<KIVCurrentLineController> mController;
    QPointer<KIVCurrentLineActor> mActor;
};
