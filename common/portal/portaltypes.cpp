// The value types that cross a portal. Their names are part of the wire
// format: a QVariant of a registered type is streamed with its type name
// and found by that name on the other side, which registers the same names
// for the same layouts.
#include "portal.h"

#include "clientmessage.h"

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
#include "common/utils/boundedstreamreader.h"
#include "common/vcs/versioncontrolinfo.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/pmuproberesult.h"

#include <QList>
#include <QSet>

namespace {

// A record's stream operators must be bounded themselves (counts checked,
// nested variants read with the bounded readers): a peer chooses which of
// these types it sends, by name.
template<typename T>
int registerType(const char *name)
{
    const int type = qRegisterMetaType<T>(name);
    qRegisterMetaTypeStreamOperators<T>(name);
    return type;
}

// Lists of plain items keep Qt's stream form (a 32-bit count, then the
// items), but are read with their count checked: Qt's reader reserves room
// for whatever count a peer writes. Each item takes at least minItemSize
// bytes.
template<typename List, qint64 minItemSize>
int registerList(const char *name)
{
    const int type = qRegisterMetaType<List>(name);
    QMetaType::registerStreamOperators(
        type,
        [](QDataStream &stream, const void *list) { stream << *static_cast<const List *>(list); },
        [](QDataStream &stream, void *list) {
            bounded::readList(stream, *static_cast<List *>(list), minItemSize);
        });
    return type;
}

} // namespace

const QSet<int> &ClientMessage::registeredValueTypes()
{
    static const QSet<int> types {
        registerType<AttachList>("AttachList"),
        registerType<BoolQStringQPair>("BoolQStringQPair"),
        registerType<ExceptionBase>("ExceptionBase"),
        registerType<BriskLaunchDetectionResult>("BriskLaunchDetectionResult"),
        registerType<FileOperation>("FileOperation"),
        registerType<FileSystemError>("FileSystemError"),
        registerType<HostInfoMap>("HostInfoMap"),
        registerType<LaunchConfig>("LaunchConfig"),
        registerType<LaunchParams>("LaunchParams"),
        registerType<MPIVersionInfo>("MPIVersionInfo"),
        registerType<PortalInfo>("PortalInfo"),
        registerType<PmuProbeResult>("PmuProbeResult"),
        registerType<RemoteDirectoryInfo>("RemoteDirectoryInfo"),
        registerType<ReverseConnectRequest>("ReverseConnectRequest"),
        registerType<ReverseConnectRequestList>("ReverseConnectRequestList"),
        registerType<ShutdownStep::Enum>("ShutdownStep::Enum"),
        registerType<StringMap>("StringMap"),
        registerType<SystemInfo>("SystemInfo"),
        registerType<SystemInfo::TargetArchitecture>("SystemInfo::TargetArchitecture"),
        registerType<version_control::Info>("version_control::Info"),
        registerType<MetricDefinitions>("MetricDefinitions"),
        registerType<QSet<QString>>("QSet<QString>"),
        // A line number (qint32) and a message each.
        registerList<WarningList, 8>("WarningList"),
        registerList<QList<int>, 4>("QList<int>"),
        registerList<QList<bool>, 1>("QList<bool>"),
    };
    return types;
}

void Portal::registerValueTypes()
{
    ClientMessage::registeredValueTypes();
}
