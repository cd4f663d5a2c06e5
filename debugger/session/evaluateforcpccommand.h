#pragma once

#include "common/protocol/command.h"

// The start of every cross-process comparison request: an "evaluate
// expression" for the debugger, answered, with the expression (escaped), the
// filter when there is one, no aggregates and pointer locations wanted.
class EvaluateForCpcCommand : public Command
{
public:
    EvaluateForCpcCommand(const QString &expression, const QString &filter, Action *action);
};
