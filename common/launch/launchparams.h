#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;

// The process counts, working directory and target environment
// ("name=value" entries) with which a session starts.
class LaunchParams
{
public:
    qint32 numMpcTasks = 0;
    qint32 numProcesses = 0;
    qint32 numNodes = 0;
    qint32 numOpenMPThreads = 0;
    QString workingDirectory;
    QStringList environment;

    bool operator==(const LaunchParams &other) const;
    bool operator!=(const LaunchParams &other) const { return !(*this == other); }
};

// numMpcTasks, numProcesses, numNodes, numOpenMPThreads (qint32 each),
// workingDirectory, environment. A record that cannot be read completely
// leaves the target unchanged and the stream's status set.
QDataStream &operator<<(QDataStream &stream, const LaunchParams &params);
QDataStream &operator>>(QDataStream &stream, LaunchParams &params);

Q_DECLARE_METATYPE(LaunchParams)
