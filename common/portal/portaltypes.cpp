// The value types that cross a portal. Their names are part of the wire
// format: a QVariant of a registered type is streamed with its type name
// and found by that name on the other side, which registers the same names
// for the same layouts.
#include "portal.h"

#include "fileoperation.h"
#include "stringmap.h"
#include "warninglist.h"

#include "common/config/hostinfomap.h"
#include "common/launch/brisklaunchdetectionresult.h"
#include "common/launch/launchconfig.h"
#include "common/launch/launchparams.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/reverseconnectrequest.h"
#include "common/launch/shutdownstep.h"
#include "common/launch/systeminfo.h"
#include "common/protocol/exceptionbase.h"
#include "common/streams/boolqstringqpair.h"
#include "common/utils/attachlist.h"
#include "common/vcs/versioncontrolinfo.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/pmuproberesult.h"

#include <QList>
#include <QSet>

namespace {

template<typename T>
void registerType(const char *name)
{
    qRegisterMetaType<T>(name);
    qRegisterMetaTypeStreamOperators<T>(name);
}

} // namespace

void Portal::registerValueTypes()
{
    registerType<AttachList>("AttachList");
    registerType<BoolQStringQPair>("BoolQStringQPair");
    registerType<ExceptionBase>("ExceptionBase");
    registerType<BriskLaunchDetectionResult>("BriskLaunchDetectionResult");
    registerType<FileOperation>("FileOperation");
    registerType<FileSystemError>("FileSystemError");
    registerType<HostInfoMap>("HostInfoMap");
    registerType<LaunchConfig>("LaunchConfig");
    registerType<LaunchParams>("LaunchParams");
    registerType<MPIVersionInfo>("MPIVersionInfo");
    registerType<PortalInfo>("PortalInfo");
    registerType<PmuProbeResult>("PmuProbeResult");
    registerType<RemoteDirectoryInfo>("RemoteDirectoryInfo");
    registerType<ReverseConnectRequest>("ReverseConnectRequest");
    registerType<ReverseConnectRequestList>("ReverseConnectRequestList");
    registerType<ShutdownStep::Enum>("ShutdownStep::Enum");
    registerType<StringMap>("StringMap");
    registerType<SystemInfo>("SystemInfo");
    registerType<SystemInfo::TargetArchitecture>("SystemInfo::TargetArchitecture");
    registerType<version_control::Info>("version_control::Info");
    registerType<MetricDefinitions>("MetricDefinitions");
    registerType<WarningList>("WarningList");
    registerType<QSet<QString>>("QSet<QString>");
    registerType<QList<int>>("QList<int>");
    registerType<QList<bool>>("QList<bool>");
}
