#pragma once

#include "common/startup/baseargparser.h"

class ArgParser;

// A parser for one part of the command line that the common parser hands
// over to it; it knows the common parser it serves, which owns it.
class ModuleArgParser : public BaseArgParser
{
    Q_OBJECT

public:
    ModuleArgParser(ArgParser *parent, Platform::Enum platform);
    ~ModuleArgParser() override;

protected:
    ArgParser *parentParser; // not owned
};
