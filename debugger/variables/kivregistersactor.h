#pragma once

#include "debugger/variables/kivvariableactor.h"

// Asks the back end of the current process for its machine registers and
// fills the Registers pane with them. A composite register value (a vector
// register, written "{...}") has its members fetched at once and keeps its
// type and language fixed, so that later answers show it the same way.
class KIVRegistersActor : public KIVVariableActor
{
    Q_OBJECT

public:
    using KIVVariableActor::KIVVariableActor;

    void refresh() override;
};
