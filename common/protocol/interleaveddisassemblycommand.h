#pragma once

#include "common/protocol/command.h"

// Disassembles the current function with its source lines; answered.
class InterleavedDisassemblyCommand : public Command
{
public:
    explicit InterleavedDisassemblyCommand(Action *action = nullptr);
};
