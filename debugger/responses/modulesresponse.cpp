#include "modulesresponse.h"

#include "common/protocol/protocolconstants.h"

ModulesResponse::ModulesResponse(ModuleSupportLevel supportLevel)
    : Response(MODULES)
    , m_supportLevel(supportLevel)
{
}
