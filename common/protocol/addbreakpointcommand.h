/*
 * Declares a Command subclass with nothing of its own but a constructor for its arguments.
 */
#pragma once

#include "common/protocol/command.h"
#include "common/utils/language.h"

// Adds a breakpoint; answered.
class AddBreakpointCommand : public Command
{
public:
    AddBreakpointCommand(int id, const QString &file, const QString &condition, bool pending, LanguageTag language, Action *action);
};
