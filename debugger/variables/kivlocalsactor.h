#pragma once

#include "debugger/variables/kivcurrentlinelocalsaction.h"
#include "debugger/variables/kivvariableactor.h"



// Asks the back end of the current process for the local variables of its
// current frame ("get variables"). While the process runs the pane is empty;
// an answer slower than 100 ms empties it first.
class KIVLocalsActor : public KIVVariableActor
{
    Q_OBJECT

public:
    KIVLocalsActor(VariableModel *model, VariableView *view);

    void refresh() override;

public slots:
    // All variables go; the user's settings of the rows stay.
    void clear() override;

private:
    PendingRefresh mRefresh;
};
