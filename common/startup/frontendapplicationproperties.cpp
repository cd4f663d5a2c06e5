/*
 * Asks the current portal what a program is made of and keeps the answer for the accessors to
 * read.
 */
#include "common/startup/frontendapplicationproperties.h"

#include "common/portal/portal.h"
#include "common/utils/suiteenv.h"

// The pointer refers to this object's own member, so it shows each new result without being set
// again.
FrontendApplicationProperties::FrontendApplicationProperties()
    : propertiesPointer(&properties)
{
}

FrontendApplicationProperties::~FrontendApplicationProperties() = default;

ApplicationProperties::Types FrontendApplicationProperties::applicationPropertiesToProbe() const
{
    return ApplicationProperties::ProbeMpi | ApplicationProperties::ProbeStaticLinkage
           | ApplicationProperties::ProbeMemoryDebugging;
}

bool FrontendApplicationProperties::probeApplicationProperties(const QString &path)
{
    if (suiteEnvFlag("NO_APPLICATION_PROBE"))
        return false;
    Portal *portal = Portal::getInstance();
    // Without a portal the last result stays, so isValid() may still be true after this false.
    if (!portal)
        return false;
    properties = portal->probeApplicationProperties(path, applicationPropertiesToProbe());
    return properties.isValid;
}
