#pragma once

#include "common/protocol/command.h"

// Selects a frame of the current thread.
class SetFrameCommand : public Command
{
public:
    explicit SetFrameCommand(int frameIndex);
};
