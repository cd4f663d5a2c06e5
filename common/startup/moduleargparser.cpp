/*
 * Hands the common parser to the base class and keeps a typed pointer to it.
 */
#include "common/startup/moduleargparser.h"

#include "common/startup/argparser.h"

ModuleArgParser::ModuleArgParser(ArgParser *parent, Platform::Enum platform)
    : BaseArgParser(platform, parent)
    , parentParser(parent)
{
}

ModuleArgParser::~ModuleArgParser() = default;
