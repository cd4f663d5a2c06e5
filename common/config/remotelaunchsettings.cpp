#include "common/config/remotelaunchsettings.h"

int RemoteLaunchSettings::ID = 0;

namespace {

bool registerMetaTypes()
{
    qRegisterMetaType<RemoteLaunchSettings>("RemoteLaunchSettings");
    qRegisterMetaType<QList<RemoteLaunchSettings>>("QList<RemoteLaunchSettings>");
    return true;
}

} // namespace

RemoteLaunchSettings::RemoteLaunchSettings()
    : id(++ID)
{
    // A setting can be put into a QVariant only after one was made, so the
    // first construction is the natural place to register the names.
    static const bool registered = registerMetaTypes();
    Q_UNUSED(registered);
}
