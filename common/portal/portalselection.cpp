// The process-wide choice between the in-process portal and an installed
// remote one.
#include "portal.h"

#include "localportal.h"

LocalPortal *Portal::mLocalPortal = nullptr;
Portal *Portal::mRemotePortal = nullptr;
bool Portal::mLocalSourceCodeReader = false;

LocalPortal *Portal::ensureLocalPortal()
{
    if (!mLocalPortal)
        mLocalPortal = new LocalPortal;
    return mLocalPortal;
}

Portal *Portal::getLocalWithServices()
{
    LocalPortal *local = ensureLocalPortal();
    local->initObjectsExcludingSessionLaunch();
    return local;
}

Portal *Portal::getInstance()
{
    Portal *local = getLocalWithServices();
    return mRemotePortal ? mRemotePortal : local;
}

void Portal::createLocalPortal(bool init)
{
    LocalPortal *local = ensureLocalPortal();
    if (init)
        local->initObjectsExcludingSessionLaunch();
}

bool Portal::setLocalPortal(LocalPortal *portal)
{
    if (mLocalPortal || !portal)
        return false;
    mLocalPortal = portal;
    return true;
}

void Portal::deleteRemotePortal()
{
    Portal *remote = mRemotePortal;
    mRemotePortal = nullptr;
    if (remote) {
        remote->cleanupObjects();
        delete remote;
    }
}

LocalPortal *Portal::setLocal(bool init)
{
    LocalPortal *local = ensureLocalPortal();
    if (init)
        local->initObjectsExcludingSessionLaunch();
    deleteRemotePortal();
    mLocalSourceCodeReader = true;
    return local;
}

void Portal::setRemote(Portal *portal, bool deletePrevious)
{
    // Installing the portal that is installed already must not delete it.
    if (deletePrevious && mRemotePortal != portal)
        deleteRemotePortal();
    mRemotePortal = portal;
}

Portal *Portal::getSourceCodeReaderInstance()
{
    Portal *local = getLocalWithServices();
    if (!mRemotePortal || mLocalSourceCodeReader)
        return local;
    return mRemotePortal;
}

void Portal::setLocalSourceCodeReader()
{
    mLocalSourceCodeReader = true;
}

void Portal::setRemoteSourceCodeReader()
{
    mLocalSourceCodeReader = false;
}

int Portal::getSourceFilesLocation()
{
    return mRemotePortal && !mLocalSourceCodeReader ? Remote : Local;
}

int Portal::getLocation()
{
    return mRemotePortal ? Remote : Local;
}

Debuggers *Portal::debuggers()
{
    Portal *local = getLocalWithServices();
    return mRemotePortal ? mRemotePortal->mDebuggers : local->mDebuggers;
}

void Portal::testOnly_updateInfo()
{
    if (mLocalPortal)
        static_cast<Portal *>(mLocalPortal)->mInfo.init();
}
