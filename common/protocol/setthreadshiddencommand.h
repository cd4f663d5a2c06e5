#pragma once

#include "common/protocol/command.h"

// Tells the debuggers which threads the views hide.
class SetThreadsHiddenCommand : public Command
{
public:
    explicit SetThreadsHiddenCommand(int hidden);
};
