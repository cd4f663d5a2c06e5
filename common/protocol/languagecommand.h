#pragma once

#include "common/protocol/command.h"
#include "common/utils/language.h"

// Sets the source language; no parameter for the automatic choice.
class LanguageCommand : public Command
{
public:
    explicit LanguageCommand(LanguageTag language);
};
