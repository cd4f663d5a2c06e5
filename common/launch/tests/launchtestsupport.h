#pragma once

#include "common/launch/brisklaunchdetectionresult.h"
#include "common/launch/hostinfomap.h"
#include "common/launch/launchconfig.h"
#include "common/launch/launchparams.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/reverseconnectrequest.h"
#include "common/launch/shutdownstep.h"
#include "common/launch/systeminfo.h"
#include "common/launch/versioncontrolinfo.h"
#include "profiler/metrics/metricdefinitions.h"

#include "common/utils/suiteenv.h"

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>

// Sets a suite setting (under one of its four prefixes, the others unset)
// and makes the change seen; a null value unsets it.
inline void setSuiteSetting(const char *name, const QByteArray &value,
                            const char *usedPrefix = "STRIX_")
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv(QByteArray(prefix).append(name).constData());
    if (!value.isNull())
        qputenv(QByteArray(usedPrefix).append(name).constData(), value);
    discardEnvCache();
}

// A value's record, in the stream version the portal uses.
template<typename T>
QByteArray recordOf(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << value;
    return bytes;
}

// A value read from a record, with the stream's status.
template<typename T>
T readRecord(const QByteArray &bytes, QDataStream::Status *status = nullptr, T value = T())
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in >> value;
    if (status)
        *status = in.status();
    return value;
}

// The launch value types under the names they cross the portal with, so
// that the tests can pass them by name before any portal has registered
// them (a portal registers the same names again, harmlessly).
inline void registerLaunchTestTypes()
{
    qRegisterMetaType<LaunchConfig>("LaunchConfig");
    qRegisterMetaTypeStreamOperators<LaunchConfig>("LaunchConfig");
    qRegisterMetaType<LaunchParams>("LaunchParams");
    qRegisterMetaTypeStreamOperators<LaunchParams>("LaunchParams");
    qRegisterMetaType<MPIVersionInfo>("MPIVersionInfo");
    qRegisterMetaTypeStreamOperators<MPIVersionInfo>("MPIVersionInfo");
    qRegisterMetaType<SystemInfo>("SystemInfo");
    qRegisterMetaTypeStreamOperators<SystemInfo>("SystemInfo");
    qRegisterMetaType<SystemInfo::TargetArchitecture>("SystemInfo::TargetArchitecture");
    qRegisterMetaTypeStreamOperators<SystemInfo::TargetArchitecture>(
        "SystemInfo::TargetArchitecture");
    qRegisterMetaType<ShutdownStep::Enum>("ShutdownStep::Enum");
    qRegisterMetaTypeStreamOperators<ShutdownStep::Enum>("ShutdownStep::Enum");
    qRegisterMetaType<ReverseConnectRequest>("ReverseConnectRequest");
    qRegisterMetaTypeStreamOperators<ReverseConnectRequest>("ReverseConnectRequest");
    qRegisterMetaType<ReverseConnectRequestList>("ReverseConnectRequestList");
    qRegisterMetaTypeStreamOperators<ReverseConnectRequestList>("ReverseConnectRequestList");
    qRegisterMetaType<BriskLaunchDetectionResult>("BriskLaunchDetectionResult");
    qRegisterMetaTypeStreamOperators<BriskLaunchDetectionResult>("BriskLaunchDetectionResult");
    qRegisterMetaType<HostInfoMap>("HostInfoMap");
    qRegisterMetaTypeStreamOperators<HostInfoMap>("HostInfoMap");
    qRegisterMetaType<version_control::Info>("version_control::Info");
    qRegisterMetaTypeStreamOperators<version_control::Info>("version_control::Info");
    qRegisterMetaType<MetricDefinitions>("MetricDefinitions");
    qRegisterMetaTypeStreamOperators<MetricDefinitions>("MetricDefinitions");
}
