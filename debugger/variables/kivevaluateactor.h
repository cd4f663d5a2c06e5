#pragma once

#include "debugger/variables/kivvariableactor.h"

// Evaluates the Evaluate pane's expressions in the current process: the
// whole list in one request (expressions and their tags side by side), each
// answer matched back to its row by tag.
class KIVEvaluateActor : public KIVVariableActor
{
    Q_OBJECT

public:
    using KIVVariableActor::KIVVariableActor;

    // Every answer is capped, so that one huge array cannot flood the pane.
    static constexpr int EvaluationLimit = 1000;

    void refresh() override;
};
