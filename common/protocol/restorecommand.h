#pragma once

#include "common/protocol/command.h"

// Restores a checkpoint; answered.
class RestoreCommand : public Command
{
public:
    explicit RestoreCommand(int checkpointId);
};
