// The launch value types that cross a portal. Their names are part of the
// wire format, like those of the portal's own types.
#include "launchvaluetypes.h"

#include "common/launch/brisklaunchdetectionresult.h"
#include "common/launch/hostinfomap.h"
#include "common/launch/launchconfig.h"
#include "common/launch/launchparams.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/reverseconnectrequest.h"
#include "common/launch/shutdownstep.h"
#include "common/launch/systeminfo.h"
#include "common/launch/versioncontrolinfo.h"
#include "common/portal/valuetyperegistration.h"

// The ids end up in a QSet, so the order of the entries below carries no meaning.
// LaunchPortalServices hands this function itself to ClientMessage::addValueTypes as the program
// starts, instead of calling it there.
QSet<int> launch::registerValueTypes()
{
    // Each string has to agree with the type name a proxy uses for its results: LSystem2 asks for
    // "SystemInfo::TargetArchitecture" under just this spelling. Renaming an entry therefore means
    // changing its users and both ends of the portal together.
    return {
        registerValueType<BriskLaunchDetectionResult>("BriskLaunchDetectionResult"),
        registerValueType<HostInfoMap>("HostInfoMap"),
        registerValueType<LaunchConfig>("LaunchConfig"),
        registerValueType<LaunchParams>("LaunchParams"),
        registerValueType<MPIVersionInfo>("MPIVersionInfo"),
        registerValueType<ReverseConnectRequest>("ReverseConnectRequest"),
        registerValueType<ReverseConnectRequestList>("ReverseConnectRequestList"),
        registerValueType<ShutdownStep::Enum>("ShutdownStep::Enum"),
        registerValueType<SystemInfo>("SystemInfo"),
        registerValueType<SystemInfo::TargetArchitecture>("SystemInfo::TargetArchitecture"),
        registerValueType<version_control::Info>("version_control::Info"),
    };
}
