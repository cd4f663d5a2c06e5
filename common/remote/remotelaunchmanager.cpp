#include "common/remote/remotelaunchmanager.h"

#include "common/portal/portal.h"

bool RemoteLaunchManager::isAnyRemote()
{
    return Portal::getLocation() == Portal::Remote;
}
