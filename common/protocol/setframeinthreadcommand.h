#pragma once

#include "common/protocol/command.h"
#include "common/protocol/typesafeindex.h"

// Selects a frame of a thread given by its back-end debugger id.
class SetFrameInThreadCommand : public Command
{
public:
    SetFrameInThreadCommand(TypesafeIndex<ThreadDebuggerIdTag> threadId, int frameIndex);
};
