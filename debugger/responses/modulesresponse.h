#pragma once

#include "common/protocol/response.h"

// How far the back-end debugger supports modules; 0 for not at all, other
// values are carried as sent.
typedef int ModuleSupportLevel;

// The modules of the program. Read in the DOM style; its content is not
// interpreted yet.
class ModulesResponse : public Response
{
public:
    explicit ModulesResponse(ModuleSupportLevel supportLevel);

    ModuleSupportLevel getSupportLevel() const { return m_supportLevel; }

private:
    ModuleSupportLevel m_supportLevel;
};
