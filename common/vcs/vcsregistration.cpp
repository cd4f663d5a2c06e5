/*
 * Registers the three back ends with the in-process portal, once per process.
 */
#include "vcsregistration.h"

#include "gitimpl.h"
#include "mercurialimpl.h"
#include "subversionimpl.h"

#include "common/portal/localportal.h"

void version_control::registerImplClasses()
{
    // The initializer of the static runs on the first call only, even when threads race.
    static const bool registered = [] {
        LocalPortal::registerImplClass<GitImpl>("version_control::GitImpl");
        LocalPortal::registerImplClass<MercurialImpl>("version_control::MercurialImpl");
        LocalPortal::registerImplClass<SubversionImpl>("version_control::SubversionImpl");
        return true;
    }();
    Q_UNUSED(registered)
}
