#pragma once

#include "debugger/arrays/mdaexportaction.h"

class MDArrayActor;

// Feeds the 3D view: after its element type is accepted it asks for the
// whole slice, converted to double, and hands each answer to the viewer's
// controller.
class MDAVisualiseAction : public MDAExportAction
{
    Q_OBJECT

public:
    explicit MDAVisualiseAction(MDArrayActor *actor);

    // Only basic, real types can be drawn.
    bool setType(const QString &type) override;
    void execute(Command *command, Response *response) override;

private:
    MDArrayActor *mActor;
};
