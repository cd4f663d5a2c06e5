#pragma once

// A host on which the profiler's back end is installed, for tests and
// benchmarks of a profiling run's start: its description, and the scripted
// launch system of such a host, whose default metric definitions reader
// starts (its catalogue is for the caller to send).
//
// Header only; links the testing library.

#include "common/launch/systeminfo.h"
#include "testing/scriptedlaunch.h"

#include <QByteArray>
#include <QDataStream>
#include <QStringList>
#include <QVariant>

// This host's description, with the profiler's back end.
inline SystemInfo systemInfoWithProfilerBackend()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringList() << true << false << false << true << false
            << SystemInfo::getInstance().getTargetArchitecture() << quint32(0) << QString()
            << QString();
    }
    SystemInfo info;
    QDataStream in(bytes);
    in >> info;
    return info;
}

class ProfilerLaunch : public ScriptedLaunch
{
public:
    explicit ProfilerLaunch(int backEnds)
        : ScriptedLaunch(backEnds)
    {
        initObjectsExcludingSessionLaunch();
        setLaunchAnswer(QStringLiteral("getSystemInfo"),
                        QVariant::fromValue(systemInfoWithProfilerBackend()));
        setLaunchAnswer(QStringLiteral("start"), true);
    }
};
