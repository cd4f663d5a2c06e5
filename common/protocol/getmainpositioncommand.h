#pragma once

#include "common/protocol/command.h"

// Asks for the position of the program's entry point; answered.
class GetMainPositionCommand : public Command
{
public:
    explicit GetMainPositionCommand(Action *action = nullptr);
};
