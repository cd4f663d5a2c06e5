#pragma once

#include "common/protocol/command.h"
#include "common/protocol/typesafeindex.h"

// Selects a thread by its back-end debugger id.
class SetThreadCommand : public Command
{
public:
    explicit SetThreadCommand(TypesafeIndex<ThreadDebuggerIdTag> threadId);
};
