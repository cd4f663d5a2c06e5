#pragma once

#include "common/protocol/command.h"

// Disassembles a symbol; answered.
class DisassembleCommand : public Command
{
public:
    DisassembleCommand(const QString &symbol, Action *action);
};
