#pragma once

#include "common/launch/hostinfomap.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QDataStream;

// The launch settings that the configuration store keeps in its files:
// program, arguments, MPI implementation and launcher, node list, input file,
// job-queue submission and a few switches. A plain value; the fields are
// public because the configuration store edits them directly.
class PersistentLaunchConfig
{
public:
    PersistentLaunchConfig();
    PersistentLaunchConfig(const PersistentLaunchConfig &other);
    explicit PersistentLaunchConfig(const PersistentLaunchConfig *other);
    PersistentLaunchConfig &operator=(const PersistentLaunchConfig &other);
    virtual ~PersistentLaunchConfig();

    void setDefaults();
    void copyPersistentLaunchConfig(const PersistentLaunchConfig *other);

    bool isMPIEnabled() const { return mpiEnabled; }
    // The program arguments split into words the way a shell would.
    QStringList getArgumentList() const;
    // Off when the configuration says so or the setting NO_SESSION_COOKIE is on.
    bool getUseSessionCookies() const;

    // Expands "~", environment references and the Python marker in place, on
    // the host whose environment and file system the launch must see.
    void unsafeLocalExpandVariables();

    bool operator==(const PersistentLaunchConfig &other) const;
    bool operator!=(const PersistentLaunchConfig &other) const { return !(*this == other); }

    QString application;
    QString arguments;
    bool mpiEnabled;
    QString mpiName;
    bool overrideMpiRun;
    QString mpiRun;
    QStringList mpiArguments;
    QString mpiCommWorld;
    HostInfoMap nodeMap;
    QString inputFile;
    bool inputFileEnabled;
    bool queueUsed;
    QString queueTemplateFile;
    QMap<QString, QString> queueTemplateVariables;
    QString queueSubmitCommand;
    QString queueCancelCommand;
    QString queueDisplayCommand;
    QString queueJobRegExp;
    bool specifyNumProcs;
    bool specifyNumNodes;
    bool specifyProcsPerNode;
    qint32 procsPerNode;
    bool submitScalar;
    bool useSessionCookies;
    QString sharedDirectory;
    bool useFindArch;
    bool useCudaSoftwarePreemption;
    bool mpirunIsScript;
    bool copyFiles;
};

// The record (a wire format): application, arguments, mpiEnabled, mpiName,
// overrideMpiRun, mpiRun, mpiArguments, mpiCommWorld, nodeMap,
// inputFileEnabled, inputFile, queueUsed, queueTemplateFile,
// queueTemplateVariables, the four queue commands (submit, cancel, display,
// job regexp), specifyNumProcs, specifyNumNodes, specifyProcsPerNode,
// procsPerNode (qint32), submitScalar, useSessionCookies, sharedDirectory,
// useFindArch, useCudaSoftwarePreemption, mpirunIsScript, copyFiles. Maps go
// in ascending key order. A record that cannot be read completely leaves the
// target unchanged and the stream's status set.
QDataStream &operator<<(QDataStream &stream, const PersistentLaunchConfig &config);
QDataStream &operator>>(QDataStream &stream, PersistentLaunchConfig &config);

namespace launch::internal {
// The Python-debugging marker argument and what expansion puts in its place.
extern const QString pythonDebugMarker;
QString pythonDebugScriptPath();
QString replacePythonDebugMarker(const QString &text);
// The record without the all-or-nothing commit, for LaunchConfig's reader.
void readPersistentFields(QDataStream &stream, PersistentLaunchConfig &config);
} // namespace launch::internal
