#pragma once

#include "common/protocol/command.h"
#include "common/utils/position.h"

// Selects the thread whose stack is the given one.
class SetThreadByStackCommand : public Command
{
public:
    explicit SetThreadByStackCommand(const QList<Position> &stack);
};
