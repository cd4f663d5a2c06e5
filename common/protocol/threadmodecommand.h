#pragma once

#include "common/protocol/command.h"

// Sets the thread stepping mode of the session model.
class ThreadModeCommand : public Command
{
public:
    explicit ThreadModeCommand(int mode);
};
